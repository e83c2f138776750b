/*
 * Creates the three filter kinds and computes their coefficients: CalcCommon sets the shared
 * feedback pair and returns cos w, alpha and 1/a0, and each kind's CalcCoeffs builds its three
 * feed-forward coefficients from these. Parameter changes recompute at once, and Reset also clears
 * the history.
 */
#include "dsp/BiquadFilter.h"

#include <cmath>
#include <new>

BiquadFilter* BiquadFilter::MakeFilter(EBQFilterType type)
{
  switch (type)
  {
  case kLPF:
    return new (std::nothrow) LPF();
  case kHPF:
    return new (std::nothrow) HPF();
  case kBPF:
    return new (std::nothrow) BPF();
  }
  return nullptr;
}

void BiquadFilter::Reset(double sampleRate)
{
  mSampleRate = sampleRate;
  CalcCoeffs();
  Clear();
}

void BiquadFilter::SetQ(double q)
{
  // Q is floored at 0.001 so alpha = sin w / 2Q stays finite.
  mQ = (q < 0.001) ? 0.001 : q;
  CalcCoeffs();
}

void BiquadFilter::Clear()
{
  mX1 = 0.0;
  mX2 = 0.0;
  mY1 = 0.0;
  mY2 = 0.0;
}

BiquadFilter::Common BiquadFilter::CalcCommon()
{
  // Radians per sample: 1000 Hz at 44100 gives a w of about 0.1425.
  const double w = (mFreq / mSampleRate) * 6.283185307179586;
  const double s = std::sin(w);
  const double c = std::cos(w);
  const double alpha = s / (mQ + mQ);
  const double k = 1.0 / (alpha + 1.0);
  mA1 = -2.0 * c * k;
  mA2 = (1.0 - alpha) * k;
  return {c, alpha, k};
}

LPF::LPF() : BiquadFilter(kLPF)
{
  LPF::CalcCoeffs();
}

void LPF::CalcCoeffs()
{
  const Common m = CalcCommon();
  mB0 = m.k * (0.5 * (1.0 - m.c));
  mB1 = m.k * (1.0 - m.c);
  mB2 = mB0;
}

HPF::HPF() : BiquadFilter(kHPF)
{
  HPF::CalcCoeffs();
}

void HPF::CalcCoeffs()
{
  const Common m = CalcCommon();
  mB0 = m.k * (0.5 * (1.0 + m.c));
  mB1 = m.k * -(1.0 + m.c);
  mB2 = mB0;
}

BPF::BPF() : BiquadFilter(kBPF)
{
  BPF::CalcCoeffs();
}

void BPF::CalcCoeffs()
{
  const Common m = CalcCommon();
  // Constant skirt gain: the peak gain equals Q.
  mB0 = (m.alpha * mQ) * m.k;
  mB1 = 0.0;
  mB2 = -mB0;
}
