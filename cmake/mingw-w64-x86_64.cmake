# Cross compiling for 64-bit Windows with Debian's MinGW-w64 compilers, the POSIX
# thread model (std::thread and std::mutex need it). Test programs run under Wine.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(YM_MINGW_TRIPLE x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${YM_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${YM_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${YM_MINGW_TRIPLE}-windres)

# Headers and libraries of the target only (MinGW-w64's own and those a caller adds,
# as the cache of scripts/windows-deps.sh); programs (the build tools) of the host.
list(APPEND CMAKE_FIND_ROOT_PATH /usr/${YM_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# CTest starts every test program through Wine. Debian's wine64 package installs
# the loader outside PATH.
find_program(YM_WINE NAMES wine64 wine PATHS /usr/lib/wine NO_CMAKE_FIND_ROOT_PATH)
if(YM_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${YM_WINE})
endif()
