/*
 * Replaces global operator new and delete so that allocations made on one chosen thread are
 * counted. The replaced tests then check that process, reset and an active params flush allocate
 * nothing on that thread, and that UI edits, timer ticks, state save and state load on the main
 * thread can run while another thread processes. WatchThisThread arms the counter for the thread
 * that constructs it and disarms it when it goes out of scope. Count is called from the replaced
 * scalar new, and the array form forwards to it.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <thread>

#include "clap_fixture.h"

using namespace iplug;
using namespace iplug_test;

// Counts every operator new made on the thread that is being watched.
namespace
{
std::atomic<std::thread::id> gWatched{};
std::atomic<int> gAllocations{0};

// Relaxed ordering is enough here: only the watched thread increments, and the test reads the
// count on that same thread.
void Count()
{
  if (gWatched.load(std::memory_order_relaxed) == std::this_thread::get_id())
    gAllocations.fetch_add(1, std::memory_order_relaxed);
}

struct WatchThisThread
{
  WatchThisThread()
  {
    // The count is reset before the thread id is stored, so no stray increment from earlier work
    // survives into the watch.
    gAllocations = 0;
    gWatched = std::this_thread::get_id();
  }
  // A default thread::id matches no running thread, so counting stops.
  ~WatchThisThread() { gWatched = std::thread::id(); }
};
} // namespace

// The replaced operators below pair malloc with free themselves.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

void* operator new(size_t size)
{
  Count();
  // A zero-byte request is raised to one byte because new must return a usable non-null pointer,
  // and malloc(0) may return null.
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
void* operator new[](size_t size)
{
  // The array form forwards so that its allocations are counted too.
  return operator new(size);
}
void operator delete(void* p) noexcept
{
  std::free(p);
}
void operator delete[](void* p) noexcept
{
  std::free(p);
}
void operator delete(void* p, size_t) noexcept
{
  std::free(p);
}
void operator delete[](void* p, size_t) noexcept
{
  std::free(p);
}

TEST_F(ClapTest, ProcessAndActiveFlushAllocateNothing)
{
  Run(48000.0, 64);
  mPlug->mRecord = false;
  mPlug->mSendFromBlock = {IMidiMsg(3, 0xB0, 7, 1)};
  const auto* params = Ext<clap_plugin_params>(CLAP_EXT_PARAMS);

  // 200 frames is more than the 64-frame maximum passed to Run, so the block is processed in
  // pieces. Each of the 20 event times carries two parameter changes and two MIDI messages.
  AudioBlock block(200, 2, 2, false, false); // larger than the maximum: processed in pieces
  for (uint32_t t = 0; t < 200; t += 10)
  {
    block.inEvents.AddParam(t, kCutoff, t / 200.0);
    block.inEvents.AddParam(t, kShape, t % 3);
    block.inEvents.AddMidi(t, 0xB0, 74, static_cast<uint8_t>(t % 128));
    block.inEvents.AddMidi(t, 0x90, 60, 100);
  }
  // Capacity is reserved up front so that the test's own output vectors never grow, and so never
  // allocate, while the thread is watched.
  block.outEvents.events.reserve(100000);
  InputEvents flushIn;
  flushIn.AddParam(0, kResonance, 0.3);
  OutputEvents flushOut;
  flushOut.events.reserve(100);

  for (int round = 0; round < 3; ++round)
  {
    // The edit is queued before the watch starts, so only its sending from the audio path is
    // counted. round % 2 alternates between 0 and 1, so each round makes a real change.
    mPlug->SendParameterValueFromUI(kLimit, round % 2); // queued on the main thread, sent by the audio thread
    WatchThisThread watch;
    ASSERT_EQ(mClap->process(mClap, &block.process), CLAP_PROCESS_CONTINUE);
    mClap->reset(mClap);
    params->flush(mClap, flushIn.List(), flushOut.List());
    EXPECT_EQ(gAllocations.load(), 0) << "round " << round;
  }
  // Non-empty output shows that the watched calls did produce events.
  EXPECT_FALSE(block.outEvents.events.empty());
}

TEST_F(ClapTest, MainThreadWorkWhileTheAudioThreadProcesses)
{
  Run(48000.0, 128);
  mPlug->mRecord = false;
  const auto* state = Ext<clap_plugin_state>(CLAP_EXT_STATE);
  const auto* params = Ext<clap_plugin_params>(CLAP_EXT_PARAMS);
  const auto* timer = Ext<clap_plugin_timer_support>(CLAP_EXT_TIMER_SUPPORT);
  std::atomic<bool> done{false};

  std::thread audio(
      [&]
      {
        AudioBlock block(128, 2, 2, false, false);
        block.outEvents.events.reserve(1 << 20);
        for (int i = 0; i < 2000; ++i)
        {
          block.inEvents.Clear();
          block.inEvents.AddMidi(static_cast<uint32_t>(i % 128), 0xB0, 74, static_cast<uint8_t>(i % 128));
          block.inEvents.AddParam(0, kResonance, (i % 100) / 100.0);
          block.outEvents.events.clear();
          ASSERT_EQ(mClap->process(mClap, &block.process), CLAP_PROCESS_CONTINUE);
        }
        done = true;
      });

  int rounds = 0;
  // The loop runs at least 50 rounds and keeps going until the audio thread has processed all 2000
  // blocks, so main-thread work overlaps the whole run.
  while (!done || rounds < 50)
  {
    mPlug->BeginInformHostOfParamChangeFromUI(kShape);
    mPlug->SendParameterValueFromUI(kShape, (rounds % 3) / 2.0);
    mPlug->EndInformHostOfParamChangeFromUI(kShape);
    timer->on_timer(mClap, 7);
    OStream os(1000);
    ASSERT_TRUE(state->save(mClap, &os.stream));
    IStream is(os.data);
    ASSERT_TRUE(state->load(mClap, &is.stream));
    double v = 0.0;
    ASSERT_TRUE(params->get_value(mClap, kCutoff, &v));
    // The normalised cutoff must stay within 0..1 while saves, loads and processing interleave.
    ASSERT_TRUE(v >= 0.0 && v <= 1.0);
    ++rounds;
  }
  audio.join();
  // A last tick after the join handles whatever the audio thread left queued.
  timer->on_timer(mClap, 7);
}
