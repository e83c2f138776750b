// The block process on the class: shapes, channel cases, limiter peak, meter, reset, and the edge cases of
// low sample rates and empty blocks.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <ostream>
#include <string>
#include <vector>

#include "DirectPlug.h"
#include "ReferenceChain.h"
#include "dsp/Brickwall.h"

namespace
{
using namespace qftest;

// Sample rate shared by the cases that do not test rate handling.
constexpr double kRate = 48000.0;

// One parameterised case. shape is the value given to kParamFilterShape, stereo connects input 1
// and output 1 as well, and limiter turns kParamBrickwallLimit on.
struct ShapeCase
{
  int shape;
  bool stereo;
  bool limiter;
};

// gtest finds this overload by argument-dependent lookup and uses it to print a failing parameter,
// where it would otherwise dump the struct's raw bytes.
void PrintTo(const ShapeCase& c, std::ostream* os)
{
  *os << "shape " << c.shape << (c.stereo ? ", stereo" : ", mono") << (c.limiter ? ", limiter on" : "");
}

class ShapeOutput : public ::testing::TestWithParam<ShapeCase>
{
};

// Shape 0 is the ladder alone, shape 1 four times the high-passed ladder, shape 2 eight times.
TEST_P(ShapeOutput, MatchesTheReferenceChainBitForBit)
{
  const ShapeCase c = GetParam();
  constexpr int kFrames = 256;
  DirectPlug plug(kRate, kFrames);
  // Connect takes input 0, input 1, output 0 and output 1. In the mono cases only input 0 and
  // output 0 are connected.
  plug.Connect(true, c.stereo, true, c.stereo);
  plug.SetParam(kParamFilterShape, c.shape);
  plug.SetParam(kParamCutoff, 2000.0);
  plug.SetParam(kParamBrickwallLimit, c.limiter ? 1.0 : 0.0);
  // The reset snaps the ramps to the values just set (see the Reset test). Without it the plug
  // would ramp from its defaults toward 2000 Hz while the reference starts at 2000 Hz, and the
  // outputs would differ.
  plug->OnReset();

  // The arguments are rate, shape, cutoff and resonance. 0.35 is the plug's default resonance,
  // because the test sets no resonance.
  ReferenceChain ref(kRate, c.shape, 2000.0, 0.35);
  // Four blocks in a row, so filter and limiter state carried across block boundaries is compared
  // too, not only the first block.
  for (int b = 0; b < 4; ++b)
  {
    Block block(kFrames);
    block.in[0] = Noise(kFrames, 0.7, 3 + b);
    block.in[1] = Noise(kFrames, 0.7, 300 + b);
    std::vector<double> expected[2] = {std::vector<double>(kFrames), std::vector<double>(kFrames)};
    // A null second output makes the reference run a mono block. Input 1 is still handed over and
    // left unused, just as the plug leaves the unconnected input 1 unread.
    ref.Run(block.in[0].data(), block.in[1].data(), expected[0].data(),
            c.stereo ? expected[1].data() : nullptr, kFrames, {}, c.limiter);
    plug.Process(block, kFrames);
    // Vector equality compares every double exactly, which makes this the bit-for-bit check.
    ASSERT_EQ(block.out[0], expected[0]) << "block " << b;
    if (c.stereo)
    {
      ASSERT_EQ(block.out[1], expected[1]) << "block " << b;
    }
  }
  // After the last block, the envelope follower's state must also equal the reference's, because
  // the meter is derived from it.
  EXPECT_EQ(plug->mEnvFollower.mEnvelope, ref.Envelope());
}

// Covers all three shapes in mono and in stereo without the limiter, plus three limited cases that
// mix shapes and channel counts.
INSTANTIATE_TEST_SUITE_P(AllShapes, ShapeOutput,
                         ::testing::Values(ShapeCase{0, false, false}, ShapeCase{1, false, false},
                                           ShapeCase{2, false, false}, ShapeCase{0, true, false},
                                           ShapeCase{1, true, false}, ShapeCase{2, true, false},
                                           ShapeCase{0, true, true}, ShapeCase{1, true, true},
                                           ShapeCase{2, false, true}),
                         [](const auto& info)
                         {
                           // Builds test names from letters, digits and underscores only, as gtest
                           // requires. For example, {2, false, true} becomes
                           // "shape2_mono_limited".
                           return "shape" + std::to_string(info.param.shape) +
                                  (info.param.stereo ? "_stereo" : "_mono") +
                                  (info.param.limiter ? "_limited" : "");
                         });

// Connection cases; unused output memory starts at 7.0 so that untouched and zeroed samples show.
TEST(ChannelCases, MonoStereoAndUnconnectedChannels)
{
  struct Case
  {
    const char* name;
    bool in0, in1, out0, out1;
    // Also decides whether the reference gets a second output buffer.
    bool refStereo;      // the block runs in stereo
    bool refSilentLeft;  // ladder 0 hears silence
    double out1Expected; // for mono blocks: what output 1 holds afterwards
  };
  // Reading the rows: with input 1 unconnected the block stays mono but output 1 is cleared to
  // 0.0. With input 0 unconnected the block runs stereo with a silent left ladder. With output 1
  // unconnected, output 1 keeps its 7.0.
  const std::vector<Case> cases = {
      {"mono in, mono out", true, false, true, false, false, false, 7.0},
      {"two outputs, input 1 unconnected", true, false, true, true, false, false, 0.0},
      {"input 0 unconnected", false, true, true, true, true, true, 0.0},
      {"output 1 unconnected", true, true, true, false, false, false, 7.0},
  };
  constexpr int kFrames = 128;
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    DirectPlug plug(kRate, kFrames);
    plug.Connect(c.in0, c.in1, c.out0, c.out1);
    plug.SetParam(kParamFilterShape, 1);
    plug.SetParam(kParamBrickwallLimit, 0);
    plug->OnReset();
    // Only the shape is set, so the reference takes the plug's default cutoff and resonance.
    ReferenceChain ref(kRate, 1, 18000.0, 0.35);
    for (int b = 0; b < 3; ++b)
    {
      Block block(kFrames);
      // An unconnected input 0 is filled with 123.0, so any read of it would change output 0 and
      // fail the comparison.
      block.in[0] = c.in0 ? Noise(kFrames, 0.5, 1 + b) : std::vector<double>(kFrames, 123.0);
      block.in[1] = Noise(kFrames, 0.5, 50 + b);
      block.out[0].assign(kFrames, 7.0);
      block.out[1].assign(kFrames, 7.0);
      std::vector<double> expected[2] = {std::vector<double>(kFrames), std::vector<double>(kFrames)};
      ref.Run(c.refSilentLeft ? nullptr : block.in[0].data(), block.in[1].data(), expected[0].data(),
              c.refStereo ? expected[1].data() : nullptr, kFrames);
      plug.Process(block, kFrames);
      ASSERT_EQ(block.out[0], expected[0]);
      // In a mono block, output 1 is compared with a constant. 7.0 means the plug never wrote to
      // it, 0.0 means the plug cleared it.
      const std::vector<double> expectedOut1 =
          c.refStereo ? expected[1] : std::vector<double>(kFrames, c.out1Expected);
      ASSERT_EQ(block.out[1], expectedOut1);
    }
    // The follower hears the output alone in mono, the sum of both in stereo.
    EXPECT_EQ(plug->mEnvFollower.mEnvelope, ref.Envelope());
  }
}

