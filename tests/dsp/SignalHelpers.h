#pragma once

#include <cmath>
#include <cstdint>

namespace dsptest
{
constexpr double kTwoPi = 6.283185307179586;

// Deterministic white noise in -1 to 1.
class Noise
{
public:
  double Next()
  {
    mState = mState * 6364136223846793005ULL + 1442695040888963407ULL;
    return static_cast<double>(mState >> 11) * (2.0 / 9007199254740992.0) - 1.0;
  }

private:
  uint64_t mState = 0x9E3779B97F4A7C15ULL;
};

// Runs a sine of amplitude 1 through a one-sample processor for `settle` samples, then measures the amplitude
// of the output's component at that frequency over one second (a whole number of periods for whole-Hz
// frequencies, so other components and the measuring window do not leak in).
template <typename ProcessFn>
double SettledSineGain(ProcessFn&& process, double freq, double sampleRate, int settle)
{
  const int measure = static_cast<int>(sampleRate);
  double sinSum = 0.0;
  double cosSum = 0.0;
  for (int i = 0; i < settle + measure; ++i)
  {
    const double phase = kTwoPi * freq * i / sampleRate;
    const double y = process(std::sin(phase));
    if (i >= settle)
    {
      sinSum += y * std::sin(phase);
      cosSum += y * std::cos(phase);
    }
  }
  return 2.0 * std::hypot(sinSum, cosSum) / measure;
}
} // namespace dsptest
