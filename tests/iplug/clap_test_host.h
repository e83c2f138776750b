/*
 * Gives the plug-in a host record whose callbacks log into this object's fields so tests can
 * inspect them: callback requests, parameter rescans and flushes, timer and fd registration, and
 * preset-load results. The input and output event lists keep every event in a fixed 128-byte slot.
 * The byte streams hand over data in small pieces and can be told to fail, so state code must loop
 * and check results. Each C callback finds its C++ object again through the record's ctx or
 * host_data pointer.
 */
#pragma once

// A minimal in-test CLAP host: a host record with params, timer-support, posix-fd-support and preset-load
// extensions that record what the plug-in asks, event lists, and byte streams that move a few bytes per call.

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "clap/all.h"

namespace iplug_test
{
// host_data points at this object, and every callback reaches it through Self. Copying is deleted
// because a copy would still hand out the original's address.
struct TestHost
{
  TestHost()
  {
    host.clap_version = CLAP_VERSION;
    host.host_data = this;
    host.name = "test host";
    host.vendor = "";
    host.url = "";
    host.version = "0.1";
    host.get_extension = GetExtension;
    host.request_restart = [](const clap_host*) {};
    host.request_process = [](const clap_host*) {};
    // Only counts the request. The test calls on_main_thread itself whenever a host would answer
    // one.
    host.request_callback = [](const clap_host* h) { ++Self(h)->callbackRequests; };
    params.rescan = [](const clap_host* h, clap_param_rescan_flags flags)
    { Self(h)->rescans.push_back(flags); };
    params.clear = [](const clap_host*, clap_id, clap_param_clear_flags) {};
    params.request_flush = [](const clap_host* h) { ++Self(h)->flushRequests; };
    // The period is logged even when refuseTimers turns the request down. On success the id is
    // always 7, and tests expect that id back in unregistered.
    timer.register_timer = [](const clap_host* h, uint32_t period, clap_id* id)
    {
      Self(h)->timerPeriods.push_back(period);
      if (Self(h)->refuseTimers) return false;
      *id = 7;
      return true;
    };
    timer.unregister_timer = [](const clap_host* h, clap_id id)
    {
      Self(h)->unregistered.push_back(id);
      return true;
    };
    fds.register_fd = [](const clap_host* h, int fd, clap_posix_fd_flags_t flags)
    {
      Self(h)->fdsRegistered.emplace_back(fd, flags);
      return true;
    };
    // Changing an fd's flags is always refused.
    fds.modify_fd = [](const clap_host*, int, clap_posix_fd_flags_t) { return false; };
    fds.unregister_fd = [](const clap_host* h, int fd)
    {
      Self(h)->fdsUnregistered.push_back(fd);
      return true;
    };
    // Null key or message pointers are logged as "(null)" so that the strings stay valid.
    presetLoad.on_error =
        [](const clap_host* h, uint32_t, const char*, const char* key, int32_t, const char* msg)
    { Self(h)->presetErrors.emplace_back(key ? key : "(null)", msg ? msg : "(null)"); };
    presetLoad.loaded = [](const clap_host* h, uint32_t, const char*, const char* key)
    { Self(h)->presetsLoaded.push_back(key ? key : "(null)"); };
  }

  TestHost(const TestHost&) = delete;
  TestHost& operator=(const TestHost&) = delete;

  static TestHost* Self(const clap_host* h) { return static_cast<TestHost*>(h->host_data); }

  // An extension is offered only while its offer flag is set. Posix fd support is off unless a
  // test turns it on.
  static const void* GetExtension(const clap_host* h, const char* id)
  {
    TestHost* self = Self(h);
    if (self->offerParams && std::strcmp(id, CLAP_EXT_PARAMS) == 0) return &self->params;
    if (self->offerTimer && std::strcmp(id, CLAP_EXT_TIMER_SUPPORT) == 0) return &self->timer;
    if (self->offerPosixFd && std::strcmp(id, CLAP_EXT_POSIX_FD_SUPPORT) == 0) return &self->fds;
    if (self->offerPresetLoad && std::strcmp(id, CLAP_EXT_PRESET_LOAD) == 0) return &self->presetLoad;
    return nullptr;
  }

  clap_host host{};
  clap_host_params params{};
  clap_host_timer_support timer{};
  clap_host_posix_fd_support fds{};
  clap_host_preset_load presetLoad{};
  bool offerParams = true;
  bool offerTimer = true;
  bool offerPosixFd = false;
  bool offerPresetLoad = true;
  bool refuseTimers = false;

  std::vector<clap_param_rescan_flags> rescans;
  int flushRequests = 0;
  int callbackRequests = 0;
  std::vector<uint32_t> timerPeriods;
  std::vector<clap_id> unregistered;
  std::vector<std::pair<int, clap_posix_fd_flags_t>> fdsRegistered;
  std::vector<int> fdsUnregistered;
  std::vector<std::pair<std::string, std::string>> presetErrors;
  std::vector<std::string> presetsLoaded;
};

// Storage for one event of any type, aligned for its doubles.
struct alignas(8) EventSlot
{
  // 128 bytes; the output list refuses any event whose header claims more than this.
  uint8_t bytes[128];
  const clap_event_header* Header() const { return reinterpret_cast<const clap_event_header*>(bytes); }
  // Does no checking. The caller must first read the header's type to know which T the bytes hold.
  template <typename T> const T& As() const { return *reinterpret_cast<const T*>(bytes); }
};

class InputEvents
{
public:
  // get answers null for an index past the end rather than reading outside the vector.
  InputEvents()
  {
    mList.ctx = this;
    mList.size = [](const clap_input_events* l) { return static_cast<uint32_t>(Self(l)->mEvents.size()); };
    mList.get = [](const clap_input_events* l, uint32_t i) -> const clap_event_header*
    { return i < Self(l)->mEvents.size() ? Self(l)->mEvents[i].Header() : nullptr; };
  }

