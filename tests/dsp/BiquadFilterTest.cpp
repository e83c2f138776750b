/*
 * Checks the biquad filter family: the coefficients each kind holds when made, that CalcCoeffs,
 * Reset, SetFreq and SetQ recompute them under their rules, and that Process keeps silence off
 * zero and out of subnormals. Kinds come either from MakeFilter, which returns a heap object
 * released through a base pointer, or from the LPF, HPF and BPF constructors, and both routes must
 * agree. Parameterised suites run each check over all three kinds, and a second suite compares
 * settled sine gains against the expected response around the corner frequency.
 */
#include "dsp/BiquadFilter.h"

#include "SignalHelpers.h"

#include <gtest/gtest.h>

#include <ostream>

#include <cmath>
#include <limits>
#include <memory>
#include <type_traits>

// Make wraps MakeFilter's result in unique_ptr<BiquadFilter>, which deletes derived kinds through
// the base and so needs the virtual destructor.
static_assert(std::has_virtual_destructor<BiquadFilter>::value, "released through the base");
static_assert(sizeof(EBQFilterType) == 4, "32-bit kind");
// The kinds hold nothing beyond the base fields, so reading fields through a BiquadFilter
// reference covers all of a kind's state.
static_assert(sizeof(HPF) == sizeof(BiquadFilter), "the kinds add no fields");

namespace
{
struct Coeffs
{
  double a1, a2, b0, b1, b2;
};

struct KindCase
{
  EBQFilterType type;
  Coeffs fresh;
};

void PrintTo(const KindCase& c, std::ostream* os)
{
  *os << "kind " << static_cast<int>(c.type);
}

// Coefficients at the made defaults of 44100 Hz, 1 Hz and Q 1/sqrt(2); the three kinds share a1
// and a2, so only the b terms set them apart.
const KindCase kKinds[] = {
    {kLPF,
     {-1.9997985087109689, 0.9997985290082941, 5.0743312739074555e-09, 1.0148662547814911e-08,
      5.0743312739074555e-09}},
    {kHPF,
     {-1.9997985087109689, 0.9997985290082941, 0.9998992594298157, -1.9997985188596314, 0.9998992594298157}},
    {kBPF, {-1.9997985087109689, 0.9997985290082941, 7.12307522237735e-05, 0.0, -7.12307522237735e-05}},
};

// Compares with exact equality, so expected values must come from the same double arithmetic
// rather than a tolerance.
void ExpectCoeffs(const BiquadFilter& f, const Coeffs& c)
{
  EXPECT_EQ(f.mA1, c.a1);
  EXPECT_EQ(f.mA2, c.a2);
  EXPECT_EQ(f.mB0, c.b0);
  EXPECT_EQ(f.mB1, c.b1);
  EXPECT_EQ(f.mB2, c.b2);
}

std::unique_ptr<BiquadFilter> Make(EBQFilterType type)
{
  return std::unique_ptr<BiquadFilter>(BiquadFilter::MakeFilter(type));
}
} // namespace

class BiquadKind : public testing::TestWithParam<KindCase>
{
};

TEST_P(BiquadKind, MadeFilterIsReadyWithFreshCoefficients)
{
  const KindCase& k = GetParam();
  const auto f = Make(k.type);
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(f->mType, k.type);
  EXPECT_EQ(f->mSampleRate, 44100.0);
  EXPECT_EQ(f->mFreq, 1.0);
  EXPECT_EQ(f->mQ, 0.7071067811865475);
  EXPECT_EQ(f->mQ, 1.0 / std::sqrt(2.0));
  EXPECT_EQ(f->mA0, 0.0);
  ExpectCoeffs(*f, k.fresh);
  EXPECT_EQ(f->mX1, 0.0);
  EXPECT_EQ(f->mX2, 0.0);
  EXPECT_EQ(f->mY1, 0.0);
  EXPECT_EQ(f->mY2, 0.0);
}

TEST_P(BiquadKind, CalcCoeffsReproducesFreshValues)
{
  const KindCase& k = GetParam();
  const auto f = Make(k.type);
  // Poisons every coefficient so only a full recompute can restore the table values.
  f->mA1 = f->mA2 = f->mB0 = f->mB1 = f->mB2 = -7.0;
  f->CalcCoeffs();
  ExpectCoeffs(*f, k.fresh);
}

