// The events of one process call as a host delivers them, through the built bundle: the newest in time
// stands for the parameter, the filter, the host and the saved state; control changes of one sample apply
// in the order received; a burst never loses the newest position of a controller; every MIDI and
// system-exclusive message passes through at its own time; nothing an empty call brought is lost.
#include "ClapHost.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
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

constexpr double kRate = 48000.0;
constexpr uint32_t kFrames = 512;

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
  for (uint32_t t = 0; t < 128; ++t)
    cutoffs.push_back({t, 74, 5});
  cutoffs.push_back({384, 74, 99});
  std::vector<Cc> resonances;
  for (uint32_t t = 0; t < 150; ++t)
    resonances.push_back({t, 71, 10});
  resonances.push_back({150, 74, 50});
  resonances.push_back({150, 111, 100});
  const std::vector<Case> cases = {
      {"129 cutoff changes", cutoffs, {{0, 74, 5}, {384, 74, 99}}},
      {"150 resonance changes, then cutoff and shape",
       resonances,
       {{0, 71, 10}, {150, 74, 50}, {150, 111, 100}}},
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
    EXPECT_EQ(played.Told(), expected.Told());
    EXPECT_EQ(instance->SaveState(), twin->SaveState());
    EXPECT_EQ(played.out[0], expected.out[0]);
    EXPECT_EQ(played.out[1], expected.out[1]);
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

  // The sound: the first 128 at their samples, then the newest of each controller at theirs.
  std::vector<Cc> applied(burst.begin(), burst.begin() + 128);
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
  const auto left = Noise(kFrames, 0.5, 11);
  const auto right = Noise(kFrames, 0.5, 12);
  std::vector<double> expected[2] = {std::vector<double>(kFrames), std::vector<double>(kFrames)};
  ref.Run(left.data(), right.data(), expected[0].data(), expected[1].data(), kFrames, events, true);
  EXPECT_EQ(played.out[0], expected[0]);
  EXPECT_EQ(played.out[1], expected[1]);
}

// Every MIDI message and every system-exclusive message comes out as it came in: same bytes, same time, in
// time order. The parameter notifications come first unless the call sends more than the plug-in holds back
// for the end of the call; then they come at the time the output has reached.
TEST_F(EventOrder, EveryMessagePassesThroughAtItsOwnTime)
{
  struct Message
  {
    uint32_t time;
    std::vector<uint8_t> bytes; // three for a MIDI message, else system exclusive
  };
  const std::vector<uint8_t> identityRequest = {0xF0, 0x7E, 0x7F, 0x06, 0x01, 0xF7};
  std::vector<Message> notes;
  for (uint32_t i = 0; i < 1500; ++i)
    notes.push_back(
        {i * kFrames / 1500, {0x90, static_cast<uint8_t>(i % 128), static_cast<uint8_t>(1 + i % 127)}});
  std::vector<Message> mixed = {
      {0, {0x90, 60, 100}},      {100, identityRequest},
      {100, {0xB3, 74, 0}},      {300, {0xF0, 0x43, 0x10, 0x4C, 0x00, 0x00, 0x7E, 0x00, 0xF7}},
      {300, {0xE0, 0x00, 0x40}}, {511, {0x80, 60, 0}}};
  std::vector<Message> notesAndControlChange = notes;
  notesAndControlChange.push_back({511, {0xB0, 74, 0}});
  struct Case
  {
    const char* name;
    std::vector<Message> messages;
    bool notificationsFirst;
  };
  const std::vector<Case> cases = {
      {"1500 note-ons", notes, true},
      {"one system-exclusive message", {{7, identityRequest}}, true},
      {"messages of every kind", mixed, true},
      {"1500 note-ons and a control change", notesAndControlChange, false},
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
    uint32_t last = 0;
    bool midiSeen = false;
    for (size_t i = 0; i < played.events->Size(); ++i)
    {
      const clap_event_header* h = played.events->Get(i);
      ASSERT_GE(h->time, last) << "time order";
      last = h->time;
      if (const auto* midi = played.events->As<clap_event_midi>(i, CLAP_EVENT_MIDI))
      {
        EXPECT_EQ(midi->port_index, 0);
        out.push_back({h->time, {midi->data[0], midi->data[1], midi->data[2]}});
        midiSeen = true;
      }
      else if (const auto* sysex = played.events->As<clap_event_midi_sysex>(i, CLAP_EVENT_MIDI_SYSEX))
      {
        EXPECT_EQ(sysex->port_index, 0);
        out.push_back({h->time, std::vector<uint8_t>(sysex->buffer, sysex->buffer + sysex->size)});
        midiSeen = true;
      }
      else
      {
        EXPECT_TRUE(!midiSeen || !c.notificationsFirst) << "parameter notifications come first";
      }
    }
    ASSERT_EQ(out.size(), c.messages.size());
    for (size_t i = 0; i < out.size(); ++i)
    {
      EXPECT_EQ(out[i].time, c.messages[i].time) << i;
      EXPECT_EQ(out[i].bytes, c.messages[i].bytes) << i;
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
      const auto left = Noise(kFrames, 0.5, 11);
      const auto right = Noise(kFrames, 0.5, 12);
      std::vector<double> expected[2] = {std::vector<double>(kFrames), std::vector<double>(kFrames)};
      ref.Run(left.data(), right.data(), expected[0].data(), expected[1].data(), kFrames, {}, true);
      EXPECT_EQ(played.out[0], expected[0]);
      EXPECT_EQ(played.out[1], expected[1]);
    }
  }
}
} // namespace
