// Lets the plug-in ask which role the calling thread has.
#pragma once

#include "clap/abi.h"
#include "clap/host.h"

inline constexpr char CLAP_EXT_THREAD_CHECK[] = "clap.thread-check";

struct clap_host_thread_check
{
  bool(CLAP_ABI* is_main_thread)(const clap_host_t* host);  // [any]
  bool(CLAP_ABI* is_audio_thread)(const clap_host_t* host); // [any]
};
using clap_host_thread_check_t = clap_host_thread_check;

CLAP_PIN_RECORD(clap_host_thread_check);
CLAP_PIN_SIZE(clap_host_thread_check, 16);
CLAP_PIN_OFFSET(clap_host_thread_check, is_audio_thread, 8);
