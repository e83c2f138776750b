// Long digital silence never leaves subnormal numbers in the output or in the filter state, where they would
// make every following sample slow.
#include "Blocks.h"
#include "DirectPlugin.h"

#include <gtest/gtest.h>

namespace
{

using namespace qfrel;

bool Subnormal(double v)
{
  return std::fpclassify(v) == FP_SUBNORMAL;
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

} // namespace
