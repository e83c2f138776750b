// Counts heap allocations around the units' per-sample and re-tuning calls, which run on the audio thread.
#include "dsp/BiquadFilter.h"
#include "dsp/Brickwall.h"
#include "dsp/Driver.h"
#include "dsp/EnvFollower.h"
#include "dsp/MoogLadder.h"
#include "dsp/OTAAllPass.h"
#include "dsp/RampedParam.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <new>

namespace
{
// Counts every call into the replaced global new operators; the tests only compare totals read on
// the same thread.
std::atomic<long> gAllocations{0};
} // namespace

void* operator new(std::size_t size)
{
  gAllocations.fetch_add(1, std::memory_order_relaxed);
  // A zero-size request becomes one byte so malloc returns a usable pointer, and a failed malloc
  // throws as the throwing form of new requires.
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}

void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
  gAllocations.fetch_add(1, std::memory_order_relaxed);
  return std::malloc(size ? size : 1);
}

// The deletes pair with the malloc calls above and are not counted, so the tally measures
// allocations alone.
void operator delete(void* p) noexcept
{
  std::free(p);
}
void operator delete(void* p, std::size_t) noexcept
{
  std::free(p);
}
void operator delete(void* p, const std::nothrow_t&) noexcept
{
  std::free(p);
}

TEST(DspAllocation, AudioThreadCallsNeverAllocate)
{
  MoogLadder ladder;
  HPF hpf;
  RampedParam cutoff(0.0005, true);
  RampedParam resonance(0.0005, false);
  EnvFollower follower;
  Driver driver;
  OTAAllPass allPass;
  double buffer[64];

  // The baseline is taken before Reset and the setters, so re-tuning as well as processing must
  // leave the count unchanged.
  const long before = gAllocations.load();
  ladder.Reset(48000.0);
  hpf.Reset(48000.0);
  follower.SetAttackSpeed(10.0);
  follower.SetReleaseSpeed(500.0);
  follower.Reset(48000.0);
  driver.Reset(48000.0);
  allPass.Reset(48000.0);
  cutoff.SetUnramped(100.0);
  cutoff.SetTarget(5000.0);
  resonance.SetUnramped(0.0);
  resonance.SetTarget(1.0);
  for (int i = 0; i < 64; ++i)
  {
    // The filters are re-tuned only on samples where Ramp returns true, putting SetFreq and
    // SetResonance on the per-sample path.
    if (cutoff.Ramp())
    {
      ladder.SetFreq(cutoff.mValue);
      hpf.SetFreq(cutoff.mValue * 0.25);
    }
    if (resonance.Ramp()) ladder.SetResonance(resonance.mValue);
    // Cycles -1, 0, 1 so every unit sees a moving signal.
    const double x = (i % 3) - 1.0;
    double y = hpf.Process(ladder.Process(x)) * 4.0;
    follower.Process(y);
    double right = y;
    driver.Process(&y, &right);
    buffer[i] = allPass.Process(y) + allPass.ProcessScaled(1.5, right);
  }
  ApplyBrickwall(buffer, 64);
  EXPECT_EQ(gAllocations.load(), before);
}

TEST(DspAllocation, MakeFilterAllocatesOnceAndReleasesThroughBase)
{
  const long before = gAllocations.load();
  std::unique_ptr<BiquadFilter> f(BiquadFilter::MakeFilter(kBPF));
  // A known kind costs exactly one allocation; an unknown kind returns null and allocates nothing.
  EXPECT_EQ(gAllocations.load(), before + 1);
  EXPECT_EQ(BiquadFilter::MakeFilter(static_cast<EBQFilterType>(7)), nullptr);
  EXPECT_EQ(gAllocations.load(), before + 1);
}