// Without a connected output nothing is played; the control changes take effect at once instead of waiting
// where a deactivation would discard them.
TEST(ChannelCases, NoConnectedOutputSkipsTheBlock)
{
  DirectPlug plug;
  plug.Connect(true, true, false, false);
  plug.SetParam(kParamFilterShape, 2);
  // Midi takes offset, status, controller and value. 0xB0 is a control change on channel 0, and
  // controller 74 at value 0 asks for a 10 Hz cutoff.
  plug.Midi(0, 0xB0, 74, 0);
  // Kept so the test can show that a skipped block does not advance the meter.
  const int countdown = plug->mMeterCountdown;
  Block block(32);
  block.out[0].assign(32, 7.0);
  plug.Process(block, 32);
  // The shape parameter stays pending (mPendingShape 2) and is not taken into mShape. The queued
  // controller, by contrast, is drained and applied to both the target and the parameter.
  EXPECT_EQ(plug->mShape, 0);
  EXPECT_EQ(plug->mPendingShape.load(), 2);
  EXPECT_EQ(plug.QueuedControlChanges(), 0u);
  EXPECT_EQ(plug->mCutoffTarget, 10.0);
  EXPECT_EQ(plug->GetParam(kParamCutoff)->Value(), 10.0);
  EXPECT_EQ(plug->mMeterCountdown, countdown);
  // Output 0 still holds its 7.0: a skipped block writes nothing.
  EXPECT_EQ(block.out[0], std::vector<double>(32, 7.0));
}

