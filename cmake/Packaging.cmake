# Installation in two parts and the two Debian packages CPack makes of
# them (`cpack -G DEB`, or scripts/package):
#   wavelory-cli  the command line, its manual page and shell completions;
#                 no toolkit
#   wavelory      the window, its manual page, desktop entry, icon,
#                 metainfo and help page
# Each package has the Debian copyright file and the changelog made from
# CHANGELOG.md in its documents folder.
include_guard(GLOBAL)

include(GNUInstallDirs)
include(cmake/ReleaseNotes.cmake)
include(cmake/ManPages.cmake)

set(WAVELORY_RESOURCES_DIR "${PROJECT_SOURCE_DIR}/app/resources")
set(_packaging "${PROJECT_BINARY_DIR}/packaging")

# Debian keeps a package's documents under its own name; the changelog is
# compressed at most and without a time stamp, so rebuilds make the same
# bytes.
add_custom_command(OUTPUT "${_packaging}/changelog.gz"
  COMMAND "${CMAKE_COMMAND}" -E copy "${_packaging}/changelog" "${_packaging}/changelog.plain"
  COMMAND gzip -9nf "${_packaging}/changelog.plain"
  COMMAND "${CMAKE_COMMAND}" -E rename "${_packaging}/changelog.plain.gz" "${_packaging}/changelog.gz"
  DEPENDS "${_packaging}/changelog"
  VERBATIM)
add_custom_target(wavelory_changelog ALL DEPENDS "${_packaging}/changelog.gz")

function(_wavelory_install_package_documents package component)
  set(docdir "${CMAKE_INSTALL_DATAROOTDIR}/doc/${package}")
  install(FILES "${_packaging}/copyright" "${_packaging}/changelog.gz"
    DESTINATION "${docdir}" COMPONENT ${component})
endfunction()

function(_wavelory_install_program program component)
  install(TARGETS ${program} RUNTIME DESTINATION "${CMAKE_INSTALL_BINDIR}" COMPONENT ${component})
endfunction()

# Each program is installed only when it is built, so that a configuration
# without the window still installs the command line.
if(TARGET wavelory-cli)
  _wavelory_install_program(wavelory-cli cli)
  wavelory_man_page(wavelory-cli "save the sound of Flash movies and videos as MP3, WAV or FLAC files"
    cli)
  set(_completions "${PROJECT_SOURCE_DIR}/cli/completions")
  install(FILES "${_completions}/wavelory-cli.bash"
    DESTINATION "${CMAKE_INSTALL_DATADIR}/bash-completion/completions"
    RENAME wavelory-cli COMPONENT cli)
  install(FILES "${_completions}/_wavelory-cli"
    DESTINATION "${CMAKE_INSTALL_DATADIR}/zsh/vendor-completions" COMPONENT cli)
  install(FILES "${_completions}/wavelory-cli.fish"
    DESTINATION "${CMAKE_INSTALL_DATADIR}/fish/vendor_completions.d" COMPONENT cli)
  _wavelory_install_package_documents(wavelory-cli cli)
endif()
if(TARGET wavelory)
  _wavelory_install_program(wavelory window)
  wavelory_man_page(wavelory "the window that saves the sound of Flash movies and videos" window)
  install(FILES "${WAVELORY_RESOURCES_DIR}/wavelory.desktop"
    DESTINATION "${CMAKE_INSTALL_DATADIR}/applications" COMPONENT window)
  install(FILES "${WAVELORY_RESOURCES_DIR}/icons/wavelory.svg"
    DESTINATION "${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps" COMPONENT window)
  configure_file("${WAVELORY_RESOURCES_DIR}/com.wavelory.Wavelory.metainfo.xml.in"
    "${_packaging}/com.wavelory.Wavelory.metainfo.xml" @ONLY)
  install(FILES "${_packaging}/com.wavelory.Wavelory.metainfo.xml"
    DESTINATION "${CMAKE_INSTALL_DATADIR}/metainfo" COMPONENT window)
  install(FILES "${WAVELORY_RESOURCES_DIR}/help/wavelory-help.html"
    DESTINATION "${CMAKE_INSTALL_DATAROOTDIR}/doc/wavelory" COMPONENT window)
  install(FILES "${PROJECT_SOURCE_DIR}/packaging/wavelory.doc-base"
    DESTINATION "${CMAKE_INSTALL_DATAROOTDIR}/doc-base" RENAME wavelory COMPONENT window)
  _wavelory_install_package_documents(wavelory window)
