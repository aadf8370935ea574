# Warnings, hardening and sanitizers for everything built below the directory
# that includes this file (gcc and clang; other compilers get none of it).
#
#   SELVORA_HARDENING   ON (default): _FORTIFY_SOURCE=2 in optimised builds,
#                       -fstack-protector-strong, and on ELF targets full RELRO
#                       (-z relro -z now: the relocations are resolved at start
#                       and the table is then made read-only)
#   SELVORA_SANITIZE    a list for -fsanitize, e.g. "address,undefined"; empty
#                       (default) builds without sanitizers. Every finding
#                       aborts the program that made it.
#
# It does not choose the optimisation level or debug information: that stays
# with CMAKE_BUILD_TYPE.
include_guard(GLOBAL)
include(CheckCXXSourceCompiles)

option(SELVORA_HARDENING "Build with _FORTIFY_SOURCE, the stack protector and full RELRO" ON)
set(SELVORA_SANITIZE "" CACHE STRING "Sanitizers to build with, as for -fsanitize= (e.g. address,undefined)")

if(NOT CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
  if(SELVORA_SANITIZE)
    message(FATAL_ERROR "SELVORA_SANITIZE needs gcc or clang")
  endif()
  return()
endif()

# -Wformat=2 adds the checks of format strings that are not literals; a format
# string that cannot be checked is a hole, so format-security is an error.
add_compile_options(-Wall -Wextra -Wpedantic -Wformat=2 -Werror=format-security
                    $<$<COMPILE_LANGUAGE:CXX>:-Wnon-virtual-dtor>
                    $<$<COMPILE_LANGUAGE:CXX>:-Woverloaded-virtual>)

if(SELVORA_SANITIZE)
  if(WIN32)
    message(FATAL_ERROR "SELVORA_SANITIZE is for the Linux build; mingw has no sanitizer runtime")
  endif()
  add_compile_options(-fsanitize=${SELVORA_SANITIZE} -fno-sanitize-recover=all -fno-omit-frame-pointer)
  add_link_options(-fsanitize=${SELVORA_SANITIZE})
endif()

if(SELVORA_HARDENING)
  # mingw's gcc links its stack-protector library only when the flag is on the
  # link line too; elsewhere it is harmless there.
  add_compile_options(-fstack-protector-strong)
  add_link_options(-fstack-protector-strong)

  # _FORTIFY_SOURCE needs optimisation, and hides calls from AddressSanitizer's
  # interceptors; a compiler that already sets it (some distributions' do) keeps
  # its own level.
  set(CMAKE_REQUIRED_FLAGS -O2)
  check_cxx_source_compiles("#include <cstdio>
    #ifdef _FORTIFY_SOURCE
    #error set
    #endif
    int main() {}" SELVORA_COMPILER_LEAVES_FORTIFY_UNSET)
  unset(CMAKE_REQUIRED_FLAGS)
  if(SELVORA_COMPILER_LEAVES_FORTIFY_UNSET AND NOT SELVORA_SANITIZE MATCHES "address")
    add_compile_definitions($<$<CONFIG:Release,RelWithDebInfo,MinSizeRel>:_FORTIFY_SOURCE=2>)
  endif()

  # RELRO is an ELF feature; PE (the mingw build) has no such section.
  if(CMAKE_EXECUTABLE_FORMAT STREQUAL "ELF")
    add_link_options(LINKER:-z,relro,-z,now)
  endif()
endif()
