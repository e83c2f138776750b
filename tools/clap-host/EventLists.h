// Event lists handed to process() and params flush(): an input list that owns copies of the events it is
// given (in the order given), and an output list that copies what the plug-in pushes.
#pragma once

#include "clap/events.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <vector>

namespace qfhost
{

class InputEventList
{
public:
  InputEventList();
  InputEventList(const InputEventList&) = delete;
  InputEventList& operator=(const InputEventList&) = delete;

  // Typed helpers; wildcards (-1) for note id, port, channel and key where the event has them.
  void AddParamValue(uint32_t time, clap_id paramId, double value, void* cookie = nullptr);
  void AddParamMod(uint32_t time, clap_id paramId, double amount, void* cookie = nullptr);
  void AddGesture(uint32_t time, clap_id paramId, bool begin);
  void AddMidi(uint32_t time, uint16_t port, uint8_t status, uint8_t data1, uint8_t data2);
  void AddSysex(uint32_t time, uint16_t port, std::vector<uint8_t> bytes);
  void AddNote(uint16_t type, uint32_t time, int16_t port, int16_t channel, int16_t key, double velocity,
               int32_t noteId = -1);
  void AddNoteOn(uint32_t time, int16_t port, int16_t channel, int16_t key, double velocity)
  {
    AddNote(CLAP_EVENT_NOTE_ON, time, port, channel, key, velocity);
  }
  void AddNoteOff(uint32_t time, int16_t port, int16_t channel, int16_t key, double velocity)
  {
    AddNote(CLAP_EVENT_NOTE_OFF, time, port, channel, key, velocity);
  }
  // Any event, copied as header->size says (at least the header).
  void AddRaw(const clap_event_header* header);

  // Stable sort by time, as hosts deliver them.
  void SortByTime();
  void Clear();

  uint32_t Size() const { return static_cast<uint32_t>(mOffsets.size()); }
  const clap_event_header* Get(uint32_t index) const;
  const clap_input_events* List() const { return &mList; }

private:
  static uint32_t ListSize(const clap_input_events* list);
  static const clap_event_header* ListGet(const clap_input_events* list, uint32_t index);
  void AddBytes(const void* bytes, std::size_t size);

  clap_input_events mList;
  std::vector<uint64_t> mStorage; // 8-byte words keep every event aligned
  std::vector<std::size_t> mOffsets;
  std::deque<std::vector<uint8_t>> mSysexData;
};

class OutputEventList
{
public:
  OutputEventList();
  OutputEventList(const OutputEventList&) = delete;
  OutputEventList& operator=(const OutputEventList&) = delete;

  // try_push answers false once this many events were taken.
  void SetCapacity(std::size_t capacity) { mCapacity = capacity; }
  void Clear();

  std::size_t Size() const { return mEvents.size(); }
  const clap_event_header* Get(std::size_t index) const;
  // The event as T when it is in the core space and its size is at least sizeof(T), else null.
  template <class T> const T* As(std::size_t index, uint16_t type) const
  {
    const clap_event_header* h = Get(index);
    if (!h || h->space_id != CLAP_CORE_EVENT_SPACE_ID || h->type != type || h->size < sizeof(T))
      return nullptr;
    return reinterpret_cast<const T*>(h);
  }
  uint32_t RefusedPushes() const { return mRefused; }
  uint32_t MalformedPushes() const { return mMalformed; }
  const clap_output_events* List() const { return &mList; }

private:
  static bool TryPush(const clap_output_events* list, const clap_event_header* event);

  clap_output_events mList;
  std::vector<std::vector<uint64_t>> mEvents;
  std::size_t mCapacity = SIZE_MAX;
  uint32_t mRefused = 0;
  uint32_t mMalformed = 0;
};

} // namespace qfhost
