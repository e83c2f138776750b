// Processing latency in samples.
#pragma once

#include "clap/abi.h"
#include "clap/host.h"
#include "clap/plugin.h"

inline constexpr char CLAP_EXT_LATENCY[] = "clap.latency";

struct clap_plugin_latency
{
  // Latency in samples, read on the main thread.
  uint32_t(CLAP_ABI* get)(const clap_plugin_t* plugin); // [main]
};
using clap_plugin_latency_t = clap_plugin_latency;

struct clap_host_latency
{
  // The plug-in calls this when its latency changes, so the host reads get again.
  void(CLAP_ABI* changed)(const clap_host_t* host); // [main]
};
using clap_host_latency_t = clap_host_latency;

CLAP_PIN_RECORD(clap_plugin_latency);
CLAP_PIN_SIZE(clap_plugin_latency, 8);
CLAP_PIN_RECORD(clap_host_latency);
CLAP_PIN_SIZE(clap_host_latency, 8);
