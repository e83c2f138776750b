/*
 * Implements the API-side base of the plug-in: the constructor copies the config into the identity
 * fields and sizes the store of values headed for the editor. The audio context is an atomic
 * thread id that a thread claims and releases with compare-exchange. SendParameterValueFromAPI
 * uses that marker to choose between storing a value for later and delivering it at once, and
 * OnTimer delivers the stored values before OnIdle.
 */
#include "iplug/IPlugAPIBase.h"

namespace iplug
{
// The check runs at compile time: the atomic thread id must be lock-free, so entering and leaving
// the audio context never blocks.
static_assert(std::atomic<std::thread::id>::is_always_lock_free, "the audio context marker must not lock");

IPlugAPIBase::IPlugAPIBase(const Config& config)
    : IPluginBase(config.nParams, config.nPresets, config.plugDoesChunks), mValuesToEditor(config.nParams),
      mPluginName(config.pluginName), mProductName(config.productName), mMfrName(config.mfrName),
      mBundleID(config.bundleID), mAppGroupID(config.appGroupID), mVendorVersion(config.vendorVersion),
      mUniqueID(config.uniqueID), mMfrID(config.mfrID), mHasUI(config.plugHasUI),
      mEditorWidth(config.plugWidth), mEditorHeight(config.plugHeight)
{
}

IPlugAPIBase::~IPlugAPIBase() = default;

bool IPlugAPIBase::InAudioContext() const
{
  return mAudioContextThread.load(std::memory_order_acquire) == std::this_thread::get_id();
}

bool IPlugAPIBase::TryEnterAudioContext()
{
  // A default-constructed id names no thread; the exchange succeeds only while no thread holds the
  // context.
  std::thread::id none;
  return mAudioContextThread.compare_exchange_strong(none, std::this_thread::get_id(),
                                                     std::memory_order_acq_rel);
}

void IPlugAPIBase::LeaveAudioContext()
{
  std::thread::id self = std::this_thread::get_id();
  // The id is cleared only if the caller holds it, so one thread cannot release another thread's
  // claim.
  mAudioContextThread.compare_exchange_strong(self, std::thread::id(), std::memory_order_acq_rel);
}

void IPlugAPIBase::SendParameterValueFromAPI(int paramIdx, double value, bool normalized)
{
  const IParam* param = GetParam(paramIdx);
  if (!param) return;
  // The store keeps only the newest normalized value per parameter until OnTimer drains it.
  if (InAudioContext())
    mValuesToEditor.Store(paramIdx, normalized ? value : param->ToNormalized(value));
  else
    SendParameterValueFromDelegate(paramIdx, value, normalized);
}

void IPlugAPIBase::SetParameterValue(int paramIdx, double normalizedValue)
{
  IParam* param = GetParam(paramIdx);
  // The self-inequality test rejects a NaN.
  if (!param || normalizedValue != normalizedValue) return;
  param->SetNormalized(normalizedValue);
  // The host is told the value as it was clamped and snapped, which can differ from the
  // normalizedValue that came in.
  InformHostOfParamChange(paramIdx, param->GetNormalized());
  OnParamChange(paramIdx);
}

void IPlugAPIBase::OnTimer()
{
  // The flags the store keeps are ignored on the way to the editor.
  mValuesToEditor.Drain([this](int idx, double normalized, uint32_t)
                        { SendParameterValueFromDelegate(idx, normalized, true); });
  OnIdle();
}

void IPlugAPIBase::OnRestoreState()
{
  IPluginBase::OnRestoreState();
  // This runs after the base restore, which handles OnParamChange, so the editor receives the
  // restored values.
  for (int i = 0; i < NParams(); ++i)
    SendParameterValueFromDelegate(i, GetParam(i)->GetNormalized(), true);
}
} // namespace iplug
