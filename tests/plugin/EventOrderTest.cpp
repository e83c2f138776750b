// The events of one process call as a host delivers them, through the built bundle: the newest in time
// stands for the parameter, the filter, the host and the saved state, also across the pieces of a long call;
// control changes of one sample apply in the order received; a burst never loses the newest position of a
// controller; every MIDI and system-exclusive message passes through unchanged at its own time, and one that
// is no valid message moves nothing; nothing an empty call brought is lost.
#include "ClapHost.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ReferenceChain.h"
#include "plugin/quorvex_filter.h"

namespace
{
using namespace qfhost;
using qftest::Noise;
using qftest::ReferenceChain;
using qftest::RefEvent;

constexpr double kRate = 48000.0;
constexpr uint32_t kFrames = 512;
// Control changes the plug-in queues for one block, and MIDI messages it holds back for the end of a call.
constexpr int kQueued = QuorvexFilter::kMidiRingSlots - 1;
constexpr int kHeldBack = iplug::IPlugCLAP::kMidiOutBufferSize;

enum : clap_id
{
  kShape = 1,
  kCutoff,
  kResonance,
};

struct Cc
{
  uint32_t time;
  uint8_t controller;
  uint8_t value;
};

// What one process call gave back: both outputs and the output events.
struct Played
{
  std::vector<double> out[2];
  std::unique_ptr<OutputEventList> events = std::make_unique<OutputEventList>();

  // The parameter values the plug-in told the host, in order.
  std::vector<std::pair<clap_id, double>> Told() const
  {
    std::vector<std::pair<clap_id, double>> told;
    for (size_t i = 0; i < events->Size(); ++i)
      if (const auto* v = events->As<clap_event_param_value>(i, CLAP_EVENT_PARAM_VALUE))
        told.emplace_back(v->param_id, v->value);
    return told;
  }
};

class EventOrder : public ::testing::Test
{
protected:
  void SetUp() override { mLibrary = ClapLibrary::Load(QF_PLUGIN_BUNDLE); }

  std::unique_ptr<ClapInstance> Make(uint32_t maxFrames = kFrames)
  {
    auto instance = std::make_unique<ClapInstance>(mLibrary);
    EXPECT_TRUE(instance->Activate(kRate, 1, maxFrames));
    return instance;
  }

  // One call of the given frames over fixed noise.
  static Played Play(ClapInstance& instance, const InputEventList* in, uint32_t frames = kFrames)
  {
    AudioPortBuffer input(2, std::max(frames, 1u), SampleSize::k64);
    AudioPortBuffer output(2, std::max(frames, 1u), SampleSize::k64);
    for (uint32_t c = 0; c < 2; ++c)
    {
      const auto noise = Noise(static_cast<int>(frames), 0.5, 11 + c);
      std::copy(noise.begin(), noise.end(), input.Data64(c));
    }
    Played played;
    EXPECT_EQ(instance.Process(frames, input, output, in, played.events.get()), CLAP_PROCESS_CONTINUE);
    for (uint32_t c = 0; c < 2; ++c)
      played.out[c].assign(output.Data64(c), output.Data64(c) + frames);
    return played;
  }

  // What the reference chain plays over the noise of Play, with these events.
  static Played Reference(ReferenceChain& ref, const std::vector<RefEvent>& events)
  {
    const auto left = Noise(kFrames, 0.5, 11);
    const auto right = Noise(kFrames, 0.5, 12);
    Played played;
    for (std::vector<double>& out : played.out)
      out.assign(kFrames, 0.0);
    ref.Run(left.data(), right.data(), played.out[0].data(), played.out[1].data(), kFrames, events, true);
    return played;
  }

  static void AddCcs(InputEventList& in, const std::vector<Cc>& ccs)
  {
    for (const Cc& cc : ccs)
      in.AddMidi(cc.time, 0, 0xB0, cc.controller, cc.value);
  }

