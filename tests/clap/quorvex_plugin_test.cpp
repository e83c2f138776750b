// The built Quorvex Filter bundle, loaded the way a DAW loads it. The same build makes the bundle, so a
// missing one fails every test here.
#include "ClapHost.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>

namespace
{

using namespace qfhost;

// When set and not empty, the QF_QUORVEX_CLAP environment variable overrides the path compiled in
// under the same name.
std::string BundlePath()
{
  const char* fromEnv = std::getenv("QF_QUORVEX_CLAP");
  return fromEnv && *fromEnv ? fromEnv : QF_QUORVEX_CLAP;
}

class QuorvexBundle : public ::testing::Test
{
protected:
  void SetUp() override
  {
    // A fatal failure in SetUp keeps the test body from running, so no test reaches mLibrary when
    // the bundle is absent.
    ASSERT_TRUE(std::filesystem::exists(BundlePath())) << "no plug-in bundle at " << BundlePath();
    mLibrary = ClapLibrary::Load(BundlePath());
  }

  std::shared_ptr<ClapLibrary> mLibrary;
};

TEST_F(QuorvexBundle, DescribesItself)
{
  const auto descriptors = mLibrary->Descriptors();
  ASSERT_EQ(descriptors.size(), 1u);
  const clap_plugin_descriptor* d = descriptors[0];
  EXPECT_STREQ(d->name, "Quorvex Filter");
  EXPECT_STREQ(d->vendor, "Kestwinde Audio");
  EXPECT_STREQ(d->version, "4.1.2");
  EXPECT_STREQ(d->description, "Quorvex Filter audio plug-in");
  // manual_url must be an empty string, not a null pointer.
  ASSERT_NE(d->manual_url, nullptr);
  EXPECT_STREQ(d->manual_url, "");
  EXPECT_STREQ(d->support_url, d->url);
  std::vector<std::string> features;
  // Features end at a null entry; a null list gives an empty vector.
  for (const char* const* f = d->features; f && *f; ++f)
    features.push_back(*f);
  EXPECT_EQ(features, (std::vector<std::string>{"audio-effect", "filter", "stereo"}));
}

TEST_F(QuorvexBundle, OffersItsParametersPortsAndLayouts)
{
  ClapInstance instance(mLibrary);
  const auto params = instance.Params();
  ASSERT_EQ(params.size(), 5u);
  const char* names[] = {"labels", "filter shape", "cutoff frequency", "resonance", "brickwall limit"};
  // Ids must equal indices 0 to 4. Every parameter requires process, and all but id 0 are
  // automatable.
  for (clap_id i = 0; i < 5; ++i)
  {
    EXPECT_EQ(params[i].id, i);
    EXPECT_EQ(params[i].name, names[i]);
    EXPECT_TRUE(params[i].flags & CLAP_PARAM_REQUIRES_PROCESS) << names[i];
    EXPECT_EQ(bool(params[i].flags & CLAP_PARAM_IS_AUTOMATABLE), i != 0) << names[i];
    EXPECT_GE(params[i].defaultValue, params[i].minValue) << names[i];
    EXPECT_LE(params[i].defaultValue, params[i].maxValue) << names[i];
  }
  // Cutoff frequency is exposed on a 0 to 1 scale.
  EXPECT_EQ(params[2].minValue, 0.0);
  EXPECT_EQ(params[2].maxValue, 1.0);

  std::vector<std::pair<uint32_t, uint32_t>> layouts;
  for (const clap_audio_ports_config& c : instance.AudioPortsConfigs())
    layouts.emplace_back(c.main_input_channel_count, c.main_output_channel_count);
  EXPECT_EQ(layouts, (std::vector<std::pair<uint32_t, uint32_t>>{{1, 1}, {2, 2}}));
  EXPECT_EQ(instance.AudioPorts(true).at(0).channel_count, 2u); // stereo by default
  ASSERT_EQ(instance.NotePorts(true).size(), 1u);
  ASSERT_EQ(instance.NotePorts(false).size(), 1u);
  EXPECT_STREQ(instance.NotePorts(true)[0].name, "MIDI Input");
  EXPECT_STREQ(instance.NotePorts(false)[0].name, "MIDI Output");
  EXPECT_EQ(instance.NotePorts(true)[0].supported_dialects & CLAP_NOTE_DIALECT_MIDI, CLAP_NOTE_DIALECT_MIDI);
  EXPECT_EQ(instance.Latency(), 0u);
  EXPECT_EQ(instance.Tail(), 0u);
}

TEST_F(QuorvexBundle, StateIsFortyBytesAndABadStateIsRefused)
{
  ClapInstance instance(mLibrary);
  // Saving goes through a stream that takes at most 7 bytes a call, so the plug-in must loop: 40
  // bytes go as five writes of 7 and one of 5. Loading then reads one byte per call.
  const auto state = instance.SaveState(StreamLimits{7, UINT64_MAX});
  ASSERT_TRUE(state);
  EXPECT_EQ(state->size(), 40u);
  ASSERT_TRUE(instance.LoadState(*state, StreamLimits{1, UINT64_MAX}));
  const HostCalls calls = instance.Host().Calls();
  // A load must make the plug-in ask the host to reread values.
  ASSERT_FALSE(calls.paramRescans.empty());
  EXPECT_TRUE(calls.paramRescans.back().flags & CLAP_PARAM_RESCAN_VALUES);

  instance.Host().ClearCalls();
  // Keeps 32 of the 40 bytes.
  const std::vector<uint8_t> shortState(state->begin(), state->end() - 8);
  EXPECT_FALSE(instance.LoadState(shortState));
  // This stream fails after 20 bytes. Because the call record was cleared, the final check shows
  // that neither refused load triggered a rescan.
  EXPECT_FALSE(instance.LoadState(*state, StreamLimits{UINT64_MAX, 20}));
  EXPECT_TRUE(instance.Host().Calls().paramRescans.empty());
}

TEST_F(QuorvexBundle, UnknownFactoryPresetIsReported)
{
  ClapInstance instance(mLibrary);
  // Key "7" is not a factory preset; exactly one error must be reported, with the given message.
  EXPECT_FALSE(instance.LoadPreset(CLAP_PRESET_DISCOVERY_LOCATION_PLUGIN, nullptr, "7"));
  const HostCalls calls = instance.Host().Calls();
  ASSERT_EQ(calls.presetErrors.size(), 1u);
  EXPECT_EQ(calls.presetErrors[0].message, "Unknown factory preset");
}

TEST_F(QuorvexBundle, ProcessesBothSampleSizesAndPassesMidiThrough)
{
  // Each sample size gets a fresh instance.
  for (SampleSize size : {SampleSize::k32, SampleSize::k64})
  {
    InstanceOptions options;
    options.audioThread = true;
    ClapInstance instance(mLibrary, "", options);
    ASSERT_TRUE(instance.Activate(48000, 1, 256));
    AudioPortBuffer in(2, 256, size);
    AudioPortBuffer out(2, 256, size);
    for (uint32_t i = 0; i < 256; ++i)
      for (uint32_t c = 0; c < 2; ++c)
        in.Set(c, i, 0.5 * std::sin(0.05 * i));
    InputEventList events;
    // A MIDI note-on for key 60 at frame 17. It must come back with the same time and bytes.
    events.AddMidi(17, 0, 0x90, 60, 100);
    OutputEventList outEvents;
    ASSERT_NE(instance.Process(256, in, out, &events, &outEvents), CLAP_PROCESS_ERROR);
    // The audio is checked only for being finite, not for its values.
    for (uint32_t i = 0; i < 256; ++i)
      ASSERT_TRUE(std::isfinite(out.Get(0, i)) && std::isfinite(out.Get(1, i)));
    bool passed = false;
    for (std::size_t i = 0; i < outEvents.Size(); ++i)
      if (const auto* midi = outEvents.As<clap_event_midi>(i, CLAP_EVENT_MIDI))
        passed = passed || (midi->header.time == 17 && midi->data[0] == 0x90 && midi->data[1] == 60);
    EXPECT_TRUE(passed);
  }
}

// Level of the last block of one second of a steady sine through the instance (stereo, 48 kHz), with the
// events given to the first block.
double LevelAfterOneSecond(ClapInstance& instance, const InputEventList* firstEvents = nullptr,
                           OutputEventList* firstOut = nullptr)
{
  // 100 blocks of 480 frames make 48000 frames, one second at 48 kHz. n carries the sine's phase
  // across blocks.
  constexpr uint32_t kBlock = 480;
  AudioPortBuffer in(2, kBlock, SampleSize::k32);
  AudioPortBuffer out(2, kBlock, SampleSize::k32);
  double sum = 0.0;
  uint64_t n = 0;
  for (int b = 0; b < 100; ++b)
  {
    for (uint32_t i = 0; i < kBlock; ++i)
      for (uint32_t c = 0; c < 2; ++c)
        in.Set(c, i, 0.5 * std::sin(2.0 * 3.14159265358979 * 5000.0 * (n + i) / 48000.0));
    EXPECT_NE(instance.Process(kBlock, in, out, b == 0 ? firstEvents : nullptr, b == 0 ? firstOut : nullptr),
              CLAP_PROCESS_ERROR);
    n += kBlock;
    // Only the last block counts. The result is the RMS of its 480 samples on channel 0.
    if (b < 99) continue;
    for (uint32_t i = 0; i < kBlock; ++i)
      sum += out.Get(0, i) * out.Get(0, i);
  }
  return std::sqrt(sum / kBlock);
}

// A control change moves its parameter to the value the filter takes: the host is told that value (and not
// to record it, since it records the control change itself), a saved state holds it, and an instance loaded
// with that state sounds like the one that received the control change.
TEST_F(QuorvexBundle, AControlChangeTellsTheHostTheValueTheFilterUses)
{
  struct Case
  {
    uint8_t cc, data;
    clap_id param;
    const char* text;
  } cases[] = {
      {74, 64, 2, "9076 Hz"},   // 10 + 17990 x 64 / 127 = 9076.46
      {111, 38, 1, "low pass"}, // 3 x 38 / 127 = 0.9, truncated
      {111, 43, 1, "band pass wide"},
      {71, 100, 3, "0.79"}, // 100 / 127 = 0.787
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(std::to_string(c.cc) + " = " + std::to_string(c.data));
    ClapInstance played(mLibrary);
    ASSERT_TRUE(played.Activate(48000, 1, 480));
    InputEventList events;
    // 0xB3 is a control-change status byte; cc and data are the controller number and value.
    events.AddMidi(0, 0, 0xB3, c.cc, c.data);
    OutputEventList outEvents;
    const double heard = LevelAfterOneSecond(played, &events, &outEvents);

    const clap_event_param_value* told = nullptr;
    // If several value events name the case's parameter, the last one wins.
    for (std::size_t i = 0; i < outEvents.Size(); ++i)
      if (const auto* v = outEvents.As<clap_event_param_value>(i, CLAP_EVENT_PARAM_VALUE))
        if (v->param_id == c.param) told = v;
    ASSERT_NE(told, nullptr);
    // The event must carry the don't-record flag.
    EXPECT_EQ(told->header.flags & CLAP_EVENT_DONT_RECORD, CLAP_EVENT_DONT_RECORD);
    // Both the reported value and the value read back must print as the expected text.
    EXPECT_EQ(*played.ValueToText(c.param, told->value), c.text);
    EXPECT_EQ(*played.ValueToText(c.param, *played.ParamValue(c.param)), c.text);

    const auto state = played.SaveState();
    ASSERT_TRUE(state);
    ClapInstance restored(mLibrary);
    // A fresh instance loads the state. It must then show the same text and sound within 1% of the
    // played level.
    ASSERT_TRUE(restored.LoadState(*state));
    EXPECT_EQ(*restored.ValueToText(c.param, *restored.ParamValue(c.param)), c.text);
    ASSERT_TRUE(restored.Activate(48000, 1, 480));
    EXPECT_NEAR(LevelAfterOneSecond(restored), heard, 0.01 * heard);
  }
}

TEST_F(QuorvexBundle, TheFilterShapeIsOfferedAsAnEnumeration)
{
  ClapInstance instance(mLibrary);
  const auto params = instance.Params();
  ASSERT_EQ(params.size(), 5u);
  // Only filter shape, id 1, is an enumeration, and it must also be stepped.
  for (clap_id i = 0; i < 5; ++i)
    EXPECT_EQ(bool(params[i].flags & CLAP_PARAM_IS_ENUM), i == 1) << params[i].name;
  EXPECT_TRUE(params[1].flags & CLAP_PARAM_IS_STEPPED);
}

} // namespace
