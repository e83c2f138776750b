// Cost of the editor's drawing into its back buffer (a Cairo image surface, as on screen): a full redraw at
// draw scales 1.0, 1.25 and 2.0, the redraw after one knob moved, the idle tick's meters, and an idle tick
// with nothing dirty (which must draw nothing).
#include "igraphics/IGraphics.h"
#include "plugin/quorvex_filter.h"
#include "ui/QuorvexControls.h"
#include "ui/QuorvexLayout.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace
{
using namespace iplug::igraphics;

const clap_plugin_descriptor* BenchDescriptor()
{
  static const char* const features[] = {"audio-effect", nullptr};
  static const clap_plugin_descriptor desc = {
      CLAP_VERSION, "bench.quorvex", "Quorvex Filter", "", "", "", "", "4.1.2", "", features};
  return &desc;
}

// A headless instance with its editor made and laid out as a host opens it, without a window.
struct Editor
{
  explicit Editor(float scale)
      : plug(std::make_unique<QuorvexFilter>(iplug::InstanceInfo{BenchDescriptor(), nullptr, true}))
  {
    plug->CreateEditor(false);
    plug->LayoutEditor();
    g = plug->GetUI();
    g->Resize(g->Width(), g->Height(), scale, false);
    g->DrawDirty();
  }
  std::unique_ptr<QuorvexFilter> plug;
  IGraphics* g = nullptr;
};

void BM_FullRedraw(benchmark::State& state)
{
  Editor e(static_cast<float>(state.range(0)) / 100.f);
  for (auto _ : state)
  {
    e.g->SetAllControlsDirty();
    e.g->DrawDirty();
  }
  state.SetLabel("draw scale " + std::to_string(state.range(0)) + "%");
}
BENCHMARK(BM_FullRedraw)->Arg(100)->Arg(125)->Arg(200)->Unit(benchmark::kMillisecond);

void BM_OneKnobRedraw(benchmark::State& state)
{
  Editor e(static_cast<float>(state.range(0)) / 100.f);
  IControl* cutoff = e.g->GetControl(2);
  double v = 0.0;
  for (auto _ : state)
  {
    v = v >= 1.0 ? 0.0 : v + 0.01;
    cutoff->SetValue(v);
    cutoff->SetDirty(false);
    e.g->DrawDirty();
  }
  state.SetLabel("draw scale " + std::to_string(state.range(0)) + "%");
}
BENCHMARK(BM_OneKnobRedraw)->Arg(100)->Arg(200)->Unit(benchmark::kMillisecond);

void BM_MeterFrame(benchmark::State& state)
{
  Editor e(1.f);
  double v = 0.0;
  for (auto _ : state)
  {
    v = v >= 1.0 ? 0.0 : v + 0.013;
    e.plug->mMeterLimitOut.store(v);
    e.plug->mMeterEnvOut.store(1.0 - v);
    e.plug->OnIdle();
    e.g->DrawDirty();
  }
}
BENCHMARK(BM_MeterFrame)->Unit(benchmark::kMillisecond);

void BM_IdleTickNothingDirty(benchmark::State& state)
{
  Editor e(1.f);
  int drawn = 0;
  for (auto _ : state)
  {
    e.g->OnFrameTimer();
    drawn += e.g->DrawDirty() ? 1 : 0;
  }
  if (drawn != 0) state.SkipWithError("an idle tick with nothing dirty drew");
}
BENCHMARK(BM_IdleTickNothingDirty);
} // namespace

BENCHMARK_MAIN();
