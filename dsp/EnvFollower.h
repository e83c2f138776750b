#pragma once

#include <cmath>

// Peak envelope of a signal with separate attack and release times in milliseconds.
// The owner reads mEnvelope directly.
class EnvFollower
{
public:
  // Envelope 0, new sample rate, both coefficients recomputed from the stored times.
  void Reset(double sampleRate);

  // A time of 0 gives an instant response in that direction, also after a later Reset.
  void SetAttackSpeed(double ms);
  void SetReleaseSpeed(double ms);

  double Process(double x)
  {
    const double a = std::fabs(x);
    const double c = (a > mEnvelope) ? mAttackCoeff : mReleaseCoeff;
    mEnvelope = a + (mEnvelope - a) * c;
    return mEnvelope;
  }

  // Per-sample smoothing coefficient for a time constant of ms milliseconds; 0 for a time of 0.
  static double CalcCoeff(double ms, double sampleRate);

  double mSampleRate = 44100.0;
  double mEnvelope = 0.0;
  double mAttackMs = 0.0;
  double mReleaseMs = 0.0;
  double mAttackCoeff = 0.0;
  double mReleaseCoeff = 0.0;
};
