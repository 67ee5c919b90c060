set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86)
set(GW_TRIPLE i686-w64-mingw32)
set(CMAKE_C_COMPILER   ${GW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${GW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER  ${GW_TRIPLE}-windres)
set(CMAKE_FIND_ROOT_PATH /usr/${GW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
# 32-bit code runs here only under 32-bit Wine through qemu's user-mode emulator (scripts/setup
# --i686), in a 32-bit prefix that the caller's environment names (scripts/test sets it up): ctest
# runs the test executables with this loader.
set(CMAKE_CROSSCOMPILING_EMULATOR /usr/lib/wine/wine)
