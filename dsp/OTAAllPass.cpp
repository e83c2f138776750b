/*
 * Tuning of the all-pass: the frequency becomes mExpArg = -2 pi f / rate, and GainFor turns that
 * into the integrator gain.
 */
#include "dsp/OTAAllPass.h"

#include <cmath>

double OTAAllPass::GainFor(double expArg)
{
  return (1.0 - std::exp(expArg)) * 112500.0;
}

void OTAAllPass::Reset(double sampleRate)
{
  if (sampleRate == 0.0) return;
  mSampleRate = sampleRate;
  mExpFactor = -6.283185307179586 / sampleRate;
  CalcCoeffs();
}

void OTAAllPass::SetFreq(double hz)
{
  // Until a non-zero Reset, mExpFactor is 0, so the gain stays 0.
  if (hz == mFreq) return;
  mFreq = hz;
  mExpArg = hz * mExpFactor;
  mGain = GainFor(mExpArg);
}

void OTAAllPass::CalcCoeffs()
{
  mExpArg = mExpFactor * mFreq;
  mGain = GainFor(mExpArg);
}

double OTAAllPass::ProcessScaled(double scale, double x)
{
  return Step(x, GainFor(scale * mExpArg));
}
