/*
 * Tests a first-order all-pass whose corner frequency sets an exponential coefficient and a gain.
 * It checks the worked coefficient values, and that Reset and SetFreq change the tuning but never
 * the state. It checks that the settled output keeps a sine's amplitude, inverts a constant, and
 * passes half-rate alternation unchanged. ProcessScaled runs one sample as if the frequency were
 * multiplied, without touching the stored coefficients.
 */
#include "dsp/OTAAllPass.h"

#include "SignalHelpers.h"

#include <gtest/gtest.h>

#include <ostream>

#include <cmath>
#include <cstring>
#include <type_traits>

// The object has eight doubles and is trivially copyable, so SameBits below compares the whole
// object, coefficients and state.
static_assert(sizeof(OTAAllPass) == 8 * sizeof(double) && std::is_trivially_copyable<OTAAllPass>::value, "");

namespace
{
OTAAllPass Tuned(double sampleRate, double freq)
{
  OTAAllPass a;
  a.Reset(sampleRate);
  a.SetFreq(freq);
  return a;
}

bool SameBits(const OTAAllPass& a, const OTAAllPass& b)
{
  return std::memcmp(&a, &b, sizeof(OTAAllPass)) == 0;
}
} // namespace

TEST(OTAAllPass, ConstructedUntuned)
{
  const OTAAllPass a;
  // The constructor stores 5000 Hz and 44100 Hz but computes no coefficients: mExpFactor, mExpArg
  // and mGain stay 0 until Reset.
  EXPECT_EQ(a.mFreq, 5000.0);
  EXPECT_EQ(a.mFeedbackGain, 0.0);
  EXPECT_EQ(a.mSampleRate, 44100.0);
  EXPECT_EQ(a.mExpFactor, 0.0);
  EXPECT_EQ(a.mState, 0.0);
  EXPECT_EQ(a.mOutput, 0.0);
  EXPECT_EQ(a.mExpArg, 0.0);
  EXPECT_EQ(a.mGain, 0.0);
}

TEST(OTAAllPass, UntunedPassesInput)
{
  OTAAllPass a;
  EXPECT_EQ(a.Process(0.3), 0.3);
  EXPECT_EQ(a.Process(-0.7), -0.7);
  // Untuned, the output equals the input, a zero input comes out as 1e-10, and mState stays at 0.
  EXPECT_EQ(a.Process(0.0), 1e-10);
  EXPECT_EQ(a.mState, 0.0);
}

TEST(OTAAllPass, WorkedCoefficients)
{
  OTAAllPass a;
  a.Reset(44100.0);
  EXPECT_EQ(a.mExpFactor, -6.283185307179586 / 44100.0);
  // mExpFactor is -2π / rate, and mExpArg is that times the stored frequency: -2π·5000/44100 ≈
  // -0.71238.
  EXPECT_EQ(a.mExpArg, -0.7123792865282977);
  EXPECT_EQ(a.mGain, 57321.46962650323);
}

TEST(OTAAllPass, ResetZeroChangesNothing)
{
  OTAAllPass a = Tuned(44100.0, 1200.0);
  a.Process(0.5);
  const OTAAllPass before = a;
  // A zero rate is ignored, so the object is left unchanged byte for byte, state included.
  a.Reset(0.0);
  EXPECT_TRUE(SameBits(a, before));
}

TEST(OTAAllPass, ResetRetunesWithoutClearing)
{
  OTAAllPass a = Tuned(44100.0, 1200.0);
  for (int i = 0; i < 10; ++i)
    a.Process(0.5);
  const double state = a.mState;
  const double output = a.mOutput;
  a.Reset(48000.0);
  EXPECT_EQ(a.mState, state);
  EXPECT_EQ(a.mOutput, output);
  EXPECT_EQ(a.mSampleRate, 48000.0);
  // Reset recomputes from the stored 1200 Hz at the new rate and leaves mState and mOutput for
  // Clear to zero.
  EXPECT_EQ(a.mExpArg, (-6.283185307179586 / 48000.0) * 1200.0);
  a.Clear();
  EXPECT_EQ(a.mState, 0.0);
  EXPECT_EQ(a.mOutput, 0.0);
}

