// Parameter changes: recorded when they happen, taken over by the filter at the next block start, cutoff and
// resonance approached by the ramps.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "DirectPlug.h"
#include "ReferenceChain.h"

namespace
{
using namespace qftest;

// Sample rate shared by the tests that build a DirectPlug or ReferenceChain with an explicit rate.
constexpr double kRate = 48000.0;

// For each parameter, SetParam must write only the pending atomic and leave the value in use alone
// until one 16-frame Process hands it over. Each case builds a fresh DirectPlug, so earlier cases
// leave nothing behind.
TEST(ParamHandOver, ChangesArePendingUntilTheNextBlock)
{
  struct Case
  {
    int param;
    double value;
    std::function<double(QuorvexFilter&)> pending;
    std::function<double(QuorvexFilter&)> inUse;
  };
  // Shape and limit are integer members widened to double so all four cases share one accessor
  // signature. The limit case sets 0, while the pending limit starts at 1 (see the labels test),
  // so the hand-over is visible.
  const std::vector<Case> cases = {
      {kParamFilterShape, 2.0, [](QuorvexFilter& p) { return double(p.mPendingShape.load()); },
       [](QuorvexFilter& p) { return double(p.mShape); }},
      {kParamCutoff, 1234.0, [](QuorvexFilter& p) { return p.mPendingCutoff.load(); },
       [](QuorvexFilter& p) { return p.mCutoffTarget; }},
      {kParamResonance, 0.7, [](QuorvexFilter& p) { return p.mPendingResonance.load(); },
       [](QuorvexFilter& p) { return p.mResonanceTarget; }},
      {kParamBrickwallLimit, 0.0, [](QuorvexFilter& p) { return double(p.mPendingLimit.load()); },
       [](QuorvexFilter& p) { return double(p.mLimitOn); }},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.param);
    DirectPlug plug;
    // Read before SetParam, so the second check shows the value in use did not move when the
    // change was recorded.
    const double before = c.inUse(plug.Plug());
    plug.SetParam(c.param, c.value);
    EXPECT_EQ(c.pending(plug.Plug()), c.value);
    EXPECT_EQ(c.inUse(plug.Plug()), before);
    Block block(16);
    plug.Process(block, 16);
    EXPECT_EQ(c.inUse(plug.Plug()), c.value);
  }
}

// Setting the labels parameter must leave every pending audio value at its default: shape 0, limit
// 1, cutoff 18000, resonance 0.35.
TEST(ParamHandOver, LabelsChangeNothingOnTheAudioSide)
{
  DirectPlug plug;
  plug.SetParam(kParamLabels, 1.0);
  EXPECT_EQ(plug->mPendingShape.load(), 0);
  EXPECT_EQ(plug->mPendingLimit.load(), 1);
  EXPECT_EQ(plug->mPendingCutoff.load(), 18000.0);
  EXPECT_EQ(plug->mPendingResonance.load(), 0.35);
  Block block(16);
  plug.Process(block, 16);
  // No ramp running after a block shows that the cutoff and resonance targets were not touched.
  EXPECT_FALSE(plug->mCutoffRamp.mRampingDown || plug->mCutoffRamp.mRampingUp);
  EXPECT_FALSE(plug->mResonanceRamp.mRampingDown || plug->mResonanceRamp.mRampingUp);
}

// Storing straight into the pending atomic bypasses SetParam, so out-of-range shapes reach the
// hand-over. The applied shape is clamped to 0..2: -3 becomes 0, 7 becomes 2, and 1 is kept.
TEST(ParamHandOver, PendingShapeIsClampedWhenApplied)
{
  const std::vector<std::pair<int32_t, int32_t>> cases = {{-3, 0}, {7, 2}, {1, 1}};
  for (const auto& [pending, applied] : cases)
  {
    DirectPlug plug;
    plug->mPendingShape.store(pending);
    Block block(4);
    plug.Process(block, 4);
    EXPECT_EQ(plug->mShape, applied) << pending;
  }
}

