#include "dsp/MoogLadder.h"

#include <cmath>

void MoogLadder::Reset(double sampleRate)
{
  mSampleRate = sampleRate;
  Clear();
  CalcCoeffs();
}

void MoogLadder::Clear()
{
  for (double& s : mStage)
    s = 0.0;
  mLastStage3 = 0.0;
  mOutput = 0.0;
  for (double& t : mStageTanh)
    t = 0.0;
}

void MoogLadder::CalcCoeffs()
{
  mFn = EffectiveFn();
  CalcTune();
  CalcResQuad();
}

void MoogLadder::SetFreqAndResonance(double cutoffHz, double resonance)
{
  const bool newCutoff = !(cutoffHz == mCutoff);
  const bool newResonance = !(resonance == mResonance);
  if (!newCutoff && !newResonance) return;
  // As the setters do, a value that compares equal is not stored (a zero keeps its sign).
  if (newCutoff) mCutoff = cutoffHz;
  if (newResonance) mResonance = resonance;
  const double fn = EffectiveFn();
  // mFc is taken afresh as well: a zero of the other sign compares equal.
  if (fn == mFn)
  {
    mFn = fn;
    mFc = mFn + mFn;
  }
  else
  {
    mFn = fn;
    CalcTune();
  }
  CalcResQuad();
}

double MoogLadder::EffectiveFn() const
{
  double fn = mCutoff / mSampleRate;

  // With feedback the effective cutoff is kept at or below a quarter of the rate (less strict near 0).
  if (mResonance != 0.0)
  {
    const double limit = (mResonance < 0.25) ? 0.5 - mResonance : 0.25;
    if (limit < fn) fn = limit;
  }
  return fn;
}

void MoogLadder::CalcTune()
{
  mFc = mFn + mFn;
  const double fc2 = mFc * mFc;
  mFcr = ((1.873 * mFc) * fc2 + 0.4955 * fc2) - 0.649 * mFc + 0.9988;
  mTune = (1.0 - std::exp((mFcr * -6.28318530717959) * mFn)) * 40000.0;
}

void MoogLadder::CalcResQuad()
{
  const double fc2 = mFc * mFc;
  const double acr = (-3.9364 * fc2 + 1.8409 * mFc) + 0.9968;
  mResQuad = acr * (4.0 * mResonance);
}
