/*
 * A test plug-in with the five parameters of a filter, built on both the API base and the
 * processor base, and it records every hook call. Tests read the recorded vectors to see which
 * parameter changes, editor updates, host notifications and idle ticks the framework makes, and in
 * what order.
 */
#pragma once

// A small plug-in on the framework's plug-in side with the five parameters of a filter plug-in, recording
// every hook call.

#include <string>
#include <utility>
#include <vector>

#include "iplug/IPlugAPIBase.h"
#include "iplug/IPlugProcessor.h"

namespace iplug_test
{
// The enumerators are parameter indices in declaration order, so saved state lists the values in
// this order.
enum ETestParams
{
  kLabels = 0,
  kShape,
  kCutoff,
  kResonance,
  kLimit,
  kNumTestParams
};

inline iplug::Config TestConfig()
{
  iplug::Config c;
  c.nParams = kNumTestParams;
  c.nPresets = 3;
  // Declares two layouts, mono in to mono out and stereo in to stereo out.
  c.channelIOStr = "1-1 2-2";
  c.pluginName = "Test Filter";
  c.productName = "Test Filter";
  c.mfrName = "Test Maker";
  c.plugDoesMidiIn = true;
  c.plugDoesMidiOut = true;
  return c;
}

inline void DeclareTestParams(iplug::IPluginBase& plug)
{
  using iplug::IParam;
  plug.GetParam(kLabels)->InitBool("labels", false, "", IParam::kFlagCannotAutomate, "", "off", "on");
  // Declared with three entries and no texts. The three texts are then set one by one.
  plug.GetParam(kShape)->InitEnum("filter shape", 0, 3, "", 0, "");
  plug.GetParam(kShape)->SetDisplayText(0, "low pass");
  plug.GetParam(kShape)->SetDisplayText(1, "band pass wide");
  plug.GetParam(kShape)->SetDisplayText(2, "band pass narrow");
  // The range is 10 to 18000 with a power curve of exponent 2.5, so normalised 0.5 lands near 3190
  // Hz.
  plug.GetParam(kCutoff)->InitDouble("cutoff frequency", 18000.0, 10.0, 18000.0, 1.0, "Hz", 0, "",
                                     IParam::ShapePowCurve(2.5), IParam::kUnitCustom);
  plug.GetParam(kResonance)
      ->InitDouble("resonance", 0.35, 0.0, 1.0, 0.01, "", 0, "", IParam::ShapePowCurve(2.0),
                   IParam::kUnitCustom);
  plug.GetParam(kLimit)->InitBool("brickwall limit", true, "", 0, "", "off", "on");
}

class TestPlug : public iplug::IPlugAPIBase, public iplug::IPlugProcessor
{
public:
  struct EditorValue
  {
    int idx;
    double value;
    bool normalized;
  };

  // Both bases get the same config, and the parameters are declared only after both are
  // constructed.
  TestPlug() : IPlugAPIBase(TestConfig()), IPlugProcessor(TestConfig()) { DeclareTestParams(*this); }

  void OnParamChange(int paramIdx) override { mParamChanges.push_back(paramIdx); }
  void OnIdle() override { ++mIdleCount; }
  void SendParameterValueFromDelegate(int paramIdx, double value, bool normalized) override
  {
    mEditorValues.push_back({paramIdx, value, normalized});
  }
  void InformHostOfParamChange(int paramIdx, double normalizedValue, bool dontRecord) override
  {
    (void)dontRecord;
    mHostValues.emplace_back(paramIdx, normalizedValue);
  }

  using IPlugAPIBase::LeaveAudioContext;
  using IPlugAPIBase::TryEnterAudioContext;

  std::vector<int> mParamChanges;
  std::vector<EditorValue> mEditorValues;
  std::vector<std::pair<int, double>> mHostValues;
  int mIdleCount = 0;
};
} // namespace iplug_test
