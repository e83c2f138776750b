// One audio port's channels for one process call. Exactly one of data32 / data64 carries the samples.
#pragma once

#include "clap/abi.h"

struct clap_audio_buffer
{
  float** data32;
  double** data64;
  uint32_t channel_count;
  uint32_t latency;
  uint64_t constant_mask; // bit i set: channel i holds one value throughout the block
};
using clap_audio_buffer_t = clap_audio_buffer;

CLAP_PIN_RECORD(clap_audio_buffer);
CLAP_PIN_SIZE(clap_audio_buffer, 32);
CLAP_PIN_ALIGN(clap_audio_buffer, 8);
CLAP_PIN_OFFSET(clap_audio_buffer, data64, 8);
CLAP_PIN_OFFSET(clap_audio_buffer, channel_count, 16);
CLAP_PIN_OFFSET(clap_audio_buffer, latency, 20);
CLAP_PIN_OFFSET(clap_audio_buffer, constant_mask, 24);
