// The factory that lists and creates plug-ins; entry->get_factory(CLAP_PLUGIN_FACTORY_ID).
#pragma once

#include "clap/abi.h"
#include "clap/host.h"
#include "clap/plugin.h"

inline constexpr char CLAP_PLUGIN_FACTORY_ID[] = "clap.plugin-factory";

struct clap_plugin_factory
{
  uint32_t(CLAP_ABI* get_plugin_count)(const clap_plugin_factory* factory);
  // Null for an index out of range.
  const clap_plugin_descriptor_t*(CLAP_ABI* get_plugin_descriptor)(const clap_plugin_factory* factory,
                                                                   uint32_t index);
  // Null when the id is unknown or creation fails. The instance still needs plugin->init().
  const clap_plugin_t*(CLAP_ABI* create_plugin)(const clap_plugin_factory* factory, const clap_host_t* host,
                                                const char* plugin_id);
};
using clap_plugin_factory_t = clap_plugin_factory;

CLAP_PIN_RECORD(clap_plugin_factory);
CLAP_PIN_SIZE(clap_plugin_factory, 24);
CLAP_PIN_OFFSET(clap_plugin_factory, get_plugin_descriptor, 8);
CLAP_PIN_OFFSET(clap_plugin_factory, create_plugin, 16);
