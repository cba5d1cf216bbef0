# The decoding and encoding libraries, as imported targets for every folder:
# Wavelory::mpg123, Wavelory::avcodec (with libavutil), Wavelory::mp3lame,
# Wavelory::speex, Wavelory::flac; and TagLib, which writes the outputs'
# tags, as Wavelory::taglib.
find_package(PkgConfig REQUIRED)
pkg_check_modules(MPG123 REQUIRED IMPORTED_TARGET GLOBAL libmpg123)
pkg_check_modules(LIBAV REQUIRED IMPORTED_TARGET GLOBAL libavcodec libavutil)
pkg_check_modules(SPEEX REQUIRED IMPORTED_TARGET GLOBAL speex)
pkg_check_modules(FLAC REQUIRED IMPORTED_TARGET GLOBAL flac)
pkg_check_modules(TAGLIB REQUIRED IMPORTED_TARGET GLOBAL taglib)
# Debian's LAME ships no pkg-config file.
find_path(LAME_INCLUDE_DIR lame/lame.h REQUIRED)
find_library(LAME_LIBRARY mp3lame REQUIRED)

add_library(Wavelory::mpg123 ALIAS PkgConfig::MPG123)
add_library(Wavelory::avcodec ALIAS PkgConfig::LIBAV)
add_library(Wavelory::speex ALIAS PkgConfig::SPEEX)
add_library(Wavelory::flac ALIAS PkgConfig::FLAC)
add_library(Wavelory::taglib ALIAS PkgConfig::TAGLIB)
add_library(wavelory_mp3lame INTERFACE)
target_include_directories(wavelory_mp3lame SYSTEM INTERFACE ${LAME_INCLUDE_DIR})
target_link_libraries(wavelory_mp3lame INTERFACE ${LAME_LIBRARY})
add_library(Wavelory::mp3lame ALIAS wavelory_mp3lame)
