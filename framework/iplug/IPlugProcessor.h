#pragma once

#include <vector>

#include "iplug/IPlugMidi.h"
#include "iplug/IPlugStructs.h"

namespace iplug
{
// The audio side of a plug-in: sample rate, block size, channel layouts and per-channel connection records,
// and the audio-thread hooks.
class IPlugProcessor
{
public:
  explicit IPlugProcessor(const Config& config);
  virtual ~IPlugProcessor() = default;

  // Audio thread. inputs and outputs hold one buffer of at least nFrames samples for every channel record of
  // their route (MaxNChannels). By default connected inputs pass to the connected outputs and further
  // connected outputs are silenced.
  virtual void ProcessBlock(double** inputs, double** outputs, int nFrames);
  // Audio thread: one incoming MIDI message, before the block's ProcessBlock. By default nothing.
  virtual void ProcessMidiMsg(const IMidiMsg& msg) { (void)msg; }
  // Audio thread: one incoming system-exclusive message, as ProcessMidiMsg. By default nothing.
  virtual void ProcessSysEx(const ISysEx& msg) { (void)msg; }
  // Audio thread: a process call without frames has handed over its events (ProcessMidiMsg, ProcessSysEx,
  // OnParamChange) and no ProcessBlock follows for them. By default nothing.
  virtual void OnEventsWithoutBlock() {}
  // At activation (main thread) and at a host reset (audio thread).
  virtual void OnReset() {}
  virtual void OnActivate(bool active) { (void)active; }
  // Audio thread: queues a message for the host at its offset in the current block; false when dropped.
  virtual bool SendMidiMsg(const IMidiMsg& msg)
  {
    (void)msg;
    return false;
  }
  // Audio thread: queues a system-exclusive message for the host, as SendMidiMsg; its bytes must live until
  // the process call returns.
  virtual bool SendSysEx(const ISysEx& msg)
  {
    (void)msg;
    return false;
  }

  double GetSampleRate() const { return mSampleRate; }
  // The largest block ProcessBlock will be given.
  int GetBlockSize() const { return mBlockSize; }
  int GetLatency() const { return mLatency; }
  bool DoesMIDIIn() const { return mDoesMidiIn; }
  bool DoesMIDIOut() const { return mDoesMidiOut; }

  void SetSampleRate(double sampleRate) { mSampleRate = sampleRate; }
  void SetBlockSize(int blockSize) { mBlockSize = blockSize > 0 ? blockSize : 0; }

  // Channel records: one per channel of the widest layout of the route.
  int MaxNChannels(ERoute route) const;
  int NChannelsConnected(ERoute route) const;
  // False for a channel without a record.
  bool IsChannelConnected(ERoute route, int chIdx) const;
  // Null for a channel without a record.
  const IChannelData* GetChannelData(ERoute route, int chIdx) const;
  // Sets the flag of the records startIdx .. startIdx + n - 1 that exist.
  void SetChannelConnections(ERoute route, int startIdx, int n, bool connected);

  int NIOConfigs() const { return static_cast<int>(mIOConfigs.size()); }
  // Null for an index out of range.
  const IOConfig* GetIOConfig(int idx) const;

  // Parses layouts such as "1-1 2-2" (inputs-outputs, separated by white space). A malformed text gives no
  // layout at all and false.
  static bool ParseChannelIOStr(const char* str, std::vector<IOConfig>& configs);

  static constexpr int kMaxChannelsPerRoute = 64;

private:
  static bool ValidRoute(ERoute route) { return route == kInput || route == kOutput; }

  double mSampleRate = 44100.0;
  int mBlockSize = 0;
  int mLatency;
  bool mDoesMidiIn;
  bool mDoesMidiOut;
  std::vector<IOConfig> mIOConfigs;
  std::vector<IChannelData> mChannelData[2];
};
} // namespace iplug
