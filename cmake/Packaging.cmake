# Installation of the programs with their desktop entry, icon and help page,
# and the Debian package made from that installation by `cpack -G DEB`.
include_guard(GLOBAL)

include(GNUInstallDirs)
# GNUInstallDirs names the documents folder after the project ("Wavelory");
# Debian keeps a package's documents under its lower-case name. A folder
# given with -DCMAKE_INSTALL_DOCDIR still wins.
if("$CACHE{CMAKE_INSTALL_DOCDIR}" STREQUAL "")
  set(CMAKE_INSTALL_DOCDIR "${CMAKE_INSTALL_DATAROOTDIR}/doc/wavelory")
endif()

set(WAVELORY_RESOURCES_DIR "${CMAKE_CURRENT_LIST_DIR}/../app/resources")

# Each program is installed only when it is built, so that a configuration
# without the window still installs the command line.
if(TARGET wavelory-cli)
  install(TARGETS wavelory-cli RUNTIME DESTINATION "${CMAKE_INSTALL_BINDIR}")
endif()
if(TARGET wavelory)
  install(TARGETS wavelory RUNTIME DESTINATION "${CMAKE_INSTALL_BINDIR}")
  install(FILES "${WAVELORY_RESOURCES_DIR}/wavelory.desktop"
    DESTINATION "${CMAKE_INSTALL_DATADIR}/applications")
  install(FILES "${WAVELORY_RESOURCES_DIR}/icons/wavelory.svg"
    DESTINATION "${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps")
endif()
install(FILES "${WAVELORY_RESOURCES_DIR}/help/wavelory-help.html"
  DESTINATION "${CMAKE_INSTALL_DOCDIR}")

set(CPACK_GENERATOR "DEB")
set(CPACK_PACKAGE_NAME "wavelory")
set(CPACK_PACKAGE_VENDOR "Wavelory")
set(CPACK_PACKAGE_VERSION "${CMAKE_PROJECT_VERSION}")
set(CPACK_PACKAGE_CONTACT "Wavelory developers <support@wavelory.com>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "save the sound of Flash movies and videos as MP3 or WAV")
set(CPACK_PACKAGE_DESCRIPTION "Wavelory saves the sound inside Flash movies (SWF) and Flash videos (FLV)
as MP3 or WAV files: every event sound and every streaming sound of a
movie, in sprites too, and the audio track of a video. MP3 sound is
copied as it is, PCM copied, ADPCM and Nellymoser decoded and AAC read;
the result is encoded to MP3 with LAME or written as 16-bit WAV.
MP3 files can also be joined into one.

The package holds the window program wavelory and the command line
program wavelory-cli.")
set(CPACK_PACKAGING_INSTALL_PREFIX "/usr")
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_PACKAGE_NAME "wavelory")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "Wavelory developers <support@wavelory.com>")
set(CPACK_DEBIAN_PACKAGE_SECTION "sound")
set(CPACK_DEBIAN_PACKAGE_PRIORITY "optional")
set(CPACK_DEBIAN_FILE_NAME "DEB-DEFAULT")
# The library dependencies (Qt 6, mpg123, LAME, libavcodec, zlib) are read
# from the programs themselves.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Where the display plug-ins are a package of their own, the window needs it.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-qpa-plugins")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)

include(CPack)
