/*
 * Checks the stereo Driver: its static waveshaping curve Shape, and Process, which drives both
 * channels through one shared envelope with a MoogLadder per channel that can be switched off and
 * an optional feedback tap held in mLastOut. Construction leaves it ready at 44100 Hz with drive
 * 0.5, gain 1.5 and both ladders at 7800 Hz and resonance 0.3. The settings suite runs every
 * pairing of feedback and filter to show zero drive returns the input exactly and the feedback
 * value stays within plus or minus one. Further tests pin what SetFilter, SetDrive and Reset clear
 * or keep, and trace one sample by hand.
 */
#include "dsp/Driver.h"

#include "SignalHelpers.h"

#include <gtest/gtest.h>

#include <ostream>

#include <cmath>
#include <type_traits>

// Later tests snapshot a whole Driver by plain copy, which trivial copyability allows.
static_assert(!std::is_polymorphic<Driver>::value && std::is_trivially_copyable<Driver>::value, "");

namespace
{
void ExpectLaddersEqual(const MoogLadder& a, const MoogLadder& b)
{
  for (int i = 0; i < 4; ++i)
    EXPECT_EQ(a.mStage[i], b.mStage[i]);
  EXPECT_EQ(a.mOutput, b.mOutput);
  EXPECT_EQ(a.mTune, b.mTune);
}
} // namespace

TEST(Driver, ConstructedReadyAt44100)
{
  const Driver d;
  EXPECT_EQ(d.mDrive, 0.5);
  EXPECT_EQ(d.mGain, 1.5);
  EXPECT_EQ(d.mEnvelope, 0.0);
  // This is exp(-1 / 22.05), the envelope coefficient at 44100 Hz; Reset at 48000 Hz gives exp(-1
  // / 24), so the exponent is -2000 divided by the rate.
  EXPECT_EQ(d.mEnvCoeff, 0.9556615326900152);
  EXPECT_EQ(d.mLastOut, 0.0);
  EXPECT_EQ(d.mSampleRate, 44100.0);
  EXPECT_TRUE(d.mFilterOn);
  EXPECT_FALSE(d.mFeedback);
  for (const MoogLadder& ladder : d.mLadder)
  {
    EXPECT_EQ(ladder.mCutoff, 7800.0);
    EXPECT_EQ(ladder.mResonance, 0.3);
    EXPECT_EQ(ladder.mSampleRate, 44100.0);
    // Each ladder's normalised frequency is its cutoff over the rate.
    EXPECT_EQ(ladder.mFn, 7800.0 / 44100.0);
    EXPECT_EQ(ladder.mOutput, 0.0);
  }
}

struct ShapeCase
{
  double in;
  double out;
  double tolerance;
};

void PrintTo(const ShapeCase& c, std::ostream* os)
{
  *os << c.in;
}

class DriverShape : public testing::TestWithParam<ShapeCase>
{
};

TEST_P(DriverShape, Values)
{
  const ShapeCase& c = GetParam();
  EXPECT_NEAR(Driver::Shape(c.in), c.out, c.tolerance) << c.in;
}

// Zero, -1 and 1 are exact points, and the curve is lopsided: -1 maps to -1 but 1 only to 0.875,
// and -3 goes past -1 while 3 stays under 1.
INSTANTIATE_TEST_SUITE_P(Curve, DriverShape,
                         testing::Values(ShapeCase{0.5, 0.74156, 5e-6}, ShapeCase{-0.5, -0.83935, 5e-6},
                                         ShapeCase{3.0, 0.95490, 5e-6}, ShapeCase{-3.0, -1.08333, 5e-6},
                                         ShapeCase{0.0, 0.0, 0.0}, ShapeCase{-1.0, -1.0, 0.0},
                                         ShapeCase{1.0, 0.875, 0.0},
                                         // The segments meet their straight continuations without a step.
                                         ShapeCase{std::nextafter(-1.0, 0.0), -1.0, 1e-12},
                                         ShapeCase{std::nextafter(1.0, 0.0), 0.875, 1e-9}));

