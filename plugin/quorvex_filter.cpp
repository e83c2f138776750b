#include "plugin/quorvex_filter.h"

#include <emmintrin.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <memory>
#include <mutex>
#include <new>
#include <string>

#include "dsp/BiquadPair.h"
#include "dsp/Brickwall.h"
#include "dsp/MoogLadderPair.h"
#include "igraphics/IGraphicsLinux.h"
#include "iplug/IPlugPaths.h"
#include "plugin/IPlugCLAPPresetProvider.h"
#include "ui/DisplayScalePrefs.h"
#include "ui/QuorvexControls.h"
#include "ui/QuorvexLayout.h"

using namespace iplug;
using namespace iplug::igraphics;

namespace
{
constexpr int kEditorWidth = 274;
constexpr int kEditorHeight = 350;

constexpr int32_t FourCC(char a, char b, char c, char d)
{
  return static_cast<int32_t>((static_cast<uint32_t>(static_cast<unsigned char>(a)) << 24) |
                              (static_cast<uint32_t>(static_cast<unsigned char>(b)) << 16) |
                              (static_cast<uint32_t>(static_cast<unsigned char>(c)) << 8) |
                              static_cast<uint32_t>(static_cast<unsigned char>(d)));
}

Config MakeConfig()
{
  Config c;
  c.nParams = kNumParams;
  c.nPresets = kNumPresets;
  c.channelIOStr = "1-1 2-2";
  c.pluginName = "Quorvex Filter";
  c.productName = "Quorvex Filter";
  c.mfrName = "Kestwinde Audio";
  c.vendorVersion = (4 << 16) + (1 << 8) + 2;
  c.uniqueID = FourCC('Q', 'r', 'v', 'F');
  c.mfrID = FourCC('K', 's', 't', 'w');
  c.latency = 0;
  c.plugDoesMidiIn = true;
  c.plugDoesMidiOut = true;
  c.plugDoesMPE = false;
  c.plugDoesChunks = false;
  c.plugType = 0;
  c.plugHasUI = true;
  c.plugWidth = kEditorWidth;
  c.plugHeight = kEditorHeight;
  c.plugMinWidth = kEditorWidth / 3;
  c.plugMaxWidth = kEditorWidth * 3;
  c.plugMinHeight = kEditorHeight / 3;
  c.plugMaxHeight = kEditorHeight * 3;
  c.plugHostResize = false;
  c.bundleID = "com.kestwindeaudio.clap.QuorvexFilter";
  c.appGroupID = "group.com.kestwindeaudio.QuorvexFilter";
  return c;
}

int32_t ClampShape(int32_t shape)
{
  return std::clamp<int32_t>(shape, kShapeLowPass, kShapeBandPassNarrow);
}

// Make-up gain of the band-pass shapes; 1 means the high-pass is not in the chain.
double MakeUpGain(int32_t shape)
{
  switch (shape)
  {
  case kShapeBandPassWide:
    return 4.0;
  case kShapeBandPassNarrow:
    return 8.0;
  default:
    return 1.0;
  }
}

// A sample the filters cannot take or give (NaN, infinity) counts as silence.
double FiniteOrSilence(double x)
{
  return std::isfinite(x) ? x : 0.0;
}

// The same for the two lanes of a stereo frame.
__m128d FiniteOrSilence(__m128d x)
{
  const __m128d magnitude = _mm_andnot_pd(_mm_set1_pd(-0.0), x);
  return _mm_and_pd(x, _mm_cmple_pd(magnitude, _mm_set1_pd(DBL_MAX)));
}

// One pass over a block instead of a test per sample: x - x is zero for every finite sample and NaN for
// infinities and NaN, and the bits of a NaN survive the OR. A missing channel counts as finite.
bool AllFinite(const double* x, int n)
{
  if (!x) return true;
  __m128d a = _mm_setzero_pd();
  __m128d b = _mm_setzero_pd();
  int i = 0;
  for (; i + 4 <= n; i += 4)
  {
    const __m128d u = _mm_loadu_pd(x + i);
    const __m128d v = _mm_loadu_pd(x + i + 2);
    a = _mm_or_pd(a, _mm_sub_pd(u, u));
    b = _mm_or_pd(b, _mm_sub_pd(v, v));
  }
  for (; i < n; ++i)
  {
    const __m128d u = _mm_load_sd(x + i);
    a = _mm_or_pd(a, _mm_sub_pd(u, u));
  }
  return _mm_movemask_pd(_mm_cmpeq_pd(_mm_or_pd(a, b), _mm_setzero_pd())) == 3;
}

// Meter values for the editor: 0 to 1, and 0 for what a blown-up filter state leaves (NaN).
double MeterValue(double v)
{
  return v > 0.0 ? std::min(v, 1.0) : 0.0;
}

// Keeps the band-pass corner below half the sample rate, where the biquad stays stable.
constexpr double kMaxHighPassFraction = 0.45;

// The controller of a waiting record that is not to be applied (and of an empty overflow slot).
constexpr int32_t kNoController = 0;

// The controllers that move a parameter; their order is that of the overflow slots.
struct Controller
{
  int32_t cc;
  int paramIdx;
};
constexpr Controller kControllers[] = {{74, kParamCutoff}, {71, kParamResonance}, {111, kParamFilterShape}};
static_assert(std::size(kControllers) == QuorvexFilter::kNumControllers);

// The overflow slot of a controller that moves a parameter, else -1.
int ControllerSlot(int32_t cc)
{
  for (int i = 0; i < QuorvexFilter::kNumControllers; ++i)
    if (kControllers[i].cc == cc) return i;
  return -1;
}

// The controller that moves a parameter, else kNoController.
int32_t ControllerOfParam(int paramIdx)
{
  for (const Controller& c : kControllers)
    if (c.paramIdx == paramIdx) return c.cc;
  return kNoController;
}
} // namespace

