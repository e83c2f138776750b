#pragma once

namespace dsp_detail
{
// Rational saturation of one ladder stage: (E - 6) / (E + 6) with E the cubic Taylor polynomial of 6 e^v,
// close to tanh(v / 2) for small v.
inline double StageCurve(double v)
{
  const double p = ((v + 3.0) * v + 6.0) * v;
  return p / (p + 12.0);
}
} // namespace dsp_detail