TEST(Driver, ShapeLeavesOriginWithSlope3Point875)
{
  // The slope at the origin, taken as a ratio over a tiny input on each side, is 3.875 in both
  // directions.
  EXPECT_NEAR(Driver::Shape(1e-7) / 1e-7, 3.875, 1e-5);
  EXPECT_NEAR(Driver::Shape(-1e-7) / -1e-7, 3.875, 1e-5);
}

TEST(Driver, ShapeIsMonotonic)
{
  // Strictly increasing from -4 to 4 in steps of 1e-4, so neither segment flattens or folds back.
  double previous = Driver::Shape(-4.0);
  for (int i = 1; i <= 80000; ++i)
  {
    const double y = Driver::Shape(-4.0 + i * 1e-4);
    ASSERT_GT(y, previous) << -4.0 + i * 1e-4;
    previous = y;
  }
}

struct SettingsCase
{
  bool feedback;
  bool filter;
};

void PrintTo(const SettingsCase& c, std::ostream* os)
{
  *os << "feedback " << c.feedback << ", filter " << c.filter;
}

class DriverSettings : public testing::TestWithParam<SettingsCase>
{
};

TEST_P(DriverSettings, ZeroDriveIsExactlyDry)
{
  Driver d;
  d.SetFeedback(GetParam().feedback);
  d.SetFilter(GetParam().filter);
  // With drive 0 every output must equal its input bit for bit in every setting.
  d.SetDrive(0.0);
  dsptest::Noise noise;
  for (int i = 0; i < 2000; ++i)
  {
    const double l = noise.Next();
    const double r = noise.Next();
    double left = l;
    double right = r;
    d.Process(&left, &right);
    ASSERT_EQ(left, l);
    ASSERT_EQ(right, r);
  }
}

TEST_P(DriverSettings, FeedbackTapStaysWithinOne)
{
  Driver d;
  d.SetFeedback(GetParam().feedback);
  d.SetFilter(GetParam().filter);
  // Drive 20 and inputs scaled by 100 push hard, yet the feedback value must stay in [-1, 1].
  d.SetDrive(20.0);
  dsptest::Noise noise;
  for (int i = 0; i < 4000; ++i)
  {
    double left = 100.0 * noise.Next();
    double right = 100.0 * noise.Next();
    d.Process(&left, &right);
    ASSERT_GE(d.mLastOut, -1.0);
    ASSERT_LE(d.mLastOut, 1.0);
  }
}

INSTANTIATE_TEST_SUITE_P(All, DriverSettings,
                         testing::Values(SettingsCase{false, false}, SettingsCase{false, true},
                                         SettingsCase{true, false}, SettingsCase{true, true}));

TEST(Driver, SilenceWithoutFilterIsExactZero)
{
  Driver d;
  d.SetFilter(false);
  for (int i = 0; i < 100; ++i)
  {
    double left = 0.0;
    double right = 0.0;
    d.Process(&left, &right);
    ASSERT_EQ(left, 0.0);
    ASSERT_EQ(right, 0.0);
  }
}

TEST(Driver, SilenceWithFilterIsLadderSilenceTimesDrive)
{
  Driver d;
  MoogLadder reference;
  // The reference ladder is tuned like the Driver's own, so its silence output times drive 0.5
  // must match both channels exactly.
  reference.SetFreq(7800.0);
  reference.SetResonance(0.3);
  reference.Reset(44100.0);
  for (int i = 0; i < 1000; ++i)
  {
    double left = 0.0;
    double right = 0.0;
    d.Process(&left, &right);
    const double expected = reference.Process(0.0) * 0.5;
    ASSERT_EQ(left, expected);
    ASSERT_EQ(right, expected);
  }
  // The ladder output settles near 1e-10 / (1 + mResQuad), so filtered silence is never exactly
  // zero.
  EXPECT_NEAR(d.mLadder[0].mOutput, 1e-10 / (1.0 + d.mLadder[0].mResQuad), 1e-15);
}

TEST(Driver, SetDriveSetsGain)
{
  Driver d;
  d.SetDrive(2.0);
  EXPECT_EQ(d.mDrive, 2.0);
  // Gain is drive plus one: 2 gives 3, as the defaults 0.5 and 1.5 also show.
  EXPECT_EQ(d.mGain, 3.0);
}

