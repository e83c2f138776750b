// Tail length in samples; INT32_MAX or more means an infinite tail.
#pragma once

#include "clap/abi.h"
#include "clap/host.h"
#include "clap/plugin.h"

inline constexpr char CLAP_EXT_TAIL[] = "clap.tail";

struct clap_plugin_tail
{
  uint32_t(CLAP_ABI* get)(const clap_plugin_t* plugin); // [main, audio]
};
using clap_plugin_tail_t = clap_plugin_tail;

struct clap_host_tail
{
  void(CLAP_ABI* changed)(const clap_host_t* host); // [audio]
};
using clap_host_tail_t = clap_host_tail;

CLAP_PIN_RECORD(clap_plugin_tail);
CLAP_PIN_SIZE(clap_plugin_tail, 8);
CLAP_PIN_RECORD(clap_host_tail);
CLAP_PIN_SIZE(clap_host_tail, 8);
