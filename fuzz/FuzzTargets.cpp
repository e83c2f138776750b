/*
 * Drives a plug-in instance through its CLAP entry points with inputs decoded from fuzz bytes and
 * checks the results with FUZZ_CHECK, which aborts so the input is kept. ByteReader turns the
 * bytes into values, and SomeValue mixes edge values with raw bit patterns. FuzzStateLoad feeds
 * saved state through a scripted host stream and checks that only a well-formed state loads.
 * FuzzProcessEvents runs one to three process blocks with input events held in exact-size
 * allocations, and checks every event the plug-in pushes as well as the limiter bound on the
 * output. FuzzParamText round-trips parameter text and values through buffers of chosen sizes.
 */
#include "FuzzTargets.h"

#include "DirectPlugin.h"
#include "FuzzCheck.h"
#include "dsp/Brickwall.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace qffuzz
{

namespace
{

// Takes values from the fuzz bytes; past the end every value is 0.
class ByteReader
{
public:
  ByteReader(const uint8_t* data, size_t size) : mData(data), mSize(size) {}

  bool Empty() const { return mPos >= mSize; }
  // mPos never passes mSize, because Byte only advances while bytes are left, so this cannot
  // underflow.
  size_t Remaining() const { return mSize - mPos; }
  // Past the end the position stays put, so Empty stays true and every later read yields 0.
  uint8_t Byte() { return mPos < mSize ? mData[mPos++] : 0; }
  uint16_t U16() { return static_cast<uint16_t>(Byte() | (Byte() << 8)); }
  uint32_t U32() { return static_cast<uint32_t>(U16()) | (static_cast<uint32_t>(U16()) << 16); }
  uint64_t U64() { return static_cast<uint64_t>(U32()) | (static_cast<uint64_t>(U32()) << 32); }
  // Any 64-bit pattern can come out, including NaNs with payloads, subnormals and infinities.
  double RawDouble()
  {
    const uint64_t bits = U64();
    double v;
    std::memcpy(&v, &bits, sizeof v);
    return v;
  }
  void Fill(void* dst, size_t n)
  {
    auto* out = static_cast<uint8_t*>(dst);
    for (size_t i = 0; i < n; ++i)
      out[i] = Byte();
  }
  std::vector<uint8_t> Rest()
  {
    // Hands over every unread byte and marks the reader empty, so later reads in the same input
    // give 0.
    std::vector<uint8_t> rest(mData + std::min(mPos, mSize), mData + mSize);
    mPos = mSize;
    return rest;
  }

private:
  const uint8_t* mData;
  size_t mSize;
  size_t mPos = 0;
};

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// Values that have broken plug-ins before: the edges of every range, non-finite and extreme numbers.
const double kSpecialValues[] = {
    0.0,    -0.0, 1.0,   -1.0, 0.5,   2.0,     3.0,      10.0, 18000.0,   18001.0,   1e-310, -1e-310, 1e300,
    -1e300, kNaN, -kNaN, kInf, -kInf, 40000.0, -40000.0, 0.35, 0.9999999, 1.0000001, 3.4e38, -3.4e38, 1e-10};
constexpr size_t kNumSpecialValues = sizeof(kSpecialValues) / sizeof(kSpecialValues[0]);

// A mode byte below 128 picks an edge value: for example, 30 % 26 = 4 picks 0.5. Bytes 128 to 191
// give the next byte scaled into [0, 1] in steps of 1/255. Any higher byte takes eight raw bytes
// as a double.
double SomeValue(ByteReader& r)
{
  const uint8_t mode = r.Byte();
  if (mode < 128) return kSpecialValues[mode % kNumSpecialValues];
  if (mode < 192) return r.Byte() / 255.0;
  return r.RawDouble();
}

// Bounds of each parameter in its own units, and whether it takes whole values only.
struct ParamRange
{
  double min;
  double max;
  bool whole;
};
// Indexed by parameter id; FuzzStateLoad checks every restored value against its entry.
const ParamRange kRanges[kNumParams] = {
    {0, 1, true}, {0, 2, true}, {10, 18000, false}, {0, 1, false}, {0, 1, true}};

double LimitFor(bool wide)
{
  // A 32-bit host buffer holds the ceiling rounded to the nearest float.
  return wide ? kBrickwallCeiling : static_cast<double>(static_cast<float>(kBrickwallCeiling));
}

// ---------------------------------------------------------------------------------------------------------
// State loading

// A host input stream that follows a script: each call takes the next script entry, which hands out a chunk
// of a chosen size, ends the stream early, reports an error, or claims more bytes than it was asked for.
class ScriptedIStream
{
public:
  // An empty script becomes the single step 3, so every read hands out as much as was asked.
  ScriptedIStream(std::vector<uint8_t> script, std::vector<uint8_t> content)
      : mScript(std::move(script)), mContent(std::move(content))
  {
    if (mScript.empty()) mScript.push_back(3);
  }

  const clap_istream* Stream() const { return &mStream; }
  // True when the stream reported an error or claimed bytes it was not asked for.
  bool Misbehaved() const { return mMisbehaved; }
  // What the plug-in was handed before the stream ended.
  std::vector<uint8_t> Delivered() const { return {mContent.begin(), mContent.begin() + mPos}; }

private:
  // Script steps: 0 reports an error; 1 claims size + 1 bytes but copies none; 2 ends the stream
  // for good; 3 fills the whole request; a higher step caps each chunk at step - 3 bytes, so step
  // 7 gives at most 4. The script repeats in cycles through mCall.
  static int64_t Read(const clap_istream* stream, void* buffer, uint64_t size)
  {
    auto* self = static_cast<ScriptedIStream*>(stream->ctx);
    FUZZ_CHECK(buffer != nullptr);
    const uint8_t step = self->mScript[self->mCall++ % self->mScript.size()];
    // An error is checked before the end of content, so it can be reported even after all the
    // bytes are out.
    if (step == 0)
    {
      self->mMisbehaved = true;
      return -1;
    }
    // Once mEnded is set, every later read returns 0 unless an error step comes up.
    const size_t left = self->mEnded ? 0 : self->mContent.size() - self->mPos;
    if (left == 0) return 0;
    if (step == 1)
    {
      self->mMisbehaved = true;
      // mPos does not move, so Delivered leaves out the bytes that were claimed.
      return static_cast<int64_t>(size) + 1;
    }
    if (step == 2)
    {
      self->mEnded = true;
      return 0;
    }
    const uint64_t chunk = step == 3 ? size : std::min<uint64_t>(size, step - 3u);
    const size_t n = static_cast<size_t>(std::min<uint64_t>(chunk, left));
    std::memcpy(buffer, self->mContent.data() + self->mPos, n);
    self->mPos += n;
    return static_cast<int64_t>(n);
  }

  // ctx points at this object, so the stream works only while the object stays where it was built.
  clap_istream mStream{this, &ScriptedIStream::Read};
  std::vector<uint8_t> mScript;
  std::vector<uint8_t> mContent;
  size_t mPos = 0;
  size_t mCall = 0;
  bool mEnded = false;
  bool mMisbehaved = false;
};

// Collects everything the plug-in writes. The sink always takes the full size, and a false return
// from save fails the check.
std::vector<uint8_t> Save(const qftest::DirectPlugin& plugin)
{
  struct Sink
  {
    static int64_t Write(const clap_ostream* stream, const void* buffer, uint64_t size)
    {
      auto* bytes = static_cast<std::vector<uint8_t>*>(stream->ctx);
      const auto* p = static_cast<const uint8_t*>(buffer);
      bytes->insert(bytes->end(), p, p + size);
      return static_cast<int64_t>(size);
    }
  };
  std::vector<uint8_t> bytes;
  const clap_ostream stream{&bytes, &Sink::Write};
  FUZZ_CHECK(plugin.Ext<clap_plugin_state>(CLAP_EXT_STATE)->save(plugin.Clap(), &stream));
  return bytes;
}

// Reads the double in slot index in native byte order. The caller must make sure state holds at
// least 8 * (index + 1) bytes.
double ValueAt(const std::vector<uint8_t>& state, size_t index)
{
  double v;
  std::memcpy(&v, state.data() + 8 * index, sizeof v);
  return v;
}

} // namespace

// Byte layout: the first byte picks a script of 1 to 8 steps (a byte of 10 gives 1 + 10 % 8 = 3),
// the next bytes are the steps, and the rest is the stream content.
void FuzzStateLoad(const uint8_t* data, size_t size)
{
  ByteReader r(data, size);
  std::vector<uint8_t> script(1 + r.Byte() % 8);
  r.Fill(script.data(), script.size());
  ScriptedIStream stream(script, r.Rest());

  qftest::DirectPlugin plugin;
  const auto* state = plugin.Ext<clap_plugin_state>(CLAP_EXT_STATE);
  const std::vector<uint8_t> before = Save(plugin);
  // Clearing here means that only rescans asked for by the load itself are seen below.
  plugin.Host().ClearCalls();

  const bool loaded = state->load(plugin.Clap(), stream.Stream());
  const std::vector<uint8_t> after = Save(plugin);
  // The saved state has this size whether or not the load succeeded.
  FUZZ_CHECK(after.size() == 8u * kNumParams);

  // A state of exactly five finite doubles, delivered by a stream that kept its word, loads; nothing else
  // does.
  const std::vector<uint8_t> delivered = stream.Delivered();
  bool valid = !stream.Misbehaved() && delivered.size() == 8u * kNumParams;
  // The size test above makes these reads stay in bounds; the loop stops at the first value that
  // is not finite.
  for (size_t i = 0; valid && i < kNumParams; ++i)
    valid = std::isfinite(ValueAt(delivered, i));
  FUZZ_CHECK(loaded == valid);
  if (!loaded)
  {
    // A refused load must leave every parameter as it was and must not ask the host to rescan.
    FUZZ_CHECK(after == before);
    FUZZ_CHECK(plugin.Host().Calls().paramRescans.empty());
    return;
  }
  FUZZ_CHECK(!plugin.Host().Calls().paramRescans.empty());
  for (size_t i = 0; i < kNumParams; ++i)
  {
    const double v = ValueAt(after, i);
    // Accepted values must have been brought into each parameter's range; whole-valued ones must
    // be integral.
    FUZZ_CHECK(std::isfinite(v) && v >= kRanges[i].min && v <= kRanges[i].max);
    FUZZ_CHECK(!kRanges[i].whole || v == std::floor(v));
  }

  // A restored state processes like any other.
  constexpr uint32_t kFrames = 64;
  FUZZ_CHECK(plugin.Start(48000.0, kFrames));
  std::vector<double> left(kFrames), right(kFrames);
  for (uint32_t i = 0; i < kFrames; ++i)
    left[i] = right[i] = 0.8 * std::sin(0.3 * i);
  double* channels[2] = {left.data(), right.data()};
  clap_audio_buffer io{};
  // The same double buffer serves as input and output, so this block runs the 64-bit in-place
  // path.
  io.data64 = channels;
  io.channel_count = 2;
  clap_process process{};
  process.frames_count = kFrames;
  process.audio_inputs = &io;
  process.audio_outputs = &io;
  process.audio_inputs_count = 1;
  process.audio_outputs_count = 1;
  FUZZ_CHECK(plugin.Clap()->process(plugin.Clap(), &process) == CLAP_PROCESS_CONTINUE);
  // A restored limiter value of 0.5 or more counts as on.
  const bool limited = ValueAt(after, kParamBrickwallLimit) >= 0.5;
  for (uint32_t i = 0; i < kFrames; ++i)
  {
    FUZZ_CHECK(std::isfinite(left[i]) && std::isfinite(right[i]));
    FUZZ_CHECK(!limited ||
               (std::fabs(left[i]) <= kBrickwallCeiling && std::fabs(right[i]) <= kBrickwallCeiling));
  }
}

// ---------------------------------------------------------------------------------------------------------
// Input event lists

namespace
{

// The size of the core struct for each event type. Unknown types get only the header size. Add
// shrinks or grows an event from this baseline.
uint32_t NaturalSize(uint16_t type)
{
  switch (type)
  {
  case CLAP_EVENT_NOTE_ON:
  case CLAP_EVENT_NOTE_OFF:
  case CLAP_EVENT_NOTE_CHOKE:
  case CLAP_EVENT_NOTE_END:
    return sizeof(clap_event_note);
  case CLAP_EVENT_NOTE_EXPRESSION:
    return sizeof(clap_event_note_expression);
  case CLAP_EVENT_PARAM_VALUE:
    return sizeof(clap_event_param_value);
  case CLAP_EVENT_PARAM_MOD:
    return sizeof(clap_event_param_mod);
  case CLAP_EVENT_PARAM_GESTURE_BEGIN:
  case CLAP_EVENT_PARAM_GESTURE_END:
    return sizeof(clap_event_param_gesture);
  case CLAP_EVENT_TRANSPORT:
    return sizeof(clap_event_transport);
  case CLAP_EVENT_MIDI:
    return sizeof(clap_event_midi);
  case CLAP_EVENT_MIDI_SYSEX:
    return sizeof(clap_event_midi_sysex);
  case CLAP_EVENT_MIDI2:
    return sizeof(clap_event_midi2);
  default:
    return sizeof(clap_event_header);
  }
}

// Every sysex event points here, so the plug-in reads real memory. The output list checks pushed
// sysex against this buffer.
uint8_t gSysexBytes[256];

// Events in separate allocations of exactly header.size bytes, so that any read past an event's stated size
// is caught.
class ExactEventList
{
public:
  // A pick byte below 240 gives core type pick % 16; a higher one gives any 16-bit type. sizeMode
  // % 4 == 0 cuts 1 to 8 bytes, but never below the header: a 40-byte event with a byte of 5
  // becomes 34. A value of 1 adds 0 to 23 bytes, and 2 or 3 keep the natural size.
  void Add(ByteReader& r, uint32_t frames)
  {
    const uint8_t pick = r.Byte();
    const uint16_t type = pick < 240 ? static_cast<uint16_t>(pick % 16) : r.U16();
    const uint32_t natural = NaturalSize(type);
    uint32_t size = natural;
    const uint8_t sizeMode = r.Byte();
    if (sizeMode % 4 == 0)
      size = std::max<uint32_t>(sizeof(clap_event_header),
                                natural - std::min<uint32_t>(natural, 1 + r.Byte() % 8));
    else if (sizeMode % 4 == 1)
      size = natural + r.Byte() % 24;

    std::unique_ptr<uint8_t[]> bytes(new uint8_t[size]);
    r.Fill(bytes.get(), size);
    // The events are built in a zeroed scratch copy, so typed views of a short event write into it
    // rather than past the allocation. Only size bytes go back into the allocation.
    uint8_t fields[64] = {};
    std::memcpy(fields, bytes.get(), std::min<size_t>(size, sizeof fields));

    clap_event_header header{};
    header.size = size;
    const uint8_t timeMode = r.Byte();
    // Below 200, the time falls in [0, frames + 1], so it can sit at or past the end of the block:
    // with 10 frames and a byte of 15, 15 % 12 = 3. With 0 frames the time is 0. Otherwise any
    // 32-bit time is used.
    header.time = timeMode < 200 ? (frames ? timeMode % (frames + 2) : 0) : r.U32();
    header.space_id = r.Byte() < 230 ? CLAP_CORE_EVENT_SPACE_ID : r.U16();
    header.type = type;
    header.flags = r.Byte();
    // The header goes in after the raw fill, so its fields are the ones chosen here while the body
    // keeps the fuzz bytes.
    std::memcpy(fields, &header, sizeof header);

    // Plausible values in the fields the plug-in reads, so that the fuzzer reaches past the first checks.
    if (type == CLAP_EVENT_PARAM_VALUE)
    {
      auto& e = *reinterpret_cast<clap_event_param_value*>(fields);
      const uint8_t id = r.Byte();
      // Ids 0 to 6 most of the time; otherwise any 32-bit id.
      e.param_id = id < 240 ? id % 7u : r.U32();
      e.value = SomeValue(r);
    }
    else if (type == CLAP_EVENT_MIDI)
    {
      auto& e = *reinterpret_cast<clap_event_midi*>(fields);
      if (r.Byte() < 220) e.port_index = 0;
      static const uint8_t kControllers[] = {71, 74, 111, 7, 1, 123};
      const uint8_t c = r.Byte();
      if (c < 200) e.data[1] = kControllers[c % sizeof kControllers];
      // Makes the status byte a control change and keeps the original channel nibble.
      if (r.Byte() < 160) e.data[0] = static_cast<uint8_t>(0xB0 | (e.data[0] & 0x0F));
      // Only full-size MIDI events are recorded, because these are the only messages the output
      // list accepts as passed on.
      if (size >= sizeof(clap_event_midi)) mMidiBytes.push_back({e.data[0], e.data[1], e.data[2]});
    }
    else if (type == CLAP_EVENT_MIDI_SYSEX)
    {
      auto& e = *reinterpret_cast<clap_event_midi_sysex*>(fields);
      e.buffer = gSysexBytes;
      // The length is clamped so that the plug-in cannot read past the shared buffer.
      e.size = std::min<uint32_t>(e.size, sizeof gSysexBytes);
    }
    // Only size bytes are copied back, so an event never grows past its allocation.
    std::memcpy(bytes.get(), fields, std::min<size_t>(size, sizeof fields));
    mEvents.push_back(std::move(bytes));
  }

  uint32_t Size() const { return static_cast<uint32_t>(mEvents.size()); }
  const clap_input_events* List() const { return &mList; }
  // The bytes of every MIDI event of full size, in the order added.
  const std::vector<std::array<uint8_t, 3>>& MidiBytes() const { return mMidiBytes; }

private:
  static uint32_t ListSize(const clap_input_events* list)
  {
    return static_cast<const ExactEventList*>(list->ctx)->Size();
  }
  static const clap_event_header* ListGet(const clap_input_events* list, uint32_t index)
  {
    const auto* self = static_cast<const ExactEventList*>(list->ctx);
    // An index out of range yields nullptr rather than a read past the vector.
    return index < self->Size() ? reinterpret_cast<const clap_event_header*>(self->mEvents[index].get())
                                : nullptr;
  }

  std::vector<std::unique_ptr<uint8_t[]>> mEvents;
  std::vector<std::array<uint8_t, 3>> mMidiBytes;
  clap_input_events mList{this, &ExactEventList::ListSize, &ExactEventList::ListGet};
};

// Checks each event the plug-in pushes; takes at most a chosen number. A MIDI message must be one of the
// given input messages, unchanged, each passed on once at most.
class CheckingOutputList
{
public:
  // midiIn is this list's own set of messages, and each push that matches one uses it up.
  CheckingOutputList(uint32_t capacity, uint32_t frames, std::vector<std::array<uint8_t, 3>> midiIn = {})
      : mCapacity(capacity), mFrames(frames), mMidiIn(std::move(midiIn))
  {
  }
  const clap_output_events* List() const { return &mList; }

private:
  // The checks run before the capacity test, so even a push that gets refused must be well-formed.
  // Once mTaken reaches mCapacity, every push returns false.
  static bool TryPush(const clap_output_events* list, const clap_event_header* event)
  {
    auto* self = static_cast<CheckingOutputList*>(list->ctx);
    FUZZ_CHECK(event != nullptr && event->size >= sizeof(clap_event_header));
    FUZZ_CHECK(event->space_id == CLAP_CORE_EVENT_SPACE_ID);
    // Output lists are in time order.
    FUZZ_CHECK(event->time >= self->mLastTime);
    // mLastTime also moves for refused pushes, so the order covers every push made to this list.
    self->mLastTime = event->time;
    if (event->type == CLAP_EVENT_MIDI)
    {
      FUZZ_CHECK(event->size == sizeof(clap_event_midi));
      // The time must fall inside the block, or be 0 when the block has no frames.
      FUZZ_CHECK(event->time < std::max<uint32_t>(self->mFrames, 1));
      const auto* e = reinterpret_cast<const clap_event_midi*>(event);
      const auto in = std::find(self->mMidiIn.begin(), self->mMidiIn.end(),
                                std::array<uint8_t, 3>{e->data[0], e->data[1], e->data[2]});
      FUZZ_CHECK(in != self->mMidiIn.end());
      // Erasing the match means a message passed on twice fails unless the input held it twice.
      self->mMidiIn.erase(in);
    }
    else if (event->type == CLAP_EVENT_MIDI_SYSEX)
    {
      FUZZ_CHECK(event->size == sizeof(clap_event_midi_sysex));
      FUZZ_CHECK(event->time < std::max<uint32_t>(self->mFrames, 1));
      const auto* e = reinterpret_cast<const clap_event_midi_sysex*>(event);
      FUZZ_CHECK(e->buffer == gSysexBytes && e->size > 0 && e->size <= sizeof gSysexBytes);
    }
    else if (event->type == CLAP_EVENT_PARAM_VALUE)
    {
      FUZZ_CHECK(event->size == sizeof(clap_event_param_value));
      const auto* e = reinterpret_cast<const clap_event_param_value*>(event);
      FUZZ_CHECK(e->param_id < static_cast<clap_id>(kNumParams) && std::isfinite(e->value));
    }
    else
    {
      // Apart from MIDI, sysex and parameter values, only gesture events may be pushed.
      FUZZ_CHECK(event->type == CLAP_EVENT_PARAM_GESTURE_BEGIN ||
                 event->type == CLAP_EVENT_PARAM_GESTURE_END);
    }
    if (self->mTaken >= self->mCapacity) return false;
    ++self->mTaken;
    return true;
  }

  clap_output_events mList{this, &CheckingOutputList::TryPush};
  uint32_t mCapacity;
  uint32_t mFrames;
  std::vector<std::array<uint8_t, 3>> mMidiIn;
  uint32_t mTaken = 0;
  uint32_t mLastTime = 0;
};

// Host audio buffers of one port in either sample size.
struct PortBuffers
{
  // Only one of d64 and d32 gets channels. The pointer arrays are filled after all channels exist,
  // and the record points at the array for the chosen width.
  PortBuffers(uint32_t channels, uint32_t frames, bool wide)
  {
    record.channel_count = channels;
    for (uint32_t c = 0; c < channels; ++c)
    {
      if (wide)
        d64.emplace_back(frames, 0.0);
      else
        d32.emplace_back(frames, 0.0f);
    }
    for (auto& ch : d64)
      p64.push_back(ch.data());
    for (auto& ch : d32)
      p32.push_back(ch.data());
    record.data64 = wide ? p64.data() : nullptr;
    record.data32 = wide ? nullptr : p32.data();
  }

  // Reads from the float channels when there are no double ones; Set then narrows values to float.
  double Get(uint32_t c, uint32_t i) const { return d64.empty() ? d32[c][i] : d64[c][i]; }
  void Set(uint32_t c, uint32_t i, double v)
  {
    if (d64.empty())
      d32[c][i] = static_cast<float>(v);
    else
      d64[c][i] = v;
  }

  std::vector<std::vector<double>> d64;
  std::vector<std::vector<float>> d32;
  std::vector<double*> p64;
  std::vector<float*> p32;
  clap_audio_buffer record{};
};

const double kSampleRates[] = {44100.0, 48000.0, 96000.0, 192000.0, 22050.0, 8000.0, 1000.0, 3e6};

} // namespace

// Setup bits: bit 0 clear means stereo, bit 1 means 64-bit, bit 2 means in place, and the higher
// bits pick the sample rate. For example, 13 gives mono, 32-bit, in place and 13 >> 3 = 1, so
// 48000. The maximum frame count is 1 to 512.
void FuzzProcessEvents(const uint8_t* data, size_t size)
{
  ByteReader r(data, size);
  const uint8_t setup = r.Byte();
  const bool stereo = (setup & 1) == 0;
  const bool wide = (setup & 2) != 0;
  const bool inPlace = (setup & 4) != 0;
  const double sampleRate = kSampleRates[(setup >> 3) % (sizeof kSampleRates / sizeof kSampleRates[0])];
  const uint32_t maxFrames = 1 + r.U16() % 512;

  qftest::DirectPlugin plugin;
  const clap_plugin* clap = plugin.Clap();
  const auto* configs = plugin.Ext<clap_plugin_audio_ports_config>(CLAP_EXT_AUDIO_PORTS_CONFIG);
  FUZZ_CHECK(configs->select(clap, stereo ? 1 : 0));
  FUZZ_CHECK(plugin.Start(sampleRate, maxFrames));
  const auto* params = plugin.Ext<clap_plugin_params>(CLAP_EXT_PARAMS);
  const uint32_t channels = stereo ? 2 : 1;

  // One to three blocks; the loop stops early once the bytes run out.
  const int blocks = 1 + r.Byte() % 3;
  for (int b = 0; b < blocks && !r.Empty(); ++b)
  {
    const uint8_t frameMode = r.Byte();
    // A frame byte below 16 gives 0 to 15 frames directly; otherwise 1 to 2 * maxFrames, so a
    // block can exceed the maximum given to Start.
    const uint32_t frames = frameMode < 16 ? frameMode : 1 + r.U16() % (2 * maxFrames);
    PortBuffers in(channels, frames, wide);
    PortBuffers out(channels, frames, wide);
    const uint8_t signal = r.Byte();
    for (uint32_t c = 0; c < channels; ++c)
    {
      for (uint32_t i = 0; i < frames; ++i)
      {
        double x = 0.0;
        switch (signal % 4)
        {
        case 0:
          x = 0.0;
          break;
        case 1:
          x = 0.9 * std::sin(0.01 * (signal + 1) * i);
          break;
        case 2:
          x = kSpecialValues[(i * 7 + signal + c) % kNumSpecialValues];
          break;
        default:
          // Every sixteenth frame takes a chosen value, possibly non-finite, between stretches of
          // sine.
          x = (i % 16 == 0) ? SomeValue(r) : 0.5 * std::sin(0.2 * i);
          break;
        }
        in.Set(c, i, x);
      }
    }

    ExactEventList events;
    // One pick byte in eight leads to 129 to 384 events; otherwise 0 to 23.
    const uint32_t nEvents = r.Byte() < 32 ? 129 + r.Byte() : r.Byte() % 24;
    for (uint32_t e = 0; e < nEvents && !r.Empty(); ++e)
      events.Add(r, frames);

    const uint8_t outMode = r.Byte();
    // A mode below 32 limits the list to 0 to 3 accepted events; otherwise there is no limit. A
    // mode of 255 passes no output list at all.
    CheckingOutputList outEvents(outMode < 32 ? outMode % 4 : UINT32_MAX, frames, events.MidiBytes());

    clap_process process{};
    // In CLAP, -1 means the steady time is unknown.
    process.steady_time = -1;
    process.frames_count = frames;
    // In place, the input record is the output record, so the input samples are copied into out
    // before the call.
    process.audio_inputs = inPlace ? &out.record : &in.record;
    process.audio_outputs = &out.record;
    process.audio_inputs_count = 1;
    process.audio_outputs_count = 1;
    process.in_events = events.List();
    process.out_events = outMode == 255 ? nullptr : outEvents.List();
    if (inPlace)
    {
      for (uint32_t c = 0; c < channels; ++c)
        for (uint32_t i = 0; i < frames; ++i)
          out.Set(c, i, in.Get(c, i));
    }
    FUZZ_CHECK(clap->process(clap, &process) == CLAP_PROCESS_CONTINUE);

    // One piece only: the limiter switch in force after the block is the one the whole block had.
    if (frames <= maxFrames && plugin.Plug().mLimitOn)
    {
      // 64-bit blocks are checked against the exact ceiling, 32-bit blocks against the ceiling as
      // a float.
      const double limit = LimitFor(wide);
      for (uint32_t c = 0; c < channels; ++c)
        for (uint32_t i = 0; i < frames; ++i)
          FUZZ_CHECK(std::isfinite(out.Get(c, i)) && std::fabs(out.Get(c, i)) <= limit);
    }

    const uint8_t after = r.Byte();
    if (after % 4 == 1)
    {
      // The flush reuses this block's input events. No MIDI is expected here, so any MIDI the
      // flush pushes fails the check.
      CheckingOutputList flushOut(UINT32_MAX, 1);
      params->flush(clap, events.List(), flushOut.List());
    }
    else if (after % 4 == 2)
    {
      clap->reset(clap);
    }
  }
}

// ---------------------------------------------------------------------------------------------------------
// Parameter texts

namespace
{

// value_to_text into a buffer of exactly the given capacity; empty when the plug-in refuses.
bool ValueToText(const clap_plugin_params* params, const clap_plugin* clap, clap_id id, double value,
                 uint32_t capacity, std::string& text)
{
  // The buffer is exactly capacity bytes, so any write past it is caught. A capacity of 0 passes
  // nullptr, and a plug-in that then accepts fails the next check.
  std::unique_ptr<char[]> buffer(new char[capacity ? capacity : 1]);
  if (!params->value_to_text(clap, id, value, capacity ? buffer.get() : nullptr, capacity)) return false;
  FUZZ_CHECK(capacity > 0);
  // The text must be terminated within the buffer.
  FUZZ_CHECK(std::memchr(buffer.get(), '\0', capacity) != nullptr);
  text = buffer.get();
  return true;
}

} // namespace

// Byte layout: parameter id (byte % 7), buffer capacity (0 to 47), a value, then the text as the
// rest. A NUL in the rest ends the text the plug-in sees.
void FuzzParamText(const uint8_t* data, size_t size)
{
  ByteReader r(data, size);
  const clap_id id = r.Byte() % 7;
  const uint32_t capacity = r.Byte() % 48;
  const double value = SomeValue(r);
  const std::vector<uint8_t> rest = r.Rest();
  const std::string text(rest.begin(), rest.end());

  static qftest::DirectPlugin plugin; // text conversion keeps no state between calls
  const clap_plugin* clap = plugin.Clap();
  const auto* params = plugin.Ext<clap_plugin_params>(CLAP_EXT_PARAMS);

  clap_param_info info{};
  const bool known = params->get_info(clap, id, &info);
  // get_info must succeed exactly for ids below kNumParams.
  FUZZ_CHECK(known == (id < kNumParams));

  double parsed = 0.0;
  // The check is that text becomes stable after one round: the text shown for the parsed value
  // must parse back to a value shown as the same text.
  if (params->text_to_value(clap, id, text.c_str(), &parsed))
  {
    FUZZ_CHECK(known);
    FUZZ_CHECK(std::isfinite(parsed) && parsed >= info.min_value && parsed <= info.max_value);
    // What the plug-in shows for a value it read back is the same text again.
    std::string shown;
    FUZZ_CHECK(ValueToText(params, clap, id, parsed, 256, shown));
    double reparsed = 0.0;
    FUZZ_CHECK(params->text_to_value(clap, id, shown.c_str(), &reparsed));
    std::string shownAgain;
    FUZZ_CHECK(ValueToText(params, clap, id, reparsed, 256, shownAgain));
    FUZZ_CHECK(shown == shownAgain);
  }

  std::string shown;
  if (ValueToText(params, clap, id, value, capacity, shown))
  {
    FUZZ_CHECK(known && std::isfinite(value));
    // The text must leave room for its terminator within the given capacity.
    FUZZ_CHECK(shown.size() < capacity);
  }
}

} // namespace qffuzz
