// Cost per sample of the filter units, each run over a 512-sample block as the processor does.
#include "dsp/BiquadFilter.h"
#include "dsp/Brickwall.h"
#include "dsp/Driver.h"
#include "dsp/EnvFollower.h"
#include "dsp/MoogLadder.h"
#include "dsp/OTAAllPass.h"
#include "dsp/RampedParam.h"

#include <benchmark/benchmark.h>

#include <array>
#include <cmath>
#include <cstdint>

namespace
{
constexpr int kBlock = 512;
constexpr double kSampleRate = 48000.0;

// Noise plus a sine, peaking near 1.3, so the limiter sees quiet samples, knee samples and the ceiling.
std::array<double, kBlock> MakeSignal()
{
  std::array<double, kBlock> s{};
  uint64_t state = 12345;
  for (int i = 0; i < kBlock; ++i)
  {
    state = state * 6364136223846793005ULL + 1442695040888963407ULL;
    const double noise = static_cast<double>(state >> 11) * (2.0 / 9007199254740992.0) - 1.0;
    s[i] = 0.3 * noise + std::sin(6.283185307179586 * 440.0 * i / kSampleRate);
  }
  return s;
}

const std::array<double, kBlock> gSignal = MakeSignal();

// Reports samples per second and the time per sample.
void PerSample(benchmark::State& state)
{
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kBlock);
  state.counters["per_sample"] =
      benchmark::Counter(kBlock, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_MoogLadderProcess(benchmark::State& state)
{
  MoogLadder ladder;
  ladder.Reset(kSampleRate);
  ladder.SetFreq(2000.0);
  ladder.SetResonance(0.35);
  for (auto _ : state)
  {
    double sum = 0.0;
    for (double x : gSignal)
      sum += ladder.Process(x);
    benchmark::DoNotOptimize(sum);
  }
  PerSample(state);
}
BENCHMARK(BM_MoogLadderProcess);

// While a cutoff ramp runs, the processor re-tunes the ladder before every sample.
void BM_MoogLadderRetunedEverySample(benchmark::State& state)
{
  MoogLadder ladder;
  ladder.Reset(kSampleRate);
  ladder.SetResonance(0.35);
  RampedParam cutoff(0.0005, true);
  for (auto _ : state)
  {
    cutoff.SetUnramped(100.0);
    cutoff.SetTarget(18000.0);
    double sum = 0.0;
    for (double x : gSignal)
    {
      cutoff.Ramp();
      ladder.SetFreq(cutoff.mValue);
      sum += ladder.Process(x);
    }
    benchmark::DoNotOptimize(sum);
  }
  PerSample(state);
}
BENCHMARK(BM_MoogLadderRetunedEverySample);

void BM_HPFProcess(benchmark::State& state)
{
  HPF hpf;
  hpf.Reset(kSampleRate);
  hpf.SetFreq(500.0);
  for (auto _ : state)
  {
    double sum = 0.0;
    for (double x : gSignal)
      sum += hpf.Process(x);
    benchmark::DoNotOptimize(sum);
  }
  PerSample(state);
}
BENCHMARK(BM_HPFProcess);

// Limiting in place leaves knee samples in the knee, so every pass does the same kind of work.
void BM_ApplyBrickwall(benchmark::State& state)
{
  std::array<double, kBlock> buffer = gSignal;
  for (auto _ : state)
  {
    benchmark::DoNotOptimize(ApplyBrickwall(buffer.data(), kBlock));
    benchmark::ClobberMemory();
  }
  PerSample(state);
}
BENCHMARK(BM_ApplyBrickwall);

void BM_DriverProcess(benchmark::State& state)
{
  Driver driver;
  driver.Reset(kSampleRate);
  driver.SetDrive(0.8);
  for (auto _ : state)
  {
    double sum = 0.0;
    for (int i = 0; i < kBlock; ++i)
    {
      double left = gSignal[i];
      double right = -gSignal[i];
      driver.Process(&left, &right);
      sum += left + right;
    }
    benchmark::DoNotOptimize(sum);
  }
  PerSample(state);
}
BENCHMARK(BM_DriverProcess);

void BM_OTAAllPassProcess(benchmark::State& state)
{
  OTAAllPass allPass;
  allPass.Reset(kSampleRate);
  allPass.SetFreq(1000.0);
  for (auto _ : state)
  {
    double sum = 0.0;
    for (double x : gSignal)
      sum += allPass.Process(x);
    benchmark::DoNotOptimize(sum);
  }
  PerSample(state);
}
BENCHMARK(BM_OTAAllPassProcess);

void BM_EnvFollowerProcess(benchmark::State& state)
{
  EnvFollower follower;
  follower.SetAttackSpeed(10.0);
  follower.SetReleaseSpeed(500.0);
  follower.Reset(kSampleRate);
  for (auto _ : state)
  {
    for (double x : gSignal)
      follower.Process(x);
    benchmark::DoNotOptimize(follower.mEnvelope);
  }
  PerSample(state);
}
BENCHMARK(BM_EnvFollowerProcess);
} // namespace

BENCHMARK_MAIN();