  // An instance that got these control changes alone, for what the plug-in makes of them.
  std::unique_ptr<ClapInstance> Twin(const std::vector<Cc>& ccs, Played* played = nullptr)
  {
    auto twin = Make();
    InputEventList in;
    AddCcs(in, ccs);
    Played p = Play(*twin, &in);
    if (played) *played = std::move(p);
    return twin;
  }

  std::shared_ptr<ClapLibrary> mLibrary;
};

TEST_F(EventOrder, AHostValueAfterAControlChangeStands)
{
  struct Case
  {
    const char* name;
    Cc cc;
    clap_id param;
    double value;
    uint32_t time;
  };
  const std::vector<Case> cases = {
      {"cutoff, later in the block", {10, 74, 20}, kCutoff, 0.25, 300},
      {"cutoff, at the same sample, listed after it", {100, 74, 20}, kCutoff, 0.25, 100},
      {"resonance, later in the block", {10, 71, 127}, kResonance, 0.3, 200},
      {"shape, later in the block", {10, 111, 127}, kShape, 1.0, 50},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    auto instance = Make();
    InputEventList in;
    AddCcs(in, {c.cc});
    in.AddParamValue(c.time, c.param, c.value);
    const Played played = Play(*instance, &in);

    // The same call without the control change.
    auto twin = Make();
    InputEventList hostOnly;
    hostOnly.AddParamValue(c.time, c.param, c.value);
    const Played expected = Play(*twin, &hostOnly);

    EXPECT_EQ(*instance->ParamValue(c.param), *twin->ParamValue(c.param));
    EXPECT_NEAR(*instance->ParamValue(c.param), c.value, 1e-3);
    EXPECT_EQ(instance->SaveState(), twin->SaveState());
    EXPECT_TRUE(played.Told().empty()) << "the host is not told the control change's value";
    EXPECT_EQ(played.out[0], expected.out[0]);
    EXPECT_EQ(played.out[1], expected.out[1]);
    ASSERT_EQ(played.events->Size(), 1u);
    EXPECT_NE(played.events->As<clap_event_midi>(0, CLAP_EVENT_MIDI), nullptr) << "still passed through";

    // Later calls do not bring the control change back.
    const Played next = Play(*instance, nullptr);
    EXPECT_TRUE(next.Told().empty());
    EXPECT_EQ(*instance->ParamValue(c.param), *twin->ParamValue(c.param));
  }
}

TEST_F(EventOrder, AControlChangeAfterAHostValueWins)
{
  struct Case
  {
    const char* name;
    clap_id param;
    double value;
    uint32_t time;
    Cc cc;
  };
  const std::vector<Case> cases = {
      {"cutoff, later in the block", kCutoff, 0.25, 5, {10, 74, 20}},
      {"cutoff, at the same sample, listed after it", kCutoff, 0.25, 100, {100, 74, 20}},
      {"shape, later in the block", kShape, 0.0, 5, {300, 111, 127}},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    auto instance = Make();
    InputEventList in;
    in.AddParamValue(c.time, c.param, c.value);
    AddCcs(in, {c.cc});
    const Played played = Play(*instance, &in);
    auto twin = Twin({c.cc});

    EXPECT_EQ(*instance->ParamValue(c.param), *twin->ParamValue(c.param));
    EXPECT_EQ(instance->SaveState(), twin->SaveState());
    EXPECT_EQ(played.Told(),
              (std::vector<std::pair<clap_id, double>>{{c.param, *twin->ParamValue(c.param)}}));
  }
}

// A call longer than the plug-in's largest block plays in pieces. A host value in a later piece than a
// control change of its parameter stands as in one piece: the host is told nothing older, so what it holds
// after the call is the parameter's value. A control change after the host value wins and is told.
TEST_F(EventOrder, AfterALongCallTheHostHoldsTheParametersValue)
{
  struct Case
  {
    const char* name;
    uint32_t frames;
    clap_id param;
    std::vector<Cc> before;
    uint32_t time;
    double value;
    std::vector<Cc> after;
  };
  const std::vector<Case> cases = {
      {"cutoff, host value a piece later", 16384, kCutoff, {{100, 74, 20}}, 9000, 0.8, {}},
      {"cutoff, across the pieces' border", 16384, kCutoff, {{8191, 74, 20}}, 8192, 0.8, {}},
      {"resonance, host value two pieces later", 20000, kResonance, {{100, 71, 20}}, 17000, 0.8, {}},
      {"resonance, across the pieces' border", 20000, kResonance, {{8191, 71, 20}}, 8192, 0.8, {}},
      {"shape, host value a piece later", 16384, kShape, {{100, 111, 0}}, 9000, 1.0, {}},
      {"shape, across the pieces' border", 16384, kShape, {{8191, 111, 0}}, 8192, 1.0, {}},
      {"cutoff, control change a piece after", 16384, kCutoff, {}, 100, 0.8, {{9000, 74, 20}}},
      {"cutoff, control changes around it", 20000, kCutoff, {{100, 74, 50}}, 9000, 0.8, {{17000, 74, 20}}},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    auto instance = Make(c.frames);
    InputEventList in;
    AddCcs(in, c.before);
    in.AddParamValue(c.time, c.param, c.value);
    AddCcs(in, c.after);
    const Played played = Play(*instance, &in, c.frames);

    // The same call with only what wins.
    auto twin = Make(c.frames);
    InputEventList winner;
    if (c.after.empty())
      winner.AddParamValue(c.time, c.param, c.value);
    else
      AddCcs(winner, c.after);
    Play(*twin, &winner, c.frames);

    const double value = *instance->ParamValue(c.param);
    EXPECT_EQ(value, *twin->ParamValue(c.param));
    EXPECT_EQ(instance->SaveState(), twin->SaveState());
    const auto told = played.Told();
    if (c.after.empty())
    {
      EXPECT_TRUE(told.empty()) << "told " << (told.empty() ? 0.0 : told.back().second);
      EXPECT_NEAR(value, c.value, 1e-3) << "the host's own value stands";
    }
    else
    {
      EXPECT_EQ(told, (std::vector<std::pair<clap_id, double>>{{c.param, value}}));
    }
  }
}

// Control changes at one sample apply in the order received, however many there are: the last stands, as
// if it had come alone.
TEST_F(EventOrder, ControlChangesAtOneSampleApplyInTheOrderReceived)
{
  Played alone;
  auto twin = Twin({{200, 74, 99}}, &alone);
  for (int count : {16, 17, 40, 200, 500})
  {
    SCOPED_TRACE(count);
    std::vector<Cc> ccs;
    for (int i = 0; i + 1 < count; ++i)
      ccs.push_back({200, 74, static_cast<uint8_t>(i % 16)});
    ccs.push_back({200, 74, 99});
    auto instance = Make();
    InputEventList in;
    AddCcs(in, ccs);
    const Played played = Play(*instance, &in);

    EXPECT_EQ(*instance->ParamValue(kCutoff), *twin->ParamValue(kCutoff));
    EXPECT_EQ(played.Told(), alone.Told());
    EXPECT_EQ(played.out[0], alone.out[0]);
    EXPECT_EQ(played.out[1], alone.out[1]);
  }
}

// More control changes in one call than the queue holds: each controller ends on its newest position, and
// what is applied keeps its time order.
TEST_F(EventOrder, ABurstOfControlChangesEndsOnTheNewestOfEachController)
{
  struct Case
  {
    const char* name;
    std::vector<Cc> burst;
    // A few control changes that the burst must sound like (the burst repeats values the filter ignores).
    std::vector<Cc> equivalent;
  };
  std::vector<Cc> cutoffs;
  for (uint32_t t = 0; t < kQueued; ++t)
    cutoffs.push_back({t, 74, 5});
  cutoffs.push_back({384, 74, 99});
  // The newest resonance is the last, past the queue, and the only one of its value.
  std::vector<Cc> resonances;
  for (uint32_t t = 0; t < 149; ++t)
    resonances.push_back({t, 71, 10});
  resonances.push_back({149, 71, 49});
  resonances.push_back({150, 74, 50});
  resonances.push_back({150, 111, 100});
  const std::vector<Case> cases = {
      {"one cutoff change more than the queue holds", cutoffs, {{0, 74, 5}, {384, 74, 99}}},
      {"150 resonance changes, then cutoff and shape",
       resonances,
       {{0, 71, 10}, {149, 71, 49}, {150, 74, 50}, {150, 111, 100}}},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    auto instance = Make();
    InputEventList in;
    AddCcs(in, c.burst);
    const Played played = Play(*instance, &in);
    Played expected;
    auto twin = Twin(c.equivalent, &expected);
    for (clap_id param : {kShape, kCutoff, kResonance})
      EXPECT_EQ(*instance->ParamValue(param), *twin->ParamValue(param)) << param;
    EXPECT_EQ(played.Told(), expected.Told()) << "the newest value of each parameter, once";
    EXPECT_EQ(instance->SaveState(), twin->SaveState());
    EXPECT_EQ(played.out[0], expected.out[0]);
    EXPECT_EQ(played.out[1], expected.out[1]);

    // Every control change passes through, queued or not.
    std::vector<Cc> passed;
    for (size_t i = 0; i < played.events->Size(); ++i)
      if (const auto* m = played.events->As<clap_event_midi>(i, CLAP_EVENT_MIDI))
        passed.push_back({m->header.time, m->data[1], m->data[2]});
    ASSERT_EQ(passed.size(), c.burst.size());
    for (size_t i = 0; i < passed.size(); ++i)
    {
      EXPECT_EQ(passed[i].time, c.burst[i].time) << i;
      EXPECT_EQ(passed[i].controller, c.burst[i].controller) << i;
      EXPECT_EQ(passed[i].value, c.burst[i].value) << i;
    }
  }
}

TEST_F(EventOrder, FiveHundredControlChangesOverThreeControllersKeepTimeOrderAndTheNewest)
{
  std::vector<Cc> burst;
  for (uint32_t t = 0; t < 500; ++t)
  {
    const uint8_t controller = t % 3 == 0 ? 71 : t % 3 == 1 ? 74 : 111;
    burst.push_back({t, controller, static_cast<uint8_t>((t * 37) % 128)});
  }
  auto instance = Make();
  InputEventList in;
  AddCcs(in, burst);
  const Played played = Play(*instance, &in);

  // The newest of each controller, alone, leaves the parameters where the burst must leave them.
  std::vector<Cc> newest;
  for (uint8_t controller : {71, 74, 111})
    newest.push_back(*std::find_if(burst.rbegin(), burst.rend(),
                                   [&](const Cc& cc) { return cc.controller == controller; }));
  Played told;
  auto twin = Twin(newest, &told);
  for (clap_id param : {kShape, kCutoff, kResonance})
    EXPECT_EQ(*instance->ParamValue(param), *twin->ParamValue(param)) << param;
  EXPECT_EQ(instance->SaveState(), twin->SaveState());
  auto sorted = [](std::vector<std::pair<clap_id, double>> v)
  {
    std::sort(v.begin(), v.end());
    return v;
  };
  EXPECT_EQ(sorted(played.Told()), sorted(told.Told()));

  // The sound: what the queue holds at their samples, then the newest of each controller at theirs.
  std::vector<Cc> applied(burst.begin(), burst.begin() + kQueued);
  applied.insert(applied.end(), newest.begin(), newest.end());
  std::stable_sort(applied.begin(), applied.end(), [](const Cc& a, const Cc& b) { return a.time < b.time; });
  std::vector<RefEvent> events;
  for (const Cc& cc : applied)
  {
    const double v = cc.value / 127.0;
    if (cc.controller == 74)
      events.push_back({static_cast<int>(cc.time), RefEvent::kCutoff, 10.0 + 17990.0 * v});
    if (cc.controller == 71) events.push_back({static_cast<int>(cc.time), RefEvent::kResonance, v});
    if (cc.controller == 111)
      events.push_back({static_cast<int>(cc.time), RefEvent::kShape, std::min(2.0, std::trunc(3.0 * v))});
  }
  ReferenceChain ref(kRate, 0, 18000.0, 0.35);
  const Played expected = Reference(ref, events);
  EXPECT_EQ(played.out[0], expected.out[0]);
  EXPECT_EQ(played.out[1], expected.out[1]);
}

// Every MIDI message and every system-exclusive message comes out as it came in: same bytes, same time, in
// time order. The parameter notifications (the newest value of each parameter, in index order) come before
// the messages; only when a call sends more messages than the plug-in holds back for its end do the messages
// waiting then go out first, and the notifications follow them at the time the output has reached.
TEST_F(EventOrder, EveryMessagePassesThroughAtItsOwnTime)
{
  struct Message
  {
    uint32_t time;
    std::vector<uint8_t> bytes; // three for a MIDI message, else system exclusive
  };
  const std::vector<uint8_t> identityRequest = {0xF0, 0x7E, 0x7F, 0x06, 0x01, 0xF7};
  const auto notes = [](int count)
  {
    std::vector<Message> m;
    for (int i = 0; i < count; ++i)
      m.push_back({static_cast<uint32_t>(i) * kFrames / static_cast<uint32_t>(count),
                   {0x90, static_cast<uint8_t>(i % 128), static_cast<uint8_t>(1 + i / 128)}});
    return m;
  };
  // Control changes of the three controllers on several channels, the newest cutoff last; controller 7
  // moves nothing.
  const std::vector<Message> mixed = {
      {0, {0x90, 60, 100}},      {3, {0x90, 62, 90}},
      {5, {0xB0, 7, 90}},        {7, {0xC2, 5, 0}},
      {10, {0xB3, 74, 64}},      {12, {0xB0, 111, 127}},
      {20, {0xE0, 0, 64}},       {25, {0xD1, 33, 0}},
      {30, {0x80, 60, 0}},       {30, {0xBF, 71, 127}},
      {63, {0xA0, 62, 20}},      {100, identityRequest},
      {100, {0xB3, 74, 0}},      {300, {0xF0, 0x43, 0x10, 0x4C, 0x00, 0x00, 0x7E, 0x00, 0xF7}},
      {300, {0xE5, 0x00, 0x40}}, {511, {0x80, 62, 0}}};
  std::vector<Message> notesAndControlChange = notes(kHeldBack + kHeldBack / 2);
  notesAndControlChange.push_back({511, {0xB0, 74, 0}});
  struct Told
  {
    clap_id param;
    double value;
  };
  struct Case
  {
    const char* name;
    std::vector<Message> messages;
    std::vector<Told> told;
    // How many messages go out before the notifications.
    size_t messagesFirst;
  };
  const std::vector<Case> cases = {
      {"as many note-ons as are held back", notes(kHeldBack), {}, 0},
      {"one note-on more", notes(kHeldBack + 1), {}, 0},
      {"twice as many note-ons and 50", notes(2 * kHeldBack + 50), {}, 0},
      {"one system-exclusive message", {{7, identityRequest}}, {}, 0},
      {"messages of every kind", mixed, {{kShape, 2.0}, {kCutoff, 0.0}, {kResonance, 1.0}}, 0},
      {"more note-ons than are held back, and a control change",
       notesAndControlChange,
       {{kCutoff, 0.0}},
       static_cast<size_t>(kHeldBack)},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    auto instance = Make();
    InputEventList in;
    for (const Message& m : c.messages)
    {
      if (m.bytes.size() == 3)
        in.AddMidi(m.time, 0, m.bytes[0], m.bytes[1], m.bytes[2]);
      else
        in.AddSysex(m.time, 0, m.bytes);
    }
    const Played played = Play(*instance, &in);

    std::vector<Message> out;
    std::vector<Told> told;
    const uint32_t toldTime = c.messagesFirst == 0 ? 0 : c.messages[c.messagesFirst - 1].time;
    uint32_t last = 0;
    for (size_t i = 0; i < played.events->Size(); ++i)
    {
      const clap_event_header* h = played.events->Get(i);
      ASSERT_GE(h->time, last) << "time order";
      last = h->time;
      if (const auto* midi = played.events->As<clap_event_midi>(i, CLAP_EVENT_MIDI))
      {
        EXPECT_EQ(midi->port_index, 0);
        out.push_back({h->time, {midi->data[0], midi->data[1], midi->data[2]}});
      }
      else if (const auto* sysex = played.events->As<clap_event_midi_sysex>(i, CLAP_EVENT_MIDI_SYSEX))
      {
        EXPECT_EQ(sysex->port_index, 0);
        out.push_back({h->time, std::vector<uint8_t>(sysex->buffer, sysex->buffer + sysex->size)});
      }
      else if (const auto* value = played.events->As<clap_event_param_value>(i, CLAP_EVENT_PARAM_VALUE))
      {
        EXPECT_EQ(out.size(), c.messagesFirst) << "messages before the notification";
        EXPECT_EQ(h->time, toldTime);
        told.push_back({value->param_id, value->value});
      }
      else
      {
        ADD_FAILURE() << "an event of type " << h->type;
      }
    }
    ASSERT_EQ(out.size(), c.messages.size());
    for (size_t i = 0; i < out.size(); ++i)
    {
      EXPECT_EQ(out[i].time, c.messages[i].time) << i;
      EXPECT_EQ(out[i].bytes, c.messages[i].bytes) << i;
    }
    ASSERT_EQ(told.size(), c.told.size());
    for (size_t i = 0; i < told.size(); ++i)
    {
      EXPECT_EQ(told[i].param, c.told[i].param) << i;
      EXPECT_EQ(told[i].value, c.told[i].value) << i;
      EXPECT_EQ(told[i].value, *instance->ParamValue(told[i].param)) << i;
    }
  }
}

// A channel message with a data byte of 0x80 or more (of those its kind uses) is no valid message: it moves
// nothing and passes through with the bytes it came with, as system messages do. Valid control changes still
// move their parameters.
TEST_F(EventOrder, AMessageWithADataByteOf0x80OrMorePassesThroughUnchangedAndMovesNothing)
{
  struct Case
  {
    const char* name;
    uint8_t bytes[3];
    int moves; // the parameter a valid control change moves, else -1
  };
  const std::vector<Case> cases = {
      {"controller 74 with the top bit", {0xB0, 0xCA, 0x05}, -1},
      {"controller 74, value with the top bit", {0xB0, 0x4A, 0x85}, -1},
      {"controller 71 with the top bit, channel 16", {0xBF, 0xC7, 0x7F}, -1},
      {"controller 111, value 0xFF", {0xB3, 0x6F, 0xFF}, -1},
      {"note-on, key with the top bit", {0x90, 0xBC, 0x40}, -1},
      {"note-off, velocity with the top bit", {0x80, 0x3C, 0x80}, -1},
      {"program change with the top bit", {0xC0, 0x85, 0x00}, -1},
      {"channel pressure with the top bit", {0xD0, 0x90, 0x00}, -1},
      {"pitch bend, second byte with the top bit", {0xE0, 0x00, 0x80}, -1},
      {"program change, unused byte with the top bit", {0xC0, 0x05, 0x85}, -1},
      {"channel pressure, unused byte 0xFF", {0xD2, 0x40, 0xFF}, -1},
      {"song position, bytes with the top bit", {0xF2, 0x85, 0x90}, -1},
      {"clock with stray bytes", {0xF8, 0xCA, 0x05}, -1},
      {"controller 74 = 5", {0xB0, 0x4A, 0x05}, kCutoff},
      {"controller 71 = 127, channel 6", {0xB5, 0x47, 0x7F}, kResonance},
      {"controller 111 = 127", {0xB0, 0x6F, 0x7F}, kShape},
  };
  Played untouched;
  auto fresh = Twin({}, &untouched);
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    auto instance = Make();
    InputEventList in;
    in.AddMidi(100, 0, c.bytes[0], c.bytes[1], c.bytes[2]);
    const Played played = Play(*instance, &in);

    std::vector<std::vector<uint8_t>> passed;
    for (size_t i = 0; i < played.events->Size(); ++i)
      if (const auto* m = played.events->As<clap_event_midi>(i, CLAP_EVENT_MIDI))
      {
        EXPECT_EQ(m->header.time, 100u);
        passed.push_back({m->data[0], m->data[1], m->data[2]});
      }
    EXPECT_EQ(passed, (std::vector<std::vector<uint8_t>>{{c.bytes[0], c.bytes[1], c.bytes[2]}}));

    if (c.moves < 0)
    {
      EXPECT_TRUE(played.Told().empty());
      for (clap_id param : {kShape, kCutoff, kResonance})
        EXPECT_EQ(*instance->ParamValue(param), *fresh->ParamValue(param)) << param;
      EXPECT_EQ(instance->SaveState(), fresh->SaveState());
      EXPECT_EQ(played.out[0], untouched.out[0]);
      EXPECT_EQ(played.out[1], untouched.out[1]);
    }
    else
    {
      const auto param = static_cast<clap_id>(c.moves);
      EXPECT_NE(*instance->ParamValue(param), *fresh->ParamValue(param));
      EXPECT_EQ(played.Told(),
                (std::vector<std::pair<clap_id, double>>{{param, *instance->ParamValue(param)}}));
    }
  }
}

