// What flushing subnormal numbers changes in a render. The same blocks run twice on the class: once as the
// framework ran them before the flush guard existed (host samples converted, ProcessBlock, converted back,
// with the thread's control word as it is), once as it runs them now (inside ScopedFlushDenormals, output
// through ToHostFloat). While no value of the unflushed run is or would become subnormal, which the
// processor's denormal-operand and underflow flags tell, the two are the same bit for bit; only from there
// on may they differ, and the flushed run never gives a subnormal sample.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <vector>
#include <xmmintrin.h>

#include "DirectPlug.h"
#include "iplug/IPlugDenormals.h"

namespace
{
using namespace qftest;

constexpr double kRate = 48000.0;
constexpr int kFrames = 512;
constexpr uint32_t kDenormalOperandFlag = 0x02;
constexpr uint32_t kUnderflowFlag = 0x10;
constexpr uint32_t kAllFlags = 0x3F;

// Host samples of one channel and block; 32-bit hosts hand over floats, read back here as doubles.
using HostSignal = std::function<double(int channel, int frame, bool wide)>;

struct Render
{
  bool wide;
  bool stereo;
};

// One block as a host buffer of the given width goes through the framework's conversions and ProcessBlock.
// Returns whether a subnormal value turned up on the way (operand or result).
bool RunBlock(DirectPlug& plug, const HostSignal& signal, int block, const Render& r, bool flush,
              std::vector<double> (&out)[2])
{
  Block io(kFrames);
  std::vector<float> host32[2];
  for (int c = 0; c < 2; ++c)
  {
    host32[c].resize(kFrames);
    for (int i = 0; i < kFrames; ++i)
    {
      const double x = signal(c, block * kFrames + i, r.wide);
      io.in[c][i] = x;
      host32[c][i] = static_cast<float>(x);
    }
  }

  const uint32_t word = _mm_getcsr();
  _mm_setcsr(word & ~kAllFlags);
  {
    std::optional<iplug::ScopedFlushDenormals> guard;
    if (flush) guard.emplace();
    if (!r.wide)
      for (int c = 0; c < 2; ++c)
        for (int i = 0; i < kFrames; ++i)
          io.in[c][i] = host32[c][i];
    plug.Process(io, kFrames);
    for (int c = 0; c < 2; ++c)
    {
      out[c] = io.out[c];
      if (!r.wide)
        for (double& y : out[c])
          y = flush ? iplug::ToHostFloat(y) : static_cast<float>(y);
    }
  }
  const uint32_t flags = _mm_getcsr();
  _mm_setcsr(word);
  return (flags & (kDenormalOperandFlag | kUnderflowFlag)) != 0;
}

bool BitEqual(const std::vector<double>& a, const std::vector<double>& b)
{
  return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(double)) == 0;
}

bool SubnormalSample(double y, bool wide)
{
  return std::fpclassify(y) == FP_SUBNORMAL ||
         (!wide && std::fpclassify(static_cast<float>(y)) == FP_SUBNORMAL);
}

bool SameBits(double a, double b)
{
  return std::memcmp(&a, &b, sizeof(double)) == 0;
}

// The first filter value of the two instances that differs in its bits, or an empty text.
std::string FilterStateDifference(QuorvexFilter& a, QuorvexFilter& b)
{
  for (int c = 0; c < 2; ++c)
  {
    if (std::memcmp(&a.mLadder[c], &b.mLadder[c], sizeof(MoogLadder)) != 0)
      return "ladder " + std::to_string(c);
    const HPF& x = a.mHighPass[c];
    const HPF& y = b.mHighPass[c];
    for (auto field : {&HPF::mX1, &HPF::mX2, &HPF::mY1, &HPF::mY2, &HPF::mB0, &HPF::mA1})
      if (!SameBits(x.*field, y.*field)) return "high-pass " + std::to_string(c);
  }
  if (!SameBits(a.mEnvFollower.mEnvelope, b.mEnvFollower.mEnvelope)) return "envelope";
  if (!SameBits(a.mLimitPeak, b.mLimitPeak)) return "limiter peak";
  return "";
}

// Deterministic noise in -amplitude to amplitude, one value per sample index.
double NoiseAt(uint64_t n, double amplitude)
{
  n = (n + 0x9E3779B97F4A7C15ULL) * 0xBF58476D1CE4E5B9ULL;
  n = (n ^ (n >> 31)) * 0x94D049BB133111EBULL;
  n ^= n >> 29;
  return amplitude * (static_cast<double>(n >> 11) * (2.0 / 9007199254740992.0) - 1.0);
}

double FadeAmplitude(int frame)
{
  // Down by 330 decades in three seconds: through the normal range, the subnormal range, then exact zero.
  return std::pow(10.0, -330.0 * frame / (3.0 * kRate));
}

struct SignalCase
{
  const char* name;
  int blocks;
  HostSignal signal;
  bool subnormalsArise;
};

