// A plug-in named across formats: the format ("clap", "vst3", ...) and the id within it.
#pragma once

#include "clap/abi.h"

struct clap_universal_plugin_id
{
  const char* abi;
  const char* id;
};
using clap_universal_plugin_id_t = clap_universal_plugin_id;

CLAP_PIN_RECORD(clap_universal_plugin_id);
CLAP_PIN_SIZE(clap_universal_plugin_id, 16);
CLAP_PIN_OFFSET(clap_universal_plugin_id, id, 8);
