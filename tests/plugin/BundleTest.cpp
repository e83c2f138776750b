// The built bundle driven by the project's host the way a DAW drives it: parameters as hosts see them,
// processing with events, the limiter, state, and the edge cases of channel layouts and low sample rates
// (MIDI in and out: EventOrderTest).
#include "ClapHost.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "ReferenceChain.h"

namespace
{
using namespace qfhost;
using qftest::Noise;
using qftest::ReferenceChain;
using qftest::RefEvent;

// Parameter ids, in the same order the saved state stores the values, so State(...)[kCutoff] reads
// the cutoff.
enum : clap_id
{
  kLabels = 0,
  kShape,
  kCutoff,
  kResonance,
  kLimit
};

// Writes each double's bit pattern as 8 bytes, least significant byte first, whatever the host's
// byte order. Five values make 40 bytes.
std::vector<uint8_t> EncodeState(const std::vector<double>& values)
{
  std::vector<uint8_t> bytes;
  for (double v : values)
  {
    uint64_t bits;
    std::memcpy(&bits, &v, 8);
    for (int b = 0; b < 8; ++b)
      bytes.push_back(static_cast<uint8_t>(bits >> (8 * b)));
  }
  return bytes;
}

// The inverse of EncodeState. A trailing run of fewer than 8 bytes is ignored, and empty input
// gives an empty vector.
std::vector<double> DecodeState(const std::vector<uint8_t>& bytes)
{
  std::vector<double> values;
  for (size_t i = 0; i + 8 <= bytes.size(); i += 8)
  {
    uint64_t bits = 0;
    for (int b = 0; b < 8; ++b)
      bits |= static_cast<uint64_t>(bytes[i + b]) << (8 * b);
    double v;
    std::memcpy(&v, &bits, 8);
    values.push_back(v);
  }
  return values;
}

// Input and output of one port in 64-bit samples, so outputs compare bit for bit.
struct HostBlock
{
  // Both buffers have the same channel count and frame count, with 64-bit samples.
  HostBlock(uint32_t channels, uint32_t frames)
      : in(channels, frames, SampleSize::k64), out(channels, frames, SampleSize::k64)
  {
  }
  // The vector must not be longer than the buffer's frame count, because the copy writes that many
  // doubles into the channel.
  void SetInput(uint32_t channel, const std::vector<double>& samples)
  {
    std::copy(samples.begin(), samples.end(), in.Data64(channel));
  }
  std::vector<double> Output(uint32_t channel)
  {
    return std::vector<double>(out.Data64(channel), out.Data64(channel) + out.Frames());
  }
  AudioPortBuffer in;
  AudioPortBuffer out;
};

// Loads the built bundle once per test. Make opens a fresh instance on that library, so each
// instance starts from defaults.
class QuorvexHost : public ::testing::Test
{
protected:
  void SetUp() override { mLibrary = ClapLibrary::Load(QF_PLUGIN_BUNDLE); }

  std::unique_ptr<ClapInstance> Make() { return std::make_unique<ClapInstance>(mLibrary); }

  // Sends the values as parameter events at time 0 through a parameter flush, without processing
  // audio. Events the plugin sends back are discarded.
  static void SetParams(ClapInstance& instance, const std::vector<std::pair<clap_id, double>>& values)
  {
    InputEventList in;
    for (const auto& [id, value] : values)
      in.AddParamValue(0, id, value);
    OutputEventList out;
    instance.FlushParams(in, out);
  }

  // A failed save fails the test and yields an empty vector, so indexing the result still needs
  // that failure to have been reported.
  static std::vector<double> State(ClapInstance& instance)
  {
    const auto state = instance.SaveState();
    EXPECT_TRUE(state);
    return state ? DecodeState(*state) : std::vector<double>{};
  }

