/*
 * Tests a parameter that moves a current value toward a target once per Ramp call, either adding a
 * fixed step or multiplying by a ratio of 1 + rate. It lands exactly on the target instead of
 * passing it, then returns false. SetTarget chooses the direction and step from the current value.
 * SetUnramped jumps to a value and stops any ramp, and EndRamp jumps straight to the target.
 */
#include "dsp/RampedParam.h"

#include <gtest/gtest.h>

#include <ostream>

#include <cmath>
#include <limits>
#include <vector>

namespace
{
struct RampCase
{
  const char* name;
  double rate;
  bool multiplicative;
  double start;
  double target;
  std::vector<double> values; // mValue after each call that returns true
};

void PrintTo(const RampCase& c, std::ostream* os)
{
  *os << c.name;
}

// A step that would pass the target is clamped to it: 0.9 + 0.3 = 1.2 becomes 1.0. In
// "MulDoubleUp", a rate of 1 gives a ratio of 2, so the sequence is 1, 2, 4, then 5 instead of 8.
const RampCase kRamps[] = {
    {"AddHalfUp", 0.5, false, 0.0, 1.0, {0.5, 1.0}},
    // The overshoot to 1.2 ends exactly on the target.
    {"AddOvershootEndsOnTarget", 0.3, false, 0.0, 1.0, {0.3, 0.6, 0.9, 1.0}},
    {"AddDown", 0.25, false, 1.0, 0.0, {0.75, 0.5, 0.25, 0.0}},
    {"MulDoubleUp", 1.0, true, 1.0, 5.0, {2.0, 4.0, 5.0}},
    // Arrives by equality.
    {"MulHalveDown", 1.0, true, 8.0, 1.0, {4.0, 2.0, 1.0}},
};
} // namespace

class RampSequence : public testing::TestWithParam<RampCase>
{
};

TEST_P(RampSequence, StepsThenArrivesExactlyThenIdles)
{
  const RampCase& c = GetParam();
  RampedParam p(c.rate, c.multiplicative);
  p.SetUnramped(c.start);
  p.SetTarget(c.target);
  for (size_t i = 0; i < c.values.size(); ++i)
  {
    EXPECT_TRUE(p.Ramp()) << "call " << i;
    // The mid-ramp values use EXPECT_DOUBLE_EQ because sums like 0.3 + 0.3 are not exact. The
    // final arrival below is checked with exact equality.
    EXPECT_DOUBLE_EQ(p.mValue, c.values[i]) << "call " << i;
  }
  EXPECT_EQ(p.mValue, c.target);
  EXPECT_FALSE(p.mRampingUp);
  EXPECT_FALSE(p.mRampingDown);
  EXPECT_FALSE(p.Ramp());
  EXPECT_EQ(p.mValue, c.target);
}

INSTANTIATE_TEST_SUITE_P(Cases, RampSequence, testing::ValuesIn(kRamps),
                         [](const testing::TestParamInfo<RampCase>& info) { return info.param.name; });

TEST(RampedParam, ConstructedIdleAtZero)
{
  const RampedParam p(0.0005, true);
  EXPECT_TRUE(p.mMultiplicative);
  EXPECT_FALSE(p.mRampingUp);
  EXPECT_FALSE(p.mRampingDown);
  EXPECT_EQ(p.mValue, 0.0);
  EXPECT_EQ(p.mTarget, 0.0);
  EXPECT_EQ(p.mRate, 0.0005);
  EXPECT_EQ(p.mStep, 0.0);
}

TEST(RampedParam, StepsByRateOrRatio)
{
  RampedParam add(0.25, false);
  add.SetUnramped(1.0);
  add.SetTarget(2.0);
  EXPECT_EQ(add.mStep, 0.25);
  add.SetTarget(0.0);
  EXPECT_EQ(add.mStep, -0.25);

  RampedParam mul(0.25, true);
  mul.SetUnramped(1.0);
  mul.SetTarget(2.0);
  // A multiplicative step is 1 + rate going up (1.25) and its reciprocal going down (0.8). An
  // additive step is plus or minus the rate.
  EXPECT_EQ(mul.mStep, 1.25);
  mul.SetTarget(0.5);
  EXPECT_EQ(mul.mStep, 1.0 / 1.25);
}