TEST(Driver, FilterOnAgainChangesNothingElse)
{
  Driver d;
  double left = 0.7;
  double right = -0.2;
  for (int i = 0; i < 50; ++i)
    d.Process(&left, &right);
  const Driver before = d;
  // Setting the filter on when it already is must leave ladders, envelope and feedback value
  // untouched.
  d.SetFilter(true);
  ExpectLaddersEqual(d.mLadder[0], before.mLadder[0]);
  ExpectLaddersEqual(d.mLadder[1], before.mLadder[1]);
  EXPECT_EQ(d.mEnvelope, before.mEnvelope);
  EXPECT_EQ(d.mLastOut, before.mLastOut);
}

TEST(Driver, FilterOffClearsLaddersOnly)
{
  Driver d;
  for (int i = 0; i < 50; ++i)
  {
    double left = 0.7;
    double right = -0.2;
    d.Process(&left, &right);
  }
  const double envelope = d.mEnvelope;
  // Turning the filter off zeroes ladder state but keeps each ladder's tuning and the shared
  // envelope.
  d.SetFilter(false);
  EXPECT_FALSE(d.mFilterOn);
  for (const MoogLadder& ladder : d.mLadder)
  {
    EXPECT_EQ(ladder.mOutput, 0.0);
    EXPECT_EQ(ladder.mStage[3], 0.0);
    EXPECT_EQ(ladder.mCutoff, 7800.0);
  }
  EXPECT_EQ(d.mEnvelope, envelope);
}

TEST(Driver, ResetClearsAndRetunes)
{
  Driver d;
  d.SetFeedback(true);
  for (int i = 0; i < 50; ++i)
  {
    double left = 0.9;
    double right = 0.9;
    d.Process(&left, &right);
  }
  d.Reset(48000.0);
  // Reset zeroes the envelope and feedback value and recomputes the coefficient for 48000 Hz.
  EXPECT_EQ(d.mEnvelope, 0.0);
  EXPECT_EQ(d.mLastOut, 0.0);
  EXPECT_EQ(d.mSampleRate, 48000.0);
  EXPECT_EQ(d.mEnvCoeff, std::exp(-1.0 / 24.0));
  for (const MoogLadder& ladder : d.mLadder)
  {
    EXPECT_EQ(ladder.mSampleRate, 48000.0);
    EXPECT_EQ(ladder.mOutput, 0.0);
  }
}

TEST(Driver, FirstSampleWithoutFilter)
{
  // Feedback off, drive 0.5 at 44100 Hz, worked from the curve's two segments: the shaped sum
  // S(0.6) + S(-0.3) = 0.7912066831718449 - 0.6506190314717051 = 0.1405876517001398 moves the envelope from 0
  // by 1 - exp(-1 / 22.05) of the way, to 0.0062334409990942; the carrier is the dry input.
  Driver d;
  d.SetFilter(false);
  double left = 0.4;
  double right = -0.2;
  d.Process(&left, &right);
  // Each output is its input times 1 + 0.5 * envelope, e.g. 0.4 * 1.0031167205 = 0.4012466882, and
  // the feedback value equals the 0.0012466882 this adds to the left.
  EXPECT_NEAR(d.mEnvelope, 0.0062334409990941838, 1e-15);
  EXPECT_NEAR(left, 0.40124668819981883675, 1e-15);
  EXPECT_NEAR(right, -0.20062334409990941838, 1e-15);
  EXPECT_NEAR(d.mLastOut, 0.0012466881998188368, 1e-15);
}

TEST(Driver, ChannelsAreFilteredSeparately)
{
  // Silence on the right stays silence even while the left is driven.
  Driver d;
  d.SetFilter(false);
  for (int i = 0; i < 100; ++i)
  {
    double left = 0.8;
    double right = 0.0;
    d.Process(&left, &right);
    // Each output scales its own input, so a zero right stays exactly zero while the left, driven,
    // grows past 0.8.
    ASSERT_EQ(right, 0.0);
    ASSERT_GT(left, 0.8);
  }
}
