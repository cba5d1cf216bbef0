# Manual pages made from the programs' own --help by help2man at build
# time, so that they never drift from the options. The date on them is the
# release date of CHANGELOG.md, so that a rebuild makes the same bytes.
include_guard(GLOBAL)

find_program(WAVELORY_HELP2MAN help2man)
find_program(WAVELORY_GZIP gzip)
if(NOT WAVELORY_HELP2MAN OR NOT WAVELORY_GZIP)
  message(STATUS "help2man or gzip not found: the manual pages are not made")
endif()

# Makes man/PROGRAM.1.gz from `PROGRAM --help`, with the sections of
# packaging/PROGRAM.h2m, and installs it in COMPONENT.
function(wavelory_man_page program summary component)
  if(NOT WAVELORY_HELP2MAN OR NOT WAVELORY_GZIP)
    return()
  endif()
  set(include "${PROJECT_SOURCE_DIR}/packaging/${program}.h2m")
  set(page "${PROJECT_BINARY_DIR}/man/${program}.1")
  # No display: the help must not need one.
  add_custom_command(OUTPUT "${page}.gz"
    COMMAND "${CMAKE_COMMAND}" -E make_directory "${PROJECT_BINARY_DIR}/man"
    COMMAND "${CMAKE_COMMAND}" -E env --unset=DISPLAY --unset=WAYLAND_DISPLAY
      "SOURCE_DATE_EPOCH=${WAVELORY_RELEASE_EPOCH}"
      "${WAVELORY_HELP2MAN}" --no-info "--name=${summary}"
      "--version-string=${PROJECT_VERSION}" "--include=${include}" "--output=${page}"
      "$<TARGET_FILE:${program}>"
    COMMAND "${WAVELORY_GZIP}" -9nf "${page}"
    DEPENDS ${program} "${include}"
    COMMENT "Making the manual page of ${program}"
    VERBATIM)
  add_custom_target(${program}_man_page ALL DEPENDS "${page}.gz")
  install(FILES "${page}.gz" DESTINATION "${CMAKE_INSTALL_MANDIR}/man1" COMPONENT ${component})
endfunction()
