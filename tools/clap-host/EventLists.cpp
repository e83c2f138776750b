/*
 * Builds the event lists that the plug-in reads and writes through CLAP's C callbacks. The input
 * list packs every event's bytes, one after another, into a single vector of 64-bit words and
 * keeps each event's starting word index; the static ListSize and ListGet cast ctx back to the
 * object and index through those offsets, so sorting moves only offsets, never bytes. Sysex
 * payloads live in a deque beside the events that point at them. The output list copies each
 * accepted push into its own word vector and counts pushes it refuses for capacity or for a
 * malformed header.
 */
#include "EventLists.h"

#include <algorithm>
#include <cstring>
#include <numeric>

namespace qfhost
{

namespace
{

// Every event built here is in the core space and has flags 0.
clap_event_header MakeHeader(uint32_t size, uint32_t time, uint16_t type)
{
  return clap_event_header{size, time, CLAP_CORE_EVENT_SPACE_ID, type, 0};
}

// Rounds up to whole 8-byte words: 20 bytes gives (20 + 7) / 8 = 3 words, and the unused 4 bytes
// stay zero.
std::size_t Words(std::size_t bytes)
{
  return (bytes + sizeof(uint64_t) - 1) / sizeof(uint64_t);
}

} // namespace

// The list's ctx is this object, which ListSize and ListGet cast back to reach Size and Get.
InputEventList::InputEventList() : mList{this, &InputEventList::ListSize, &InputEventList::ListGet} {}

void InputEventList::AddBytes(const void* bytes, std::size_t size)
{
  // Kept as a word index rather than a pointer because the resize below can move the storage; any
  // pointer from an earlier Get is invalid after another Add.
  const std::size_t offset = mStorage.size();
  mStorage.resize(offset + Words(size), 0);
  std::memcpy(mStorage.data() + offset, bytes, size);
  mOffsets.push_back(offset);
}

void InputEventList::AddRaw(const clap_event_header* header)
{
  if (!header) return;
  // Never copies less than a full header, even when header->size claims fewer bytes.
  AddBytes(header, std::max<std::size_t>(header->size, sizeof(clap_event_header)));
}

void InputEventList::AddParamValue(uint32_t time, clap_id paramId, double value, void* cookie)
{
  clap_event_param_value ev{};
  ev.header = MakeHeader(sizeof ev, time, CLAP_EVENT_PARAM_VALUE);
  ev.param_id = paramId;
  ev.cookie = cookie;
  ev.note_id = -1;
  ev.port_index = -1;
  ev.channel = -1;
  ev.key = -1;
  ev.value = value;
  AddBytes(&ev, sizeof ev);
}

void InputEventList::AddParamMod(uint32_t time, clap_id paramId, double amount, void* cookie)
{
  clap_event_param_mod ev{};
  ev.header = MakeHeader(sizeof ev, time, CLAP_EVENT_PARAM_MOD);
  ev.param_id = paramId;
  ev.cookie = cookie;
  ev.note_id = -1;
  ev.port_index = -1;
  ev.channel = -1;
  ev.key = -1;
  ev.amount = amount;
  AddBytes(&ev, sizeof ev);
}

void InputEventList::AddGesture(uint32_t time, clap_id paramId, bool begin)
{
  clap_event_param_gesture ev{};
  ev.header =
      MakeHeader(sizeof ev, time, begin ? CLAP_EVENT_PARAM_GESTURE_BEGIN : CLAP_EVENT_PARAM_GESTURE_END);
  ev.param_id = paramId;
  AddBytes(&ev, sizeof ev);
}

void InputEventList::AddMidi(uint32_t time, uint16_t port, uint8_t status, uint8_t data1, uint8_t data2)
{
  clap_event_midi ev{};
  ev.header = MakeHeader(sizeof ev, time, CLAP_EVENT_MIDI);
  ev.port_index = port;
  ev.data[0] = status;
  ev.data[1] = data1;
  ev.data[2] = data2;
  AddBytes(&ev, sizeof ev);
}

void InputEventList::AddSysex(uint32_t time, uint16_t port, std::vector<uint8_t> bytes)
{
  // A deque keeps earlier payloads at fixed addresses as more are appended, so the buffer pointers
  // of sysex events already added stay valid.
  mSysexData.push_back(std::move(bytes));
  clap_event_midi_sysex ev{};
  ev.header = MakeHeader(sizeof ev, time, CLAP_EVENT_MIDI_SYSEX);
  ev.port_index = port;
  ev.buffer = mSysexData.back().data();
  ev.size = static_cast<uint32_t>(mSysexData.back().size());
  AddBytes(&ev, sizeof ev);
}

void InputEventList::AddNote(uint16_t type, uint32_t time, int16_t port, int16_t channel, int16_t key,
                             double velocity, int32_t noteId)
{
  clap_event_note ev{};
  ev.header = MakeHeader(sizeof ev, time, type);
  ev.note_id = noteId;
  ev.port_index = port;
  ev.channel = channel;
  ev.key = key;
  ev.velocity = velocity;
  AddBytes(&ev, sizeof ev);
}

void InputEventList::SortByTime()
{
  // Stable, so events at the same time keep their insertion order: a gesture begin and a value
  // both at time 0 stay begin first.
  std::stable_sort(mOffsets.begin(), mOffsets.end(),
                   [this](std::size_t a, std::size_t b)
                   {
                     return reinterpret_cast<const clap_event_header*>(mStorage.data() + a)->time <
                            reinterpret_cast<const clap_event_header*>(mStorage.data() + b)->time;
                   });
}

// The sysex payloads go together with the events whose buffer pointers refer to them.
void InputEventList::Clear()
{
  mStorage.clear();
  mOffsets.clear();
  mSysexData.clear();
}

const clap_event_header* InputEventList::Get(uint32_t index) const
{
  if (index >= mOffsets.size()) return nullptr;
  return reinterpret_cast<const clap_event_header*>(mStorage.data() + mOffsets[index]);
}

uint32_t InputEventList::ListSize(const clap_input_events* list)
{
  return list && list->ctx ? static_cast<const InputEventList*>(list->ctx)->Size() : 0;
}

const clap_event_header* InputEventList::ListGet(const clap_input_events* list, uint32_t index)
{
  return list && list->ctx ? static_cast<const InputEventList*>(list->ctx)->Get(index) : nullptr;
}

OutputEventList::OutputEventList() : mList{this, &OutputEventList::TryPush} {}

void OutputEventList::Clear()
{
  mEvents.clear();
  mRefused = 0;
  mMalformed = 0;
}

const clap_event_header* OutputEventList::Get(std::size_t index) const
{
  if (index >= mEvents.size()) return nullptr;
  return reinterpret_cast<const clap_event_header*>(mEvents[index].data());
}

// Checks run in this order: a null list or ctx returns false without counting anything; a bad
// header counts as malformed even when the list is full; only then does capacity apply. With
// capacity 2, a third valid push returns false and makes RefusedPushes 1.
bool OutputEventList::TryPush(const clap_output_events* list, const clap_event_header* event)
{
  if (!list || !list->ctx) return false;
  auto* self = static_cast<OutputEventList*>(list->ctx);
  if (!event || event->size < sizeof(clap_event_header))
  {
    ++self->mMalformed;
    return false;
  }
  if (self->mEvents.size() >= self->mCapacity)
  {
    ++self->mRefused;
    return false;
  }
  // A word-sized copy keeps the event 8-byte aligned, which As<T> relies on when it reinterprets
  // it.
  std::vector<uint64_t> copy(Words(event->size), 0);
  std::memcpy(copy.data(), event, event->size);
  self->mEvents.push_back(std::move(copy));
  return true;
}

} // namespace qfhost