TEST(ParamHandOver, FirstRampStepIsTakenAtTheBlockStart)
{
  DirectPlug plug;
  plug.SetParam(kParamCutoff, 1000.0);
  plug.SetParam(kParamResonance, 0.8);
  // Until a block runs, the ladder still holds the default cutoff of 18000.
  EXPECT_EQ(plug->mLadder[0].mCutoff, 18000.0);

  Block block(1);
  plug.Process(block, 1);
  // Sample 0 was filtered at the value after one step, in both channels.
  const double cutoffAfterOneStep = 18000.0 * (1.0 / (1.0 + 0.0005));
  const double resonanceAfterOneStep = 0.35 + 0.0005;
  for (int c = 0; c < 2; ++c)
  {
    EXPECT_EQ(plug->mLadder[c].mCutoff, cutoffAfterOneStep);
    EXPECT_EQ(plug->mLadder[c].mResonance, resonanceAfterOneStep);
  }
  // The targets already hold the requested values, while the ladders are only one step along.
  EXPECT_EQ(plug->mCutoffTarget, 1000.0);
  EXPECT_EQ(plug->mResonanceTarget, 0.8);
}

// Cutoff stays at its default of 18000 here. Shape 2 sets both high-passes to 0.75 × 18000 =
// 13500, shape 1 sets them to 0.25 × 18000 = 4500, and shape 0 keeps the last frequency.
TEST(ParamHandOver, ShapeChangeRetunesTheHighPassesAtTheNextBlockStart)
{
  DirectPlug plug;
  const double untouched = plug->mHighPass[0].mFreq;
  plug.SetParam(kParamFilterShape, 2);
  // SetParam alone does not retune; the change waits for the next block start.
  EXPECT_EQ(plug->mHighPass[0].mFreq, untouched);
  Block block(1);
  plug.Process(block, 1);
  EXPECT_EQ(plug->mHighPass[0].mFreq, 0.75 * 18000.0);
  EXPECT_EQ(plug->mHighPass[1].mFreq, 0.75 * 18000.0);

  // The one-frame block is reused for each later Process call.
  plug.SetParam(kParamFilterShape, 1);
  plug.Process(block, 1);
  EXPECT_EQ(plug->mHighPass[0].mFreq, 0.25 * 18000.0);

  // Low pass leaves the high-passes as they were.
  plug.SetParam(kParamFilterShape, 0);
  plug.Process(block, 1);
  EXPECT_EQ(plug->mHighPass[0].mFreq, 0.25 * 18000.0);
}

// Several blocks with changes between them, stereo with the limiter on, against the reference bit for bit.
TEST(ParamHandOver, OutputFollowsTheRampsBitForBit)
{
  struct Change
  {
    int beforeBlock;
    int param;
    double value;
  };
  // beforeBlock names the block index before which the change is applied to both the plug and the
  // reference. Block 3 changes cutoff and shape together, and block 6 moves the cutoff target by
  // only 1 Hz.
  const std::vector<Change> changes = {
      {0, kParamFilterShape, 1}, {0, kParamCutoff, 1000.0}, {0, kParamResonance, 0.8},
      {3, kParamCutoff, 5000.0}, {3, kParamFilterShape, 2}, {5, kParamResonance, 0.1},
      {6, kParamCutoff, 4999.0},
  };
  constexpr int kFrames = 64;
  DirectPlug plug(kRate, kFrames);
  // The reference starts from the plug's defaults: shape 0, cutoff 18000, resonance 0.35.
  ReferenceChain ref(kRate, 0, 18000.0, 0.35);
  for (int b = 0; b < 10; ++b)
  {
    for (const Change& c : changes)
    {
      if (c.beforeBlock != b) continue;
      plug.SetParam(c.param, c.value);
      // Every change that is neither shape nor cutoff is a resonance change, since the list holds
      // only these three parameters.
      if (c.param == kParamFilterShape)
        ref.SetShape(static_cast<int>(c.value));
      else if (c.param == kParamCutoff)
        ref.SetCutoffTarget(c.value);
      else
        ref.SetResonanceTarget(c.value);
    }
    Block block(kFrames);
    // Seeds differ per block and per channel, so each block filters fresh input and the two
    // channels differ.
    block.in[0] = Noise(kFrames, 0.9, 11 + b);
    block.in[1] = Noise(kFrames, 0.9, 101 + b);
    std::vector<double> expected[2] = {std::vector<double>(kFrames), std::vector<double>(kFrames)};
    ref.Run(block.in[0].data(), block.in[1].data(), expected[0].data(), expected[1].data(), kFrames, {},
            true);
    plug.Process(block, kFrames);
    // ASSERT stops at the first block that differs, because every later block would carry the same
    // divergence.
    ASSERT_EQ(block.out[0], expected[0]) << "block " << b;
    ASSERT_EQ(block.out[1], expected[1]) << "block " << b;
  }
}

