#include "dsp/EnvFollower.h"

#include <cmath>

double EnvFollower::CalcCoeff(double ms, double sampleRate)
{
  if (ms == 0.0) return 0.0;
  return std::exp(-1.0 / (ms * 0.001 * sampleRate));
}

void EnvFollower::Reset(double sampleRate)
{
  mEnvelope = 0.0;
  mSampleRate = sampleRate;
  mAttackCoeff = CalcCoeff(mAttackMs, mSampleRate);
  mReleaseCoeff = CalcCoeff(mReleaseMs, mSampleRate);
}

// The time is stored even when it is 0, so a Reset keeps the response the owner asked for.
void EnvFollower::SetAttackSpeed(double ms)
{
  mAttackMs = ms;
  mAttackCoeff = CalcCoeff(ms, mSampleRate);
}

void EnvFollower::SetReleaseSpeed(double ms)
{
  mReleaseMs = ms;
  mReleaseCoeff = CalcCoeff(ms, mSampleRate);
}
