#pragma once

#include "dsp/StageCurve.h"

// First-order all-pass: one integrator whose input passes through the ladder's stage curve. For small signals
// it is (c - 1/z) / (1 - c/z) with c = exp(-2 pi mFreq / mSampleRate). Tuned by the first Reset with a
// non-zero rate; until then the output equals the input.
// Fields are public for reading; mFeedbackGain may also be set by the owner (0 keeps the pure all-pass).
class OTAAllPass
{
public:
  // Re-tunes without clearing the state; a rate of 0 is ignored.
  void Reset(double sampleRate);

  void SetFreq(double hz);
  void CalcCoeffs();

  void Clear()
  {
    mState = 0.0;
    mOutput = 0.0;
  }

  double Process(double x) { return Step(x, mGain); }

  // One sample as if the frequency were scale times mFreq; the tuning itself stays unchanged.
  double ProcessScaled(double scale, double x);

  double mFreq = 5000.0;
  double mFeedbackGain = 0.0;
  double mSampleRate = 44100.0;
  double mExpFactor = 0.0;
  double mState = 0.0;
  double mOutput = 0.0;
  double mExpArg = 0.0;
  double mGain = 0.0;

private:
  static double GainFor(double expArg);

  double Step(double x, double gain)
  {
    const double in = (x == 0.0) ? 1e-10 : x;
    const double v = mFeedbackGain * mOutput + in;
    const double a = (mOutput + v) * -1.77777778e-05;
    mState = dsp_detail::StageCurve(a) * gain + mState;
    mOutput = mState + v;
    return mOutput;
  }
};