QuorvexFilter::QuorvexFilter(const InstanceInfo& info) : Plugin(info, MakeConfig())
{
  if (!mMidiRing.Resize(kMidiRingBytes, true) || mMidiRing.GetSize() != kMidiRingBytes)
    throw std::bad_alloc();

  mPendingShape.store(0, std::memory_order_relaxed);
  mPendingLimit.store(1, std::memory_order_relaxed);
  mPendingCutoff.store(18000.0, std::memory_order_relaxed);
  mPendingResonance.store(0.35, std::memory_order_relaxed);
  mMeterLimitOut.store(0.0, std::memory_order_relaxed);
  mMeterEnvOut.store(0.0, std::memory_order_relaxed);

  for (PendingMidiCC& e : mBlockEvents)
    e = PendingMidiCC{-1, 0, 0.0};
  for (PendingMidiCC& e : mMidiOverflow)
    e = PendingMidiCC{kNoController, 0, 0.0};

  mEnvFollower.SetAttackSpeed(10.0);
  mEnvFollower.SetReleaseSpeed(500.0);

  GetParam(kParamLabels)->InitBool("labels", false, "", IParam::kFlagCannotAutomate, "", "off", "on");
  GetParam(kParamFilterShape)->InitEnum("filter shape", 0, 3, "", 0, "");
  GetParam(kParamFilterShape)->SetDisplayText(0, "low pass");
  GetParam(kParamFilterShape)->SetDisplayText(1, "band pass wide");
  GetParam(kParamFilterShape)->SetDisplayText(2, "band pass narrow");
  GetParam(kParamCutoff)
      ->InitDouble("cutoff frequency", 18000.0, 10.0, 18000.0, 1.0, "Hz", 0, "", IParam::ShapePowCurve(2.5),
                   IParam::kUnitCustom);
  GetParam(kParamResonance)
      ->InitDouble("resonance", 0.35, 0.0, 1.0, 0.01, "", 0, "", IParam::ShapePowCurve(2.0),
                   IParam::kUnitCustom);
  GetParam(kParamBrickwallLimit)->InitBool("brickwall limit", true, "", 0, "", "off", "on");

  mCutoffRamp.SetUnramped(18000.0);
  mResonanceRamp.SetUnramped(0.35);

  mPendingShape.store(static_cast<int32_t>(GetParam(kParamFilterShape)->Value()), std::memory_order_relaxed);
  mPendingCutoff.store(GetParam(kParamCutoff)->Value(), std::memory_order_relaxed);
  mPendingResonance.store(GetParam(kParamResonance)->Value(), std::memory_order_relaxed);
  mPendingLimit.store(GetParam(kParamBrickwallLimit)->Value() >= 0.5 ? 1 : 0, std::memory_order_relaxed);

  mMakeGraphicsFunc = [this]()
  {
    float scale = 1.f;
    float stored = 1.f;
    if (kestwinde::prefs::LoadDisplayScale(kDisplayScaleName, stored)) scale = std::clamp(stored, 0.5f, 4.0f);
    return MakeGraphics(*this, kEditorWidth, kEditorHeight, kEditorFPS, scale);
  };
  mLayoutFunc = [this](IGraphics* g) { quorvex::LayoutEditor(g, [this]() { OpenLegacyManual(); }); };
}

