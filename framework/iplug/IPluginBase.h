#pragma once

#include <memory>
#include <vector>

#include "iplug/IParam.h"
#include "igraphics/IGraphicsEditorDelegate.h"
#include "iplug/IPlugStructs.h"

namespace iplug
{
// Owns the parameters (in index order) and the preset slots, and saves and restores the state.
//
// The default state is the parameters' values in index order, each a little-endian 8-byte double, with no
// header: 40 bytes for five parameters. A plug-in that keeps state chunks of its own overrides
// SerializeState/UnserializeState.
class IPluginBase : public igraphics::IGEditorDelegate
{
public:
  IPluginBase(int nParams, int nPresets, bool doesStateChunks = false);
  ~IPluginBase() override;

  IPluginBase(const IPluginBase&) = delete;
  IPluginBase& operator=(const IPluginBase&) = delete;

  // Null for an index out of range.
  IParam* GetParam(int paramIdx) override;
  const IParam* GetParam(int paramIdx) const override;
  int NParams() const override { return static_cast<int>(mParams.size()); }

  int NPresets() const { return static_cast<int>(mPresets.size()); }
  // Null for an index out of range.
  IPreset* GetPreset(int idx);
  const IPreset* GetPreset(int idx) const;
  // "" for an index out of range.
  const char* GetPresetName(int idx) const;

  bool DoesStateChunks() const { return mDoesStateChunks; }

  // Appends the parameters' values in index order as little-endian doubles.
  bool SerializeParams(IByteChunk& chunk) const;
  // Reads NParams() doubles from startPos and sets the parameters (clamped and stepped). All or nothing: when
  // the chunk holds too few bytes or any value is NaN or infinite, nothing changes and the answer is -1;
  // otherwise the position after the last value.
  int UnserializeParams(const IByteChunk& chunk, int startPos);

  // The plug-in's state; by default the parameters.
  virtual bool SerializeState(IByteChunk& chunk) const { return SerializeParams(chunk); }
  // Answers the position after what was read, or -1.
  virtual int UnserializeState(const IByteChunk& chunk, int startPos)
  {
    return UnserializeParams(chunk, startPos);
  }

  // Saves the whole state into chunk (which is cleared first).
  bool SaveState(IByteChunk& chunk) const;
  // Restores a whole state. It succeeds only when the state is consumed exactly; for the default state a
  // chunk of any other length than 8 bytes per parameter, or with a NaN or infinite value, changes nothing.
  // On success OnRestoreState runs.
  bool RestoreState(const IByteChunk& chunk);
  // Restores an initialised preset slot as RestoreState does.
  bool RestorePreset(int idx);

  // After a restore: OnParamChange for every parameter in index order.
  virtual void OnRestoreState();

  // The value of paramIdx has changed (host, editor, activation or restore); runs on the thread that made the
  // change.
  virtual void OnParamChange(int paramIdx) { (void)paramIdx; }
  // The 20 ms main-thread tick.
  virtual void OnIdle() {}

private:
  std::vector<std::unique_ptr<IParam>> mParams;
  std::vector<IPreset> mPresets;
  bool mDoesStateChunks;
};
} // namespace iplug
