// Saving and loading the plug-in's state through host streams.
#pragma once

#include "clap/abi.h"
#include "clap/host.h"
#include "clap/plugin.h"
#include "clap/stream.h"

inline constexpr char CLAP_EXT_STATE[] = "clap.state";

struct clap_plugin_state
{
  // Writes the state into a host output stream. load reads it back from an input stream, so the
  // two must agree on the format.
  bool(CLAP_ABI* save)(const clap_plugin_t* plugin, const clap_ostream_t* stream); // [main]
  bool(CLAP_ABI* load)(const clap_plugin_t* plugin, const clap_istream_t* stream); // [main]
};
using clap_plugin_state_t = clap_plugin_state;

struct clap_host_state
{
  // The plug-in calls this when its state changes, so the host knows a new save would differ.
  void(CLAP_ABI* mark_dirty)(const clap_host_t* host); // [main]
};
using clap_host_state_t = clap_host_state;

CLAP_PIN_RECORD(clap_plugin_state);
CLAP_PIN_SIZE(clap_plugin_state, 16);
// save sits at 0 and load at 8, for 16 bytes in all.
CLAP_PIN_OFFSET(clap_plugin_state, load, 8);
CLAP_PIN_RECORD(clap_host_state);
CLAP_PIN_SIZE(clap_host_state, 8);
