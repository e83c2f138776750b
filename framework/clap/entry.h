// The one symbol a plug-in library exports: `clap_entry`.
#pragma once

#include "clap/abi.h"
#include "clap/version.h"

struct clap_plugin_entry
{
  clap_version_t clap_version;
  bool(CLAP_ABI* init)(const char* plugin_path); // may be called more than once; each needs a deinit
  void(CLAP_ABI* deinit)(void);
  const void*(CLAP_ABI* get_factory)(const char* factory_id); // null for an unknown id
};
using clap_plugin_entry_t = clap_plugin_entry;

// Name of the exported entry symbol, for dlsym.
inline constexpr char CLAP_ENTRY_SYMBOL[] = "clap_entry";

extern "C"
{
  CLAP_EXPORT extern const clap_plugin_entry_t clap_entry;
}

CLAP_PIN_RECORD(clap_plugin_entry);
CLAP_PIN_SIZE(clap_plugin_entry, 40);
CLAP_PIN_ALIGN(clap_plugin_entry, 8);
CLAP_PIN_OFFSET(clap_plugin_entry, init, 16);
CLAP_PIN_OFFSET(clap_plugin_entry, deinit, 24);
CLAP_PIN_OFFSET(clap_plugin_entry, get_factory, 32);