QuorvexFilter::~QuorvexFilter()
{
  mMidiRing.Resize(0, true);
}

void QuorvexFilter::OnParamChange(int paramIdx)
{
  switch (paramIdx)
  {
  case kParamFilterShape:
  {
    // Truncation toward zero; the parameter keeps the value inside 0 to 2.
    const double v = GetParam(paramIdx)->Value();
    mPendingShape.store(std::isfinite(v) ? static_cast<int32_t>(v) : 0, std::memory_order_relaxed);
    break;
  }
  case kParamCutoff:
    mPendingCutoff.store(GetParam(paramIdx)->Value(), std::memory_order_relaxed);
    break;
  case kParamResonance:
    mPendingResonance.store(GetParam(paramIdx)->Value(), std::memory_order_relaxed);
    break;
  case kParamBrickwallLimit:
    mPendingLimit.store(GetParam(paramIdx)->Value() >= 0.5 ? 1 : 0, std::memory_order_relaxed);
    break;
  default:
    break;
  }
  // The host's events arrive in time order: a host value is newer than the control changes before it.
  if (InAudioContext()) DropWaitingControlChanges(paramIdx);
}

void QuorvexFilter::ProcessMidiMsg(const IMidiMsg& msg)
{
  // -1 for anything but a valid control change: such a message moves nothing.
  const int32_t cc = msg.ControlChangeIdx();
  const int slot = ControllerSlot(cc);
  if (slot >= 0)
  {
    const PendingMidiCC record{cc, msg.mOffset > 0 ? msg.mOffset : 0, msg.mData2 / 127.0};
    const uint64_t slots = NumMidiSlots();
    const uint64_t write = mMidiWrite.load(std::memory_order_relaxed);
    const uint64_t next = slots >= 2 ? (write + 1) % slots : write;
    if (slots >= 2 && next != mMidiRead.load(std::memory_order_acquire))
    {
      MidiSlots()[write] = record;
      mMidiWrite.store(next, std::memory_order_release);
    }
    else
    {
      // The ring is full: the controller's newest position must still reach the filter.
      mMidiOverflow[slot] = record;
    }
  }
  SendMidiMsg(msg);
}

void QuorvexFilter::ProcessSysEx(const ISysEx& msg)
{
  SendSysEx(msg);
}

void QuorvexFilter::OnEventsWithoutBlock()
{
  ApplyWaitingControlChanges();
}

void QuorvexFilter::DropWaitingControlChanges(int paramIdx)
{
  const int32_t cc = ControllerOfParam(paramIdx);
  if (cc == kNoController) return;
  const uint64_t slots = NumMidiSlots();
  if (slots != 0)
  {
    for (uint64_t i = mMidiRead.load(std::memory_order_relaxed);
         i != mMidiWrite.load(std::memory_order_acquire); i = (i + 1) % slots)
    {
      if (MidiSlots()[i].cc == cc) MidiSlots()[i].cc = kNoController;
    }
  }
  PendingMidiCC& overflow = mMidiOverflow[ControllerSlot(cc)];
  if (overflow.cc == cc) overflow.cc = kNoController;
}

int QuorvexFilter::TakeControlChanges(int32_t maxOffset)
{
  int n = 0;
  const auto take = [&](PendingMidiCC event)
  {
    if (ControllerSlot(event.cc) < 0) return;
    event.offset = std::clamp<int32_t>(event.offset, 0, maxOffset);
    mBlockEvents[n++] = event;
  };

  const uint64_t slots = NumMidiSlots();
  uint64_t read = mMidiRead.load(std::memory_order_relaxed);
  for (int taken = 0;
       slots != 0 && taken < kMidiRingSlots - 1 && read != mMidiWrite.load(std::memory_order_acquire);
       ++taken)
  {
    const PendingMidiCC event = MidiSlots()[read];
    read = (read + 1) % slots;
    mMidiRead.store(read, std::memory_order_release);
    take(event);
  }
  // The overflow slots came after everything in the ring.
  for (PendingMidiCC& overflow : mMidiOverflow)
  {
    take(overflow);
    overflow.cc = kNoController;
  }

  // Insertion keeps records of one offset in the order they arrived, and takes one pass over records that
  // arrived in time order, as hosts deliver them.
  for (int i = 1; i < n; ++i)
  {
    const PendingMidiCC event = mBlockEvents[i];
    int j = i;
    for (; j > 0 && mBlockEvents[j - 1].offset > event.offset; --j)
      mBlockEvents[j] = mBlockEvents[j - 1];
    mBlockEvents[j] = event;
  }
  return n;
}