TEST_P(BiquadKind, ResetKeepsParametersRecomputesThenClears)
{
  const KindCase& k = GetParam();
  const auto f = Make(k.type);
  f->SetFreq(2000.0);
  f->SetQ(2.0);
  dsptest::Noise noise;
  for (int i = 0; i < 50; ++i)
    f->Process(noise.Next());
  f->Reset(48000.0);
  EXPECT_EQ(f->mFreq, 2000.0);
  EXPECT_EQ(f->mQ, 2.0);
  EXPECT_EQ(f->mSampleRate, 48000.0);
  EXPECT_EQ(f->mX1, 0.0);
  EXPECT_EQ(f->mX2, 0.0);
  EXPECT_EQ(f->mY1, 0.0);
  EXPECT_EQ(f->mY2, 0.0);

  // The reference filter is set to 48000 Hz by writing the rate field, then tuned through SetQ and
  // SetFreq without Reset; equal coefficients show Reset recomputes from the kept frequency and Q
  // at the new rate.
  const auto g = Make(k.type);
  g->mSampleRate = 48000.0;
  g->SetQ(2.0);
  g->SetFreq(2000.0);
  ExpectCoeffs(*f, {g->mA1, g->mA2, g->mB0, g->mB1, g->mB2});
}

TEST_P(BiquadKind, SilenceSettlesAtPositiveTinyConstant)
{
  const auto f = Make(GetParam().type);
  f->Reset(44100.0);
  f->SetFreq(1000.0);
  dsptest::Noise noise;
  for (int i = 0; i < 200; ++i)
    f->Process(noise.Next());
  double y = 0.0;
  // After the noise dies away, every output stays nonzero and normal, and the last settles on
  // exactly 1e-10, so silence never sinks into subnormal values, which are slow on many
  // processors.
  for (int i = 0; i < 44100; ++i)
  {
    y = f->Process(0.0);
    ASSERT_NE(y, 0.0);
    ASSERT_NE(std::fpclassify(y), FP_SUBNORMAL);
  }
  EXPECT_EQ(y, 1e-10);
}

TEST_P(BiquadKind, ClearZeroesHistoryOnly)
{
  const auto f = Make(GetParam().type);
  f->SetFreq(500.0);
  for (int i = 0; i < 10; ++i)
    f->Process(0.5);
  // Clear must leave the coefficients and frequency as they were while zeroing the history; mX1
  // and mY2 are checked as its ends.
  const Coeffs before{f->mA1, f->mA2, f->mB0, f->mB1, f->mB2};
  f->Clear();
  EXPECT_EQ(f->mX1, 0.0);
  EXPECT_EQ(f->mY2, 0.0);
  EXPECT_EQ(f->mFreq, 500.0);
  ExpectCoeffs(*f, before);
}

INSTANTIATE_TEST_SUITE_P(AllKinds, BiquadKind, testing::ValuesIn(kKinds),
                         [](const testing::TestParamInfo<KindCase>& info) {
                           return info.param.type == kLPF ? "LPF" : info.param.type == kHPF ? "HPF" : "BPF";
                         });

TEST(BiquadFilter, ConstructedKindsEqualMadeOnes)
{
  const LPF lpf;
  const HPF hpf;
  const BPF bpf;
  ExpectCoeffs(lpf, kKinds[0].fresh);
  ExpectCoeffs(hpf, kKinds[1].fresh);
  ExpectCoeffs(bpf, kKinds[2].fresh);
  EXPECT_EQ(hpf.mType, kHPF);
  EXPECT_EQ(static_cast<int>(hpf.mType), 1);
}

TEST(BiquadFilter, MakeFilterRefusesUnknownKind)
{
  EXPECT_EQ(BiquadFilter::MakeFilter(static_cast<EBQFilterType>(3)), nullptr);
  EXPECT_EQ(BiquadFilter::MakeFilter(static_cast<EBQFilterType>(-1)), nullptr);
}

TEST(BiquadFilter, SetFreqFloorsAtOneHertzAndSkipsUnchangedValue)
{
  HPF f;
  // 0.5 Hz is raised to the 1 Hz floor, which is also the made default, so the coefficients match
  // the fresh HPF row.
  f.SetFreq(0.5);
  EXPECT_EQ(f.mFreq, 1.0);
  ExpectCoeffs(f, kKinds[1].fresh);

  f.SetFreq(800.0);
  // The poisoned b0 surviving a repeat of the same frequency shows SetFreq skips the recompute for
  // an unchanged value.
  f.mB0 = -7.0;
  f.SetFreq(800.0);
  EXPECT_EQ(f.mB0, -7.0);
}

TEST(BiquadFilter, SetFreqComparesBeforeTheFloor)
{
  // 0.5 differs from the stored 1.0, so it recomputes, and lands on 1.0 again.
  HPF f;
  f.mB0 = -7.0;
  f.SetFreq(0.5);
  EXPECT_EQ(f.mB0, kKinds[1].fresh.b0);
}

