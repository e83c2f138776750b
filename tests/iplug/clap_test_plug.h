/*
 * Records the Plugin hooks the CLAP layer calls, such as parameter changes, reset, activation,
 * MIDI and blocks, in mLog and related vectors for the tests to check. mRecord turns this logging
 * on or off. sDestroyed counts destructor runs so tests can see when the record's destroy has
 * deleted the object.
 */
#pragma once

// A minimal plug-in on iplug::Plugin, driven through its clap_plugin record by the tests. Its block doubles
// every connected input into the matching output; CC 74 moves the cutoff parameter and informs host and
// editor; every MIDI message is passed through.

#include <string>
#include <vector>

#include "clap_test_host.h"
#include "iplug/IPlugCLAP.h"
#include "test_plug.h"

namespace iplug_test
{
class ClapTestPlug : public iplug::Plugin
{
public:
  // The reserves let the first 4096 log entries and block sizes be stored without reallocating
  // while a block runs.
  explicit ClapTestPlug(const iplug::InstanceInfo& info) : Plugin(info, TestConfig())
  {
    DeclareTestParams(*this);
    mLog.reserve(4096);
    mBlockSizes.reserve(4096);
  }
  ~ClapTestPlug() override { ++sDestroyed; }

  void OnParamChange(int paramIdx) override
  {
    if (mRecord) Log("param " + std::to_string(paramIdx));
  }
  void OnReset() override { Log("reset"); }
  void OnActivate(bool active) override { Log(active ? "activate" : "deactivate"); }
  void OnIdle() override { ++mIdleCount; }
  // Replaces the editor path and only records each value, with its index and whether it was
  // normalized.
  void SendParameterValueFromDelegate(int paramIdx, double value, bool normalized) override
  {
    mEditorValues.push_back({paramIdx, value, normalized});
  }

  void ProcessMidiMsg(const iplug::IMidiMsg& msg) override
  {
    if (mRecord) Log("midi " + std::to_string(msg.mOffset) + " " + std::to_string(msg.mStatus));
    // ControlChange gives the value normalized, so CC 74 at 127 sets the cutoff to 1.0. The new
    // value goes both to the host and to the editor queue.
    if (msg.ControlChangeIdx() == 74)
    {
      const double v = msg.ControlChange();
      GetParam(kCutoff)->SetNormalized(v);
      InformHostOfParamChange(kCutoff, v);
      SendParameterValueFromAPI(kCutoff, v, true);
    }
    // Runs for every message, CC 74 included, so each input message comes out once.
    SendMidiMsg(msg);
  }

  void ProcessBlock(double** inputs, double** outputs, int nFrames) override
  {
    if (mRecord)
    {
      mBlockSizes.push_back(nFrames);
      // Records whether the first two channels on each side were connected in this block.
      mInConnected = {IsChannelConnected(iplug::kInput, 0), IsChannelConnected(iplug::kInput, 1)};
      mOutConnected = {IsChannelConnected(iplug::kOutput, 0), IsChannelConnected(iplug::kOutput, 1)};
      Log("block " + std::to_string(nFrames));
    }
    for (int c = 0; c < 2; ++c)
    {
      // Unconnected outputs are left alone. A connected output whose input is not connected gets
      // zeros.
      if (!IsChannelConnected(iplug::kOutput, c)) continue;
      for (int i = 0; i < nFrames; ++i)
        outputs[c][i] = IsChannelConnected(iplug::kInput, c) ? 2.0 * inputs[c][i] : 0.0;
    }
    // Sends the queued messages again after every block until a test clears mSendFromBlock.
    for (const iplug::IMidiMsg& m : mSendFromBlock)
      SendMidiMsg(m);
  }

  void Log(std::string s)
  {
    if (mRecord) mLog.push_back(std::move(s));
  }

  using IPlugCLAP::GetBlockSize;

  // While false, Log, OnParamChange, ProcessMidiMsg and the block record nothing.
  bool mRecord = true;
  std::vector<std::string> mLog;
  std::vector<int> mBlockSizes;
  std::vector<bool> mInConnected;
  std::vector<bool> mOutConnected;
  std::vector<TestPlug::EditorValue> mEditorValues;
  std::vector<iplug::IMidiMsg> mSendFromBlock;
  int mIdleCount = 0;
  inline static int sDestroyed = 0;
};
} // namespace iplug_test
