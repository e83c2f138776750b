// Audio ports of the plug-in.
#pragma once

#include "clap/abi.h"
#include "clap/host.h"
#include "clap/id.h"
#include "clap/plugin.h"

// Extension id for the clap_plugin_audio_ports and clap_host_audio_ports tables.
inline constexpr char CLAP_EXT_AUDIO_PORTS[] = "clap.audio-ports";

// Port types.
inline constexpr char CLAP_PORT_MONO[] = "mono";
inline constexpr char CLAP_PORT_STEREO[] = "stereo";

// clap_audio_port_info::flags
inline constexpr uint32_t CLAP_AUDIO_PORT_IS_MAIN = 1u << 0;
// Each flag is a single bit, so flags combine in clap_audio_port_info::flags. For example, main
// plus 64-bit support gives 1 | 2 = 3.
inline constexpr uint32_t CLAP_AUDIO_PORT_SUPPORTS_64BITS = 1u << 1;
inline constexpr uint32_t CLAP_AUDIO_PORT_PREFERS_64BITS = 1u << 2;
inline constexpr uint32_t CLAP_AUDIO_PORT_REQUIRES_COMMON_SAMPLE_SIZE = 1u << 3;

// Filled by get for one port. id identifies the port, while the index passed to get only gives its
// place in the list.
struct clap_audio_port_info
{
  clap_id id;
  char name[CLAP_NAME_SIZE];
  uint32_t flags;
  uint32_t channel_count;
  const char* port_type; // CLAP_PORT_MONO, CLAP_PORT_STEREO, another type, or null
  clap_id in_place_pair; // CLAP_INVALID_ID when none
};
using clap_audio_port_info_t = clap_audio_port_info;

struct clap_plugin_audio_ports
{
  // Inputs and outputs are counted separately. For the same is_input, get's index runs from 0 to
  // count(plugin, is_input) - 1.
  uint32_t(CLAP_ABI* count)(const clap_plugin_t* plugin, bool is_input); // [main]
  bool(CLAP_ABI* get)(const clap_plugin_t* plugin, uint32_t index, bool is_input,
                      clap_audio_port_info_t* info); // [main]
};
using clap_plugin_audio_ports_t = clap_plugin_audio_ports;

// Rescan flags
inline constexpr uint32_t CLAP_AUDIO_PORTS_RESCAN_NAMES = 1u << 0;
inline constexpr uint32_t CLAP_AUDIO_PORTS_RESCAN_FLAGS = 1u << 1;
inline constexpr uint32_t CLAP_AUDIO_PORTS_RESCAN_CHANNEL_COUNT = 1u << 2;
inline constexpr uint32_t CLAP_AUDIO_PORTS_RESCAN_PORT_TYPE = 1u << 3;
inline constexpr uint32_t CLAP_AUDIO_PORTS_RESCAN_IN_PLACE_PAIR = 1u << 4;
inline constexpr uint32_t CLAP_AUDIO_PORTS_RESCAN_LIST = 1u << 5;

struct clap_host_audio_ports
{
  // Lets a plug-in test each CLAP_AUDIO_PORTS_RESCAN_* bit before passing it to rescan.
  bool(CLAP_ABI* is_rescan_flag_supported)(const clap_host_t* host, uint32_t flag); // [main]
  // flags is a bitwise OR of the rescan bits. For example, names plus channel count gives 1 | 4 =
  // 5.
  void(CLAP_ABI* rescan)(const clap_host_t* host, uint32_t flags);                  // [main]
};
using clap_host_audio_ports_t = clap_host_audio_ports;

CLAP_PIN_RECORD(clap_audio_port_info);
CLAP_PIN_SIZE(clap_audio_port_info, 288);
CLAP_PIN_ALIGN(clap_audio_port_info, 8);
CLAP_PIN_OFFSET(clap_audio_port_info, name, 4);
// name runs from 4 to 260, so it spans 256 bytes, the same span as in clap_audio_ports_config.
CLAP_PIN_OFFSET(clap_audio_port_info, flags, 260);
CLAP_PIN_OFFSET(clap_audio_port_info, channel_count, 264);
// channel_count ends at 268, so four padding bytes bring the pointer to the 8-aligned offset 272.
// in_place_pair sits at 280 and, with padding, the record totals 288.
CLAP_PIN_OFFSET(clap_audio_port_info, port_type, 272);
CLAP_PIN_OFFSET(clap_audio_port_info, in_place_pair, 280);

CLAP_PIN_RECORD(clap_plugin_audio_ports);
CLAP_PIN_SIZE(clap_plugin_audio_ports, 16);
CLAP_PIN_OFFSET(clap_plugin_audio_ports, get, 8);
CLAP_PIN_RECORD(clap_host_audio_ports);
// Two 8-byte function pointers, so rescan sits at 8 and the table is 16 bytes.
CLAP_PIN_SIZE(clap_host_audio_ports, 16);
CLAP_PIN_OFFSET(clap_host_audio_ports, rescan, 8);
