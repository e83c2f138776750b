// Note (and MIDI) ports of the plug-in.
#pragma once

#include "clap/abi.h"
#include "clap/host.h"
#include "clap/id.h"
#include "clap/plugin.h"

// Extension id for the note port tables below.
inline constexpr char CLAP_EXT_NOTE_PORTS[] = "clap.note-ports";

// Note dialects
inline constexpr uint32_t CLAP_NOTE_DIALECT_CLAP = 1u << 0;
// Dialects are bits, so supported_dialects can hold several: CLAP plus MIDI gives 1 | 2 = 3.
// preferred_dialect holds exactly one of them.
inline constexpr uint32_t CLAP_NOTE_DIALECT_MIDI = 1u << 1;
inline constexpr uint32_t CLAP_NOTE_DIALECT_MIDI_MPE = 1u << 2;
inline constexpr uint32_t CLAP_NOTE_DIALECT_MIDI2 = 1u << 3;

// Filled by get. Unlike the audio port record, it has no pointers, so it needs only 4-byte
// alignment.
struct clap_note_port_info
{
  clap_id id;
  uint32_t supported_dialects; // bit set of CLAP_NOTE_DIALECT_*
  uint32_t preferred_dialect;  // one CLAP_NOTE_DIALECT_*
  char name[CLAP_NAME_SIZE];
};
using clap_note_port_info_t = clap_note_port_info;

struct clap_plugin_note_ports
{
  uint32_t(CLAP_ABI* count)(const clap_plugin_t* plugin, bool is_input); // [main]
  bool(CLAP_ABI* get)(const clap_plugin_t* plugin, uint32_t index, bool is_input,
                      clap_note_port_info_t* info); // [main]
};
using clap_plugin_note_ports_t = clap_plugin_note_ports;

// Bits for clap_host_note_ports::rescan. ALL covers any change, while NAMES covers only names.
inline constexpr uint32_t CLAP_NOTE_PORTS_RESCAN_ALL = 1u << 0;
inline constexpr uint32_t CLAP_NOTE_PORTS_RESCAN_NAMES = 1u << 1;

struct clap_host_note_ports
{
  // Bit set of CLAP_NOTE_DIALECT_* values the host supports. The plug-in can compare it against
  // each port's supported_dialects.
  uint32_t(CLAP_ABI* supported_dialects)(const clap_host_t* host); // [main]
  void(CLAP_ABI* rescan)(const clap_host_t* host, uint32_t flags); // [main]
};
using clap_host_note_ports_t = clap_host_note_ports;

CLAP_PIN_RECORD(clap_note_port_info);
// An id, two dialect fields and a 256-byte name at 12 give 268 bytes with no padding.
CLAP_PIN_SIZE(clap_note_port_info, 268);
CLAP_PIN_ALIGN(clap_note_port_info, 4);
CLAP_PIN_OFFSET(clap_note_port_info, supported_dialects, 4);
CLAP_PIN_OFFSET(clap_note_port_info, preferred_dialect, 8);
CLAP_PIN_OFFSET(clap_note_port_info, name, 12);

CLAP_PIN_RECORD(clap_plugin_note_ports);
CLAP_PIN_SIZE(clap_plugin_note_ports, 16);
CLAP_PIN_RECORD(clap_host_note_ports);
CLAP_PIN_SIZE(clap_host_note_ports, 16);