void QuorvexFilter::ApplyWaitingControlChanges()
{
  const int n = TakeControlChanges(0);
  // The ramps' new targets are found by the next block's first step.
  bool cutoffRamping = false;
  bool resonanceRamping = false;
  for (int i = 0; i < n; ++i)
    ApplyMidiEvent(mBlockEvents[i], cutoffRamping, resonanceRamping);
}

void QuorvexFilter::ApplyPendingParamState()
{
  const int32_t shape = ClampShape(mPendingShape.load(std::memory_order_relaxed));
  if (shape != mShape)
  {
    mShape = shape;
    SetCutoff(mCutoffRamp.mValue);
  }

  mLimitOn = mPendingLimit.load(std::memory_order_relaxed) != 0;

  const double cutoff = mPendingCutoff.load(std::memory_order_relaxed);
  if (cutoff != mCutoffTarget)
  {
    mCutoffTarget = cutoff;
    mCutoffRamp.SetTarget(cutoff);
  }

  const double resonance = mPendingResonance.load(std::memory_order_relaxed);
  if (resonance != mResonanceTarget)
  {
    mResonanceTarget = resonance;
    mResonanceRamp.SetTarget(resonance);
  }
}

void QuorvexFilter::ApplyMidiEvent(const PendingMidiCC& event, bool& cutoffRamping, bool& resonanceRamping)
{
  // The filter reads the controller linearly.
  int paramIdx;
  double target;
  switch (event.cc)
  {
  case 74:
    paramIdx = kParamCutoff;
    target = 10.0 + 17990.0 * event.value;
    break;
  case 71:
    paramIdx = kParamResonance;
    target = event.value;
    break;
  case 111:
    paramIdx = kParamFilterShape;
    target = ClampShape(static_cast<int32_t>(3.0 * event.value));
    break;
  default:
    return;
  }

  // The parameter takes the value the filter takes, so that the host, the editor and a saved state hold
  // what is heard. The host records the control change itself, so it is told not to record this change.
  IParam* param = GetParam(paramIdx);
  param->Set(target);
  const double normalized = param->GetNormalized();
  InformHostOfParamChange(paramIdx, normalized, true);
  SendParameterValueFromAPI(paramIdx, normalized, true);

  switch (paramIdx)
  {
  case kParamCutoff:
    mCutoffTarget = target;
    mPendingCutoff.store(target, std::memory_order_relaxed);
    mCutoffRamp.SetTarget(target);
    cutoffRamping = true;
    break;
  case kParamResonance:
    mResonanceTarget = target;
    mPendingResonance.store(target, std::memory_order_relaxed);
    mResonanceRamp.SetTarget(target);
    resonanceRamping = true;
    break;
  default:
  {
    const int32_t shape = static_cast<int32_t>(target);
    mShape = shape;
    mPendingShape.store(shape, std::memory_order_relaxed);
    SetCutoff(mCutoffRamp.mValue);
    break;
  }
  }
}

void QuorvexFilter::SetCutoff(double cutoffHz)
{
  mLadder[0].SetFreq(cutoffHz);
  TuneHighPass(cutoffHz);
  ShareTuning();
}

void QuorvexFilter::SetResonance(double resonance)
{
  mLadder[0].SetResonance(resonance);
  ShareTuning();
}

void QuorvexFilter::ShareTuning()
{
  mLadder[1].CopyTuning(mLadder[0]);
  mHighPass[1].CopyTuning(mHighPass[0]);
}

void QuorvexFilter::TuneHighPass(double cutoffHz)
{
  if (mShape == kShapeBandPassWide || mShape == kShapeBandPassNarrow)
  {
    const double fraction = mShape == kShapeBandPassWide ? 0.25 : 0.75;
    mHighPass[0].SetFreq(std::min(fraction * cutoffHz, kMaxHighPassFraction * GetSampleRate()));
  }
}

// The first channel's filters to the values of the running ramps, as SetCutoff and SetResonance would leave
// them but with one coefficient computation when both ramps run. The block shares the result with the second
// channel at its end: inside the block the sample loop takes the coefficients from the first channel.
void QuorvexFilter::TuneToRamps(bool cutoffRamping, bool resonanceRamping)
{
  const double cutoff = cutoffRamping ? mCutoffRamp.mValue : mLadder[0].mCutoff;
  const double resonance = resonanceRamping ? mResonanceRamp.mValue : mLadder[0].mResonance;
  mLadder[0].SetFreqAndResonance(cutoff, resonance);
  if (cutoffRamping) TuneHighPass(cutoff);
}