// Whenever a ramp has come to rest, the filters stand exactly at its target, also when the ramp arrived with
// the step taken after a block's last sample.
TEST(ParamHandOver, FiltersReachTheExactTargetWhenARampEnds)
{
  struct Case
  {
    int frames;
    double cutoff;
    double resonance;
  };
  // Block sizes run from 1 to 512 frames. The targets include resonance at both ends, 0 and 1, and
  // a cutoff equal to its 18000 start.
  const std::vector<Case> cases = {
      {1, 17000.0, 0.36}, {7, 9000.0, 0.2}, {64, 12000.0, 0.9}, {512, 100.0, 0.0}, {333, 18000.0, 1.0},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.frames);
    DirectPlug plug(kRate, static_cast<uint32_t>(c.frames));
    plug.SetParam(kParamFilterShape, 1);
    // The warm-up block applies shape 1 before the targets change, so the high-pass follows the
    // cutoff at 0.25 × cutoff.
    Block warm(1);
    plug.Process(warm, 1);
    plug.SetParam(kParamCutoff, c.cutoff);
    plug.SetParam(kParamResonance, c.resonance);
    Block block(c.frames);
    // The guard caps the loop at 100000 blocks, so a ramp that never settles fails the checks
    // instead of hanging the test.
    for (int guard = 0; guard < 100000; ++guard)
    {
      plug.Process(block, c.frames);
      const bool cutoffRunning = plug->mCutoffRamp.mRampingUp || plug->mCutoffRamp.mRampingDown;
      const bool resonanceRunning = plug->mResonanceRamp.mRampingUp || plug->mResonanceRamp.mRampingDown;
      if (!cutoffRunning && !resonanceRunning) break;
    }
    for (int ch = 0; ch < 2; ++ch)
    {
      EXPECT_EQ(plug->mLadder[ch].mCutoff, c.cutoff);
      EXPECT_EQ(plug->mLadder[ch].mResonance, c.resonance);
      EXPECT_EQ(plug->mHighPass[ch].mFreq, 0.25 * c.cutoff);
    }
  }
}

// A standalone ramp counts the steps from 0.35 to 0.36. With frames = steps - 1, the block-start
// step plus one step per sample uses every step. The landing step therefore comes after the last
// sample, and the block end must still apply it.
TEST(ParamHandOver, RampArrivingAfterTheLastSampleIsAppliedAtTheBlockEnd)
{
  // Steps a ramp from 0.35 to 0.36 takes; the block start takes one, each sample one more.
  RampedParam probe(QuorvexFilter::kRampRate, false);
  probe.SetUnramped(0.35);
  probe.SetTarget(0.36);
  int steps = 0;
  double beforeLastStep = probe.mValue;
  while (probe.mRampingUp)
  {
    beforeLastStep = probe.mValue;
    probe.Ramp();
    ++steps;
  }
  // More than two steps keeps frames at two or more. A value before the last step that differs
  // from 0.36 proves the final step is the one that lands on the target.
  ASSERT_GT(steps, 2);
  ASSERT_NE(beforeLastStep, 0.36);

  const int frames = steps - 1;
  DirectPlug plug(kRate, static_cast<uint32_t>(frames));
  plug.SetParam(kParamResonance, 0.36);
  Block block(frames);
  plug.Process(block, frames);
  // The ramp has stopped and both ladders hold exactly 0.36 when the block returns.
  EXPECT_FALSE(plug->mResonanceRamp.mRampingUp);
  EXPECT_EQ(plug->mLadder[0].mResonance, 0.36);
  EXPECT_EQ(plug->mLadder[1].mResonance, 0.36);
}
} // namespace
