/*
 * Tests an envelope follower that moves its stored envelope toward the magnitude of each input,
 * one sample at a time, through an attack or a release coefficient. The coefficient cases pin
 * CalcCoeff to exp(-1 / samples) for a time in milliseconds, and a time of zero gives a
 * coefficient of zero. The stepping tests read the public fields to check each one-pole update
 * exactly. The Reset test shows that a new rate recomputes both coefficients from the stored times
 * and clears the envelope.
 */
#include "dsp/EnvFollower.h"

#include <gtest/gtest.h>

#include <ostream>

#include <cmath>

namespace
{
// Attack 10 ms and release 500 ms are 441 and 22050 samples at the constructed 44100 Hz, the
// counts used in the expectations below.
EnvFollower MeterFollower()
{
  EnvFollower f;
  f.SetAttackSpeed(10.0);
  f.SetReleaseSpeed(500.0);
  return f;
}
} // namespace

TEST(EnvFollower, FreshFollowerReturnsMagnitude)
{
  EnvFollower f;
  EXPECT_EQ(f.mSampleRate, 44100.0);
  // A follower that has not been configured does no smoothing in either direction: both a rise to
  // 0.5 and a fall to 0.25 come straight back as the envelope.
  EXPECT_EQ(f.Process(-0.5), 0.5);
  EXPECT_EQ(f.Process(0.25), 0.25);
  EXPECT_EQ(f.mEnvelope, 0.25);
}

struct CoeffCase
{
  double ms;
  double sampleRate;
  double expected;
};

void PrintTo(const CoeffCase& c, std::ostream* os)
{
  *os << c.ms << " ms at " << c.sampleRate;
}

class EnvFollowerCoeff : public testing::TestWithParam<CoeffCase>
{
};

TEST_P(EnvFollowerCoeff, ShrinksDistanceToOneOverEInGivenTime)
{
  const CoeffCase& c = GetParam();
  // Example: 10 ms at 44100 Hz is 441 samples, so the expected value is exp(-1/441) ≈ 0.997735.
  // The 1e-15 tolerance allows only a few ulps near 1.
  EXPECT_NEAR(EnvFollower::CalcCoeff(c.ms, c.sampleRate), c.expected, 1e-15);
}

// exp(-1 / (the time in samples)), worked to 20 places.
INSTANTIATE_TEST_SUITE_P(Times, EnvFollowerCoeff,
                         testing::Values(CoeffCase{10.0, 44100.0, 0.99773499530692046499},
                                         CoeffCase{500.0, 44100.0, 0.99995464955443964502},
                                         CoeffCase{10.0, 48000.0, 0.99791883529929925069},
                                         CoeffCase{500.0, 48000.0, 0.99995833420137683269},
                                         CoeffCase{1.0, 96000.0, 0.98963739891499662507},
                                         CoeffCase{0.0, 44100.0, 0.0}));

TEST(EnvFollower, StepUpThenDown)
{
  EnvFollower f = MeterFollower();
  f.Reset(44100.0);
  // From a zero envelope one attack step gives a*0 + (1 - a)*1, with a = exp(-1/441), so the
  // update is env = a*env + (1 - a)*|x|.
  EXPECT_EQ(f.Process(1.0), 1.0 - std::exp(-1.0 / 441.0));
  double env = f.mEnvelope;
  for (int i = 0; i < 100; ++i)
  {
    const double next = f.Process(0.0);
    // With zero input, each step multiplies the envelope by exp(-1/22050). Equality is exact, so
    // the order of operations in the update must not change.
    EXPECT_EQ(next, env * std::exp(-1.0 / 22050.0));
    env = next;
  }
}

TEST(EnvFollower, AfterAttackTimeDistanceIsOneOverE)
{
  EnvFollower f = MeterFollower();
  for (int i = 0; i < 441; ++i)
    f.Process(1.0);
  // After 441 attack steps toward 1, the remaining distance is a^441 = exp(-1), which is what the
  // time constant means.
  EXPECT_NEAR(1.0 - f.mEnvelope, std::exp(-1.0), 1e-9);
}

TEST(EnvFollower, EqualMagnitudeUsesRelease)
{
  EnvFollower f;
  f.SetAttackSpeed(0.0);
  f.SetReleaseSpeed(100.0);
  // With release at 100 ms, an envelope of 0.5 stays at 0.5 on the release path, because r*0.5 +
  // (1 - r)*0.5 = 0.5.
  f.Process(0.5);
  // Equal magnitude takes the release path and leaves the envelope where it is.
  EXPECT_EQ(f.Process(-0.5), 0.5);
}

TEST(EnvFollower, ResetRecomputesForNewRateAndClearsEnvelope)
{
  EnvFollower f = MeterFollower();
  f.Process(0.8);
  // Reset keeps the stored times of 10 and 500 ms and recomputes the coefficients. At 48000 Hz the
  // attack spans 480 samples.
  f.Reset(48000.0);
  EXPECT_EQ(f.mEnvelope, 0.0);
  EXPECT_EQ(f.mSampleRate, 48000.0);
  EXPECT_EQ(f.mAttackMs, 10.0);
  EXPECT_EQ(f.mReleaseMs, 500.0);
  EXPECT_EQ(f.mAttackCoeff, EnvFollower::CalcCoeff(10.0, 48000.0));
  EXPECT_EQ(f.mReleaseCoeff, EnvFollower::CalcCoeff(500.0, 48000.0));
  EXPECT_EQ(f.mAttackCoeff, std::exp(-1.0 / 480.0));
}

TEST(EnvFollower, ZeroTimeIsInstantAndSurvivesReset)
{
  EnvFollower f = MeterFollower();
  f.SetAttackSpeed(0.0);
  // A zero time gives a zero coefficient and keeps it through Reset, so a rise reaches the input
  // in a single sample.
  EXPECT_EQ(f.mAttackCoeff, 0.0);
  f.Reset(44100.0);
  EXPECT_EQ(f.mAttackCoeff, 0.0);
  EXPECT_EQ(f.Process(0.9), 0.9);
  EXPECT_EQ(f.mReleaseCoeff, std::exp(-1.0 / 22050.0));
}
