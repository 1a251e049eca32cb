# Cross-compiling for 64-bit Windows with Debian's MinGW-w64 (the POSIX
# threads flavour, which std::thread and std::filesystem need).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(WP1_MINGW_PREFIX x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${WP1_MINGW_PREFIX}-gcc-posix)
set(CMAKE_CXX_COMPILER ${WP1_MINGW_PREFIX}-g++-posix)
set(CMAKE_RC_COMPILER ${WP1_MINGW_PREFIX}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${WP1_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# One .exe that runs without the compiler's DLLs beside it.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
