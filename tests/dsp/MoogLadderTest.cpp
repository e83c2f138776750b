/*
 * Tests a four-stage resonant ladder low-pass whose coefficients are derived from cutoff,
 * resonance and sample rate. The static asserts fix the object at seventeen doubles in a set order
 * with no vtable, so tests can copy it by value and compare whole objects with memcmp. The tuning
 * tests check the coefficient fields against worked values, the resonance-dependent clamp on the
 * effective cutoff, and the skipping of unchanged setter values. The processing tests check the
 * settled level, the small offset left under silence, self-oscillation and low-pass gain.
 * SetFreqAndResonance and CopyTuning are each required to match SetFreq followed by SetResonance,
 * bit for bit.
 */
#include "dsp/MoogLadder.h"

#include "SignalHelpers.h"

#include <gtest/gtest.h>

#include <ostream>

#include <cmath>
#include <cstddef>
#include <cstring>
#include <limits>
#include <type_traits>

// Copies such as `const MoogLadder before = f` and the byte comparison in SameBits below both
// depend on these size, layout and copyability checks.
static_assert(sizeof(MoogLadder) == 17 * sizeof(double), "the ladder is seventeen doubles");
static_assert(std::is_standard_layout<MoogLadder>::value && !std::is_polymorphic<MoogLadder>::value, "");
static_assert(std::is_trivially_copyable<MoogLadder>::value, "held by value and copied freely");
static_assert(offsetof(MoogLadder, mStage) == 3 * sizeof(double), "field order");
static_assert(offsetof(MoogLadder, mStageTanh) == 9 * sizeof(double), "field order");
static_assert(offsetof(MoogLadder, mTune) == 16 * sizeof(double), "field order");

namespace
{
void ExpectZeroState(const MoogLadder& f)
{
  for (double s : f.mStage)
    EXPECT_EQ(s, 0.0);
  for (double t : f.mStageTanh)
    EXPECT_EQ(t, 0.0);
  EXPECT_EQ(f.mLastStage3, 0.0);
  EXPECT_EQ(f.mOutput, 0.0);
}

MoogLadder Tuned(double sampleRate, double cutoff, double resonance)
{
  MoogLadder f;
  f.Reset(sampleRate);
  f.SetFreq(cutoff);
  f.SetResonance(resonance);
  return f;
}
} // namespace

TEST(MoogLadder, ConstructedForOneHertzResonanceOneAt44100)
{
  const MoogLadder f;
  EXPECT_EQ(f.mCutoff, 1.0);
  EXPECT_EQ(f.mResonance, 1.0);
  EXPECT_EQ(f.mSampleRate, 44100.0);
  ExpectZeroState(f);
  // With cutoff 1 Hz, mFn is 1/44100 and mFc is 2/44100, so the constructor already holds fully
  // computed coefficients.
  EXPECT_EQ(f.mFc, 4.5351473922902495e-05);
  EXPECT_EQ(f.mFn, 2.2675736961451248e-05);
  EXPECT_EQ(f.mFcr, 0.9987705679127215);
  EXPECT_EQ(f.mResQuad, 3.9875339177285185);
  EXPECT_EQ(f.mTune, 5.691622746066827);
}

struct LadderCoeffCase
{
  double sampleRate;
  double cutoff;
  double resonance;
  double fn;
  double fcr;
  double resQuad;
  double tune;
};

void PrintTo(const LadderCoeffCase& c, std::ostream* os)
{
  *os << c.cutoff << " Hz, resonance " << c.resonance << " at " << c.sampleRate;
}

class MoogLadderCoeffs : public testing::TestWithParam<LadderCoeffCase>
{
};

TEST_P(MoogLadderCoeffs, MatchBitForBit)
{
  const LadderCoeffCase& c = GetParam();
  const MoogLadder f = Tuned(c.sampleRate, c.cutoff, c.resonance);
  EXPECT_EQ(f.mFn, c.fn);
  // mFc is always checked as exactly mFn + mFn.
  EXPECT_EQ(f.mFc, c.fn + c.fn);
  EXPECT_EQ(f.mFcr, c.fcr);
  EXPECT_EQ(f.mResQuad, c.resQuad);
  EXPECT_EQ(f.mTune, c.tune);
  EXPECT_EQ(f.mCutoff, c.cutoff);
}

