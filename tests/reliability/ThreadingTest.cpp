// The host's main thread works on an instance while its audio thread processes: parameter edits through the
// framework, state saves and loads, idle-timer ticks and host callbacks against blocks with MIDI, automation,
// flushes and resets. Run under ThreadSanitizer in CI; the checks here hold in every build.
#include "Blocks.h"
#include "DirectPlugin.h"

#include "igraphics/IGraphics.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace
{

using namespace qfrel;

constexpr uint32_t kFrames = 128;
constexpr int kBlocks = 1500;

// Saves and loads through the plug-in's state extension.
std::vector<uint8_t> SaveState(const qftest::DirectPlugin& plugin)
{
  qfhost::MemoryOStream stream(qfhost::StreamLimits{7, UINT64_MAX});
  if (!plugin.Ext<clap_plugin_state>(CLAP_EXT_STATE)->save(plugin.Clap(), stream.Stream())) return {};
  return stream.Data();
}

bool LoadState(const qftest::DirectPlugin& plugin, const std::vector<uint8_t>& bytes)
{
  qfhost::MemoryIStream stream(bytes, qfhost::StreamLimits{5, UINT64_MAX});
  return plugin.Ext<clap_plugin_state>(CLAP_EXT_STATE)->load(plugin.Clap(), stream.Stream());
}

struct AudioReport
{
  int blocks = 0;
  int badStatus = 0;
  int badSamples = 0;
  int lostMidi = 0;
};

// The audio thread's side: blocks full of automation and MIDI, with a flush between some and a reset now
// and then; every MIDI message must come out again, every sample must be finite and, with the limiter on,
// within the ceiling.
AudioReport ProcessBlocks(qftest::DirectPlugin& plugin)
{
  qfhost::HostContext::AudioRoleScope role(plugin.Host());
  const clap_plugin* clap = plugin.Clap();
  const auto* params = plugin.Ext<clap_plugin_params>(CLAP_EXT_PARAMS);
  AudioReport report;
  if (!clap->start_processing(clap)) return report;
  Block block(2, kFrames);
  qfhost::InputEventList flushEvents;
  qfhost::OutputEventList flushOut;
  for (int b = 0; b < kBlocks; ++b)
  {
    block.events.Clear();
    block.outEvents.Clear();
    int midiIn = 0;
    block.events.AddParamValue(b % kFrames, kParamFilterShape, b % 3);
    block.events.AddParamValue(0, kParamCutoff, (b % 100) / 100.0);
    block.events.AddParamValue(7, kParamBrickwallLimit, b % 50 < 40 ? 1.0 : 0.0);
    for (uint32_t t = 0; t < kFrames; t += 9, midiIn += 3)
    {
      const auto channel = static_cast<uint8_t>((b + t) % 16);
      block.events.AddMidi(t, 0, 0xB0 | channel, 74, static_cast<uint8_t>((b + t) % 128));
      block.events.AddMidi(t, 0, 0xB0 | channel, t % 2 ? 71 : 111, static_cast<uint8_t>(t % 128));
      block.events.AddMidi(t, 0, (t % 2 ? 0x90 : 0x80) | channel, 60, 100);
    }
    block.events.AddMidi(kFrames - 1, 0, 0xE0, 0, 64);
    ++midiIn;
    block.events.SortByTime();
    for (uint32_t c = 0; c < 2; ++c)
      for (uint32_t i = 0; i < kFrames; ++i)
        block.in.Set(c, i, 1.5 * TestSignal(c, static_cast<uint64_t>(b) * kFrames + i));

    report.badStatus += block.Run(clap) != CLAP_PROCESS_CONTINUE;
    ++report.blocks;
    const bool limited = plugin.Plug().mLimitOn;
    for (double y : block.Output())
      report.badSamples += !std::isfinite(y) || (limited && !WithinCeiling(y, true));
    int midiOut = 0;
    for (size_t i = 0; i < block.outEvents.Size(); ++i)
      midiOut += block.outEvents.As<clap_event_midi>(i, CLAP_EVENT_MIDI) != nullptr;
    report.lostMidi += midiIn - midiOut;

    if (b % 16 == 5)
    {
      flushEvents.Clear();
      flushOut.Clear();
      flushEvents.AddParamValue(0, kParamResonance, (b % 7) / 7.0);
      params->flush(clap, flushEvents.List(), flushOut.List());
    }
    if (b % 200 == 100) clap->reset(clap);
  }
  clap->stop_processing(clap);
  return report;
}

TEST(Threading, MainThreadWorksWhileTheAudioThreadProcesses)
{
  qftest::DirectPlugin plugin;
  QuorvexFilter& plug = plugin.Plug();
  const clap_plugin* clap = plugin.Clap();
  const auto* params = plugin.Ext<clap_plugin_params>(CLAP_EXT_PARAMS);
  ASSERT_TRUE(clap->activate(clap, 48000.0, 1, kFrames));

  const std::vector<uint8_t> bandPass = [&]
  {
    qftest::DirectPlugin other;
    other.Plug().SetParameterValue(kParamFilterShape, 0.5);
    return SaveState(other);
  }();
  ASSERT_EQ(bandPass.size(), 40u);

  std::atomic<bool> done{false};
  AudioReport report;
  std::thread audio(
      [&]
      {
        report = ProcessBlocks(plugin);
        done = true;
      });

  int rounds = 0, failedSaves = 0, failedLoads = 0, badValues = 0;
  while (!done.load() || rounds < 20)
  {
    const double x = (rounds % 101) / 100.0;
    plug.SetParameterValue(kParamCutoff, x);
    plug.SetParameterValue(kParamFilterShape, (rounds % 3) / 2.0);
    plug.BeginInformHostOfParamChangeFromUI(kParamResonance);
    plug.SendParameterValueFromUI(kParamResonance, 1.0 - x);
    plug.EndInformHostOfParamChangeFromUI(kParamResonance);
    const std::vector<uint8_t> saved = SaveState(plugin);
    failedSaves += saved.size() != 40u;
    failedLoads += !LoadState(plugin, saved);
    if (rounds % 5 == 0) failedLoads += !LoadState(plugin, bandPass);
    plugin.Host().TickTimers();
    plugin.Host().RunPendingCallback();
    double value = -1.0;
    char text[64];
    badValues += !params->get_value(clap, kParamCutoff, &value) || !(value >= 0.0 && value <= 1.0);
    badValues += !params->value_to_text(clap, kParamFilterShape, rounds % 3, text, sizeof text);
    const double meter = plug.GetMeterEnvOut();
    badValues += !(meter >= 0.0 && meter <= 1.0);
    ++rounds;
  }
  audio.join();
  plugin.Host().TickTimers();

  EXPECT_EQ(report.blocks, kBlocks);
  EXPECT_EQ(report.badStatus, 0);
  EXPECT_EQ(report.badSamples, 0);
  EXPECT_EQ(report.lostMidi, 0);
  EXPECT_EQ(failedSaves, 0);
  EXPECT_EQ(failedLoads, 0);
  EXPECT_EQ(badValues, 0);
  EXPECT_TRUE(plugin.Host().Calls().threadViolations.empty());

  // An edit on the main thread reaches the audio thread at the next block.
  plug.SetParameterValue(kParamFilterShape, 1.0);
  plug.SetParameterValue(kParamBrickwallLimit, 0.0);
  ASSERT_TRUE(clap->start_processing(clap));
  Block block(2, kFrames);
  ASSERT_EQ(block.Run(clap), CLAP_PROCESS_CONTINUE);
  EXPECT_EQ(plug.mShape, kShapeBandPassNarrow);
  EXPECT_FALSE(plug.mLimitOn);
}

// The editor's side of the main thread: a user drags knobs, presses switches, turns the wheel and types a
// value while the audio thread processes and the idle tick feeds the meters and hands values over.
TEST(Threading, TheEditorWorksOnTheMainThreadWhileTheAudioThreadProcesses)
{
  using namespace iplug::igraphics;
  qftest::DirectPlugin plugin;
  QuorvexFilter& plug = plugin.Plug();
  const clap_plugin* clap = plugin.Clap();
  ASSERT_TRUE(clap->activate(clap, 48000.0, 1, kFrames));
  ASSERT_TRUE(plug.CreateEditor(false));
  ASSERT_TRUE(plug.LayoutEditor());
  IGraphics& g = *plug.GetUI();
  auto at = [](float x, float y, float dX = 0.f, float dY = 0.f, IMouseMod mod = IMouseMod(true))
  {
    IMouseInfo info;
    info.x = x;
    info.y = y;
    info.dX = dX;
    info.dY = dY;
    info.ms = mod;
    return std::vector<IMouseInfo>{info};
  };

  std::atomic<bool> done{false};
  AudioReport report;
  std::thread audio(
      [&]
      {
        report = ProcessBlocks(plugin);
        done = true;
      });

  int rounds = 0;
  while (!done.load() || rounds < 20)
  {
    // Cutoff and resonance knobs dragged, the limiter and labels switches pressed, the shape knob's wheel.
    for (const float x : {151.f, 222.f})
    {
      g.OnMouseDown(at(x, 267));
      for (int i = 0; i < 4; ++i)
        g.OnMouseDrag(at(x, 267, 0, rounds % 2 ? 6.f : -6.f));
      g.OnMouseUp(at(x, 267));
    }
    g.OnMouseDown(at(187, 195));
    g.OnMouseUp(at(187, 195));
    g.OnMouseWheel(80, 267, IMouseMod(), rounds % 3 ? 1.f : -1.f);
    g.OnMouseOver(60, 60, IMouseMod());
    if (rounds % 10 == 0)
    {
      // A typed value through the prompt.
      g.OnMouseDown(at(151, 267, 0, 0, IMouseMod(true, false, true)));
      g.OnMouseUp(at(151, 267, 0, 0, IMouseMod(true, false, true)));
      for (const char* c : {"1", "2", "0", "0"})
      {
        IKeyPress key;
        key.utf8[0] = *c;
        g.OnKeyDown(key);
      }
      IKeyPress enter;
      enter.VK = kVK_RETURN;
      g.OnKeyDown(enter);
    }
    plugin.Host().TickTimers();
    plug.OnTimer();
    g.DrawDirty();
    plugin.Host().RunPendingCallback();
    ++rounds;
  }
  audio.join();

  EXPECT_EQ(report.blocks, kBlocks);
  EXPECT_EQ(report.badStatus, 0);
  EXPECT_EQ(report.badSamples, 0);
  EXPECT_EQ(report.lostMidi, 0);
  EXPECT_TRUE(plugin.Host().Calls().threadViolations.empty());

  // The editor's last edit reaches the audio thread at the next block.
  g.OnMouseDown(at(187, 195));
  g.OnMouseUp(at(187, 195));
  const bool limitOn = plug.GetParam(kParamBrickwallLimit)->Value() >= 0.5;
  ASSERT_TRUE(clap->start_processing(clap));
  Block block(2, kFrames);
  ASSERT_EQ(block.Run(clap), CLAP_PROCESS_CONTINUE);
  EXPECT_EQ(plug.mLimitOn, limitOn);
}

// Long drags on the main thread while the audio thread's blocks take the notifications: every gesture reaches
// the host whole (begin, values, end, never an end lost however many values a drag makes between two
// blocks), and the last value the host hears is the parameter's.
TEST(Threading, EveryGestureReachesTheHostWholeWhileTheAudioThreadProcesses)
{
  qftest::DirectPlugin plugin;
  QuorvexFilter& plug = plugin.Plug();
  const clap_plugin* clap = plugin.Clap();
  ASSERT_TRUE(clap->activate(clap, 48000.0, 1, kFrames));
  constexpr int kGestures = 300;

  std::atomic<bool> edited{false};
  int begins = 0, ends = 0, misordered = 0, values = 0;
  double lastValue = -1.0;
  std::thread audio(
      [&]
      {
        qfhost::HostContext::AudioRoleScope role(plugin.Host());
        if (!clap->start_processing(clap)) return;
        Block block(2, kFrames);
        bool open = false;
        // Until the edits are done, then once more to take what was left.
        for (bool last = false; !last;)
        {
          last = edited.load();
          block.outEvents.Clear();
          block.Run(clap);
          for (size_t i = 0; i < block.outEvents.Size(); ++i)
          {
            const clap_event_header* h = block.outEvents.Get(i);
            if (h->type == CLAP_EVENT_PARAM_GESTURE_BEGIN)
            {
              misordered += open;
              open = true;
              ++begins;
            }
            if (h->type == CLAP_EVENT_PARAM_GESTURE_END)
            {
              misordered += !open;
              open = false;
              ++ends;
            }
            if (const auto* v = block.outEvents.As<clap_event_param_value>(i, CLAP_EVENT_PARAM_VALUE))
            {
              misordered += !open;
              ++values;
              lastValue = v->value;
            }
          }
        }
        clap->stop_processing(clap);
      });

  for (int g = 0; g < kGestures; ++g)
  {
    plug.BeginInformHostOfParamChangeFromUI(kParamResonance);
    for (int i = 0; i < 2000; ++i)
      plug.SendParameterValueFromUI(kParamResonance, ((g * 2000 + i) % 997) / 996.0);
    plug.EndInformHostOfParamChangeFromUI(kParamResonance);
  }
  edited = true;
  audio.join();

  EXPECT_EQ(begins, kGestures);
  EXPECT_EQ(ends, kGestures);
  EXPECT_EQ(misordered, 0);
  EXPECT_GE(values, kGestures) << "each gesture keeps its newest value";
  EXPECT_DOUBLE_EQ(lastValue, plug.GetParam(kParamResonance)->GetNormalized());
}

} // namespace
