// A careless host, through the built bundle and raw calls: calls in the wrong order or state, null and
// foreign arguments, unknown ids and malformed process records. Each is refused or survived, and leaves the
// instance sounding like a new one.
#include "BundleSupport.h"

#include <cstring>
#include <functional>
#include <limits>

namespace
{

using namespace qfhost;
using namespace qfrel;

// The rate and maximum block length used for the reference render and for most activations below.
constexpr double kRate = 48000.0;
constexpr uint32_t kMaxFrames = 256;

// Activates, starts and renders a few blocks of the test signal; answers every output sample.
std::vector<double> Render(const clap_plugin* plugin)
{
  // Activates with a minimum of 1 frame. A refusal yields an empty vector, which ExpectUntouched
  // reports as a size mismatch. The plug-in is left active and processing.
  if (!plugin->activate(plugin, kRate, 1, kMaxFrames) || !plugin->start_processing(plugin)) return {};
  std::vector<double> all;
  Block block(2, kMaxFrames);
  // 4 blocks × 2 channels × 256 frames gives 2048 samples.
  for (uint64_t b = 0; b < 4; ++b)
  {
    for (uint32_t c = 0; c < 2; ++c)
      for (uint32_t i = 0; i < kMaxFrames; ++i)
        block.in.Set(c, i, TestSignal(c, b * kMaxFrames + i));
    if (block.Run(plugin) != CLAP_PROCESS_CONTINUE) return {};
    const std::vector<double> out = block.Output();
    // Block::Output is channel-major, so the result reads block 0 channel 0, block 0 channel 1,
    // block 1 channel 0, and so on.
    all.insert(all.end(), out.begin(), out.end());
  }
  return all;
}

// Fixture whose SetUp renders one fresh instance as the reference that every misused instance must
// match.
class HostMisuse : public BundleTest
{
protected:
  void SetUp() override
  {
    BundleTest::SetUp();
    // A failed ASSERT in the base SetUp only returns from that function, and mLibrary may then be
    // unset, so stop here.
    if (HasFatalFailure()) return;
    // The reference instance is destroyed when SetUp returns, after rendering in the active,
    // processing state.
    RawPlugin fresh(*mLibrary);
    mReference = Render(fresh.Get());
    ASSERT_FALSE(mReference.empty());
  }

  // The plug-in (initialised and inactive) renders exactly as a new instance does.
  void ExpectUntouched(const clap_plugin* plugin)
  {
    // Render activates the instance, so the plug-in must arrive initialised and inactive. A
    // leftover activation makes got empty.
    const std::vector<double> got = Render(plugin);
    ASSERT_EQ(got.size(), mReference.size()) << "the plug-in no longer activates or processes";
    for (size_t i = 0; i < got.size(); ++i)
      ASSERT_EQ(got[i], mReference[i]) << "sample " << i;
  }

