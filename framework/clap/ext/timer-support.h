// Main-thread timers run by the host.
#pragma once

#include "clap/abi.h"
#include "clap/host.h"
#include "clap/id.h"
#include "clap/plugin.h"

// The extension is looked up by this text, so host and plug-in must agree on its exact characters.
inline constexpr char CLAP_EXT_TIMER_SUPPORT[] = "clap.timer-support";

struct clap_plugin_timer_support
{
  // timer_id is the id that register_timer wrote out, which lets one plug-in tell several timers
  // apart.
  void(CLAP_ABI* on_timer)(const clap_plugin_t* plugin, clap_id timer_id); // [main]
};
using clap_plugin_timer_support_t = clap_plugin_timer_support;

struct clap_host_timer_support
{
  // The new timer's id is written to *timer_id; the bool reports whether registration worked.
  bool(CLAP_ABI* register_timer)(const clap_host_t* host, uint32_t period_ms, clap_id* timer_id); // [main]
  bool(CLAP_ABI* unregister_timer)(const clap_host_t* host, clap_id timer_id);                    // [main]
};
using clap_host_timer_support_t = clap_host_timer_support;

CLAP_PIN_RECORD(clap_plugin_timer_support);
CLAP_PIN_SIZE(clap_plugin_timer_support, 8);
CLAP_PIN_RECORD(clap_host_timer_support);
// 16 is two 8-byte function pointers, with the second at offset 8.
CLAP_PIN_SIZE(clap_host_timer_support, 16);
CLAP_PIN_OFFSET(clap_host_timer_support, unregister_timer, 8);
