// Parameters: the plug-in lists them, converts values and texts, and takes changes outside process()
// through flush(). The host learns of changes by events and rescan requests.
#pragma once

#include "clap/abi.h"
#include "clap/events.h"
#include "clap/host.h"
#include "clap/id.h"
#include "clap/plugin.h"

// Extension id for clap_plugin_params and clap_host_params.
inline constexpr char CLAP_EXT_PARAMS[] = "clap.params";

using clap_param_info_flags = uint32_t;
inline constexpr clap_param_info_flags CLAP_PARAM_IS_STEPPED = 1u << 0; // whole values only
inline constexpr clap_param_info_flags CLAP_PARAM_IS_PERIODIC = 1u << 1;
inline constexpr clap_param_info_flags CLAP_PARAM_IS_HIDDEN = 1u << 2;
inline constexpr clap_param_info_flags CLAP_PARAM_IS_READONLY = 1u << 3;
inline constexpr clap_param_info_flags CLAP_PARAM_IS_BYPASS = 1u << 4;
// The PER_* bits narrow automation or modulation to a note id, key, channel or port. They combine,
// so per-key plus per-channel automation gives (1 << 7) | (1 << 8) = 384.
inline constexpr clap_param_info_flags CLAP_PARAM_IS_AUTOMATABLE = 1u << 5;
inline constexpr clap_param_info_flags CLAP_PARAM_IS_AUTOMATABLE_PER_NOTE_ID = 1u << 6;
inline constexpr clap_param_info_flags CLAP_PARAM_IS_AUTOMATABLE_PER_KEY = 1u << 7;
inline constexpr clap_param_info_flags CLAP_PARAM_IS_AUTOMATABLE_PER_CHANNEL = 1u << 8;
inline constexpr clap_param_info_flags CLAP_PARAM_IS_AUTOMATABLE_PER_PORT = 1u << 9;
inline constexpr clap_param_info_flags CLAP_PARAM_IS_MODULATABLE = 1u << 10;
inline constexpr clap_param_info_flags CLAP_PARAM_IS_MODULATABLE_PER_NOTE_ID = 1u << 11;
inline constexpr clap_param_info_flags CLAP_PARAM_IS_MODULATABLE_PER_KEY = 1u << 12;
inline constexpr clap_param_info_flags CLAP_PARAM_IS_MODULATABLE_PER_CHANNEL = 1u << 13;
inline constexpr clap_param_info_flags CLAP_PARAM_IS_MODULATABLE_PER_PORT = 1u << 14;
inline constexpr clap_param_info_flags CLAP_PARAM_REQUIRES_PROCESS = 1u << 15;
inline constexpr clap_param_info_flags CLAP_PARAM_IS_ENUM = 1u << 16;

// Filled by get_info for one index. get_value, value_to_text, text_to_value and clear all take the
// id, not the index, so the id is what other calls rely on.
struct clap_param_info
{
  clap_id id;
  clap_param_info_flags flags;
  void* cookie; // handed back in param events; may be null
  char name[CLAP_NAME_SIZE];
  char module[CLAP_PATH_SIZE]; // "/"-separated group path, may be empty
  // min_value and max_value bound the parameter's values. With CLAP_PARAM_IS_STEPPED only whole
  // numbers apply, so a range of 0 to 3 gives four steps.
  double min_value;
  double max_value;
  double default_value;
};
using clap_param_info_t = clap_param_info;

struct clap_plugin_params
{
  uint32_t(CLAP_ABI* count)(const clap_plugin_t* plugin); // [main]
  // param_index runs from 0 to count() - 1. The returned info maps each index to an id.
  bool(CLAP_ABI* get_info)(const clap_plugin_t* plugin, uint32_t param_index,
                           clap_param_info_t* param_info);                                     // [main]
  // Reports the value through out_value and returns a bool, so callers check the bool before
  // reading out_value.
  bool(CLAP_ABI* get_value)(const clap_plugin_t* plugin, clap_id param_id, double* out_value); // [main]
  // Formats value, which need not be the current one, into out_buffer. out_buffer_capacity gives
  // the buffer's size.
  bool(CLAP_ABI* value_to_text)(const clap_plugin_t* plugin, clap_id param_id, double value, char* out_buffer,
                                uint32_t out_buffer_capacity); // [main]
  // The reverse of value_to_text: parses param_value_text for param_id into out_value.
  bool(CLAP_ABI* text_to_value)(const clap_plugin_t* plugin, clap_id param_id, const char* param_value_text,
                                double* out_value); // [main]
  // [active ? audio : main], never while process() runs.
  void(CLAP_ABI* flush)(const clap_plugin_t* plugin, const clap_input_events_t* in,
                        const clap_output_events_t* out);
};
using clap_plugin_params_t = clap_plugin_params;

