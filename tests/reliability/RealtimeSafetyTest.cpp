// Real-time safety of the built bundle: with the allocation and locking functions replaced by counting ones
// (RealtimeProbe), the audio thread's calls into the plug-in make none of them, whatever the blocks carry and
// whatever the main thread does at the same time. Only the plug-in's calls are armed; the host's own work
// (building event lists, checking results) happens outside.
#include "BundleSupport.h"
#include "RealtimeProbe.h"

#include <pthread.h>

#include <atomic>
#include <cstring>
#include <ctime>
#include <functional>
#include <mutex>
#include <thread>

namespace
{

using namespace qfhost;
using namespace qfrel;

// An output event list that copies into fixed storage, so that pushes made by the plug-in allocate nothing.
class FixedOutputList
{
public:
  // A capacity of 0 makes every push fail; UINT32_MAX leaves kMaxEvents as the only limit.
  explicit FixedOutputList(uint32_t capacity) : mCapacity(capacity) {}
  // The list's ctx points at this object, so the object must stay in place while the plug-in holds
  // the list.
  const clap_output_events* List() const { return &mList; }
  // Only the count resets; later pushes overwrite the old bytes.
  void Clear() { mCount = 0; }
  uint32_t Count() const { return mCount; }

private:
  // Refuses null events, events larger than one 64-byte slot, and pushes past either limit by
  // returning false, so the plug-in sees a full list rather than any allocation.
  static bool TryPush(const clap_output_events* list, const clap_event_header* event)
  {
    auto* self = static_cast<FixedOutputList*>(list->ctx);
    if (!event || event->size > kEventBytes || self->mCount >= self->mCapacity || self->mCount >= kMaxEvents)
      return false;
    // Copies only the event's declared size into the next slot.
    std::memcpy(self->mStorage[self->mCount++], event, event->size);
    return true;
  }

