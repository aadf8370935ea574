// A rule a fuzz target checks on every input: a broken one is a finding, as
// a crash is (the fuzzer keeps the input that broke it).
#pragma once

#include <cstdio>
#include <cstdlib>

#define EXPECT(condition)                                                   \
  do {                                                                      \
    if (!(condition)) {                                                     \
      std::fprintf(stderr, "broken: %s (line %d)\n", #condition, __LINE__); \
      std::abort();                                                         \
    }                                                                       \
  } while (false)
