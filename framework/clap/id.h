// Identifiers of parameters, ports, timers and configurations.
#pragma once

#include "clap/abi.h"

using clap_id = uint32_t;
inline constexpr clap_id CLAP_INVALID_ID = UINT32_MAX;