INSTANTIATE_TEST_SUITE_P(WorkedValues, MoogLadderCoeffs,
                         testing::Values(
                             // The plug-in's defaults: the cutoff is clamped to a quarter of the rate.
                             LadderCoeffCase{44100.0, 18000.0, 0.35, 0.25, 1.0323, 1.30641,
                                             32096.178268615367},
                             LadderCoeffCase{44100.0, 1000.0, 1.0, 1000.0 / 44100.0, 0.9705607237944223,
                                             4.288765253160977, 5165.858517432093},
                             LadderCoeffCase{44100.0, 1.0, 1.0, 2.2675736961451248e-05, 0.9987705679127215,
                                             3.9875339177285185, 5.691622746066827}));

struct ClampCase
{
  double resonance;
  double cutoff;
  double expectedFn;
};

void PrintTo(const ClampCase& c, std::ostream* os)
{
  *os << c.cutoff << " Hz, resonance " << c.resonance;
}

class MoogLadderClamp : public testing::TestWithParam<ClampCase>
{
};

TEST_P(MoogLadderClamp, LimitsEffectiveCutoffButKeepsRequestedOne)
{
  const ClampCase& c = GetParam();
  const MoogLadder f = Tuned(44100.0, c.cutoff, c.resonance);
  EXPECT_EQ(f.mFn, c.expectedFn);
  EXPECT_EQ(f.mCutoff, c.cutoff);
}

INSTANTIATE_TEST_SUITE_P(ByResonance, MoogLadderClamp,
                         testing::Values(ClampCase{0.35, 18000.0, 0.25}, ClampCase{0.25, 12000.0, 0.25},
                                         ClampCase{1.0, 10000.0, 10000.0 / 44100.0},
                                         ClampCase{0.1, 20000.0, 0.4}, ClampCase{0.2, 20000.0, 0.5 - 0.2},
                                         ClampCase{0.1, 15000.0, 15000.0 / 44100.0},
                                         // No feedback, no limit at all.
                                         ClampCase{0.0, 20000.0, 20000.0 / 44100.0},
                                         ClampCase{0.0, 40000.0, 40000.0 / 44100.0},
                                         // A NaN resonance is not 0 and not below 0.25.
                                         ClampCase{std::numeric_limits<double>::quiet_NaN(), 18000.0, 0.25}));

TEST(MoogLadder, LoweringResonanceToZeroReleasesStoredCutoff)
{
  MoogLadder f = Tuned(44100.0, 18000.0, 0.35);
  ASSERT_EQ(f.mFn, 0.25);
  // The requested cutoff stays in mCutoff, so dropping resonance to 0 recomputes mFn from it
  // without the clamp, and the feedback term mResQuad becomes 0.
  f.SetResonance(0.0);
  EXPECT_EQ(f.mFn, 18000.0 / 44100.0);
  EXPECT_EQ(f.mResQuad, 0.0);
}

TEST(MoogLadder, SettersSkipUnchangedValues)
{
  MoogLadder f = Tuned(44100.0, 1000.0, 0.5);
  // A marker in a coefficient shows whether anything was recomputed.
  f.mTune = -1.0;
  f.SetFreq(1000.0);
  f.SetResonance(0.5);
  EXPECT_EQ(f.mTune, -1.0);

  f.SetFreq(2000.0);
  EXPECT_EQ(f.mTune, Tuned(44100.0, 2000.0, 0.5).mTune);
}

TEST(MoogLadder, NaNCutoffAlwaysRecomputes)
{
  MoogLadder f;
  const double nan = std::numeric_limits<double>::quiet_NaN();
  f.SetFreq(nan);
  f.mTune = -1.0;
  // NaN never compares equal to itself, so the unchanged-value check fails, the coefficients are
  // recomputed, and mTune comes out NaN.
  f.SetFreq(nan);
  EXPECT_TRUE(std::isnan(f.mTune));
}

TEST(MoogLadder, RetuningKeepsState)
{
  MoogLadder f = Tuned(44100.0, 1000.0, 0.5);
  for (int i = 0; i < 100; ++i)
    f.Process(0.5);
  const MoogLadder before = f;
  f.SetFreq(3000.0);
  f.SetResonance(0.2);
  // Retuning changes only coefficients: the stage values and the output are left as they were.
  for (int i = 0; i < 4; ++i)
    EXPECT_EQ(f.mStage[i], before.mStage[i]);
  EXPECT_EQ(f.mOutput, before.mOutput);
}

