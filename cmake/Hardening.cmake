# The programs are built hardened as Debian builds its packages: position
# independent executables, fortified libc calls, strong stack protection
# and a read-only relocation table bound at start-up. Flags a packager
# passes in CXXFLAGS or LDFLAGS come first and ours agree with them.
option(WAVELORY_HARDEN "Build with the hardening flags of Debian's packages" ON)

if(WAVELORY_HARDEN AND NOT WAVELORY_SANITIZE AND NOT WAVELORY_FUZZ)
  include(CheckPIESupported)
  check_pie_supported(LANGUAGES CXX)
  set(CMAKE_POSITION_INDEPENDENT_CODE ON)

  add_compile_options(-fstack-protector-strong)
  # Fortification needs optimisation (glibc warns without it), and a level
  # chosen by the packager stays as it is.
  if(NOT CMAKE_CXX_FLAGS MATCHES "_FORTIFY_SOURCE")
    add_compile_options(
      "$<$<NOT:$<CONFIG:Debug>>:-U_FORTIFY_SOURCE;-D_FORTIFY_SOURCE=2>")
  endif()
  add_link_options(LINKER:-z,relro LINKER:-z,now)
endif()
