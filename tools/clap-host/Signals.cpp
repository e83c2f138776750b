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
  if (t < dt)
  {
    t /= dt;
    return t + t - t * t - 1.0;
  }
  if (t > 1.0 - dt)
  {
    t = (t - 1.0) / dt;
    return t * t + t + t + 1.0;
  }
  return 0.0;
}

} // namespace

WavAudio GenerateSignal(const SignalSpec& spec)
{
  if (!(spec.seconds > 0.0) || spec.seconds > 3600.0)
    throw HostError("signal length must be above 0 and at most 3600 seconds");
  if (spec.sampleRate < 8000 || spec.sampleRate > 768000)
    throw HostError("sample rate must be 8000 to 768000");
  if (spec.channels < 1 || spec.channels > 8) throw HostError("channel count must be 1 to 8");
  if (!(spec.level >= 0.0 && spec.level <= 1.0)) throw HostError("level must be 0 to 1");

  const std::size_t frames = static_cast<std::size_t>(std::llround(spec.seconds * spec.sampleRate));
  const double rate = spec.sampleRate;
  std::vector<double> mono(frames, 0.0);
  if (spec.kind == "saw-sweep")
  {
    const double f0 = 20.0;
    const double f1 = std::min(20000.0, 0.45 * rate);
    double phase = 0.0;
    for (std::size_t i = 0; i < frames; ++i)
    {
      const double f = f0 * std::pow(f1 / f0, double(i) / double(frames));
      const double dt = f / rate;
      mono[i] = spec.level * (2.0 * phase - 1.0 - PolyBlep(phase, dt));
      phase += dt;
      if (phase >= 1.0) phase -= 1.0;
    }
  }
  else if (spec.kind == "noise")
  {
    uint32_t state = spec.seed ? spec.seed : 1;
    for (std::size_t i = 0; i < frames; ++i)
    {
      state ^= state << 13;
      state ^= state >> 17;
      state ^= state << 5;
      mono[i] = spec.level * (double(state) / 2147483648.0 - 1.0);
    }
  }
  else if (spec.kind == "sine")
  {
    if (!(spec.frequency > 0.0) || spec.frequency >= rate / 2)
      throw HostError("sine frequency must be above 0 and below half the sample rate");
    for (std::size_t i = 0; i < frames; ++i)
      mono[i] = spec.level * std::sin(2.0 * kPi * spec.frequency * double(i) / rate);
  }
  else if (spec.kind != "silence")
    throw HostError("unknown signal '" + spec.kind + "' (use saw-sweep, noise, sine or silence)");

  WavAudio audio;
  audio.sampleRate = spec.sampleRate;
  audio.format = WavFormat::kPcm24;
  audio.channels.assign(spec.channels, mono);
  return audio;
}

} // namespace qfhost
