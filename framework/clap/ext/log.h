// Messages from the plug-in to the host's log.
#pragma once

#include "clap/abi.h"
#include "clap/host.h"

inline constexpr char CLAP_EXT_LOG[] = "clap.log";

using clap_log_severity = int32_t;
inline constexpr clap_log_severity CLAP_LOG_DEBUG = 0;
inline constexpr clap_log_severity CLAP_LOG_INFO = 1;
inline constexpr clap_log_severity CLAP_LOG_WARNING = 2;
inline constexpr clap_log_severity CLAP_LOG_ERROR = 3;
inline constexpr clap_log_severity CLAP_LOG_FATAL = 4;
inline constexpr clap_log_severity CLAP_LOG_HOST_MISBEHAVING = 5;   // the host broke the contract
inline constexpr clap_log_severity CLAP_LOG_PLUGIN_MISBEHAVING = 6; // the plug-in broke the contract

struct clap_host_log
{
  void(CLAP_ABI* log)(const clap_host_t* host, clap_log_severity severity, const char* msg); // [any]
};
using clap_host_log_t = clap_host_log;

CLAP_PIN_RECORD(clap_host_log);
CLAP_PIN_SIZE(clap_host_log, 8);
