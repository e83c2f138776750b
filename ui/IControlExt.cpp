#include "ui/IControlExt.h"

#include <algorithm>
#include <cmath>

#include "igraphics/IGraphics.h"

namespace iplug
{
namespace igraphics
{
namespace
{
constexpr float kPromptWidth = 40.f;
constexpr float kPromptHeight = 16.f;

// The detent value divides by the highest index: a control has at least two detents.
int MaxIndexFor(int nDetents)
{
  return std::max(1, nDetents - 1);
}

// The prompt box's top-left corner: the 40 x 16 box centred on the control's frame (integer frame sizes,
// halved in float).
float PromptLeft(float x, const IBitmap& bitmap)
{
  return x + static_cast<float>(bitmap.FW()) * 0.5f - 20.f;
}

float PromptTop(float y, const IBitmap& bitmap)
{
  return y + static_cast<float>(bitmap.FH()) * 0.5f - 8.f;
}

// Formed in single precision: for three detents exactly 0, 0.5 and 1.
double DetentValue(int index, int maxIndex)
{
  return static_cast<double>(static_cast<float>(index) / static_cast<float>(maxIndex));
}

// The detent nearest to value; not bounded to the detent range, so a value far beyond an end gives an
// index beyond it.
int SnapToDetent(double value, int maxIndex)
{
  const double k = std::floor(maxIndex * value + 0.5);
  // Only a non-finite value or one far outside 0 to 1 leaves the int range; keep the conversion defined.
  if (std::isnan(k)) return 0;
  return static_cast<int>(std::clamp(k, -1e9, 1e9));
}

// One extent of rect along the direction times the gearing moves the value by 1; up and right raise it.
// A rectangle without extent (an empty bitmap) does not move the value.
double DetentDragDelta(const IRECT& rect, EDirection direction, float dX, float dY, double gearing)
{
  if (direction == EDirection::Vertical)
  {
    const float span = rect.T - rect.B;
    return span != 0.f ? (static_cast<double>(dY) / static_cast<double>(span)) / gearing : 0.0;
  }
  const float span = rect.R - rect.L;
  return span != 0.f ? (static_cast<double>(dX) / static_cast<double>(span)) / gearing : 0.0;
}

double DragGearing(double gearing, const IMouseMod& mod)
{
  return (mod.C || mod.S) ? gearing * 10.0 : gearing;
}

// The wheel steps one detent per event from the value's own detent, within the detent range.
int WheelStep(int fromIndex, int maxIndex, float d)
{
  if (d > 0.f) return std::min(fromIndex + 1, maxIndex);
  if (d < 0.f) return std::max(fromIndex, 1) - 1;
  return fromIndex;
}
} // namespace

// ---------------------------------------------------------------------------------------------------------

IBDetentKnobControl::IBDetentKnobControl(float x, float y, int paramIdx, int nDetents, const IBitmap& bitmap,
                                         EDirection direction, double gearing)
    : IBKnobControl(x, y, bitmap, paramIdx, direction, gearing), mMaxIndex(MaxIndexFor(nDetents)),
      mDetentIndex(0), mBitmapCopy(bitmap), mWheelPending(false), mPromptX(PromptLeft(x, bitmap)),
      mPromptY(PromptTop(y, bitmap))
{
}

IBDetentKnobControl::~IBDetentKnobControl() = default;

void IBDetentKnobControl::UpdateValue(double value)
{
  const int k = SnapToDetent(value, mMaxIndex);
  const bool changed = k != mDetentIndex;
  if (changed)
  {
    mDetentIndex = k;
    SetValue(DetentValue(k, mMaxIndex), 0);
  }
  SetDirty(changed, kNoValIdx);
}

void IBDetentKnobControl::OnMouseDown(float x, float y, const IMouseMod& mod)
{
  if (!mod.S)
  {
    IKnobControlBase::OnMouseDown(x, y, mod);
    return;
  }
  const int valIdx = GetValIdxForPos(x, y);
  if (valIdx == kNoValIdx) return;
  PromptUserInput(IRECT(mPromptX, mPromptY, mPromptX + kPromptWidth, mPromptY + kPromptHeight), valIdx);
}

void IBDetentKnobControl::OnMouseUp(float x, float y, const IMouseMod& mod)
{
  SetValue(DetentValue(mDetentIndex, mMaxIndex), 0);
  SetDirty(true, kNoValIdx);
  IKnobControlBase::OnMouseUp(x, y, mod);
}

void IBDetentKnobControl::OnMouseDrag(float x, float y, float dX, float dY, const IMouseMod& mod)
{
  (void)x;
  (void)y;
  // From the control's own value, so each move continues where the last one (or its jump) left it.
  const double v = GetValue(0) + DetentDragDelta(mRECT, mDirection, dX, dY, DragGearing(mGearing, mod));
  SetValue(v, 0);
  UpdateValue(GetValue(0));
}

void IBDetentKnobControl::OnMouseDblClick(float x, float y, const IMouseMod& mod)
{
  (void)x;
  (void)y;
  (void)mod;
  SetValueToDefault(kNoValIdx);
  mDetentIndex = SnapToDetent(GetValue(0), mMaxIndex);
  SetDirty(true, kNoValIdx);
}

void IBDetentKnobControl::OnMouseWheel(float x, float y, const IMouseMod& mod, float d)
{
  (void)x;
  (void)y;
  (void)mod;
  mDetentIndex = WheelStep(SnapToDetent(GetValue(0), mMaxIndex), mMaxIndex, d);
  SetValue(DetentValue(mDetentIndex, mMaxIndex), 0);
  SetDirty(true, kNoValIdx);
  mWheelPending = true;
}

void IBDetentKnobControl::OnMouseOut()
{
  if (!mWheelPending) return;
  SetValue(DetentValue(mDetentIndex, mMaxIndex), 0);
  SetDirty(true, kNoValIdx);
  mWheelPending = false;
}

void IBDetentKnobControl::DrawPTHighlight(IGraphics& g)
{
  // The framework's own mark.
  IControl::DrawPTHighlight(g);
}

void IBDetentKnobControl::SetValueFromDelegate(double value, int valIdx)
{
  if (GetUI() && GetUI()->ControlIsCaptured(this)) return;
  if (GetValue(valIdx) == value) return;
  SetValueFromPlug(value);
}

void IBDetentKnobControl::SetValueFromUserInput(double value, int valIdx)
{
  IBKnobControl::SetValueFromUserInput(value, valIdx);
  mDetentIndex = SnapToDetent(GetValue(0), mMaxIndex);
}

void IBDetentKnobControl::Draw(IGraphics* graphics)
{
  if (!graphics) return;
  IBitmapBase::DrawBitmap(*graphics);
  const int n = mBitmapCopy.N();
  const int i = std::max(0, static_cast<int>((n - 1) * GetValue(0) + 0.5));
  graphics->DrawBitmap(mBitmapCopy, mRECT, std::min(n, 1 + i), nullptr);
}

void IBDetentKnobControl::SetValueFromPlug(double value)
{
  SetValue(value, 0);
  const int k = SnapToDetent(value, mMaxIndex);
  if (k == mDetentIndex) return;
  mDetentIndex = k;
  SetValue(DetentValue(k, mMaxIndex), 0);
  SetDirty(false, kNoValIdx);
}

void IBDetentKnobControl::SetPromptCoords(float x, float y)
{
  mPromptX = x;
  mPromptY = y;
}

void IBDetentKnobControl::SetHideCursorOnDrag(bool hide)
{
  mHideCursorOnDrag = hide;
}

// ---------------------------------------------------------------------------------------------------------

IBDetentSliderControl::IBDetentSliderControl(float x, float y, int trackLength, const IBitmap& handleBitmap,
                                             const IBitmap& trackBitmap, int paramIdx, int nDetents,
                                             EDirection direction)
    : IBSliderControl(x, y, static_cast<float>(trackLength), handleBitmap, trackBitmap, paramIdx, direction,
                      4.0),
      mMaxIndex(MaxIndexFor(nDetents)), mDetentIndex(0), mBitmapCopy(handleBitmap), mWheelPending(false),
      mPromptX(PromptLeft(x, handleBitmap)), mPromptY(PromptTop(y, handleBitmap))
{
}

IBDetentSliderControl::~IBDetentSliderControl() = default;

void IBDetentSliderControl::UpdateValue(double value)
{
  const int k = SnapToDetent(value, mMaxIndex);
  const bool changed = k != mDetentIndex;
  if (changed)
  {
    mDetentIndex = k;
    SetValue(DetentValue(k, mMaxIndex), 0);
  }
  SetDirty(changed, kNoValIdx);
}

void IBDetentSliderControl::OnMouseDown(float x, float y, const IMouseMod& mod)
{
  if (!mod.S)
  {
    ISliderControlBase::OnMouseDown(x, y, mod);
    return;
  }
  const int valIdx = GetValIdxForPos(x, y);
  if (valIdx == kNoValIdx) return;
  PromptUserInput(IRECT(mPromptX, mPromptY, mPromptX + kPromptWidth, mPromptY + kPromptHeight), valIdx);
}

void IBDetentSliderControl::OnMouseUp(float x, float y, const IMouseMod& mod)
{
  SetValue(DetentValue(mDetentIndex, mMaxIndex), 0);
  SetDirty(true, kNoValIdx);
  ISliderControlBase::OnMouseUp(x, y, mod);
}

void IBDetentSliderControl::OnMouseDrag(float x, float y, float dX, float dY, const IMouseMod& mod)
{
  (void)x;
  (void)y;
  // Over the whole rectangle, not the framework slider's track.
  const double v = GetValue(0) + DetentDragDelta(mRECT, mDirection, dX, dY, DragGearing(mGearing, mod));
  SetValue(v, 0);
  UpdateValue(GetValue(0));
}

void IBDetentSliderControl::OnMouseDblClick(float x, float y, const IMouseMod& mod)
{
  (void)x;
  (void)y;
  (void)mod;
  SetValueToDefault(kNoValIdx);
  mDetentIndex = SnapToDetent(GetValue(0), mMaxIndex);
  SetDirty(true, kNoValIdx);
}

void IBDetentSliderControl::OnMouseWheel(float x, float y, const IMouseMod& mod, float d)
{
  (void)x;
  (void)y;
  (void)mod;
  mDetentIndex = WheelStep(SnapToDetent(GetValue(0), mMaxIndex), mMaxIndex, d);
  SetValue(DetentValue(mDetentIndex, mMaxIndex), 0);
  SetDirty(true, kNoValIdx);
  mWheelPending = true;
}

void IBDetentSliderControl::OnMouseOut()
{
  if (!mWheelPending) return;
  SetValue(DetentValue(mDetentIndex, mMaxIndex), 0);
  SetDirty(true, kNoValIdx);
  mWheelPending = false;
}

void IBDetentSliderControl::DrawPTHighlight(IGraphics& g)
{
  // The framework's own mark.
  IControl::DrawPTHighlight(g);
}

void IBDetentSliderControl::SetValueFromDelegate(double value, int valIdx)
{
  if (GetUI() && GetUI()->ControlIsCaptured(this)) return;
  if (GetValue(valIdx) == value) return;
  SetValueFromPlug(value);
}

void IBDetentSliderControl::SetValueFromUserInput(double value, int valIdx)
{
  IBSliderControl::SetValueFromUserInput(value, valIdx);
  mDetentIndex = SnapToDetent(GetValue(0), mMaxIndex);
}

void IBDetentSliderControl::Draw(IGraphics* graphics)
{
  if (!graphics) return;
  graphics->DrawBitmap(mBitmapCopy, GetHandleBounds(GetValue(0)), 1, nullptr);
}

void IBDetentSliderControl::SetValueFromPlug(double value)
{
  SetValue(value, 0);
  const int k = SnapToDetent(value, mMaxIndex);
  if (k == mDetentIndex) return;
  mDetentIndex = k;
  SetValue(DetentValue(k, mMaxIndex), 0);
  SetDirty(false, kNoValIdx);
}

void IBDetentSliderControl::SetPromptCoords(float x, float y)
{
  mPromptX = x;
  mPromptY = y;
}

void IBDetentSliderControl::SetHideCursorOnDrag(bool hide)
{
  mHideCursorOnDrag = hide;
}

// ---------------------------------------------------------------------------------------------------------

void ShowToolTip(const IRECT& area, float x, float y, float width, float height, const IText& text,
                 const char* label, IColor fillColor, IColor frameColor, IGraphics* graphics, int leftGap,
                 int rightGap)
{
  if (!graphics) return;
  if (!(area.L <= x && x < area.R && area.T <= y && y < area.B)) return;
  // A box without a finite size has no rows to fill.
  if (!std::isfinite(width) || !std::isfinite(height)) return;

  const int cx = static_cast<int>((static_cast<double>(area.L) + static_cast<double>(area.R)) * 0.5);
  const int cy = static_cast<int>((static_cast<double>(area.T) + static_cast<double>(area.B)) * 0.5);

  IRECT box;
  if (x < static_cast<float>(cx))
  {
    box.L = x + static_cast<float>(rightGap);
    box.R = box.L + width;
  }
  else
  {
    box.R = x - static_cast<float>(leftGap);
    box.L = box.R - width;
  }
  if (y < static_cast<float>(cy))
  {
    box.T = y;
    box.B = y + height;
  }
  else
  {
    box.T = y - height;
    box.B = y;
  }

  graphics->DrawRect(frameColor, box, nullptr, 1.f);
  for (int row = static_cast<int>(box.T + 1.f); static_cast<float>(row) < box.B; ++row)
  {
    const float rowY = static_cast<float>(row);
    graphics->DrawLine(fillColor, box.L + 1.f, rowY, box.R - 1.f, rowY, nullptr, 1.f);
  }
  box.T += 2.f;
  graphics->DrawText(text, label ? label : "", box, nullptr);
}
} // namespace igraphics
} // namespace iplug