TEST(Limiter, PeakRisesWithDriveAndFallsOnePerSecond)
{
  // 375 frames at 48000 Hz are exactly 1/128 s, so the fall is exact.
  constexpr int kFrames = 375;
  DirectPlug plug(kRate, kFrames);
  Block loud(kFrames);
  // The limiter is on by default, so noise of amplitude 6 drives it and raises the peak. The peak
  // must stay within (0, 1].
  loud.in[0] = Noise(kFrames, 6.0);
  loud.in[1] = Noise(kFrames, 6.0, 5);
  plug.Process(loud, kFrames);
  EXPECT_GT(plug->mLimitPeak, 0.0);
  EXPECT_LE(plug->mLimitPeak, 1.0);

  // With the limiter off, seeding the peak at 0.5 makes the fall measurable from a known start.
  plug.SetParam(kParamBrickwallLimit, 0);
  plug->mLimitPeak = 0.5;
  Block quiet(kFrames);
  // 48000 / 375 = 128 blocks per second, so each block takes 1/128 off the peak. After 32 blocks
  // 0.5 - 32/128 = 0.25, and after 64 blocks it reaches 0. 1/128 is a power of two, so every
  // subtraction is exact and EXPECT_EQ holds.
  for (int b = 1; b <= 64; ++b)
  {
    plug.Process(loud, kFrames); // loud, but the limiter is off: the peak only falls
    if (b == 32)
    {
      EXPECT_EQ(plug->mLimitPeak, 0.25);
    }
  }
  EXPECT_EQ(plug->mLimitPeak, 0.0);
  // Once at zero, a further block leaves the peak at 0.0 rather than taking it below zero.
  plug.Process(quiet, kFrames);
  EXPECT_EQ(plug->mLimitPeak, 0.0);
}

TEST(Meter, IntervalFollowsRateAndLargestBlock)
{
  struct Case
  {
    double rate;
    uint32_t maxFrames;
    int interval;
  };
  // Each row gives rate, largest block and expected interval in blocks. The interval shrinks as
  // rate over block size falls, down to 1 block for 4096 frames at 48000 Hz. One frame at 44100 Hz
  // gives 2450.
  const std::vector<Case> cases = {
      {44100, 512, 4}, {48000, 64, 41}, {192000, 32, 333}, {48000, 4096, 1}, {44100, 1, 2450},
  };
  DirectPlug plug;
  const clap_plugin* p = plug.Clap();
  for (const Case& c : cases)
  {
    p->deactivate(p);
    // Each activation recomputes the interval from the new rate and maximum block size. It also
    // sets the countdown to 1, so the first block afterwards publishes.
    ASSERT_TRUE(p->activate(p, c.rate, 1, c.maxFrames));
    EXPECT_EQ(plug->mMeterInterval, c.interval) << c.rate << " Hz, " << c.maxFrames;
    EXPECT_EQ(plug->mMeterCountdown, 1);
  }
  // A block size of 0 counts as 1.
  plug->SetSampleRate(44100);
  plug->SetBlockSize(0);
  // The reset is what recomputes the interval from the rate and block size set just before.
  plug->OnReset();
  EXPECT_EQ(plug->mMeterInterval, 2450);
}

TEST(Meter, PublishesInTheFirstBlockAfterAResetThenEveryInterval)
{
  constexpr int kFrames = 512;
  DirectPlug plug(44100, kFrames);
  // 512 frames at 44100 Hz gives an interval of 4, as in the interval test's first row.
  ASSERT_EQ(plug->mMeterInterval, 4);
  std::vector<int> published;
  for (int b = 0; b < 12; ++b)
  {
    Block block(kFrames);
    // Input 1 copies input 0, so both channels feed the follower the same signal.
    block.in[0] = Noise(kFrames, 0.05 * (b + 1), 7 + b); // louder each block: the envelope keeps moving
    block.in[1] = block.in[0];
    plug.Process(block, kFrames);
    // Clamped the same way the snapshot clamps, so a freshly published value compares equal.
    const double env = std::min(1.0, std::max(0.0, plug->mEnvFollower.mEnvelope));
    // A block counts as published only when both meter outputs equal the current state. Because
    // the envelope changes every block, a stale snapshot never matches.
    if (plug->GetMeterEnvOut() == env && plug->GetMeterLimitOut() == std::min(1.0, plug->mLimitPeak))
      published.push_back(b);
  }
  // The countdown starts at 1, so block 0 publishes, then every fourth block: 4 and 8.
  EXPECT_EQ(published, (std::vector<int>{0, 4, 8}));

  // The reset zeroes both published values and restarts the countdown, so the very next block
  // publishes again.
  plug->OnReset();
  EXPECT_EQ(plug->GetMeterEnvOut(), 0.0);
  EXPECT_EQ(plug->GetMeterLimitOut(), 0.0);
  Block block(kFrames);
  block.in[0] = Noise(kFrames, 0.5);
  plug.Process(block, kFrames);
  EXPECT_GT(plug->GetMeterEnvOut(), 0.0);
}

