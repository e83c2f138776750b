// Host-side blocks of audio for raw process calls, a plain test signal, and the limiter's ceiling.
#pragma once

#include "ClapHost.h"

#include <cmath>
#include <vector>

namespace qfrel
{

// -0.1 dBFS, the limiter's promise. A 32-bit host buffer may hold the ceiling rounded up to the nearest
// float, a few hundred-millionths of a decibel above it.
inline bool WithinCeiling(double sample, bool wide)
{
  const double tolerance = wide ? 1e-9 : 1e-6;
  return std::isfinite(sample) && (sample == 0.0 || 20.0 * std::log10(std::fabs(sample)) <= -0.1 + tolerance);
}

// One block's host buffers, events and process record.
struct Block
{
  Block(uint32_t channels, uint32_t frames, qfhost::SampleSize size = qfhost::SampleSize::k64)
      : in(channels, frames, size), out(channels, frames, size)
  {
    process.steady_time = -1;
    process.frames_count = frames;
    process.audio_inputs = &in.Record();
    process.audio_outputs = &out.Record();
    process.audio_inputs_count = 1;
    process.audio_outputs_count = 1;
    process.in_events = events.List();
    process.out_events = outEvents.List();
  }

  clap_process_status Run(const clap_plugin* plugin) { return plugin->process(plugin, &process); }

  // The output samples of every channel, one after another.
  std::vector<double> Output() const
  {
    std::vector<double> all;
    for (uint32_t c = 0; c < out.Channels(); ++c)
      for (uint32_t i = 0; i < out.Frames(); ++i)
        all.push_back(out.Get(c, i));
    return all;
  }

  qfhost::AudioPortBuffer in;
  qfhost::AudioPortBuffer out;
  qfhost::InputEventList events;
  qfhost::OutputEventList outEvents;
  clap_process process{};
};

// A plain test signal: a few sines, different per channel, peak about 0.9.
inline double TestSignal(uint32_t channel, uint64_t frame)
{
  const double t = static_cast<double>(frame);
  return 0.5 * std::sin(0.031 * t + channel) + 0.4 * std::sin(0.0027 * t * (channel + 1));
}

} // namespace qfrel
