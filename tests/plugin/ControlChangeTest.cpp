// MIDI control changes 71, 74 and 111: queued on every channel, applied at their own samples in offset order.
#include <gtest/gtest.h>

#include <vector>

#include "DirectPlug.h"
#include "ReferenceChain.h"

namespace
{
using namespace qftest;

constexpr double kRate = 48000.0;

// One raw MIDI message with its sample offset within the block.
struct Midi
{
  int offset;
  uint8_t status, data1, data2;
};

TEST(ControlChanges, OnlyTheThreeControllersAreQueuedOnEveryChannel)
{
  DirectPlug plug;
  // 0xB0 | ch is a control change on channel ch. 16 channels × 3 controllers = 48 records.
  for (uint8_t ch = 0; ch < 16; ++ch)
    for (uint8_t cc : {71, 74, 111})
      plug.Midi(0, static_cast<uint8_t>(0xB0 | ch), cc, 64);
  EXPECT_EQ(plug.QueuedControlChanges(), 48u);

  // Other controllers on control-change statuses, plus note on, note off, pitch bend, program
  // change, poly and channel pressure carrying 71, 74 or 111 as their first data byte. None of
  // these may queue.
  const std::vector<Midi> others = {
      {0, 0xB0, 7, 64}, {0, 0xB3, 70, 64}, {0, 0xBF, 112, 1}, {0, 0x90, 74, 100}, {0, 0x80, 71, 0},
      {0, 0xE0, 0, 64}, {0, 0xC0, 111, 0}, {0, 0xA0, 74, 5},  {0, 0xD0, 111, 0},
  };
  for (const Midi& m : others)
    plug.Midi(m.offset, m.status, m.data1, m.data2);
  EXPECT_EQ(plug.QueuedControlChanges(), 48u);
}

// A full ring keeps the newest control change of each controller beside it: the block applies them after
// the ring's records, at their own samples.
TEST(ControlChanges, RingTakes128AndKeepsTheNewestOfEachControllerBesideIt)
{
  DirectPlug plug;
  // Offsets 0 to 127 fill the 128-slot ring, the last record setting resonance to 127 / 127.
  for (int i = 0; i < 128; ++i)
    plug.Midi(i, 0xB0, 71, static_cast<uint8_t>(i));
  EXPECT_EQ(plug.QueuedControlChanges(), 128u);
  plug.Midi(150, 0xB0, 74, 0);
  plug.Midi(200, 0xB0, 71, 5);
  // The ring is full, so these are not counted. Only the newest of each controller is kept beside
  // it: 74 at value 0, and 71 at value 6 replacing value 5.
  plug.Midi(201, 0xB0, 71, 6);
  EXPECT_EQ(plug.QueuedControlChanges(), 128u);

  Block block(256);
  plug.Process(block, 256);
  EXPECT_EQ(plug.QueuedControlChanges(), 0u);
  // The side records apply after the ring's, so resonance ends at 6 / 127 instead of the ring's
  // last 127 / 127, and the cutoff at 10 Hz.
  EXPECT_EQ(plug->mResonanceTarget, 6 / 127.0);
  EXPECT_EQ(plug->mCutoffTarget, 10.0);

  // Nothing of the burst is left for the next block.
  plug.Midi(0, 0xB0, 71, 9);
  EXPECT_EQ(plug.QueuedControlChanges(), 1u);
  plug.Process(block, 256);
  EXPECT_EQ(plug->mResonanceTarget, 9 / 127.0);
  EXPECT_EQ(plug->mCutoffTarget, 10.0);
}

TEST(ControlChanges, NegativeOffsetIsQueuedAsZero)
{
  DirectPlug plug;
  plug.Midi(-5, 0xB2, 74, 127);
  ASSERT_EQ(plug.QueuedControlChanges(), 1u);
  // Reads the raw slot at the current read index to see what was actually stored.
  const auto* slots = static_cast<const PendingMidiCC*>(plug->mMidiRing.Get());
  const PendingMidiCC& rec = slots[plug->mMidiRead.load()];
  EXPECT_EQ(rec.cc, 74);
  EXPECT_EQ(rec.offset, 0);
  // The stored value is normalised: 127 / 127 = 1.0.
  EXPECT_EQ(rec.value, 1.0);
}

TEST(ControlChanges, ControllerValuesMapToShapesAndTargets)
{
  struct Case
  {
    uint8_t cc, data;
    int shape;        // -1: shape not checked
    double cutoff;    // 0: not checked
    double resonance; // -1: not checked
  };
  // Controller 111 splits at 43 and 85: values 0–42 give shape 0, 43–84 shape 1, 85–127 shape 2.
  // Controller 74 maps value to 10 + 17990 × value / 127 Hz, so 64 gives about 9075.9 Hz.
  // Controller 71 maps value to value / 127.
  const std::vector<Case> cases = {
      {111, 0, 0, 0, -1},    {111, 42, 0, 0, -1},      {111, 43, 1, 0, -1},
      {111, 84, 1, 0, -1},   {111, 85, 2, 0, -1},      {111, 127, 2, 0, -1},
      {74, 0, -1, 10.0, -1}, {74, 127, -1, 18000, -1}, {74, 64, -1, 10.0 + 17990.0 * (64 / 127.0), -1},
      {71, 127, -1, 0, 1.0}, {71, 0, -1, 0, 0.0},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(std::to_string(c.cc) + " data " + std::to_string(c.data));
    DirectPlug plug;
    plug->mShape = 1; // so that data giving 0 shows
    plug->mPendingShape.store(1);
    // 0xB5 sends on channel 5, showing that channels other than 0 apply as well.
    plug.Midi(0, 0xB5, c.cc, c.data);
    Block block(8);
    plug.Process(block, 8);
    if (c.shape >= 0)
    {
      EXPECT_EQ(plug->mShape, c.shape);
      EXPECT_EQ(plug->mPendingShape.load(), c.shape);
      EXPECT_EQ(plug->GetParam(kParamFilterShape)->Value(), c.shape);
    }
    if (c.cutoff > 0)
    {
      EXPECT_EQ(plug->mCutoffTarget, c.cutoff);
      EXPECT_EQ(plug->mPendingCutoff.load(), c.cutoff);
      EXPECT_EQ(plug->mCutoffRamp.mTarget, c.cutoff);
      EXPECT_EQ(plug->GetParam(kParamCutoff)->Value(), c.cutoff)
          << "the parameter holds what the filter uses";
    }
    if (c.resonance >= 0)
    {
      EXPECT_EQ(plug->mResonanceTarget, c.resonance);
      EXPECT_EQ(plug->mPendingResonance.load(), c.resonance);
      EXPECT_EQ(plug->GetParam(kParamResonance)->Value(), c.resonance);
    }
  }
}

// Each record applies before its own sample is filtered, in offset order whatever the arrival order; a new
// cutoff or resonance target reaches the filters from the following sample.
TEST(ControlChanges, ApplyAtTheirOwnSamplesInOffsetOrder)
{
  struct Case
  {
    const char* name;
    int frames;
    std::vector<Midi> midi;
    std::vector<RefEvent> expected;
  };
  // Arrival order 5, 5, 3 applies the record at 3 first, then the two at 5 in arrival order; value
  // 50 falls in the shape 1 range. An offset past the block lands on its last sample, 63. In the
  // one-frame block, offsets 9 and 4 both land on sample 0 but still apply shape first.
  const std::vector<Case> cases = {
      {"offsets 5, 5, 3",
       32,
       {{5, 0xB0, 111, 50}, {5, 0xB1, 74, 20}, {3, 0xB0, 111, 127}},
       {{3, RefEvent::kShape, 2},
        {5, RefEvent::kShape, 1},
        {5, RefEvent::kCutoff, 10.0 + 17990.0 * (20 / 127.0)}}},
      {"shape 2 at sample 10", 64, {{10, 0xB0, 111, 127}}, {{10, RefEvent::kShape, 2}}},
      {"offset past the block", 64, {{1000, 0xB0, 111, 127}}, {{63, RefEvent::kShape, 2}}},
      {"one-frame block",
       1,
       {{9, 0xB0, 71, 127}, {4, 0xB0, 111, 43}},
       {{0, RefEvent::kShape, 1}, {0, RefEvent::kResonance, 1.0}}},
      {"resonance and cutoff mid-block",
       128,
       {{40, 0xB0, 71, 127}, {90, 0xB0, 74, 0}, {100, 0xB0, 74, 127}},
       {{40, RefEvent::kResonance, 1.0}, {90, RefEvent::kCutoff, 10.0}, {100, RefEvent::kCutoff, 18000.0}}},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    DirectPlug plug(kRate, static_cast<uint32_t>(c.frames));
    // Limiter off, so the comparison isolates the filter path.
    plug.SetParam(kParamBrickwallLimit, 0);
    ReferenceChain ref(kRate, 0, 18000.0, 0.35);
    for (const Midi& m : c.midi)
      plug.Midi(m.offset, m.status, m.data1, m.data2);
    Block block(c.frames);
    block.in[0] = Noise(c.frames, 0.6, 21);
    block.in[1] = Noise(c.frames, 0.6, 22);
    std::vector<double> expected[2] = {std::vector<double>(c.frames), std::vector<double>(c.frames)};
    ref.Run(block.in[0].data(), block.in[1].data(), expected[0].data(), expected[1].data(), c.frames,
            c.expected);
    plug.Process(block, c.frames);
    EXPECT_EQ(block.out[0], expected[0]);
    EXPECT_EQ(block.out[1], expected[1]);

    // And the block after: the ramps go on the same way.
    Block next(c.frames);
    next.in[0] = Noise(c.frames, 0.6, 23);
    next.in[1] = Noise(c.frames, 0.6, 24);
    // A block with no events: the ramps started above must continue identically in plug and
    // reference.
    ref.Run(next.in[0].data(), next.in[1].data(), expected[0].data(), expected[1].data(), c.frames);
    plug.Process(next, c.frames);
    EXPECT_EQ(next.out[0], expected[0]);
    EXPECT_EQ(next.out[1], expected[1]);
  }
}

TEST(ControlChanges, SamplesBeforeAMidBlockShapeSwitchAreLadderOnly)
{
  constexpr int kFrames = 64;
  DirectPlug plug(kRate, kFrames);
  plug.SetParam(kParamBrickwallLimit, 0);
  plug.Midi(10, 0xB0, 111, 127);
  Block block(kFrames);
  block.in[0] = Noise(kFrames, 0.6, 31);
  block.in[1] = Noise(kFrames, 0.6, 32);
  plug.Process(block, kFrames);

  // Rebuilds the chain by hand: a ladder at 18000 Hz and resonance 0.35, and a high-pass at 0.75 ×
  // 18000 Hz.
  MoogLadder ladder;
  ladder.Reset(kRate);
  ladder.SetFreq(18000.0);
  ladder.SetResonance(0.35);
  HPF highPass;
  highPass.Reset(kRate);
  highPass.SetFreq(0.75 * 18000.0);
  for (int i = 0; i < kFrames; ++i)
  {
    const double l = ladder.Process(block.in[0][i]);
    // Before sample 10 the output is the ladder alone. From sample 10 the shape-2 path takes over:
    // the high-passed ladder times 8, with a high-pass that sees its first sample only there.
    const double expected = i < 10 ? l : highPass.Process(l) * 8.0;
    ASSERT_EQ(block.out[0][i], expected) << "sample " << i;
  }
}
} // namespace
