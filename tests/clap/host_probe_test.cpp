// The host against the probe plug-in: loading, the lifecycle on both thread set-ups, 32- and 64-bit
// buffers, sample-accurate events, parameters, state through short and failing streams, timers, presets
// and rendering.
#include "ClapHost.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>

namespace
{

using namespace qfhost;

// Ids the probe plug-in declares. They are not contiguous: id 1 is unknown to it, as the failing
// FindParam(clap_id(1)) below shows.
constexpr clap_id kGain = 0;
constexpr clap_id kMode = 7;

// rfind(prefix, 0) == 0 only matches the text at position 0, so this keeps the log messages that
// start with "wrong thread".
std::vector<std::string> WrongThreadLogs(const HostCalls& calls)
{
  std::vector<std::string> found;
  for (const RecordedLog& log : calls.logs)
    if (log.message.rfind("wrong thread", 0) == 0) found.push_back(log.message);
  return found;
}

// Load gives back an absolute path. An empty id picks the first descriptor. An unknown plug-in id
// throws HostError, while an unknown factory id yields nullptr.
TEST(ClapLibrary, LoadsThroughTheEntryAndListsDescriptors)
{
  auto library = ClapLibrary::Load(QF_PROBE_CLAP);
  EXPECT_TRUE(std::filesystem::path(library->Path()).is_absolute());
  const auto descriptors = library->Descriptors();
  ASSERT_EQ(descriptors.size(), 1u);
  EXPECT_STREQ(descriptors[0]->id, "org.quorvex.test.probe");
  EXPECT_EQ(library->FindDescriptor(""), descriptors[0]);
  EXPECT_THROW(library->FindDescriptor("org.quorvex.test.probe2"), HostError);
  EXPECT_EQ(library->PresetDiscoveryFactory(), nullptr);
  EXPECT_EQ(library->Factory("clap.plugin-factory/2"), nullptr);
}

TEST(ClapLibrary, ReportsFilesThatAreNoPlugIn)
{
  // A plain text file with a .clap name, so the loader gets a file it cannot open as a library.
  const std::string text = (std::filesystem::temp_directory_path() / "qf_not_a_library.clap").string();
  std::ofstream(text) << "not a library";
  // Each bad path is paired with a fragment of the error text, so the four failure kinds must be
  // reported differently: missing, a folder, not loadable, no entry symbol.
  struct Case
  {
    std::string path;
    const char* message;
  } cases[] = {
      {"/nonexistent/Probe.clap", "not found"},
      {std::filesystem::temp_directory_path().string(), "is a folder"},
      {text, "cannot load"},
      {QF_NO_ENTRY_CLAP, "exports no symbol clap_entry"},
  };
  for (const Case& c : cases)
  {
    try
    {
      ClapLibrary::Load(c.path);
      // Only reached when Load did not throw.
      ADD_FAILURE() << c.path << " loaded";
    }
    catch (const HostError& e)
    {
      // find returns npos when the fragment is missing, so the check fails with the whole message
      // shown.
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
    }
  }
  // Removes the temporary text file so reruns start from the same state.
  std::filesystem::remove(text);
}

// Whether calls run on a separate audio thread or on the calling thread, and which sample width
// the buffers use; instantiated below in all four combinations.
struct Setup
{
  bool audioThread;
  SampleSize size;
};

class ProbeLifecycle : public ::testing::TestWithParam<Setup>
{
};

// A gain change at sample 10 of a 32-frame block takes effect exactly there; gestures, notes and MIDI come
// back at their own sample; the probe saw every call on its proper thread role.
TEST_P(ProbeLifecycle, ProcessesBlocksWithSampleAccurateEvents)
{
  InstanceOptions options;
  options.audioThread = GetParam().audioThread;
  ClapInstance instance(ClapLibrary::Load(QF_PROBE_CLAP), "", options);
  // Activation takes the sample rate and the minimum and maximum frames per block; a Process call
  // longer than the maximum is rejected (see CallsOutOfOrderAreHostErrors).
  ASSERT_TRUE(instance.Activate(48000, 1, 64));
  ASSERT_TRUE(instance.StartProcessing());

  AudioPortBuffer in(2, 64, GetParam().size);
  AudioPortBuffer out(2, 64, GetParam().size);
  // All inputs are 0.5. The probe starts at gain 1.0, so frames 0 to 9 stay 0.5, and the gain of
  // 2.0 at sample 10 gives 1.0 from there on.
  in.Fill(0.5);
  InputEventList events;
  // The gesture begin and the value share time 10. The list keeps insertion order, so the gesture
  // comes first.
  events.AddGesture(10, kGain, true);
  events.AddParamValue(10, kGain, 2.0);
  events.AddMidi(12, 0, 0xB0, 74, 100);
  events.AddNoteOn(20, 0, 0, 60, 1.0);
  events.AddGesture(31, kGain, false);
  OutputEventList outEvents;
  // Only 32 frames of the 64-frame buffers are processed.
  ASSERT_EQ(instance.Process(32, in, out, &events, &outEvents), CLAP_PROCESS_CONTINUE);

  for (uint32_t c = 0; c < 2; ++c)
    for (uint32_t i = 0; i < 32; ++i)
      ASSERT_EQ(out.Get(c, i), i < 10 ? 0.5 : 1.0) << "channel " << c << " frame " << i;
  EXPECT_EQ(out.Get(0, 32), 0.0); // beyond the block nothing was written

  // The parameter value is not echoed, but both gestures, the MIDI message and the note come back,
  // so four events are expected.
  ASSERT_EQ(outEvents.Size(), 4u);
  const uint16_t types[] = {CLAP_EVENT_PARAM_GESTURE_BEGIN, CLAP_EVENT_MIDI, CLAP_EVENT_NOTE_ON,
                            CLAP_EVENT_PARAM_GESTURE_END};
  const uint32_t times[] = {10, 12, 20, 31};
  for (std::size_t i = 0; i < 4; ++i)
  {
    EXPECT_EQ(outEvents.Get(i)->type, types[i]);
    EXPECT_EQ(outEvents.Get(i)->time, times[i]);
  }
  EXPECT_EQ(outEvents.As<clap_event_midi>(1, CLAP_EVENT_MIDI)->data[1], 74);

  // The teardown order mirrors setup: reset, stop processing, then deactivate.
  instance.Reset();
  instance.StopProcessing();
  instance.Deactivate();
  const HostCalls calls = instance.Host().Calls();
  // Google Test evaluates the streamed message only when the check fails, so front() is never
  // called on an empty vector.
  EXPECT_TRUE(WrongThreadLogs(calls).empty()) << WrongThreadLogs(calls).front();
  EXPECT_TRUE(calls.threadViolations.empty());
}

// Before Activate, FlushParams still applies the value. After it, the gesture is echoed but the
// value is not, so exactly one output event is expected.
TEST_P(ProbeLifecycle, FlushRunsOnTheAudioRoleOnlyWhileActive)
{
  InstanceOptions options;
  options.audioThread = GetParam().audioThread;
  ClapInstance instance(ClapLibrary::Load(QF_PROBE_CLAP), "", options);
  InputEventList events;
  OutputEventList out;
  events.AddParamValue(0, kMode, 2.0);
  instance.FlushParams(events, out);
  EXPECT_EQ(instance.ParamValue(kMode), 2.0);

  ASSERT_TRUE(instance.Activate(44100, 32, 32));
  events.Clear();
  events.AddParamValue(0, kMode, 1.0);
  events.AddGesture(0, kMode, true);
  instance.FlushParams(events, out);
  EXPECT_EQ(instance.ParamValue(kMode), 1.0);
  EXPECT_EQ(out.Size(), 1u);
  EXPECT_TRUE(WrongThreadLogs(instance.Host().Calls()).empty());
}

// The generator builds unique alphanumeric names such as "AudioThread64", as parameterised test
// names require.
INSTANTIATE_TEST_SUITE_P(ThreadsAndSampleSizes, ProbeLifecycle,
                         ::testing::Values(Setup{false, SampleSize::k32}, Setup{false, SampleSize::k64},
                                           Setup{true, SampleSize::k32}, Setup{true, SampleSize::k64}),
                         [](const ::testing::TestParamInfo<Setup>& info)
                         {
                           return std::string(info.param.audioThread ? "AudioThread" : "CallingThread") +
                                  (info.param.size == SampleSize::k32 ? "32" : "64");
                         });

// The constructing thread counts as main. AudioRoleScope makes the same thread count as audio only
// while the scope lives, and a freshly started thread is neither.
TEST(ClapInstance, ThreadCheckTellsTheRolesApart)
{
  ClapInstance instance(ClapLibrary::Load(QF_PROBE_CLAP));
  HostContext& host = instance.Host();
  EXPECT_TRUE(host.IsMainThread());
  EXPECT_FALSE(host.IsAudioThread());
  {
    HostContext::AudioRoleScope audio(host);
    EXPECT_FALSE(host.IsMainThread());
    EXPECT_TRUE(host.IsAudioThread());
  }
  bool otherMain = true;
  bool otherAudio = true;
  // The lambda captures by reference, so join() must finish before the flags are read.
  std::thread(
      [&]
      {
        otherMain = host.IsMainThread();
        otherAudio = host.IsAudioThread();
      })
      .join();
  EXPECT_FALSE(otherMain);
  EXPECT_FALSE(otherAudio);
}

// Out-of-order calls throw HostError. This covers processing, starting or deactivating before
// activation, a zero sample rate, a second activation, 33 frames over a maximum of 32, an 8-frame
// output for a 16-frame block, and selecting a layout while active.
TEST(ClapInstance, CallsOutOfOrderAreHostErrors)
{
  ClapInstance instance(ClapLibrary::Load(QF_PROBE_CLAP));
  AudioPortBuffer in(2, 64, SampleSize::k32);
  AudioPortBuffer out(2, 64, SampleSize::k32);
  EXPECT_THROW(instance.Process(16, in, out), HostError);
  EXPECT_THROW(instance.StartProcessing(), HostError);
  EXPECT_THROW(instance.Deactivate(), HostError);
  EXPECT_THROW(instance.Activate(0.0, 1, 16), HostError);
  ASSERT_TRUE(instance.Activate(48000, 1, 32));
  EXPECT_THROW(instance.Activate(48000, 1, 32), HostError);
  EXPECT_THROW(instance.Process(33, in, out), HostError);
  AudioPortBuffer shortOut(2, 8, SampleSize::k32);
  EXPECT_THROW(instance.Process(16, in, shortOut), HostError);
  EXPECT_THROW(instance.SelectAudioPortsConfig(1), HostError);
  // An active instance that is not yet processing starts processing itself before the block runs.
  EXPECT_EQ(instance.Process(32, in, out), CLAP_PROCESS_CONTINUE); // starts processing on its own
  EXPECT_TRUE(instance.IsProcessing());
}

// One buffer is passed as both input and output, so 0.25 × 2.0 = 0.5 read back from it proves the
// plug-in wrote into the shared samples.
TEST(ClapInstance, InPlaceBuffersShareTheirSamples)
{
  ClapInstance instance(ClapLibrary::Load(QF_PROBE_CLAP));
  ASSERT_TRUE(instance.Activate(48000, 1, 16));
  AudioPortBuffer io(2, 16, SampleSize::k64);
  io.Fill(0.25);
  InputEventList events;
  events.AddParamValue(0, kGain, 2.0);
  ASSERT_EQ(instance.ProcessInPlace(16, io, &events), CLAP_PROCESS_CONTINUE);
  EXPECT_EQ(io.Get(1, 15), 0.5);
}

// Parameters come back in the probe's order. Lookups by name or id, values and text conversions
// return empty results rather than throwing when an id or text is unknown.
TEST(ClapInstance, ParametersListValuesAndTexts)
{
  ClapInstance instance(ClapLibrary::Load(QF_PROBE_CLAP));
  const auto params = instance.Params();
  ASSERT_EQ(params.size(), 2u);
  EXPECT_EQ(params[1].id, kMode);
  EXPECT_EQ(params[1].name, "mode");
  EXPECT_EQ(params[1].module, "character");
  EXPECT_EQ(params[1].flags & CLAP_PARAM_IS_STEPPED, CLAP_PARAM_IS_STEPPED);
  EXPECT_EQ(instance.FindParam("gain")->id, kGain);
  EXPECT_FALSE(instance.FindParam(clap_id(1)));

  EXPECT_EQ(instance.ParamValue(kGain), 1.0);
  EXPECT_FALSE(instance.ParamValue(3));
  EXPECT_EQ(instance.ValueToText(kGain, 0.5), "0.50 x");
  EXPECT_EQ(instance.ValueToText(kMode, 2.0), "hot");
  // The last argument bounds the text buffer the plug-in writes into.
  EXPECT_FALSE(instance.ValueToText(kGain, 0.5, 4)); // "0.50 x" does not fit in 4
  EXPECT_EQ(instance.TextToValue(kMode, "warm"), 1.0);
  EXPECT_FALSE(instance.TextToValue(kMode, "cold"));
}

// SaveState accepts at most 3 bytes per write call, which forces the 20-byte state through several
// partial writes. Reading one byte at a time then tests the loader's handling of short reads.
TEST(ClapInstance, StateRoundTripsThroughShortStreams)
{
  auto library = ClapLibrary::Load(QF_PROBE_CLAP);
  ClapInstance source(library);
  InputEventList events;
  OutputEventList out;
  events.AddParamValue(0, kGain, 1.5);
  events.AddParamValue(0, kMode, 2.0);
  source.FlushParams(events, out);
  // From the cases below, the first limit is the bytes per call and the second is the total after
  // which the stream fails.
  const auto state = source.SaveState(StreamLimits{3, UINT64_MAX});
  ASSERT_TRUE(state);
  ASSERT_EQ(state->size(), 20u);

  ClapInstance target(library);
  MemoryIStream stream(*state, StreamLimits{1, UINT64_MAX});
  ASSERT_TRUE(target.LoadState(stream));
  EXPECT_EQ(stream.ReadCalls(), 21u); // 20 single bytes, then the end
  EXPECT_EQ(target.ParamValue(kGain), 1.5);
  EXPECT_EQ(target.ParamValue(kMode), 2.0);
  const HostCalls calls = target.Host().Calls();
  ASSERT_EQ(calls.paramRescans.size(), 1u);
  // A successful load asks the host for exactly one rescan of values and texts, and it does so on
  // the main thread.
  EXPECT_EQ(calls.paramRescans[0].flags, CLAP_PARAM_RESCAN_VALUES | CLAP_PARAM_RESCAN_TEXT);
  EXPECT_TRUE(calls.paramRescans[0].onMainThread);
}

// Each bad stream must be refused with gain left at its default of 1.0 and no rescan requested.
// Saving fails too when the stream gives out after 5 of the 20 bytes.
TEST(ClapInstance, FailingAndWrongStatesChangeNothing)
{
  auto library = ClapLibrary::Load(QF_PROBE_CLAP);
  ClapInstance instance(library);
  const auto good = *instance.SaveState();
  std::vector<uint8_t> longer = good;
  longer.push_back(0);
  struct Case
  {
    const char* name;
    std::vector<uint8_t> data;
    StreamLimits limits;
  } cases[] = {
      {"stream fails after 10 bytes", good, {4, 10}},
      {"one byte short", std::vector<uint8_t>(good.begin(), good.end() - 1), {}},
      {"one byte long", longer, {}},
      {"empty", {}, {}},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    EXPECT_FALSE(instance.LoadState(c.data, c.limits));
    EXPECT_EQ(instance.ParamValue(kGain), 1.0);
    EXPECT_TRUE(instance.Host().Calls().paramRescans.empty());
  }
  EXPECT_FALSE(instance.SaveState(StreamLimits{UINT64_MAX, 5}));
}

// The probe registers one 20 ms timer during init. Each tick logs "tick n". Ticking an unknown id
// returns false. request_callback only marks a callback as pending until RunMainThreadCallbacks
// runs it.
TEST(ClapInstance, TimersTickAndCallbacksRunOnTheMainThread)
{
  ClapInstance instance(ClapLibrary::Load(QF_PROBE_CLAP));
  const auto timers = instance.Host().Timers();
  ASSERT_EQ(timers.size(), 1u);
  EXPECT_EQ(timers[0].periodMs, 20u);
  instance.TickTimers();
  instance.TickTimers();
  EXPECT_FALSE(instance.Host().TickTimer(timers[0].id + 1));
  instance.Host().Record()->request_callback(instance.Host().Record());
  EXPECT_TRUE(instance.Host().CallbackPending());
  instance.RunMainThreadCallbacks();
  EXPECT_FALSE(instance.Host().CallbackPending());

  std::vector<std::string> messages;
  for (const RecordedLog& log : instance.Host().Calls().logs)
    messages.push_back(log.message);
  EXPECT_EQ(messages, (std::vector<std::string>{"tick 1", "tick 2", "main thread callback"}));
}

// With refuseRegistrationInInit, the host turns registrations down only while the plug-in's init
// runs and records the name of each refused call. SetPluginInInit opens and closes that window by
// hand.
TEST(ClapInstance, ARefusingHostTurnsDownRegistrationsOnlyWhileInitRuns)
{
  InstanceOptions options;
  options.refuseRegistrationInInit = true;
  ClapInstance instance(ClapLibrary::Load(QF_PROBE_CLAP), "", options);
  HostContext& host = instance.Host();
  EXPECT_TRUE(host.Timers().empty()) << "the probe registers its timer inside init";
  EXPECT_EQ(host.Calls().refusedInInit, std::vector<std::string>{"timer_support.register_timer"});

  const clap_host* record = host.Record();
  const auto* timers =
      static_cast<const clap_host_timer_support*>(record->get_extension(record, CLAP_EXT_TIMER_SUPPORT));
  const auto* fds = static_cast<const clap_host_posix_fd_support*>(
      record->get_extension(record, CLAP_EXT_POSIX_FD_SUPPORT));
  host.SetPluginInInit(true);
  EXPECT_FALSE(fds->register_fd(record, 7, CLAP_POSIX_FD_READ));
  host.SetPluginInInit(false);
  clap_id id = CLAP_INVALID_ID;
  EXPECT_TRUE(timers->register_timer(record, 20, &id));
  EXPECT_TRUE(fds->register_fd(record, 7, CLAP_POSIX_FD_READ));
  EXPECT_EQ(host.Timers().size(), 1u);
  EXPECT_EQ(host.Fds().size(), 1u);
  EXPECT_EQ(host.Calls().refusedInInit,
            (std::vector<std::string>{"timer_support.register_timer", "posix_fd_support.register_fd"}));
  EXPECT_TRUE(timers->unregister_timer(record, id));
  EXPECT_TRUE(fds->unregister_fd(record, 7));
}

// The probe still asks for the hidden extension, as the recorded query shows, but gets none, so no
// timer gets registered.
TEST(ClapInstance, HiddenHostExtensionsAreDenied)
{
  InstanceOptions options;
  options.hiddenExtensions = {CLAP_EXT_TIMER_SUPPORT};
  ClapInstance instance(ClapLibrary::Load(QF_PROBE_CLAP), "", options);
  EXPECT_TRUE(instance.Host().Timers().empty());
  const auto queries = instance.Host().Calls().extensionQueries;
  EXPECT_NE(std::find(queries.begin(), queries.end(), CLAP_EXT_TIMER_SUPPORT), queries.end());
}

// Key "0" loads and sets gain to 0.5. Key "5" fails, and the host records the plug-in's error text
// for it. A plug-in location comes with a null location path.
TEST(ClapInstance, PresetLoadsAndErrorsAreRecorded)
{
  ClapInstance instance(ClapLibrary::Load(QF_PROBE_CLAP));
  EXPECT_TRUE(instance.LoadPreset(CLAP_PRESET_DISCOVERY_LOCATION_PLUGIN, nullptr, "0"));
  EXPECT_FALSE(instance.LoadPreset(CLAP_PRESET_DISCOVERY_LOCATION_PLUGIN, nullptr, "5"));
  const HostCalls calls = instance.Host().Calls();
  ASSERT_EQ(calls.presetLoads.size(), 1u);
  EXPECT_EQ(calls.presetLoads[0].loadKey, "0");
  EXPECT_FALSE(calls.presetLoads[0].location);
  ASSERT_EQ(calls.presetErrors.size(), 1u);
  EXPECT_EQ(calls.presetErrors[0].loadKey, "5");
  EXPECT_EQ(calls.presetErrors[0].message, "No such preset");
  EXPECT_EQ(instance.ParamValue(kGain), 0.5);
}

// Selecting the first of the two layouts, "1-1", turns the output into one mono channel. The probe
// reports one MIDI input port, no latency and no tail.
TEST(ClapInstance, PortsAndLayouts)
{
  ClapInstance instance(ClapLibrary::Load(QF_PROBE_CLAP));
  const auto configs = instance.AudioPortsConfigs();
  ASSERT_EQ(configs.size(), 2u);
  EXPECT_STREQ(configs[0].name, "1-1");
  EXPECT_EQ(instance.AudioPorts(true).at(0).channel_count, 2u);
  ASSERT_TRUE(instance.SelectAudioPortsConfig(configs[0].id));
  EXPECT_EQ(instance.AudioPorts(false).at(0).channel_count, 1u);
  EXPECT_STREQ(instance.AudioPorts(false).at(0).port_type, CLAP_PORT_MONO);
  EXPECT_STREQ(instance.NotePorts(true).at(0).name, "MIDI In");
  EXPECT_EQ(instance.Latency(), 0u);
  EXPECT_EQ(instance.Tail(), 0u);
}

struct RenderCase
{
  uint32_t channels;
  bool samples64;
  bool audioThread;
  uint32_t block;
};

// The three cases cover mono 32-bit, stereo 64-bit on the audio thread with 100-frame blocks, and
// blocks of a single frame. Parameters are named either by name ("gain") or by id text ("7").
TEST(Render, RendersAFileThroughThePlugIn)
{
  const RenderCase cases[] = {{1, false, false, 512}, {2, true, true, 100}, {2, false, false, 1}};
  for (const RenderCase& c : cases)
  {
    SCOPED_TRACE(std::to_string(c.channels) + " channels, block " + std::to_string(c.block));
    SignalSettings settings;
    settings.kind = "sine";
    settings.seconds = 0.05;
    settings.channels = c.channels;
    const WavAudio input = GenerateSignal(settings);
    RenderOptions options;
    options.blockSize = c.block;
    options.samples64 = c.samples64;
    options.audioThread = c.audioThread;
    options.params = {{"gain", "0.5"}, {"7", "1"}};
    RenderReport report;
    const WavAudio output = Render(ClapLibrary::Load(QF_PROBE_CLAP), input, options, &report);
    EXPECT_EQ(report.layout, c.channels == 1 ? "1-1" : "2-2");
    ASSERT_EQ(output.channels.size(), c.channels);
    ASSERT_EQ(output.Frames(), input.Frames());
    for (uint32_t ch = 0; ch < c.channels; ++ch)
      for (std::size_t i = 0; i < input.Frames(); ++i)
        ASSERT_NEAR(output.channels[ch][i], 0.5 * input.channels[ch][i], c.samples64 ? 0.0 : 1e-7);
    // Rounds up, so a final partial block counts: e.g. 2400 frames in blocks of 100 gives 24, and
    // 2401 would give 25.
    EXPECT_EQ(report.blocks, (input.Frames() + c.block - 1) / c.block);
    // A peak of 0.25 after gain 0.5 means the generated sine peaks near 0.5.
    EXPECT_NEAR(report.outputPeak, 0.25, 1e-3);
  }
}

// Render throws for an unknown parameter name, for a gain of 3 outside its range, and for three
// input channels, which match neither of the probe's layouts "1-1" and "2-2".
TEST(Render, RefusesUnknownParametersAndValuesOutOfRange)
{
  WavAudio input = GenerateSignal(SignalSettings{});
  RenderOptions options;
  options.params = {{"volume", "1"}};
  EXPECT_THROW(Render(ClapLibrary::Load(QF_PROBE_CLAP), input, options), HostError);
  options.params = {{"gain", "3"}};
  EXPECT_THROW(Render(ClapLibrary::Load(QF_PROBE_CLAP), input, options), HostError);
  options.params = {};
  input.channels.resize(3, input.channels[0]);
  EXPECT_THROW(Render(ClapLibrary::Load(QF_PROBE_CLAP), input, options), HostError);
}

} // namespace
