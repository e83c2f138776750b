#pragma once

#include <cmath>

// Soft brick-wall limiter curve: unchanged up to 0.5 in magnitude, a quadratic Bezier knee from (0.5, 0.5)
// over (c, c) to (2, c), and the ceiling c (-0.1 dBFS) from 2 on. Odd-symmetric, memoryless.
constexpr double kBrickwallThreshold = 0.5;
constexpr double kBrickwallKneeEnd = 2.0;
constexpr double kBrickwallCeiling = 0.98855309465694;
constexpr double kBrickwallK1 = 2.5 - 2.0 * kBrickwallCeiling;
constexpr double kBrickwallK2 = (kBrickwallCeiling - 0.5) * (kBrickwallCeiling - 0.5);
constexpr double kBrickwallK3 = kBrickwallCeiling - 0.5;

namespace dsp_detail
{
// The knee for a magnitude strictly between the threshold and the knee end.
inline double BrickwallKnee(double x)
{
  const double t = (std::sqrt(kBrickwallK2 - (0.5 - x) * kBrickwallK1) - kBrickwallK3) / kBrickwallK1;
  const double u = 1.0 - t;
  return u * u * 0.5 + (u * 2.0 * kBrickwallCeiling + t * kBrickwallCeiling) * t;
}
} // namespace dsp_detail

// The curve for one sample; NaN passes unchanged.
inline double BrickwallLimit(double x)
{
  if (x > kBrickwallThreshold)
    return (x >= kBrickwallKneeEnd) ? kBrickwallCeiling : dsp_detail::BrickwallKnee(x);
  if (x < -kBrickwallThreshold)
    return (x <= -kBrickwallKneeEnd) ? -kBrickwallCeiling : -dsp_detail::BrickwallKnee(-x);
  return x;
}

// Limits the first n samples in place and returns how far the loudest one drove into the knee:
// 0 when no magnitude exceeded 0.5, rising one for one above it, 1 from a peak of 1.5 on.
double ApplyBrickwall(double* buffer, int n);
