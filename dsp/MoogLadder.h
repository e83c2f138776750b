#pragma once

#include "dsp/StageCurve.h"

// Four-stage non-linear ladder low-pass with resonance feedback for one channel.
// Fields are public for reading; change them only through the operations below.
class MoogLadder
{
public:
  MoogLadder() { CalcCoeffs(); }

  // New sample rate, zero state, fresh coefficients; cutoff and resonance are kept.
  void Reset(double sampleRate);

  void SetFreq(double cutoffHz)
  {
    if (cutoffHz == mCutoff) return;
    mCutoff = cutoffHz;
    CalcCoeffs();
  }

  void SetResonance(double resonance)
  {
    if (resonance == mResonance) return;
    mResonance = resonance;
    CalcCoeffs();
  }

  // The same as SetFreq followed by SetResonance, with at most one coefficient computation, and without the
  // exponential when the effective cutoff stays as it was (the integrator gain depends on nothing else).
  void SetFreqAndResonance(double cutoffHz, double resonance);

  // Takes the parameters and coefficients of another ladder, which must be consistent with each other as
  // after any of the operations here; the state is untouched. Lets two channels share one computation.
  void CopyTuning(const MoogLadder& tuned)
  {
    mCutoff = tuned.mCutoff;
    mResonance = tuned.mResonance;
    mSampleRate = tuned.mSampleRate;
    mFc = tuned.mFc;
    mFn = tuned.mFn;
    mFcr = tuned.mFcr;
    mResQuad = tuned.mResQuad;
    mTune = tuned.mTune;
  }

  // Between two samples mLastStage3 always equals mStage[3].
  double Process(double x)
  {
    using dsp_detail::StageCurve;
    // Silence becomes a tiny constant so the states never decay into denormals.
    const double in = (x == 0.0) ? 1e-10 : x;
    mStage[0] = (StageCurve((in - mOutput * mResQuad) * 5e-05) - mStageTanh[0]) * mTune + mStage[0];
    mStageTanh[0] = StageCurve(mStage[0] * 5e-05);
    mStage[1] = (mStageTanh[0] - mStageTanh[1]) * mTune + mStage[1];
    mStageTanh[1] = StageCurve(mStage[1] * 5e-05);
    mStage[2] = (mStageTanh[1] - mStageTanh[2]) * mTune + mStage[2];
    mStageTanh[2] = StageCurve(mStage[2] * 5e-05);
    const double last = mStage[3];
    mStage[3] = (mStageTanh[2] - StageCurve(last * 5e-05)) * mTune + last;
    mOutput = (mLastStage3 + mStage[3]) * 0.5;
    mLastStage3 = mStage[3];
    return mOutput;
  }

  double ProcessCPUSave(double x) { return Process(x); }

  // Zeroes the state; parameters and coefficients stay.
  void Clear();

  // Coefficients from mCutoff, mResonance and mSampleRate; the state is untouched.
  void CalcCoeffs();

  double mCutoff = 1.0;
  double mResonance = 1.0;
  double mSampleRate = 44100.0;
  double mStage[4] = {0.0, 0.0, 0.0, 0.0};
  double mLastStage3 = 0.0;
  double mOutput = 0.0;
  double mStageTanh[3] = {0.0, 0.0, 0.0};
  double mFc = 0.0;
  double mFn = 0.0;
  double mFcr = 0.0;
  double mResQuad = 0.0;
  double mTune = 0.0;
};
