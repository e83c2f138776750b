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
  mFn = mCutoff / mSampleRate;

  // With feedback the effective cutoff is kept at or below a quarter of the rate (less strict near 0).
  if (mResonance != 0.0)
  {
    const double limit = (mResonance < 0.25) ? 0.5 - mResonance : 0.25;
    if (limit < mFn) mFn = limit;
  }

  mFc = mFn + mFn;
  const double fc2 = mFc * mFc;
  mFcr = ((1.873 * mFc) * fc2 + 0.4955 * fc2) - 0.649 * mFc + 0.9988;
  const double acr = (-3.9364 * fc2 + 1.8409 * mFc) + 0.9968;
  mResQuad = acr * (4.0 * mResonance);
  mTune = (1.0 - std::exp((mFcr * -6.28318530717959) * mFn)) * 40000.0;
}
