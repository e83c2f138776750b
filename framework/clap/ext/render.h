// Real-time or offline rendering.
#pragma once

#include "clap/abi.h"
#include "clap/plugin.h"

inline constexpr char CLAP_EXT_RENDER[] = "clap.render";

using clap_plugin_render_mode = int32_t;
inline constexpr clap_plugin_render_mode CLAP_RENDER_REALTIME = 0;
// Offline rendering has no real-time deadline, so a block may take longer to compute than the
// audio it produces.
inline constexpr clap_plugin_render_mode CLAP_RENDER_OFFLINE = 1;

struct clap_plugin_render
{
  // A true result tells the host that switching to CLAP_RENDER_OFFLINE through set does not suit
  // this plug-in.
  bool(CLAP_ABI* has_hard_realtime_requirement)(const clap_plugin_t* plugin);     // [main]
  bool(CLAP_ABI* set)(const clap_plugin_t* plugin, clap_plugin_render_mode mode); // [main]
};
using clap_plugin_render_t = clap_plugin_render;

CLAP_PIN_RECORD(clap_plugin_render);
// Two 8-byte function pointers make 16 bytes.
CLAP_PIN_SIZE(clap_plugin_render, 16);