void QuorvexFilter::DrainPendingMidiQueue()
{
  for (PendingMidiCC& overflow : mMidiOverflow)
    overflow.cc = kNoController;
  const uint64_t slots = NumMidiSlots();
  if (slots == 0) return;
  uint64_t read = mMidiRead.load(std::memory_order_relaxed);
  while (read != mMidiWrite.load(std::memory_order_acquire))
  {
    read = (read + 1) % slots;
    mMidiRead.store(read, std::memory_order_release);
  }
}

void QuorvexFilter::PublishMeterSnapshot()
{
  mMeterLimitOut.store(MeterValue(mLimitPeak), std::memory_order_relaxed);
  mMeterEnvOut.store(MeterValue(mEnvFollower.mEnvelope), std::memory_order_relaxed);
}

// A ramp that arrives with the step after a block's last sample is idle when the next block starts,
// so nothing would tune the filters to the exact target: do it here, once.
void QuorvexFilter::RetuneAfterArrival(bool cutoffRamping, bool resonanceRamping)
{
  if (cutoffRamping && !mCutoffRamp.mRampingUp && !mCutoffRamp.mRampingDown) SetCutoff(mCutoffRamp.mValue);
  if (resonanceRamping && !mResonanceRamp.mRampingUp && !mResonanceRamp.mRampingDown)
    SetResonance(mResonanceRamp.mValue);
}

// The control changes due at sample i, then the filters tuned to the running ramps and one step of each.
void QuorvexFilter::StepControls(int i, BlockControls& controls)
{
  if (i == controls.nextOffset)
  {
    while (controls.nextEvent < controls.nEvents && mBlockEvents[controls.nextEvent].offset == i)
      ApplyMidiEvent(mBlockEvents[controls.nextEvent++], controls.cutoffRamping, controls.resonanceRamping);
    controls.nextOffset =
        controls.nextEvent < controls.nEvents ? mBlockEvents[controls.nextEvent].offset : -1;
    controls.bandPass = mShape != kShapeLowPass;
    controls.gain = MakeUpGain(mShape);
  }
  if (controls.cutoffRamping || controls.resonanceRamping)
  {
    TuneToRamps(controls.cutoffRamping, controls.resonanceRamping);
    if (controls.cutoffRamping) controls.cutoffRamping = mCutoffRamp.Ramp();
    if (controls.resonanceRamping) controls.resonanceRamping = mResonanceRamp.Ramp();
  }
}

// Both channels in one pass: ladder 0 and 1 (and high-pass 0 and 1) as the two lanes of one vector.
void QuorvexFilter::RunStereo(const double* in0, const double* in1, double* out0, double* out1, int nFrames,
                              BlockControls& controls)
{
  MoogLadderPair ladders(mLadder[0], mLadder[1]);
  BiquadPair highPass(mHighPass[0], mHighPass[1]);
  EnvFollower envelope = mEnvFollower;
  __m128d gain = _mm_set1_pd(controls.gain);
  const bool finiteInput = AllFinite(in0, nFrames) && AllFinite(in1, nFrames);

  for (int i = 0; i < nFrames; ++i)
  {
    if (controls.Due(i))
    {
      StepControls(i, controls);
      ladders.TakeCoeffs(mLadder[0]);
      if (controls.bandPass)
      {
        highPass.TakeCoeffs(mHighPass[0]);
        gain = _mm_set1_pd(controls.gain);
      }
    }
    __m128d x = _mm_set_pd(in1[i], in0 ? in0[i] : 0.0);
    if (!finiteInput) x = FiniteOrSilence(x);
    __m128d y = ladders.Process(x);
    if (controls.bandPass) y = _mm_mul_pd(highPass.Process(y), gain);
    // What the filter chain could not hold leaves as silence, never as NaN or infinity.
    y = FiniteOrSilence(y);
    envelope.Process(_mm_cvtsd_f64(_mm_add_sd(y, _mm_unpackhi_pd(y, y))));
    _mm_storel_pd(out0 + i, y);
    _mm_storeh_pd(out1 + i, y);
  }

  ladders.Store(mLadder[0], mLadder[1]);
  highPass.Store(mHighPass[0], mHighPass[1]);
  mEnvFollower.mEnvelope = envelope.mEnvelope;
}