const SignalCase kSignals[] = {
    {"noise", 24, [](int c, int i, bool) { return NoiseAt(2 * i + c, 0.7); }, false},
    // The units' own floors keep the tail of a burst normal: nothing to flush, nothing changes.
    {"burst then twenty seconds of silence", 1 + 48000 * 20 / kFrames,
     [](int c, int i, bool) { return i < kFrames ? NoiseAt(2 * i + c, 3.0) : 0.0; }, false},
    {"input fading through the subnormal range into zero", 4 * 48000 / kFrames,
     [](int c, int i, bool) { return NoiseAt(2 * i + c, 0.8) * FadeAmplitude(i); }, true},
    {"constant subnormal input", 16,
     [](int c, int, bool wide) { return (wide ? 1e-310 : 1e-40) * (c ? -1 : 1); }, true},
};

TEST(FlushDenormals, RenderChangesOnlyWhereAValueWouldBeSubnormal)
{
  for (const SignalCase& s : kSignals)
    for (bool wide : {true, false})
      for (bool stereo : {true, false})
        for (int shape : {0, 2})
        {
          SCOPED_TRACE(::testing::Message() << s.name << (wide ? ", 64-bit" : ", 32-bit")
                                            << (stereo ? ", stereo" : ", mono") << ", shape " << shape);
          const Render r{wide, stereo};
          DirectPlug today(kRate, kFrames);
          DirectPlug flushed(kRate, kFrames);
          for (DirectPlug* plug : {&today, &flushed})
          {
            plug->Connect(true, stereo, true, stereo);
            plug->SetParam(kParamFilterShape, shape);
            plug->SetParam(kParamCutoff, 3000.0);
            plug->SetParam(kParamResonance, 0.9);
            plug->Plug().OnReset();
          }
          bool subnormalSeen = false;
          bool differed = false;
          const int channels = stereo ? 2 : 1;
          for (int b = 0; b < s.blocks; ++b)
          {
            std::vector<double> expected[2];
            std::vector<double> actual[2];
            subnormalSeen |= RunBlock(today, s.signal, b, r, false, expected);
            RunBlock(flushed, s.signal, b, r, true, actual);
            for (int c = 0; c < channels; ++c)
            {
              if (!subnormalSeen)
              {
                ASSERT_TRUE(BitEqual(actual[c], expected[c])) << "block " << b << ", channel " << c;
              }
              differed |= !BitEqual(actual[c], expected[c]);
              for (double y : actual[c])
                ASSERT_FALSE(SubnormalSample(y, wide)) << "block " << b << ", channel " << c;
            }
            // Behind the band-pass the high-pass floor can hide a flushed ladder value from the output.
            differed |= subnormalSeen && !FilterStateDifference(today.Plug(), flushed.Plug()).empty();
          }
          EXPECT_EQ(subnormalSeen, s.subnormalsArise);
          if (subnormalSeen)
          {
            EXPECT_TRUE(differed) << "the flush changed neither output nor filter state";
          }
          else
          {
            EXPECT_EQ(FilterStateDifference(today.Plug(), flushed.Plug()), "");
          }
        }
}

// Subnormal input reads as zero under the guard, so the plug-in hears silence: the render is that of silence
// bit for bit, whatever the sign or size of the subnormal values.
TEST(FlushDenormals, SubnormalInputRendersAsSilence)
{
  const struct
  {
    const char* name;
    bool wide;
    double value;
  } cases[] = {
      {"64-bit 1e-310", true, 1e-310},
      {"64-bit smallest subnormal", true, std::numeric_limits<double>::denorm_min()},
      {"64-bit -1e-310", true, -1e-310},
      {"32-bit 1e-40", false, 1e-40},
      {"32-bit smallest subnormal", false, std::numeric_limits<float>::denorm_min()},
  };
  for (const auto& c : cases)
    for (int shape = 0; shape < 3; ++shape)
    {
      SCOPED_TRACE(::testing::Message() << c.name << ", shape " << shape);
      const Render r{c.wide, true};
      DirectPlug subnormal(kRate, kFrames);
      DirectPlug silent(kRate, kFrames);
      for (DirectPlug* plug : {&subnormal, &silent})
      {
        plug->SetParam(kParamFilterShape, shape);
        plug->Plug().OnReset();
      }
      const double value = c.value;
      const HostSignal tiny = [value](int, int, bool) { return value; };
      const HostSignal zero = [](int, int, bool) { return 0.0; };
      for (int b = 0; b < 8; ++b)
      {
        std::vector<double> heard[2];
        std::vector<double> silence[2];
        RunBlock(subnormal, tiny, b, r, true, heard);
        RunBlock(silent, zero, b, r, true, silence);
        ASSERT_TRUE(BitEqual(heard[0], silence[0]) && BitEqual(heard[1], silence[1])) << "block " << b;
      }
      EXPECT_EQ(FilterStateDifference(subnormal.Plug(), silent.Plug()), "");
    }
}
} // namespace
