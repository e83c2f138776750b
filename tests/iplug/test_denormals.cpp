// The guard that flushes subnormal numbers for the length of an audio call, and the conversion to 32-bit
// host samples.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <limits>
#include <cstring>
#include <stdexcept>
#include <vector>
#include <xmmintrin.h>

#include "iplug/IPlugDenormals.h"

using namespace iplug;

namespace
{
constexpr uint32_t kFlushBits = ScopedFlushDenormals::kFlushBits;

// Control words a host thread may hold: the default, flushing already on, other rounding modes, sticky
// exception flags from earlier work, and one of the two flush bits alone.
struct HostWord
{
  const char* name;
  uint32_t word;
};

const HostWord kHostWords[] = {
    {"default", 0x1F80},
    {"flushing already", 0x1F80 | kFlushBits},
    {"round toward zero", 0x7F80},
    {"round up, all flags raised", 0x5F80 | 0x3F},
    {"flush to zero alone", 0x9F80},
    {"denormals are zero alone", 0x1FC0},
};

// What the guard shows inside and leaves behind, starting from a given word.
struct Observed
{
  uint32_t inside;
  uint32_t after;
  double subnormalTimesOne;
  double tinyProduct;
};

Observed RunGuard(uint32_t start)
{
  const uint32_t testWord = _mm_getcsr();
  volatile double subnormal = 1e-310;
  volatile double tiny = 1e-160; // squared: 1e-320, subnormal
  Observed seen{};
  _mm_setcsr(start);
  {
    const ScopedFlushDenormals guard;
    seen.inside = _mm_getcsr();
    seen.subnormalTimesOne = subnormal * 1.5;
    seen.tinyProduct = tiny * tiny;
  }
  seen.after = _mm_getcsr();
  _mm_setcsr(testWord);
  return seen;
}
} // namespace

TEST(ScopedFlushDenormals, SetsBothFlushBitsInsideAndGivesBackTheHostWord)
{
  for (const HostWord& host : kHostWords)
  {
    SCOPED_TRACE(host.name);
    const Observed seen = RunGuard(host.word);
    // Inside, only the two flush bits differ from the host's word (the work may raise flags).
    EXPECT_EQ(seen.inside & ~0x3Fu, (host.word | kFlushBits) & ~0x3Fu);
    EXPECT_EQ(seen.subnormalTimesOne, 0.0) << "a subnormal operand reads as zero";
    EXPECT_EQ(seen.tinyProduct, 0.0) << "a subnormal result becomes zero";
    EXPECT_EQ(seen.after, host.word) << "the whole word comes back, flags included";
  }
}

TEST(ScopedFlushDenormals, GivesBackTheHostWordWhenLeftByAnException)
{
  const uint32_t testWord = _mm_getcsr();
  _mm_setcsr(0x1F80);
  try
  {
    const ScopedFlushDenormals guard;
    throw std::runtime_error("left early");
  }
  catch (const std::runtime_error&)
  {
  }
  const uint32_t after = _mm_getcsr();
  _mm_setcsr(testWord);
  EXPECT_EQ(after, 0x1F80u);
}

TEST(ScopedFlushDenormals, NestedGuardsRestoreInTurn)
{
  const uint32_t testWord = _mm_getcsr();
  _mm_setcsr(0x1F80);
  uint32_t afterInner = 0;
  {
    const ScopedFlushDenormals outer;
    {
      const ScopedFlushDenormals inner;
    }
    afterInner = _mm_getcsr();
  }
  const uint32_t afterOuter = _mm_getcsr();
  _mm_setcsr(testWord);
  EXPECT_EQ(afterInner & kFlushBits, kFlushBits) << "the inner guard must not end the outer one's flushing";
  EXPECT_EQ(afterOuter, 0x1F80u);
}

// Without any guard in force: what would be a subnormal float becomes zero, everything else converts as a
// plain cast does.
TEST(ToHostFloat, FlushesOnlyWhatWouldBeASubnormalFloat)
{
  const struct
  {
    double in;
    float out;
  } cases[] = {
      {1e-40, 0.0f},
      {-1e-40, 0.0f},
      {1.1754942e-38, 0.0f}, // just below the smallest normal float
      {1e-300, 0.0f},
      {FLT_MIN, FLT_MIN},
      {-FLT_MIN, -FLT_MIN},
      {0.0, 0.0f},
      {0.98855309465694, 0.98855309465694f},
      {-0.25, -0.25f},
      {1e-10, 1e-10f},
      {std::numeric_limits<double>::infinity(), std::numeric_limits<float>::infinity()},
  };
  for (const auto& c : cases)
  {
    EXPECT_EQ(ToHostFloat(c.in), c.out) << c.in;
    EXPECT_NE(std::fpclassify(ToHostFloat(c.in)), FP_SUBNORMAL) << c.in;
  }
  EXPECT_TRUE(std::isnan(ToHostFloat(std::numeric_limits<double>::quiet_NaN())));
}

// The buffer form, four at a time with a scalar tail, gives the scalar form's bits for every kind of value
// and every length.
TEST(ToHostFloat, BufferFormMatchesTheScalarFormBitForBit)
{
  const double specials[] = {0.0,
                             -0.0,
                             1e-40,
                             -1e-40,
                             1e-310,
                             FLT_MIN,
                             -FLT_MIN,
                             1.1754942e-38,
                             1e-10,
                             0.5,
                             -0.99,
                             3.4e38,
                             1e39,
                             -1e300,
                             std::numeric_limits<double>::infinity(),
                             std::numeric_limits<double>::quiet_NaN()};
  std::vector<double> values(std::begin(specials), std::end(specials));
  uint64_t seed = 12345;
  for (int i = 0; i < 2000; ++i)
  {
    seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
    // Any sign, exponent and mantissa: every range from subnormal to overflow turns up.
    double v;
    std::memcpy(&v, &seed, sizeof(v));
    values.push_back(v);
  }
  for (uint32_t n : {0u, 1u, 3u, 4u, 5u, 7u, 8u, 9u, static_cast<uint32_t>(values.size())})
  {
    std::vector<float> got(n + 1, 7.0f);
    ToHostFloats(values.data(), got.data(), n);
    for (uint32_t i = 0; i < n; ++i)
    {
      const float want = ToHostFloat(values[i]);
      ASSERT_EQ(std::memcmp(&got[i], &want, sizeof(float)), 0) << "value " << values[i] << ", length " << n;
    }
    EXPECT_EQ(got[n], 7.0f) << "wrote past the end, length " << n;
  }
}
