# CHANGELOG.md is the one record of what each version brought. From it the
# build takes the release date of this version (for the manual pages and
# the metainfo, so that the same sources always make the same files) and
# makes the packages' Debian changelog; from LICENSE it makes the Debian
# copyright file. Both land in ${PROJECT_BINARY_DIR}/packaging.
include_guard(GLOBAL)

set(_changelog "${PROJECT_SOURCE_DIR}/CHANGELOG.md")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
  "${_changelog}" "${PROJECT_SOURCE_DIR}/LICENSE")
# The lines of a text file as a list. Semicolons and brackets would split
# or join list items, so they stand in for themselves as words until the
# text is written out again (_wavelory_restore).
function(_wavelory_read_lines path out)
  file(READ "${path}" text)
  string(REPLACE ";" "<semicolon>" text "${text}")
  string(REPLACE "[" "<open>" text "${text}")
  string(REPLACE "]" "<close>" text "${text}")
  string(REPLACE "\n" ";" text "${text}")
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

function(_wavelory_restore variable)
  set(text "${${variable}}")
  string(REPLACE "<semicolon>" ";" text "${text}")
  string(REPLACE "<open>" "[" text "${text}")
  string(REPLACE "<close>" "]" text "${text}")
  set(${variable} "${text}" PARENT_SCOPE)
endfunction()

_wavelory_read_lines("${_changelog}" _lines)

# Days since 1970-01-01 of a civil date (the proleptic Gregorian calendar).
function(_wavelory_days_since_epoch year month day out)
  if(month LESS_EQUAL 2)
    math(EXPR year "${year} - 1")
  endif()
  math(EXPR era "${year} / 400")
  math(EXPR year_of_era "${year} - ${era} * 400")
  if(month GREATER 2)
    math(EXPR shifted_month "${month} - 3")
  else()
    math(EXPR shifted_month "${month} + 9")
  endif()
  math(EXPR day_of_year "(153 * ${shifted_month} + 2) / 5 + ${day} - 1")
  math(EXPR day_of_era
    "${year_of_era} * 365 + ${year_of_era} / 4 - ${year_of_era} / 100 + ${day_of_year}")
  math(EXPR days "${era} * 146097 + ${day_of_era} - 719468")
  set(${out} ${days} PARENT_SCOPE)
endfunction()

set(_weekdays Thu Fri Sat Sun Mon Tue Wed)
set(_months Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
set(_maintainer "Wavelory developers <support@wavelory.com>")
set(_debian "")
set(_entry_open FALSE)
set(WAVELORY_RELEASE_DATE "")

macro(_wavelory_close_entry)
  if(_entry_open)
    string(APPEND _debian "\n -- ${_maintainer}  ${_entry_stamp}\n")
    set(_entry_open FALSE)
  endif()
endmacro()

foreach(_line IN LISTS _lines)
  if(_line MATCHES "^## ([0-9.]+) \\(([0-9][0-9][0-9][0-9])-([0-9][0-9])-([0-9][0-9])\\)$")
    _wavelory_close_entry()
    set(_version "${CMAKE_MATCH_1}")
    set(_year "${CMAKE_MATCH_2}")
    set(_month "${CMAKE_MATCH_3}")
    set(_day "${CMAKE_MATCH_4}")
    math(EXPR _month_number "${_month}")
    math(EXPR _day_number "${_day}")
    _wavelory_days_since_epoch(${_year} ${_month_number} ${_day_number} _days)
    math(EXPR _weekday_index "${_days} % 7")
    math(EXPR _month_index "${_month_number} - 1")
    list(GET _weekdays ${_weekday_index} _weekday)
    list(GET _months ${_month_index} _month_name)
    set(_entry_stamp "${_weekday}, ${_day} ${_month_name} ${_year} 00:00:00 +0000")
    if(WAVELORY_RELEASE_DATE STREQUAL "")
      if(NOT _version STREQUAL PROJECT_VERSION)
        message(FATAL_ERROR "CHANGELOG.md begins with ${_version}; the project is "
          "${PROJECT_VERSION}. Say what this version brings there first.")
      endif()
      set(WAVELORY_RELEASE_DATE "${_year}-${_month}-${_day}")
      math(EXPR WAVELORY_RELEASE_EPOCH "${_days} * 86400")
    endif()
    string(APPEND _debian "wavelory (${_version}) unstable; urgency=medium\n\n")
    set(_entry_open TRUE)
  elseif(_entry_open AND _line MATCHES "^- (.*)$")
    string(APPEND _debian "  * ${CMAKE_MATCH_1}\n")
  elseif(_entry_open AND _line MATCHES "^  +(.*)$")
    string(APPEND _debian "    ${CMAKE_MATCH_1}\n")
  endif()
endforeach()
_wavelory_close_entry()
if(WAVELORY_RELEASE_DATE STREQUAL "")
  message(FATAL_ERROR "CHANGELOG.md has no entry of the form '## VERSION (YYYY-MM-DD)'")
endif()
# Markdown's code marks mean nothing in a plain-text changelog.
string(REPLACE "`" "" _debian "${_debian}")
_wavelory_restore(_debian)
file(WRITE "${PROJECT_BINARY_DIR}/packaging/changelog" "${_debian}")

# The licence text proper, after its title and copyright line, indented as
# the Debian copyright format wants it (an empty line becomes " .").
_wavelory_read_lines("${PROJECT_SOURCE_DIR}/LICENSE" _license_lines)
set(_license "")
set(_in_text FALSE)
foreach(_line IN LISTS _license_lines)
  if(_line MATCHES "^Permission is hereby granted")
    set(_in_text TRUE)
  endif()
  if(_in_text)
    if(_line STREQUAL "")
      string(APPEND _license " .\n")
    else()
      string(APPEND _license " ${_line}\n")
    endif()
  endif()
endforeach()
string(REGEX REPLACE "( \\.\n)+$" "" _license "${_license}")
_wavelory_restore(_license)
file(WRITE "${PROJECT_BINARY_DIR}/packaging/copyright"
  "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n"
  "Upstream-Name: Wavelory\n"
  "Upstream-Contact: ${_maintainer}\n"
  "Source: https://www.wavelory.com/\n"
  "\n"
  "Files: *\n"
  "Copyright: 2026 The Wavelory developers\n"
  "License: Expat\n"
  "${_license}")
