// The host's event lists keep what they are given, aligned and in order, and refuse bad pushes.
#include "EventLists.h"

#include <gtest/gtest.h>

namespace
{

using qfhost::InputEventList;
using qfhost::OutputEventList;

// Five event kinds go into one list. Each must come back with the size field of its own struct,
// since a plug-in uses header->size to check a type before casting.
TEST(InputEventList, KeepsTypedEventsWithTheirSizesAndWildcards)
{
  InputEventList list;
  list.AddParamValue(3, 42, 0.75);
  list.AddGesture(4, 42, true);
  list.AddMidi(5, 0, 0xB0, 74, 64);
  list.AddNoteOn(6, 0, 1, 60, 0.5);
  list.AddSysex(7, 0, {0xF0, 0x7E, 0xF7});

  // List() is the clap_input_events view a plug-in receives; size and get are called through its
  // function pointers with the view itself as first argument.
  const clap_input_events* in = list.List();
  ASSERT_EQ(in->size(in), 5u);
  struct Expect
  {
    uint16_t type;
    uint32_t size;
    uint32_t time;
  } expect[] = {
      {CLAP_EVENT_PARAM_VALUE, sizeof(clap_event_param_value), 3},
      {CLAP_EVENT_PARAM_GESTURE_BEGIN, sizeof(clap_event_param_gesture), 4},
      {CLAP_EVENT_MIDI, sizeof(clap_event_midi), 5},
      {CLAP_EVENT_NOTE_ON, sizeof(clap_event_note), 6},
      {CLAP_EVENT_MIDI_SYSEX, sizeof(clap_event_midi_sysex), 7},
  };
  for (uint32_t i = 0; i < 5; ++i)
  {
    const clap_event_header* h = in->get(in, i);
    ASSERT_NE(h, nullptr);
    // Each event must start on a double boundary because a param value event holds a double, so a
    // list that packs events of different sizes back to back has to pad between them.
    EXPECT_EQ(reinterpret_cast<uintptr_t>(h) % alignof(double), 0u);
    EXPECT_EQ(h->type, expect[i].type);
    EXPECT_EQ(h->size, expect[i].size);
    EXPECT_EQ(h->time, expect[i].time);
    EXPECT_EQ(h->space_id, CLAP_CORE_EVENT_SPACE_ID);
  }
  const auto* pv = reinterpret_cast<const clap_event_param_value*>(in->get(in, 0));
  EXPECT_EQ(pv->param_id, 42u);
  EXPECT_EQ(pv->value, 0.75);
  // AddParamValue fills note_id, port_index, channel and key with -1, the CLAP wildcard, so the
  // value applies to the parameter as a whole.
  EXPECT_EQ(pv->note_id, -1);
  EXPECT_EQ(pv->port_index, -1);
  EXPECT_EQ(pv->channel, -1);
  EXPECT_EQ(pv->key, -1);
  const auto* midi = reinterpret_cast<const clap_event_midi*>(in->get(in, 2));
  EXPECT_EQ(midi->data[0], 0xB0);
  EXPECT_EQ(midi->data[1], 74);
  EXPECT_EQ(midi->data[2], 64);
  const auto* sysex = reinterpret_cast<const clap_event_midi_sysex*>(in->get(in, 4));
  ASSERT_EQ(sysex->size, 3u);
  EXPECT_EQ(sysex->buffer[1], 0x7E);

  // Both one past the end and the largest index return nullptr instead of reading beyond the list.
  EXPECT_EQ(in->get(in, 5), nullptr);
  EXPECT_EQ(in->get(in, UINT32_MAX), nullptr);
}

// AddRaw copies events of any space and type. An event whose size field claims fewer bytes than a
// header still gets a whole header stored, but its size field is kept unchanged.
TEST(InputEventList, RawEventsAreCopiedAndAtLeastAHeaderLong)
{
  InputEventList list;
  clap_event_header unknown{sizeof(clap_event_header), 2, 77, 999, 0};
  list.AddRaw(&unknown);
  clap_event_header lying{4, 1, CLAP_CORE_EVENT_SPACE_ID, CLAP_EVENT_MIDI, 0};
  list.AddRaw(&lying);
  // A null pointer adds nothing, so three AddRaw calls leave two events.
  list.AddRaw(nullptr);
  ASSERT_EQ(list.Size(), 2u);
  EXPECT_EQ(list.Get(0)->space_id, 77);
  EXPECT_EQ(list.Get(0)->type, 999);
  EXPECT_EQ(list.Get(1)->size, 4u); // kept as given, for tests of a plug-in's size checks
}

// SortByTime has to be stable. Times 9, 2, 9 and 0 sort to ids 4, 2, 1, 3: the two events at time
// 9 keep the order they were added in.
TEST(InputEventList, SortByTimeKeepsTheOrderOfEqualTimes)
{
  InputEventList list;
  list.AddParamValue(9, 1, 0.0);
  list.AddParamValue(2, 2, 0.0);
  list.AddParamValue(9, 3, 0.0);
  list.AddParamValue(0, 4, 0.0);
  list.SortByTime();
  const clap_id expect[] = {4, 2, 1, 3};
  for (uint32_t i = 0; i < 4; ++i)
    EXPECT_EQ(reinterpret_cast<const clap_event_param_value*>(list.Get(i))->param_id, expect[i]);
}

// With a capacity of two, the third good push fails as full and counts under RefusedPushes. A null
// pointer and a header whose size of 8 is below the header's own size count under MalformedPushes
// instead.
TEST(OutputEventList, CopiesPushesAndRefusesBeyondCapacityOrMalformed)
{
  OutputEventList list;
  list.SetCapacity(2);
  const clap_output_events* out = list.List();
  clap_event_midi midi{};
  midi.header = {sizeof midi, 5, CLAP_CORE_EVENT_SPACE_ID, CLAP_EVENT_MIDI, 0};
  midi.data[0] = 0x90;
  EXPECT_TRUE(out->try_push(out, &midi.header));
  midi.data[0] = 0x80; // the list holds a copy
  EXPECT_TRUE(out->try_push(out, &midi.header));
  EXPECT_FALSE(out->try_push(out, &midi.header));
  EXPECT_FALSE(out->try_push(out, nullptr));
  clap_event_header tooShort{8, 0, CLAP_CORE_EVENT_SPACE_ID, CLAP_EVENT_MIDI, 0};
  EXPECT_FALSE(out->try_push(out, &tooShort));

  ASSERT_EQ(list.Size(), 2u);
  EXPECT_EQ(list.RefusedPushes(), 1u);
  EXPECT_EQ(list.MalformedPushes(), 2u);
  // As<T> returns the event only when its stored type matches and its size covers sizeof(T), so a
  // wrong cast yields nullptr.
  const auto* first = list.As<clap_event_midi>(0, CLAP_EVENT_MIDI);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->data[0], 0x90);
  EXPECT_EQ(first->header.time, 5u);
  EXPECT_EQ(list.As<clap_event_note>(0, CLAP_EVENT_MIDI), nullptr); // larger than the event
  EXPECT_EQ(list.As<clap_event_midi>(0, CLAP_EVENT_NOTE_ON), nullptr);
  // Get beyond the two stored events returns nullptr.
  EXPECT_EQ(list.Get(2), nullptr);
}

} // namespace
