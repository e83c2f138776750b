/*
 * Builds one test signal as a single mono buffer and copies it into every requested channel of a
 * 24-bit WavAudio. The settings are range-checked first, and each failure throws HostError. The
 * saw sweep subtracts PolyBlep at every wrap of its phase, and the noise comes from a 32-bit
 * xorshift generator seeded from the settings.
 */
#include "Signals.h"

#include "HostError.h"

#include <cmath>

namespace qfhost
{

namespace
{

constexpr double kPi = 3.14159265358979323846;

// Band-limiting correction for a step of the saw at phase t (0..1) with phase increment dt.
double PolyBlep(double t, double dt)
{
  // Just after the wrap, t is rescaled to 0..1 and the result rises from -1 at t=0 to 0 at t=dt,
  // which cancels the jump the naive saw 2t-1 makes there.
  if (t < dt)
  {
    t /= dt;
    return t + t - t * t - 1.0;
  }
  // Just before the wrap, the mirror polynomial rises from 0 to 1 at t=1, so saw minus correction
  // meets the value reached after the wrap.
  if (t > 1.0 - dt)
  {
    t = (t - 1.0) / dt;
    return t * t + t + t + 1.0;
  }
  return 0.0;
}

} // namespace

WavAudio GenerateSignal(const SignalSettings& settings)
{
  if (!(settings.seconds > 0.0) || settings.seconds > 3600.0)
    throw HostError("signal length must be above 0 and at most 3600 seconds");
  if (settings.sampleRate < 8000 || settings.sampleRate > 768000)
    throw HostError("sample rate must be 8000 to 768000");
  if (settings.channels < 1 || settings.channels > 8) throw HostError("channel count must be 1 to 8");
  if (!(settings.level >= 0.0 && settings.level <= 1.0)) throw HostError("level must be 0 to 1");

  // 5 seconds at 48000 Hz gives 240000 frames.
  const std::size_t frames = static_cast<std::size_t>(std::llround(settings.seconds * settings.sampleRate));
  const double rate = settings.sampleRate;
  std::vector<double> mono(frames, 0.0);
  if (settings.kind == "saw-sweep")
  {
    const double f0 = 20.0;
    // The top of the sweep is capped at 0.45 of the rate: 20000 Hz at 48000 Hz, 3600 Hz at 8000
    // Hz.
    const double f1 = std::min(20000.0, 0.45 * rate);
    double phase = 0.0;
    for (std::size_t i = 0; i < frames; ++i)
    {
      // This is an exponential sweep, and i never reaches frames, so the last sample stays just
      // below f1.
      const double f = f0 * std::pow(f1 / f0, double(i) / double(frames));
      const double dt = f / rate;
      mono[i] = settings.level * (2.0 * phase - 1.0 - PolyBlep(phase, dt));
      phase += dt;
      if (phase >= 1.0) phase -= 1.0;
    }
  }
  else if (settings.kind == "noise")
  {
    // Xorshift stays at zero forever from a zero state, so a seed of 0 is replaced by 1.
    uint32_t state = settings.seed ? settings.seed : 1;
    for (std::size_t i = 0; i < frames; ++i)
    {
      state ^= state << 13;
      state ^= state >> 17;
      state ^= state << 5;
      // state / 2^31 - 1 maps 1..2^32-1 into (-1, 1).
      mono[i] = settings.level * (double(state) / 2147483648.0 - 1.0);
    }
  }
  else if (settings.kind == "sine")
  {
    if (!(settings.frequency > 0.0) || settings.frequency >= rate / 2)
      throw HostError("sine frequency must be above 0 and below half the sample rate");
    for (std::size_t i = 0; i < frames; ++i)
      mono[i] = settings.level * std::sin(2.0 * kPi * settings.frequency * double(i) / rate);
  }
  else if (settings.kind != "silence")
    throw HostError("unknown signal '" + settings.kind + "' (use saw-sweep, noise, sine or silence)");

  WavAudio audio;
  audio.sampleRate = settings.sampleRate;
  audio.format = WavFormat::kPcm24;
  audio.channels.assign(settings.channels, mono);
  return audio;
}

} // namespace qfhost
