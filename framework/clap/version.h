// Interface version carried by the entry, descriptors, hosts and indexers.
#pragma once

#include "clap/abi.h"

struct clap_version
{
  uint32_t major;
  uint32_t minor;
  uint32_t revision;
};
using clap_version_t = clap_version;

// Together these give 1.2.10, the version this header describes.
inline constexpr uint32_t CLAP_VERSION_MAJOR = 1;
inline constexpr uint32_t CLAP_VERSION_MINOR = 2;
inline constexpr uint32_t CLAP_VERSION_REVISION = 10;

#define CLAP_VERSION_INIT                                                                                    \
  {                                                                                                          \
    CLAP_VERSION_MAJOR, CLAP_VERSION_MINOR, CLAP_VERSION_REVISION                                            \
  }
// Built from the three constants above through CLAP_VERSION_INIT.
inline constexpr clap_version_t CLAP_VERSION = CLAP_VERSION_INIT;

// Every 1.x version can talk to every other; version 0.x was experimental.
constexpr bool clap_version_is_compatible(const clap_version_t v)
{
  // Only major matters: {0, 9, 0} is rejected and {1, 0, 0} is accepted.
  return v.major >= 1;
}

constexpr bool clap_version_lt(const clap_version_t a, const clap_version_t b)
{
  // Compares major, then minor, then revision; {1,2,10} < {1,3,0} is true because minor decides
  // before revision is read.
  return a.major != b.major ? a.major < b.major
                            : (a.minor != b.minor ? a.minor < b.minor : a.revision < b.revision);
}

CLAP_PIN_RECORD(clap_version);
// Three uint32_t fields give 12 bytes with 4-byte alignment.
CLAP_PIN_SIZE(clap_version, 12);
CLAP_PIN_ALIGN(clap_version, 4);
CLAP_PIN_OFFSET(clap_version, minor, 4);
CLAP_PIN_OFFSET(clap_version, revision, 8);