TEST(RampedParam, TargetEqualToValueStartsNothing)
{
  RampedParam p(0.1, false);
  p.SetUnramped(0.4);
  p.SetTarget(0.4);
  EXPECT_FALSE(p.Ramp());
  EXPECT_EQ(p.mValue, 0.4);
}

TEST(RampedParam, LowerTargetReversesRisingRamp)
{
  RampedParam p(0.1, false);
  p.SetUnramped(0.0);
  p.SetTarget(1.0);
  p.Ramp();
  p.Ramp();
  const double reached = p.mValue;
  // A lower target set in mid-ramp keeps the reached value and flips the direction flags.
  p.SetTarget(0.0);
  EXPECT_TRUE(p.mRampingDown);
  EXPECT_FALSE(p.mRampingUp);
  EXPECT_EQ(p.mValue, reached);
  EXPECT_TRUE(p.Ramp());
  EXPECT_LT(p.mValue, reached);
}

TEST(RampedParam, SetUnrampedStopsRampAndKeepsStep)
{
  RampedParam p(0.1, false);
  p.SetUnramped(0.0);
  p.SetTarget(1.0);
  p.Ramp();
  p.SetUnramped(0.7);
  EXPECT_EQ(p.mValue, 0.7);
  EXPECT_EQ(p.mTarget, 0.7);
  // SetUnramped moves both value and target to 0.7 but leaves the previous step of 0.1 in place.
  EXPECT_EQ(p.mStep, 0.1);
  EXPECT_FALSE(p.Ramp());
  EXPECT_EQ(p.mValue, 0.7);
}

TEST(RampedParam, EndRampJumpsToTarget)
{
  RampedParam p(0.0005, true);
  p.SetUnramped(100.0);
  p.SetTarget(5000.0);
  p.Ramp();
  p.EndRamp();
  EXPECT_EQ(p.mValue, 5000.0);
  EXPECT_FALSE(p.Ramp());
}

TEST(RampedParam, NaNTargetStopsWithoutMovingValue)
{
  const double nan = std::numeric_limits<double>::quiet_NaN();
  RampedParam p(0.1, false);
  p.SetUnramped(0.2);
  // NaN fails every comparison, so no direction is chosen: no ramp starts, and a running ramp
  // stops at its current value.
  p.SetTarget(nan);
  EXPECT_FALSE(p.Ramp());
  EXPECT_EQ(p.mValue, 0.2);

  p.SetTarget(1.0);
  p.Ramp();
  const double reached = p.mValue;
  p.SetTarget(nan);
  EXPECT_FALSE(p.Ramp());
  EXPECT_EQ(p.mValue, reached);
}

struct LengthCase
{
  const char* name;
  bool multiplicative;
  double start;
  double target;
  int expectedCalls;
};

void PrintTo(const LengthCase& c, std::ostream* os)
{
  *os << c.name;
}

class RampLength : public testing::TestWithParam<LengthCase>
{
};

TEST_P(RampLength, AtPluginRate)
{
  const LengthCase& c = GetParam();
  RampedParam p(0.0005, c.multiplicative);
  p.SetUnramped(c.start);
  p.SetTarget(c.target);
  int calls = 0;
  // The 100000 cap ends the loop if the ramp never arrives. Additive 0.0005 over a span of 1 takes
  // 2000 calls. Multiplicative 1.0005 from 10 to 18000 takes ln(1800)/ln(1.0005) ≈ 14995 calls.
  while (p.Ramp() && calls < 100000)
    ++calls;
  // The tolerance of one call allows for rounding in the clamped final step.
  EXPECT_NEAR(calls, c.expectedCalls, 1);
  EXPECT_EQ(p.mValue, c.target);
}

INSTANTIATE_TEST_SUITE_P(Plugin, RampLength,
                         testing::Values(LengthCase{"ResonanceUp", false, 0.0, 1.0, 2000},
                                         LengthCase{"ResonanceDown", false, 1.0, 0.0, 2000},
                                         LengthCase{"CutoffUp", true, 10.0, 18000.0, 14995},
                                         LengthCase{"CutoffDown", true, 18000.0, 10.0, 14995}),
                         [](const testing::TestParamInfo<LengthCase>& info) { return info.param.name; });
