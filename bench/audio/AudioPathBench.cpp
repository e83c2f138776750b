// The audio path side by side, in one run and one process, per stereo frame (48 kHz, 512-frame blocks,
// limiter on): one channel's MoogLadder::Process loop (the floor the ladder's chain of dependent divisions
// sets), a straight chain of the filter units called one after the other without any check (the tests'
// reference chain), ProcessBlock on the class, and the CLAP process call of the built bundle with 32-bit
// buffers. Low pass and narrow band pass, each still and with the cutoff gliding through every block.
// Printed at the end as ratios to the floor, with the goals beside them.
#include "ClapHost.h"
#include "FrameCostReporter.h"
#include "ReferenceChain.h"
#include "plugin/quorvex_filter.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace
{
constexpr int kFrames = 512;
constexpr double kSampleRate = 48000.0;
constexpr double kResonance = 0.35;
// A full sweep between the two glide ends takes a little over 17 blocks: redirected every 17 blocks, the
// cutoff never comes to rest.
constexpr int kGlideBlocks = 17;
constexpr double kGlideLow = 200.0;
constexpr double kGlideHigh = 16000.0;

// The cutoff parameter's plain value for a normalised one, and back (its shape is a power curve of 2.5).
double CutoffHz(double normalized)
{
  return 10.0 + 17990.0 * std::pow(normalized, 2.5);
}
double CutoffNormalized(double hz)
{
  return std::pow((hz - 10.0) / 17990.0, 1.0 / 2.5);
}
const double kStillCutoff = CutoffHz(0.4);

// Noise plus a sine, peaking above 1, so the limiter has work.
std::vector<double> MakeSignal(uint64_t seed)
{
  std::vector<double> s(kFrames);
  for (int i = 0; i < kFrames; ++i)
  {
    seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
    const double noise = static_cast<double>(seed >> 11) * (2.0 / 9007199254740992.0) - 1.0;
    s[i] = 0.4 * noise + 1.2 * std::sin(6.283185307179586 * 220.0 * i / kSampleRate);
  }
  return s;
}

const std::vector<double> gLeft = MakeSignal(1);
const std::vector<double> gRight = MakeSignal(2);

// The glide target to set before block n, or 0 when none is due.
double GlideTarget(int64_t block)
{
  if (block % kGlideBlocks != 0) return 0.0;
  return (block / kGlideBlocks) % 2 == 0 ? kGlideLow : kGlideHigh;
}

void PerFrame(benchmark::State& state)
{
  state.counters["per_frame"] = benchmark::Counter(kFrames, benchmark::Counter::kIsIterationInvariantRate |
                                                                benchmark::Counter::kInvert);
}

struct Case
{
  int shape;
  bool glide;
};

std::string CaseName(const char* what, const Case& c)
{
  return std::string(what) + "/shape:" + std::to_string(c.shape) + (c.glide ? "/gliding" : "/still");
}

void Floor(benchmark::State& state)
{
  MoogLadder ladder;
  ladder.Reset(kSampleRate);
  ladder.SetFreq(kStillCutoff);
  ladder.SetResonance(kResonance);
  std::vector<double> out(kFrames);
  for (auto _ : state)
  {
    for (int i = 0; i < kFrames; ++i)
      out[i] = ladder.Process(gLeft[i]);
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
  PerFrame(state);
}

void ReferenceChainRun(benchmark::State& state, Case c)
{
  qftest::ReferenceChain chain(kSampleRate, c.shape, kStillCutoff, kResonance);
  std::vector<double> out[2] = {std::vector<double>(kFrames), std::vector<double>(kFrames)};
  int64_t block = 0;
  for (auto _ : state)
  {
    const double target = c.glide ? GlideTarget(block++) : 0.0;
    if (target != 0.0) chain.SetCutoffTarget(target);
    chain.Run(gLeft.data(), gRight.data(), out[0].data(), out[1].data(), kFrames, {}, true);
    benchmark::DoNotOptimize(out[0].data());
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

void ProcessBlockRun(benchmark::State& state, Case c)
{
  qfhost::HostContext host;
  auto* plug = new QuorvexFilter(iplug::InstanceInfo{BenchDescriptor(), host.Record(), false});
  const clap_plugin* p = plug->GetClapPlugin();
  p->init(p);
  plug->GetParam(kParamFilterShape)->Set(c.shape);
  plug->GetParam(kParamCutoff)->Set(kStillCutoff);
  p->activate(p, kSampleRate, 1, kFrames);
  for (int ch = 0; ch < 2; ++ch)
  {
    plug->SetChannelConnections(iplug::kInput, ch, 1, true);
    plug->SetChannelConnections(iplug::kOutput, ch, 1, true);
  }
  std::vector<double> in[2] = {gLeft, gRight};
  std::vector<double> out[2] = {std::vector<double>(kFrames), std::vector<double>(kFrames)};
  double* inputs[2] = {in[0].data(), in[1].data()};
  double* outputs[2] = {out[0].data(), out[1].data()};
  int64_t block = 0;
  for (auto _ : state)
  {
    const double target = c.glide ? GlideTarget(block++) : 0.0;
    if (target != 0.0)
    {
      plug->GetParam(kParamCutoff)->Set(target);
      plug->OnParamChange(kParamCutoff);
    }
    plug->ProcessBlock(inputs, outputs, kFrames);
    benchmark::DoNotOptimize(out[0].data());
    benchmark::ClobberMemory();
  }
  PerFrame(state);
  p->destroy(p);
}

void ClapProcess32(benchmark::State& state, Case c)
{
  auto library = qfhost::ClapLibrary::Load(QF_PLUGIN_BUNDLE);
  qfhost::ClapInstance instance(library);
  {
    qfhost::InputEventList in;
    in.AddParamValue(0, kParamFilterShape, c.shape);
    in.AddParamValue(0, kParamCutoff, CutoffNormalized(kStillCutoff));
    qfhost::OutputEventList out;
    instance.FlushParams(in, out);
  }
  if (!instance.Activate(kSampleRate, 1, kFrames) || !instance.StartProcessing())
  {
    state.SkipWithError("the plug-in did not activate");
    return;
  }
  qfhost::AudioPortBuffer input(2, kFrames, qfhost::SampleSize::k32);
  qfhost::AudioPortBuffer output(2, kFrames, qfhost::SampleSize::k32);
  for (uint32_t i = 0; i < kFrames; ++i)
  {
    input.Set(0, i, gLeft[i]);
    input.Set(1, i, gRight[i]);
  }
  qfhost::InputEventList none;
  qfhost::InputEventList toLow;
  toLow.AddParamValue(0, kParamCutoff, CutoffNormalized(kGlideLow));
  qfhost::InputEventList toHigh;
  toHigh.AddParamValue(0, kParamCutoff, CutoffNormalized(kGlideHigh));
  qfhost::OutputEventList outEvents;
  clap_process process{};
  process.frames_count = kFrames;
  process.audio_inputs = &input.Record();
  process.audio_outputs = &output.Record();
  process.audio_inputs_count = 1;
  process.audio_outputs_count = 1;
  process.out_events = outEvents.List();
  const clap_plugin* plugin = instance.Plugin();
  int64_t block = 0;
  for (auto _ : state)
  {
    const double target = c.glide ? GlideTarget(block) : 0.0;
    process.in_events = target == 0.0 ? none.List() : (target == kGlideLow ? toLow.List() : toHigh.List());
    process.steady_time = block++ * kFrames;
    benchmark::DoNotOptimize(plugin->process(plugin, &process));
    benchmark::ClobberMemory();
  }
  PerFrame(state);
}

const Case kCases[] = {
    {kShapeLowPass, false},
    {kShapeLowPass, true},
    {kShapeBandPassNarrow, false},
    {kShapeBandPassNarrow, true},
};

void RegisterAll()
{
  benchmark::RegisterBenchmark("floor/ladder_one_channel", Floor);
  for (const Case& c : kCases)
  {
    benchmark::RegisterBenchmark(CaseName("reference_chain", c).c_str(), ReferenceChainRun, c);
    benchmark::RegisterBenchmark(CaseName("process_block", c).c_str(), ProcessBlockRun, c);
    benchmark::RegisterBenchmark(CaseName("clap_process_32", c).c_str(), ClapProcess32, c);
  }
}

void PrintTable(const qfbench::FrameCostReporter& costs)
{
  const double floor = costs.NsPerFrame("floor/ladder_one_channel");
  std::printf("\nPer stereo frame as a ratio to one channel's MoogLadder::Process loop (floor: %.2f ns)\n",
              floor);
  std::printf("%-22s  %9s  %9s  %9s  %9s  %9s\n", "case", "ref chain", "ProcBlock", "CLAP 32", "CLAP/PB",
              "PB/ref");
  for (const Case& c : kCases)
  {
    const double chain = costs.NsPerFrame(CaseName("reference_chain", c));
    const double block = costs.NsPerFrame(CaseName("process_block", c));
    const double clap = costs.NsPerFrame(CaseName("clap_process_32", c));
    std::printf("%-22s", (std::string(c.shape == kShapeLowPass ? "low pass" : "narrow band") +
                          (c.glide ? ", gliding" : ", still"))
                             .c_str());
    qfbench::PrintRatio(chain, floor);
    qfbench::PrintRatio(block, floor);
    qfbench::PrintRatio(clap, floor);
    qfbench::PrintRatio(clap, block);
    qfbench::PrintRatio(block, chain);
    std::printf("\n");
  }
  std::printf(
      "Goals: still low pass at most 1.10 of the floor, gliding at most 1.5, the CLAP call at most 1.03 of\n"
      "ProcessBlock, every case at or below the reference chain.\n");
}
} // namespace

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
