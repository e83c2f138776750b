// The host record handed to the plug-in factory.
#pragma once

#include "clap/abi.h"
#include "clap/version.h"

struct clap_host
{
  clap_version_t clap_version;
  void* host_data; // the host's own
  const char* name;
  const char* vendor;
  const char* url;
  const char* version;
  const void*(CLAP_ABI* get_extension)(const clap_host* host, const char* extension_id); // [any]
  void(CLAP_ABI* request_restart)(const clap_host* host);  // [any] deactivate and activate again
  void(CLAP_ABI* request_process)(const clap_host* host);  // [any] activate and process
  void(CLAP_ABI* request_callback)(const clap_host* host); // [any] call on_main_thread soon
};
using clap_host_t = clap_host;

CLAP_PIN_RECORD(clap_host);
CLAP_PIN_SIZE(clap_host, 88);
CLAP_PIN_ALIGN(clap_host, 8);
CLAP_PIN_OFFSET(clap_host, host_data, 16);
CLAP_PIN_OFFSET(clap_host, name, 24);
CLAP_PIN_OFFSET(clap_host, vendor, 32);
CLAP_PIN_OFFSET(clap_host, url, 40);
CLAP_PIN_OFFSET(clap_host, version, 48);
CLAP_PIN_OFFSET(clap_host, get_extension, 56);
CLAP_PIN_OFFSET(clap_host, request_restart, 64);
CLAP_PIN_OFFSET(clap_host, request_process, 72);
CLAP_PIN_OFFSET(clap_host, request_callback, 80);
