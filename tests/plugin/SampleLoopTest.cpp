// The sample loop's shortcuts against the reference chain, bit for bit: both channels in one vector pass
// (stereo) or scalar (mono), one coefficient computation shared by both channels while both ramps run and
// control changes land mid-block, and the non-finite input rule checked once per block with the per-sample
// path only in blocks that need it.
#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "DirectPlug.h"
#include "ReferenceChain.h"

namespace
{
using namespace qftest;

constexpr double kRate = 48000.0;
constexpr int kFrames = 256;

bool SameBits(double a, double b)
{
  return std::memcmp(&a, &b, sizeof(double)) == 0;
}

// The first state value of the plug-in's ladder that differs from the reference's, or an empty text.
std::string LadderStateDifference(const MoogLadder& plug, const MoogLadder& ref)
{
  for (int k = 0; k < 4; ++k)
    if (!SameBits(plug.mStage[k], ref.mStage[k])) return "stage " + std::to_string(k);
  for (int k = 0; k < 3; ++k)
    if (!SameBits(plug.mStageTanh[k], ref.mStageTanh[k])) return "stage curve " + std::to_string(k);
  if (!SameBits(plug.mOutput, ref.mOutput) || !SameBits(plug.mLastStage3, ref.mLastStage3)) return "output";
  return "";
}

// The first tuning value in which the second channel's units differ from the first's, or an empty text.
std::string SharedTuningDifference(const QuorvexFilter& q)
{
  const MoogLadder& a = q.mLadder[0];
  const MoogLadder& b = q.mLadder[1];
  for (auto field :
       {&MoogLadder::mCutoff, &MoogLadder::mResonance, &MoogLadder::mSampleRate, &MoogLadder::mFc,
        &MoogLadder::mFn, &MoogLadder::mFcr, &MoogLadder::mResQuad, &MoogLadder::mTune})
    if (!SameBits(a.*field, b.*field)) return "ladder";
  const HPF& x = q.mHighPass[0];
  const HPF& y = q.mHighPass[1];
  for (auto field : {&HPF::mFreq, &HPF::mQ, &HPF::mA1, &HPF::mA2, &HPF::mB0, &HPF::mB1, &HPF::mB2})
    if (!SameBits(x.*field, y.*field)) return "high-pass";
  return "";
}

// A change before a block (through the parameter) or at a sample (through MIDI).
struct Change
{
  int block;
  int offset; // -1: a parameter set before the block
  int param;
  double value; // plain value: shape, Hz or resonance
};

// The MIDI control change that sets the given plain value, and the value it really gives.
struct Cc
{
  uint8_t controller;
  uint8_t data;
  double value;
};

Cc ToCc(int param, double value)
{
  if (param == kParamFilterShape)
  {
    const uint8_t data = static_cast<uint8_t>(value * 127 / 3 + 1);
    return {111, data, static_cast<double>(static_cast<int>(3.0 * (data / 127.0)))};
  }
  if (param == kParamCutoff)
  {
    const uint8_t data = static_cast<uint8_t>((value - 10.0) / 17990.0 * 127.0);
    return {74, data, 10.0 + 17990.0 * (data / 127.0)};
  }
  const uint8_t data = static_cast<uint8_t>(value * 127.0);
  return {71, data, data / 127.0};
}

TEST(SampleLoop, BothRampsAndMidBlockChangesMatchTheReferenceInMonoAndStereo)
{
  // Both ramps start together, run below and into the ladder's cutoff clamp, and are redirected and
  // reshaped by control changes in the middle of blocks.
  const std::vector<Change> changes = {
      {0, -1, kParamCutoff, 300.0},   {0, -1, kParamResonance, 0.05},  {3, 40, kParamFilterShape, 2},
      {3, 100, kParamCutoff, 9000.0}, {3, 200, kParamResonance, 0.6},  {6, -1, kParamCutoff, 17000.0},
      {6, -1, kParamResonance, 0.9},  {7, 0, kParamFilterShape, 1},    {9, 5, kParamCutoff, 40.0},
      {9, 5, kParamResonance, 0.2},   {10, 128, kParamFilterShape, 0}, {11, -1, kParamCutoff, 5000.0},
  };
  for (bool stereo : {false, true})
    for (int shape = 0; shape < 3; ++shape)
    {
      SCOPED_TRACE(::testing::Message() << (stereo ? "stereo" : "mono") << ", starting in shape " << shape);
      DirectPlug plug(kRate, kFrames);
      plug.Connect(true, stereo, true, stereo);
      plug.SetParam(kParamFilterShape, shape);
      plug->OnReset();
      ReferenceChain ref(kRate, shape, 18000.0, 0.35);
      for (int b = 0; b < 14; ++b)
      {
        std::vector<RefEvent> events;
        for (const Change& c : changes)
        {
          if (c.block != b) continue;
          if (c.offset < 0)
          {
            plug.SetParam(c.param, c.value);
            if (c.param == kParamFilterShape)
              ref.SetShape(static_cast<int>(c.value));
            else if (c.param == kParamCutoff)
              ref.SetCutoffTarget(c.value);
            else
              ref.SetResonanceTarget(c.value);
            continue;
          }
          const Cc cc = ToCc(c.param, c.value);
          plug.Midi(c.offset, 0xB0, cc.controller, cc.data);
          const RefEvent::Kind kind = c.param == kParamFilterShape ? RefEvent::kShape
                                      : c.param == kParamCutoff    ? RefEvent::kCutoff
                                                                   : RefEvent::kResonance;
          events.push_back({c.offset, kind, cc.value});
        }
        Block block(kFrames);
        block.in[0] = Noise(kFrames, 0.8, 40 + b);
        block.in[1] = Noise(kFrames, 0.8, 90 + b);
        std::vector<double> expected[2] = {std::vector<double>(kFrames), std::vector<double>(kFrames)};
        ref.Run(block.in[0].data(), block.in[1].data(), expected[0].data(),
                stereo ? expected[1].data() : nullptr, kFrames, events, true);
        plug.Process(block, kFrames);
        ASSERT_EQ(block.out[0], expected[0]) << "block " << b;
        if (stereo)
        {
          ASSERT_EQ(block.out[1], expected[1]) << "block " << b;
        }
        for (int c = 0; c < (stereo ? 2 : 1); ++c)
          ASSERT_EQ(LadderStateDifference(plug->mLadder[c], ref.Ladder(c)), "")
              << "block " << b << ", channel " << c;
        ASSERT_EQ(SharedTuningDifference(plug.Plug()), "") << "block " << b;
      }
      EXPECT_EQ(plug->mEnvFollower.mEnvelope, ref.Envelope());
    }
}

// A block with a NaN or an infinity takes the per-sample path: those samples are heard as silence, every
// other sample as it is, and the blocks around it take the fast path as before.
TEST(SampleLoop, NonFiniteInputIsSilenceOnlyWhereItIs)
{
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  for (bool stereo : {false, true})
    for (int shape : {0, 2})
    {
      SCOPED_TRACE(::testing::Message() << (stereo ? "stereo" : "mono") << ", shape " << shape);
      DirectPlug plug(kRate, kFrames);
      plug.Connect(true, stereo, true, stereo);
      plug.SetParam(kParamFilterShape, shape);
      plug.SetParam(kParamCutoff, 2500.0);
      plug->OnReset();
      ReferenceChain ref(kRate, shape, 2500.0, 0.35);
      for (int b = 0; b < 6; ++b)
      {
        Block block(kFrames);
        block.in[0] = Noise(kFrames, 0.7, 7 + b);
        block.in[1] = Noise(kFrames, 0.7, 70 + b);
        std::vector<double> heard[2] = {block.in[0], block.in[1]};
        if (b == 2 || b == 3)
        {
          block.in[0][17] = nan;
          block.in[1][30] = inf;
          block.in[b == 2 ? 0 : 1][kFrames - 1] = -inf;
          for (int c = 0; c < 2; ++c)
            for (int i = 0; i < kFrames; ++i)
              heard[c][i] = std::isfinite(block.in[c][i]) ? block.in[c][i] : 0.0;
        }
        std::vector<double> expected[2] = {std::vector<double>(kFrames), std::vector<double>(kFrames)};
        ref.Run(heard[0].data(), heard[1].data(), expected[0].data(), stereo ? expected[1].data() : nullptr,
                kFrames, {}, true);
        plug.Process(block, kFrames);
        ASSERT_EQ(block.out[0], expected[0]) << "block " << b;
        if (stereo)
        {
          ASSERT_EQ(block.out[1], expected[1]) << "block " << b;
        }
      }
    }
}
} // namespace
