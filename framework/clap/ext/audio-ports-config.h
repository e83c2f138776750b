// Fixed audio-port layouts the plug-in offers; the host selects one while the plug-in is inactive.
#pragma once

#include "clap/abi.h"
#include "clap/ext/audio-ports.h"
#include "clap/host.h"
#include "clap/id.h"
#include "clap/plugin.h"

// Identifier under which the plug-in exposes clap_plugin_audio_ports_config and the host exposes
// clap_host_audio_ports_config.
inline constexpr char CLAP_EXT_AUDIO_PORTS_CONFIG[] = "clap.audio-ports-config";
inline constexpr char CLAP_EXT_AUDIO_PORTS_CONFIG_INFO[] = "clap.audio-ports-config-info/1";
// A second id for the same info table, so a host or plug-in may match either string.
inline constexpr char CLAP_EXT_AUDIO_PORTS_CONFIG_INFO_COMPAT[] = "clap.audio-ports-config-info/draft-0";

// One selectable layout, as get fills it. The port counts cover all inputs and outputs, while the
// main-port fields describe only the main input and the main output.
struct clap_audio_ports_config
{
  clap_id id;
  char name[CLAP_NAME_SIZE];
  uint32_t input_port_count;
  uint32_t output_port_count;
  // When false, main_input_channel_count and main_input_port_type carry no meaning.
  bool has_main_input;
  uint32_t main_input_channel_count;
  // Port type string such as CLAP_PORT_MONO or CLAP_PORT_STEREO from audio-ports.h.
  const char* main_input_port_type;
  bool has_main_output;
  uint32_t main_output_channel_count;
  const char* main_output_port_type;
};
using clap_audio_ports_config_t = clap_audio_ports_config;

struct clap_plugin_audio_ports_config
{
  uint32_t(CLAP_ABI* count)(const clap_plugin_t* plugin); // [main]
  // Fills config for an index from 0 to count() - 1. The id written there is what select later
  // takes, so layouts are chosen by id, not by index.
  bool(CLAP_ABI* get)(const clap_plugin_t* plugin, uint32_t index,
                      clap_audio_ports_config_t* config);                 // [main]
  // Takes an id from a get result, not an index. Per its tag, it may only be called while the
  // plug-in is inactive.
  bool(CLAP_ABI* select)(const clap_plugin_t* plugin, clap_id config_id); // [main], inactive only
};
using clap_plugin_audio_ports_config_t = clap_plugin_audio_ports_config;

struct clap_plugin_audio_ports_config_info
{
  clap_id(CLAP_ABI* current_config)(const clap_plugin_t* plugin); // [main]
  // Describes one port of any layout by config_id without selecting it. port_index is counted
  // separately for inputs and outputs, as chosen by is_input.
  bool(CLAP_ABI* get)(const clap_plugin_t* plugin, clap_id config_id, uint32_t port_index, bool is_input,
                      clap_audio_port_info_t* info); // [main]
};
using clap_plugin_audio_ports_config_info_t = clap_plugin_audio_ports_config_info;

struct clap_host_audio_ports_config
{
  // Lets the plug-in tell the host that its list of layouts changed, so the host reads count and
  // get again.
  void(CLAP_ABI* rescan)(const clap_host_t* host); // [main]
};
using clap_host_audio_ports_config_t = clap_host_audio_ports_config;

CLAP_PIN_RECORD(clap_audio_ports_config);
CLAP_PIN_SIZE(clap_audio_ports_config, 304);
CLAP_PIN_ALIGN(clap_audio_ports_config, 8);
CLAP_PIN_OFFSET(clap_audio_ports_config, name, 4);
// The pinned offsets put name at 4 and the next field at 260, so the name buffer spans 256 bytes.
CLAP_PIN_OFFSET(clap_audio_ports_config, input_port_count, 260);
CLAP_PIN_OFFSET(clap_audio_ports_config, output_port_count, 264);
CLAP_PIN_OFFSET(clap_audio_ports_config, has_main_input, 268);
// has_main_input at 268 is a one-byte bool, so three padding bytes come before this count at 272.
CLAP_PIN_OFFSET(clap_audio_ports_config, main_input_channel_count, 272);
// The count ends at 276, and the pointer is padded to 280 because the record is 8-aligned. The
// output fields repeat the same pattern and end at 304.
CLAP_PIN_OFFSET(clap_audio_ports_config, main_input_port_type, 280);
CLAP_PIN_OFFSET(clap_audio_ports_config, has_main_output, 288);
CLAP_PIN_OFFSET(clap_audio_ports_config, main_output_channel_count, 292);
CLAP_PIN_OFFSET(clap_audio_ports_config, main_output_port_type, 296);

CLAP_PIN_RECORD(clap_plugin_audio_ports_config);
CLAP_PIN_SIZE(clap_plugin_audio_ports_config, 24);
// Each function pointer takes 8 bytes: count at 0, get at 8 and select at 16, for 24 bytes in all.
CLAP_PIN_OFFSET(clap_plugin_audio_ports_config, get, 8);
CLAP_PIN_OFFSET(clap_plugin_audio_ports_config, select, 16);
CLAP_PIN_RECORD(clap_plugin_audio_ports_config_info);
CLAP_PIN_SIZE(clap_plugin_audio_ports_config_info, 16);
CLAP_PIN_RECORD(clap_host_audio_ports_config);
CLAP_PIN_SIZE(clap_host_audio_ports_config, 8);
