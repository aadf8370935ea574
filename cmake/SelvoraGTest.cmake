# GoogleTest for the tests: GTest::gtest and GTest::gtest_main.
#
# CMake's own package comes first (find_package(GTest): Debian's libgtest-dev).
# Where no package fits the compiler (the mingw cross-build: Debian builds
# GoogleTest only for the host), the same version is compiled with the tests
# from the sources that Debian's googletest package installs, a folder on this
# machine (SELVORA_GTEST_SOURCE_DIR). Nothing is downloaded, so the folder is
# added as it is; FetchContent would only wrap the same in a sub-build.
include_guard(GLOBAL)

set(SELVORA_GTEST_SOURCE_DIR /usr/src/googletest CACHE PATH
    "GoogleTest sources, built where no GTest package fits the compiler (Debian: package googletest)")

find_package(GTest QUIET)
if(NOT TARGET GTest::gtest_main)
  if(NOT EXISTS ${SELVORA_GTEST_SOURCE_DIR}/CMakeLists.txt)
    message(FATAL_ERROR "No GoogleTest for this compiler: neither a GTest package (Debian: libgtest-dev) "
                        "nor sources in SELVORA_GTEST_SOURCE_DIR=${SELVORA_GTEST_SOURCE_DIR} (Debian: googletest)")
  endif()
  message(STATUS "No GTest package for this compiler: building GoogleTest from ${SELVORA_GTEST_SOURCE_DIR}")
  # The library alone: no gmock, nothing installed.
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
  add_subdirectory(${SELVORA_GTEST_SOURCE_DIR} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
  # googletest 1.11 and later name their targets GTest::*; older sources do not.
  foreach(lib gtest gtest_main)
    if(NOT TARGET GTest::${lib})
      add_library(GTest::${lib} ALIAS ${lib})
    endif()
  endforeach()
endif()
