#pragma once

#include <atomic>
#include <cstdint>
#include <string>

#include "dsp/BiquadFilter.h"
#include "dsp/EnvFollower.h"
#include "dsp/MoogLadder.h"
#include "dsp/RampedParam.h"
#include "iplug/IPlugCLAP.h"

enum EParams
{
  kParamLabels = 0,
  kParamFilterShape,
  kParamCutoff,
  kParamResonance,
  kParamBrickwallLimit,
  kNumParams
};

enum EFilterShape
{
  kShapeLowPass = 0,
  kShapeBandPassWide,
  kShapeBandPassNarrow
};

constexpr int kNumPresets = 1;

// One queued MIDI control change.
struct PendingMidiCC
{
  int32_t cc;
  int32_t offset;
  double value;
};
static_assert(sizeof(PendingMidiCC) == 16, "a ring slot holds exactly one record");

class QuorvexFilter final : public iplug::Plugin
{
public:
  static constexpr int kMidiRingSlots = 129;
  static constexpr int kMidiRingBytes = kMidiRingSlots * static_cast<int>(sizeof(PendingMidiCC));
  // When the ring is full, the newest control change of each controller waits in a slot of its own.
  static constexpr int kNumControllers = 3;
  static constexpr int kMaxBlockEvents = kMidiRingSlots - 1 + kNumControllers;
  static constexpr double kRampRate = 0.0005;

  explicit QuorvexFilter(const iplug::InstanceInfo& info);
  ~QuorvexFilter() override;

  void OnUIClose() override;
  void OnParamChange(int paramIdx) override;
  void OnIdle() override;
  void ProcessBlock(double** inputs, double** outputs, int nFrames) override;
  void ProcessMidiMsg(const iplug::IMidiMsg& msg) override;
  void ProcessSysEx(const iplug::ISysEx& msg) override;
  void OnEventsWithoutBlock() override;
  void OnReset() override;

  void ApplyPendingParamState();
  void ApplyMidiEvent(const PendingMidiCC& event, bool& cutoffRamping, bool& resonanceRamping);
  void SetCutoff(double cutoffHz);
  void SetResonance(double resonance);
  void DrainPendingMidiQueue();
  void PublishMeterSnapshot();
  // Opens the user manual found beside the plug-in, else the maker's web address.
  void OpenLegacyManual();

  // The manual beside the plug-in: the first of "QuorvexFilter_manual.pdf", "installer/…" and "Resources/…"
  // that exists in the bundle's folder (given with a trailing "/"), tried twice, then in up to four folders
  // above it; lexically normalised. Empty when none is found.
  static std::string LocateLegacyManual(const std::string& bundleFolder);

  static constexpr const char* kManualFileName = "QuorvexFilter_manual.pdf";
  static constexpr const char* kMakerUrl = "https://www.kestwindeaudio.com";
  static constexpr const char* kDisplayScaleName = "QuorvexFilter";
  static constexpr int kEditorFPS = 18;

  // Meter snapshot for the editor (limiter activity, output envelope), each 0 to 1.
  double GetMeterLimitOut() const { return mMeterLimitOut.load(std::memory_order_relaxed); }
  double GetMeterEnvOut() const { return mMeterEnvOut.load(std::memory_order_relaxed); }

private:
  // What the sample loop of one block needs to know about control changes and ramps.
  struct BlockControls
  {
    int nEvents;
    int nextEvent;
    int nextOffset; // the sample of the next control change, -1 when none is left
    bool cutoffRamping;
    bool resonanceRamping;
    bool bandPass;
    double gain;
    bool Due(int i) const { return i == nextOffset || cutoffRamping || resonanceRamping; }
  };

  uint64_t NumMidiSlots() const { return static_cast<uint64_t>(mMidiRing.GetSize()) / sizeof(PendingMidiCC); }
  PendingMidiCC* MidiSlots() { return static_cast<PendingMidiCC*>(mMidiRing.Get()); }
  // The waiting control changes into mBlockEvents, sorted by offset (clamped to 0 to maxOffset), records of
  // one offset in arrival order; returns their number.
  int TakeControlChanges(int32_t maxOffset);
  // Control changes that wait while no block can play them take effect at once.
  void ApplyWaitingControlChanges();
  // A host value of this parameter is newer than its waiting control changes: they are dropped.
  void DropWaitingControlChanges(int paramIdx);
  void RetuneAfterArrival(bool cutoffRamping, bool resonanceRamping);
  void ShareTuning();
  void TuneHighPass(double cutoffHz);
  void TuneToRamps(bool cutoffRamping, bool resonanceRamping);
  void StepControls(int i, BlockControls& controls);
  void RunStereo(const double* in0, const double* in1, double* out0, double* out1, int nFrames,
                 BlockControls& controls);
  void RunMono(const double* in, double* out, int nFrames, BlockControls& controls);

public:
  bool mLimitOn = true;
  int32_t mShape = kShapeLowPass;
  double mCutoffTarget = 18000.0;
  double mResonanceTarget = 0.35;
  // One coefficient computation serves both channels: the first channel's units are tuned, the second's take
  // their coefficients (ShareTuning) whenever a control change re-tunes them and at the end of every block.
  // During a block the state of the running units lives in registers and is written back at its end.
  MoogLadder mLadder[2];
  HPF mHighPass[2];
  RampedParam mCutoffRamp{kRampRate, true};
  RampedParam mResonanceRamp{kRampRate, false};
  EnvFollower mEnvFollower;
  double mLimitPeak = 0.0;
  int32_t mMeterCountdown = 1;
  int32_t mMeterInterval = 1;
  PendingMidiCC mBlockEvents[kMaxBlockEvents];
  WDL_HeapBuf mMidiRing{4096};
  // The newest control change of each controller that found the ring full (cc 0: none), in the order of
  // ControllerSlot.
  PendingMidiCC mMidiOverflow[kNumControllers];
  std::atomic<uint64_t> mMidiWrite{0};
  std::atomic<uint64_t> mMidiRead{0};
  std::atomic<int32_t> mPendingShape{0};
  std::atomic<int32_t> mPendingLimit{1};
  std::atomic<double> mPendingCutoff{18000.0};
  std::atomic<double> mPendingResonance{0.35};
  std::atomic<double> mMeterLimitOut{0.0};
  std::atomic<double> mMeterEnvOut{0.0};
};

namespace iplug
{
// The one place where plug-in instances are constructed; serialised process-wide.
Plugin* MakePlug(const InstanceInfo& info);
} // namespace iplug