  static constexpr uint32_t kMaxEvents = 4096;
  static constexpr uint32_t kEventBytes = 64;
  clap_output_events mList{this, &FixedOutputList::TryPush};
  uint32_t mCapacity;
  uint32_t mCount = 0;
  // Each list carries 4096 × 64 = 262144 bytes inline; the 8-byte alignment keeps copied events
  // aligned for readers that cast them back to event structs.
  alignas(8) unsigned char mStorage[kMaxEvents][kEventBytes];
};

// ---------------------------------------------------------------------------------------------------------
// The probe itself sees every function, also when the call is made inside the bundle.

void* (*volatile gMalloc)(size_t) = malloc;
// Calls go through volatile pointers, so each allocation and its release are real calls that the
// optimizer cannot pair off and remove.
void* (*volatile gCalloc)(size_t, size_t) = calloc;
void* (*volatile gRealloc)(void*, size_t) = realloc;
void (*volatile gFree)(void*) = free;
void* (*volatile gAlignedAlloc)(size_t, size_t) = aligned_alloc;
int (*volatile gPosixMemalign)(void**, size_t, size_t) = posix_memalign;
// The cast picks the single-argument overload out of the operator new set; the next line does the
// same for operator delete.
void* (*volatile gNew)(size_t) = static_cast<void* (*)(size_t)>(&::operator new);
void (*volatile gDelete)(void*) noexcept = static_cast<void (*)(void*) noexcept>(&::operator delete);

// One call that must raise the expected counter to at least one when made on an armed thread.
struct ProbeCase
{
  const char* name;
  rtprobe::Function expected;
  std::function<void(const ClapLibrary&, const clap_plugin*)> call;
};

void PrintTo(const ProbeCase& value, std::ostream* os)
{
  *os << value.name;
}

// Claims every byte as written, so a save sees success while nothing is stored.
int64_t DiscardWrite(const clap_ostream*, const void*, uint64_t size)
{
  return static_cast<int64_t>(size);
}

// The last two cases expect counts from calls made inside the loaded bundle, not by the test
// itself.
const ProbeCase kProbeCases[] = {
    {"Malloc", rtprobe::kMalloc, [](const ClapLibrary&, const clap_plugin*) { gFree(gMalloc(24)); }},
    {"Calloc", rtprobe::kCalloc, [](const ClapLibrary&, const clap_plugin*) { gFree(gCalloc(3, 8)); }},
    {"Realloc", rtprobe::kRealloc,
     [](const ClapLibrary&, const clap_plugin*) { gFree(gRealloc(nullptr, 40)); }},
    {"Free", rtprobe::kFree, [](const ClapLibrary&, const clap_plugin*) { gFree(nullptr); }},
    {"AlignedAlloc", rtprobe::kAlignedAlloc,
     [](const ClapLibrary&, const clap_plugin*) { gFree(gAlignedAlloc(64, 64)); }},
    {"PosixMemalign", rtprobe::kPosixMemalign,
     [](const ClapLibrary&, const clap_plugin*)
     {
       void* p = nullptr;
       // Frees only on success; the probe counts posix_memalign either way.
       if (gPosixMemalign(&p, 32, 100) == 0) gFree(p);
     }},
    {"OperatorNew", rtprobe::kOperatorNew, [](const ClapLibrary&, const clap_plugin*) { gDelete(gNew(8)); }},
    {"OperatorDelete", rtprobe::kOperatorDelete,
     [](const ClapLibrary&, const clap_plugin*) { gDelete(nullptr); }},
    {"MutexLock", rtprobe::kMutexLock,
     [](const ClapLibrary&, const clap_plugin*)
     {
       // Static so every call uses the same mutex; the case expects std::mutex to lock through
       // pthread_mutex_lock.
       static std::mutex m;
       m.lock();
       m.unlock();
     }},
    {"MutexTrylock", rtprobe::kMutexTrylock,
     [](const ClapLibrary&, const clap_plugin*)
     {
       static std::mutex m;
       if (m.try_lock()) m.unlock();
     }},
    {"CondTimedwait", rtprobe::kCondTimedwait,
     [](const ClapLibrary&, const clap_plugin*)
     {
       static pthread_mutex_t m = PTHREAD_MUTEX_INITIALIZER;
       static pthread_cond_t c = PTHREAD_COND_INITIALIZER;
       // A zeroed timespec is an absolute time long past, so the timed wait returns at once with a
       // timeout instead of blocking.
       timespec past{};
       pthread_mutex_lock(&m);
       pthread_cond_timedwait(&c, &m, &past);
       pthread_mutex_unlock(&m);
     }},
    {"StateSaveInsideTheBundle", rtprobe::kOperatorNew,
     [](const ClapLibrary&, const clap_plugin* plugin)
     {
       const auto* state =
           static_cast<const clap_plugin_state*>(plugin->get_extension(plugin, CLAP_EXT_STATE));
       // The stream keeps no context; DiscardWrite never reads it.
       const clap_ostream sink{nullptr, DiscardWrite};
       state->save(plugin, &sink);
     }},
    {"FactoryLookupInsideTheBundle", rtprobe::kMutexLock,
     [](const ClapLibrary& library, const clap_plugin*)
     { library.Entry()->get_factory(CLAP_PLUGIN_FACTORY_ID); }},
};

class ProbeSees : public BundleTest, public ::testing::WithParamInterface<ProbeCase>
{
};

TEST_P(ProbeSees, TheCallOnAnArmedThreadOnly)
{
  const ProbeCase& c = GetParam();
  RawPlugin plugin(*mLibrary);
  c.call(*mLibrary, plugin.Get()); // once unarmed: lazy set-up, and nothing counts
  // Counts from that first call are cleared, so only the calls below matter.
  rtprobe::ResetCounts();
  c.call(*mLibrary, plugin.Get());
  // The same call, unarmed, must leave every counter at zero.
  EXPECT_EQ(rtprobe::Total(), 0) << rtprobe::Report();
  {
    // The scope closes before the checks, so allocations made by Report and the failure message
    // are not counted.
    rtprobe::ArmedScope armed;
    c.call(*mLibrary, plugin.Get());
  }
  // At least one rather than exactly one, because a case may make more than one counted call.
  EXPECT_GE(rtprobe::Counts()[c.expected], 1)
      << rtprobe::Name(c.expected) << " not seen; " << rtprobe::Report();
}

// Each instance is named after its case's name field.
INSTANTIATE_TEST_SUITE_P(RealtimeProbe, ProbeSees, ::testing::ValuesIn(kProbeCases),
                         [](const ::testing::TestParamInfo<ProbeCase>& info) { return info.param.name; });

// ---------------------------------------------------------------------------------------------------------
// Processing

struct Scenario
{
  const char* name;
  uint32_t channels;
  SampleSize size;
  uint32_t maxFrames;
  uint32_t hostFrames; // may exceed maxFrames: the plug-in then works in pieces
  std::function<void(InputEventList&, int block, uint32_t frames)> events;
  // When set, params->flush runs after every processed block.
  bool flush = false;
  // When set, reset runs on blocks 3, 10, 17 and so on, where b % 7 is 3.
  bool reset = false;
  // Capacity of the output list given to process; 0 refuses every event the plug-in pushes.
  uint32_t outCapacity = UINT32_MAX;
};

void PrintTo(const Scenario& value, std::ostream* os)
{
  *os << value.name;
}

void Automation(InputEventList& e, int b, uint32_t frames)
{
  // Steps by frames/4 + 1, so 256 frames give points at 0, 65, 130 and 195, each with five
  // parameter values: 20 events in ascending time order, so no sort is needed.
  for (uint32_t t = 0; t < frames; t += frames / 4 + 1)
  {
    e.AddParamValue(t, 1, (b + t) % 3);
    e.AddParamValue(t, 2, ((b * 7 + t) % 100) / 100.0);
    e.AddParamValue(t, 3, ((b * 3 + t) % 100) / 100.0);
    e.AddParamValue(t, 4, (b / 10) % 2);
    e.AddParamValue(t, 0, b % 2);
  }
}

void CcFlood(InputEventList& e, int b, uint32_t frames)
{
  static const uint8_t kControllers[] = {71, 74, 111};
  // 200 events whose times (i * 13 + b) % frames come out of order, hence the sort; the low four
  // status bits cycle with i % 16 and the controller number over three values.
  for (uint32_t i = 0; i < 200; ++i)
    e.AddMidi((i * 13 + b) % frames, 0, static_cast<uint8_t>(0xB0 | (i % 16)), kControllers[i % 3],
              static_cast<uint8_t>((i + b) % 128));
  e.SortByTime();
}

void NotesAndMidi(InputEventList& e, int b, uint32_t frames)
{
  // Two events every 8 frames, 64 of them for 256 frames, then fixed events at times 1 to 8 that
  // fall among them and need the sort.
  for (uint32_t t = 0; t < frames; t += 8)
  {
    e.AddMidi(t, 0, static_cast<uint8_t>((t / 8) % 2 ? 0x80 : 0x90), static_cast<uint8_t>(36 + t % 60), 100);
    e.AddNoteOn(t, 0, 0, static_cast<int16_t>(t % 128), 0.8);
  }
  e.AddMidi(1, 0, 0xE0, 0, static_cast<uint8_t>(b % 128));
  e.AddMidi(2, 0, 0xC0, static_cast<uint8_t>(b % 128), 0);
  e.AddMidi(3, 0, 0xD0, 64, 0);
  e.AddMidi(4, 1, 0x90, 60, 100); // another port
  e.AddSysex(5, 0, {0xF0, 0x7E, 0x7F, 0x06, 0x01, 0xF7});
  e.AddParamMod(6, 2, 0.3);
  e.AddGesture(7, 2, true);
  e.AddGesture(8, 2, false);
  e.SortByTime();
}

void ShapeChanges(InputEventList& e, int b, uint32_t frames)
{
  // The three events at 0, frames/2 and frames - 1 are already in time order; 128 frames put them
  // at 0, 64 and 127.
  e.AddParamValue(0, 1, b % 3);
  e.AddMidi(frames / 2, 0, 0xB5, 111, static_cast<uint8_t>((b * 43) % 128));
  e.AddMidi(frames - 1, 0, 0xB0, 74, static_cast<uint8_t>((b * 11) % 128));
}

void Mixed(InputEventList& e, int b, uint32_t frames)
{
  Automation(e, b, frames);
  // Both added events sit at frames/3, which is 85 for 256 frames, on top of the automation
  // points.
  e.AddMidi(frames / 3, 0, 0xB0, 74, static_cast<uint8_t>(b % 128));
  e.AddMidi(frames / 3, 0, 0x90, 60, 100);
  e.SortByTime();
}

void MidiOutputFlood(InputEventList& e, int, uint32_t frames)
{
  // 1500 events spread over the block's times: with 256 frames, times 0 to 219 get six events each
  // and the rest get five.
  for (uint32_t i = 0; i < 1500; ++i)
    e.AddMidi(i % frames, 0, 0x90, static_cast<uint8_t>(i % 128), 1);
  e.SortByTime();
}

// Fields are positional, with flush, reset and outCapacity trailing; HostBlocksInPieces hands 1000
// frames to a plug-in activated for at most 64.
const Scenario kScenarios[] = {
    {"ParameterAutomation", 2, SampleSize::k64, 256, 256, Automation},
    {"CcFloodBeyondTheQueue", 2, SampleSize::k64, 256, 256, CcFlood},
    {"NotesAndOtherMidiPassThrough", 2, SampleSize::k32, 256, 256, NotesAndMidi},
    {"ShapeChangesInMono", 1, SampleSize::k32, 128, 128, ShapeChanges},
    {"FlushBetweenBlocks", 2, SampleSize::k64, 256, 256, Mixed, true},
    {"ResetBetweenBlocks", 2, SampleSize::k64, 256, 256, CcFlood, false, true},
    {"HostBlocksInPieces", 2, SampleSize::k64, 64, 1000, Mixed},
    {"FullOutputList", 2, SampleSize::k64, 256, 256, Mixed, false, false, 0},
    {"MidiOutputFlood", 2, SampleSize::k64, 256, 256, MidiOutputFlood},
};

// Written by the audio thread and read by the test only after join, which orders the accesses.
struct AudioResult
{
  int blocks = 0;
  int badStatus = 0;
  bool started = false;
};

// Buffers and lists are built before the first armed call and reused across all 300 blocks; only
// the plug-in's own calls run armed, while filling events and input happens disarmed.
void AudioThread(RawPlugin& plugin, const Scenario& s, AudioResult& result)
{
  constexpr int kBlocks = 300;
  const clap_plugin* p = plugin.Get();
  const auto* params = plugin.Ext<clap_plugin_params>(CLAP_EXT_PARAMS);
  HostContext::AudioRoleScope role(plugin.Host());

  AudioPortBuffer in(s.channels, s.hostFrames, s.size);
  AudioPortBuffer out(s.channels, s.hostFrames, s.size);
  InputEventList events;
  InputEventList flushEvents;
  FixedOutputList outEvents(s.outCapacity);
  FixedOutputList flushOut(UINT32_MAX);
  // Pointers set here stay valid, since the buffers and lists are cleared and refilled in place
  // rather than replaced.
  clap_process process{};
  process.steady_time = 0;
  process.frames_count = s.hostFrames;
  process.audio_inputs = &in.Record();
  process.audio_outputs = &out.Record();
  process.audio_inputs_count = 1;
  process.audio_outputs_count = 1;
  process.in_events = events.List();
  process.out_events = outEvents.List();

  {
    // start_processing is held to the same rule as process.
    rtprobe::ArmedScope armed;
    result.started = p->start_processing(p);
  }
  for (int b = 0; b < kBlocks; ++b)
  {
    events.Clear();
    s.events(events, b, s.hostFrames);
    outEvents.Clear();
    // The signal index is the absolute frame b * hostFrames + i, so the input continues without a
    // break across blocks.
    for (uint32_t c = 0; c < s.channels; ++c)
      for (uint32_t i = 0; i < s.hostFrames; ++i)
        in.Set(c, i, TestSignal(c, static_cast<uint64_t>(b) * s.hostFrames + i));
    clap_process_status status;
    {
      rtprobe::ArmedScope armed;
      status = p->process(p, &process);
    }
    // Any status other than CLAP_PROCESS_CONTINUE counts as bad.
    result.badStatus += status != CLAP_PROCESS_CONTINUE;
    ++result.blocks;
    // steady_time advances by the number of frames each block hands over.
    process.steady_time += s.hostFrames;

    if (s.flush)
    {
      flushEvents.Clear();
      flushEvents.AddParamValue(0, 3, (b % 10) / 10.0);
      flushEvents.AddParamValue(0, 1, b % 3);
      flushOut.Clear();
      // The scope starts after the flush events are built and ends with the if block, so it arms
      // only the flush call.
      rtprobe::ArmedScope armed;
      params->flush(p, flushEvents.List(), flushOut.List());
    }
    if (s.reset && b % 7 == 3)
    {
      rtprobe::ArmedScope armed;
      p->reset(p);
    }
  }
  // Armed until the function returns, covering stop_processing.
  rtprobe::ArmedScope armed;
  p->stop_processing(p);
}

class RealtimeSafety : public BundleTest, public ::testing::WithParamInterface<Scenario>
{
};

TEST_P(RealtimeSafety, TheAudioThreadNeitherAllocatesNorLocks)
{
  const Scenario& s = GetParam();
  RawPlugin plugin(*mLibrary);
  const clap_plugin* p = plugin.Get();
  const auto* configs = plugin.Ext<clap_plugin_audio_ports_config>(CLAP_EXT_AUDIO_PORTS_CONFIG);
  const auto* state = plugin.Ext<clap_plugin_state>(CLAP_EXT_STATE);
  const auto* params = plugin.Ext<clap_plugin_params>(CLAP_EXT_PARAMS);
  // Config 0 is used for mono and 1 otherwise; activation at 48000 Hz allows blocks of 1 to
  // maxFrames frames.
  ASSERT_TRUE(configs->select(p, s.channels == 1 ? 0 : 1));
  ASSERT_TRUE(p->activate(p, 48000.0, 1, s.maxFrames));

  // Set-up counts are cleared just before the audio thread starts.
  rtprobe::ResetCounts();
  AudioResult result;
  std::atomic<bool> done{false};
  std::thread audio(
      [&]
      {
        AudioThread(plugin, s, result);
        // Set only after AudioThread returns, which ends the main thread's loop.
        done = true;
      });

  // Meanwhile the main thread saves and reloads the state, ticks the idle timer and reads parameters.
  do
  {
    // The loop runs at least once and keeps racing the audio thread until done; this thread is
    // never armed, so its own allocations and locks never count.
    MemoryOStream os;
    if (state->save(p, os.Stream()))
    {
      MemoryIStream is(os.Data());
      state->load(p, is.Stream());
    }
    plugin.Host().TickTimers();
    plugin.Host().RunPendingCallback();
    double value = 0.0;
    char text[64];
    params->get_value(p, 2, &value);
    params->value_to_text(p, 2, value, text, sizeof text);
  } while (!done.load());
  // Joined before result is read, since the audio thread writes it.
  audio.join();

  EXPECT_TRUE(result.started);
  // 300 matches kBlocks in AudioThread.
  EXPECT_EQ(result.blocks, 300);
  EXPECT_EQ(result.badStatus, 0);
  // Any nonzero counter comes from an armed call on the audio thread, and Report lists them.
  EXPECT_EQ(rtprobe::Total(), 0) << "forbidden calls on the audio thread: " << rtprobe::Report();
}

INSTANTIATE_TEST_SUITE_P(RealtimeSafety, RealtimeSafety, ::testing::ValuesIn(kScenarios),
                         [](const ::testing::TestParamInfo<Scenario>& info) { return info.param.name; });

} // namespace
