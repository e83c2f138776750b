// Bad audio from the host: NaN, infinities, absurd magnitudes and long silence, through the built bundle.
#include "BundleSupport.h"

#include <cstring>
#include <functional>
#include <limits>

namespace
{

using namespace qfhost;
using namespace qfrel;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr uint32_t kFrames = 512;
constexpr clap_id kShape = 1;
constexpr clap_id kLimit = 4;

// name becomes the test name through the instantiation's name generator, so it must hold only
// letters and digits. sample gives the value for a channel and an absolute frame.
struct BadSignal
{
  const char* name;
  std::function<double(uint32_t channel, uint64_t frame)> sample;
};

// Lets gtest print the parameter as its name instead of its raw bytes.
void PrintTo(const BadSignal& value, std::ostream* os)
{
  *os << value.name;
}

// Each entry becomes one instance of NeverPassesTheLimiter. For example,
// AlternatingNaNAndInfinities gives frames 0, 1, 2 and 3 as NaN, +inf, -inf and NaN.
// SweepThroughTheLadderPole starts at -60000 and rises by 7.3 per frame, ending near -30106 after
// the 4096 bad frames.
const BadSignal kBadSignals[] = {
    {"NaNBurstInASine",
     [](uint32_t c, uint64_t i) { return i >= 700 && i < 1500 ? kNaN : TestSignal(c, i); }},
    {"PositiveInfinity", [](uint32_t, uint64_t) { return kInf; }},
    {"NegativeInfinity", [](uint32_t, uint64_t) { return -kInf; }},
    {"AlternatingNaNAndInfinities",
     [](uint32_t, uint64_t i) { return i % 3 == 0 ? kNaN : (i % 3 == 1 ? kInf : -kInf); }},
    {"OneNaNInALoudSine", [](uint32_t c, uint64_t i) { return i == 1000 ? kNaN : 3.0 * TestSignal(c, i); }},
    {"HugeFinite", [](uint32_t, uint64_t i) { return i % 2 ? 1e300 : -1e300; }},
    {"FloatLimits", [](uint32_t, uint64_t i) { return i % 5 < 2 ? 3.4e38 : -3.4e38; }},
    {"SweepThroughTheLadderPole", [](uint32_t c, uint64_t i) { return -60000.0 + 7.3 * i + c; }},
    {"NaNOnOneChannelOnly", [](uint32_t c, uint64_t i) { return c == 1 ? kNaN : TestSignal(c, i); }},
};

// Adds the BadSignal parameter to BundleTest, which supplies mLibrary.
class NonFiniteInput : public BundleTest, public ::testing::WithParamInterface<BadSignal>
{
};

// With the limiter on nothing the host feeds in makes a sample leave non-finite or above -0.1 dBFS, in any
// shape or layout; clean audio afterwards stays within the ceiling too.
TEST_P(NonFiniteInput, NeverPassesTheLimiter)
{
  const BadSignal& signal = GetParam();
  for (SampleSize size : {SampleSize::k64, SampleSize::k32})
  {
    for (uint32_t channels : {1u, 2u})
    {
      for (int shape = 0; shape < 3; ++shape)
      {
        SCOPED_TRACE(::testing::Message() << (size == SampleSize::k64 ? "64" : "32") << "-bit, " << channels
                                          << " channel(s), shape " << shape);
        ClapInstance instance(mLibrary);
        // Configuration 0 is chosen for one channel and 1 for two.
        ASSERT_TRUE(instance.SelectAudioPortsConfig(channels == 1 ? 0 : 1));
        ASSERT_TRUE(instance.Activate(48000.0, 1, kFrames));
        AudioPortBuffer in(channels, kFrames, size);
        AudioPortBuffer out(channels, kFrames, size);
        // The shape and limiter are set at sample 0 of the first block, so they apply before any
        // bad sample arrives.
        InputEventList events;
        events.AddParamValue(0, kShape, shape);
        events.AddParamValue(0, kLimit, 1.0);
        for (uint64_t block = 0; block < 12; ++block)
        {
          // The first 8 blocks carry the bad signal and the last 4 carry clean audio, to check
          // that the instance recovers and still stays under the ceiling.
          const bool bad = block < 8;
          for (uint32_t c = 0; c < channels; ++c)
            for (uint32_t i = 0; i < kFrames; ++i)
            {
              // Frames are counted across blocks, so the signals run on without restarting at each
              // block.
              const uint64_t frame = block * kFrames + i;
              in.Set(c, i, bad ? signal.sample(c, frame) : TestSignal(c, frame));
            }
          // Events go only with block 0; later blocks get none, so the settings persist from that
          // block.
          ASSERT_EQ(instance.Process(kFrames, in, out, block == 0 ? &events : nullptr),
                    CLAP_PROCESS_CONTINUE);
          for (uint32_t c = 0; c < channels; ++c)
            for (uint32_t i = 0; i < kFrames; ++i)
              ASSERT_TRUE(WithinCeiling(out.Get(c, i), size == SampleSize::k64))
                  << "block " << block << ", channel " << c << ", sample " << i << ": " << out.Get(c, i);
        }
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(BadAudio, NonFiniteInput, ::testing::ValuesIn(kBadSignals),
                         [](const ::testing::TestParamInfo<BadSignal>& info) { return info.param.name; });

// Runs the same blocks through a new instance and answers every output sample.
std::vector<double> Render(const std::shared_ptr<ClapLibrary>& library, int shape, bool limit,
                           uint32_t channels, const std::function<double(uint32_t, uint64_t)>& sample,
                           uint64_t blocks)
{
  ClapInstance instance(library);
  // Throws instead of using ASSERT, since gtest's fatal assertions only work in functions
  // returning void.
  if (!instance.SelectAudioPortsConfig(channels == 1 ? 0 : 1) || !instance.Activate(48000.0, 1, kFrames))
    throw HostError("cannot activate");
  AudioPortBuffer in(channels, kFrames, SampleSize::k64);
  AudioPortBuffer out(channels, kFrames, SampleSize::k64);
  InputEventList events;
  events.AddParamValue(0, kShape, shape);
  events.AddParamValue(0, kLimit, limit ? 1.0 : 0.0);
  events.AddMidi(200, 0, 0xB0, 74, 40); // a cutoff glide, so the filters move while the bad samples arrive
  // Samples are appended block by block and, within a block, channel by channel. Six stereo blocks
  // give 6 × 2 × 512 = 6144 values.
  std::vector<double> all;
  for (uint64_t block = 0; block < blocks; ++block)
  {
    for (uint32_t c = 0; c < channels; ++c)
      for (uint32_t i = 0; i < kFrames; ++i)
        in.Set(c, i, sample(c, block * kFrames + i));
    // The return value is not checked here; the caller compares the whole renders instead.
    instance.Process(kFrames, in, out, block == 0 ? &events : nullptr);
    for (uint32_t c = 0; c < channels; ++c)
      for (uint32_t i = 0; i < kFrames; ++i)
        all.push_back(out.Get(c, i));
  }
  return all;
}

// A non-finite input sample reaches the filter as silence: the output is bit for bit the output of the same
// signal with zeros in those places, with and without the limiter.
TEST_F(BundleTest, NonFiniteInputSamplesAreFilteredAsSilence)
{
  // NaN falls on frames 3, 100, 197, and so on, and infinities on frames 7, 138, 269, and so on.
  // Where both rules match, NaN wins because it is tested first. Channel 0 gets +inf and channel 1
  // gets -inf.
  const auto laced = [](uint32_t c, uint64_t i)
  {
    if (i % 97 == 3) return kNaN;
    if (i % 131 == 7) return c ? -kInf : kInf;
    return 2.0 * TestSignal(c, i);
  };
  // Zeroes exactly the samples that laced makes non-finite and keeps every other sample as it is.
  const auto zeroed = [&](uint32_t c, uint64_t i)
  {
    const double x = laced(c, i);
    return std::isfinite(x) ? x : 0.0;
  };
  for (bool limit : {true, false})
    for (uint32_t channels : {1u, 2u})
      for (int shape = 0; shape < 3; ++shape)
      {
        SCOPED_TRACE(::testing::Message()
                     << "limiter " << limit << ", " << channels << " channel(s), shape " << shape);
        const std::vector<double> got = Render(mLibrary, shape, limit, channels, laced, 6);
        const std::vector<double> want = Render(mLibrary, shape, limit, channels, zeroed, 6);
        ASSERT_EQ(got.size(), want.size());
        // memcmp compares bits, so -0.0 against 0.0, or any NaN in the output, fails even where ==
        // would pass.
        for (size_t i = 0; i < got.size(); ++i)
          ASSERT_EQ(std::memcmp(&got[i], &want[i], sizeof(double)), 0)
              << "sample " << i << ": " << got[i] << " instead of " << want[i];
      }
}

// Finite but absurd input can drive the ladder's state past the range of doubles. The damaged samples leave
// as silence, with the limiter on or off, until the host resets the instance; after the reset the instance
// sounds like a new one.
TEST_F(BundleTest, HostResetClearsAStateDamagedByAbsurdInput)
{
  for (bool limit : {false, true})
  {
    SCOPED_TRACE(limit ? "limiter on" : "limiter off");
    ClapInstance instance(mLibrary);
    ASSERT_TRUE(instance.Activate(48000.0, 1, kFrames));
    AudioPortBuffer in(2, kFrames, SampleSize::k64);
    AudioPortBuffer out(2, kFrames, SampleSize::k64);
    InputEventList events;
    events.AddParamValue(0, kLimit, limit ? 1.0 : 0.0);

    // Both channels are filled with 1e300 for the whole first block, which also carries the
    // limiter setting.
    in.Fill(1e300);
    ASSERT_EQ(instance.Process(kFrames, in, out, &events), CLAP_PROCESS_CONTINUE);
    // The comma operator sets both channels in one statement.
    for (uint32_t i = 0; i < kFrames; ++i)
      in.Set(0, i, TestSignal(0, i)), in.Set(1, i, TestSignal(1, i));
    ASSERT_EQ(instance.Process(kFrames, in, out), CLAP_PROCESS_CONTINUE);
    bool silent = true;
    for (uint32_t c = 0; c < 2; ++c)
      for (uint32_t i = 0; i < kFrames; ++i)
      {
        ASSERT_TRUE(std::isfinite(out.Get(c, i))) << "channel " << c << ", sample " << i;
        silent = silent && out.Get(c, i) == 0.0;
        if (limit)
        {
          ASSERT_TRUE(WithinCeiling(out.Get(c, i), true)) << out.Get(c, i);
        }
      }
    // Checks that the input really damaged the state, because otherwise the reset below would
    // prove nothing.
    EXPECT_TRUE(silent) << "absurd input no longer damages the state: this test needs a stronger input";

    // The reset instance keeps its limiter setting, while the fresh one gets the same events, so
    // the two run with equal settings.
    instance.Reset();
    ClapInstance fresh(mLibrary);
    ASSERT_TRUE(fresh.Activate(48000.0, 1, kFrames));
    AudioPortBuffer freshOut(2, kFrames, SampleSize::k64);
    // Both instances process the same clean block, so any difference can only come from state left
    // over from before the reset.
    ASSERT_EQ(fresh.Process(kFrames, in, freshOut, &events), CLAP_PROCESS_CONTINUE);
    ASSERT_EQ(instance.Process(kFrames, in, out), CLAP_PROCESS_CONTINUE);
    for (uint32_t c = 0; c < 2; ++c)
      for (uint32_t i = 0; i < kFrames; ++i)
      {
        ASSERT_TRUE(std::isfinite(out.Get(c, i)));
        // Exact equality: the reset must restore the state of a new instance, not just come close
        // to it.
        ASSERT_EQ(out.Get(c, i), freshOut.Get(c, i)) << "channel " << c << ", sample " << i;
      }
  }
}

// Long digital silence, from the start or after a loud burst, never yields subnormal output samples (which
// would mean subnormal filter state and a slow audio thread).
TEST_F(BundleTest, LongSilenceGivesNoSubnormalOutput)
{
  // 48000 × 20 / 512 = 1875 blocks, which is exactly twenty seconds at 48 kHz.
  constexpr uint64_t kSilentBlocks = 48000 * 20 / kFrames;
  for (bool burst : {false, true})
    for (bool limit : {true, false})
      for (int shape = 0; shape < 3; ++shape)
      {
        SCOPED_TRACE(::testing::Message() << (burst ? "after a burst" : "from the start") << ", limiter "
                                          << limit << ", shape " << shape);
        ClapInstance instance(mLibrary);
        ASSERT_TRUE(instance.Activate(48000.0, 1, kFrames));
        AudioPortBuffer in(2, kFrames, SampleSize::k64);
        AudioPortBuffer out(2, kFrames, SampleSize::k64);
        InputEventList events;
        events.AddParamValue(0, kShape, shape);
        events.AddParamValue(0, kLimit, limit ? 1.0 : 0.0);
        events.AddParamValue(0, 3, 0.9);
        // The burst block carries the events, and the input is then zeroed for all the silent
        // blocks.
        if (burst)
        {
          for (uint32_t i = 0; i < kFrames; ++i)
            in.Set(0, i, 4.0 * TestSignal(0, i)), in.Set(1, i, 4.0 * TestSignal(1, i));
          ASSERT_EQ(instance.Process(kFrames, in, out, &events), CLAP_PROCESS_CONTINUE);
          in.Fill(0.0);
        }
        size_t subnormal = 0;
        for (uint64_t block = 0; block < kSilentBlocks; ++block)
        {
          // Without a burst, the events go with the first silent block instead, so each run
          // applies them exactly once.
          ASSERT_EQ(instance.Process(kFrames, in, out, block == 0 && !burst ? &events : nullptr),
                    CLAP_PROCESS_CONTINUE);
          for (uint32_t c = 0; c < 2; ++c)
            for (uint32_t i = 0; i < kFrames; ++i)
              subnormal += std::fpclassify(out.Get(c, i)) == FP_SUBNORMAL;
        }
        EXPECT_EQ(subnormal, 0u);
      }
}

} // namespace
