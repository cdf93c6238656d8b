# Cross-compiles for 64-bit Windows with Debian's mingw-w64, and runs what it builds under
# wine. The posix-threads variant: its C++ library is complete (gcc 12's win32 variant has
# no std::thread or std::mutex).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(triple x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${triple}-gcc-posix)
set(CMAKE_CXX_COMPILER ${triple}-g++-posix)

set(CMAKE_FIND_ROOT_PATH /usr/${triple})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# One self-contained .exe: the C and C++ runtimes and winpthread linked in, no DLLs of
# the compiler's own to ship.
set(CMAKE_EXE_LINKER_FLAGS_INIT -static)

# Runs under wine, without its offers to install its .NET and HTML engines, which the
# programs do not use and which would stop a first run in a new prefix to ask, and without
# its own messages. An emulator given when configuring wins; an empty one means none.
find_program(wine NAMES wine64 wine PATHS /usr/lib/wine)
if(wine AND NOT DEFINED CMAKE_CROSSCOMPILING_EMULATOR)
  set(CMAKE_CROSSCOMPILING_EMULATOR
    ${CMAKE_COMMAND} -E env WINEDLLOVERRIDES=mscoree,mshtml= WINEDEBUG=-all ${wine})
endif()