endif()

set(CPACK_GENERATOR "DEB")
set(CPACK_PACKAGE_NAME "wavelory")
set(CPACK_PACKAGE_VENDOR "Wavelory")
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_CONTACT "Wavelory developers <support@wavelory.com>")
set(CPACK_PACKAGING_INSTALL_PREFIX "/usr")
set(CPACK_STRIP_FILES ON)
# Debian strips the compiler's notes too (.comment, .note).
set(CPACK_WAVELORY_OBJCOPY "${CMAKE_OBJCOPY}")
set(CPACK_PRE_BUILD_SCRIPTS "${PROJECT_SOURCE_DIR}/cmake/StripCompilerNotes.cmake")
set(CPACK_COMPONENTS_ALL cli window)

set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_DEBIAN_FILE_NAME "DEB-DEFAULT")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "Wavelory developers <support@wavelory.com>")
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://www.wavelory.com/")
set(CPACK_DEBIAN_PACKAGE_SECTION "sound")
set(CPACK_DEBIAN_PACKAGE_PRIORITY "optional")
# The library dependencies (Qt 6 with Qt Multimedia, mpg123, LAME,
# libavcodec, libspeex, libFLAC, zlib, liblzma) are read from each
# package's program.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)

# The packages' descriptions: a summary line, this, then what each holds.
set(_wavelory_about "Wavelory saves the sound inside Flash movies (SWF) and Flash videos (FLV)
as MP3 or WAV files: every event sound and every streaming sound of a
movie, in sprites too, and the audio track of a video. MP3 sound is
copied as it is, PCM copied, ADPCM, Nellymoser, G.711 and Speex decoded
and AAC read; the result is encoded to MP3 with LAME or written as 16-bit
WAV. MP3 files can also be joined into one.
.
")

set(CPACK_DEBIAN_CLI_PACKAGE_NAME "wavelory-cli")
set(CPACK_DEBIAN_CLI_PACKAGE_SECTION "sound")
set(CPACK_COMPONENT_CLI_DESCRIPTION
  "save the sound of Flash movies and videos (command line)
${_wavelory_about}This package holds wavelory-cli, the command line program, for scripts
and whole collections: it converts files and folders, prints JSON lines
and needs no graphical toolkit.")

set(CPACK_DEBIAN_WINDOW_PACKAGE_NAME "wavelory")
set(CPACK_DEBIAN_WINDOW_PACKAGE_SECTION "sound")
# Where the display plug-ins are a package of their own, the window needs it.
# The player under the output list plays through Qt Multimedia: its library,
# which holds the GStreamer back end, comes with the library dependencies;
# GStreamer's "good" plug-ins decode WAV, MP3 and FLAC and reach the sound
# server. Without them the player says it cannot play a format.
set(CPACK_DEBIAN_WINDOW_PACKAGE_RECOMMENDS "qt6-qpa-plugins, gstreamer1.0-plugins-good")
set(CPACK_COMPONENT_WINDOW_DESCRIPTION
  "save the sound of Flash movies and videos (window)
${_wavelory_about}This package holds wavelory, the desktop program: files and folders are
added or dropped on its window, converted with progress and Cancel, and
the outputs played, copied or joined. The command line program is in
the package wavelory-cli.")

include(CPack)