TEST(Meter, SnapshotStaysWithinZeroToOne)
{
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const struct
  {
    double peak, envelope, limitOut, envOut;
  } cases[] = {{0.3, 0.6, 0.3, 0.6}, {-0.5, -1.0, 0.0, 0.0}, {2.0, 7.0, 1.0, 1.0}, {nan, nan, 0.0, 0.0}};
  DirectPlug plug;
  for (const auto& c : cases)
  {
    plug->mLimitPeak = c.peak;
    plug->mEnvFollower.mEnvelope = c.envelope;
    // Publishing is called directly, outside a block, so only the clamping is under test.
    plug->PublishMeterSnapshot();
    EXPECT_EQ(plug->GetMeterLimitOut(), c.limitOut) << c.peak;
    EXPECT_EQ(plug->GetMeterEnvOut(), c.envOut) << c.envelope;
  }
}

TEST(Reset, ClearsRampsQueueLimiterAndMeter)
{
  constexpr int kFrames = 256;
  DirectPlug plug(kRate, kFrames);
  Block loud(kFrames);
  loud.in[0] = Noise(kFrames, 5.0);
  loud.in[1] = Noise(kFrames, 5.0, 9);
  // A loud block with the limiter on by default, so the peak is above zero before the reset.
  plug.Process(loud, kFrames);
  plug.SetParam(kParamCutoff, 500.0);
  plug.SetParam(kParamResonance, 0.9);
  // New targets followed by a block leave both ramps mid-way, which gives the reset something to
  // cut short.
  plug.Process(loud, kFrames); // ramps now running
  plug.SetParam(kParamFilterShape, 2);
  // Controller 111 at value 0 would select shape 0 at offset 3. It stays queued because no block
  // follows it.
  plug.Midi(3, 0xB0, 111, 0);
  ASSERT_TRUE(plug->mCutoffRamp.mRampingDown);
  ASSERT_GT(plug->mLimitPeak, 0.0);

  // The reset drops the queue and takes the pending shape 2. It snaps both ramps to their targets
  // and sets the filters from them: ladder cutoff 500, high-pass corner 0.75 × 500 = 375. It
  // zeroes limiter peak, envelope and meters and restarts the countdown at 1.
  plug->OnReset();
  EXPECT_EQ(plug.QueuedControlChanges(), 0u);
  EXPECT_EQ(plug->mShape, 2);
  EXPECT_FALSE(plug->mCutoffRamp.mRampingDown || plug->mCutoffRamp.mRampingUp);
  EXPECT_FALSE(plug->mResonanceRamp.mRampingDown || plug->mResonanceRamp.mRampingUp);
  EXPECT_EQ(plug->mCutoffRamp.mValue, 500.0);
  EXPECT_EQ(plug->mResonanceRamp.mValue, 0.9);
  EXPECT_EQ(plug->mLadder[0].mCutoff, 500.0);
  EXPECT_EQ(plug->mHighPass[1].mFreq, 0.75 * 500.0);
  EXPECT_EQ(plug->mLimitPeak, 0.0);
  EXPECT_EQ(plug->mEnvFollower.mEnvelope, 0.0);
  EXPECT_EQ(plug->GetMeterLimitOut(), 0.0);
  EXPECT_EQ(plug->GetMeterEnvOut(), 0.0);
  EXPECT_EQ(plug->mMeterCountdown, 1);

  // The discarded control change never applies.
  Block block(kFrames);
  plug.Process(block, kFrames);
  // Had the dropped controller survived, the shape would now be 0.
  EXPECT_EQ(plug->mShape, 2);
}

