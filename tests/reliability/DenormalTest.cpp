// No subnormal number in the output or in the filter state, where it would make every following sample slow:
// not after long digital silence, not from subnormal host samples (64-bit and 32-bit), not while the input
// fades for a minute through the subnormal range into zero. Run through the CLAP process call.
#include "Blocks.h"
#include "DirectPlugin.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <ostream>
#include <string>

namespace
{

using namespace qfrel;

bool Subnormal(double v)
{
  return std::fpclassify(v) == FP_SUBNORMAL;
}

// A 32-bit output sample comes back as the double that holds it exactly: classify it as the float it is.
bool SubnormalOutput(double y, qfhost::SampleSize size)
{
  return size == qfhost::SampleSize::k64 ? Subnormal(y)
                                         : std::fpclassify(static_cast<float>(y)) == FP_SUBNORMAL;
}

// The first subnormal value in the processor's filter state, or an empty text.
std::string SubnormalState(const QuorvexFilter& q)
{
  for (int c = 0; c < 2; ++c)
  {
    const MoogLadder& l = q.mLadder[c];
    for (double v : l.mStage)
      if (Subnormal(v)) return "ladder stage";
    for (double v : l.mStageTanh)
      if (Subnormal(v)) return "ladder stage curve";
    if (Subnormal(l.mOutput) || Subnormal(l.mLastStage3)) return "ladder output";
    const HPF& h = q.mHighPass[c];
    for (double v : {h.mX1, h.mX2, h.mY1, h.mY2})
      if (Subnormal(v)) return "high-pass history";
  }
  if (Subnormal(q.mEnvFollower.mEnvelope)) return "envelope";
  if (Subnormal(q.mLimitPeak)) return "limiter peak";
  if (Subnormal(q.GetMeterEnvOut()) || Subnormal(q.GetMeterLimitOut())) return "meter";
  return "";
}

TEST(Denormals, FilterStateStaysNormalThroughLongSilence)
{
  constexpr uint32_t kFrames = 256;
  constexpr int kSilentBlocks = 48000 * 20 / kFrames;
  for (uint32_t channels : {1u, 2u})
    for (bool burst : {false, true})
      for (bool limit : {true, false})
        for (int shape = 0; shape < 3; ++shape)
        {
          SCOPED_TRACE(::testing::Message()
                       << channels << " channel(s), " << (burst ? "after a burst" : "from the start")
                       << ", limiter " << limit << ", shape " << shape);
          qftest::DirectPlugin plugin;
          const auto* configs = plugin.Ext<clap_plugin_audio_ports_config>(CLAP_EXT_AUDIO_PORTS_CONFIG);
          ASSERT_TRUE(configs->select(plugin.Clap(), channels - 1));
          ASSERT_TRUE(plugin.Start(48000.0, kFrames));
          Block block(channels, kFrames);
          block.events.AddParamValue(0, kParamFilterShape, shape);
          block.events.AddParamValue(0, kParamBrickwallLimit, limit ? 1.0 : 0.0);
          block.events.AddParamValue(0, kParamResonance, 0.95);
          block.events.AddParamValue(0, kParamCutoff, 0.3);
          if (burst)
            for (uint32_t c = 0; c < channels; ++c)
              for (uint32_t i = 0; i < kFrames; ++i)
                block.in.Set(c, i, 3.0 * TestSignal(c, i));
          ASSERT_EQ(block.Run(plugin.Clap()), CLAP_PROCESS_CONTINUE);
          block.events.Clear();
          block.in.Fill(0.0);
          for (int b = 0; b < kSilentBlocks; ++b)
          {
            ASSERT_EQ(block.Run(plugin.Clap()), CLAP_PROCESS_CONTINUE);
            for (double y : block.Output())
              ASSERT_FALSE(Subnormal(y)) << "output in silent block " << b;
            const std::string state = SubnormalState(plugin.Plug());
            ASSERT_EQ(state, "") << "in silent block " << b;
          }
        }
}

// Host input that reaches the plug-in as or through subnormal values.
struct TinyInput
{
  const char* name;
  qfhost::SampleSize size;
  double seconds;
  // The host sample of a channel at a frame, before the host's own conversion to its buffer width.
  std::function<double(uint32_t channel, uint64_t frame)> sample;
};

void PrintTo(const TinyInput& input, std::ostream* os)
{
  *os << input.name;
}

// A fade by the given number of decades per second, applied to the plain test signal.
double Faded(uint32_t channel, uint64_t frame, double decadesPerSecond)
{
  return TestSignal(channel, frame) *
         std::pow(10.0, -decadesPerSecond * static_cast<double>(frame) / 48000.0);
}

const TinyInput kTinyInputs[] = {
    {"Subnormal64", qfhost::SampleSize::k64, 2.0, [](uint32_t c, uint64_t) { return c ? -1e-310 : 1e-310; }},
    {"Subnormal32", qfhost::SampleSize::k32, 2.0, [](uint32_t c, uint64_t) { return c ? -1e-40 : 1e-40; }},
    // Full scale to zero in a minute, the last seconds subnormal in the host's own width.
    {"MinuteFade64", qfhost::SampleSize::k64, 60.0, [](uint32_t c, uint64_t i) { return Faded(c, i, 5.5); }},
    {"MinuteFade32", qfhost::SampleSize::k32, 60.0, [](uint32_t c, uint64_t i) { return Faded(c, i, 0.8); }},
};

class TinyHostInput : public ::testing::TestWithParam<TinyInput>
{
};

TEST_P(TinyHostInput, NeverLeavesASubnormalSampleOrState)
{
  const TinyInput& input = GetParam();
  constexpr uint32_t kFrames = 512;
  const int blocks = static_cast<int>(input.seconds * 48000.0 / kFrames);
  for (uint32_t channels : {1u, 2u})
    for (int shape = 0; shape < 3; ++shape)
    {
      SCOPED_TRACE(::testing::Message() << channels << " channel(s), shape " << shape);
      qftest::DirectPlugin plugin;
      const auto* configs = plugin.Ext<clap_plugin_audio_ports_config>(CLAP_EXT_AUDIO_PORTS_CONFIG);
      ASSERT_TRUE(configs->select(plugin.Clap(), channels - 1));
      ASSERT_TRUE(plugin.Start(48000.0, kFrames));
      Block block(channels, kFrames, input.size);
      block.events.AddParamValue(0, kParamFilterShape, shape);
      block.events.AddParamValue(0, kParamResonance, 0.95);
      block.events.AddParamValue(0, kParamCutoff, 0.3);
      for (int b = 0; b < blocks; ++b)
      {
        for (uint32_t c = 0; c < channels; ++c)
          for (uint32_t i = 0; i < kFrames; ++i)
            block.in.Set(c, i, input.sample(c, static_cast<uint64_t>(b) * kFrames + i));
        ASSERT_EQ(block.Run(plugin.Clap()), CLAP_PROCESS_CONTINUE);
        block.events.Clear();
        for (double y : block.Output())
          ASSERT_FALSE(SubnormalOutput(y, input.size)) << "output in block " << b;
        ASSERT_EQ(SubnormalState(plugin.Plug()), "") << "in block " << b;
      }
    }
}

INSTANTIATE_TEST_SUITE_P(Denormals, TinyHostInput, ::testing::ValuesIn(kTinyInputs),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