  std::vector<double> mReference;
};

// One lifecycle misuse. Its name becomes the test name through PrintTo and the name generator.
struct Misuse
{
  const char* name;
  bool init; // whether the plug-in is initialised before the misuse
  std::function<void(const clap_plugin*)> calls;
};

void PrintTo(const Misuse& value, std::ostream* os)
{
  *os << value.name;
}

// Each misuse must leave the instance initialised and inactive, because ExpectUntouched activates
// it afterwards.
const Misuse kLifecycleMisuses[] = {
    {"ActivateBeforeInit", false,
     [](const clap_plugin* p)
     {
       // Before init, every call is expected to be refused or ignored. The final init must then
       // succeed so the instance can still be compared.
       EXPECT_FALSE(p->activate(p, kRate, 1, kMaxFrames));
       EXPECT_FALSE(p->start_processing(p));
       Block block(2, 64);
       EXPECT_EQ(block.Run(p), CLAP_PROCESS_ERROR);
       p->reset(p);
       p->stop_processing(p);
       p->deactivate(p);
       EXPECT_TRUE(p->init(p));
     }},
    {"InitTwice", true, [](const clap_plugin* p) { EXPECT_FALSE(p->init(p)); }},
    {"ActivateTwice", true,
     [](const clap_plugin* p)
     {
       ASSERT_TRUE(p->activate(p, kRate, 1, kMaxFrames));
       // A second activate is refused whether its settings differ or match.
       EXPECT_FALSE(p->activate(p, 96000.0, 1, 4096));
       EXPECT_FALSE(p->activate(p, kRate, 1, kMaxFrames));
       p->deactivate(p);
     }},
    {"DeactivateWhileInactive", true,
     [](const clap_plugin* p)
     {
       // Deactivating while inactive is a no-op. The later 96 kHz, 32-frame activation must leave
       // nothing that changes the 48 kHz reference render.
       p->deactivate(p);
       ASSERT_TRUE(p->activate(p, 96000.0, 1, 32));
       p->deactivate(p);
       p->deactivate(p);
     }},
    {"ResetWhileInactive", true,
     [](const clap_plugin* p)
     {
       // Reset is called both before any activation and after a deactivation.
       p->reset(p);
       ASSERT_TRUE(p->activate(p, 22050.0, 1, 16));
       p->deactivate(p);
       p->reset(p);
     }},
    {"ProcessingCallsWhileInactive", true,
     [](const clap_plugin* p)
     {
       // start_processing needs an active instance. stop_processing is ignored, and process
       // reports an error.
       EXPECT_FALSE(p->start_processing(p));
       p->stop_processing(p);
       Block block(2, 64);
       EXPECT_EQ(block.Run(p), CLAP_PROCESS_ERROR);
     }},
    {"StartAndStopTwice", true,
     [](const clap_plugin* p)
     {
       ASSERT_TRUE(p->activate(p, kRate, 1, kMaxFrames));
       EXPECT_TRUE(p->start_processing(p));
       // A second start while processing is refused. After two stops the instance is still active,
       // but process is refused.
       EXPECT_FALSE(p->start_processing(p));
       p->stop_processing(p);
       p->stop_processing(p);
       Block block(2, 64);
       EXPECT_EQ(block.Run(p), CLAP_PROCESS_ERROR) << "processing after stop_processing";
       p->deactivate(p);
     }},
    {"ProcessAfterDeactivate", true,
     [](const clap_plugin* p)
     {
       ASSERT_TRUE(p->activate(p, kRate, 1, kMaxFrames));
       ASSERT_TRUE(p->start_processing(p));
       // Deactivate comes without stop_processing, so deactivation alone must end processing as
       // well.
       p->deactivate(p);
       Block block(2, 64);
       EXPECT_EQ(block.Run(p), CLAP_PROCESS_ERROR);
     }},
    {"ImpossibleActivationSettings", true,
     [](const clap_plugin* p)
     {
       const double nan = std::numeric_limits<double>::quiet_NaN();
       const double inf = std::numeric_limits<double>::infinity();
       // Rates of zero, negative, NaN, infinite, 1e12 and 0.5 Hz, and a maximum of zero frames.
       // Each activate must return false, and normal activation must still work afterwards.
       const std::pair<double, uint32_t> settings[] = {{0.0, 256},   {-48000.0, 256}, {nan, 256},
                                                       {inf, 256},   {-inf, 256},     {1e12, 256},
                                                       {48000.0, 0}, {0.5, 256}};
       for (const auto& [rate, maxFrames] : settings)
         EXPECT_FALSE(p->activate(p, rate, 1, maxFrames)) << rate << " Hz, " << maxFrames << " frames";
     }},
};

class LifecycleMisuse : public HostMisuse, public ::testing::WithParamInterface<Misuse>
{
};

TEST_P(LifecycleMisuse, IsRefusedAndLeavesNoTrace)
{
  // With init false, the instance is only created; that misuse ends with its own init call.
  RawPlugin plugin(*mLibrary, GetParam().init);
  GetParam().calls(plugin.Get());
  ExpectUntouched(plugin.Get());
}

INSTANTIATE_TEST_SUITE_P(HostMisuse, LifecycleMisuse, ::testing::ValuesIn(kLifecycleMisuses),
                         [](const ::testing::TestParamInfo<Misuse>& info) { return info.param.name; });

// Destroy is legal at any point after creation (the plug-in tidies up itself): the timer goes back to the
// host and, under the sanitizers, nothing leaks.
TEST_F(HostMisuse, DestroyInAnyState)
{
  // States in lifecycle order, each going one step further than the one before. Blocks are run
  // only in the last state.
  const struct
  {
    const char* state;
    bool init;
    bool activate;
    bool start;
    int blocks;
  } states[] = {{"created", false, false, false, 0},
                {"initialised", true, false, false, 0},
                {"active", true, true, false, 0},
                {"processing", true, true, true, 0},
                {"after blocks", true, true, true, 3}};
  for (const auto& s : states)
  {
    SCOPED_TRACE(s.state);
    RawPlugin plugin(*mLibrary, s.init);
    // Creation registers no timer. init leaves a main-thread callback pending, and running it
    // registers exactly one timer; an uninitialised instance gets none.
    EXPECT_TRUE(plugin.Host().Timers().empty()) << "registered on the main-thread callback";
    EXPECT_EQ(plugin.Host().CallbackPending(), s.init);
    // Called even when nothing is pending, the uninitialised case.
    plugin.Host().RunPendingCallback();
    EXPECT_EQ(plugin.Host().Timers().size(), s.init ? 1u : 0u);
    if (s.activate)
    {
      ASSERT_TRUE(plugin->activate(plugin.Get(), kRate, 1, kMaxFrames));
    }
    if (s.start)
    {
      ASSERT_TRUE(plugin->start_processing(plugin.Get()));
    }
    Block block(2, kMaxFrames);
    for (int b = 0; b < s.blocks; ++b)
      ASSERT_EQ(block.Run(plugin.Get()), CLAP_PROCESS_CONTINUE);
    // RawPlugin::Destroy detaches the host before destroying, and the timer list must then be
    // empty in every state.
    plugin.Destroy();
    EXPECT_TRUE(plugin.Host().Timers().empty());
  }
}

TEST_F(HostMisuse, UnknownExtensionIdsAnswerNull)
{
  RawPlugin plugin(*mLibrary);
  // A 5000-character id to exercise long strings.
  const std::string longId(5000, 'x');
  // Near misses of the params id (trailing space, upper case, truncated), older drafts, extensions
  // the plug-in does not offer, the empty string and null.
  const char* unknown[] = {"",
                           "clap.gui.x11",
                           CLAP_EXT_RENDER,
                           CLAP_EXT_LOG,
                           CLAP_EXT_THREAD_CHECK,
                           "clap.params.draft",
                           "clap.param-indication/4",
                           "clap.state-context/2",
                           "clap.voice-info",
                           "clap.note-name",
                           "clap.thread-pool",
                           "clap.params ",
                           "CLAP.PARAMS",
                           "clap.param",
                           longId.c_str(),
                           nullptr};
  for (const char* id : unknown)
    EXPECT_EQ(plugin->get_extension(plugin.Get(), id), nullptr) << (id ? id : "(null)");
  // Known ids must still resolve, so the nulls above do not come from a get_extension that answers
  // nothing.
  for (const char* id : {CLAP_EXT_PARAMS, CLAP_EXT_GUI, CLAP_EXT_POSIX_FD_SUPPORT})
    EXPECT_NE(plugin->get_extension(plugin.Get(), id), nullptr) << id;
  ExpectUntouched(plugin.Get());
}

// Every entry point and extension function, handed a plug-in record that is not a live instance of ours:
// null, a copy of the real record at another address, and a record without plug-in data.
TEST_F(HostMisuse, ForeignPluginRecordsAreRefused)
{
  RawPlugin plugin(*mLibrary);
  const clap_plugin* real = plugin.Get();
  const auto* params = plugin.Ext<clap_plugin_params>(CLAP_EXT_PARAMS);
  const auto* state = plugin.Ext<clap_plugin_state>(CLAP_EXT_STATE);
  const auto* ports = plugin.Ext<clap_plugin_audio_ports>(CLAP_EXT_AUDIO_PORTS);
  const auto* configs = plugin.Ext<clap_plugin_audio_ports_config>(CLAP_EXT_AUDIO_PORTS_CONFIG);
  const auto* notes = plugin.Ext<clap_plugin_note_ports>(CLAP_EXT_NOTE_PORTS);
  const auto* latency = plugin.Ext<clap_plugin_latency>(CLAP_EXT_LATENCY);
  const auto* tail = plugin.Ext<clap_plugin_tail>(CLAP_EXT_TAIL);
  const auto* presets = plugin.Ext<clap_plugin_preset_load>(CLAP_EXT_PRESET_LOAD);
  const auto* timer = plugin.Ext<clap_plugin_timer_support>(CLAP_EXT_TIMER_SUPPORT);
  ASSERT_TRUE(params && state && ports && configs && notes && latency && tail && presets && timer);

  // The copy keeps the real plugin_data but sits at another address. noData keeps the functions
  // but has no data.
  clap_plugin copy = *real;
  clap_plugin noData = *real;
  noData.plugin_data = nullptr;
  const clap_plugin* foreign[] = {nullptr, &copy, &noData};
  // Running the pending callback registers the timer, so on_timer below gets a live id. at(0)
  // throws if no timer was registered.
  plugin.Host().RunPendingCallback();
  const clap_id timerId = plugin.Host().Timers().at(0).id;

  for (const clap_plugin* p : foreign)
  {
    SCOPED_TRACE(p == nullptr ? "null" : (p == &copy ? "copy" : "no plug-in data"));
    // The functions come from the real record, but each receives the foreign record p.
    EXPECT_FALSE(real->init(p));
    EXPECT_FALSE(real->activate(p, kRate, 1, kMaxFrames));
    EXPECT_FALSE(real->start_processing(p));
    Block block(2, 64);
    EXPECT_EQ(real->process(p, &block.process), CLAP_PROCESS_ERROR);
    EXPECT_EQ(real->get_extension(p, CLAP_EXT_PARAMS), nullptr);
    real->stop_processing(p);
    real->reset(p);
    real->deactivate(p);
    real->on_main_thread(p);

    clap_param_info info{};
    double value = 0.0;
    char text[64] = {};
    EXPECT_EQ(params->count(p), 0u);
    EXPECT_FALSE(params->get_info(p, 0, &info));
    EXPECT_FALSE(params->get_value(p, 0, &value));
    EXPECT_FALSE(params->value_to_text(p, 0, 0.5, text, sizeof text));
    EXPECT_FALSE(params->text_to_value(p, 0, "on", &value));
    InputEventList in;
    in.AddParamValue(0, 1, 2.0);
    OutputEventList out;
    // flush returns nothing, so this only checks that the call is survived.
    params->flush(p, in.List(), out.List());

    MemoryOStream os;
    // A stream of 40 zero bytes.
    MemoryIStream is(std::vector<uint8_t>(40, 0));
    EXPECT_FALSE(state->save(p, os.Stream()));
    EXPECT_FALSE(state->load(p, is.Stream()));

    clap_audio_port_info port{};
    clap_audio_ports_config config{};
    clap_note_port_info note{};
    EXPECT_EQ(ports->count(p, true), 0u);
    EXPECT_FALSE(ports->get(p, 0, false, &port));
    EXPECT_EQ(configs->count(p), 0u);
    EXPECT_FALSE(configs->get(p, 0, &config));
    EXPECT_FALSE(configs->select(p, 0));
    EXPECT_EQ(notes->count(p, true), 0u);
    EXPECT_FALSE(notes->get(p, 0, true, &note));
    EXPECT_EQ(latency->get(p), 0u);
    EXPECT_EQ(tail->get(p), 0u);
    EXPECT_FALSE(presets->from_location(p, CLAP_PRESET_DISCOVERY_LOCATION_PLUGIN, nullptr, "0"));
    timer->on_timer(p, timerId);
    // Destroy is called once for each foreign record. ExpectUntouched then proves the real
    // instance survived all three.
    real->destroy(p);
  }
  ExpectUntouched(real);
}

// Null out-parameters, buffers, texts, streams and event lists.
TEST_F(HostMisuse, NullArgumentsAreRefused)
{
  RawPlugin plugin(*mLibrary);
  const clap_plugin* p = plugin.Get();
  const auto* params = plugin.Ext<clap_plugin_params>(CLAP_EXT_PARAMS);
  const auto* state = plugin.Ext<clap_plugin_state>(CLAP_EXT_STATE);
  const auto* ports = plugin.Ext<clap_plugin_audio_ports>(CLAP_EXT_AUDIO_PORTS);
  const auto* configs = plugin.Ext<clap_plugin_audio_ports_config>(CLAP_EXT_AUDIO_PORTS_CONFIG);
  const auto* notes = plugin.Ext<clap_plugin_note_ports>(CLAP_EXT_NOTE_PORTS);
  const auto* presets = plugin.Ext<clap_plugin_preset_load>(CLAP_EXT_PRESET_LOAD);
  const auto* timer = plugin.Ext<clap_plugin_timer_support>(CLAP_EXT_TIMER_SUPPORT);

  double value = 0.0;
  // Left uninitialised; it is only passed with a capacity of zero.
  char text[32];
  EXPECT_FALSE(params->get_info(p, 0, nullptr));
  EXPECT_FALSE(params->get_value(p, 0, nullptr));
  EXPECT_FALSE(params->value_to_text(p, 0, 0.0, nullptr, 32));
  // A real buffer with a capacity of zero.
  EXPECT_FALSE(params->value_to_text(p, 0, 0.0, text, 0));
  EXPECT_FALSE(params->text_to_value(p, 0, nullptr, &value));
  EXPECT_FALSE(params->text_to_value(p, 0, "on", nullptr));
  params->flush(p, nullptr, nullptr);
  // Event lists whose function pointers are all null.
  const clap_input_events noFunctions{nullptr, nullptr, nullptr};
  const clap_output_events noPush{nullptr, nullptr};
  params->flush(p, &noFunctions, &noPush);

  EXPECT_FALSE(state->save(p, nullptr));
  EXPECT_FALSE(state->load(p, nullptr));
  // Streams whose read and write functions are null.
  const clap_ostream noWrite{nullptr, nullptr};
  const clap_istream noRead{nullptr, nullptr};
  EXPECT_FALSE(state->save(p, &noWrite));
  EXPECT_FALSE(state->load(p, &noRead));

  EXPECT_FALSE(ports->get(p, 0, true, nullptr));
  EXPECT_FALSE(configs->get(p, 0, nullptr));
  EXPECT_FALSE(notes->get(p, 0, true, nullptr));
  EXPECT_FALSE(presets->from_location(p, CLAP_PRESET_DISCOVERY_LOCATION_PLUGIN, nullptr, nullptr));
  // A file-kind location given a null location string.
  EXPECT_FALSE(presets->from_location(p, CLAP_PRESET_DISCOVERY_LOCATION_FILE, nullptr, "0"));
  // An invalid timer id is expected to be ignored.
  timer->on_timer(p, CLAP_INVALID_ID);
  // None of these calls may make the plug-in ask the host to rescan parameters.
  EXPECT_EQ(plugin.Host().Calls().paramRescans.size(), 0u);
  ExpectUntouched(p);
}

// Process records a host should never hand over, on an active instance in stereo.
struct BadRecord
{
  const char* name;
  // Changes the copied process record, the block's port records, or both. Port changes also reach
  // the copy, because it points at the same records.
  std::function<void(Block&, clap_process&)> spoil;
};

void PrintTo(const BadRecord& value, std::ostream* os)
{
  *os << value.name;
}

// A list that reports 5 events but returns null for each one.
clap_input_events gNullGetEvents{nullptr, [](const clap_input_events*) -> uint32_t { return 5; },
                                 [](const clap_input_events*, uint32_t) -> const clap_event_header*
                                 { return nullptr; }};
clap_input_events gNoFunctionEvents{nullptr, nullptr, nullptr};
clap_output_events gNoPushEvents{nullptr, nullptr};

// Each record must be survived with CLAP_PROCESS_CONTINUE and with every output sample left finite
// and within the ceiling.
const BadRecord kBadRecords[] = {
    {"NoAudioPorts",
     [](Block&, clap_process& p)
     {
       p.audio_inputs = nullptr;
       p.audio_outputs = nullptr;
       // Null port arrays with matching counts of zero.
       p.audio_inputs_count = p.audio_outputs_count = 0;
     }},
    {"CountsWithoutArrays",
     [](Block&, clap_process& p)
     {
       // The counts stay 1 while the arrays are null.
       p.audio_inputs = nullptr;
       p.audio_outputs = nullptr;
     }},
    {"InputOnly",
     [](Block&, clap_process& p)
     {
       p.audio_outputs = nullptr;
       p.audio_outputs_count = 0;
     }},
    {"OutputOnly",
     [](Block&, clap_process& p)
     {
       p.audio_inputs = nullptr;
       p.audio_inputs_count = 0;
     }},
    {"NoChannelArrays",
     [](Block& b, clap_process&)
     {
       // Both ports keep a channel count of 2 but lose their 64-bit channel arrays.
       b.in.Record().data64 = nullptr;
       b.out.Record().data64 = nullptr;
     }},
    {"ZeroChannels",
     [](Block& b, clap_process&)
     {
       b.in.Record().channel_count = 0;
       b.out.Record().channel_count = 0;
     }},
    {"NullFirstChannel",
     [](Block& b, clap_process&)
     {
       // Static, because the arrays must outlive the lambda: process reads them after spoil
       // returns.
       static double* in[2];
       static double* out[2];
       in[0] = nullptr, in[1] = b.in.Data64(1);
       out[0] = nullptr, out[1] = b.out.Data64(1);
       b.in.Record().data64 = in;
       b.out.Record().data64 = out;
     }},
    {"NullEventLists",
     [](Block&, clap_process& p)
     {
       p.in_events = nullptr;
       p.out_events = nullptr;
     }},
    {"EventListsWithoutFunctions",
     [](Block&, clap_process& p)
     {
       p.in_events = &gNoFunctionEvents;
       p.out_events = &gNoPushEvents;
     }},
    {"EventListAnswersNull", [](Block&, clap_process& p) { p.in_events = &gNullGetEvents; }},
    {"ZeroFrames", [](Block&, clap_process& p) { p.frames_count = 0; }},
    {"InPlace", [](Block& b, clap_process& p) { p.audio_inputs = &b.out.Record(); }},
};

class MalformedProcess : public HostMisuse, public ::testing::WithParamInterface<BadRecord>
{
};

TEST_P(MalformedProcess, IsSurvivedAndTheOutputStaysClean)
{
  RawPlugin plugin(*mLibrary);
  const clap_plugin* p = plugin.Get();
  ASSERT_TRUE(p->activate(p, kRate, 1, kMaxFrames));
  ASSERT_TRUE(p->start_processing(p));
  Block block(2, kMaxFrames);
  for (uint32_t c = 0; c < 2; ++c)
    for (uint32_t i = 0; i < kMaxFrames; ++i)
      block.in.Set(c, i, TestSignal(c, i)), block.out.Set(c, i, TestSignal(c, i));
  // A note-on at frame 3 and a parameter event at frame 9, so that malformed records are also met
  // with events to handle.
  block.events.AddMidi(3, 0, 0x90, 60, 100);
  block.events.AddParamValue(9, 1, 2.0);
  // A copy, so spoiling never touches block.process itself.
  clap_process process = block.process;
  GetParam().spoil(block, process);
  EXPECT_EQ(p->process(p, &process), CLAP_PROCESS_CONTINUE);
  for (uint32_t c = 0; c < 2; ++c)
    for (uint32_t i = 0; i < kMaxFrames; ++i)
      ASSERT_TRUE(WithinCeiling(block.out.Get(c, i), true)) << "channel " << c << ", sample " << i;

  // A sound block afterwards still processes.
  Block next(2, kMaxFrames);
  // A fresh, well-formed block with constant input 0.25.
  next.in.Fill(0.25);
  EXPECT_EQ(next.Run(p), CLAP_PROCESS_CONTINUE);
  for (double y : next.Output())
    ASSERT_TRUE(WithinCeiling(y, true));
}

INSTANTIATE_TEST_SUITE_P(HostMisuse, MalformedProcess, ::testing::ValuesIn(kBadRecords),
                         [](const ::testing::TestParamInfo<BadRecord>& info) { return info.param.name; });

TEST_F(HostMisuse, NullProcessRecordIsAnError)
{
  RawPlugin plugin(*mLibrary);
  ASSERT_TRUE(plugin->activate(plugin.Get(), kRate, 1, kMaxFrames));
  ASSERT_TRUE(plugin->start_processing(plugin.Get()));
  EXPECT_EQ(plugin->process(plugin.Get(), nullptr), CLAP_PROCESS_ERROR);
}

// More host channels than the layout has: the extra output channels are silenced, never left as they were.
TEST_F(HostMisuse, ExtraHostChannelsAreSilenced)
{
  RawPlugin plugin(*mLibrary);
  ASSERT_TRUE(plugin->activate(plugin.Get(), kRate, 1, kMaxFrames));
  ASSERT_TRUE(plugin->start_processing(plugin.Get()));
  for (SampleSize size : {SampleSize::k32, SampleSize::k64})
  {
    // 8 host channels against a stereo layout. The output is prefilled with 7.0, far above the
    // ceiling, so any extra channel left untouched shows.
    Block block(8, kMaxFrames, size);
    block.in.Fill(0.3);
    block.out.Fill(7.0);
    ASSERT_EQ(block.Run(plugin.Get()), CLAP_PROCESS_CONTINUE);
    for (uint32_t c = 2; c < 8; ++c)
      for (uint32_t i = 0; i < kMaxFrames; ++i)
        ASSERT_EQ(block.out.Get(c, i), 0.0) << "channel " << c;
  }
}

// A host block longer than the activated maximum is processed in pieces rather than overrunning.
TEST_F(HostMisuse, BlocksLongerThanTheMaximumAreProcessedInPieces)
{
  RawPlugin plugin(*mLibrary);
  // A maximum of 64 frames against a 1000-frame block: 15 pieces of 64 and one of 40.
  ASSERT_TRUE(plugin->activate(plugin.Get(), kRate, 1, 64));
  ASSERT_TRUE(plugin->start_processing(plugin.Get()));
  Block block(2, 1000);
  for (uint32_t i = 0; i < 1000; ++i)
    block.in.Set(0, i, TestSignal(0, i)), block.in.Set(1, i, TestSignal(1, i));
  // The event sits on the last frame, which falls in the final 40-frame piece.
  block.events.AddMidi(999, 0, 0xB0, 74, 3);
  ASSERT_EQ(block.Run(plugin.Get()), CLAP_PROCESS_CONTINUE);
  for (double y : block.Output())
    ASSERT_TRUE(WithinCeiling(y, true));
  bool passedThrough = false;
  // The passed-through event must carry time 999, relative to the whole host block, and controller
  // 74.
  for (size_t i = 0; i < block.outEvents.Size(); ++i)
    if (const auto* midi = block.outEvents.As<clap_event_midi>(i, CLAP_EVENT_MIDI))
      passedThrough = passedThrough || (midi->header.time == 999 && midi->data[1] == 74);
  EXPECT_TRUE(passedThrough);
}

// A host record with every optional field null, and one whose extensions have null functions.
TEST_F(HostMisuse, SparseHostRecordsAreServed)
{
  // Static, so the captureless lambda can return their addresses. Value-initialised, so every
  // function pointer in them is null.
  static const clap_host_params nullParams{};
  static const clap_host_timer_support nullTimers{};
  static const clap_host_preset_load nullPresetLoad{};
  // Every field after the version is null, including get_extension.
  const clap_host bare{CLAP_VERSION, nullptr, nullptr, nullptr, nullptr,
                       nullptr,      nullptr, nullptr, nullptr, nullptr};
  clap_host hollow = bare;
  // A captureless lambda, so it converts to the plain function pointer clap_host expects.
  hollow.get_extension = [](const clap_host*, const char* id) -> const void*
  {
    if (std::strcmp(id, CLAP_EXT_PARAMS) == 0) return &nullParams;
    if (std::strcmp(id, CLAP_EXT_TIMER_SUPPORT) == 0) return &nullTimers;
    if (std::strcmp(id, CLAP_EXT_PRESET_LOAD) == 0) return &nullPresetLoad;
    return nullptr;
  };

  const clap_plugin_factory* factory = mLibrary->PluginFactory();
  for (const clap_host* host : {&bare, static_cast<const clap_host*>(&hollow)})
  {
    SCOPED_TRACE(host == &bare ? "bare host" : "host with hollow extensions");
    // Created straight from the factory with the sparse host, and destroyed by hand at the end of
    // each pass.
    const clap_plugin* p = factory->create_plugin(factory, host, mLibrary->FindDescriptor("")->id);
    ASSERT_NE(p, nullptr);
    ASSERT_TRUE(p->init(p));
    const auto* params = static_cast<const clap_plugin_params*>(p->get_extension(p, CLAP_EXT_PARAMS));
    const auto* state = static_cast<const clap_plugin_state*>(p->get_extension(p, CLAP_EXT_STATE));
    const auto* presets =
        static_cast<const clap_plugin_preset_load*>(p->get_extension(p, CLAP_EXT_PRESET_LOAD));
    InputEventList in;
    in.AddParamValue(0, 1, 1.0);
    OutputEventList out;
    params->flush(p, in.List(), out.List());
    MemoryOStream os;
    ASSERT_TRUE(state->save(p, os.Stream()));
    // The saved bytes are read back into the same instance.
    MemoryIStream is(os.Data());
    EXPECT_TRUE(state->load(p, is.Stream()));
    EXPECT_FALSE(presets->from_location(p, CLAP_PRESET_DISCOVERY_LOCATION_PLUGIN, nullptr, "0"));
    ASSERT_TRUE(p->activate(p, kRate, 1, kMaxFrames));
    ASSERT_TRUE(p->start_processing(p));
    Block block(2, kMaxFrames);
    block.in.Fill(0.5);
    // A control change with controller 111 at value 127 on the first frame.
    block.events.AddMidi(0, 0, 0xB0, 111, 127);
    EXPECT_EQ(block.Run(p), CLAP_PROCESS_CONTINUE);
    for (double y : block.Output())
      ASSERT_TRUE(WithinCeiling(y, true));
    p->destroy(p);
  }
}

} // namespace