using clap_param_rescan_flags = uint32_t;
inline constexpr clap_param_rescan_flags CLAP_PARAM_RESCAN_VALUES = 1u << 0;
inline constexpr clap_param_rescan_flags CLAP_PARAM_RESCAN_TEXT = 1u << 1;
// Rescan bits combine, so VALUES plus TEXT gives 1 | 2 = 3.
inline constexpr clap_param_rescan_flags CLAP_PARAM_RESCAN_INFO = 1u << 2;
inline constexpr clap_param_rescan_flags CLAP_PARAM_RESCAN_ALL = 1u << 3; // only while inactive

using clap_param_clear_flags = uint32_t;
// Clear bits combine the same way as the rescan bits, and apply to the param_id passed to clear.
inline constexpr clap_param_clear_flags CLAP_PARAM_CLEAR_ALL = 1u << 0;
inline constexpr clap_param_clear_flags CLAP_PARAM_CLEAR_AUTOMATIONS = 1u << 1;
inline constexpr clap_param_clear_flags CLAP_PARAM_CLEAR_MODULATIONS = 1u << 2;

struct clap_host_params
{
  // After a rescan, the host reads count, get_info, get_value or value_to_text again, as the flags
  // call for.
  void(CLAP_ABI* rescan)(const clap_host_t* host, clap_param_rescan_flags flags);                 // [main]
  void(CLAP_ABI* clear)(const clap_host_t* host, clap_id param_id, clap_param_clear_flags flags); // [main]
  // Tagged [any], unlike the other two calls, so it may be called from any thread to ask for a
  // later flush.
  void(CLAP_ABI* request_flush)(const clap_host_t* host);                                         // [any]
};
using clap_host_params_t = clap_host_params;

CLAP_PIN_RECORD(clap_param_info);
// id and flags fill bytes 0 to 8, so cookie needs no padding. name at 16 and module at 272 make
// name 256 bytes, and module runs 1024 bytes up to 1296, where the doubles start.
CLAP_PIN_SIZE(clap_param_info, 1320);
CLAP_PIN_ALIGN(clap_param_info, 8);
CLAP_PIN_OFFSET(clap_param_info, flags, 4);
CLAP_PIN_OFFSET(clap_param_info, cookie, 8);
CLAP_PIN_OFFSET(clap_param_info, name, 16);
CLAP_PIN_OFFSET(clap_param_info, module, 272);
CLAP_PIN_OFFSET(clap_param_info, min_value, 1296);
CLAP_PIN_OFFSET(clap_param_info, max_value, 1304);
CLAP_PIN_OFFSET(clap_param_info, default_value, 1312);

CLAP_PIN_RECORD(clap_plugin_params);
// Six function pointers at 8-byte steps, with flush last at 40, for 48 bytes.
CLAP_PIN_SIZE(clap_plugin_params, 48);
CLAP_PIN_OFFSET(clap_plugin_params, get_info, 8);
CLAP_PIN_OFFSET(clap_plugin_params, get_value, 16);
CLAP_PIN_OFFSET(clap_plugin_params, value_to_text, 24);
CLAP_PIN_OFFSET(clap_plugin_params, text_to_value, 32);
CLAP_PIN_OFFSET(clap_plugin_params, flush, 40);

CLAP_PIN_RECORD(clap_host_params);
CLAP_PIN_SIZE(clap_host_params, 24);
CLAP_PIN_OFFSET(clap_host_params, clear, 8);
CLAP_PIN_OFFSET(clap_host_params, request_flush, 16);
