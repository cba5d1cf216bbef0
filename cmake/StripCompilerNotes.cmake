# Run by CPack on the staged files before it makes the packages: removes
# the sections Debian's dh_strip removes besides the symbols, the
# compiler's identification (.comment) and the .note section.
file(GLOB_RECURSE _programs "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/*")
list(FILTER _programs INCLUDE REGEX "/bin/[^/]+$")
foreach(_program IN LISTS _programs)
  execute_process(
    COMMAND "${CPACK_WAVELORY_OBJCOPY}" --remove-section=.comment --remove-section=.note
      "${_program}"
    RESULT_VARIABLE _status)
  if(NOT _status EQUAL 0)
    message(FATAL_ERROR "objcopy failed on ${_program}")
  endif()
endforeach()
