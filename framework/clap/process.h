// The record of one process() call.
#pragma once

#include "clap/abi.h"
#include "clap/audio-buffer.h"
#include "clap/events.h"

using clap_process_status = int32_t;
// 0 reports failure; the other values tell the host whether to keep calling process.
inline constexpr clap_process_status CLAP_PROCESS_ERROR = 0;
inline constexpr clap_process_status CLAP_PROCESS_CONTINUE = 1;
inline constexpr clap_process_status CLAP_PROCESS_CONTINUE_IF_NOT_QUIET = 2;
inline constexpr clap_process_status CLAP_PROCESS_TAIL = 3;
inline constexpr clap_process_status CLAP_PROCESS_SLEEP = 4;

struct clap_process
{
  // Counts samples; a value of -1 means the host gives no counter.
  int64_t steady_time; // sample counter, -1 when the host has none
  uint32_t frames_count;
  // When null, no transport information is available for this block.
  const clap_event_transport_t* transport; // may be null (free running)
  const clap_audio_buffer_t* audio_inputs;
  clap_audio_buffer_t* audio_outputs;
  // Counts of the audio_inputs and audio_outputs arrays; index only below them.
  uint32_t audio_inputs_count;
  uint32_t audio_outputs_count;
  const clap_input_events_t* in_events;
  const clap_output_events_t* out_events;
};
using clap_process_t = clap_process;

CLAP_PIN_RECORD(clap_process);
// steady_time at 0, frames_count at 8 padded to 16, four pointers at 16 through 40, two counts at
// 40 and 44, and two pointers at 48 and 56 give 64.
CLAP_PIN_SIZE(clap_process, 64);
CLAP_PIN_ALIGN(clap_process, 8);
CLAP_PIN_OFFSET(clap_process, frames_count, 8);
CLAP_PIN_OFFSET(clap_process, transport, 16);
CLAP_PIN_OFFSET(clap_process, audio_inputs, 24);
CLAP_PIN_OFFSET(clap_process, audio_outputs, 32);
CLAP_PIN_OFFSET(clap_process, audio_inputs_count, 40);
CLAP_PIN_OFFSET(clap_process, audio_outputs_count, 44);
CLAP_PIN_OFFSET(clap_process, in_events, 48);
CLAP_PIN_OFFSET(clap_process, out_events, 56);
