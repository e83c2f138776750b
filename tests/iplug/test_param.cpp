/*
 * Checks the parameter class against the five parameters of the test plug-in and against
 * parameters built on their own. The checks cover declared ranges and flags, the mapping between
 * normalised and real values, and clamping and stepping on Set. They also cover display strings
 * and the parsing of typed text back into values. The ParamTest fixture builds a fresh TestPlug
 * for each test, so no test sees values set by another.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "iplug/IParam.h"
#include "test_plug.h"

using namespace iplug;
using iplug_test::kCutoff;
using iplug_test::kLabels;
using iplug_test::kLimit;
using iplug_test::kResonance;
using iplug_test::kShape;

namespace
{
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

class ParamTest : public ::testing::Test
{
protected:
  // Dereferences without a check, so it may only be called with one of the five declared indices.
  IParam& P(int idx) { return *mPlug.GetParam(idx); }
  std::string Display(int idx)
  {
    WDL_String s;
    P(idx).GetDisplay(s);
    return s.Get();
  }
  // When normalized is true, value is read as a 0 to 1 position and mapped through the parameter's
  // shape before it is formatted.
  std::string Display(int idx, double value, bool normalized)
  {
    WDL_String s;
    P(idx).GetDisplay(value, normalized, s);
    return s.Get();
  }

  iplug_test::TestPlug mPlug;
};
} // namespace

TEST_F(ParamTest, DeclaredRangesStepsAndFlags)
{
  EXPECT_EQ(P(kLabels).Type(), IParam::kTypeBool);
  EXPECT_FALSE(P(kLabels).GetCanAutomate());
  EXPECT_TRUE(P(kLabels).GetStepped());
  EXPECT_EQ(P(kLabels).NDisplayTexts(), 2);

  EXPECT_EQ(P(kShape).Type(), IParam::kTypeEnum);
  EXPECT_EQ(P(kShape).GetMax(), 2.0);
  EXPECT_EQ(P(kShape).GetStep(), 1.0);
  EXPECT_TRUE(P(kShape).GetStepped());
  EXPECT_TRUE(P(kShape).GetCanAutomate());

  EXPECT_EQ(P(kCutoff).Type(), IParam::kTypeDouble);
  EXPECT_FALSE(P(kCutoff).GetStepped());
  EXPECT_EQ(P(kCutoff).Unit(), IParam::kUnitCustom);
  // Pins the numeric value of the custom unit, so any reordering of the unit enumeration fails
  // here.
  EXPECT_EQ(static_cast<int>(IParam::kUnitCustom), 21);
  EXPECT_STREQ(P(kCutoff).GetLabel(), "Hz");
  EXPECT_STREQ(P(kCutoff).GetName(), "cutoff frequency");
  EXPECT_STREQ(P(kCutoff).GetGroup(), "");
  // The range is max minus min: 18000 - 10 = 17990.
  EXPECT_EQ(P(kCutoff).GetRange(), 17990.0);

  EXPECT_EQ(P(kLimit).Value(), 1.0);
  EXPECT_TRUE(P(kLimit).Bool());
}

TEST_F(ParamTest, PowerCurveBothWays)
{
  const IParam& cutoff = P(kCutoff);
  // The power curve with exponent 2.5 gives min + range * x^2.5, so 10 + 17990 * 0.5^2.5 = 10 +
  // 17990 * 0.17678 ≈ 3190.2.
  EXPECT_NEAR(cutoff.FromNormalized(0.5), 3190.2, 0.05);
  EXPECT_DOUBLE_EQ(cutoff.FromNormalized(1.0), 18000.0);
  EXPECT_DOUBLE_EQ(cutoff.FromNormalized(0.0), 10.0);
  EXPECT_DOUBLE_EQ(cutoff.GetDefault(true), 1.0);
  EXPECT_NEAR(cutoff.ToNormalized(cutoff.FromNormalized(0.3)), 0.3, 1e-12);

  const IParam& resonance = P(kResonance);
  // The inverse curve takes the square root for exponent 2, so the default 0.35 maps to sqrt(0.35)
  // ≈ 0.5916.
  EXPECT_NEAR(resonance.GetDefault(true), 0.5916, 1e-4);
  EXPECT_NEAR(resonance.FromNormalized(resonance.GetDefault(true)), 0.35, 1e-12);
  // 0 + 1 * 0.5^2 = 0.25.
  EXPECT_DOUBLE_EQ(resonance.FromNormalized(0.5), 0.25);

  // Outside 0 to 1 and outside the range everything is clamped.
  EXPECT_DOUBLE_EQ(cutoff.FromNormalized(-3.0), 10.0);
  EXPECT_DOUBLE_EQ(cutoff.FromNormalized(7.0), 18000.0);
  EXPECT_DOUBLE_EQ(cutoff.ToNormalized(1e9), 1.0);
  EXPECT_DOUBLE_EQ(cutoff.ToNormalized(-5.0), 0.0);
  // NaN is not clamped. It passes through unchanged, and Set and SetNormalized are the places that
  // refuse it.
  EXPECT_TRUE(std::isnan(cutoff.FromNormalized(kNaN)));
}

TEST_F(ParamTest, SetClampsStepsAndNeverStoresNaN)
{
  struct Case
  {
    int idx;
    double in;
    double expected;
  };
  // The shape steps by 1 from 0, so 1.4 rounds to 1 and 1.5 rounds up to 2. Cutoff and resonance
  // are not stepped, so in-range values such as 3190.2 and 0.351 are kept exactly.
  const Case cases[] = {
      {kShape, 1.4, 1.0},         {kShape, 1.5, 2.0},          {kShape, -3.0, 0.0},
      {kShape, 7.0, 2.0},         {kLabels, 0.49, 0.0},        {kLabels, 0.51, 1.0},
      {kCutoff, 5.0, 10.0},       {kCutoff, 20000.0, 18000.0}, {kCutoff, 3190.2, 3190.2},
      {kResonance, 0.351, 0.351}, {kResonance, kInf, 1.0},     {kResonance, -kInf, 0.0},
  };
  for (const Case& c : cases)
  {
    P(c.idx).Set(c.in);
    EXPECT_DOUBLE_EQ(P(c.idx).Value(), c.expected) << "param " << c.idx << " set to " << c.in;
  }

  P(kCutoff).Set(1234.0);
  // Set ignores NaN rather than clamping it, so the value from the previous Set survives.
  P(kCutoff).Set(kNaN);
  EXPECT_EQ(P(kCutoff).Value(), 1234.0) << "NaN keeps the previous value";
  P(kCutoff).SetNormalized(kNaN);
  EXPECT_EQ(P(kCutoff).Value(), 1234.0);

  // The shape spans 0 to 2, so 0.5 maps to 1.0. Further down, 0.76 maps to 1.52, which the step
  // rounds to 2.
  P(kShape).SetNormalized(0.5);
  EXPECT_EQ(P(kShape).Value(), 1.0);
  EXPECT_EQ(P(kShape).Int(), 1);
  P(kShape).SetNormalized(0.76);
  EXPECT_EQ(P(kShape).Value(), 2.0);
}

TEST(ParamSteps, SnapFromTheMinimumAndStayInRange)
{
  IParam p;
  // Steps are counted from -2. For -1.6, (-1.6 + 2) / 1 = 0.4 rounds to 0 steps, giving -2. For
  // 6.5, 8.5 rounds to 9 steps, giving 7.
  p.InitInt("count", 3, -2, 7);
  EXPECT_EQ(p.Value(), 3.0);
  p.Set(-1.6);
  EXPECT_EQ(p.Value(), -2.0);
  p.Set(6.5);
  EXPECT_EQ(p.Value(), 7.0);

  IParam q;
  // The arguments are default 0.0, min 0.1, max 1.0 and step 0.4. The stepped flag is what makes
  // Set snap; without it the step is not applied.
  q.InitDouble("fine", 0.0, 0.1, 1.0, 0.4, "", IParam::kFlagStepped);
  EXPECT_DOUBLE_EQ(q.Value(), 0.1) << "default clamped into the range";
  q.Set(0.55);
  EXPECT_DOUBLE_EQ(q.Value(), 0.5) << "steps counted from the minimum";
  q.Set(1.0);
  // The nearest step from 0.1 is 0.1 + 2 * 0.4 = 0.9, because (1.0 - 0.1) / 0.4 = 2.25. The next
  // step, 1.3, lies above the maximum.
  EXPECT_DOUBLE_EQ(q.Value(), 0.9) << "a step past the maximum falls back one step";

  IParam swapped;
  // A min given above the max is swapped, so GetMin and GetMax always come back ordered.
  swapped.InitDouble("swapped", 5.0, 10.0, 0.0, 1.0);
  EXPECT_EQ(swapped.GetMin(), 0.0);
  EXPECT_EQ(swapped.GetMax(), 10.0);

  IParam flat;
  // With min equal to max the range is zero, so normalising must avoid dividing by it.
  flat.InitDouble("flat", 3.0, 3.0, 3.0, 0.0, "", 0, "", IParam::ShapePowCurve(2.0));
  EXPECT_EQ(flat.GetNormalized(), 0.0) << "an empty range must not divide by zero";
  EXPECT_EQ(flat.FromNormalized(0.7), 3.0);
}

TEST_F(ParamTest, DisplayTexts)
{
  EXPECT_EQ(Display(kLabels), "off");
  EXPECT_EQ(Display(kShape), "low pass");
  // Without arguments GetDisplay shows the current value, which for each parameter here is still
  // its declared default.
  EXPECT_EQ(Display(kCutoff), "18000");
  EXPECT_EQ(Display(kResonance), "0.35");
  EXPECT_EQ(Display(kLimit), "on");

  EXPECT_EQ(Display(kShape, 2.0, false), "band pass narrow");
  EXPECT_EQ(Display(kShape, 0.5, true), "band pass wide");
  EXPECT_EQ(Display(kCutoff, 0.5, true), "3190");
  EXPECT_EQ(Display(kCutoff, 10.4, false), "10");
  EXPECT_EQ(Display(kResonance, 0.0, false), "0.00");
  // A small negative value that rounds to zero must not print as "-0.00".
  EXPECT_EQ(Display(kResonance, -0.001, false), "0.00") << "no minus sign on a value shown as zero";

  WDL_String s;
  // The last argument turns off the display texts, so the enum falls back to its numeric value.
  P(kShape).GetDisplay(1.0, false, s, false);
  EXPECT_STREQ(s.Get(), "1") << "without display texts a list shows its index";

  P(kCutoff).GetDisplayWithLabel(440.0, false, s);
  EXPECT_STREQ(s.Get(), "440 Hz");
  // The limit parameter has an empty label, so nothing is appended to its display text.
  P(kLimit).GetDisplayWithLabel(1.0, false, s);
  EXPECT_STREQ(s.Get(), "on");

  EXPECT_STREQ(P(kShape).GetDisplayText(1.0), "band pass wide");
  // Display texts are found only by exact value, so a value between two entries gets an empty
  // string.
  EXPECT_STREQ(P(kShape).GetDisplayText(1.5), "");
  P(kShape).SetDisplayText(1, "wide");
  EXPECT_STREQ(P(kShape).GetDisplayText(1.0), "wide") << "a second text for a value replaces the first";
  EXPECT_EQ(P(kShape).NDisplayTexts(), 3);
}

TEST(ParamDisplay, EnumListItemsAndDisplayFunction)
{
  IParam e;
  // The trailing strings become the display texts for 0, 1 and 2 in order, so the default 1 shows
  // "b".
  e.InitEnum("mode", 1, 3, "", 0, "", "a", "b", "c");
  EXPECT_EQ(e.NDisplayTexts(), 3);
  WDL_String s;
  e.GetDisplay(s);
  EXPECT_STREQ(s.Get(), "b");

  IParam d;
  // A display function, when given, replaces the built-in formatting: 0.5 * 2 is printed as
  // "x1.0".
  d.InitDouble("gain", 0.5, 0.0, 1.0, 0.001, "", 0, "", IParam::ShapeLinear(), IParam::kUnitLinearGain,
               [](double v, WDL_String& out) { out.SetFormatted(32, "x%.1f", v * 2.0); });
  d.GetDisplay(s);
  EXPECT_STREQ(s.Get(), "x1.0");
}

TEST_F(ParamTest, TextToValue)
{
  struct Case
  {
    int idx;
    const char* text;
    bool ok;
    double expected;
  };
  // Matching of display texts ignores case and surrounding spaces. Numbers are accepted for lists
  // and rounded to a step ("1.6" gives 2). A trailing unit must equal the parameter's own label,
  // ignoring case. Accepted numbers are clamped (99999 gives 18000, -5 gives 10). Non-finite
  // values, overflow, hex, signs given twice and extra tokens are all rejected.
  const Case cases[] = {
      {kShape, "band pass narrow", true, 2.0},
      {kShape, "  Band Pass Wide ", true, 1.0},
      {kShape, "1", true, 1.0},
      {kShape, "1.6", true, 2.0},
      {kLabels, "on", true, 1.0},
      {kLabels, "OFF", true, 0.0},
      {kCutoff, "440", true, 440.0},
      {kCutoff, "440 Hz", true, 440.0},
      {kCutoff, "440hz", true, 440.0},
      {kCutoff, "+1e3", true, 1000.0},
      {kCutoff, "99999", true, 18000.0},
      {kCutoff, "-5", true, 10.0},
      {kResonance, ".5", true, 0.5},
      {kResonance, "0.5 Hz", false, 0.0},
      {kCutoff, "440 kHz", false, 0.0},
      {kCutoff, "nan", false, 0.0},
      {kCutoff, "inf", false, 0.0},
      {kCutoff, "-infinity", false, 0.0},
      {kCutoff, "1e999", false, 0.0},
      {kCutoff, "0x10", false, 0.0},
      {kCutoff, "abc", false, 0.0},
      {kCutoff, "", false, 0.0},
      {kCutoff, "   ", false, 0.0},
      {kCutoff, "+-3", false, 0.0},
      {kCutoff, "12 34", false, 0.0},
  };
  for (const Case& c : cases)
  {
    // The sentinel -123 shows that a failed parse leaves the output untouched.
    double v = -123.0;
    EXPECT_EQ(P(c.idx).StringToValue(c.text, v), c.ok) << "'" << c.text << "'";
    EXPECT_DOUBLE_EQ(v, c.ok ? c.expected : -123.0) << "'" << c.text << "'";
  }
  double v = 0.0;
  EXPECT_FALSE(P(kCutoff).StringToValue(nullptr, v));
}

TEST_F(ParamTest, DisplayTextRoundTrip)
{
  // Only the stepped parameters are walked, in whole steps, so every value has an exact display
  // string to parse back.
  for (int idx : {kLabels, kShape, kLimit})
  {
    const IParam& p = P(idx);
    for (double value = p.GetMin(); value <= p.GetMax(); value += 1.0)
    {
      WDL_String s;
      p.GetDisplay(value, false, s);
      double back = -1.0;
      ASSERT_TRUE(p.StringToValue(s.Get(), back)) << s.Get();
      EXPECT_EQ(back, value) << s.Get();
    }
  }
}
