// Test signals for rendering through a plug-in.
#pragma once

#include "Wav.h"

#include <string>

namespace qfhost
{

struct SignalSettings
{
  std::string kind = "saw-sweep"; // "saw-sweep" (20 Hz to 20 kHz, exponential), "noise", "sine", "silence"
  double seconds = 5.0;
  uint32_t sampleRate = 48000;
  uint32_t channels = 2;
  double level = 0.5;        // peak, linear
  double frequency = 1000.0; // "sine" only
  uint32_t seed = 1;         // "noise" only
};

// Throws HostError for an unknown kind or values out of range.
WavAudio GenerateSignal(const SignalSettings& settings);

} // namespace qfhost