// Mono: ladder 0 and high-pass 0 alone, on copies whose state the compiler can keep in registers.
void QuorvexFilter::RunMono(const double* in, double* out, int nFrames, BlockControls& controls)
{
  MoogLadder ladder = mLadder[0];
  HPF highPass = mHighPass[0];
  EnvFollower envelope = mEnvFollower;
  double gain = controls.gain;
  const bool finiteInput = AllFinite(in, nFrames);

  for (int i = 0; i < nFrames; ++i)
  {
    if (controls.Due(i))
    {
      StepControls(i, controls);
      ladder.CopyTuning(mLadder[0]);
      if (controls.bandPass)
      {
        highPass.CopyTuning(mHighPass[0]);
        gain = controls.gain;
      }
    }
    double x = in ? in[i] : 0.0;
    if (!finiteInput) x = FiniteOrSilence(x);
    double y = ladder.Process(x);
    if (controls.bandPass) y = highPass.Process(y) * gain;
    y = FiniteOrSilence(y);
    // The silent second channel adds nothing the follower's magnitude could tell.
    envelope.Process(y);
    out[i] = y;
  }

  // The copies' coefficients may lag behind re-tunes they did not need; only their state goes back.
  ladder.CopyTuning(mLadder[0]);
  highPass.CopyTuning(mHighPass[0]);
  mLadder[0] = ladder;
  mHighPass[0] = highPass;
  mEnvFollower.mEnvelope = envelope.mEnvelope;
}

void QuorvexFilter::ProcessBlock(double** inputs, double** outputs, int nFrames)
{
  const int nOut = NChannelsConnected(ERoute::kOutput);
  if (nOut < 1)
  {
    // Nothing to play: control changes take effect now rather than wait where a deactivation would lose them.
    ApplyWaitingControlChanges();
    return;
  }

  ApplyPendingParamState();

  const double sampleRate = GetSampleRate();
  if (mLimitPeak > 0.0) mLimitPeak = std::max(0.0, mLimitPeak - nFrames / sampleRate);

  // Control changes wait in the ring until a block has samples to apply them at.
  const int nEvents = nFrames > 0 ? TakeControlChanges(nFrames >= 2 ? nFrames - 1 : 0) : 0;

  BlockControls controls;
  controls.nEvents = nEvents;
  controls.nextEvent = 0;
  controls.nextOffset = nEvents > 0 ? mBlockEvents[0].offset : -1;
  controls.bandPass = mShape != kShapeLowPass;
  controls.gain = MakeUpGain(mShape);
  controls.cutoffRamping = mCutoffRamp.Ramp();
  controls.resonanceRamping = mResonanceRamp.Ramp();

  const bool stereo =
      nOut != 1 && IsChannelConnected(ERoute::kInput, 1) && IsChannelConnected(ERoute::kOutput, 1);
  const double* left = IsChannelConnected(ERoute::kInput, 0) ? inputs[0] : nullptr;
  if (stereo)
    RunStereo(left, inputs[1], outputs[0], outputs[1], nFrames, controls);
  else
    RunMono(left, outputs[0], nFrames, controls);

  RetuneAfterArrival(controls.cutoffRamping, controls.resonanceRamping);
  ShareTuning();

  if (mLimitOn)
  {
    const double a = ApplyBrickwall(outputs[0], nFrames);
    const double b = stereo ? ApplyBrickwall(outputs[1], nFrames) : 0.0;
    mLimitPeak = std::max({mLimitPeak, a, b});
  }

  if (nFrames > 0)
  {
    for (int c = stereo ? 2 : 1; c < nOut; ++c)
    {
      if (IsChannelConnected(ERoute::kOutput, c)) std::fill(outputs[c], outputs[c] + nFrames, 0.0);
    }
  }

  if (mMeterCountdown-- <= 1)
  {
    PublishMeterSnapshot();
    mMeterCountdown = mMeterInterval;
  }
}

