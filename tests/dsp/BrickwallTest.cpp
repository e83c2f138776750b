/*
 * Checks the brickwall limiter: the single-sample curve BrickwallLimit and ApplyBrickwall, which
 * limits a buffer in place and returns a drive figure. The cases show magnitudes at or below 0.5
 * passing unchanged, magnitudes between 0.5 and 2 following an odd knee that leaves with slope one
 * and meets the ceiling without a step, and magnitudes of 2 or more, infinity included, landing
 * exactly on the ceiling. The buffer path must match the single-sample curve bit for bit, and NaN
 * passes through both.
 */
#include "dsp/Brickwall.h"

#include <gtest/gtest.h>

#include <ostream>

#include <cmath>
#include <limits>
#include <vector>

TEST(Brickwall, CurveConstantsAreExactDoubles)
{
  // The second line rejects the neighbouring double 0.9885530946569389, so a ceiling that rounds
  // even slightly differently fails.
  EXPECT_EQ(kBrickwallCeiling, 0.98855309465694);
  EXPECT_NE(kBrickwallCeiling, 0.9885530946569389);
  EXPECT_EQ(kBrickwallK1, 0.5228938106861201);
  EXPECT_EQ(kBrickwallK2, 0.23868412629887295);
  EXPECT_EQ(kBrickwallK3, 0.48855309465693997);
}

struct CurveCase
{
  double in;
  double out;
};

void PrintTo(const CurveCase& c, std::ostream* os)
{
  *os << c.in;
}

class BrickwallCurve : public testing::TestWithParam<CurveCase>
{
};

TEST_P(BrickwallCurve, KneeValuesBothSigns)
{
  const CurveCase& c = GetParam();
  EXPECT_NEAR(BrickwallLimit(c.in), c.out, 5e-13);
  EXPECT_NEAR(BrickwallLimit(-c.in), -c.out, 5e-13);
  // Exact mirror symmetry, not just within tolerance: a negative input must give the bit-for-bit
  // negation of its positive twin.
  EXPECT_EQ(BrickwallLimit(-c.in), -BrickwallLimit(c.in));
}

TEST_P(BrickwallCurve, BufferGivesSameValueAsSingleSample)
{
  const CurveCase& c = GetParam();
  double buffer[2] = {c.in, -c.in};
  ApplyBrickwall(buffer, 2);
  // The buffer and single-sample paths are compared exactly, so both must run the same arithmetic.
  EXPECT_EQ(buffer[0], BrickwallLimit(c.in));
  EXPECT_EQ(buffer[1], BrickwallLimit(-c.in));
}

INSTANTIATE_TEST_SUITE_P(Knee, BrickwallCurve,
                         testing::Values(CurveCase{0.6, 0.590428501621}, CurveCase{0.75, 0.697406647351},
                                         CurveCase{1.0, 0.823151863968}, CurveCase{1.25, 0.904270460396},
                                         CurveCase{1.5, 0.954147467462}, CurveCase{1.75, 0.980572675897},
                                         CurveCase{1.99, 0.988541125112}));

TEST(Brickwall, KneeStartsWithSlopeOne)
{
  // Just above 0.5 the output differs from the input only in its last digits, so the knee starts
  // with slope one.
  EXPECT_EQ(BrickwallLimit(0.5000001), 0.5000000999999893);
  EXPECT_EQ(BrickwallLimit(-0.5000001), -0.5000000999999893);
}

TEST(Brickwall, CeilingFromKneeEndAndAtInfinity)
{
  const double inf = std::numeric_limits<double>::infinity();
  EXPECT_EQ(BrickwallLimit(2.0), 0.98855309465694);
  EXPECT_EQ(BrickwallLimit(-2.0), -0.98855309465694);
  // Huge and infinite inputs give exactly the ceiling rather than overflowing to NaN.
  EXPECT_EQ(BrickwallLimit(1e300), kBrickwallCeiling);
  EXPECT_EQ(BrickwallLimit(inf), kBrickwallCeiling);
  EXPECT_EQ(BrickwallLimit(-inf), -kBrickwallCeiling);
}

TEST(Brickwall, CurveIsMonotonicContinuousAndBelowCeiling)
{
  double previous = BrickwallLimit(0.0);
  // Steps of 1e-5 up to 3.0 cross the flat region, the knee and the ceiling; each rise stays under
  // about one step, so the slope never exceeds one and nothing jumps.
  for (int i = 1; i <= 300000; ++i)
  {
    const double x = i * 1e-5;
    const double y = BrickwallLimit(x);
    ASSERT_GE(y, previous) << x;
    ASSERT_LE(y, kBrickwallCeiling) << x;
    ASSERT_LT(y - previous, 1.0001e-5) << x;
    previous = y;
  }
  // Meets the ceiling at the knee end without a step.
  EXPECT_NEAR(BrickwallLimit(std::nextafter(2.0, 0.0)), kBrickwallCeiling, 1e-12);
}

