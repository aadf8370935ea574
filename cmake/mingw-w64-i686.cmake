# Cross-building for 32-bit Windows with Debian's mingw-w64 (the program as it
# was designed is 32-bit). This machine cannot run 32-bit code, so such a
# build is only compiled here, never tested:
#   cmake -S . -B build/windows-i686 -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-i686.cmake
set(CMAKE_SYSTEM_PROCESSOR i686)
set(_mingw i686-w64-mingw32)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64-common.cmake)
