# GoogleTest for the tests: GTest::gtest and GTest::gtest_main.
#
# CMake's own package comes first (find_package(GTest), Debian's libgtest-dev).
# Where no package fits the compiler (the mingw cross-build: Debian packages
# GoogleTest only for the host), the same version is built with the tests from
# the sources Debian's googletest package installs. Nothing is downloaded: the
# sources are a folder on this machine, SELVORA_GTEST_SOURCE_DIR.
include_guard(GLOBAL)
include(FetchContent)

set(SELVORA_GTEST_SOURCE_DIR /usr/src/googletest CACHE PATH
    "GoogleTest sources, built where no GTest package fits the compiler (Debian: package googletest)")

# Built from source: the library only, not installed, not gmock.
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)

FetchContent_Declare(googletest
  SOURCE_DIR ${SELVORA_GTEST_SOURCE_DIR}
  FIND_PACKAGE_ARGS NAMES GTest)
FetchContent_MakeAvailable(googletest)

if(NOT TARGET GTest::gtest_main)
  message(FATAL_ERROR "GoogleTest was neither found as a package nor built from "
                      "${SELVORA_GTEST_SOURCE_DIR} (Debian: apt-get install googletest libgtest-dev)")
endif()