TEST(OTAAllPass, SetFreqSkipsUnchangedValue)
{
  OTAAllPass a = Tuned(44100.0, 1200.0);
  a.mGain = -1.0;
  a.SetFreq(1200.0);
  EXPECT_EQ(a.mGain, -1.0);
  // CalcCoeffs recomputes unconditionally, unlike SetFreq with an unchanged value.
  a.CalcCoeffs();
  EXPECT_EQ(a.mGain, Tuned(44100.0, 1200.0).mGain);
}

struct PatternCase
{
  const char* name;
  double freq;
  double amplitude;
  bool alternating;
  double expectedSign;
};

void PrintTo(const PatternCase& c, std::ostream* os)
{
  *os << c.name;
}

class OTAAllPassPattern : public testing::TestWithParam<PatternCase>
{
};

TEST_P(OTAAllPassPattern, SettlesAtSignedInput)
{
  // A constant comes out inverted; a signal at half the sample rate comes out unchanged.
  const PatternCase& c = GetParam();
  OTAAllPass a = Tuned(44100.0, c.freq);
  double x = 0.0;
  double y = 0.0;
  for (int i = 0; i < 44100; ++i)
  {
    // Odd samples flip the sign, giving a square wave at half the sample rate.
    x = (c.alternating && (i % 2 == 1)) ? -c.amplitude : c.amplitude;
    y = a.Process(x);
  }
  // Comparing against the last x makes the expected sign right for either pattern.
  EXPECT_NEAR(y, c.expectedSign * x, std::fabs(x) * 1e-6);
}

INSTANTIATE_TEST_SUITE_P(Cases, OTAAllPassPattern,
                         testing::Values(PatternCase{"ConstantAt5k", 5000.0, 0.5, false, -1.0},
                                         PatternCase{"NegativeConstantAt300", 300.0, -0.8, false, -1.0},
                                         PatternCase{"AlternatingAt5k", 5000.0, 0.5, true, 1.0},
                                         PatternCase{"AlternatingAt12k", 12000.0, 1.0, true, 1.0}),
                         [](const testing::TestParamInfo<PatternCase>& info) { return info.param.name; });

struct SineCase
{
  double corner;
  double signal;
};

void PrintTo(const SineCase& c, std::ostream* os)
{
  *os << c.signal << " Hz through " << c.corner << " Hz";
}

class OTAAllPassSine : public testing::TestWithParam<SineCase>
{
};

TEST_P(OTAAllPassSine, KeepsAmplitude)
{
  OTAAllPass a = Tuned(44100.0, GetParam().corner);
  const double gain =
      dsptest::SettledSineGain([&](double x) { return a.Process(x); }, GetParam().signal, 44100.0, 4410);
  // An all-pass leaves amplitude at 1 within 1e-6 at every tested frequency once the transient has
  // settled.
  EXPECT_NEAR(gain, 1.0, 1e-6);
}

INSTANTIATE_TEST_SUITE_P(Frequencies, OTAAllPassSine,
                         testing::Values(SineCase{5000.0, 50.0}, SineCase{5000.0, 1000.0},
                                         SineCase{5000.0, 5000.0}, SineCase{5000.0, 15000.0},
                                         SineCase{300.0, 300.0}, SineCase{300.0, 10000.0},
                                         SineCase{12000.0, 440.0}));

TEST(OTAAllPass, ProcessScaledByOneIsProcess)
{
  OTAAllPass a = Tuned(44100.0, 2000.0);
  OTAAllPass b = a;
  dsptest::Noise noise;
  for (int i = 0; i < 1000; ++i)
  {
    const double x = noise.Next();
    ASSERT_EQ(a.Process(x), b.ProcessScaled(1.0, x));
  }
}

TEST(OTAAllPass, ProcessScaledActsAsScaledFrequencyAndKeepsTuning)
{
  OTAAllPass scaled = Tuned(44100.0, 2000.0);
  OTAAllPass doubled = Tuned(44100.0, 4000.0);
  const double expArg = scaled.mExpArg;
  const double gain = scaled.mGain;
  dsptest::Noise noise;
  for (int i = 0; i < 1000; ++i)
  {
    const double x = noise.Next();
    // A scale of 2 at 2000 Hz must match a filter tuned to 4000 Hz bit for bit. The stored
    // frequency, mExpArg and mGain stay as tuned.
    ASSERT_EQ(scaled.ProcessScaled(2.0, x), doubled.Process(x));
  }
  EXPECT_EQ(scaled.mFreq, 2000.0);
  EXPECT_EQ(scaled.mExpArg, expArg);
  EXPECT_EQ(scaled.mGain, gain);
}
