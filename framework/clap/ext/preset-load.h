// Loading a preset found by preset discovery.
#pragma once

#include "clap/abi.h"
#include "clap/factory/preset-discovery.h"
#include "clap/host.h"
#include "clap/plugin.h"

inline constexpr char CLAP_EXT_PRESET_LOAD[] = "clap.preset-load/2";
// Earlier draft id with the same records.
inline constexpr char CLAP_EXT_PRESET_LOAD_COMPAT[] = "clap.preset-load.draft/2";

struct clap_plugin_preset_load
{
  // location_kind is a CLAP_PRESET_DISCOVERY_LOCATION_*; location and load_key as discovery reported them.
  bool(CLAP_ABI* from_location)(const clap_plugin_t* plugin, uint32_t location_kind, const char* location,
                                const char* load_key); // [main]
};
using clap_plugin_preset_load_t = clap_plugin_preset_load;

struct clap_host_preset_load
{
  void(CLAP_ABI* on_error)(const clap_host_t* host, uint32_t location_kind, const char* location,
                           const char* load_key, int32_t os_error, const char* msg); // [main]
  void(CLAP_ABI* loaded)(const clap_host_t* host, uint32_t location_kind, const char* location,
                         const char* load_key); // [main]
};
using clap_host_preset_load_t = clap_host_preset_load;

CLAP_PIN_RECORD(clap_plugin_preset_load);
CLAP_PIN_SIZE(clap_plugin_preset_load, 8);
CLAP_PIN_RECORD(clap_host_preset_load);
CLAP_PIN_SIZE(clap_host_preset_load, 16);
CLAP_PIN_OFFSET(clap_host_preset_load, loaded, 8);
