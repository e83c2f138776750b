#pragma once

// Bitmap controls whose value rests on evenly spaced detents of the normalised range, and a tooltip box.
//
// A detent control's drag moves the value freely and jumps it to the next detent once the value passes
// half-way towards it; the release puts the value onto the current detent and sends it; a double click
// returns to the parameter's default; the wheel steps one detent per event and sends the detent once more
// when the pointer leaves; a Shift-press opens the editor's value prompt at the control's prompt point.

#include <utility>

#include "igraphics/IControls.h"
#include "igraphics/IGraphics.h"

namespace iplug
{
namespace igraphics
{
// The detent rules, in double precision unless said otherwise.
namespace detent
{
// The detent value divides by the highest index: a control has at least two detents.
int MaxIndexFor(int nDetents);
// Formed in single precision: for three detents exactly 0, 0.5 and 1.
double Value(int index, int maxIndex);
// floor(maxIndex x value + 0.5): the detent nearest to value; not bounded to the detent range, so a value
// far beyond an end gives an index beyond it.
int Snap(double value, int maxIndex);
// One extent of rect along the direction times the gearing (ten times finer with Shift or Ctrl) moves the
// value by 1; up and right raise it. A rectangle without extent does not move the value.
double DragDelta(const IRECT& rect, EDirection direction, float dX, float dY, double gearing,
                 const IMouseMod& mod);
// The wheel steps one detent per event from fromIndex, within the detent range.
int WheelStep(int fromIndex, int maxIndex, float d);
// The 40 x 16 prompt box's top-left corner, centred on the bitmap's frame at (x, y).
float PromptLeft(float x, const IBitmap& bitmap);
float PromptTop(float y, const IBitmap& bitmap);
constexpr float kPromptWidth = 40.f;
constexpr float kPromptHeight = 16.f;
} // namespace detent

// The detent behaviour on a framework bitmap knob or slider (Base), whose own press and release handlers
// start and end the press.
template <class Base> class IBDetentControlT : public Base
{
public:
  template <class... Args>
  IBDetentControlT(int nDetents, const IBitmap& copy, float x, float y, Args&&... baseArgs)
      : Base(std::forward<Args>(baseArgs)...), mMaxIndex(detent::MaxIndexFor(nDetents)), mDetentIndex(0),
        mBitmapCopy(copy), mWheelPending(false), mPromptX(detent::PromptLeft(x, copy)),
        mPromptY(detent::PromptTop(y, copy))
  {
  }

  void OnMouseDown(float x, float y, const IMouseMod& mod) override
  {
    if (!mod.S)
    {
      Base::OnMouseDown(x, y, mod);
      return;
    }
    const int valIdx = this->GetValIdxForPos(x, y);
    if (valIdx == kNoValIdx) return;
    this->PromptUserInput(
        IRECT(mPromptX, mPromptY, mPromptX + detent::kPromptWidth, mPromptY + detent::kPromptHeight), valIdx);
  }

  void OnMouseUp(float x, float y, const IMouseMod& mod) override
  {
    this->SetValue(detent::Value(mDetentIndex, mMaxIndex), 0);
    this->SetDirty(true, kNoValIdx);
    Base::OnMouseUp(x, y, mod);
  }

  void OnMouseDrag(float x, float y, float dX, float dY, const IMouseMod& mod) override
  {
    (void)x;
    (void)y;
    // From the control's own value, so each move continues where the last one (or its jump) left it.
    const double v =
        this->GetValue(0) + detent::DragDelta(this->mRECT, this->mDirection, dX, dY, this->mGearing, mod);
    this->SetValue(v, 0);
    UpdateValue(this->GetValue(0));
  }

  void OnMouseDblClick(float x, float y, const IMouseMod& mod) override
  {
    (void)x;
    (void)y;
    (void)mod;
    this->SetValueToDefault(kNoValIdx);
    mDetentIndex = detent::Snap(this->GetValue(0), mMaxIndex);
    this->SetDirty(true, kNoValIdx);
  }

  void OnMouseWheel(float x, float y, const IMouseMod& mod, float d) override
  {
    (void)x;
    (void)y;
    (void)mod;
    mDetentIndex = detent::WheelStep(detent::Snap(this->GetValue(0), mMaxIndex), mMaxIndex, d);
    this->SetValue(detent::Value(mDetentIndex, mMaxIndex), 0);
    this->SetDirty(true, kNoValIdx);
    mWheelPending = true;
  }

  void OnMouseOut() override
  {
    if (!mWheelPending) return;
    this->SetValue(detent::Value(mDetentIndex, mMaxIndex), 0);
    this->SetDirty(true, kNoValIdx);
    mWheelPending = false;
  }

  // The framework's own mark.
  void DrawPTHighlight(IGraphics& g) override { IControl::DrawPTHighlight(g); }

  void SetValueFromDelegate(double value, int valIdx = 0) override
  {
    if (this->GetUI() && this->GetUI()->ControlIsCaptured(this)) return;
    if (this->GetValue(valIdx) == value) return;
    SetValueFromPlug(value);
  }

  void SetValueFromUserInput(double value, int valIdx = 0) override
  {
    Base::SetValueFromUserInput(value, valIdx);
    mDetentIndex = detent::Snap(this->GetValue(0), mMaxIndex);
  }

  // Moves the control onto the detent of value; sends only when the detent changed.
  virtual void UpdateValue(double value)
  {
    const int k = detent::Snap(value, mMaxIndex);
    const bool changed = k != mDetentIndex;
    if (changed)
    {
      mDetentIndex = k;
      this->SetValue(detent::Value(k, mMaxIndex), 0);
    }
    this->SetDirty(changed, kNoValIdx);
  }
  using Base::Draw;
  // A second drawing entry, not called by the editor's redraw.
  virtual void Draw(IGraphics* graphics) = 0;
  // A value from the plug-in: snapped, mDetentIndex kept in step, nothing sent.
  virtual void SetValueFromPlug(double value)
  {
    this->SetValue(value, 0);
    const int k = detent::Snap(value, mMaxIndex);
    if (k == mDetentIndex) return;
    mDetentIndex = k;
    this->SetValue(detent::Value(k, mMaxIndex), 0);
    this->SetDirty(false, kNoValIdx);
  }
  virtual void SetPromptCoords(float x, float y)
  {
    mPromptX = x;
    mPromptY = y;
  }
  virtual void SetHideCursorOnDrag(bool hide) { this->mHideCursorOnDrag = hide; }

protected:
  int mMaxIndex;
  int mDetentIndex;
  IBitmap mBitmapCopy;
  bool mWheelPending;
  float mPromptX;
  float mPromptY;
};

class IBDetentKnobControl : public IBDetentControlT<IBKnobControl>
{
public:
  // A knob needs at least two detents; fewer count as two.
  IBDetentKnobControl(float x, float y, int paramIdx, int nDetents, const IBitmap& bitmap,
                      EDirection direction, double gearing);
  ~IBDetentKnobControl() override;

