# AddressSanitizer + UndefinedBehaviorSanitizer; any finding stops the program.
if(WAVELORY_SANITIZE)
  set(_wavelory_sanitizers -fsanitize=address,undefined -fno-sanitize-recover=all
      -fno-omit-frame-pointer)
  add_compile_options(${_wavelory_sanitizers})
  add_link_options(${_wavelory_sanitizers})
endif()
