/*
 * Exercises the CLAP extensions the plug-in exposes, through the ClapTest fixture: exact-id
 * extension lookup, parameter info and text conversion, flushes, state save and load through
 * streams that move a few bytes at a time, audio and note port layouts, latency, tail, factory
 * preset loading and a bare host. Most tests fetch an extension table with Ext and call its
 * function pointers directly on mClap. They check the plug-in side through mPlug and the host side
 * through what mHost recorded. Order matters in several places: a flush only takes effect after
 * Init, and a layout can only be selected before activate.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "clap_fixture.h"

using namespace iplug;
using namespace iplug_test;

// Lookup is by exact string: a trailing space, a prefix, other letter case or an empty id all
// miss, and a null id returns null instead of being dereferenced.
TEST_F(ClapTest, ExtensionsByExactId)
{
  for (const char* id : {CLAP_EXT_PARAMS, CLAP_EXT_STATE, CLAP_EXT_AUDIO_PORTS, CLAP_EXT_AUDIO_PORTS_CONFIG,
                         CLAP_EXT_NOTE_PORTS, CLAP_EXT_LATENCY, CLAP_EXT_TAIL, CLAP_EXT_PRESET_LOAD,
                         CLAP_EXT_PRESET_LOAD_COMPAT, CLAP_EXT_TIMER_SUPPORT})
    EXPECT_NE(mClap->get_extension(mClap, id), nullptr) << id;
  for (const char* id : {"clap.gui", "clap.params ", "clap.param", "CLAP.PARAMS", "", "clap.render"})
    EXPECT_EQ(mClap->get_extension(mClap, id), nullptr) << id;
  EXPECT_EQ(mClap->get_extension(mClap, nullptr), nullptr);
}

// Parameter ids run from 0 to 4 in the order of the expected table, so kCutoff is 2 and kLimit is
// 4, which the log strings in later tests rely on.
TEST_F(ClapTest, ParamInfoExposesContinuousParamsNormalisedAndTheRestInTheirUnits)
{
  const auto* params = Ext<clap_plugin_params>(CLAP_EXT_PARAMS);
  ASSERT_EQ(params->count(mClap), 5u);

  struct Expected
  {
    const char* name;
    uint32_t flags;
    double min, max, def;
  };
  // Every parameter carries CLAP_PARAM_REQUIRES_PROCESS, but "labels" lacks
  // CLAP_PARAM_IS_AUTOMATABLE.
  const uint32_t automatable = CLAP_PARAM_IS_AUTOMATABLE | CLAP_PARAM_REQUIRES_PROCESS;
  // Continuous parameters report 0..1 and stepped ones report their own units, so the shape range
  // is 0..2. Defaults are normalised: cutoff 1 is the 18000 Hz that state saves, and resonance
  // sqrt(0.35) ≈ 0.5916 is its plain default of 0.35.
  const Expected expected[] = {
      {"labels", CLAP_PARAM_IS_STEPPED | CLAP_PARAM_REQUIRES_PROCESS, 0, 1, 0},
      {"filter shape", CLAP_PARAM_IS_STEPPED | CLAP_PARAM_IS_ENUM | automatable, 0, 2, 0},
      {"cutoff frequency", automatable, 0, 1, 1},
      {"resonance", automatable, 0, 1, std::sqrt(0.35)},
      {"brickwall limit", CLAP_PARAM_IS_STEPPED | automatable, 0, 1, 1},
  };
  for (uint32_t i = 0; i < 5; ++i)
  {
    clap_param_info info;
    // The struct is filled with a non-zero byte pattern so that any field get_info leaves
    // unwritten fails the checks instead of passing on a chance zero.
    std::memset(&info, 0xCD, sizeof(info));
    ASSERT_TRUE(params->get_info(mClap, i, &info));
    EXPECT_EQ(info.id, i);
    EXPECT_STREQ(info.name, expected[i].name);
    EXPECT_STREQ(info.module, "");
    EXPECT_EQ(info.flags, expected[i].flags) << i;
    EXPECT_EQ(info.cookie, nullptr);
    EXPECT_EQ(info.min_value, expected[i].min) << i;
    EXPECT_EQ(info.max_value, expected[i].max) << i;
    // A near comparison is used because the resonance default comes from a square root.
    EXPECT_NEAR(info.default_value, expected[i].def, 1e-12) << i;

    // The -1 sentinel catches a get_value that returns true without writing its output.
    double value = -1.0;
    ASSERT_TRUE(params->get_value(mClap, i, &value));
    EXPECT_NEAR(value, expected[i].def, 1e-12) << "a new instance reports its defaults";
  }
  clap_param_info info;
  // Index 5 is one past the last parameter, and null outputs are refused rather than written
  // through.
  EXPECT_FALSE(params->get_info(mClap, 5, &info));
  EXPECT_FALSE(params->get_info(mClap, 0, nullptr));
  double v;
  EXPECT_FALSE(params->get_value(mClap, 5, &v));
  EXPECT_FALSE(params->get_value(mClap, 0, nullptr));
}

TEST_F(ClapTest, ValueToTextAndBack)
{
  const auto* params = Ext<clap_plugin_params>(CLAP_EXT_PARAMS);
  struct Case
  {
    clap_id id;
    double value;
    const char* text;
  };
  // The last two rows check range handling on the way in: cutoff 5.0 clamps to the 18000 Hz top,
  // and shape 1.6 rounds to step 2, "band pass narrow".
  const Case cases[] = {
      {kLabels, 0.0, "off"},      {kShape, 1.0, "band pass wide"}, {kShape, 2.0, "band pass narrow"},
      {kCutoff, 1.0, "18000 Hz"}, {kCutoff, 0.5, "3190 Hz"},       {kResonance, std::sqrt(0.35), "0.35"},
      {kLimit, 1.0, "on"},        {kCutoff, 5.0, "18000 Hz"},      {kShape, 1.6, "band pass narrow"},
  };
  for (const Case& c : cases)
  {
    char buf[64];
    ASSERT_TRUE(params->value_to_text(mClap, c.id, c.value, buf, sizeof(buf))) << c.text;
    EXPECT_STREQ(buf, c.text);
  }

  // A 5-byte buffer holds four characters plus the terminator, so "band pass wide" comes back as
  // "band".
  char small[5];
  ASSERT_TRUE(params->value_to_text(mClap, kShape, 1.0, small, sizeof(small)));
  EXPECT_STREQ(small, "band") << "cut to the buffer, always terminated";
  char buf[64];
  // NaN, the unknown id 9, a null buffer and a zero size are all refused.
  EXPECT_FALSE(params->value_to_text(mClap, kCutoff, std::numeric_limits<double>::quiet_NaN(), buf, 64));
  EXPECT_FALSE(params->value_to_text(mClap, 9, 0.5, buf, 64));
  EXPECT_FALSE(params->value_to_text(mClap, kCutoff, 0.5, nullptr, 64));
  EXPECT_FALSE(params->value_to_text(mClap, kCutoff, 0.5, buf, 0));

  double v = -1.0;
  // The shown text "3190 Hz" is rounded: 3190.2 Hz maps back to 0.5 within 1e-5.
  ASSERT_TRUE(params->text_to_value(mClap, kCutoff, "3190.2 Hz", &v));
  EXPECT_NEAR(v, 0.5, 1e-5) << "continuous: the host gets the normalised value";
  // Stepped parameters take and return plain values, so "band pass narrow" gives 2.0, not a
  // normalised 1.0.
  ASSERT_TRUE(params->text_to_value(mClap, kShape, "band pass narrow", &v));
  EXPECT_EQ(v, 2.0);
  ASSERT_TRUE(params->text_to_value(mClap, kLimit, "off", &v));
  EXPECT_EQ(v, 0.0);
  v = -1.0;
  // Empty text, a word, "nan", an overflowing "1e999" and trailing content after a number are all
  // rejected.
  for (const char* bad : {"", "loud", "nan", "1e999", "12 34"})
    EXPECT_FALSE(params->text_to_value(mClap, kCutoff, bad, &v)) << bad;
  // A failed conversion must leave the output untouched.
  EXPECT_EQ(v, -1.0);
  EXPECT_FALSE(params->text_to_value(mClap, kCutoff, nullptr, &v));
  EXPECT_FALSE(params->text_to_value(mClap, kCutoff, "440", nullptr));
  EXPECT_FALSE(params->text_to_value(mClap, 5, "440", &v));
}

// The list holds two parameter events and a MIDI note-on, so the test can show that a flush
// applies only the parameter events.
TEST_F(ClapTest, FlushWhileInactiveSetsParamsAndSendsQueuedNotifications)
{
  const auto* params = Ext<clap_plugin_params>(CLAP_EXT_PARAMS);
  InputEvents in;
  OutputEvents out;
  in.AddParam(0, kCutoff, 0.5);
  in.AddParam(0, kLimit, 0.0);
  in.AddMidi(0, 0x90, 60, 1);
  // Before Init a flush is ignored and cutoff keeps its 18000 Hz default.
  params->flush(mClap, in.List(), out.List());
  EXPECT_EQ(mPlug->GetParam(kCutoff)->Value(), 18000.0) << "no flush before init";

  Init();
  // The UI edit is queued, and since nothing is processing, the plug-in asks the host for a flush.
  mPlug->SendParameterValueFromUI(kResonance, 0.5);
  EXPECT_EQ(mHost.flushRequests, 1) << "a user edit while the host does not process asks for a flush";
  // The log is cleared so that only the changes the flush applies are compared.
  mPlug->mLog.clear();

  params->flush(mClap, in.List(), out.List());
  EXPECT_NEAR(mPlug->GetParam(kCutoff)->Value(), 3190.2, 0.05);
  EXPECT_EQ(mPlug->GetParam(kLimit)->Value(), 0.0);
  // Ids 2 and 4 are cutoff and limit; the note-on in the same list leaves no entry.
  EXPECT_EQ(mPlug->mLog, (std::vector<std::string>{"param 2", "param 4"})) << "MIDI is not taken by a flush";
  // The flush also drains the queued UI edit, sending it to the host as one parameter-value event.
  ASSERT_EQ(out.events.size(), 1u);
  EXPECT_EQ(out.events[0].As<clap_event_param_value>().param_id, static_cast<clap_id>(kResonance));
  EXPECT_DOUBLE_EQ(out.events[0].As<clap_event_param_value>().value, 0.5);

  // Host changes reach the editor only on the timer tick, which delivers both of them.
  ASSERT_EQ(mPlug->mEditorValues.size(), 0u);
  const auto* timer = Ext<clap_plugin_timer_support>(CLAP_EXT_TIMER_SUPPORT);
  timer->on_timer(mClap, 7);
  EXPECT_EQ(mPlug->mEditorValues.size(), 2u) << "host changes made in a flush reach the editor on the tick";

  // Null lists and a null plugin must be tolerated without crashing.
  params->flush(mClap, nullptr, nullptr);
  params->flush(nullptr, in.List(), out.List());
}

TEST_F(ClapTest, StateSavesTheParamsThroughAStreamThatTakesAFewBytes)
{
  ASSERT_TRUE(mClap->init(mClap));
  mPlug->GetParam(kShape)->Set(2);
  const auto* state = Ext<clap_plugin_state>(CLAP_EXT_STATE);
  // Each write on this stream takes at most 3 bytes, so save must loop over partial writes for the
  // whole 40 bytes.
  OStream os(3);
  ASSERT_TRUE(state->save(mClap, &os.stream));
  // State is five doubles in plain units, here labels 0, shape 2, cutoff 18000 Hz, resonance 0.35
  // and limit 1.
  EXPECT_EQ(os.data, StateBytes({0.0, 2.0, 18000.0, 0.35, 1.0}));

  // This stream fails part way, and that failure must make save return false.
  OStream failing(3, 9);
  EXPECT_FALSE(state->save(mClap, &failing.stream));
  OStream stuck(0);
  EXPECT_FALSE(state->save(mClap, &stuck.stream)) << "a stream that takes nothing must not loop forever";
  EXPECT_FALSE(state->save(mClap, nullptr));
}

TEST_F(ClapTest, StateLoadRestoresReadsInPiecesAndAsksForARescan)
{
  ASSERT_TRUE(mClap->init(mClap));
  const auto* state = Ext<clap_plugin_state>(CLAP_EXT_STATE);
  // Reading 3 bytes at a time takes at least 14 reads for 40 bytes, which is why more than 10
  // calls are expected.
  IStream is(StateBytes({1.0, 1.2, 440.0, 0.5, 0.0}), 3);
  ASSERT_TRUE(state->load(mClap, &is.stream));
  EXPECT_GT(is.calls, 10u);
  // Shape 1.2 is stepped down to 1.0 on load; the other values pass through as stored.
  EXPECT_EQ(Values(), (std::vector<double>{1.0, 1.0, 440.0, 0.5, 0.0}));
  EXPECT_EQ(mPlug->mLog, (std::vector<std::string>{"param 0", "param 1", "param 2", "param 3", "param 4"}));
  // A successful load asks the host for exactly one rescan of values and text.
  EXPECT_EQ(mHost.rescans,
            std::vector<clap_param_rescan_flags>{CLAP_PARAM_RESCAN_VALUES | CLAP_PARAM_RESCAN_TEXT});
  ASSERT_EQ(mPlug->mEditorValues.size(), 5u) << "every value goes to the editor";

  // What was restored (stepped and clamped) is what is saved.
  OStream os(1000);
  ASSERT_TRUE(state->save(mClap, &os.stream));
  EXPECT_EQ(os.data, StateBytes({1.0, 1.0, 440.0, 0.5, 0.0}));
}

// Each case must fail and leave the values and the change log untouched, so load must check the
// whole state before applying any of it.
TEST_F(ClapTest, BadStatesChangeNothingAndFail)
{
  ASSERT_TRUE(mClap->init(mClap));
  const auto* state = Ext<clap_plugin_state>(CLAP_EXT_STATE);
  // Cutoff is set to a non-default value first so that a partial restore would show up in the
  // comparison.
  mPlug->GetParam(kCutoff)->Set(1234.0);
  const std::vector<double> before = Values();
  const std::vector<uint8_t> good = StateBytes({1.0, 1.0, 440.0, 0.5, 0.0});

  struct Case
  {
    const char* what;
    std::vector<uint8_t> bytes;
    // errorAt is the read position at which the stream reports an error, with -1 meaning none.
    // overRead makes the stream claim more bytes than were asked for.
    long long errorAt;
    bool overRead;
  };
  // Good state is 40 bytes, so these copies make the 39- and 41-byte cases; six doubles make 48.
  std::vector<uint8_t> shortBytes(good.begin(), good.end() - 1);
  std::vector<uint8_t> longBytes = good;
  longBytes.push_back(0);
  const std::vector<Case> cases = {
      {"empty", {}, -1, false},
      {"39 bytes", shortBytes, -1, false},
      {"41 bytes", longBytes, -1, false},
      {"48 bytes", StateBytes({1, 1, 440, 0.5, 0, 0}), -1, false},
      {"NaN", StateBytes({1, 1, std::numeric_limits<double>::quiet_NaN(), 0.5, 0}), -1, false},
      {"infinity", StateBytes({1, 1, 440, std::numeric_limits<double>::infinity(), 0}), -1, false},
      {"read error halfway", good, 20, false},
      {"read error at once", good, 0, false},
      {"stream claims more than asked", good, -1, true},
      {"more than the state bound", std::vector<uint8_t>(IPlugCLAP::kMaxStateBytes + 8, 0), -1, false},
  };
  for (const Case& c : cases)
  {
    IStream is(c.bytes, 4096, c.errorAt);
    is.overRead = c.overRead;
    mPlug->mLog.clear();
    EXPECT_FALSE(state->load(mClap, &is.stream)) << c.what;
    EXPECT_EQ(Values(), before) << c.what;
    EXPECT_TRUE(mPlug->mLog.empty()) << c.what;
  }
  // None of the failed loads may request a rescan.
  EXPECT_TRUE(mHost.rescans.empty());
  EXPECT_FALSE(state->load(mClap, nullptr));
  // A stream with a null read function is refused before any call through it.
  clap_istream noRead{nullptr, nullptr};
  EXPECT_FALSE(state->load(mClap, &noRead));
}

TEST_F(ClapTest, AudioPortsFollowTheSelectedLayout)
{
  const auto* ports = Ext<clap_plugin_audio_ports>(CLAP_EXT_AUDIO_PORTS);
  const auto* configs = Ext<clap_plugin_audio_ports_config>(CLAP_EXT_AUDIO_PORTS_CONFIG);
  ASSERT_EQ(configs->count(mClap), 2u);
  // Config 1 is "2-2", stereo, and is selected by default.
  EXPECT_EQ(mPlug->GetCurrentIOConfig(), 1) << "stereo by default";

  const struct
  {
    uint32_t channels;
    const char* name;
    const char* type;
  } layouts[] = {{1, "1-1", CLAP_PORT_MONO}, {2, "2-2", CLAP_PORT_STEREO}};
  for (uint32_t i = 0; i < 2; ++i)
  {
    clap_audio_ports_config config;
    ASSERT_TRUE(configs->get(mClap, i, &config));
    EXPECT_EQ(config.id, i);
    EXPECT_STREQ(config.name, layouts[i].name);
    EXPECT_EQ(config.input_port_count, 1u);
    EXPECT_EQ(config.output_port_count, 1u);
    EXPECT_TRUE(config.has_main_input);
    EXPECT_TRUE(config.has_main_output);
    EXPECT_EQ(config.main_input_channel_count, layouts[i].channels);
    EXPECT_EQ(config.main_output_channel_count, layouts[i].channels);
    EXPECT_STREQ(config.main_input_port_type, layouts[i].type);
    EXPECT_STREQ(config.main_output_port_type, layouts[i].type);
  }
  clap_audio_ports_config config;
  EXPECT_FALSE(configs->get(mClap, 2, &config));

  // Stereo is selected first and mono last, so the final layout is config 0, which the check after
  // activate relies on.
  for (uint32_t selected : {1u, 0u})
  {
    ASSERT_TRUE(configs->select(mClap, selected));
    for (bool isInput : {true, false})
    {
      ASSERT_EQ(ports->count(mClap, isInput), 1u);
      clap_audio_port_info info;
      ASSERT_TRUE(ports->get(mClap, 0, isInput, &info));
      EXPECT_EQ(info.id, 0u);
      EXPECT_STREQ(info.name, isInput ? "Audio Input" : "Audio Output");
      EXPECT_EQ(info.channel_count, layouts[selected].channels);
      EXPECT_STREQ(info.port_type, layouts[selected].type);
      EXPECT_EQ(info.flags, CLAP_AUDIO_PORT_IS_MAIN | CLAP_AUDIO_PORT_SUPPORTS_64BITS);
      EXPECT_EQ(info.in_place_pair, 0u);
      // Each direction has one port, so index 1 is refused.
      EXPECT_FALSE(ports->get(mClap, 1, isInput, &info));
    }
  }

  EXPECT_FALSE(configs->select(mClap, 2));
  EXPECT_FALSE(configs->select(mClap, CLAP_INVALID_ID));
  ASSERT_TRUE(mClap->init(mClap));
  ASSERT_TRUE(mClap->activate(mClap, 48000.0, 1, 64));
  // Once activated, select is refused and the last selection made before activate, mono, stays in
  // place.
  EXPECT_FALSE(configs->select(mClap, 1)) << "only while inactive";
  EXPECT_EQ(mPlug->GetCurrentIOConfig(), 0);
}

TEST_F(ClapTest, NotePortsLatencyAndTail)
{
  const auto* notes = Ext<clap_plugin_note_ports>(CLAP_EXT_NOTE_PORTS);
  for (bool isInput : {true, false})
  {
    ASSERT_EQ(notes->count(mClap, isInput), 1u);
    clap_note_port_info info;
    ASSERT_TRUE(notes->get(mClap, 0, isInput, &info));
    EXPECT_STREQ(info.name, isInput ? "MIDI Input" : "MIDI Output");
    EXPECT_EQ(info.supported_dialects, CLAP_NOTE_DIALECT_MIDI);
    EXPECT_EQ(info.preferred_dialect, CLAP_NOTE_DIALECT_MIDI);
    EXPECT_FALSE(notes->get(mClap, 1, isInput, &info));
    EXPECT_FALSE(notes->get(mClap, 0, isInput, nullptr));
  }
  // Latency and tail are both reported as 0 samples.
  EXPECT_EQ(Ext<clap_plugin_latency>(CLAP_EXT_LATENCY)->get(mClap), 0u);
  EXPECT_EQ(Ext<clap_plugin_tail>(CLAP_EXT_TAIL)->get(mClap), 0u);
}

TEST_F(ClapTest, PresetLoadTakesADecimalSlotOfThePlugin)
{
  ASSERT_TRUE(mClap->init(mClap));
  // Slot 2 is filled by hand as an initialised preset whose chunk holds the five plain values in
  // parameter order.
  IPreset* slot = mPlug->GetPreset(2);
  slot->mInitialized = true;
  slot->mName.Set("Bright");
  double values[5] = {1.0, 2.0, 5000.0, 0.9, 0.0};
  for (double v : values)
    slot->mChunk.Put(&v);
  const auto* presets = Ext<clap_plugin_preset_load>(CLAP_EXT_PRESET_LOAD);

  const uint32_t plugin = CLAP_PRESET_DISCOVERY_LOCATION_PLUGIN;
  struct Bad
  {
    uint32_t kind;
    const char* location;
    const char* key;
  };
  // Only the exact decimal text of slot 2, with kind PLUGIN and a null location, may load. Other
  // slots, a leading zero or sign, trailing space, a negative or empty key, non-digits, an
  // overflowing number, a file location or a file kind are refused.
  const Bad bad[] = {
      {plugin, nullptr, "0"},
      {plugin, nullptr, "3"},
      {plugin, nullptr, "02"},
      {plugin, nullptr, "+2"},
      {plugin, nullptr, "2 "},
      {plugin, nullptr, "-1"},
      {plugin, nullptr, ""},
      {plugin, nullptr, "x"},
      {plugin, nullptr, "99999999999"},
      {plugin, "/tmp/x", "2"},
      {CLAP_PRESET_DISCOVERY_LOCATION_FILE, nullptr, "2"},
  };
  for (const Bad& b : bad)
    EXPECT_FALSE(presets->from_location(mClap, b.kind, b.location, b.key)) << b.key;
  EXPECT_FALSE(presets->from_location(mClap, plugin, nullptr, nullptr));
  // Every refusal, including the null key, reports "Unknown factory preset" to the host with the
  // key, giving 11 + 1 = 12 errors.
  ASSERT_EQ(mHost.presetErrors.size(), std::size(bad) + 1);
  for (const auto& e : mHost.presetErrors)
    EXPECT_EQ(e.second, "Unknown factory preset");
  EXPECT_EQ(mHost.presetErrors[0].first, "0");
  // The failures leave cutoff at its default and request no rescan.
  EXPECT_EQ(mPlug->GetParam(kCutoff)->Value(), 18000.0);
  EXPECT_TRUE(mHost.rescans.empty());

  mPlug->mLog.clear();
  // A successful load applies all five values, logs five changes, requests one rescan and tells
  // the host that key "2" was loaded.
  ASSERT_TRUE(presets->from_location(mClap, plugin, nullptr, "2"));
  EXPECT_EQ(Values(), (std::vector<double>{1.0, 2.0, 5000.0, 0.9, 0.0}));
  EXPECT_EQ(mPlug->mLog.size(), 5u);
  EXPECT_EQ(mHost.rescans.size(), 1u);
  EXPECT_EQ(mHost.presetsLoaded, std::vector<std::string>{"2"});
}

// With get_extension null, the host offers nothing, yet init, a UI edit and a state load must
// still succeed; only the preset load of slot "7" fails.
TEST_F(ClapTest, HostWithoutExtensionsStillWorks)
{
  mHost.offerParams = false;
  mHost.offerTimer = false;
  mHost.offerPresetLoad = false;
  mHost.host.get_extension = nullptr;
  ASSERT_TRUE(mClap->init(mClap));
  mPlug->SendParameterValueFromUI(kShape, 1.0);
  const auto* state = Ext<clap_plugin_state>(CLAP_EXT_STATE);
  IStream is(StateBytes({0, 1, 100, 0.1, 1}));
  EXPECT_TRUE(state->load(mClap, &is.stream));
  EXPECT_FALSE(Ext<clap_plugin_preset_load>(CLAP_EXT_PRESET_LOAD)
                   ->from_location(mClap, CLAP_PRESET_DISCOVERY_LOCATION_PLUGIN, nullptr, "7"));
}

TEST(ClapInit, RefusesAnInstanceWithoutHost)
{
  // With a null host pointer in InstanceInfo, init must refuse the instance.
  ClapTestPlug* plug = new ClapTestPlug(InstanceInfo{&kDesc, nullptr, false});
  const clap_plugin* clap = plug->GetClapPlugin();
  EXPECT_FALSE(clap->init(clap));
  clap->destroy(clap);
}