void QuorvexFilter::OnReset()
{
  const double sampleRate = GetSampleRate();

  mMidiRing.Resize(kMidiRingBytes, true);
  DrainPendingMidiQueue();

  mShape = ClampShape(mPendingShape.load(std::memory_order_relaxed));
  mLimitOn = mPendingLimit.load(std::memory_order_relaxed) != 0;
  mCutoffTarget = mPendingCutoff.load(std::memory_order_relaxed);
  mResonanceTarget = mPendingResonance.load(std::memory_order_relaxed);

  mLadder[0].Reset(sampleRate);
  mLadder[1].Reset(sampleRate);
  mHighPass[0].Reset(sampleRate);
  mHighPass[1].Reset(sampleRate);

  mCutoffRamp.SetUnramped(mCutoffTarget);
  mResonanceRamp.SetUnramped(mResonanceTarget);
  SetCutoff(mCutoffRamp.mValue);
  SetResonance(mResonanceRamp.mValue);

  mEnvFollower.Reset(sampleRate);
  mLimitPeak = 0.0;

  const int blockSize = GetBlockSize() < 2 ? 1 : GetBlockSize();
  const int k = static_cast<int>(sampleRate / blockSize / 18.0);
  mMeterInterval = k >= 2 ? k : 1;
  mMeterCountdown = 1;

  mMeterLimitOut.store(0.0, std::memory_order_relaxed);
  mMeterEnvOut.store(MeterValue(mEnvFollower.mEnvelope), std::memory_order_relaxed);
}

// ---------------------------------------------------------------------------------------------------------
// The editor's hooks and the user manual

IGraphics* iplug::igraphics::MakeGraphics(IGEditorDelegate& dlg, int width, int height, int fps, float scale)
{
  IGraphics* g = new IGraphicsLinux(dlg, width, height, fps, scale);
  const Config config = MakeConfig();
  g->SetBundleID(config.bundleID);
  g->SetAppGroupID(config.appGroupID);
  g->SetSharedResourcesSubPath("quorvex_filter");
  return g;
}

void QuorvexFilter::OnUIClose()
{
  if (IGraphics* g = GetUI()) kestwinde::prefs::SaveDisplayScale(kDisplayScaleName, g->GetDrawScale());
}

void QuorvexFilter::OnIdle()
{
  IGraphics* g = GetUI();
  if (!g) return;
  if (auto* led = dynamic_cast<QuorvexLEDControl*>(g->GetControlWithTag(quorvex::kLEDTag)))
    led->SetDisplayValue(GetMeterLimitOut());
  if (auto* needle = dynamic_cast<QuorvexNeedleControl*>(g->GetControlWithTag(quorvex::kNeedleTag)))
    needle->SetDisplayValue(GetMeterEnvOut());
}

std::string QuorvexFilter::LocateLegacyManual(const std::string& bundleFolder)
{
  namespace fs = std::filesystem;
  if (bundleFolder.empty()) return "";
  fs::path dir(bundleFolder);
  int tries = 6;
  while (true)
  {
    for (const fs::path& candidate :
         {dir / kManualFileName, dir / "installer" / kManualFileName, dir / "Resources" / kManualFileName})
    {
      std::error_code ec;
      if (fs::exists(candidate, ec) && !ec) return candidate.lexically_normal().string();
    }
    const fs::path parent = dir.parent_path();
    if (parent.empty()) return "";
    dir = parent;
    if (--tries == 0) return "";
  }
}

void QuorvexFilter::OpenLegacyManual()
{
  IGraphics* g = GetUI();
  if (!g) return;
  WDL_String folder;
  PluginPath(folder, g->GetBundleID());
  std::string address = LocateLegacyManual(folder.Get());
  if (address.empty()) address = kMakerUrl;
  g->OpenURL(address.c_str(), nullptr, nullptr, nullptr);
}

// ---------------------------------------------------------------------------------------------------------
// CLAP entry, plug-in factory and preset-discovery factory