TEST(MoogLadder, ResetTwiceGivesSameCoefficientsAndZeroState)
{
  MoogLadder f = Tuned(48000.0, 2500.0, 0.7);
  for (int i = 0; i < 100; ++i)
    f.Process(0.3);
  // Reset zeroes all state and recomputes from the stored cutoff and resonance. A second Reset
  // gives identical coefficients.
  f.Reset(48000.0);
  const MoogLadder once = f;
  f.Reset(48000.0);
  EXPECT_EQ(f.mFn, once.mFn);
  EXPECT_EQ(f.mFc, once.mFc);
  EXPECT_EQ(f.mFcr, once.mFcr);
  EXPECT_EQ(f.mResQuad, once.mResQuad);
  EXPECT_EQ(f.mTune, once.mTune);
  EXPECT_EQ(f.mCutoff, 2500.0);
  EXPECT_EQ(f.mResonance, 0.7);
  ExpectZeroState(f);
}

TEST(MoogLadder, ClearZeroesStateOnly)
{
  MoogLadder f = Tuned(44100.0, 1000.0, 0.5);
  for (int i = 0; i < 100; ++i)
    f.Process(0.3);
  const MoogLadder before = f;
  f.Clear();
  ExpectZeroState(f);
  EXPECT_EQ(f.mFn, before.mFn);
  EXPECT_EQ(f.mTune, before.mTune);
  EXPECT_EQ(f.mResQuad, before.mResQuad);
  EXPECT_EQ(f.mCutoff, before.mCutoff);
}

TEST(MoogLadder, FreshLadderNeedsNoReset)
{
  // The constructor's coefficients equal those Reset(44100) gives, so both ladders produce
  // identical output from the first sample.
  MoogLadder fresh;
  MoogLadder reset;
  reset.Reset(44100.0);
  dsptest::Noise noise;
  for (int i = 0; i < 1000; ++i)
  {
    const double x = noise.Next();
    ASSERT_EQ(fresh.Process(x), reset.Process(x)) << "sample " << i;
  }
}

TEST(MoogLadder, ProcessCPUSaveIsProcess)
{
  MoogLadder a = Tuned(44100.0, 3000.0, 0.8);
  MoogLadder b = a;
  dsptest::Noise noise;
  for (int i = 0; i < 1000; ++i)
  {
    const double x = (i % 7 == 0) ? 0.0 : noise.Next();
    // Every seventh input is an exact 0.0, so both paths must also agree on silent samples.
    ASSERT_EQ(a.Process(x), b.ProcessCPUSave(x)) << "sample " << i;
  }
}

struct ConstantCase
{
  double cutoff;
  double resonance;
  double input;
};

void PrintTo(const ConstantCase& c, std::ostream* os)
{
  *os << "input " << c.input << " at " << c.cutoff << " Hz, resonance " << c.resonance;
}

class MoogLadderConstantInput : public testing::TestWithParam<ConstantCase>
{
};

TEST_P(MoogLadderConstantInput, SettlesAtInputOverOnePlusFeedback)
{
  const ConstantCase& c = GetParam();
  MoogLadder f = Tuned(44100.0, c.cutoff, c.resonance);
  double y = 0.0;
  for (int i = 0; i < 44100; ++i)
    y = f.Process(c.input);
  // With feedback gain mResQuad, the loop's DC gain is 1 / (1 + mResQuad). The comparison uses a
  // relative tolerance of 1e-7 after one second.
  const double expected = c.input / (1.0 + f.mResQuad);
  EXPECT_NEAR(y, expected, std::fabs(expected) * 1e-7);
}

INSTANTIATE_TEST_SUITE_P(Cases, MoogLadderConstantInput,
                         testing::Values(ConstantCase{18000.0, 0.35, 1.0}, ConstantCase{18000.0, 0.35, -0.25},
                                         ConstantCase{1000.0, 0.0, 1.0}, ConstantCase{1000.0, 0.5, 0.7},
                                         ConstantCase{300.0, 0.9, -1.0}, ConstantCase{20000.0, 0.0, 0.5}));

