#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "iplug/wdl.h"

namespace iplug
{
// One plug-in parameter: its description (name, range, step, shape, texts) and its current value in its own
// units. The value is the only part that moves between threads; it is stored atomically and never NaN.
class IParam
{
public:
  enum EParamType
  {
    kTypeNone,
    kTypeBool,
    kTypeInt,
    kTypeEnum,
    kTypeDouble
  };

  enum EParamUnit
  {
    kUnitPercentage,
    kUnitSeconds,
    kUnitMilliseconds,
    kUnitSamples,
    kUnitDB,
    kUnitLinearGain,
    kUnitPan,
    kUnitPhase,
    kUnitDegrees,
    kUnitMeters,
    kUnitRate,
    kUnitRatio,
    kUnitFrequency,
    kUnitOctaves,
    kUnitCents,
    kUnitAbsCents,
    kUnitSemitones,
    kUnitMIDINote,
    kUnitMIDICtrl,
    kUnitBPM,
    kUnitBeats,
    kUnitCustom
  };

  enum EFlags
  {
    kFlagsNone = 0,
    kFlagCannotAutomate = 1,
    kFlagStepped = 2
  };

  using DisplayFunc = std::function<void(double value, WDL_String& display)>;

  // Mapping between the normalised value (0 to 1) and the value in the parameter's units.
  struct Shape
  {
    virtual ~Shape() = default;
    virtual std::unique_ptr<Shape> Clone() const = 0;
    virtual double NormalizedToValue(double normalized, const IParam& param) const = 0;
    virtual double ValueToNormalized(double value, const IParam& param) const = 0;
  };

  struct ShapeLinear : Shape
  {
    std::unique_ptr<Shape> Clone() const override { return std::make_unique<ShapeLinear>(*this); }
    double NormalizedToValue(double normalized, const IParam& param) const override;
    double ValueToNormalized(double value, const IParam& param) const override;
  };

  // value = min + (max - min) * normalized^shape
  struct ShapePowCurve : Shape
  {
    explicit ShapePowCurve(double shape);
    std::unique_ptr<Shape> Clone() const override { return std::make_unique<ShapePowCurve>(*this); }
    double NormalizedToValue(double normalized, const IParam& param) const override;
    double ValueToNormalized(double value, const IParam& param) const override;
    double mShape;
  };

  IParam();
  IParam(const IParam&) = delete;
  IParam& operator=(const IParam&) = delete;

  // A switch 0 to 1 with the two texts for 0 and 1.
  void InitBool(const char* name, bool defaultValue, const char* label = "", int flags = 0,
                const char* group = "", const char* offText = "off", const char* onText = "on");
  // A list 0 to nEnums - 1. listItems, when given, is the text of entry 0, followed by the texts of the other
  // entries as further const char* arguments.
  void InitEnum(const char* name, int defaultValue, int nEnums, const char* label = "", int flags = 0,
                const char* group = "", const char* listItems = nullptr, ...);
  void InitInt(const char* name, int defaultValue, int minValue, int maxValue, const char* label = "",
               int flags = 0, const char* group = "");
  void InitDouble(const char* name, double defaultValue, double minValue, double maxValue, double step,
                  const char* label = "", int flags = 0, const char* group = "",
                  const Shape& shape = ShapeLinear(), EParamUnit unit = kUnitCustom,
                  DisplayFunc displayFunc = nullptr);

  // Text shown for exactly this value (replaces an earlier text for the same value).
  void SetDisplayText(double value, const char* text);

  // Sets the value, clamped to the range and, for stepped parameters, snapped to the nearest step from the
  // minimum. A NaN is ignored: the previous value stays.
  void Set(double value);
  void SetNormalized(double normalized) { Set(FromNormalized(normalized)); }
  void SetToDefault() { Set(mDefault); }

  double Value() const { return mValue.load(std::memory_order_relaxed); }
  bool Bool() const { return Value() >= 0.5; }
  int Int() const;
  double GetNormalized() const { return ToNormalized(Value()); }

  // Clamped to 0 to 1 through the shape; NaN stays NaN.
  double ToNormalized(double value) const;
  // Clamped to the range through the shape, not snapped; NaN stays NaN.
  double FromNormalized(double normalized) const;
  // Clamped and, for stepped parameters, snapped; NaN stays NaN.
  double Constrain(double value) const;

  double GetDefault(bool normalized = false) const { return normalized ? ToNormalized(mDefault) : mDefault; }
  double GetMin() const { return mMin; }
  double GetMax() const { return mMax; }
  double GetStep() const { return mStep; }
  double GetRange() const { return mMax - mMin; }
  bool GetStepped() const { return (mFlags & kFlagStepped) != 0; }
  bool GetCanAutomate() const { return (mFlags & kFlagCannotAutomate) == 0; }
  int GetFlags() const { return mFlags; }
  EParamType Type() const { return mType; }
  EParamUnit Unit() const { return mUnit; }
  const char* GetName() const { return mName.c_str(); }
  const char* GetLabel() const { return mLabel.c_str(); }
  const char* GetGroup() const { return mGroup.c_str(); }
  const Shape& GetShape() const { return *mShape; }
  int GetDisplayPrecision() const { return mDisplayPrecision; }

  int NDisplayTexts() const { return static_cast<int>(mDisplayTexts.size()); }
  // The text for this value, or "" when there is none.
  const char* GetDisplayText(double value) const;
  // Text and value of the idx-th display text; "" and 0 when out of range.
  const char* GetDisplayTextAtIdx(int idx, double* value = nullptr) const;
  // Finds the value whose display text is text (exact first, then ignoring letter case).
  bool MapDisplayText(const char* text, double* value) const;

  // The current value as text: its display text if it has one (and withDisplayText), else the display
  // function's text, else the number with as many decimals as the step has.
  void GetDisplay(WDL_String& display, bool withDisplayText = true) const;
  void GetDisplay(double value, bool normalized, WDL_String& display, bool withDisplayText = true) const;
  // As GetDisplay, followed by a space and the label when the label is not empty and no display text was
  // used.
  void GetDisplayWithLabel(double value, bool normalized, WDL_String& display,
                           bool withDisplayText = true) const;

  // Reads a text a user typed: a display text, or a decimal number optionally followed by the label. On
  // success value is the constrained value in the parameter's units; garbage, NaN and infinities fail and
  // leave value untouched.
  bool StringToValue(const char* text, double& value) const;

private:
  void Init(EParamType type, const char* name, double defaultValue, double minValue, double maxValue,
            double step, const char* label, int flags, const char* group, const Shape& shape, EParamUnit unit,
            DisplayFunc displayFunc);
  static int PrecisionForStep(double step);

  EParamType mType = kTypeNone;
  EParamUnit mUnit = kUnitCustom;
  std::string mName;
  std::string mLabel;
  std::string mGroup;
  double mMin = 0.0;
  double mMax = 1.0;
  double mStep = 1.0;
  double mDefault = 0.0;
  int mFlags = 0;
  int mDisplayPrecision = 0;
  std::unique_ptr<Shape> mShape;
  DisplayFunc mDisplayFunc;
  std::vector<std::pair<double, std::string>> mDisplayTexts;
  std::atomic<double> mValue{0.0};
};
} // namespace iplug