TEST(BiquadFilter, SetQFloorsAndAlwaysRecomputes)
{
  LPF f;
  f.SetQ(0.0);
  EXPECT_EQ(f.mQ, 0.001);
  f.SetQ(-3.0);
  EXPECT_EQ(f.mQ, 0.001);

  // Unlike SetFreq, a repeated Q still recomputes and overwrites the poisoned b0.
  f.SetQ(BiquadFilter::kDefaultQ);
  f.mB0 = -7.0;
  f.SetQ(BiquadFilter::kDefaultQ);
  ExpectCoeffs(f, kKinds[0].fresh);
}

TEST(BiquadFilter, SmallNegativeOutputsBecomePositiveTiny)
{
  HPF f;
  // With empty history the output is b0 times the input: 0 and the tiny -1e-12 both come out as
  // 1e-10, while -0.5 is large enough to pass unchanged as -0.5 * b0.
  EXPECT_EQ(f.Process(0.0), 1e-10);
  f.Clear();
  EXPECT_EQ(f.Process(-1e-12), 1e-10);
  f.Clear();
  EXPECT_EQ(f.Process(-0.5), -0.5 * kKinds[1].fresh.b0);
}

TEST(BiquadFilter, NaNOutputIsNotReplaced)
{
  LPF f;
  EXPECT_TRUE(std::isnan(f.Process(std::numeric_limits<double>::quiet_NaN())));
}

struct ResponseCase
{
  const char* name;
  EBQFilterType type;
  double corner;
  double signal;
  double gain;
  double tolerance;
};

void PrintTo(const ResponseCase& c, std::ostream* os)
{
  *os << c.name;
}

class BiquadResponse : public testing::TestWithParam<ResponseCase>
{
};

TEST_P(BiquadResponse, SineGain)
{
  const ResponseCase& c = GetParam();
  const auto f = Make(c.type);
  f->Reset(44100.0);
  f->SetFreq(c.corner);
  const double gain =
      dsptest::SettledSineGain([&](double x) { return f->Process(x); }, c.signal, 44100.0, 44100);
  EXPECT_NEAR(gain, c.gain, c.tolerance);
}

INSTANTIATE_TEST_SUITE_P(Cookbook, BiquadResponse,
                         testing::Values(
                             // Band-pass with constant skirt gain: the peak gain is Q.
                             ResponseCase{"BandPassPeakIsQ", kBPF, 1000.0, 1000.0, 0.7071067811865476, 1e-4},
                             ResponseCase{"BandPassSkirt", kBPF, 1000.0, 10000.0, 0.0, 0.1},
                             // At the corner a Butterworth low- or high-pass passes 1/sqrt(2).
                             ResponseCase{"LowPassCorner", kLPF, 1000.0, 1000.0, 0.7071067811865476, 1e-4},
                             ResponseCase{"HighPassCorner", kHPF, 1000.0, 1000.0, 0.7071067811865476, 1e-4},
                             ResponseCase{"LowPassPassBand", kLPF, 1000.0, 50.0, 1.0, 1e-3},
                             ResponseCase{"HighPassPassBand", kHPF, 100.0, 5000.0, 1.0, 1e-3},
                             ResponseCase{"LowPassStopBand", kLPF, 1000.0, 10000.0, 0.01, 0.01},
                             ResponseCase{"HighPassStopBand", kHPF, 5000.0, 100.0, 0.0, 1e-3}),
                         [](const testing::TestParamInfo<ResponseCase>& info) { return info.param.name; });

TEST(BiquadFilter, HighPassBlocksConstant)
{
  HPF f;
  f.Reset(44100.0);
  f.SetFreq(250.0);
  double y = 0.0;
  // A constant input is DC, so the settled high-pass output falls below 1e-9 even with the 1e-10
  // floor included.
  for (int i = 0; i < 44100; ++i)
    y = f.Process(1.0);
  EXPECT_LT(std::fabs(y), 1e-9);
}

TEST(BiquadFilter, CopyTuningTakesParametersAndCoefficientsButNotHistory)
{
  HPF source;
  source.Reset(48000.0);
  source.SetQ(2.0);
  source.SetFreq(700.0);
  HPF copy;
  copy.Reset(44100.0);
  for (double x : {0.5, -0.25, 0.125})
    copy.Process(x);
  // Snapshot of the history after three samples; CopyTuning must leave mX1 to mY2 exactly as here.
  const HPF before = copy;
  copy.CopyTuning(source);
  // Member pointers walk the fields by name, covering the rate, the parameters and all six
  // coefficients.
  for (auto field : {&HPF::mSampleRate, &HPF::mFreq, &HPF::mQ, &HPF::mA0, &HPF::mA1, &HPF::mA2, &HPF::mB0,
                     &HPF::mB1, &HPF::mB2})
    EXPECT_EQ(copy.*field, source.*field);
  for (auto field : {&HPF::mX1, &HPF::mX2, &HPF::mY1, &HPF::mY2})
    EXPECT_EQ(copy.*field, before.*field);
}
