# Every target of the project builds with the same warnings. They stop the
# build only where we ask for it (scripts/test, CI): a user's or packager's
# build with another compiler or other flags must never fail on a warning.
option(WAVELORY_WERROR "Treat compiler warnings as errors" OFF)

add_compile_options(-Wall -Wextra)
if(WAVELORY_WERROR)
  add_compile_options(-Werror)
endif()
