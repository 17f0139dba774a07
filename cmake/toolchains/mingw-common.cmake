# What both mingw-w64 toolchain files share; they set WINHOST_MINGW_TRIPLE and include this.
# The -posix compilers carry the C++ threads (std::mutex) that googletest needs; the run
# time is linked statically so that the binaries need no DLL beside them. Tests run
# through Wine.
set(CMAKE_SYSTEM_NAME Windows)

set(CMAKE_C_COMPILER ${WINHOST_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${WINHOST_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${WINHOST_MINGW_TRIPLE}-windres)
set(CMAKE_FIND_ROOT_PATH /usr/${WINHOST_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
set(CMAKE_MODULE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")

find_program(WINHOST_WINE NAMES wine)
if(WINHOST_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${WINHOST_WINE})
endif()

# -O2 rather than -O3: at -O3 this GCC (12) reports restrict overlaps in std::string that
# cannot happen, and warnings are errors.
set(CMAKE_C_FLAGS_RELEASE "-O2 -DNDEBUG" CACHE STRING "Flags of Release builds")
set(CMAKE_CXX_FLAGS_RELEASE "-O2 -DNDEBUG" CACHE STRING "Flags of Release builds")