TEST(MoogLadder, DefaultsSettleAtInputOver2Point30641)
{
  MoogLadder f = Tuned(44100.0, 18000.0, 0.35);
  double y = 0.0;
  for (int i = 0; i < 4410; ++i)
    y = f.Process(1.0);
  // The default mResQuad is 1.30641, so a unit step settles at 1/2.30641 ≈ 0.4336. A tenth of a
  // second is enough at this high cutoff.
  EXPECT_NEAR(y, 1.0 / 2.30641, 1e-9);
}

TEST(MoogLadder, SilenceSettlesAtTinyConstantWithoutDenormals)
{
  MoogLadder f = Tuned(44100.0, 1000.0, 0.5);
  for (int i = 0; i < 1000; ++i)
    f.Process(0.8);
  double y = 0.0;
  for (int i = 0; i < 88200; ++i)
  {
    // A zero input is handled as 1e-10, so the ladder settles at 1e-10 / (1 + mResQuad). No output
    // or stage ever becomes zero or subnormal.
    y = f.Process(0.0);
    ASSERT_NE(std::fpclassify(y), FP_SUBNORMAL);
    ASSERT_NE(y, 0.0);
    for (double s : f.mStage)
      ASSERT_NE(std::fpclassify(s), FP_SUBNORMAL);
  }
  EXPECT_NEAR(y, 1e-10 / (1.0 + f.mResQuad), 1e-17);
}

TEST(MoogLadder, NegativeZeroCountsAsSilence)
{
  MoogLadder a = Tuned(44100.0, 1000.0, 0.5);
  MoogLadder b = a;
  for (int i = 0; i < 10; ++i)
    EXPECT_EQ(a.Process(-0.0), b.Process(1e-10));
}

TEST(MoogLadder, SelfOscillatesAtFullResonance)
{
  MoogLadder f = Tuned(44100.0, 1000.0, 1.0);
  f.Process(1.0);
  // Peak magnitude per 0.1 s window: the ring after the impulse must not die away.
  double previousPeak = 0.0;
  for (int window = 0; window < 10; ++window)
  {
    double peak = 0.0;
    for (int i = 0; i < 4410; ++i)
      peak = std::fmax(peak, std::fabs(f.Process(0.0)));
    ASSERT_TRUE(std::isfinite(peak));
    if (window > 0)
    {
      // At resonance 1.0 the peak in each 0.1 s window may fall by at most 1%, and the last peak
      // must stay above 0.01, so the ring is sustained.
      EXPECT_GE(peak, previousPeak * 0.99) << "window " << window;
    }
    previousPeak = peak;
  }
  EXPECT_GT(previousPeak, 0.01);
}

TEST(MoogLadder, ModerateResonanceRingDecays)
{
  MoogLadder f = Tuned(44100.0, 1000.0, 0.5);
  f.Process(1.0);
  double y = 0.0;
  for (int i = 0; i < 44100; ++i)
    y = f.Process(0.0);
  // At resonance 0.5, one second after the impulse the output has decayed all the way to the
  // silence level.
  EXPECT_NEAR(y, 1e-10 / (1.0 + f.mResQuad), 1e-15);
}

TEST(MoogLadder, ZeroCutoffHoldsStages)
{
  MoogLadder f = Tuned(44100.0, 1000.0, 0.0);
  for (int i = 0; i < 100; ++i)
    f.Process(0.5);
  f.SetFreq(0.0);
  // A zero cutoff gives mTune 0, so the stages stop moving and the output stays at the held
  // mStage[3] whatever the input.
  EXPECT_EQ(f.mTune, 0.0);
  const double held = f.mStage[3];
  double y = 0.0;
  for (int i = 0; i < 3; ++i)
    y = f.Process(1.0);
  EXPECT_EQ(f.mStage[3], held);
  EXPECT_EQ(y, held);
}

TEST(MoogLadder, LowPassesASine)
{
  // No feedback: a 100 Hz sine passes almost unchanged, a 10 kHz sine is strongly attenuated by a 1 kHz
  // cutoff.
  MoogLadder f = Tuned(44100.0, 1000.0, 0.0);
  const double pass = dsptest::SettledSineGain([&](double x) { return f.Process(x); }, 100.0, 44100.0, 4410);
  f.Clear();
  const double stop =
      dsptest::SettledSineGain([&](double x) { return f.Process(x); }, 10000.0, 44100.0, 4410);
  // A four-pole low-pass at 1 kHz with no feedback passes a 100 Hz sine at about 0.98 of its
  // amplitude.
  EXPECT_NEAR(pass, 0.98, 0.005);
  EXPECT_LT(stop, 1e-3);
}

