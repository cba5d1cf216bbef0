# The fuzzing build: every target gets libFuzzer's coverage instrumentation
# and the address and undefined behaviour sanitizers; only the fuzzers
# themselves link libFuzzer's main.
if(WAVELORY_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "WAVELORY_FUZZ needs clang (CXX=clang++-14)")
  endif()
  set(_wavelory_fuzz_flags -fsanitize=fuzzer-no-link,address,undefined
      -fno-sanitize-recover=all -fno-omit-frame-pointer)
  add_compile_options(${_wavelory_fuzz_flags})
  add_link_options(-fsanitize=address,undefined)
endif()
