// Cost of subnormal host input beside a normal signal, in one run: the CLAP process call of the built bundle
// (stereo, 48 kHz, 512-frame blocks, limiter on), 64-bit and 32-bit buffers, low pass and narrow band pass,
// fed a normal signal, subnormal noise, and the end of a fading tail that passes through the subnormal range
// into zero. Printed at the end as ratios to the normal signal of the same width (goal: at most 1.3). For
// comparison, ProcessBlock called directly on the class, where no flush guard is in force, with the 64-bit
// signals.
#include "ClapHost.h"
#include "FrameCostReporter.h"
#include "plugin/quorvex_filter.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace
{
constexpr uint32_t kFrames = 512;
constexpr double kSampleRate = 48000.0;
// 94 blocks of 512 frames make 48128 frames, about 1.003 s at 48 kHz, and the fading tail is
// spread over exactly that span.
constexpr int kTailBlocks = 94; // one second

using qfhost::SampleSize;

enum class Signal
{
  kNormal,
  kSubnormal,
  kFadingTail
};

// These names end each benchmark name and therefore also each lookup key in PrintTable.
const char* SignalName(Signal s)
{
  return s == Signal::kNormal ? "normal" : (s == Signal::kSubnormal ? "subnormal" : "fading_tail");
}

// The result depends only on n, so a given frame and channel get the same noise in every benchmark
// and every run, whatever the block order.
double NoiseAt(uint64_t n)
{
  n = (n + 0x9E3779B97F4A7C15ULL) * 0xBF58476D1CE4E5B9ULL;
  n = (n ^ (n >> 31)) * 0x94D049BB133111EBULL;
  n ^= n >> 29;
  return static_cast<double>(n >> 11) * (2.0 / 9007199254740992.0) - 1.0;
}

// The host sample of a channel at a frame of the signal's sequence of blocks.
double HostSample(Signal s, SampleSize size, uint32_t channel, uint64_t frame)
{
  // Channel 0 takes the even indices and channel 1 the odd ones, so the two channels never share a
  // noise value.
  const double noise = NoiseAt(2 * frame + channel);
  const bool wide = size == SampleSize::k64;
  switch (s)
  {
  case Signal::kNormal:
    // Noise plus a sine, peaking above 1, so the limiter has work.
    return 0.4 * noise + 1.2 * std::sin(6.283185307179586 * 220.0 * static_cast<double>(frame) / kSampleRate);
  case Signal::kSubnormal:
    // Both scales lie below the smallest normal value of their width (about 2.2e-308 for double,
    // 1.18e-38 for float), so every nonzero sample is subnormal at the buffer's width.
    return noise * (wide ? 1e-310 : 1e-40);
  case Signal::kFadingTail:
  {
    // 64-bit: 1e-290 down 40 decades in a second; 32-bit: 1e-30 down 20 decades. Both end in zeros.
    const double t = static_cast<double>(frame % (kTailBlocks * kFrames)) / (kTailBlocks * kFrames);
    return noise * (wide ? std::pow(10.0, -290.0 - 40.0 * t) : std::pow(10.0, -30.0 - 20.0 * t));
  }
  }
  // Reached only if s holds a value outside the three enumerators.
  return 0.0;
}

// Only the tail needs distinct blocks; the other signals reuse one block each iteration.
int BlockCount(Signal s)
{
  return s == Signal::kFadingTail ? kTailBlocks : 1;
}

// kFrames per iteration, as an inverted rate, reports seconds per frame.
void PerFrame(benchmark::State& state)
{
  state.counters["per_frame"] = benchmark::Counter(kFrames, benchmark::Counter::kIsIterationInvariantRate |
                                                                benchmark::Counter::kInvert);
}

std::string ClapName(SampleSize size, int shape, Signal s)
{
  return std::string("clap/") + (size == SampleSize::k64 ? "64" : "32") + "/shape:" + std::to_string(shape) +
         "/" + SignalName(s);
}

std::string UnguardedName(int shape, Signal s)
{
  return "unguarded_process_block/64/shape:" + std::to_string(shape) + "/" + SignalName(s);
}

// Parameters are flushed before activation, all input blocks are built before timing, and each
// timed iteration hands the next block to the bundle's process call.
void ClapProcessCall(benchmark::State& state, SampleSize size, int shape, Signal signal)
{
  auto library = qfhost::ClapLibrary::Load(QF_PLUGIN_BUNDLE);
  qfhost::ClapInstance instance(library);
  {
    qfhost::InputEventList in;
    in.AddParamValue(0, kParamFilterShape, shape);
    // This is the normalised value; UnguardedProcessBlock sets the plain value of the same point
    // on the curve.
    in.AddParamValue(0, kParamCutoff, 0.4);
    qfhost::OutputEventList out;
    instance.FlushParams(in, out);
  }
  if (!instance.Activate(kSampleRate, 1, kFrames) || !instance.StartProcessing())
  {
    // Returning here keeps the timed loop from running on an instance that is not processing.
    state.SkipWithError("the plug-in did not activate");
    return;
  }

  // Each buffer gets its own allocation, so its object and the record passed to process stay put
  // while the vector grows.
  std::vector<std::unique_ptr<qfhost::AudioPortBuffer>> inputs;
  for (int b = 0; b < BlockCount(signal); ++b)
  {
    inputs.push_back(std::make_unique<qfhost::AudioPortBuffer>(2, kFrames, size));
    for (uint32_t c = 0; c < 2; ++c)
      for (uint32_t i = 0; i < kFrames; ++i)
        inputs.back()->Set(c, i, HostSample(signal, size, c, static_cast<uint64_t>(b) * kFrames + i));
  }
  qfhost::AudioPortBuffer output(2, kFrames, size);
  qfhost::InputEventList none;
  qfhost::OutputEventList outEvents;
  // Value-initialised, so the fields not set below are null or zero.
  clap_process process{};
  process.frames_count = kFrames;
  process.audio_outputs = &output.Record();
  process.audio_inputs_count = 1;
  process.audio_outputs_count = 1;
  // The same empty list for every call, so no parameter change happens while timing.
  process.in_events = none.List();
  process.out_events = outEvents.List();
  const clap_plugin* plugin = instance.Plugin();

  size_t block = 0;
  for (auto _ : state)
  {
    // The block is chosen before the index advances; with one block, 0 + 1 == 1 wraps straight
    // back to 0.
    process.audio_inputs = &inputs[block]->Record();
    process.steady_time = static_cast<int64_t>(block) * kFrames;
    block = block + 1 == inputs.size() ? 0 : block + 1;
    benchmark::DoNotOptimize(plugin->process(plugin, &process));
    benchmark::ClobberMemory();
  }
  PerFrame(state);
}

const clap_plugin_descriptor* BenchDescriptor()
{
  static const char* const features[] = {"audio-effect", nullptr};
  static const clap_plugin_descriptor desc = {
      CLAP_VERSION, "bench.quorvex", "Quorvex Filter", "Kestwinde Audio", "", "", "", "4.1.2", "", features};
  return &desc;
}

// Calls ProcessBlock on the class directly, outside the CLAP process call, with 64-bit signals
// only.
void UnguardedProcessBlock(benchmark::State& state, int shape, Signal signal)
{
  qfhost::HostContext host;
  auto* plug = new QuorvexFilter(iplug::InstanceInfo{BenchDescriptor(), host.Record(), false});
  const clap_plugin* p = plug->GetClapPlugin();
  p->init(p);
  plug->GetParam(kParamFilterShape)->Set(shape);
  // 10 + 17990 * 0.4^2.5 is about 10 + 17990 * 0.1012, roughly 1830 Hz.
  plug->GetParam(kParamCutoff)->Set(10.0 + 17990.0 * std::pow(0.4, 2.5));
  p->activate(p, kSampleRate, 1, kFrames);
  for (int c = 0; c < 2; ++c)
  {
    plug->SetChannelConnections(iplug::kInput, c, 1, true);
    plug->SetChannelConnections(iplug::kOutput, c, 1, true);
  }

  // Indexed as in[channel][block]; each inner vector holds one 512-frame block.
  std::vector<std::vector<double>> in[2];
  for (int c = 0; c < 2; ++c)
    for (int b = 0; b < BlockCount(signal); ++b)
    {
      in[c].emplace_back(kFrames);
      for (uint32_t i = 0; i < kFrames; ++i)
        in[c].back()[i] = HostSample(signal, SampleSize::k64, c, static_cast<uint64_t>(b) * kFrames + i);
    }
  std::vector<double> out[2] = {std::vector<double>(kFrames), std::vector<double>(kFrames)};
  double* outputs[2] = {out[0].data(), out[1].data()};

  size_t block = 0;
  for (auto _ : state)
  {
    // Rebuilt each iteration because the block, and so both pointers, change.
    double* inputs[2] = {in[0][block].data(), in[1][block].data()};
    block = block + 1 == in[0].size() ? 0 : block + 1;
    plug->ProcessBlock(inputs, outputs, kFrames);
    benchmark::DoNotOptimize(out[0].data());
    benchmark::ClobberMemory();
  }
  PerFrame(state);
  p->destroy(p);
}

const Signal kSignals[] = {Signal::kNormal, Signal::kSubnormal, Signal::kFadingTail};
const int kShapes[] = {kShapeLowPass, kShapeBandPassNarrow};

// Registers 2 widths × 2 shapes × 3 signals = 12 CLAP cases, then 6 unguarded ones.
void RegisterAll()
{
  for (SampleSize size : {SampleSize::k64, SampleSize::k32})
    for (int shape : kShapes)
      for (Signal s : kSignals)
        benchmark::RegisterBenchmark(ClapName(size, shape, s).c_str(), ClapProcessCall, size, shape, s);
  for (int shape : kShapes)
    for (Signal s : kSignals)
      benchmark::RegisterBenchmark(UnguardedName(shape, s).c_str(), UnguardedProcessBlock, shape, s);
}

// Each row divides by the normal signal of the same width and shape; a case that did not run shows
// "-".
void PrintTable(const qfbench::FrameCostReporter& costs)
{
  std::printf(
      "\nCost per stereo frame as a ratio to the normal signal of the same width (goal: at most 1.3)\n");
  std::printf("%-34s  %9s  %9s  %9s\n", "case", "normal ns", "subnormal", "tail");
  for (SampleSize size : {SampleSize::k64, SampleSize::k32})
    for (int shape : kShapes)
    {
      const double normal = costs.NsPerFrame(ClapName(size, shape, Signal::kNormal));
      std::printf("%-34s", (std::string("CLAP process, ") + (size == SampleSize::k64 ? "64" : "32") +
                            "-bit, " + (shape == kShapeLowPass ? "low pass" : "narrow band"))
                               .c_str());
      qfbench::PrintNs(normal);
      qfbench::PrintRatio(costs.NsPerFrame(ClapName(size, shape, Signal::kSubnormal)), normal);
      qfbench::PrintRatio(costs.NsPerFrame(ClapName(size, shape, Signal::kFadingTail)), normal);
      std::printf("\n");
    }
  for (int shape : kShapes)
  {
    const double normal = costs.NsPerFrame(UnguardedName(shape, Signal::kNormal));
    std::printf("%-34s", (std::string("no guard: ProcessBlock, ") +
                          (shape == kShapeLowPass ? "low pass" : "narrow band"))
                             .c_str());
    qfbench::PrintNs(normal);
    qfbench::PrintRatio(costs.NsPerFrame(UnguardedName(shape, Signal::kSubnormal)), normal);
    qfbench::PrintRatio(costs.NsPerFrame(UnguardedName(shape, Signal::kFadingTail)), normal);
    std::printf("\n");
  }
}
} // namespace

// Initialize strips the library's own flags, so any argument still left is rejected before
// registering; the table is printed only after every benchmark has reported into costs.
int main(int argc, char** argv)
{
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  RegisterAll();
  qfbench::FrameCostReporter costs(kFrames);
  benchmark::RunSpecifiedBenchmarks(&costs);
  PrintTable(costs);
  benchmark::Shutdown();
  return 0;
}