namespace
{
struct TuningStep
{
  const char* name;
  double fromCutoff, fromResonance;
  double toCutoff, toResonance;
};

void PrintTo(const TuningStep& s, std::ostream* os)
{
  *os << s.name;
}

bool SameBits(const MoogLadder& a, const MoogLadder& b)
{
  // memcmp compares every coefficient and state field and tells -0.0 apart from 0.0. It relies on
  // the layout asserts at the top.
  return std::memcmp(&a, &b, sizeof(MoogLadder)) == 0;
}

// A ladder at 48 kHz with some state, so that a change of the state would show.
MoogLadder Played(double cutoff, double resonance)
{
  MoogLadder f = Tuned(48000.0, cutoff, resonance);
  dsptest::Noise noise;
  for (int i = 0; i < 64; ++i)
    f.Process(0.8 * noise.Next());
  return f;
}

const double kNaN = std::numeric_limits<double>::quiet_NaN();

// In the "zero cutoff changes sign" step, -0.0 compares equal to 0.0, so both paths treat the
// cutoff as unchanged. In the "NaN cutoff" step, NaN compares unequal to itself, so both paths
// recompute.
const TuningStep kTuningSteps[] = {
    {"cutoff only", 1000.0, 0.5, 1200.0, 0.5},
    {"resonance only", 1000.0, 0.5, 1000.0, 0.7},
    {"resonance only, cutoff held at the quarter-rate clamp", 18000.0, 0.35, 18000.0, 0.6},
    {"resonance moves the clamp", 18000.0, 0.1, 18000.0, 0.3},
    {"resonance 0 lifts the clamp", 18000.0, 0.35, 18000.0, 0.0},
    {"both", 500.0, 0.2, 7000.0, 0.9},
    {"nothing", 1000.0, 0.5, 1000.0, 0.5},
    {"zero cutoff changes sign", 0.0, 0.5, -0.0, 0.6},
    {"NaN cutoff", kNaN, 0.5, kNaN, 0.5},
};

class MoogLadderTuning : public testing::TestWithParam<TuningStep>
{
};
} // namespace

// Every field, coefficients and state, ends bit for bit as the two setters leave it.
TEST_P(MoogLadderTuning, BothAtOnceEqualsTheTwoSetters)
{
  const TuningStep& s = GetParam();
  MoogLadder expected = Played(s.fromCutoff, s.fromResonance);
  // actual starts as a copy of expected, so any difference afterwards comes from the setters
  // alone.
  MoogLadder actual = expected;
  expected.SetFreq(s.toCutoff);
  expected.SetResonance(s.toResonance);
  actual.SetFreqAndResonance(s.toCutoff, s.toResonance);
  EXPECT_TRUE(SameBits(actual, expected));
}

INSTANTIATE_TEST_SUITE_P(Steps, MoogLadderTuning, testing::ValuesIn(kTuningSteps));

TEST(MoogLadder, BothAtOnceComputesNothingForUnchangedValues)
{
  MoogLadder f = Tuned(48000.0, 1000.0, 0.5);
  f.mTune = -1.0;
  f.mResQuad = -1.0;
  // Both markers survive only if the combined setter recomputes neither the cutoff terms nor the
  // resonance terms.
  f.SetFreqAndResonance(1000.0, 0.5);
  EXPECT_EQ(f.mTune, -1.0);
  EXPECT_EQ(f.mResQuad, -1.0);
}

TEST(MoogLadder, CopyTuningTakesParametersAndCoefficientsButNotState)
{
  const MoogLadder source = Played(3000.0, 0.8);
  MoogLadder copy = Played(200.0, 0.1);
  copy.Process(0.3);
  const MoogLadder before = copy;
  copy.CopyTuning(source);
  MoogLadder expected = before;
  expected.SetFreq(3000.0);
  expected.SetResonance(0.8);
  // CopyTuning must equal applying the source's cutoff and resonance through the two setters,
  // while keeping the target's own played state.
  EXPECT_TRUE(SameBits(copy, expected));
}