// The narrow band-pass corner (0.75 x cutoff) would pass half the sample rate below 27 kHz; it is held at
// 0.45 x the rate, where the high-pass stays stable: set at the reset, and while the cutoff ramps.
TEST(LowSampleRate, BandPassStaysStableAtEveryCutoff)
{
  for (double rate : {22050.0, 16000.0, 8000.0})
  {
    for (int shape : {1, 2})
    {
      // Two starts: the cutoff reset at 10 Hz and then ramping up to 18000 Hz, or reset directly
      // at 18000 Hz. A target of 18000 Hz is above half of every rate tested.
      for (bool rampFromTheBottom : {true, false})
      {
        SCOPED_TRACE(
            std::to_string(rate) + " Hz, shape " + std::to_string(shape) +
            (rampFromTheBottom ? ", cutoff ramping up from 10 Hz" : ", cutoff 18000 Hz from the reset"));
        constexpr int kFrames = 256;
        DirectPlug plug(rate, kFrames);
        plug.SetParam(kParamBrickwallLimit, 0);
        plug.SetParam(kParamFilterShape, shape);
        plug.SetParam(kParamCutoff, rampFromTheBottom ? 10.0 : 18000.0);
        plug->OnReset();
        // At 8000 Hz, for example, 0.75 × 18000 = 13500 Hz is held at 0.45 × 8000 = 3600 Hz.
        EXPECT_LE(plug->mHighPass[0].mFreq, 0.45 * rate);
        plug.SetParam(kParamCutoff, 18000.0);
        double peak = 0.0;
        // Two seconds of blocks, using integer division. At 22050 Hz that is 44100 / 256 = 172
        // blocks, long enough for the ramp to finish.
        for (int b = 0; b < 2 * static_cast<int>(rate) / kFrames; ++b)
        {
          Block block(kFrames);
          block.in[0] = Noise(kFrames, 0.5, 17 + b);
          block.in[1] = Noise(kFrames, 0.5, 71 + b);
          plug.Process(block, kFrames);
          for (int c = 0; c < 2; ++c)
            for (double y : block.out[c])
            {
              ASSERT_TRUE(std::isfinite(y));
              peak = std::max(peak, std::fabs(y));
            }
          // Checked after every block, so the corner also stays below half the rate while the
          // cutoff is still ramping.
          ASSERT_LT(plug->mHighPass[0].mFreq, 0.5 * rate);
        }
        // The ladder itself ends on the full 18000 Hz target; only the high-pass corner is held.
        EXPECT_EQ(plug->mLadder[0].mCutoff, 18000.0);
        EXPECT_LE(plug->mHighPass[0].mFreq, 0.45 * rate);
        // A loose bound on the output: an unstable high-pass would grow far beyond noise of
        // amplitude 0.5.
        EXPECT_LT(peak, 50.0);
      }
    }
  }
}

// A block of zero frames has no sample to apply control changes at: they wait for the next block.
TEST(EmptyBlock, ControlChangesWaitForABlockWithSamples)
{
  constexpr int kFrames = 64;
  DirectPlug plug(kRate, kFrames);
  // Controller 111 at value 127 selects shape 2 at sample 10, and controller 74 at value 0 sets a
  // 10 Hz cutoff at sample 20.
  plug.Midi(10, 0xB0, 111, 127);
  plug.Midi(20, 0xB0, 74, 0);
  Block block(kFrames);
  ASSERT_EQ(plug->mMeterCountdown, 1);
  // A zero-frame block: the records have no sample to land on, so both stay queued and nothing
  // changes.
  plug.Process(block, 0);
  EXPECT_EQ(plug.QueuedControlChanges(), 2u);
  EXPECT_EQ(plug->mShape, 0);
  EXPECT_EQ(plug->mCutoffTarget, 18000.0);
  // The countdown falls from 1 to the full interval, so the empty block takes the publishing turn
  // like any other block.
  EXPECT_EQ(plug->mMeterCountdown, plug->mMeterInterval); // the meter still counts the block

  ReferenceChain ref(kRate, 0, 18000.0, 0.35);
  block.in[0] = Noise(kFrames, 0.5);
  block.in[1] = Noise(kFrames, 0.5, 2);
  std::vector<double> expected[2] = {std::vector<double>(kFrames), std::vector<double>(kFrames)};
  // The reference applies the same two changes at samples 10 and 20, with the limiter on as it is
  // by default.
  ref.Run(block.in[0].data(), block.in[1].data(), expected[0].data(), expected[1].data(), kFrames,
          {{10, RefEvent::kShape, 2}, {20, RefEvent::kCutoff, 10.0}}, true);
  plug.Process(block, kFrames);
  EXPECT_EQ(plug.QueuedControlChanges(), 0u);
  EXPECT_EQ(plug->mShape, 2);
  EXPECT_EQ(plug->mCutoffTarget, 10.0);
  EXPECT_EQ(block.out[0], expected[0]);
  EXPECT_EQ(block.out[1], expected[1]);
}
} // namespace
