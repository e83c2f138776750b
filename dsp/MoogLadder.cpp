#include "dsp/MoogLadder.h"

#include <cmath>

namespace
{
// The cutoff relative to the sample rate after the resonance clamp.
double EffectiveFn(const MoogLadder& l)
{
  double fn = l.mCutoff / l.mSampleRate;

  // With feedback the effective cutoff is kept at or below a quarter of the rate (less strict near 0).
  if (l.mResonance != 0.0)
  {
    const double limit = (l.mResonance < 0.25) ? 0.5 - l.mResonance : 0.25;
    if (limit < fn) fn = limit;
  }
  return fn;
}

// mFc, mFcr and mTune from mFn.
void CalcTune(MoogLadder& l)
{
  l.mFc = l.mFn + l.mFn;
  const double fc2 = l.mFc * l.mFc;
  l.mFcr = ((1.873 * l.mFc) * fc2 + 0.4955 * fc2) - 0.649 * l.mFc + 0.9988;
  l.mTune = (1.0 - std::exp((l.mFcr * -6.28318530717959) * l.mFn)) * 40000.0;
}

// mResQuad from mFc and mResonance.
void CalcResQuad(MoogLadder& l)
{
  const double fc2 = l.mFc * l.mFc;
  const double acr = (-3.9364 * fc2 + 1.8409 * l.mFc) + 0.9968;
  l.mResQuad = acr * (4.0 * l.mResonance);
}
} // namespace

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
  mFn = EffectiveFn(*this);
  CalcTune(*this);
  CalcResQuad(*this);
}

void MoogLadder::SetFreqAndResonance(double cutoffHz, double resonance)
{
  const bool newCutoff = !(cutoffHz == mCutoff);
  const bool newResonance = !(resonance == mResonance);
  if (!newCutoff && !newResonance) return;
  // As the setters do, a value that compares equal is not stored (a zero keeps its sign).
  if (newCutoff) mCutoff = cutoffHz;
  if (newResonance) mResonance = resonance;
  const double fn = EffectiveFn(*this);
  // mFc is taken afresh as well: a zero of the other sign compares equal.
  if (fn == mFn)
  {
    mFn = fn;
    mFc = mFn + mFn;
  }
  else
  {
    mFn = fn;
    CalcTune(*this);
  }
  CalcResQuad(*this);
}
