// qf-soak: many instances of the plug-in at once, each on its own thread, for many minutes of audio (as fast
// as the machine goes) with random automation, MIDI control changes, shape changes, flushes, resets, state
// reloads and now and then bad input. Every output sample must be finite, and within -0.1 dBFS while the
// limiter is on; the process's memory must stay flat.
#include "ClapHost.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <limits>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace
{

using namespace qfhost;

// Parameter ids sent as automation; kLimit is also read back after each block to decide whether
// the ceiling applies.
constexpr clap_id kShape = 1;
constexpr clap_id kCutoff = 2;
constexpr clap_id kResonance = 3;
constexpr clap_id kLimit = 4;
constexpr double kCeilingDb = -0.1;
// Memory growth over the run that counts as a leak. Measured after a warm-up, so that the allocator's
// one-off growth is not counted.
constexpr long kMaxGrowthKiB = 8 * 1024;
// A sanitizer holds freed memory back in its own quarantine: there the figures are shown but not judged (its
// leak check at exit judges instead).
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool kJudgeMemory = false;
#else
// Growth past kMaxGrowthKiB fails the run only when this is true.
constexpr bool kJudgeMemory = true;
#endif

struct Options
{
  int instances = 8;
  double minutes = 10.0;
  uint64_t seed = 1;
  std::string plugin = QF_QUORVEX_CLAP;
};

void Usage()
{
  std::fprintf(stderr, "usage: qf-soak [--instances N] [--minutes M] [--seed S] [--plugin PATH]\n"
                       "  N instances (default 8), each processes M minutes of audio (default 10; fractions\n"
                       "  allowed) as fast as it can; S seeds the random events (default 1).\n");
}

// Every flag takes a value, so a flag with nothing after it fails. Numbers must be used in full,
// and the ranges are then checked: 1 to 256 instances and a positive, finite number of minutes.
bool ParseOptions(int argc, char** argv, Options& o)
{
  for (int i = 1; i < argc; ++i)
  {
    const std::string arg = argv[i];
    if (i + 1 >= argc) return false;
    const char* value = argv[++i];
    char* end = nullptr;
    if (arg == "--instances")
      o.instances = static_cast<int>(std::strtol(value, &end, 10));
    else if (arg == "--minutes")
      o.minutes = std::strtod(value, &end);
    else if (arg == "--seed")
      o.seed = std::strtoull(value, &end, 10);
    else if (arg == "--plugin")
      o.plugin = value, end = const_cast<char*>(value + std::strlen(value));
    else
      return false;
    // A null end means an unknown flag was never parsed; trailing text such as "8x" leaves end at
    // 'x'.
    if (!end || *end != '\0') return false;
  }
  return o.instances >= 1 && o.instances <= 256 && o.minutes > 0.0 && std::isfinite(o.minutes);
}

// Resident and peak memory of this process in KiB.
struct Memory
{
  long rss = 0;
  long hwm = 0;
};

// Reads the process's Linux status file. Any line that is missing leaves its field at 0, and an
// unreadable file leaves both at 0.
Memory ReadMemory()
{
  Memory m;
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
  {
    // +6 skips the "VmRSS:" prefix; strtol skips the spaces and stops at the unit.
    if (line.rfind("VmRSS:", 0) == 0) m.rss = std::strtol(line.c_str() + 6, nullptr, 10);
    if (line.rfind("VmHWM:", 0) == 0) m.hwm = std::strtol(line.c_str() + 6, nullptr, 10);
  }
  return m;
}

class Random
{
public:
  explicit Random(uint64_t seed) : mState(seed * 0x9E3779B97F4A7C15ull + 0x632BE59BD9B4E019ull) {}
  uint64_t Next()
  {
    // xorshift steps; a state of zero would stay zero forever.
    mState ^= mState << 13;
    mState ^= mState >> 7;
    mState ^= mState << 17;
    return mState;
  }
  // n must not be zero. Every call here passes a constant or a frame count of at least 1.
  uint32_t Below(uint32_t n) { return static_cast<uint32_t>(Next() % n); }
  // Shifting right by 11 leaves 53 bits, so the product lies in [0, 1).
  double Unit() { return (Next() >> 11) * (1.0 / 9007199254740992.0); }
  bool Chance(double p) { return Unit() < p; }

private:
  uint64_t mState;
};

// One per instance, written only by its own thread and read by main after every join. firstProblem
// keeps the first message only.
struct Stats
{
  uint64_t frames = 0;
  uint64_t blocks = 0;
  uint64_t paramEvents = 0;
  uint64_t controlChanges = 0;
  uint64_t shapeChanges = 0;
  uint64_t badInputBlocks = 0;
  uint64_t flushes = 0;
  uint64_t resets = 0;
  uint64_t stateReloads = 0;
  uint64_t reactivations = 0;
  uint64_t badSamples = 0;
  uint64_t overCeiling = 0;
  uint64_t errors = 0;
  std::string firstProblem;
};

const double kRates[] = {44100.0, 48000.0, 88200.0, 96000.0};

// One instance's whole run, on the calling thread (its main thread and its audio thread in turn).
void Soak(const std::shared_ptr<ClapLibrary>& library, uint64_t seed, uint64_t targetFrames, Stats& stats,
          std::atomic<int>& warmedUp)
{
  Random rnd(seed);
  ClapInstance instance(library);
  // 1 << (5 + 0..5) gives 32 to 1024; a draw of 3 gives 256.
  const uint32_t maxFrames = 1u << (5 + rnd.Below(6)); // 32 to 1024
  double rate = kRates[rnd.Below(4)];
  if (!instance.Activate(rate, 1, maxFrames)) throw HostError("activation failed");
  // Fixed for the instance's life; it also sets the tolerance of the ceiling check.
  const SampleSize size = rnd.Chance(0.5) ? SampleSize::k32 : SampleSize::k64;
  AudioPortBuffer in(2, maxFrames, size);
  AudioPortBuffer out(2, maxFrames, size);
  InputEventList events;
  OutputEventList outEvents;
  InputEventList flushEvents;
  OutputEventList flushOut;
  // The last limit value this loop sent; it decides whether absurd-value input may be chosen.
  bool limiter = true;
  double phase = 0.0;
  // The sine's phase step per sample, nudged after every block.
  double sweep = 0.001;
  bool warm = false;

  const auto problem = [&](const std::string& what)
  {
    if (stats.firstProblem.empty()) stats.firstProblem = what;
  };

  // Frames are counted at the instance's own rate against a target set at 48 kHz.
  while (stats.frames < targetFrames)
  {
    // Block length 1 to maxFrames.
    const uint32_t frames = 1 + rnd.Below(maxFrames);
    events.Clear();
    outEvents.Clear();

    // Automation: the limiter is switched rarely and kept on most of the time.
    if (rnd.Chance(0.2))
    {
      events.AddParamValue(rnd.Below(frames), kCutoff, rnd.Unit());
      ++stats.paramEvents;
    }
    if (rnd.Chance(0.2))
    {
      events.AddParamValue(rnd.Below(frames), kResonance, rnd.Unit());
      ++stats.paramEvents;
    }
    if (rnd.Chance(0.05))
    {
      events.AddParamValue(rnd.Below(frames), kShape, rnd.Below(3));
      ++stats.paramEvents, ++stats.shapeChanges;
    }
    if (rnd.Chance(0.01))
    {
      // When switched, the limiter goes on with probability 0.7.
      limiter = rnd.Chance(0.7);
      events.AddParamValue(rnd.Below(frames), kLimit, limiter ? 1.0 : 0.0);
      ++stats.paramEvents;
    }
    // Control changes, now and then a flood beyond the plug-in's queue.
    const uint32_t ccs = rnd.Chance(0.01) ? 150 + rnd.Below(200) : rnd.Below(4);
    for (uint32_t i = 0; i < ccs; ++i)
    {
      static const uint8_t kControllers[] = {71, 74, 111, 1};
      const uint8_t cc = kControllers[rnd.Below(4)];
      // Status 0xB0 with a channel from 0 to 15 is a MIDI control change on a random channel.
      events.AddMidi(rnd.Below(frames), 0, static_cast<uint8_t>(0xB0 | rnd.Below(16)), cc,
                     static_cast<uint8_t>(rnd.Below(128)));
      // Controller 111 is counted among the shape changes.
      stats.shapeChanges += cc == 111;
    }
    stats.controlChanges += ccs;
    // A note-on on channel 0 at velocity 90.
    if (rnd.Chance(0.1)) events.AddMidi(rnd.Below(frames), 0, 0x90, static_cast<uint8_t>(rnd.Below(128)), 90);
    // Events were added at random offsets, so they are sorted into time order before the block.
    events.SortByTime();

    // Input: a sweeping sine with noise; now and then NaN, infinities or (limiter on) absurd values.
    const int bad = rnd.Chance(0.002) ? 1 + static_cast<int>(rnd.Below(limiter ? 3 : 2)) : 0;
    stats.badInputBlocks += bad != 0;
    // Gain 2.5 in one block of ten pushes the sine past full scale, which the limiter must catch.
    const double gain = rnd.Chance(0.1) ? 2.5 : 0.7;
    for (uint32_t i = 0; i < frames; ++i)
    {
      phase += sweep;
      if (phase > 6.283185307179586) phase -= 6.283185307179586;
      const double x = gain * (std::sin(phase) + 0.2 * (rnd.Unit() - 0.5));
      for (uint32_t c = 0; c < 2; ++c)
      {
        // The second channel carries the inverted signal.
        double v = c ? -x : x;
        if (bad == 1 && i % 5 == 0) v = std::numeric_limits<double>::quiet_NaN();
        if (bad == 2 && i % 7 == 0)
          v = c ? -std::numeric_limits<double>::infinity() : std::numeric_limits<double>::infinity();
        // Kind 3 occurs only while the limiter was last sent on, since Below(3) is used only then.
        if (bad == 3 && i % 3 == 0) v = c ? -1e300 : 3.4e38;
        in.Set(c, i, v);
      }
    }
    // The factor lies between 1 - 0.00045 and 1 + 0.00055, so the sweep drifts upward on average,
    // kept within 1e-4 and 1.5.
    sweep = std::clamp(sweep * (1.0 + 0.001 * (rnd.Unit() - 0.45)), 1e-4, 1.5);

    // A refused block counts as an error, but the run goes on.
    if (instance.Process(frames, in, out, &events, &outEvents) != CLAP_PROCESS_CONTINUE)
    {
      ++stats.errors;
      problem("a block was refused");
    }
    const auto limit = instance.ParamValue(kLimit);
    // The plug-in's own reported value decides; if it reports none, the ceiling is not checked.
    const bool limited = limit && *limit >= 0.5;
    for (uint32_t c = 0; c < 2; ++c)
      for (uint32_t i = 0; i < frames; ++i)
      {
        const double y = out.Get(c, i);
        if (!std::isfinite(y))
        {
          if (++stats.badSamples == 1) problem("non-finite output sample");
        }
        else if (limited && y != 0.0 &&
                 20.0 * std::log10(std::fabs(y)) > kCeilingDb + (size == SampleSize::k64 ? 1e-9 : 1e-6))
        {
          if (++stats.overCeiling == 1)
            problem("limited output sample above -0.1 dBFS: " + std::to_string(y));
        }
      }
    stats.frames += frames;
    ++stats.blocks;

    // Between blocks: what hosts do on the audio thread and on the main thread.
    if (rnd.Chance(0.02))
    {
      flushEvents.Clear();
      flushOut.Clear();
      flushEvents.AddParamValue(0, kResonance, rnd.Unit());
      instance.FlushParams(flushEvents, flushOut);
      ++stats.flushes;
    }
    // Every absurd-value block is followed by a reset.
    if (bad == 3 || rnd.Chance(0.001))
    {
      instance.Reset();
      ++stats.resets;
    }
    if (rnd.Chance(0.003))
    {
      const auto state = instance.SaveState(StreamLimits{1 + rnd.Below(16), UINT64_MAX});
      // A failed save or load counts as an error; the reload is counted either way.
      if (!state || !instance.LoadState(*state, StreamLimits{1 + rnd.Below(16), UINT64_MAX}))
      {
        ++stats.errors;
        problem("state save or reload failed");
      }
      ++stats.stateReloads;
    }
    // Every 50 blocks.
    if (stats.blocks % 50 == 0)
    {
      // A host's main loop: the callback the plug-in asked for (its timer is registered there), the ticks.
      instance.RunMainThreadCallbacks();
      instance.TickTimers();
    }
    if (rnd.Chance(0.0002))
    {
      // Reactivates with a new random rate but the same block limit; a failure throws out of Soak.
      instance.Deactivate();
      rate = kRates[rnd.Below(4)];
      if (!instance.Activate(rate, 1, maxFrames)) throw HostError("reactivation failed");
      ++stats.reactivations;
    }
    // Warm after 5% of the target; each instance bumps warmedUp once here.
    if (!warm && stats.frames >= targetFrames / 20)
    {
      warm = true;
      ++warmedUp;
    }
  }
  // A normal return always leaves one count from this instance, so main's wait can end.
  if (!warm) ++warmedUp;
}

} // namespace