// A control change in a call of no frames: the parameter, the host and the state hold it at once, and the
// filter plays it from the next call with samples, whether or not the host deactivated in between.
TEST_F(EventOrder, AControlChangeOfAnEmptyCallIsKept)
{
  struct Case
  {
    const char* name;
    Cc cc;
    clap_id param;
    // The filter after the empty call: reactivated, at rest on the parameter's value; else gliding there
    // from the next block's start (a new shape at once).
    std::function<void(ReferenceChain&)> playedOn;
    std::function<ReferenceChain()> reactivated;
  };
  const std::vector<Case> cases = {
      {"cutoff",
       {0, 74, 0},
       kCutoff,
       [](ReferenceChain& ref) { ref.SetCutoffTarget(10.0); },
       [] { return ReferenceChain(kRate, 0, 10.0, 0.35); }},
      {"shape",
       {0, 111, 127},
       kShape,
       [](ReferenceChain& ref) { ref.SetShape(2); },
       [] { return ReferenceChain(kRate, 2, 18000.0, 0.35); }},
  };
  for (const Case& c : cases)
  {
    for (const bool reactivate : {false, true})
    {
      SCOPED_TRACE(std::string(c.name) + (reactivate ? ", deactivated and activated again" : ", played on"));
      auto instance = Make();
      InputEventList in;
      AddCcs(in, {c.cc});
      const Played empty = Play(*instance, &in, 0);
      auto twin = Twin({c.cc});
      EXPECT_EQ(*instance->ParamValue(c.param), *twin->ParamValue(c.param));
      EXPECT_EQ(instance->SaveState(), twin->SaveState());
      EXPECT_EQ(empty.Told(),
                (std::vector<std::pair<clap_id, double>>{{c.param, *twin->ParamValue(c.param)}}));
      ASSERT_EQ(empty.events->Size(), 2u);
      EXPECT_NE(empty.events->As<clap_event_midi>(1, CLAP_EVENT_MIDI), nullptr);

      if (reactivate)
      {
        instance->Deactivate();
        ASSERT_TRUE(instance->Activate(kRate, 1, kFrames));
      }
      const Played played = Play(*instance, nullptr);
      EXPECT_TRUE(played.Told().empty()) << "the host heard of it once";

      ReferenceChain ref = reactivate ? c.reactivated() : ReferenceChain(kRate, 0, 18000.0, 0.35);
      if (!reactivate) c.playedOn(ref);
      const Played expected = Reference(ref, {});
      EXPECT_EQ(played.out[0], expected.out[0]);
      EXPECT_EQ(played.out[1], expected.out[1]);
    }
  }
}
} // namespace
