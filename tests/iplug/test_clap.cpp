/*
 * Drives ClapTestPlug only through its clap_plugin record and extension tables, in the order a
 * CLAP host would. The tests cover state checks and bad arguments, activation order, the timer and
 * editor values, conversion of 32- and 64-bit buffers, channel connections, order and checks for
 * input events, order of output events, splitting of long blocks, and reset. Each test reads its
 * results from the plug-in's logs and from what TestHost and AudioBlock recorded.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "clap_fixture.h"

using namespace iplug;
using namespace iplug_test;

TEST_F(ClapTest, RecordPointsBackToTheInstance)
{
  // The record's desc and plugin_data must be the ones this fixture passed in. The host's name and
  // version come from the TestHost record.
  EXPECT_EQ(mClap->desc, &kDesc);
  EXPECT_EQ(mClap->plugin_data, mPlug);
  EXPECT_STREQ(mPlug->GetHostName(), "test host");
  EXPECT_STREQ(mPlug->GetHostVersion(), "0.1");
}

TEST_F(ClapTest, MisuseIsAnsweredSafely)
{
  clap_process empty{};
  // Every call made before the state it needs is refused or ignored.
  EXPECT_FALSE(mClap->activate(mClap, 48000.0, 1, 512)) << "activate before init";
  EXPECT_EQ(mClap->process(mClap, &empty), CLAP_PROCESS_ERROR) << "process before activate";
  EXPECT_FALSE(mClap->start_processing(mClap));
  mClap->reset(mClap);
  mClap->deactivate(mClap);
  mClap->stop_processing(mClap);

  ASSERT_TRUE(mClap->init(mClap));
  EXPECT_FALSE(mClap->init(mClap)) << "init twice";
  // Each of these rates is refused, including zero, negative, NaN and infinite ones. Only 48000 is
  // then accepted.
  for (double sr : {0.0, 2.0, 999.0, -48000.0, 2e7, std::numeric_limits<double>::quiet_NaN(),
                    std::numeric_limits<double>::infinity()})
    EXPECT_FALSE(mClap->activate(mClap, sr, 1, 512)) << sr;
  // A maximum of 0 frames is refused.
  EXPECT_FALSE(mClap->activate(mClap, 48000.0, 0, 0)) << "no frames";

  ASSERT_TRUE(mClap->activate(mClap, 48000.0, 1, 512));
  EXPECT_FALSE(mClap->activate(mClap, 48000.0, 1, 512)) << "activate twice";
  EXPECT_EQ(mClap->process(mClap, &empty), CLAP_PROCESS_ERROR) << "process before start_processing";
  EXPECT_EQ(mClap->process(mClap, nullptr), CLAP_PROCESS_ERROR);
  ASSERT_TRUE(mClap->start_processing(mClap));
  EXPECT_FALSE(mClap->start_processing(mClap)) << "start twice";
  EXPECT_EQ(mClap->process(mClap, nullptr), CLAP_PROCESS_ERROR);
  // With no buffers and no events there is nothing to do, and this still counts as a successful
  // block.
  EXPECT_EQ(mClap->process(mClap, &empty), CLAP_PROCESS_CONTINUE) << "no buffers, no events: nothing to do";

  // Null and foreign records.
  EXPECT_FALSE(mClap->init(nullptr));
  EXPECT_EQ(mClap->process(nullptr, &empty), CLAP_PROCESS_ERROR);
  EXPECT_EQ(mClap->get_extension(nullptr, CLAP_EXT_PARAMS), nullptr);
  const int destroyed = ClapTestPlug::sDestroyed;
  // The copy has the same plugin_data and functions at another address, and process on it must
  // still fail.
  clap_plugin forged = *mClap;
  EXPECT_EQ(forged.process(&forged, &empty), CLAP_PROCESS_ERROR)
      << "a copy of the record is not the instance";
  // destroy on a record with null plugin_data must leave every instance alone, so sDestroyed stays
  // the same.
  forged.plugin_data = nullptr;
  forged.destroy(&forged);
  EXPECT_EQ(ClapTestPlug::sDestroyed, destroyed);
}

TEST_F(ClapTest, ActivationSetsRateAndBlockSizeThenParamChangesThenReset)
{
  ASSERT_TRUE(mClap->init(mClap));
  ASSERT_TRUE(mClap->activate(mClap, 44100.0, 32, 512));
  EXPECT_EQ(mPlug->GetSampleRate(), 44100.0);
  EXPECT_EQ(mPlug->GetBlockSize(), 512);
  // Activation reports each of the five parameters, then resets, then activates, in that order.
  EXPECT_EQ(mPlug->mLog, (std::vector<std::string>{"param 0", "param 1", "param 2", "param 3", "param 4",
                                                   "reset", "activate"}));
  mClap->deactivate(mClap);
  EXPECT_FALSE(mPlug->IsActive());

  // 1 << 20 is 1048576 frames, and the block size is capped at kMaxBlockFrames.
  ASSERT_TRUE(mClap->activate(mClap, 96000.0, 1, 1u << 20));
  EXPECT_EQ(mPlug->GetBlockSize(), static_cast<int>(IPlugCLAP::kMaxBlockFrames))
      << "the buffers are bounded; larger blocks are processed in pieces";
}

TEST_F(ClapTest, TimerRunsFromInitToDestroyAndDrainsEditorValues)
{
  ASSERT_TRUE(mClap->init(mClap));
  EXPECT_TRUE(mHost.timerPeriods.empty()) << "registered on the main-thread callback, not inside init";
  ASSERT_EQ(mHost.callbackRequests, 1);
  mClap->on_main_thread(mClap);
  // The first on_main_thread registers a single timer of 20 ms. The second one must not register
  // again.
  ASSERT_EQ(mHost.timerPeriods, std::vector<uint32_t>{20});
  mClap->on_main_thread(mClap);
  EXPECT_EQ(mHost.timerPeriods, std::vector<uint32_t>{20}) << "registered once";
  const auto* timer = Ext<clap_plugin_timer_support>(CLAP_EXT_TIMER_SUPPORT);
  ASSERT_NE(timer, nullptr);

  ASSERT_TRUE(mClap->activate(mClap, 48000.0, 1, 64));
  ASSERT_TRUE(mClap->start_processing(mClap));
  AudioBlock block(64, 2, 2, false, false);
  // CC 74 at 127 sets the cutoff to 1.0 at offset 3, and the parameter event sets the resonance to
  // 0.5.
  block.inEvents.AddMidi(3, 0xB0, 74, 127);
  block.inEvents.AddParam(5, kResonance, 0.5);
  ASSERT_EQ(mClap->process(mClap, &block.process), CLAP_PROCESS_CONTINUE);
  EXPECT_TRUE(mPlug->mEditorValues.empty()) << "values reach the editor on the timer, not the audio thread";

  // The host gave the timer id 7, so a tick for id 8 must be ignored.
  timer->on_timer(mClap, 8);
  EXPECT_EQ(mPlug->mIdleCount, 0) << "another timer id";
  timer->on_timer(mClap, 7);
  EXPECT_EQ(mPlug->mIdleCount, 1);
  ASSERT_EQ(mPlug->mEditorValues.size(), 2u);
  EXPECT_EQ(mPlug->mEditorValues[0].idx, kCutoff);
  EXPECT_DOUBLE_EQ(mPlug->mEditorValues[0].value, 1.0);
  EXPECT_EQ(mPlug->mEditorValues[1].idx, kResonance);
  EXPECT_DOUBLE_EQ(mPlug->mEditorValues[1].value, 0.5);

  Destroy();
  // destroy unregisters the id that register_timer handed back.
  EXPECT_EQ(mHost.unregistered, std::vector<clap_id>{7});
}

TEST_F(ClapTest, HeadlessInstanceRegistersNoTimer)
{
  Destroy();
  Create(true);
  ASSERT_TRUE(mClap->init(mClap));
  // A headless instance asks for no main-thread callback and registers no timer, so destroy has
  // nothing to unregister.
  EXPECT_EQ(mHost.callbackRequests, 0);
  mClap->on_main_thread(mClap);
  EXPECT_TRUE(mHost.timerPeriods.empty());
  Destroy();
  EXPECT_TRUE(mHost.unregistered.empty());
}

TEST_F(ClapTest, DestroyWhileProcessingDeactivatesFirst)
{
  // Run leaves the plug-in active and processing. Destroy must still delete it and unregister its
  // timer.
  Run();
  const int before = ClapTestPlug::sDestroyed;
  Destroy();
  EXPECT_EQ(ClapTestPlug::sDestroyed, before + 1);
  EXPECT_EQ(mHost.unregistered.size(), 1u);
}

class ClapBufferTest : public ClapTest, public ::testing::WithParamInterface<std::pair<bool, bool>>
{
};

TEST_P(ClapBufferTest, ConvertsHostBuffersIntoDoublesAndBack)
{
  // The pair gives input width and then output width. All four combinations are tested.
  const auto [in64, out64] = GetParam();
  Run();
  AudioBlock block(100, 2, 2, in64, out64);
  ASSERT_EQ(mClap->process(mClap, &block.process), CLAP_PROCESS_CONTINUE);
  for (uint32_t c = 0; c < 2; ++c)
  {
    for (uint32_t i = 0; i < 100; ++i)
    {
      const double expected = 2.0 * block.In(c, i);
      if (out64)
        ASSERT_EQ(block.Out(c, i), expected) << c << " " << i;
      else
        ASSERT_EQ(block.Out(c, i), static_cast<double>(static_cast<float>(expected))) << c << " " << i;
    }
  }
  // The plug-in must clear every constant bit the fixture set.
  EXPECT_EQ(block.out.constant_mask, 0u);
}

INSTANTIATE_TEST_SUITE_P(Widths, ClapBufferTest,
                         ::testing::Values(std::make_pair(false, false), std::make_pair(true, true),
                                           std::make_pair(false, true), std::make_pair(true, false)));

TEST_F(ClapTest, InPlaceBuffersAreReadBeforeTheyAreWritten)
{
  // With a maximum of 16, the 40 frames run as pieces of 16, 16 and 8, so every piece after the
  // first reads samples from a buffer that is also written.
  Run(48000.0, 16);
  AudioBlock block(40, 2, 2, false, false);
  // The output uses the same pointer array, so each channel is written in place. Every sample must
  // end up as exactly twice its original value.
  block.out.data32 = block.in.data32;
  const std::vector<float> original = block.in32[1];
  ASSERT_EQ(mClap->process(mClap, &block.process), CLAP_PROCESS_CONTINUE);
  for (uint32_t i = 0; i < 40; ++i)
    ASSERT_EQ(block.in32[1][i], 2.0f * original[i]) << i;
}

TEST_F(ClapTest, ConnectionsFollowTheHostBuffersAndTheLayout)
{
  Run();
  {
    AudioBlock block(8, 2, 2, false, false);
    // A null channel pointer makes that input unconnected, and the matching output gets zeros
    // instead of 99.
    block.inPtr32[1] = nullptr;
    ASSERT_EQ(mClap->process(mClap, &block.process), CLAP_PROCESS_CONTINUE);
    EXPECT_EQ(mPlug->mInConnected, (std::vector<bool>{true, false}));
    EXPECT_EQ(mPlug->mOutConnected, (std::vector<bool>{true, true}));
    EXPECT_EQ(block.out32[1][0], 0.0f);
  }
  {
    // One input and three outputs: input 1 is missing, and output 2 lies beyond the stereo layout.
    AudioBlock block(8, 1, 3, false, false);
    ASSERT_EQ(mClap->process(mClap, &block.process), CLAP_PROCESS_CONTINUE);
    EXPECT_EQ(mPlug->mInConnected, (std::vector<bool>{true, false})) << "a missing channel is unconnected";
    EXPECT_EQ(mPlug->mOutConnected, (std::vector<bool>{true, true}));
    EXPECT_EQ(block.out32[2][3], 0.0f) << "a channel beyond the layout is silenced";
  }
  {
    AudioBlock block(8, 2, 2, false, false);
    // With no output port, the plug-in sees no outputs connected and leaves the host's buffers at
    // 99.
    block.process.audio_outputs_count = 0;
    ASSERT_EQ(mClap->process(mClap, &block.process), CLAP_PROCESS_CONTINUE);
    EXPECT_EQ(mPlug->mOutConnected, (std::vector<bool>{false, false}));
    EXPECT_EQ(block.out32[0][0], 99.0f) << "a port the host did not hand over is not touched";
  }

  // The mono layout: only channel 0 has a place.
  mClap->stop_processing(mClap);
  mClap->deactivate(mClap);
  const auto* configs = Ext<clap_plugin_audio_ports_config>(CLAP_EXT_AUDIO_PORTS_CONFIG);
  // The test stops processing and deactivates before it selects config 0.
  ASSERT_TRUE(configs->select(mClap, 0));
  ASSERT_TRUE(mClap->activate(mClap, 48000.0, 1, 512));
  ASSERT_TRUE(mClap->start_processing(mClap));
  AudioBlock block(8, 2, 2, false, false);
  ASSERT_EQ(mClap->process(mClap, &block.process), CLAP_PROCESS_CONTINUE);
  EXPECT_EQ(mPlug->mInConnected, (std::vector<bool>{true, false}));
  EXPECT_EQ(mPlug->mOutConnected, (std::vector<bool>{true, false}));
  EXPECT_EQ(block.out32[1][0], 0.0f);
}

TEST_F(ClapTest, InputEventsReachTheHooksInOrderBeforeTheBlock)
{
  Run();
  AudioBlock block(64, 2, 2, false, false);
  block.inEvents.AddParam(0, kShape, 2.0);
  block.inEvents.AddMidi(5, 0x90, 60, 100);
  block.inEvents.AddParam(7, kCutoff, 0.5);
  block.inEvents.AddMidi(3, 0xB2, 74, 64);
  ASSERT_EQ(mClap->process(mClap, &block.process), CLAP_PROCESS_CONTINUE);
  // Events are handled in list order, not by time, so the CC at offset 3 is logged after the
  // parameter at 7. 0xB2 is logged as 178, and kShape and kCutoff are parameters 1 and 2.
  EXPECT_EQ(mPlug->mLog,
            (std::vector<std::string>{"param 1", "midi 5 144", "param 2", "midi 3 178", "block 64"}));
  EXPECT_EQ(mPlug->GetParam(kShape)->Value(), 2.0) << "stepped parameters arrive in their own units";
  // The CC comes later in the list, so the cutoff is the normalized 64 / 127, not 0.5.
  EXPECT_DOUBLE_EQ(mPlug->GetParam(kCutoff)->Value(), mPlug->GetParam(kCutoff)->FromNormalized(64.0 / 127.0))
      << "the later CC wins over the host value";
}

TEST_F(ClapTest, HostInputIsCheckedBeforeItIsTrusted)
{
  Run();
  const std::vector<double> before = Values();
  AudioBlock block(16, 2, 2, false, false);
  auto& ev = block.inEvents;
  // None of these events may change a value or reach a hook, so only the block is logged.
  ev.AddParam(0, 5, 0.5);                                            // unknown id
  ev.AddParam(0, CLAP_INVALID_ID, 0.5);                              // unknown id
  ev.AddParam(0, kCutoff, std::numeric_limits<double>::quiet_NaN()); // NaN
  ev.AddParam(0, kCutoff, std::numeric_limits<double>::infinity());  // infinity
  ev.AddParam(0, kCutoff, 0.1, 1);                                   // other event space
  ev.AddMidi(0, 0x90, 60, 100, 1);                                   // other note port
  // 0x40 lacks the high bit of a status byte.
  ev.AddMidi(0, 0x40, 60, 100);                                      // no status byte
  clap_event_param_value small{};
  // header.size covers only the header, so the payload lies beyond the size it claims.
  small.header = {sizeof(clap_event_header), 0, CLAP_CORE_EVENT_SPACE_ID, CLAP_EVENT_PARAM_VALUE, 0};
  small.param_id = kCutoff;
  small.value = 0.1;
  ev.Add(small); // claims to be smaller than a parameter event
  clap_event_note note{};
  note.header = {sizeof(note), 0, CLAP_CORE_EVENT_SPACE_ID, CLAP_EVENT_NOTE_ON, 0};
  ev.Add(note); // not a dialect we take
  ASSERT_EQ(mClap->process(mClap, &block.process), CLAP_PROCESS_CONTINUE);
  EXPECT_EQ(Values(), before);
  EXPECT_EQ(mPlug->mLog, std::vector<std::string>{"block 16"});

  AudioBlock clamp(16, 2, 2, false, false);
  clamp.inEvents.AddParam(0, kCutoff, 7.0);
  clamp.inEvents.AddParam(0, kShape, -4.0);
  clamp.inEvents.AddParam(0, kResonance, -1.0);
  clamp.inEvents.AddParam(20, kLimit, 0.3);
  clamp.inEvents.AddMidi(1000, 0x80, 60, 0);
  ASSERT_EQ(mClap->process(mClap, &clamp.process), CLAP_PROCESS_CONTINUE);
  // Values out of range are clamped, for example cutoff 7.0 becomes its maximum of 18000. kShape
  // -4 becomes 0.
  EXPECT_EQ(Values(), (std::vector<double>{0.0, 0.0, 18000.0, 0.0, 0.0}));
  EXPECT_EQ(mPlug->mLog.back(), "block 16");
  // The block has 16 frames, so offset 1000 is moved to sample 15. 0x80 is logged as 128.
  EXPECT_EQ(mPlug->mLog[mPlug->mLog.size() - 2], "midi 15 128")
      << "an offset past the block lands on its last sample";
}

TEST_F(ClapTest, OutputEventsAreParamNotificationsFirstThenMidiInTimeOrder)
{
  Run();
  AudioBlock block(64, 2, 2, false, false);
  block.inEvents.AddMidi(9, 0x90, 60, 100);
  block.inEvents.AddMidi(4, 0xB0, 74, 127); // out of order from the host: still sent in time order
  block.inEvents.AddMidi(9, 0x80, 60, 0);
  // Offsets -3 and 500 must come out at 0 and 63, the first and last samples of the 64-frame
  // block.
  mPlug->mSendFromBlock = {IMidiMsg(2, 0xC0, 5, 0), IMidiMsg(-3, 0xC0, 6, 0), IMidiMsg(500, 0xC0, 7, 0)};

  // A user edit on the main thread, made while the host processes.
  mPlug->BeginInformHostOfParamChangeFromUI(kShape);
  mPlug->SendParameterValueFromUI(kShape, 1.0);
  mPlug->EndInformHostOfParamChangeFromUI(kShape);
  // The UI edit is queued while the host processes and goes out in the next block's output events.
  EXPECT_EQ(mHost.flushRequests, 0) << "no flush while the host processes";

  ASSERT_EQ(mClap->process(mClap, &block.process), CLAP_PROCESS_CONTINUE);
  const auto& out = block.outEvents.events;
  // Ten events: the gesture begin, value and end for kShape, the cutoff value from the CC, three
  // passed-through input messages and three messages the block sent.
  ASSERT_EQ(out.size(), 10u);

  EXPECT_EQ(out[0].Header()->type, CLAP_EVENT_PARAM_GESTURE_BEGIN);
  EXPECT_EQ(out[1].Header()->type, CLAP_EVENT_PARAM_VALUE);
  EXPECT_EQ(out[1].As<clap_event_param_value>().param_id, static_cast<clap_id>(kShape));
  // The UI's normalized 1.0 goes out as 2.0, in the stepped parameter's own units.
  EXPECT_EQ(out[1].As<clap_event_param_value>().value, 2.0) << "stepped: own units";
  EXPECT_EQ(out[2].Header()->type, CLAP_EVENT_PARAM_GESTURE_END);
  EXPECT_EQ(out[3].Header()->type, CLAP_EVENT_PARAM_VALUE);
  EXPECT_EQ(out[3].As<clap_event_param_value>().param_id, static_cast<clap_id>(kCutoff));
  EXPECT_EQ(out[3].As<clap_event_param_value>().value, 1.0) << "continuous: normalised";
  EXPECT_EQ(out[3].As<clap_event_param_value>().note_id, -1);
  // All parameter notifications are sent at time 0, before any MIDI.
  for (int i = 0; i < 4; ++i)
    EXPECT_EQ(out[static_cast<size_t>(i)].Header()->time, 0u);

  struct Expected
  {
    uint32_t time;
    uint8_t status;
    uint8_t data1;
  };
  // Sorted by time, with equal times kept in sending order, so the two messages at offset 9 keep
  // their input order.
  const Expected midi[] = {{0, 0xC0, 6},  {2, 0xC0, 5},  {4, 0xB0, 74},
                           {9, 0x90, 60}, {9, 0x80, 60}, {63, 0xC0, 7}};
  for (size_t i = 0; i < 6; ++i)
  {
    const auto& e = out[4 + i].As<clap_event_midi>();
    EXPECT_EQ(e.header.type, CLAP_EVENT_MIDI) << i;
    EXPECT_EQ(e.header.size, sizeof(clap_event_midi)) << i;
    EXPECT_EQ(e.header.time, midi[i].time) << i;
    EXPECT_EQ(e.data[0], midi[i].status) << i;
    EXPECT_EQ(e.data[1], midi[i].data1) << i;
    EXPECT_EQ(e.port_index, 0) << i;
  }

  AudioBlock next(64, 2, 2, false, false);
  mPlug->mSendFromBlock.clear();
  // Without new input, the second block must not send anything again.
  ASSERT_EQ(mClap->process(mClap, &next.process), CLAP_PROCESS_CONTINUE);
  EXPECT_TRUE(next.outEvents.events.empty()) << "each notification goes out once";
}

// A call that sends more MIDI than the output buffer holds pushes early: what the block sends, the editor's
// gesture and a control change's value still reach the host once each, in time order. (Every message's bytes
// and time at and past the buffer's size: the bundle's EventOrderTest.)
TEST_F(ClapTest, MidiOutputKeepsEveryMessageInTimeOrder)
{
  Run();
  // Twice the buffer size plus 50 notes, at times i * 64 / messages, spread over samples 0 to 63.
  // Velocities 1 + i / 128 are never zero.
  const int messages = 2 * IPlugCLAP::kMidiOutBufferSize + 50;
  AudioBlock block(64, 2, 2, false, false);
  for (int i = 0; i < messages; ++i)
    block.inEvents.AddMidi(static_cast<uint32_t>(i * 64 / messages), 0x90, static_cast<uint8_t>(i % 128),
                           static_cast<uint8_t>(1 + i / 128));
  block.inEvents.AddMidi(63, 0xB0, 74, 64);
  mPlug->mSendFromBlock = {IMidiMsg(0, 0xC0, 5, 0)};
  mPlug->BeginInformHostOfParamChangeFromUI(kShape);
  mPlug->SendParameterValueFromUI(kShape, 1.0);
  mPlug->EndInformHostOfParamChangeFromUI(kShape);

  ASSERT_EQ(mClap->process(mClap, &block.process), CLAP_PROCESS_CONTINUE);
  const auto& out = block.outEvents.events;
  int notes = 0;
  int gestures = 0;
  int cutoffValues = 0;
  int programChanges = 0;
  uint32_t time = 0;
  for (const EventSlot& e : out)
  {
    // Times must not decrease anywhere in the output.
    ASSERT_GE(e.Header()->time, time) << "output in time order";
    time = e.Header()->time;
    if (e.Header()->type == CLAP_EVENT_MIDI)
    {
      const auto& m = e.As<clap_event_midi>();
      if (m.data[0] == 0x90) ++notes;
      if (m.data[0] == 0xC0) ++programChanges;
    }
    if (e.Header()->type == CLAP_EVENT_PARAM_GESTURE_BEGIN ||
        e.Header()->type == CLAP_EVENT_PARAM_GESTURE_END)
      ++gestures;
    if (e.Header()->type == CLAP_EVENT_PARAM_VALUE &&
        e.As<clap_event_param_value>().param_id == static_cast<clap_id>(kCutoff))
      ++cutoffValues;
  }
  EXPECT_EQ(notes, messages);
  EXPECT_EQ(programChanges, 1);
  EXPECT_EQ(gestures, 2);
  EXPECT_EQ(cutoffValues, 1);
  // messages + 6: the passed-through CC, the program change, the gesture begin, value and end for
  // kShape, and the cutoff value.
  EXPECT_EQ(out.size(), static_cast<size_t>(messages + 6));
}

TEST_F(ClapTest, MidiSentOutsideABlockIsRefused)
{
  // Outside process there is no output list, so sending is refused.
  EXPECT_FALSE(mPlug->SendMidiMsg(IMidiMsg(0, 0x90, 60, 1)));
}

TEST_F(ClapTest, BlocksLargerThanTheMaximumAreProcessedInPieces)
{
  // A maximum of 32 turns 100 frames into pieces of 32, 32, 32 and 4.
  Run(48000.0, 32);
  AudioBlock block(100, 2, 2, true, true);
  block.inEvents.AddMidi(10, 0x90, 60, 1);
  block.inEvents.AddMidi(40, 0x90, 61, 1);
  block.inEvents.AddMidi(99, 0x90, 62, 1);
  ASSERT_EQ(mClap->process(mClap, &block.process), CLAP_PROCESS_CONTINUE);
  EXPECT_EQ(mPlug->mBlockSizes, (std::vector<int>{32, 32, 32, 4}));
  // Offset 40 lands in the second piece at 40 - 32 = 8, and offset 99 lands in the fourth at 99 -
  // 96 = 3.
  EXPECT_EQ(mPlug->mLog, (std::vector<std::string>{"midi 10 144", "block 32", "midi 8 144", "block 32",
                                                   "block 32", "midi 3 144", "block 4"}))
      << "each event reaches the piece that holds its sample, with the offset inside that piece";
  for (uint32_t i = 0; i < 100; ++i)
    ASSERT_EQ(block.Out(0, i), 2.0 * block.In(0, i)) << i;

  ASSERT_EQ(block.outEvents.events.size(), 3u);
  EXPECT_EQ(block.outEvents.events[0].Header()->time, 10u);
  EXPECT_EQ(block.outEvents.events[1].Header()->time, 40u);
  EXPECT_EQ(block.outEvents.events[2].Header()->time, 99u) << "pass-through keeps the block-relative offsets";
}

TEST_F(ClapTest, ZeroFrameBlockTakesEventsButRunsNoBlock)
{
  Run();
  AudioBlock block(0, 2, 2, false, false);
  block.inEvents.AddParam(0, kShape, 1.0);
  block.inEvents.AddMidi(0, 0x90, 60, 1);
  ASSERT_EQ(mClap->process(mClap, &block.process), CLAP_PROCESS_CONTINUE);
  EXPECT_EQ(mPlug->mLog, (std::vector<std::string>{"param 1", "midi 0 144"}));
  ASSERT_EQ(block.outEvents.events.size(), 1u);
  EXPECT_EQ(block.outEvents.events[0].Header()->time, 0u);
}

TEST_F(ClapTest, ResetRunsOnResetOnlyWhileActive)
{
  // Before activation, reset must not call OnReset.
  mClap->reset(mClap);
  EXPECT_TRUE(mPlug->mLog.empty());
  Run();
  mClap->reset(mClap);
  EXPECT_EQ(mPlug->mLog, std::vector<std::string>{"reset"});
}
