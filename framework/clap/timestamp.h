// Seconds since the Unix epoch; 0 when unknown.
#pragma once

#include "clap/abi.h"

using clap_timestamp = uint64_t;
inline constexpr clap_timestamp CLAP_TIMESTAMP_UNKNOWN = 0;
