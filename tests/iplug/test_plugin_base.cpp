/*
 * Checks the plug-in side of the framework through TestPlug. It covers parameter and preset lookup
 * by index, and the saved state format of one little-endian double per parameter. It also covers
 * restore with clamping and notifications, and the rejection of malformed states. The APIBase
 * tests check user edits, which update the value, inform the host and call OnParamChange. They
 * also check values sent from the audio context, which wait until OnTimer hands them to the
 * editor. Finally they check that only one thread holds the audio context at a time.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <thread>
#include <vector>

#include "test_plug.h"

using namespace iplug;
using iplug_test::kCutoff;
using iplug_test::kLabels;
using iplug_test::kLimit;
using iplug_test::kResonance;
using iplug_test::kShape;
using iplug_test::TestPlug;

namespace
{
// Packs the values in order with no header, the same layout SaveState writes.
IByteChunk ChunkOf(const std::vector<double>& values)
{
  IByteChunk chunk;
  for (double v : values)
    chunk.Put(&v);
  return chunk;
}

std::vector<double> Values(const IPluginBase& plug)
{
  std::vector<double> v;
  for (int i = 0; i < plug.NParams(); ++i)
    v.push_back(plug.GetParam(i)->Value());
  return v;
}
} // namespace

TEST(PluginBase, ParamsAndPresetSlotsByIndex)
{
  TestPlug plug;
  EXPECT_EQ(plug.NParams(), 5);
  // Out-of-range indices return null instead of failing.
  EXPECT_EQ(plug.GetParam(-1), nullptr);
  EXPECT_EQ(plug.GetParam(5), nullptr);
  EXPECT_EQ(plug.NPresets(), 3);
  ASSERT_NE(plug.GetPreset(0), nullptr);
  EXPECT_FALSE(plug.GetPreset(0)->mInitialized);
  // A slot that was never filled reports the name "empty", while an index past the last slot gives
  // an empty string.
  EXPECT_STREQ(plug.GetPresetName(0), "empty");
  EXPECT_STREQ(plug.GetPresetName(3), "");
  EXPECT_EQ(plug.GetPreset(3), nullptr);
}

TEST(PluginBase, DefaultStateIsLittleEndianDoublesInIndexOrder)
{
  TestPlug plug;
  plug.GetParam(kShape)->Set(2);
  plug.GetParam(kCutoff)->Set(440.0);
  IByteChunk chunk;
  ASSERT_TRUE(plug.SaveState(chunk));
  // Five parameters times 8 bytes is 40.
  ASSERT_EQ(chunk.Size(), 40);

  const double expected[5] = {0.0, 2.0, 440.0, 0.35, 1.0};
  for (int i = 0; i < 5; ++i)
  {
    uint64_t bits = 0;
    std::memcpy(&bits, &expected[i], 8);
    // Byte b of each value must equal bits shifted right by 8 * b, which is lowest byte first
    // whatever the host's byte order.
    for (int b = 0; b < 8; ++b)
      EXPECT_EQ(chunk.GetData()[i * 8 + b], static_cast<uint8_t>(bits >> (8 * b)))
          << "value " << i << " byte " << b;
  }
}

TEST(PluginBase, RestoreSetsClampedSteppedValuesThenCallsOnParamChangeInOrder)
{
  TestPlug plug;
  ASSERT_TRUE(plug.RestoreState(ChunkOf({1.0, 1.7, 99999.0, -0.5, 0.2})));
  // Each value is set through the parameter's own clamping and stepping. 1.7 steps to 2, 99999
  // clamps to 18000, -0.5 clamps to 0, and the limit switch reads 0.2 as off.
  EXPECT_EQ(Values(plug), (std::vector<double>{1.0, 2.0, 18000.0, 0.0, 0.0}));
  EXPECT_EQ(plug.mParamChanges, (std::vector<int>{0, 1, 2, 3, 4}));

  // The editor receives normalised values, which the loop below checks against each parameter's
  // own GetNormalized.
  ASSERT_EQ(plug.mEditorValues.size(), 5u) << "every value goes to the editor after a restore";
  for (int i = 0; i < 5; ++i)
  {
    EXPECT_EQ(plug.mEditorValues[static_cast<size_t>(i)].idx, i);
    EXPECT_TRUE(plug.mEditorValues[static_cast<size_t>(i)].normalized);
    EXPECT_DOUBLE_EQ(plug.mEditorValues[static_cast<size_t>(i)].value, plug.GetParam(i)->GetNormalized());
  }
}

TEST(PluginBase, SaveRestoreRoundTrip)
{
  TestPlug a;
  a.GetParam(kLabels)->Set(1);
  a.GetParam(kShape)->Set(1);
  a.GetParam(kCutoff)->SetNormalized(0.5);
  a.GetParam(kResonance)->Set(0.77);
  a.GetParam(kLimit)->Set(0);
  IByteChunk chunk;
  ASSERT_TRUE(a.SaveState(chunk));

  TestPlug b;
  ASSERT_TRUE(b.RestoreState(chunk));
  EXPECT_EQ(Values(a), Values(b)) << "values come back bit for bit";
}

TEST(PluginBase, BadStatesChangeNothingAndFail)
{
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  struct Case
  {
    const char* what;
    IByteChunk chunk;
  };
  // Three extra bytes make 43, and resizing to 39 leaves one byte short. Only exactly 40 bytes is
  // accepted.
  IByteChunk longer = ChunkOf({1, 2, 500, 0.5, 0});
  longer.PutBytes("\0\0\0", 3);
  IByteChunk shorter = ChunkOf({1, 2, 500, 0.5, 0});
  shorter.Resize(39);
  const Case cases[] = {
      {"empty", IByteChunk()},
      {"short by one byte", shorter},
      {"four values", ChunkOf({1, 2, 500, 0.5})},
      {"three bytes too many", longer},
      {"six values", ChunkOf({1, 2, 500, 0.5, 0, 0})},
      {"NaN", ChunkOf({1, 2, nan, 0.5, 0})},
      {"infinity", ChunkOf({1, 2, 500, inf, 0})},
      {"minus infinity", ChunkOf({1, 2, 500, 0.5, -inf})},
  };
  // Cutoff is moved off its default first, so a partial restore would show up as a changed value.
  for (const Case& c : cases)
  {
    TestPlug plug;
    plug.GetParam(kCutoff)->Set(1234.0);
    const std::vector<double> before = Values(plug);
    EXPECT_FALSE(plug.RestoreState(c.chunk)) << c.what;
    EXPECT_EQ(Values(plug), before) << c.what;
    // A rejected state must not call OnParamChange or send anything to the editor.
    EXPECT_TRUE(plug.mParamChanges.empty()) << c.what;
    EXPECT_TRUE(plug.mEditorValues.empty()) << c.what;
  }
}

TEST(PluginBase, PresetSlotsRestoreOnlyWhenInitialised)
{
  TestPlug plug;
  IPreset* slot = plug.GetPreset(1);
  ASSERT_NE(slot, nullptr);
  slot->mName.Set("Dark");
  slot->mChunk = ChunkOf({0, 0, 200, 0.9, 1});

  // RestorePreset refuses a slot whose mInitialized flag is false, even when it holds a valid
  // chunk.
  EXPECT_FALSE(plug.RestorePreset(1)) << "not initialised yet";
  EXPECT_EQ(plug.GetParam(kCutoff)->Value(), 18000.0);

  slot->mInitialized = true;
  EXPECT_STREQ(plug.GetPresetName(1), "Dark");
  ASSERT_TRUE(plug.RestorePreset(1));
  EXPECT_EQ(plug.GetParam(kCutoff)->Value(), 200.0);
  // Restoring a preset goes through the same path as a state restore, calling OnParamChange once
  // per parameter.
  EXPECT_EQ(plug.mParamChanges.size(), 5u);

  EXPECT_FALSE(plug.RestorePreset(3));
  EXPECT_FALSE(plug.RestorePreset(-1));
}

TEST(APIBase, UserEditSetsInformsHostAndCallsOnParamChange)
{
  TestPlug plug;
  // 0.8 is a normalised value: 0.8 * 2 = 1.6, which the step rounds to 2.
  plug.SendParameterValueFromUI(kShape, 0.8);
  EXPECT_EQ(plug.GetParam(kShape)->Value(), 2.0);
  ASSERT_EQ(plug.mHostValues.size(), 1u);
  EXPECT_EQ(plug.mHostValues[0].first, kShape);
  // The host is told the normalised value after stepping, 2 of 0 to 2 giving 1.0, rather than the
  // 0.8 that came in.
  EXPECT_DOUBLE_EQ(plug.mHostValues[0].second, 1.0) << "the host hears the stepped value";
  EXPECT_EQ(plug.mParamChanges, std::vector<int>{kShape});

  plug.SetParameterValue(kCutoff, std::numeric_limits<double>::quiet_NaN());
  plug.SetParameterValue(17, 0.5);
  EXPECT_EQ(plug.mHostValues.size(), 1u) << "NaN and unknown indices are ignored";
  EXPECT_EQ(plug.GetParam(kCutoff)->Value(), 18000.0);
}

TEST(APIBase, ValuesFromTheAudioContextReachTheEditorOnTheTick)
{
  TestPlug plug;
  // Values sent while this thread holds the audio context are held back rather than sent to the
  // editor.
  ASSERT_TRUE(plug.TryEnterAudioContext());
  EXPECT_TRUE(plug.InAudioContext());
  plug.SendParameterValueFromAPI(kCutoff, 0.25, true);
  plug.SendParameterValueFromAPI(kShape, 2.0, false);
  // An unknown index is dropped, so only two values arrive on the tick.
  plug.SendParameterValueFromAPI(99, 1.0, true);
  plug.LeaveAudioContext();
  EXPECT_FALSE(plug.InAudioContext());
  EXPECT_TRUE(plug.mEditorValues.empty()) << "nothing reaches the editor before the tick";

  plug.OnTimer();
  // In index order, normalised: the shape's 2 of 0 to 2 is 1.
  ASSERT_EQ(plug.mEditorValues.size(), 2u);
  EXPECT_EQ(plug.mEditorValues[0].idx, kShape);
  EXPECT_EQ(plug.mEditorValues[0].value, 1.0);
  EXPECT_TRUE(plug.mEditorValues[0].normalized);
  EXPECT_EQ(plug.mEditorValues[1].idx, kCutoff);
  EXPECT_EQ(plug.mEditorValues[1].value, 0.25);
  // Each OnTimer also calls OnIdle once.
  EXPECT_EQ(plug.mIdleCount, 1);

  plug.SendParameterValueFromAPI(kResonance, 0.5, true);
  EXPECT_EQ(plug.mEditorValues.size(), 3u) << "on the main thread the value goes straight to the editor";
}

// A burst of host automation between two ticks: the editor gets the newest value of each parameter, once.
TEST(APIBase, ABurstFromTheAudioContextReachesTheEditorAsItsNewestValues)
{
  TestPlug plug;
  ASSERT_TRUE(plug.TryEnterAudioContext());
  // 10001 sends between two ticks collapse to one entry per parameter, each with its newest value.
  for (int i = 0; i < 5000; ++i)
  {
    plug.SendParameterValueFromAPI(kCutoff, (i % 100) / 100.0, true);
    plug.SendParameterValueFromAPI(kResonance, 0.7, true);
  }
  plug.SendParameterValueFromAPI(kCutoff, 0.2, true);
  plug.LeaveAudioContext();
  plug.OnTimer();
  ASSERT_EQ(plug.mEditorValues.size(), 2u);
  EXPECT_EQ(plug.mEditorValues[0].idx, kCutoff);
  EXPECT_EQ(plug.mEditorValues[0].value, 0.2);
  EXPECT_EQ(plug.mEditorValues[1].idx, kResonance);
  EXPECT_EQ(plug.mEditorValues[1].value, 0.7);
  // A second tick with nothing new sends nothing.
  plug.OnTimer();
  EXPECT_EQ(plug.mEditorValues.size(), 2u) << "delivered values do not come again";
}

TEST(APIBase, AudioContextIsExclusive)
{
  TestPlug plug;
  ASSERT_TRUE(plug.TryEnterAudioContext());
  bool otherGotIn = true;
  bool otherSeesItself = true;
  std::thread other(
      [&]
      {
        // The main thread still holds the context, so this attempt fails, and InAudioContext is
        // false for a thread that does not hold it.
        otherGotIn = plug.TryEnterAudioContext();
        otherSeesItself = plug.InAudioContext();
        plug.LeaveAudioContext(); // not the owner: must change nothing
      });
  other.join();
  EXPECT_FALSE(otherGotIn);
  EXPECT_FALSE(otherSeesItself);
  EXPECT_TRUE(plug.InAudioContext());
  plug.LeaveAudioContext();
  EXPECT_FALSE(plug.InAudioContext());
}
