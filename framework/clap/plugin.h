// The plug-in descriptor and the plug-in instance record.
#pragma once

#include "clap/abi.h"
#include "clap/host.h"
#include "clap/process.h"
#include "clap/version.h"

// Static description of one plug-in type, returned by the factory's get_plugin_descriptor.
struct clap_plugin_descriptor
{
  clap_version_t clap_version;
  // The factory's create_plugin takes this text as plugin_id.
  const char* id; // reverse-domain identifier, required
  const char* name;
  const char* vendor;
  const char* url;
  const char* manual_url;
  const char* support_url;
  const char* version;
  const char* description;
  // The list is read until the first null entry, for example {"instrument", "synthesizer",
  // "stereo", nullptr}.
  const char* const* features; // null-terminated list, see plugin-features.h
};
using clap_plugin_descriptor_t = clap_plugin_descriptor;

// Thread of each call in brackets: [main] main thread, [audio] audio thread, [any] any thread.
struct clap_plugin
{
  // Points to the descriptor this instance was created from.
  const clap_plugin_descriptor_t* desc;
  void* plugin_data;                                  // the plug-in's own
  bool(CLAP_ABI* init)(const clap_plugin* plugin);    // [main]
  void(CLAP_ABI* destroy)(const clap_plugin* plugin); // [main]
  // sample_rate and the two frame bounds are the values fixed for the active period that
  // deactivate ends.
  bool(CLAP_ABI* activate)(const clap_plugin* plugin, double sample_rate, uint32_t min_frames_count,
                           uint32_t max_frames_count);                                              // [main]
  void(CLAP_ABI* deactivate)(const clap_plugin* plugin);                                            // [main]
  // Runs on the audio thread, as does every call down to process; the host calls it after
  // activate.
  bool(CLAP_ABI* start_processing)(const clap_plugin* plugin);                                      // [audio]
  void(CLAP_ABI* stop_processing)(const clap_plugin* plugin);                                       // [audio]
  void(CLAP_ABI* reset)(const clap_plugin* plugin);                                                 // [audio]
  // Returns one of the CLAP_PROCESS_* values from process.h.
  clap_process_status(CLAP_ABI* process)(const clap_plugin* plugin, const clap_process_t* process); // [audio]
  const void*(CLAP_ABI* get_extension)(const clap_plugin* plugin, const char* id);                  // [any]
  // Runs only in answer to the host's request_callback, which may be called from any thread.
  void(CLAP_ABI* on_main_thread)(const clap_plugin* plugin); // [main], after host->request_callback
};
using clap_plugin_t = clap_plugin;

CLAP_PIN_RECORD(clap_plugin_descriptor);
// The version is padded to 16 bytes, then nine pointers from id at 16 to features at 80, giving
// 88.
CLAP_PIN_SIZE(clap_plugin_descriptor, 88);
CLAP_PIN_ALIGN(clap_plugin_descriptor, 8);
CLAP_PIN_OFFSET(clap_plugin_descriptor, id, 16);
CLAP_PIN_OFFSET(clap_plugin_descriptor, name, 24);
CLAP_PIN_OFFSET(clap_plugin_descriptor, vendor, 32);
CLAP_PIN_OFFSET(clap_plugin_descriptor, url, 40);
CLAP_PIN_OFFSET(clap_plugin_descriptor, manual_url, 48);
CLAP_PIN_OFFSET(clap_plugin_descriptor, support_url, 56);
CLAP_PIN_OFFSET(clap_plugin_descriptor, version, 64);
CLAP_PIN_OFFSET(clap_plugin_descriptor, description, 72);
CLAP_PIN_OFFSET(clap_plugin_descriptor, features, 80);

CLAP_PIN_RECORD(clap_plugin);
// Twelve 8-byte members, from desc at 0 to on_main_thread at 88, give 96.
CLAP_PIN_SIZE(clap_plugin, 96);
CLAP_PIN_OFFSET(clap_plugin, plugin_data, 8);
CLAP_PIN_OFFSET(clap_plugin, init, 16);
CLAP_PIN_OFFSET(clap_plugin, destroy, 24);
CLAP_PIN_OFFSET(clap_plugin, activate, 32);
CLAP_PIN_OFFSET(clap_plugin, deactivate, 40);
CLAP_PIN_OFFSET(clap_plugin, start_processing, 48);
CLAP_PIN_OFFSET(clap_plugin, stop_processing, 56);
CLAP_PIN_OFFSET(clap_plugin, reset, 64);
CLAP_PIN_OFFSET(clap_plugin, process, 72);
CLAP_PIN_OFFSET(clap_plugin, get_extension, 80);
CLAP_PIN_OFFSET(clap_plugin, on_main_thread, 88);