TEST(Brickwall, NaNPassesThrough)
{
  EXPECT_TRUE(std::isnan(BrickwallLimit(std::numeric_limits<double>::quiet_NaN())));
}

struct BufferCase
{
  const char* name;
  std::vector<double> in;
  std::vector<double> out;
  double drive;
};

void PrintTo(const BufferCase& c, std::ostream* os)
{
  *os << c.name;
}

class ApplyBrickwallDrive : public testing::TestWithParam<BufferCase>
{
};

// Samples inside the knee are worked to 16 places; the others come out exactly as given.
TEST_P(ApplyBrickwallDrive, LimitsInPlaceAndReportsDrive)
{
  const BufferCase& c = GetParam();
  ASSERT_EQ(c.in.size(), c.out.size());
  std::vector<double> buffer = c.in;
  EXPECT_EQ(ApplyBrickwall(buffer.data(), static_cast<int>(buffer.size())), c.drive);
  for (size_t i = 0; i < buffer.size(); ++i)
  {
    const double magnitude = std::fabs(c.in[i]);
    // NaN never compares equal, so an expected NaN is checked by class.
    if (std::isnan(c.out[i]))
    {
      EXPECT_TRUE(std::isnan(buffer[i])) << "sample " << i;
    }
    else if (magnitude > 0.5 && magnitude < 2.0)
    {
      EXPECT_NEAR(buffer[i], c.out[i], 1e-15) << "sample " << i;
    }
    else
    {
      EXPECT_EQ(buffer[i], c.out[i]) << "sample " << i;
    }
  }
}

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kCeiling = 0.98855309465694;

// In every case the drive is how far the loudest non-NaN sample rises above 0.5, capped at 1:
// Mixed peaks at 1.2 and gives 0.7, while 3.0 or infinity would exceed 1 and is capped.
INSTANTIATE_TEST_SUITE_P(
    Buffers, ApplyBrickwallDrive,
    testing::Values(BufferCase{"Quiet", {0.0, 0.1, -0.3, 0.49}, {0.0, 0.1, -0.3, 0.49}, 0.0},
                    // Exactly the threshold passes and does not count.
                    BufferCase{"AtThreshold", {0.5, -0.5}, {0.5, -0.5}, 0.0},
                    BufferCase{"OnePositive", {0.0, 1.0, 0.1}, {0.0, 0.8231518639675617, 0.1}, 0.5},
                    BufferCase{"OneNegative", {-1.0}, {-0.8231518639675617}, 0.5},
                    BufferCase{
                        "Mixed", {0.2, -1.2, 0.9}, {0.2, -0.8908668771622934, 0.7792675875817528}, 0.7},
                    BufferCase{"KneeEnd", {2.0}, {kCeiling}, 1.0},
                    BufferCase{"KneeEndNegative", {-2.0}, {-kCeiling}, 1.0},
                    BufferCase{"DriveCapsAtOne", {1.5, 3.0}, {0.9541474674622291, kCeiling}, 1.0},
                    BufferCase{"Infinite", {kInf, -kInf}, {kCeiling, -kCeiling}, 1.0},
                    BufferCase{"NaNDoesNotCount", {kNaN, 0.75}, {kNaN, 0.6974066473513693}, 0.25},
                    BufferCase{"OnlyNaN", {kNaN}, {kNaN}, 0.0}),
    [](const testing::TestParamInfo<BufferCase>& info) { return info.param.name; });

TEST(ApplyBrickwall, EmptyOrNegativeCountTouchesNothing)
{
  double buffer[] = {5.0, -5.0};
  // A count of zero or below returns 0 and touches nothing, so a null buffer is accepted with
  // count 0.
  EXPECT_EQ(ApplyBrickwall(buffer, 0), 0.0);
  EXPECT_EQ(ApplyBrickwall(buffer, -3), 0.0);
  EXPECT_EQ(buffer[0], 5.0);
  EXPECT_EQ(buffer[1], -5.0);
  EXPECT_EQ(ApplyBrickwall(nullptr, 0), 0.0);
}

TEST(ApplyBrickwall, OnlyFirstNSamples)
{
  double buffer[] = {1.0, 3.0};
  // Only the first sample, 1.0, is limited and counted, giving drive 0.5; the 3.0 past the count
  // stays as it was.
  EXPECT_EQ(ApplyBrickwall(buffer, 1), 0.5);
  EXPECT_EQ(buffer[1], 3.0);
}
