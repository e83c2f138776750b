// Cost of one sample frame of the plug-in at 48 kHz in blocks of 512 frames, limiter on: the whole
// ProcessBlock on the class, and the CLAP process call of the built bundle with 32-bit buffers. Arguments:
// shape (0 low pass, 1 band pass wide, 2 band pass narrow), channels (1 or 2), ramp (1: cutoff and
// resonance ramps run through every block, so the filters are re-tuned at every sample).
#include "ClapHost.h"
#include "plugin/quorvex_filter.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

namespace
{
constexpr int kFrames = 512;
constexpr double kSampleRate = 48000.0;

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

void PerFrame(benchmark::State& state)
{
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kFrames);
  state.counters["per_frame"] = benchmark::Counter(kFrames, benchmark::Counter::kIsIterationInvariantRate |
                                                                benchmark::Counter::kInvert);
}

// Flips a target to the other end of its range whenever the ramp towards it has arrived.
struct RampDriver
{
  double cutoff = 200.0;
  double resonance = 0.9;
  bool Update(bool cutoffRunning, bool resonanceRunning)
  {
    bool changed = false;
    if (!cutoffRunning)
    {
      cutoff = cutoff == 200.0 ? 16000.0 : 200.0;
      changed = true;
    }
    if (!resonanceRunning)
    {
      resonance = resonance == 0.9 ? 0.1 : 0.9;
      changed = true;
    }
    return changed;
  }
};

const clap_plugin_descriptor* BenchDescriptor()
{
  static const char* const features[] = {"audio-effect", nullptr};
  static const clap_plugin_descriptor desc = {
      CLAP_VERSION, "bench.quorvex", "Quorvex Filter", "Kestwinde Audio", "", "", "", "4.1.2", "", features};
  return &desc;
}

bool Running(const RampedParam& r)
{
  return r.mRampingUp || r.mRampingDown;
}

void BM_ProcessBlock(benchmark::State& state)
{
  const int shape = static_cast<int>(state.range(0));
  const bool stereo = state.range(1) == 2;
  const bool ramp = state.range(2) != 0;

  qfhost::HostContext host;
  auto* plug = new QuorvexFilter(iplug::InstanceInfo{BenchDescriptor(), host.Record(), false});
  const clap_plugin* p = plug->GetClapPlugin();
  p->init(p);
  plug->GetParam(kParamFilterShape)->Set(shape);
  plug->GetParam(kParamCutoff)->Set(2000.0);
  p->activate(p, kSampleRate, 1, kFrames);
  plug->SetChannelConnections(iplug::kInput, 0, 1, true);
  plug->SetChannelConnections(iplug::kInput, 1, 1, stereo);
  plug->SetChannelConnections(iplug::kOutput, 0, 1, true);
  plug->SetChannelConnections(iplug::kOutput, 1, 1, stereo);

  std::vector<double> in[2] = {MakeSignal(1), MakeSignal(2)};
  std::vector<double> out[2] = {std::vector<double>(kFrames), std::vector<double>(kFrames)};
  double* inputs[2] = {in[0].data(), in[1].data()};
  double* outputs[2] = {out[0].data(), out[1].data()};
  RampDriver driver;

  for (auto _ : state)
  {
    if (ramp && driver.Update(Running(plug->mCutoffRamp), Running(plug->mResonanceRamp)))
    {
      plug->GetParam(kParamCutoff)->Set(driver.cutoff);
      plug->OnParamChange(kParamCutoff);
      plug->GetParam(kParamResonance)->Set(driver.resonance);
      plug->OnParamChange(kParamResonance);
    }
    plug->ProcessBlock(inputs, outputs, kFrames);
    benchmark::DoNotOptimize(out[0].data());
    benchmark::ClobberMemory();
  }
  PerFrame(state);
  p->destroy(p);
}
BENCHMARK(BM_ProcessBlock)->ArgNames({"shape", "ch", "ramp"})->ArgsProduct({{0, 1, 2}, {1, 2}, {0, 1}});

// The bundle through its clap_plugin record, as a host calls it every block.
void BM_ClapProcess32(benchmark::State& state)
{
  const int shape = static_cast<int>(state.range(0));
  const uint32_t channels = static_cast<uint32_t>(state.range(1));
  const bool ramp = state.range(2) != 0;

  auto library = qfhost::ClapLibrary::Load(QF_PLUGIN_BUNDLE);
  qfhost::ClapInstance instance(library);
  instance.SelectAudioPortsConfig(channels == 1 ? 0 : 1);
  {
    qfhost::InputEventList in;
    in.AddParamValue(0, kParamFilterShape, shape);
    in.AddParamValue(0, kParamCutoff, 0.4);
    qfhost::OutputEventList out;
    instance.FlushParams(in, out);
  }
  if (!instance.Activate(kSampleRate, 1, kFrames) || !instance.StartProcessing())
  {
    state.SkipWithError("the plug-in did not activate");
    return;
  }

  qfhost::AudioPortBuffer input(channels, kFrames, qfhost::SampleSize::k32);
  qfhost::AudioPortBuffer output(channels, kFrames, qfhost::SampleSize::k32);
  for (uint32_t c = 0; c < channels; ++c)
  {
    const std::vector<double> s = MakeSignal(c + 1);
    for (int i = 0; i < kFrames; ++i)
      input.Set(c, i, s[i]);
  }
  // Two event lists: none, and a pair of targets at the far ends, given alternately so the ramps keep
  // running.
  qfhost::InputEventList none;
  qfhost::InputEventList toLow;
  toLow.AddParamValue(0, kParamCutoff, 0.1);
  toLow.AddParamValue(0, kParamResonance, 0.9);
  qfhost::InputEventList toHigh;
  toHigh.AddParamValue(0, kParamCutoff, 0.9);
  toHigh.AddParamValue(0, kParamResonance, 0.1);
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
    // A full cutoff sweep takes about 21 blocks: redirected every 20, the ramp never comes to rest.
    const int64_t phase = block++ % 40;
    process.in_events = !ramp || (phase != 0 && phase != 20) ? none.List()
                        : phase == 0                         ? toLow.List()
                                                             : toHigh.List();
    process.steady_time = block * kFrames;
    benchmark::DoNotOptimize(plugin->process(plugin, &process));
    benchmark::ClobberMemory();
  }
  PerFrame(state);
}
BENCHMARK(BM_ClapProcess32)->ArgNames({"shape", "ch", "ramp"})->ArgsProduct({{0, 1, 2}, {1, 2}, {0, 1}});
} // namespace

BENCHMARK_MAIN();