  std::shared_ptr<ClapLibrary> mLibrary;
};

TEST_F(QuorvexHost, ParametersShowTheirDefaultsAndTexts)
{
  auto instance = Make();
  const double resonanceDefault = 0.5916079783099616; // 0.35 on a power curve of 2 (0.59160797831^2 = 0.35)
  struct Default
  {
    clap_id id;
    double exposed;
    const char* text;
  };
  // Values are the normalised ones hosts see, so 1.0 is the top of the cutoff range, shown as
  // "18000 Hz".
  const std::vector<Default> defaults = {
      {kLabels, 0.0, "off"},      {kShape, 0.0, "low pass"},
      {kCutoff, 1.0, "18000 Hz"}, {kResonance, resonanceDefault, "0.35"},
      {kLimit, 1.0, "on"},
  };
  for (const Default& d : defaults)
  {
    EXPECT_NEAR(*instance->ParamValue(d.id), d.exposed, 1e-12) << d.id;
    EXPECT_NEAR(instance->FindParam(d.id)->defaultValue, d.exposed, 1e-12) << d.id;
    EXPECT_EQ(*instance->ValueToText(d.id, d.exposed), d.text) << d.id;
  }

  struct Text
  {
    clap_id id;
    double exposed;
    const char* text;
  };
  // Each text must also parse back to within 1e-3 of its value, the tolerance allowing for the
  // rounding in the text.
  const std::vector<Text> texts = {
      {kLabels, 1.0, "on"},      {kShape, 1.0, "band pass wide"}, {kShape, 2.0, "band pass narrow"},
      {kCutoff, 0.5, "3190 Hz"}, {kCutoff, 0.0, "10 Hz"},         {kResonance, 1.0, "1.00"},
      {kLimit, 0.0, "off"},
  };
  for (const Text& t : texts)
  {
    EXPECT_EQ(*instance->ValueToText(t.id, t.exposed), t.text) << t.id;
    EXPECT_NEAR(*instance->TextToValue(t.id, t.text), t.exposed, 1e-3) << t.text;
  }

  // Normalised 0.5 is about 3190.2 Hz in the saved (own-unit) values.
  SetParams(*instance, {{kCutoff, 0.5}});
  // The state stores values in their own units, not normalised ones.
  EXPECT_NEAR(State(*instance)[kCutoff], 3190.2, 0.05);
}

TEST_F(QuorvexHost, ParameterEventsTakeEffectFromTheBlockStartWithTheRamps)
{
  constexpr uint32_t kFrames = 256;
  auto instance = Make();
  // Activate takes the sample rate, then the minimum and maximum block sizes.
  ASSERT_TRUE(instance->Activate(48000, 1, kFrames));
  ReferenceChain ref(48000, 0, 18000.0, 0.35);
  std::vector<double> expected[2] = {std::vector<double>(kFrames), std::vector<double>(kFrames)};

  for (int b = 0; b < 4; ++b)
  {
    HostBlock block(2, kFrames);
    const auto left = Noise(kFrames, 0.8, 40 + b);
    const auto right = Noise(kFrames, 0.8, 80 + b);
    block.SetInput(0, left);
    block.SetInput(1, right);
    InputEventList events;
    if (b == 1)
    {
      // Times inside the block do not matter: the block start takes them over.
      events.AddParamValue(50, kShape, 2.0);
      events.AddParamValue(100, kCutoff, 0.5);
      events.AddParamValue(200, kResonance, 0.8);
    }
    ASSERT_EQ(instance->Process(kFrames, block.in, block.out, &events), CLAP_PROCESS_CONTINUE);
    if (b == 1)
    {
      // The own-unit targets are read back from the saved state, so the reference gets exactly
      // what the plugin derived from the normalised events.
      const std::vector<double> values = State(*instance);
      ref.SetShape(2);
      ref.SetCutoffTarget(values[kCutoff]);
      ref.SetResonanceTarget(values[kResonance]);
    }
    // No events go to the reference: the new shape and targets already hold from the block start,
    // and the ramps move the filters toward them.
    ref.Run(left.data(), right.data(), expected[0].data(), expected[1].data(), kFrames, {}, true);
    ASSERT_EQ(block.Output(0), expected[0]) << "block " << b;
    ASSERT_EQ(block.Output(1), expected[1]) << "block " << b;
  }
}

TEST_F(QuorvexHost, LimiterKeepsEveryOutputSampleWithinTheCeiling)
{
  constexpr uint32_t kFrames = 512;
  for (uint32_t channels : {1u, 2u})
  {
    for (double shape : {0.0, 1.0, 2.0})
    {
      SCOPED_TRACE(std::to_string(channels) + " channels, shape " + std::to_string(shape));
      auto instance = Make();
      // Configuration 0 is the mono layout and configuration 1 the stereo one.
      ASSERT_TRUE(instance->SelectAudioPortsConfig(channels == 1 ? 0 : 1));
      // Full resonance and a low cutoff, fed noise plus a sine of amplitude 12, push the filter
      // output well past the ceiling, so the limiter has real work to do.
      SetParams(*instance, {{kShape, shape}, {kResonance, 1.0}, {kCutoff, 0.3}});
      ASSERT_TRUE(instance->Activate(48000, 1, kFrames));
      double peak = 0.0;
      for (int b = 0; b < 40; ++b)
      {
        HostBlock block(channels, kFrames);
        for (uint32_t c = 0; c < channels; ++c)
        {
          std::vector<double> x = Noise(kFrames, 3.0, 1000 + 7 * b + c);
          for (uint32_t n = 0; n < kFrames; ++n)
            x[n] += 12.0 * std::sin(0.05 * (b * kFrames + n));
          block.SetInput(c, x);
        }
        ASSERT_EQ(instance->Process(kFrames, block.in, block.out), CLAP_PROCESS_CONTINUE);
        for (uint32_t c = 0; c < channels; ++c)
          for (double y : block.Output(c))
          {
            ASSERT_LE(std::fabs(y), 0.98855309465694);
            peak = std::max(peak, std::fabs(y));
          }
      }
      // Shows the output actually reached close to the ceiling, so the bound above was checked
      // under load rather than passing on a quiet signal.
      EXPECT_GT(peak, 0.9); // the limiter was driven
    }
  }
}

TEST_F(QuorvexHost, StateIsTheFiveValuesAsLittleEndianDoubles)
{
  auto instance = Make();
  const auto fresh = instance->SaveState();
  ASSERT_TRUE(fresh);
  // The defaults in their own units: labels off, low pass, 18000 Hz, resonance 0.35, limiter on.
  EXPECT_EQ(*fresh, EncodeState({0.0, 0.0, 18000.0, 0.35, 1.0}));

  SetParams(*instance, {{kLabels, 1.0}, {kShape, 2.0}, {kCutoff, 0.0}, {kResonance, 0.5}, {kLimit, 0.0}});
  // Normalised cutoff 0.0 is stored as 10 Hz, and normalised resonance 0.5 as 0.5² = 0.25 on the
  // power curve.
  EXPECT_EQ(State(*instance), (std::vector<double>{1.0, 2.0, 10.0, 0.25, 0.0}));
}

TEST_F(QuorvexHost, LoadedValuesAreClampedAndStepped)
{
  struct Case
  {
    std::vector<double> loaded;
    std::vector<double> kept;
  };
  // Stepped values round to the nearest step and clamp: labels 5.0 → 1, 0.7 → 1; shape 2.6 → 2,
  // 1.4 → 1; limit 0.4 → 0, 0.51 → 1. Continuous values only clamp: cutoff 50000 → 18000, 5 → 10,
  // 1234.4 kept; resonance -1 → 0, 2 → 1.
  const std::vector<Case> cases = {
      {{5.0, 2.6, 50000.0, -1.0, 0.4}, {1.0, 2.0, 18000.0, 0.0, 0.0}},
      {{-2.0, 1.4, 1234.4, 0.456, 0.6}, {0.0, 1.0, 1234.4, 0.456, 1.0}},
      {{0.7, 0.6, 5.0, 2.0, 0.51}, {1.0, 1.0, 10.0, 1.0, 1.0}},
  };
  for (const Case& c : cases)
  {
    auto instance = Make();
    instance->Host().ClearCalls();
    ASSERT_TRUE(instance->LoadState(EncodeState(c.loaded), StreamLimits{3, UINT64_MAX}));
    EXPECT_EQ(State(*instance), c.kept);
    // An accepted load asks the host to rescan the parameters.
    EXPECT_FALSE(instance->Host().Calls().paramRescans.empty());
  }
}

TEST_F(QuorvexHost, RestoredStateReachesTheFilterAtTheNextBlock)
{
  constexpr uint32_t kFrames = 128;
  auto instance = Make();
  ASSERT_TRUE(instance->Activate(44100, 1, kFrames));
  ReferenceChain ref(44100, 0, 18000.0, 0.35);
  std::vector<double> expected[2] = {std::vector<double>(kFrames), std::vector<double>(kFrames)};
  for (int b = 0; b < 4; ++b)
  {
    if (b == 1)
    {
      // Loading turns the limiter off, which is why the reference runs limited only for block 0.
      // The new values become targets, so the filters ramp from where they were.
      ASSERT_TRUE(instance->LoadState(EncodeState({1.0, 1.0, 1000.0, 0.5, 0.0})));
      ref.SetShape(1);
      ref.SetCutoffTarget(1000.0);
      ref.SetResonanceTarget(0.5);
    }
    HostBlock block(2, kFrames);
    const auto left = Noise(kFrames, 0.9, 5 + b);
    const auto right = Noise(kFrames, 0.9, 55 + b);
    block.SetInput(0, left);
    block.SetInput(1, right);
    ASSERT_EQ(instance->Process(kFrames, block.in, block.out), CLAP_PROCESS_CONTINUE);
    ref.Run(left.data(), right.data(), expected[0].data(), expected[1].data(), kFrames, {}, b == 0);
    ASSERT_EQ(block.Output(0), expected[0]) << "block " << b;
    ASSERT_EQ(block.Output(1), expected[1]) << "block " << b;
  }
}

TEST_F(QuorvexHost, BadStatesAreRefusedAndChangeNothing)
{
  const std::vector<double> good = {1.0, 1.0, 2500.0, 0.6, 0.0};
  auto instance = Make();
  // The twin only ever receives the good state, so matching outputs later show the refused loads
  // did not reach the filter either.
  auto twin = Make();
  ASSERT_TRUE(instance->LoadState(EncodeState(good)));
  ASSERT_TRUE(twin->LoadState(EncodeState(good)));
  const auto before = instance->SaveState();

  // Refused inputs: no bytes; one byte short of and one byte past the 40 that five doubles take;
  // six values; and a NaN, a positive infinity or a negative infinity in any slot.
  std::vector<std::vector<uint8_t>> bad = {
      {},
      std::vector<uint8_t>(39, 0),
      std::vector<uint8_t>(41, 0),
      EncodeState({0.0, 2.0, 500.0, 0.1, 1.0, 0.0}),
      EncodeState({0.0, 2.0, NAN, 0.1, 1.0}),
      EncodeState({0.0, 2.0, 500.0, INFINITY, 1.0}),
      EncodeState({-INFINITY, 2.0, 500.0, 0.1, 1.0}),
  };
  for (size_t i = 0; i < bad.size(); ++i)
  {
    instance->Host().ClearCalls();
    EXPECT_FALSE(instance->LoadState(bad[i])) << "state " << i;
    EXPECT_EQ(instance->SaveState(), before) << "state " << i;
    EXPECT_TRUE(instance->Host().Calls().paramRescans.empty()) << "state " << i;
  }

  constexpr uint32_t kFrames = 256;
  ASSERT_TRUE(instance->Activate(48000, 1, kFrames));
  ASSERT_TRUE(twin->Activate(48000, 1, kFrames));
  // A refused load while active must not change what the next block plays.
  ASSERT_FALSE(instance->LoadState(bad[4]));
  HostBlock a(2, kFrames);
  HostBlock b(2, kFrames);
  for (uint32_t c = 0; c < 2; ++c)
  {
    a.SetInput(c, Noise(kFrames, 0.7, 9 + c));
    b.SetInput(c, Noise(kFrames, 0.7, 9 + c));
  }
  instance->Process(kFrames, a.in, a.out);
  twin->Process(kFrames, b.in, b.out);
  EXPECT_EQ(a.Output(0), b.Output(0));
  EXPECT_EQ(a.Output(1), b.Output(1));
}

TEST_F(QuorvexHost, MonoLayoutAndAMissingInputChannel)
{
  constexpr uint32_t kFrames = 128;
  const auto left = Noise(kFrames, 0.6, 61);
  const auto right = Noise(kFrames, 0.6, 62);

  auto mono = Make();
  ASSERT_TRUE(mono->SelectAudioPortsConfig(0));
  SetParams(*mono, {{kShape, 1.0}});
  ASSERT_TRUE(mono->Activate(48000, 1, kFrames));
  HostBlock m(1, kFrames);
  m.SetInput(0, left);
  ASSERT_EQ(mono->Process(kFrames, m.in, m.out), CLAP_PROCESS_CONTINUE);
  ReferenceChain monoRef(48000, 1, 18000.0, 0.35);
  std::vector<double> expected[2] = {std::vector<double>(kFrames), std::vector<double>(kFrames)};
  // Mono reference: no second input and no second output.
  monoRef.Run(left.data(), nullptr, expected[0].data(), nullptr, kFrames, {}, true);
  EXPECT_EQ(m.Output(0), expected[0]);

  // Stereo with no buffer for input channel 0: ladder 0 hears silence.
  auto stereo = Make();
  ASSERT_TRUE(stereo->Activate(48000, 1, kFrames));
  HostBlock s(2, kFrames);
  s.SetInput(0, std::vector<double>(kFrames, 5.0));
  s.SetInput(1, right);
  // The host hands no buffer for input channel 0. The 5.0 written there beforehand would show in
  // the output if it were read.
  s.in.Record().data64[0] = nullptr;
  ASSERT_EQ(stereo->Process(kFrames, s.in, s.out), CLAP_PROCESS_CONTINUE);
  ReferenceChain stereoRef(48000, 0, 18000.0, 0.35);
  stereoRef.Run(nullptr, right.data(), expected[0].data(), expected[1].data(), kFrames, {}, true);
  EXPECT_EQ(s.Output(0), expected[0]);
  EXPECT_EQ(s.Output(1), expected[1]);
}
} // namespace
