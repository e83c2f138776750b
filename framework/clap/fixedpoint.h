// Fixed-point positions used by the transport: beats and seconds times 2^31.
#pragma once

#include "clap/abi.h"

inline constexpr int64_t CLAP_BEATTIME_FACTOR = int64_t(1) << 31;
inline constexpr int64_t CLAP_SECTIME_FACTOR = int64_t(1) << 31;

using clap_beattime = int64_t;
using clap_sectime = int64_t;
