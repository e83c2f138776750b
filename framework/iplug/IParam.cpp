/*
 * Implements the parameter: Init and its typed variants store range, step, shape and display
 * texts, and Set keeps the atomic value clamped and snapped through Constrain. The Shape objects
 * map between 0 to 1 and the parameter's units, and ToNormalized and FromNormalized clamp both
 * sides of that mapping. GetDisplay turns a value into text from a display text, the display
 * function or a fixed-point number. StringToValue goes the other way, trying the display texts
 * before a number with an optional label. Init clears the display texts, so texts must be set
 * after it.
 */
#include "iplug/IParam.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdarg>
#include <cstring>
#include <strings.h>

namespace iplug
{
namespace
{
double Clamp(double v, double lo, double hi)
{
  // A NaN fails both comparisons and comes back unchanged, which is why callers test for NaN
  // themselves.
  return v < lo ? lo : (v > hi ? hi : v);
}

bool IsSpace(char c)
{
  // The cast to unsigned char keeps negative char values, such as bytes above 127, out of
  // std::isspace, where they are undefined.
  return std::isspace(static_cast<unsigned char>(c)) != 0;
}

// Locale-independent fixed-point text, without a sign on a value that rounds to zero.
void FormatNumber(double value, int precision, WDL_String& display)
{
  // to_chars is never given NaN or infinities; they get fixed words instead.
  if (!std::isfinite(value))
  {
    display.Set(std::isnan(value) ? "nan" : (value > 0.0 ? "inf" : "-inf"));
    return;
  }
  char buf[512];
  // One byte is held back so the terminator can always be written at r.ptr.
  const std::to_chars_result r =
      std::to_chars(buf, buf + sizeof(buf) - 1, value, std::chars_format::fixed, precision);
  if (r.ec != std::errc())
  {
    // Reached when the fixed text does not fit in the buffer, as with very large values; %g gives
    // a shorter form.
    display.SetFormatted(64, "%g", value);
    return;
  }
  *r.ptr = '\0';
  const char* text = buf;
  // A negative value that rounds to zero loses its sign: -0.001 at precision 2 gives "-0.00", the
  // rest "0.00" is made only of '0' and '.', so the text starts after the '-'.
  if (buf[0] == '-' && std::strspn(buf + 1, "0.") == std::strlen(buf + 1)) ++text;
  display.Set(text);
}
} // namespace

double IParam::ShapeLinear::NormalizedToValue(double normalized, const IParam& param) const
{
  // With min -12 and max 12, normalized 0.25 gives -12 + 0.25 * 24 = -6.
  return param.GetMin() + normalized * param.GetRange();
}

double IParam::ShapeLinear::ValueToNormalized(double value, const IParam& param) const
{
  const double range = param.GetRange();
  // A zero range (min equal to max) maps every value to 0 rather than dividing by zero.
  return range > 0.0 ? (value - param.GetMin()) / range : 0.0;
}

// A zero, negative, NaN or infinite exponent becomes 1, which makes the curve linear and keeps 1 /
// mShape finite in ValueToNormalized.
IParam::ShapePowCurve::ShapePowCurve(double shape) : mShape(shape > 0.0 && std::isfinite(shape) ? shape : 1.0)
{
}

double IParam::ShapePowCurve::NormalizedToValue(double normalized, const IParam& param) const
{
  // With shape 2, min 0 and max 100, normalized 0.5 gives 100 * 0.25 = 25.
  return param.GetMin() + param.GetRange() * std::pow(normalized, mShape);
}

double IParam::ShapePowCurve::ValueToNormalized(double value, const IParam& param) const
{
  const double range = param.GetRange();
  if (!(range > 0.0)) return 0.0;
  // The inverse of NormalizedToValue: 25 in 0 to 100 with shape 2 gives 0.25^(1/2) = 0.5. Clamping
  // before pow keeps a negative base, which would give NaN, out of pow.
  return std::pow(Clamp((value - param.GetMin()) / range, 0.0, 1.0), 1.0 / mShape);
}

// A linear shape is in place from construction, so mShape is never null, even before Init.
IParam::IParam() : mShape(std::make_unique<ShapeLinear>()) {}

void IParam::Init(EParamType type, const char* name, double defaultValue, double minValue, double maxValue,
                  double step, const char* label, int flags, const char* group, const Shape& shape,
                  EParamUnit unit, DisplayFunc displayFunc)
{
  mType = type;
  mName = name ? name : "";
  mLabel = label ? label : "";
  mGroup = group ? group : "";
  // Reversed bounds are swapped, so mMin <= mMax holds afterwards.
  if (maxValue < minValue) std::swap(minValue, maxValue);
  mMin = minValue;
  mMax = maxValue;
  // A zero, negative or non-finite step is stored as 0, which turns off snapping in Constrain.
  mStep = step > 0.0 && std::isfinite(step) ? step : 0.0;
  mFlags = flags;
  mUnit = unit;
  mShape = shape.Clone();
  mDisplayFunc = std::move(displayFunc);
  mDisplayTexts.clear();
  // This needs mStep to be set first; only doubles get decimals, from the step.
  mDisplayPrecision = type == kTypeDouble ? PrecisionForStep(mStep) : 0;
  // Constrain reads mMin, mMax, mStep and mFlags, so it must run after they are set. A NaN default
  // becomes the minimum.
  mDefault = std::isnan(defaultValue) ? mMin : Constrain(defaultValue);
  // Init writes the value directly to the constrained default.
  mValue.store(mDefault, std::memory_order_relaxed);
}

void IParam::InitBool(const char* name, bool defaultValue, const char* label, int flags, const char* group,
                      const char* offText, const char* onText)
{
  // The stepped flag is forced on, so the value snaps to exactly 0 or 1.
  Init(kTypeBool, name, defaultValue ? 1.0 : 0.0, 0.0, 1.0, 1.0, label, flags | kFlagStepped, group,
       ShapeLinear(), kUnitCustom, nullptr);
  // The texts come after Init because Init clears mDisplayTexts.
  if (offText) SetDisplayText(0.0, offText);
  if (onText) SetDisplayText(1.0, onText);
}

void IParam::InitEnum(const char* name, int defaultValue, int nEnums, const char* label, int flags,
                      const char* group, const char* listItems, ...)
{
  // At least one entry, so the range is 0 to 0 rather than inverted.
  if (nEnums < 1) nEnums = 1;
  Init(kTypeEnum, name, defaultValue, 0.0, nEnums - 1, 1.0, label, flags | kFlagStepped, group, ShapeLinear(),
       kUnitCustom, nullptr);
  if (!listItems) return;
  // Entry 0 takes listItems, and the loop below reads exactly nEnums - 1 further const char*
  // arguments, so the caller must pass that many.
  SetDisplayText(0.0, listItems);
  va_list args;
  va_start(args, listItems);
  for (int i = 1; i < nEnums; ++i)
  {
    const char* item = va_arg(args, const char*);
    // A null item leaves that entry without a text.
    if (item) SetDisplayText(i, item);
  }
  va_end(args);
}

void IParam::InitInt(const char* name, int defaultValue, int minValue, int maxValue, const char* label,
                     int flags, const char* group)
{
  Init(kTypeInt, name, defaultValue, minValue, maxValue, 1.0, label, flags | kFlagStepped, group,
       ShapeLinear(), kUnitCustom, nullptr);
}

void IParam::InitDouble(const char* name, double defaultValue, double minValue, double maxValue, double step,
                        const char* label, int flags, const char* group, const Shape& shape, EParamUnit unit,
                        DisplayFunc displayFunc)
{
  Init(kTypeDouble, name, defaultValue, minValue, maxValue, step, label, flags, group, shape, unit,
       std::move(displayFunc));
}

void IParam::SetDisplayText(double value, const char* text)
{
  // A null text is stored as an empty text, which GetDisplayText and MapDisplayText treat as no
  // text.
  const std::string t = text ? text : "";
  for (auto& entry : mDisplayTexts)
  {
    // The match uses exact double equality, so 1.0 and 1.0000001 get separate entries.
    if (entry.first == value)
    {
      entry.second = t;
      return;
    }
  }
  mDisplayTexts.emplace_back(value, t);
}

void IParam::Set(double value)
{
  // A NaN is dropped here, so mValue never holds NaN.
  if (std::isnan(value)) return;
  // The value is stored after Constrain has clamped and snapped it.
  mValue.exchange(Constrain(value), std::memory_order_relaxed);
}

int IParam::Int() const
{
  const double v = Value();
  // Out-of-range values saturate; values in range truncate toward zero, so 2.7 gives 2 and -2.7
  // gives -2.
  if (v >= static_cast<double>(INT_MAX)) return INT_MAX;
  if (v <= static_cast<double>(INT_MIN)) return INT_MIN;
  return static_cast<int>(v);
}

double IParam::ToNormalized(double value) const
{
  // NaN passes through as NaN.
  if (std::isnan(value)) return value;
  // The input is clamped to the range before the shape sees it, and the result is clamped again in
  // case a shape leaves 0 to 1.
  return Clamp(mShape->ValueToNormalized(Clamp(value, mMin, mMax), *this), 0.0, 1.0);
}

double IParam::FromNormalized(double normalized) const
{
  if (std::isnan(normalized)) return normalized;
  // The result is not snapped to the step; SetNormalized snaps it later through Set.
  return Clamp(mShape->NormalizedToValue(Clamp(normalized, 0.0, 1.0), *this), mMin, mMax);
}

double IParam::Constrain(double value) const
{
  if (std::isnan(value)) return value;
  double v = Clamp(value, mMin, mMax);
  if (GetStepped() && mStep > 0.0)
  {
    // Snapping counts steps from the minimum: min 0, step 0.25 and value 0.6 give round(2.4) = 2,
    // so 0.5.
    v = mMin + std::round((v - mMin) / mStep) * mStep;
    // Rounding can overshoot the maximum: min 0, max 1, step 0.4 and value 1 give round(2.5) = 3,
    // so 1.2, which drops back one step to 0.8.
    if (v > mMax) v -= mStep;
    if (v < mMin) v = mMin;
  }
  return v;
}

int IParam::PrecisionForStep(double step)
{
  // A zero, negative or NaN step shows two decimals.
  if (!(step > 0.0)) return 2;
  double scale = 1.0;
  for (int precision = 0; precision < 10; ++precision, scale *= 10.0)
  {
    const double scaled = step * scale;
    // This finds the smallest number of decimals that makes the step whole: 0.25 is not whole at
    // scale 1 or 10 (2.5), but 25 is, so precision 2. The tolerance absorbs binary error such as
    // 0.1 * 10.
    if (std::fabs(scaled - std::round(scaled)) <= 1e-6 * std::max(1.0, scaled)) return precision;
  }
  // Ten decimals at most.
  return 10;
}

const char* IParam::GetDisplayText(double value) const
{
  if (std::isnan(value)) return "";
  for (const auto& entry : mDisplayTexts)
  {
    // A relative tolerance lets a computed value such as 0.1 + 0.2 find the text stored for 0.3.
    // The first match in insertion order wins.
    if (std::fabs(entry.first - value) <= 1e-9 * std::max(1.0, std::fabs(entry.first)))
      return entry.second.c_str();
  }
  return "";
}

const char* IParam::GetDisplayTextAtIdx(int idx, double* value) const
{
  // A negative or too large idx gives "" and, when value is given, 0.
  if (idx < 0 || idx >= NDisplayTexts())
  {
    if (value) *value = 0.0;
    return "";
  }
  if (value) *value = mDisplayTexts[static_cast<size_t>(idx)].first;
  return mDisplayTexts[static_cast<size_t>(idx)].second.c_str();
}

bool IParam::MapDisplayText(const char* text, double* value) const
{
  if (!text) return false;
  // Pass 0 compares exactly and pass 1 ignores case, so an exact match anywhere in the list beats
  // a case-insensitive match earlier in it.
  for (int pass = 0; pass < 2; ++pass)
  {
    for (const auto& entry : mDisplayTexts)
    {
      const bool same = pass == 0 ? entry.second == text : strcasecmp(entry.second.c_str(), text) == 0;
      // Empty texts never match, so an empty text cannot map back to its value.
      if (same && !entry.second.empty())
      {
        if (value) *value = entry.first;
        return true;
      }
    }
  }
  return false;
}

void IParam::GetDisplay(WDL_String& display, bool withDisplayText) const
{
  GetDisplay(Value(), false, display, withDisplayText);
}

void IParam::GetDisplay(double value, bool normalized, WDL_String& display, bool withDisplayText) const
{
  // A normalized value is converted through FromNormalized, which is not snapped, before any
  // lookup.
  if (normalized) value = FromNormalized(value);

  if (withDisplayText)
  {
    const char* text = GetDisplayText(value);
    // An empty text means that value has no text.
    if (text[0] != '\0')
    {
      display.Set(text);
      return;
    }
  }

  if (mDisplayFunc)
  {
    mDisplayFunc(value, display);
    return;
  }

  FormatNumber(value, mDisplayPrecision, display);
}

void IParam::GetDisplayWithLabel(double value, bool normalized, WDL_String& display,
                                 bool withDisplayText) const
{
  GetDisplay(value, normalized, display, withDisplayText);
  // The value is rebuilt the same way GetDisplay built it, so this check sees the same
  // display-text decision GetDisplay made.
  const double v = normalized ? FromNormalized(value) : value;
  const bool usedText = withDisplayText && GetDisplayText(v)[0] != '\0';
  if (!usedText && !mLabel.empty())
  {
    display.Append(" ");
    display.Append(mLabel.c_str());
  }
}

bool IParam::StringToValue(const char* text, double& value) const
{
  if (!text) return false;

  const char* begin = text;
  const char* end = text + std::strlen(text);
  // Leading and trailing whitespace is trimmed in place by moving begin and end.
  while (begin < end && IsSpace(*begin))
    ++begin;
  while (end > begin && IsSpace(end[-1]))
    --end;
  if (begin == end) return false;

  const std::string trimmed(begin, end);
  double mapped = 0.0;
  // Display texts are tried before numbers, and the mapped value is still constrained.
  if (MapDisplayText(trimmed.c_str(), &mapped))
  {
    value = Constrain(mapped);
    return true;
  }

  const char* p = begin;
  // std::from_chars rejects a leading '+', so one is skipped. "+-3" and a lone "+" keep the '+'
  // and fail.
  if (*p == '+' && p + 1 < end && p[1] != '-') ++p;
  double parsed = 0.0;
  // from_chars does not depend on the locale; it accepts "inf" and "nan", which the isfinite test
  // then rejects.
  const std::from_chars_result r = std::from_chars(p, end, parsed, std::chars_format::general);
  if (r.ec != std::errc() || !std::isfinite(parsed)) return false;

  const char* rest = r.ptr;
  while (rest < end && IsSpace(*rest))
    ++rest;
  // Anything after the number, apart from whitespace, must be the label, compared without case:
  // "3.5 dB" passes with label "dB", and "3.5 x" fails.
  if (rest < end)
  {
    const std::string unit(rest, end);
    if (mLabel.empty() || strcasecmp(unit.c_str(), mLabel.c_str()) != 0) return false;
  }

  value = Constrain(parsed);
  return true;
}
} // namespace iplug
