# AddressSanitizer + UndefinedBehaviorSanitizer (with float-to-integer
# overflow, which GCC leaves out of "undefined"); any finding stops the program.
if(WAVELORY_SANITIZE)
  set(_wavelory_sanitizers -fsanitize=address,undefined,float-cast-overflow
      -fno-sanitize-recover=all
      -fno-omit-frame-pointer)
  add_compile_options(${_wavelory_sanitizers})
  add_link_options(${_wavelory_sanitizers})
endif()