  // The slot starts zeroed and gets sizeof(T) bytes, whatever header.size claims, so a test can
  // add events with false sizes.
  template <typename T> void Add(const T& event)
  {
    static_assert(sizeof(T) <= sizeof(EventSlot::bytes), "event too large");
    EventSlot slot{};
    std::memcpy(slot.bytes, &event, sizeof(T));
    mEvents.push_back(slot);
  }

  // note_id, port, channel and key are -1, the CLAP wildcard. The header's flags are 0.
  void AddParam(uint32_t time, clap_id id, double value, uint16_t space = CLAP_CORE_EVENT_SPACE_ID)
  {
    clap_event_param_value ev{};
    ev.header = {sizeof(ev), time, space, CLAP_EVENT_PARAM_VALUE, 0};
    ev.param_id = id;
    ev.note_id = -1;
    ev.port_index = -1;
    ev.channel = -1;
    ev.key = -1;
    ev.value = value;
    Add(ev);
  }

  void AddMidi(uint32_t time, uint8_t s, uint8_t d1, uint8_t d2, uint16_t port = 0)
  {
    clap_event_midi ev{};
    ev.header = {sizeof(ev), time, CLAP_CORE_EVENT_SPACE_ID, CLAP_EVENT_MIDI, 0};
    ev.port_index = port;
    ev.data[0] = s;
    ev.data[1] = d1;
    ev.data[2] = d2;
    Add(ev);
  }

  void Clear() { mEvents.clear(); }
  const clap_input_events* List() const { return &mList; }

private:
  static InputEvents* Self(const clap_input_events* l) { return static_cast<InputEvents*>(l->ctx); }
  clap_input_events mList{};
  std::vector<EventSlot> mEvents;
};

class OutputEvents
{
public:
  OutputEvents()
  {
    mList.ctx = this;
    // Copies exactly h->size bytes and refuses more than a slot holds. There is no other limit on
    // how many events are taken.
    mList.try_push = [](const clap_output_events* l, const clap_event_header* h)
    {
      auto* self = static_cast<OutputEvents*>(l->ctx);
      if (h->size > sizeof(EventSlot::bytes)) return false;
      EventSlot slot{};
      std::memcpy(slot.bytes, h, h->size);
      self->events.push_back(slot);
      return true;
    };
  }
  const clap_output_events* List() const { return &mList; }

  std::vector<EventSlot> events;

private:
  clap_output_events mList{};
};

// Writes at most maxChunk bytes per call; fails with -1 once failAfter bytes were written (when >= 0).
struct OStream
{
  // The failure check runs before each write, so the stream can pass failAfter. With failAfter 5
  // and chunks of 3, it writes 3, then 3 more (6 in total), and then returns -1. With the default
  // 3-byte chunks, 40 bytes take 14 calls: 13 of 3 and one of 1.
  OStream(size_t maxChunkBytes = 3, long long failAfterBytes = -1)
      : maxChunk(maxChunkBytes), failAfter(failAfterBytes)
  {
    stream.ctx = this;
    stream.write = [](const clap_ostream* s, const void* buf, uint64_t size) -> int64_t
    {
      auto* self = static_cast<OStream*>(s->ctx);
      if (self->failAfter >= 0 && static_cast<long long>(self->data.size()) >= self->failAfter) return -1;
      const size_t n = std::min<uint64_t>(size, self->maxChunk);
      const auto* bytes = static_cast<const uint8_t*>(buf);
      self->data.insert(self->data.end(), bytes, bytes + n);
      return static_cast<int64_t>(n);
    };
  }
  clap_ostream stream{};
  size_t maxChunk;
  long long failAfter;
  std::vector<uint8_t> data;
};

// Reads at most maxChunk bytes per call (cycling 1, 2, ... maxChunk); answers -1 once errorAt bytes were
// read (when >= 0); with overRead it claims one byte more than asked.
struct IStream
{
  // Call k offers 1 + (k - 1) % maxChunk bytes, so with 7 the offers go 1 to 7 and then start
  // again at 1. A read at the end returns 0. The error check uses pos before reading, and calls
  // counts every call, failed ones included.
  explicit IStream(std::vector<uint8_t> bytes, size_t maxChunkBytes = 7, long long errorAtByte = -1)
      : data(std::move(bytes)), maxChunk(maxChunkBytes), errorAt(errorAtByte)
  {
    stream.ctx = this;
    stream.read = [](const clap_istream* s, void* buf, uint64_t size) -> int64_t
    {
      auto* self = static_cast<IStream*>(s->ctx);
      ++self->calls;
      if (self->errorAt >= 0 && static_cast<long long>(self->pos) >= self->errorAt) return -1;
      // Returns size + 1 without copying anything or moving pos.
      if (self->overRead) return static_cast<int64_t>(size + 1);
      const size_t step = 1 + (self->calls - 1) % self->maxChunk;
      // pos only grows by n, which is never more than what remains, so data.size() - pos cannot
      // wrap.
      const size_t n = std::min<size_t>({static_cast<size_t>(size), step, self->data.size() - self->pos});
      if (n > 0) std::memcpy(buf, self->data.data() + self->pos, n);
      self->pos += n;
      return static_cast<int64_t>(n);
    };
  }
  clap_istream stream{};
  std::vector<uint8_t> data;
  size_t maxChunk;
  long long errorAt;
  bool overRead = false;
  size_t pos = 0;
  size_t calls = 0;
};
} // namespace iplug_test
