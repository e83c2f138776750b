// Two units run as the two lanes of one SSE2 vector give, lane by lane, the scalar unit's bits: outputs and
// state, for every kind of input (silence of either sign, NaN, infinities, huge and subnormal values, noise)
// and across re-tunes between samples.
#include "dsp/BiquadPair.h"
#include "dsp/MoogLadderPair.h"

#include "SignalHelpers.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <memory>
#include <vector>

namespace
{
bool SameBits(double a, double b)
{
  return std::memcmp(&a, &b, sizeof(double)) == 0;
}

double Lane(__m128d v, int lane)
{
  return lane == 0 ? _mm_cvtsd_f64(v) : _mm_cvtsd_f64(_mm_unpackhi_pd(v, v));
}

// Inputs for lane c at sample i: noise, with every kind of awkward value turning up in both lanes, apart and
// together.
double Input(int c, int i, dsptest::Noise& noise)
{
  const double inf = std::numeric_limits<double>::infinity();
  const double specials[] = {0.0, -0.0, 1e-310, -4.9e-324, 1e300, -inf, inf, 1e-10, 2000.0};
  const int slot = (i * 7 + c * 3) % 61;
  if (slot < static_cast<int>(sizeof(specials) / sizeof(specials[0]))) return specials[slot];
  if (i == 500 + c) return std::numeric_limits<double>::quiet_NaN();
  return 0.9 * noise.Next();
}

// Cutoff and resonance before sample i: a glide with jumps, the same for both lanes.
void Retune(MoogLadder& tuned, int i)
{
  tuned.SetFreqAndResonance(200.0 * (1.0 + 0.01 * (i % 400)), (i / 100) % 2 ? 0.95 : 0.1);
}
} // namespace

TEST(MoogLadderPair, EachLaneIsTheScalarLadderBitForBit)
{
  MoogLadder scalar[2];
  for (MoogLadder& l : scalar)
    l.Reset(48000.0);
  // Different states in the two lanes.
  dsptest::Noise noise;
  for (int i = 0; i < 32; ++i)
    scalar[1].Process(noise.Next());
  MoogLadder tuned = scalar[0];
  Retune(tuned, 0);
  for (MoogLadder& l : scalar)
    l.CopyTuning(tuned);

  MoogLadder vector[2] = {scalar[0], scalar[1]};
  MoogLadderPair pair(vector[0], vector[1]);
  for (int i = 0; i < 2000; ++i)
  {
    if (i % 3 == 0)
    {
      Retune(tuned, i);
      for (MoogLadder& l : scalar)
        l.CopyTuning(tuned);
      pair.TakeCoeffs(tuned);
    }
    const double x[2] = {Input(0, i, noise), Input(1, i, noise)};
    const __m128d y = pair.Process(_mm_set_pd(x[1], x[0]));
    for (int c = 0; c < 2; ++c)
      ASSERT_TRUE(SameBits(Lane(y, c), scalar[c].Process(x[c]))) << "sample " << i << ", lane " << c;
    // A NaN stays in the state for good: start both over from the same states now and then.
    if (i % 250 == 249)
    {
      pair.Store(vector[0], vector[1]);
      for (int c = 0; c < 2; ++c)
      {
        for (int k = 0; k < 4; ++k)
          ASSERT_TRUE(SameBits(vector[c].mStage[k], scalar[c].mStage[k])) << "stage " << k << ", lane " << c;
        for (int k = 0; k < 3; ++k)
          ASSERT_TRUE(SameBits(vector[c].mStageTanh[k], scalar[c].mStageTanh[k])) << "lane " << c;
        ASSERT_TRUE(SameBits(vector[c].mOutput, scalar[c].mOutput)) << "lane " << c;
        ASSERT_TRUE(SameBits(vector[c].mLastStage3, scalar[c].mLastStage3)) << "lane " << c;
      }
      for (MoogLadder& l : scalar)
        l.Clear();
      for (MoogLadder& l : vector)
        l.Clear();
      pair = MoogLadderPair(vector[0], vector[1]);
      pair.TakeCoeffs(tuned);
    }
  }
}

TEST(BiquadPair, EachLaneIsTheScalarFilterBitForBit)
{
  for (EBQFilterType type : {kLPF, kHPF, kBPF})
  {
    SCOPED_TRACE(static_cast<int>(type));
    std::unique_ptr<BiquadFilter> scalar[2] = {std::unique_ptr<BiquadFilter>(BiquadFilter::MakeFilter(type)),
                                               std::unique_ptr<BiquadFilter>(BiquadFilter::MakeFilter(type))};
    std::unique_ptr<BiquadFilter> tuned(BiquadFilter::MakeFilter(type));
    for (auto* f : {scalar[0].get(), scalar[1].get(), tuned.get()})
      f->Reset(48000.0);
    dsptest::Noise noise;
    for (int i = 0; i < 16; ++i)
      scalar[1]->Process(noise.Next());

    BiquadPair pair(*scalar[0], *scalar[1]);
    for (int i = 0; i < 2000; ++i)
    {
      if (i % 5 == 0)
      {
        tuned->SetFreq(100.0 + 9.0 * (i % 1000));
        for (auto& f : scalar)
          f->CopyTuning(*tuned);
        pair.TakeCoeffs(*tuned);
      }
      const double x[2] = {Input(0, i, noise), Input(1, i, noise)};
      const __m128d y = pair.Process(_mm_set_pd(x[1], x[0]));
      for (int c = 0; c < 2; ++c)
        ASSERT_TRUE(SameBits(Lane(y, c), scalar[c]->Process(x[c]))) << "sample " << i << ", lane " << c;
      if (i % 250 == 249)
      {
        std::unique_ptr<BiquadFilter> stored[2] = {
            std::unique_ptr<BiquadFilter>(BiquadFilter::MakeFilter(type)),
            std::unique_ptr<BiquadFilter>(BiquadFilter::MakeFilter(type))};
        pair.Store(*stored[0], *stored[1]);
        for (int c = 0; c < 2; ++c)
          for (auto field : {&BiquadFilter::mX1, &BiquadFilter::mX2, &BiquadFilter::mY1, &BiquadFilter::mY2})
            ASSERT_TRUE(SameBits((*stored[c]).*field, (*scalar[c]).*field)) << "history, lane " << c;
        for (auto& f : scalar)
          f->Clear();
        pair = BiquadPair(*scalar[0], *scalar[1]);
        pair.TakeCoeffs(*tuned);
      }
    }
  }
}
