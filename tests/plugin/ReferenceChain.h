#pragma once

// The processor's filter chain rebuilt from the filter units, step by step as a block is meant to run:
// pending targets at the block start, one ramp step at the block start, then per sample the control changes
// due there, re-tuning while a ramp runs, ladder, high-pass with make-up gain in the band-pass shapes, and
// the envelope follower; the limiter over the whole block at the end. Outputs of the plug-in are compared
// with it bit for bit.

#include <algorithm>
#include <cstdint>
#include <vector>

#include "dsp/BiquadFilter.h"
#include "dsp/Brickwall.h"
#include "dsp/EnvFollower.h"
#include "dsp/MoogLadder.h"
#include "dsp/RampedParam.h"

namespace qftest
{
// Deterministic noise in -amplitude to amplitude.
inline std::vector<double> Noise(int n, double amplitude, uint64_t seed = 0x9E3779B97F4A7C15ULL)
{
  std::vector<double> s(static_cast<size_t>(n));
  for (double& x : s)
  {
    seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
    x = amplitude * (static_cast<double>(seed >> 11) * (2.0 / 9007199254740992.0) - 1.0);
  }
  return s;
}

// A change the reference applies before filtering the sample it is due at.
struct RefEvent
{
  enum Kind
  {
    kShape,
    kCutoff,
    kResonance
  };
  int sample;
  Kind kind;
  double value;
};

class ReferenceChain
{
public:
  // As after activation: units reset to the rate, ramps at rest on the values, filters tuned.
  ReferenceChain(double sampleRate, int shape, double cutoff, double resonance)
      : mSampleRate(sampleRate), mShape(shape)
  {
    for (MoogLadder& l : mLadder)
      l.Reset(sampleRate);
    for (HPF& h : mHighPass)
      h.Reset(sampleRate);
    mCutoff.SetUnramped(cutoff);
    mResonance.SetUnramped(resonance);
    Tune(cutoff);
    for (MoogLadder& l : mLadder)
      l.SetResonance(resonance);
    mEnv.SetAttackSpeed(10.0);
    mEnv.SetReleaseSpeed(500.0);
    mEnv.Reset(sampleRate);
  }

  // Changes that take effect at the next block start.
  void SetShape(int shape)
  {
    mShape = shape;
    Tune(mCutoff.mValue);
  }
  void SetCutoffTarget(double hz) { mCutoff.SetTarget(hz); }
  void SetResonanceTarget(double r) { mResonance.SetTarget(r); }

  // Mono when out1 is null; a null in0 is silence.
  void Run(const double* in0, const double* in1, double* out0, double* out1, int n,
           const std::vector<RefEvent>& events = {}, bool limiter = false)
  {
    const bool stereo = out1 != nullptr;
    bool cutoffRamping = mCutoff.Ramp();
    bool resonanceRamping = mResonance.Ramp();
    size_t next = 0;
    for (int i = 0; i < n; ++i)
    {
      for (; next < events.size() && events[next].sample == i; ++next)
      {
        const RefEvent& e = events[next];
        if (e.kind == RefEvent::kShape)
        {
          SetShape(static_cast<int>(e.value));
        }
        else if (e.kind == RefEvent::kCutoff)
        {
          mCutoff.SetTarget(e.value);
          cutoffRamping = true;
        }
        else
        {
          mResonance.SetTarget(e.value);
          resonanceRamping = true;
        }
      }
      if (cutoffRamping)
      {
        Tune(mCutoff.mValue);
        cutoffRamping = mCutoff.Ramp();
      }
      if (resonanceRamping)
      {
        for (MoogLadder& l : mLadder)
          l.SetResonance(mResonance.mValue);
        resonanceRamping = mResonance.Ramp();
      }

      const double gain = mShape == 1 ? 4.0 : 8.0;
      double left = mLadder[0].Process(in0 ? in0[i] : 0.0);
      double right = 0.0;
      if (mShape != 0) left = mHighPass[0].Process(left) * gain;
      if (stereo)
      {
        right = mLadder[1].Process(in1[i]);
        if (mShape != 0) right = mHighPass[1].Process(right) * gain;
        out1[i] = right;
      }
      mEnv.Process(left + right);
      out0[i] = left;
    }
    // A ramp that arrived with the step after the last sample still reaches the filters.
    if (cutoffRamping && !Running(mCutoff)) Tune(mCutoff.mValue);
    if (resonanceRamping && !Running(mResonance))
      for (MoogLadder& l : mLadder)
        l.SetResonance(mResonance.mValue);
    if (limiter)
    {
      ApplyBrickwall(out0, n);
      if (stereo) ApplyBrickwall(out1, n);
    }
  }

  double Envelope() const { return mEnv.mEnvelope; }
  const MoogLadder& Ladder(int c) const { return mLadder[c]; }

private:
  static bool Running(const RampedParam& r) { return r.mRampingUp || r.mRampingDown; }

  void Tune(double hz)
  {
    for (MoogLadder& l : mLadder)
      l.SetFreq(hz);
    if (mShape != 0)
    {
      const double corner = std::min((mShape == 1 ? 0.25 : 0.75) * hz, 0.45 * mSampleRate);
      for (HPF& h : mHighPass)
        h.SetFreq(corner);
    }
  }

  double mSampleRate;
  int mShape;
  MoogLadder mLadder[2];
  HPF mHighPass[2];
  RampedParam mCutoff{0.0005, true};
  RampedParam mResonance{0.0005, false};
  EnvFollower mEnv;
};
} // namespace qftest
