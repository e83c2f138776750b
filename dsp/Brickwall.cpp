/*
 * Limits a buffer in place, rewriting only samples beyond the threshold and tracking their largest
 * magnitude for the returned drive.
 */
#include "dsp/Brickwall.h"

double ApplyBrickwall(double* buffer, int n)
{
  double peak = 0.0;
  for (int i = 0; i < n; ++i)
  {
    const double x = buffer[i];
    if (x > kBrickwallThreshold)
    {
      if (x > peak) peak = x;
      buffer[i] = BrickwallLimit(x);
    }
    else if (x < -kBrickwallThreshold)
    {
      if (-x > peak) peak = -x;
      buffer[i] = BrickwallLimit(x);
    }
  }
  // A peak of 0.8 returns 0.3.
  const double drive = peak - kBrickwallThreshold;
  if (drive < 0.0) return 0.0;
  return (drive < 1.0) ? drive : 1.0;
}