namespace
{
constexpr const char* kPluginId = "com.kestwindeaudio.quorvexfilter";
const char* const clap_features[] = {"audio-effect", "filter", "stereo", nullptr};

std::mutex gClapEntryMutex;
int32_t gClapEntryInitCount = 0;
std::string gPluginPath;
std::unique_ptr<clap_plugin_descriptor> gPluginDesc;

bool clap_init(const char* plugin_path)
{
  if (!plugin_path || plugin_path[0] == '\0') return false;

  std::lock_guard<std::mutex> lock(gClapEntryMutex);
  if (gClapEntryInitCount > 0)
  {
    if (gPluginPath != plugin_path) return false;
    ++gClapEntryInitCount;
    return true;
  }

  try
  {
    gPluginPath = plugin_path;
  }
  catch (...)
  {
    gPluginPath.clear();
    return false;
  }

  gPluginDesc.reset(new (std::nothrow) clap_plugin_descriptor{});
  if (!gPluginDesc)
  {
    gPluginPath.clear();
    return false;
  }

  clap_plugin_descriptor& d = *gPluginDesc;
  d.clap_version = CLAP_VERSION;
  d.id = kPluginId;
  d.name = "Quorvex Filter";
  d.vendor = "Kestwinde Audio";
  d.url = QuorvexFilter::kMakerUrl;
  d.manual_url = "";
  d.support_url = QuorvexFilter::kMakerUrl;
  d.version = "4.1.2";
  d.description = "Quorvex Filter audio plug-in";
  d.features = clap_features;
  gClapEntryInitCount = 1;
  return true;
}

void clap_deinit()
{
  std::lock_guard<std::mutex> lock(gClapEntryMutex);
  if (gClapEntryInitCount == 0) return;
  if (--gClapEntryInitCount == 0)
  {
    gPluginPath.clear();
    gPluginDesc.reset();
  }
}

uint32_t clap_get_plugin_count(const clap_plugin_factory*)
{
  return 1;
}

const clap_plugin_descriptor* clap_get_plugin_descriptor(const clap_plugin_factory*, uint32_t index)
{
  const clap_plugin_descriptor* desc = nullptr;
  {
    std::lock_guard<std::mutex> lock(gClapEntryMutex);
    if (gClapEntryInitCount > 0) desc = gPluginDesc.get();
  }
  return index == 0 ? desc : nullptr;
}

const clap_plugin* clap_create_plugin(const clap_plugin_factory*, const clap_host* host,
                                      const char* plugin_id)
{
  std::lock_guard<std::mutex> lock(gClapEntryMutex);
  if (!host || !plugin_id) return nullptr;
  if (!gPluginDesc || gClapEntryInitCount <= 0) return nullptr;
  if (host->clap_version.major == 0) return nullptr;
  if (std::strcmp(plugin_id, gPluginDesc->id) != 0) return nullptr;

  try
  {
    Plugin* plugin = MakePlug(InstanceInfo{gPluginDesc.get(), host, false});
    return plugin ? plugin->GetClapPlugin() : nullptr;
  }
  catch (...)
  {
    return nullptr;
  }
}

const clap_plugin_factory clap_factory = {clap_get_plugin_count, clap_get_plugin_descriptor,
                                          clap_create_plugin};

// Preset discovery

const clap_preset_discovery_provider_descriptor gPresetProviderDesc = {
    CLAP_VERSION, kPluginId, "Quorvex Filter Factory Presets", "Kestwinde Audio"};

IPluginBase* MakePresetInstance(const InstanceInfo& info)
{
  return MakePlug(info);
}

uint32_t clap_preset_provider_count(const clap_preset_discovery_factory*)
{
  return 1;
}

const clap_preset_discovery_provider_descriptor*
clap_preset_provider_descriptor(const clap_preset_discovery_factory*, uint32_t index)
{
  return index == 0 ? &gPresetProviderDesc : nullptr;
}

const clap_preset_discovery_provider*
clap_create_preset_provider(const clap_preset_discovery_factory*,
                            const clap_preset_discovery_indexer* indexer, const char* provider_id)
{
  std::lock_guard<std::mutex> lock(gClapEntryMutex);
  if (!indexer || gClapEntryInitCount <= 0 || !indexer->declare_location || !provider_id) return nullptr;
  if (indexer->clap_version.major == 0) return nullptr;
  if (std::strcmp(provider_id, kPluginId) != 0) return nullptr;

  auto* provider = new (std::nothrow)
      IPlugCLAPPresetProvider(&gPresetProviderDesc, indexer, gPluginDesc.get(), MakePresetInstance);
  return provider ? provider->GetProvider() : nullptr;
}

const clap_preset_discovery_factory clap_preset_factory = {
    clap_preset_provider_count, clap_preset_provider_descriptor, clap_create_preset_provider};

const void* clap_get_factory(const char* factory_id)
{
  std::lock_guard<std::mutex> lock(gClapEntryMutex);
  if (!factory_id || gClapEntryInitCount <= 0) return nullptr;
  if (std::strcmp(factory_id, CLAP_PLUGIN_FACTORY_ID) == 0) return &clap_factory;
  if (std::strcmp(factory_id, CLAP_PRESET_DISCOVERY_FACTORY_ID) == 0) return &clap_preset_factory;
  if (std::strcmp(factory_id, CLAP_PRESET_DISCOVERY_FACTORY_ID_COMPAT) == 0) return &clap_preset_factory;
  return nullptr;
}
} // namespace

Plugin* iplug::MakePlug(const InstanceInfo& info)
{
  static WDL_Mutex sMutex;
  WDL_MutexLock lock(&sMutex);
  return new QuorvexFilter(info);
}

extern "C" CLAP_EXPORT const clap_plugin_entry clap_entry = {CLAP_VERSION, clap_init, clap_deinit,
                                                             clap_get_factory};
