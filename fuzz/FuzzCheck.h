// The check of the fuzz targets' bodies: on a broken promise, print what and where, and abort so that
// libFuzzer keeps the input.
#pragma once

#include <cstdio>
#include <cstdlib>

namespace qffuzz
{

[[noreturn]] inline void Fail(const char* what, const char* file, int line)
{
  std::fprintf(stderr, "fuzz check failed at %s:%d: %s\n", file, line, what);
  std::abort();
}

} // namespace qffuzz

#define FUZZ_CHECK(cond)                                                                                     \
  do                                                                                                         \
  {                                                                                                          \
    if (!(cond)) ::qffuzz::Fail(#cond, __FILE__, __LINE__);                                                  \
  } while (0)
