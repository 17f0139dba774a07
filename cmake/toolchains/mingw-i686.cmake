# Cross-compiles the programs as 32-bit Win32 binaries (the primary Windows target) with mingw-w64.
set(CMAKE_SYSTEM_PROCESSOR i686)
set(WINHOST_MINGW_TRIPLE i686-w64-mingw32)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-common.cmake)
