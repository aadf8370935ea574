# Cross-building for 64-bit Windows with Debian's mingw-w64, tests run under Wine:
#   cmake -S . -B build/windows -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(_mingw x86_64-w64-mingw32)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64-common.cmake)

# Debian installs the 64-bit loader outside PATH.
find_program(SELVORA_WINE64 NAMES wine64 PATHS /usr/lib/wine NO_CMAKE_FIND_ROOT_PATH)
if(SELVORA_WINE64)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${SELVORA_WINE64})
endif()