  using IBDetentControlT<IBKnobControl>::Draw;
  // The knob's bitmap, then the same frame of the constructor's bitmap.
  void Draw(IGraphics* graphics) override;
};

// The slider twin of IBDetentKnobControl: the handle travels along the track with a gearing of 4, and the
// drag runs over the slider's whole rectangle.
class IBDetentSliderControl : public IBDetentControlT<IBSliderControl>
{
public:
  // A slider needs at least two detents; fewer count as two.
  IBDetentSliderControl(float x, float y, int trackLength, const IBitmap& handleBitmap,
                        const IBitmap& trackBitmap, int paramIdx, int nDetents, EDirection direction);
  ~IBDetentSliderControl() override;

  using IBDetentControlT<IBSliderControl>::Draw;
  // Only the handle, frame 1, at its place for the value.
  void Draw(IGraphics* graphics) override;
};

// A framed box of width x height with the label, beside the point (x, y) on the side that faces the middle
// of area: right of the point (rightGap away) when the point lies in the left half, else left of it (leftGap
// away); below the point when it lies in the top half, else above it. Draws nothing when the point is not
// in area or there is no graphics context.
void ShowToolTip(const IRECT& area, float x, float y, float width, float height, const IText& text,
                 const char* label, IColor fillColor, IColor frameColor, IGraphics* graphics, int leftGap,
                 int rightGap);
} // namespace igraphics
} // namespace iplug
