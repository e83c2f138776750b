/*
 * Owns the parameters and preset slots, and turns state into byte chunks and back. SaveState picks
 * the plug-in's own SerializeState or the plain parameter list. RestoreState requires the chunk to
 * be consumed exactly and then calls OnRestoreState, which reports each parameter through
 * OnParamChange. Presets are restored through the same path.
 */
#include "iplug/IPluginBase.h"

#include <cmath>

namespace iplug
{
// A negative preset count gives no slots; each parameter starts as a default IParam.
IPluginBase::IPluginBase(int nParams, int nPresets, bool doesStateChunks)
    : mPresets(static_cast<size_t>(nPresets > 0 ? nPresets : 0)), mDoesStateChunks(doesStateChunks)
{
  for (int i = 0; i < nParams; ++i)
    mParams.push_back(std::make_unique<IParam>());
}

IPluginBase::~IPluginBase() = default;

IParam* IPluginBase::GetParam(int paramIdx)
{
  return paramIdx >= 0 && paramIdx < NParams() ? mParams[static_cast<size_t>(paramIdx)].get() : nullptr;
}

const IParam* IPluginBase::GetParam(int paramIdx) const
{
  return paramIdx >= 0 && paramIdx < NParams() ? mParams[static_cast<size_t>(paramIdx)].get() : nullptr;
}

IPreset* IPluginBase::GetPreset(int idx)
{
  return idx >= 0 && idx < NPresets() ? &mPresets[static_cast<size_t>(idx)] : nullptr;
}

const IPreset* IPluginBase::GetPreset(int idx) const
{
  return idx >= 0 && idx < NPresets() ? &mPresets[static_cast<size_t>(idx)] : nullptr;
}

const char* IPluginBase::GetPresetName(int idx) const
{
  const IPreset* preset = GetPreset(idx);
  return preset ? preset->mName.Get() : "";
}

bool IPluginBase::SerializeParams(IByteChunk& chunk) const
{
  for (const auto& param : mParams)
  {
    const double v = param->Value();
    if (chunk.Put(&v) < 0) return false;
  }
  return true;
}

int IPluginBase::UnserializeParams(const IByteChunk& chunk, int startPos)
{
  // Reading into a temporary first means a short chunk or a bad value leaves every parameter
  // unchanged.
  std::vector<double> values(mParams.size());
  int pos = startPos;
  for (double& v : values)
  {
    pos = chunk.Get(&v, pos);
    // A NaN or infinite value refuses the whole chunk.
    if (pos < 0 || !std::isfinite(v)) return -1;
  }
  for (size_t i = 0; i < values.size(); ++i)
    mParams[i]->Set(values[i]);
  return pos;
}

bool IPluginBase::SaveState(IByteChunk& chunk) const
{
  chunk.Clear();
  return mDoesStateChunks ? SerializeState(chunk) : SerializeParams(chunk);
}

bool IPluginBase::RestoreState(const IByteChunk& chunk)
{
  if (mDoesStateChunks)
  {
    // Any bytes left over after the plug-in's own reader make the restore fail.
    if (UnserializeState(chunk, 0) != chunk.Size()) return false;
  }
  else
  {
    // E.g. five parameters need exactly 40 bytes; the product is taken in long long so it cannot
    // overflow.
    if (static_cast<long long>(chunk.Size()) != static_cast<long long>(NParams()) * 8) return false;
    if (UnserializeParams(chunk, 0) != chunk.Size()) return false;
  }
  OnRestoreState();
  return true;
}

bool IPluginBase::RestorePreset(int idx)
{
  const IPreset* preset = GetPreset(idx);
  // An uninitialised slot is refused without reading its chunk.
  return preset && preset->mInitialized && RestoreState(preset->mChunk);
}

void IPluginBase::OnRestoreState()
{
  for (int i = 0; i < NParams(); ++i)
    OnParamChange(i);
}
} // namespace iplug