int main(int argc, char** argv)
{
  Options options;
  if (!ParseOptions(argc, argv, options))
  {
    Usage();
    return 2;
  }

  try
  {
    // Loaded once and shared by every instance.
    auto library = ClapLibrary::Load(options.plugin);
    // Minutes of audio at 48 kHz per instance; each instance counts frames at its own rate.
    const uint64_t targetFrames = static_cast<uint64_t>(options.minutes * 60.0 * 48000.0);
    std::vector<Stats> stats(static_cast<size_t>(options.instances));
    std::atomic<int> warmedUp{0};
    std::mutex errorMutex;
    std::string error;

    const Memory atStart = ReadMemory();
    const auto t0 = std::chrono::steady_clock::now();
    std::vector<std::thread> threads;
    for (int i = 0; i < options.instances; ++i)
      threads.emplace_back(
          [&, i]
          {
            try
            {
              // Each instance gets its own seed: seed 1, instance 3 gives 1003.
              Soak(library, options.seed * 1000 + static_cast<uint64_t>(i), targetFrames,
                   stats[static_cast<size_t>(i)], warmedUp);
            }
            catch (const std::exception& e)
            {
              // The last thread to fail sets the message; warmedUp is bumped so main does not wait
              // forever on an instance that failed before warming.
              std::lock_guard<std::mutex> lock(errorMutex);
              error = e.what();
              ++warmedUp;
            }
          });
    // Polls every 5 ms until each instance has counted, then takes the memory reading from which
    // growth is judged.
    while (warmedUp.load() < options.instances)
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    const Memory afterWarmUp = ReadMemory();
    for (std::thread& t : threads)
      t.join();
    const Memory atEnd = ReadMemory();
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();

    Stats total;
    for (const Stats& s : stats)
    {
      total.frames += s.frames;
      total.blocks += s.blocks;
      total.paramEvents += s.paramEvents;
      total.controlChanges += s.controlChanges;
      total.shapeChanges += s.shapeChanges;
      total.badInputBlocks += s.badInputBlocks;
      total.flushes += s.flushes;
      total.resets += s.resets;
      total.stateReloads += s.stateReloads;
      total.reactivations += s.reactivations;
      total.badSamples += s.badSamples;
      total.overCeiling += s.overCeiling;
      total.errors += s.errors;
      // The first non-empty problem, in instance order.
      if (total.firstProblem.empty()) total.firstProblem = s.firstProblem;
    }
    // Minutes are reckoned at 48 kHz, whatever rate each instance ran at.
    const double audioMinutes = total.frames / 48000.0 / 60.0;
    // Growth since the warm-up reading, in KiB.
    const long growth = atEnd.rss - afterWarmUp.rss;
    std::printf(
        "instances %d, audio %.2f min each (%.2f min in all, %llu blocks), wall %.1f s, %.0fx real time\n",
        options.instances, audioMinutes / options.instances, audioMinutes,
        static_cast<unsigned long long>(total.blocks), seconds, audioMinutes * 60.0 / seconds);
    std::printf(
        "events: %llu parameter, %llu control changes (%llu shape), %llu bad-input blocks, %llu flushes, "
        "%llu resets, %llu state reloads, %llu reactivations\n",
        static_cast<unsigned long long>(total.paramEvents),
        static_cast<unsigned long long>(total.controlChanges),
        static_cast<unsigned long long>(total.shapeChanges),
        static_cast<unsigned long long>(total.badInputBlocks), static_cast<unsigned long long>(total.flushes),
        static_cast<unsigned long long>(total.resets), static_cast<unsigned long long>(total.stateReloads),
        static_cast<unsigned long long>(total.reactivations));
    std::printf(
        "memory: VmRSS %ld KiB at start, %ld KiB after warm-up, %ld KiB at end (%+ld KiB); VmHWM %ld KiB\n",
        atStart.rss, afterWarmUp.rss, atEnd.rss, growth, atEnd.hwm);
    std::printf("checks: %llu non-finite samples, %llu limited samples above -0.1 dBFS, %llu errors\n",
                static_cast<unsigned long long>(total.badSamples),
                static_cast<unsigned long long>(total.overCeiling),
                static_cast<unsigned long long>(total.errors));

    bool ok = error.empty() && total.badSamples == 0 && total.overCeiling == 0 && total.errors == 0;
    if (!error.empty()) std::printf("error: %s\n", error.c_str());
    if (!total.firstProblem.empty()) std::printf("first problem: %s\n", total.firstProblem.c_str());
    if (kJudgeMemory && growth > kMaxGrowthKiB)
    {
      std::printf("memory grew by %ld KiB after the warm-up\n", growth);
      ok = false;
    }
    std::printf(ok ? "soak passed\n" : "soak FAILED\n");
    return ok ? 0 : 1;
  }
  catch (const std::exception& e)
  {
    std::fprintf(stderr, "qf-soak: %s\n", e.what());
    // Exit code 2 also covers a plug-in that could not be loaded.
    return 2;
  }
}
