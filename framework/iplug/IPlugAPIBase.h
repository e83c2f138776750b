#pragma once

#include <atomic>
#include <thread>

#include "iplug/IPlugParamHandOver.h"
#include "iplug/IPluginBase.h"

namespace iplug
{
// The plug-in as a plug-in API sees it: host notifications, the hand-over of values to the editor, user
// edits from the editor and the main-thread tick.
//
// Threads: while the API layer runs a process or flush call it marks that thread as the audio context
// (TryEnterAudioContext). Values that the audio context hands to the editor wait as the newest value of each
// parameter until OnTimer hands them on; the same calls made on the main thread reach the editor at once.
class IPlugAPIBase : public IPluginBase
{
public:
  explicit IPlugAPIBase(const Config& config);
  ~IPlugAPIBase() override;

  // Tells the host that paramIdx now has this normalised value. Implemented by the API class. dontRecord:
  // the plug-in moved the parameter itself in answer to its input (a MIDI control change), so a host that
  // records the input must not record the parameter as well.
  virtual void InformHostOfParamChange(int paramIdx, double normalizedValue, bool dontRecord = false)
  {
    (void)paramIdx;
    (void)normalizedValue;
    (void)dontRecord;
  }
  // Gesture begin and end around user edits (main thread).
  virtual void BeginInformHostOfParamChange(int paramIdx) { (void)paramIdx; }
  virtual void EndInformHostOfParamChange(int paramIdx) { (void)paramIdx; }

  // Hands a value to the editor's controls. In the audio context it waits, replacing an older waiting value
  // of the same parameter, until the next OnTimer delivers it; elsewhere (main thread) it is delivered at
  // once.
  void SendParameterValueFromAPI(int paramIdx, double value, bool normalized);

  // A user edit from the editor (main thread): sets the parameter from a normalised value, informs the host
  // and calls OnParamChange.
  void SetParameterValue(int paramIdx, double normalizedValue);

  // The 20 ms main-thread tick: first the queued values go to the editor, then OnIdle.
  void OnTimer();

  // After a restore: OnParamChange for every parameter, then every value to the editor.
  void OnRestoreState() override;

  void BeginInformHostOfParamChangeFromUI(int paramIdx) override { BeginInformHostOfParamChange(paramIdx); }
  void SendParameterValueFromUI(int paramIdx, double normalizedValue) override
  {
    SetParameterValue(paramIdx, normalizedValue);
  }
  void EndInformHostOfParamChangeFromUI(int paramIdx) override { EndInformHostOfParamChange(paramIdx); }

  const char* GetPluginName() const { return mPluginName.Get(); }
  const char* GetProductName() const { return mProductName.Get(); }
  const char* GetMfrName() const { return mMfrName.Get(); }
  const char* GetBundleID() const { return mBundleID.Get(); }
  const char* GetAppGroupID() const { return mAppGroupID.Get(); }
  int GetPluginVersion() const { return mVendorVersion; }
  int GetUniqueID() const { return mUniqueID; }
  int GetMfrID() const { return mMfrID; }
  bool HasUI() const { return mHasUI; }
  int GetEditorWidth() const { return mEditorWidth; }
  int GetEditorHeight() const { return mEditorHeight; }

  // True on the thread that is inside the API layer's process or flush call.
  bool InAudioContext() const;

protected:
  // The audio context is exclusive: false when another thread is in it (then the caller must not do audio
  // work). Neither call allocates, locks or waits.
  bool TryEnterAudioContext();
  void LeaveAudioContext();

private:
  // Normalised values for the editor, written by the audio context.
  LatestParamValues mValuesToEditor;
  std::atomic<std::thread::id> mAudioContextThread{};

  WDL_String mPluginName;
  WDL_String mProductName;
  WDL_String mMfrName;
  WDL_String mBundleID;
  WDL_String mAppGroupID;
  int mVendorVersion;
  int mUniqueID;
  int mMfrID;
  bool mHasUI;
  int mEditorWidth;
  int mEditorHeight;
};
} // namespace iplug
