/*
 * Base behaviour for UI controls that hold one or more values, each tied to a parameter index,
 * plus knob, slider, bitmap and switch bases built on it. Mouse handlers change a value through
 * SetValue and then call SetDirty. SetDirty clamps values to 0..1, marks the control for redraw
 * and, when asked, sends each value to the editor delegate, updates peer controls and runs the
 * action function once. SetValueFromDelegate works the other way: it takes a value from the
 * plug-in side and only redraws, and skips while the control is captured. mGraphics and mDelegate
 * come from SetAttached and may be null before that, so the uses here check them first.
 */
#include "igraphics/IControl.h"

#include <algorithm>

#include "igraphics/IGraphics.h"
#include "igraphics/IGraphicsEditorDelegate.h"
#include "iplug/IParam.h"

namespace iplug
{
namespace igraphics
{
namespace
{
double Clamp01(double v)
{
  return v < 0.0 ? 0.0 : (v > 1.0 ? 1.0 : v);
}

// A knob's or slider's wheel: a hundredth of the range per step, a thousandth with Shift or Ctrl; sent.
void WheelStep(IControl& c, const IMouseMod& mod, float d)
{
  // Example: with d = 1 a value of 0.5 becomes 0.51, or 0.501 with Shift or Ctrl; SetDirty then
  // clamps 0.995 + 0.01 to 1.0.
  const double step = (mod.C || mod.S) ? 0.001 : 0.01;
  c.SetValue(c.GetValue(0) + step * d, 0);
  c.SetDirty(true, 0);
}

// The end of a knob's or slider's press: the pointer shown again, redrawn without sending.
void EndPress(IControl& c, bool hideCursorOnDrag, bool& pressed)
{
  // Uses GetUI only when it is non-null.
  if (hideCursorOnDrag && c.GetUI()) c.GetUI()->HideMouseCursor(false);
  pressed = false;
  c.SetDirty(false);
}
} // namespace

IControl::IControl(const IRECT& bounds, int paramIdx, IActionFunction actionFunc)
    : mRECT(bounds), mTargetRECT(bounds), mVals{{paramIdx, 0.0}}, mActionFunc(std::move(actionFunc))
{
}

// Each index in params gets its own value slot, starting at 0.0, in list order.
IControl::IControl(const IRECT& bounds, const std::vector<int>& params, IActionFunction actionFunc)
    : mRECT(bounds), mTargetRECT(bounds), mActionFunc(std::move(actionFunc))
{
  for (int p : params)
    mVals.push_back({p, 0.0});
  // An empty list still yields one slot with kNoParameter, so NVals() is at least 1.
  if (mVals.empty()) mVals.push_back({kNoParameter, 0.0});
}

IControl::~IControl() = default;

void IControl::SetAttached(IGraphics* graphics, IGEditorDelegate* delegate, int tag, const char* group)
{
  mGraphics = graphics;
  mDelegate = delegate;
  mTag = tag;
  // A null group is stored as empty text.
  mGroup.Set(group ? group : "");
}

void IControl::OnMouseDown(float x, float y, const IMouseMod& mod)
{
  (void)x;
  (void)y;
  (void)mod;
}

void IControl::OnMouseUp(float x, float y, const IMouseMod& mod)
{
  (void)x;
  (void)y;
  (void)mod;
}

void IControl::OnMouseDrag(float x, float y, float dX, float dY, const IMouseMod& mod)
{
  (void)x;
  (void)y;
  (void)dX;
  (void)dY;
  (void)mod;
}

void IControl::OnMouseDblClick(float x, float y, const IMouseMod& mod)
{
  (void)mod;
  // GetValIdxForPos gives 0 for a control with one value and kNoValIdx otherwise, so a control
  // with several values resets all of them.
  SetValueToDefault(GetValIdxForPos(x, y));
}

void IControl::OnMouseWheel(float x, float y, const IMouseMod& mod, float d)
{
  (void)x;
  (void)y;
  (void)mod;
  (void)d;
}

void IControl::OnMouseOver(float x, float y, const IMouseMod& mod)
{
  (void)x;
  (void)y;
  (void)mod;
  // Redraws only when the pointer enters, not on each move inside the control.
  const bool was = mMouseIsOver;
  mMouseIsOver = true;
  if (!was) SetDirty(false);
}

void IControl::OnMouseOut()
{
  const bool was = mMouseIsOver;
  mMouseIsOver = false;
  if (was) SetDirty(false);
}

void IControl::OnResize() {}

void IControl::OnRescale() {}

void IControl::OnAttached() {}

void IControl::DrawPTHighlight(IGraphics& g)
{
  // A dot of radius 2 placed 5 pixels in from the target rectangle's top-right corner.
  if (mPTisHighlighted) g.FillCircle(mPTHighlightColor, mTargetRECT.R - 5.f, mTargetRECT.T + 5.f, 2.f);
}

bool IControl::IsHit(float x, float y) const
{
  return mTargetRECT.Contains(x, y);
}

void IControl::SetValueFromDelegate(double value, int valIdx)
{
  // While the user holds the control, values from the plug-in are ignored so they cannot fight the
  // drag.
  if (mGraphics && mGraphics->ControlIsCaptured(this)) return;
  // An unchanged value causes no redraw.
  if (GetValue(valIdx) == value) return;
  SetValue(value, valIdx);
  // triggerAction is false, so the value is not sent back to the delegate it came from; all slots
  // are clamped.
  SetDirty(false, kNoValIdx);
}

void IControl::SetValueFromUserInput(double value, int valIdx)
{
  // Unlike SetValueFromDelegate, this sends the value on and runs the action even while the
  // control is captured.
  if (GetValue(valIdx) == value) return;
  SetValue(value, valIdx);
  SetDirty(true, valIdx);
}

void IControl::SetValueToDefault(int valIdx)
{
  // With kNoValIdx every slot resets; slots without a parameter keep their value.
  for (int i = 0; i < NVals(); ++i)
  {
    if (valIdx != kNoValIdx && i != valIdx) continue;
    if (const IParam* param = GetParam(i)) SetValue(param->GetDefault(true), i);
  }
  SetDirty(true, valIdx);
}

void IControl::SetValue(double value, int valIdx)
{
  // An index out of range is ignored, and no clamping happens here; SetDirty clamps later.
  if (valIdx >= 0 && valIdx < NVals()) mVals[static_cast<size_t>(valIdx)].value = value;
}

void IControl::SetDirty(bool triggerAction, int valIdx)
{
  for (int i = 0; i < NVals(); ++i)
  {
    // Example: 1.2 becomes 1.0 and -0.1 becomes 0.0 before anything is sent.
    if (valIdx == kNoValIdx || i == valIdx) SetValue(Clamp01(GetValue(i)), i);
  }
  mDirty = true;

  // Without triggerAction the call only clamps and marks the control for redraw.
  if (!triggerAction) return;
  for (int i = 0; i < NVals(); ++i)
  {
    if (valIdx != kNoValIdx && i != valIdx) continue;
    const int paramIdx = GetParamIdx(i);
    if (paramIdx == kNoParameter) continue;
    // Each value goes to the delegate and then to peers; slots with kNoParameter are skipped.
    if (mDelegate) mDelegate->SendParameterValueFromUI(paramIdx, GetValue(i));
    if (mGraphics) mGraphics->UpdatePeers(this, i);
  }
  // Runs once per call after all values are sent, even when no slot had a parameter.
  if (mActionFunc) mActionFunc(this);
}

int IControl::GetValIdxForPos(float x, float y) const
{
  (void)x;
  (void)y;
  return NVals() == 1 ? 0 : kNoValIdx;
}

double IControl::GetValue(int valIdx) const
{
  // An index out of range reads as 0.0.
  return valIdx >= 0 && valIdx < NVals() ? mVals[static_cast<size_t>(valIdx)].value : 0.0;
}

int IControl::GetParamIdx(int valIdx) const
{
  return valIdx >= 0 && valIdx < NVals() ? mVals[static_cast<size_t>(valIdx)].paramIdx : kNoParameter;
}

void IControl::SetParamIdx(int paramIdx, int valIdx)
{
  if (valIdx >= 0 && valIdx < NVals()) mVals[static_cast<size_t>(valIdx)].paramIdx = paramIdx;
}

const IParam* IControl::GetParam(int valIdx) const
{
  const int paramIdx = GetParamIdx(valIdx);
  // Null for a slot without a parameter or before SetAttached has given a delegate.
  if (paramIdx == kNoParameter || !mDelegate) return nullptr;
  return static_cast<const IEditorDelegate*>(mDelegate)->GetParam(paramIdx);
}

void IControl::PromptUserInput(const IRECT& bounds, int valIdx)
{
  // No prompt without a UI, without a parameter, or when prompts are disabled.
  if (mDisablePrompt || !mGraphics || !GetParam(valIdx)) return;
  mGraphics->PromptUserInput(*this, bounds, valIdx);
}

void IControl::SnapToMouse(float x, float y, EDirection direction, const IRECT& bounds, int valIdx)
{
  double v;
  // Vertical puts the top at 1. For example, with T = 100, height 200 and y = 150, v = 1 - 0.25 =
  // 0.75. An empty size gives 0.
  if (direction == EDirection::Vertical)
    v = bounds.H() > 0.f ? 1.0 - (static_cast<double>(y) - bounds.T) / bounds.H() : 0.0;
  else
    v = bounds.W() > 0.f ? (static_cast<double>(x) - bounds.L) / bounds.W() : 0.0;
  v = Clamp01(v);
  for (int i = 0; i < NVals(); ++i)
  {
    if (valIdx == kNoValIdx || i == valIdx) SetValue(v, i);
  }
  SetDirty(true, valIdx);
}

void IControl::SetTargetRECT(const IRECT& bounds)
{
  mTargetRECT = bounds;
  // Resetting hover means the next OnMouseOver redraws, because it sees the pointer as newly
  // entered.
  mMouseIsOver = false;
}

void IControl::SetTargetAndDrawRECTs(const IRECT& bounds)
{
  mRECT = bounds;
  SetTargetRECT(bounds);
}

void IControl::Hide(bool hide)
{
  mHide = hide;
  // Marks the control for redraw without sending any value.
  SetDirty(false);
}

void IControl::SetPTParameterHighlight(bool isHighlighted, int colorIdx)
{
  // The host's colour choices: a few distinct marks.
  static const IColor kColors[] = {IColor(255, 255, 255, 0), IColor(255, 0, 200, 255),
                                   IColor(255, 255, 80, 80), IColor(255, 80, 255, 80)};
  mPTisHighlighted = isHighlighted;
  const int n = static_cast<int>(sizeof(kColors) / sizeof(kColors[0]));
  // Indexes wrap modulo 4, so 5 picks entry 1; a negative index picks entry 0.
  mPTHighlightColor = kColors[colorIdx >= 0 ? colorIdx % n : 0];
  SetDirty(false);
}

// ---------------------------------------------------------------------------------------------------------

void IBitmapBase::DrawBitmap(IGraphics& g)
{
  if (!mControl) return;
  const int n = mBitmap.N();
  // Frames are numbered from 1; a bitmap with fewer than two frames always shows frame 1.
  int frame = 1;
  if (n >= 2)
  {
    const double v = mControl->GetValue(0);
    // Rounds to the nearest frame. With n = 5 and v = 0.6, i = int(2.9) = 2, which gives frame 3;
    // v = 1 gives frame 5.
    const int i = std::max(0, static_cast<int>((n - 1) * v + 0.5));
    // The min and the max above keep values outside 0..1 on the first or last frame.
    frame = std::min(n, 1 + i);
  }
  // The frame is drawn at its own size, centred in the draw rectangle.
  const IRECT r = mControl->GetRECT().GetCentredInside(static_cast<float>(mBitmap.FW()),
                                                       static_cast<float>(mBitmap.FH()));
  g.DrawBitmap(mBitmap, r, frame, &mBlend);
}

// ---------------------------------------------------------------------------------------------------------

IKnobControlBase::IKnobControlBase(const IRECT& bounds, int paramIdx, EDirection direction, double gearing)
    : IControl(bounds, paramIdx), mDirection(direction), mGearing(gearing)
{
}

double IKnobControlBase::DragDelta(float dX, float dY, const IMouseMod& mod) const
{
  // Shift or Ctrl divides the movement by ten times the gearing, for finer control.
  const double gearing = (mod.C || mod.S) ? mGearing * 10.0 : mGearing;
  if (mDirection == EDirection::Vertical)
  {
    // T - B is negative, so dragging up (negative dY) raises the value. For example, with height
    // 100, gearing 1 and dY = -10, the delta is 0.1.
    const float span = mRECT.T - mRECT.B;
    return span != 0.f ? (static_cast<double>(dY) / static_cast<double>(span)) / gearing : 0.0;
  }
  const float span = mRECT.R - mRECT.L;
  return span != 0.f ? (static_cast<double>(dX) / static_cast<double>(span)) / gearing : 0.0;
}

void IKnobControlBase::OnMouseDown(float x, float y, const IMouseMod& mod)
{
  (void)x;
  (void)y;
  (void)mod;
  mMouseDown = true;
  // The start point for the drag, to which OnMouseDrag adds deltas.
  mMouseDragValue = GetValue(0);
  if (mHideCursorOnDrag && GetUI()) GetUI()->HideMouseCursor(true);
}

void IKnobControlBase::OnMouseUp(float x, float y, const IMouseMod& mod)
{
  (void)x;
  (void)y;
  (void)mod;
  EndPress(*this, mHideCursorOnDrag, mMouseDown);
}

void IKnobControlBase::OnMouseDrag(float x, float y, float dX, float dY, const IMouseMod& mod)
{
  (void)x;
  (void)y;
  // A drag that did not begin with this knob's own press (a press that opened the prompt instead) starts
  // from the knob's value, not from a value recorded at an earlier press.
  if (!mMouseDown) mMouseDragValue = GetValue(0);
  // Clamping the running value means that after an overshoot past 1.0, dragging back moves the
  // knob at once, for example from 1.0 to 0.9.
  mMouseDragValue = Clamp01(mMouseDragValue + DragDelta(dX, dY, mod));
  SetValue(mMouseDragValue, 0);
  SetDirty(true, 0);
}

void IKnobControlBase::OnMouseWheel(float x, float y, const IMouseMod& mod, float d)
{
  (void)x;
  (void)y;
  WheelStep(*this, mod, d);
}

// ---------------------------------------------------------------------------------------------------------

ISliderControlBase::ISliderControlBase(const IRECT& bounds, int paramIdx, EDirection direction,
                                       double gearing, float handleSize)
    : IControl(bounds, paramIdx), mDirection(direction), mGearing(gearing), mHandleSize(handleSize)
{
  // During construction this virtual call runs this class's OnResize, so mTrackBounds is set
  // before the first press.
  OnResize();
}

void ISliderControlBase::OnResize()
{
  const float half = 0.5f * mHandleSize;
  // Each end shrinks by half the handle size. For example, with height 100 and handle 20, the
  // track runs from T+10 to B-10.
  mTrackBounds = mDirection == EDirection::Vertical ? IRECT(mRECT.L, mRECT.T + half, mRECT.R, mRECT.B - half)
                                                    : IRECT(mRECT.L + half, mRECT.T, mRECT.R - half, mRECT.B);
}

void ISliderControlBase::OnMouseDown(float x, float y, const IMouseMod& mod)
{
  (void)mod;
  mMouseDown = true;
  const IParam* param = GetParam(0);
  // A stepped parameter does not jump to the pointer; it changes only by dragging or the wheel.
  if (!param || !param->GetStepped()) SnapToMouse(x, y, mDirection, mTrackBounds);
  // Read after the snap, so the drag continues from the snapped value.
  mMouseDragValue = GetValue(0);
  if (mHideCursorOnDrag && GetUI()) GetUI()->HideMouseCursor(true);
}

void ISliderControlBase::OnMouseUp(float x, float y, const IMouseMod& mod)
{
  (void)x;
  (void)y;
  (void)mod;
  EndPress(*this, mHideCursorOnDrag, mMouseDown);
}

void ISliderControlBase::OnMouseDrag(float x, float y, float dX, float dY, const IMouseMod& mod)
{
  (void)x;
  (void)y;
  const double gearing = (mod.C || mod.S) ? mGearing * 10.0 : mGearing;
  double delta;
  if (mDirection == EDirection::Vertical)
    delta = mTrackBounds.H() > 0.f ? -static_cast<double>(dY) / mTrackBounds.H() / gearing : 0.0;
  else
    delta = mTrackBounds.W() > 0.f ? static_cast<double>(dX) / mTrackBounds.W() / gearing : 0.0;
  // Same fallback as the knob: a drag without a press here starts from the current value.
  if (!mMouseDown) mMouseDragValue = GetValue(0);
  mMouseDragValue = Clamp01(mMouseDragValue + delta);
  SetValue(mMouseDragValue, 0);
  SetDirty(true, 0);
}

void ISliderControlBase::OnMouseWheel(float x, float y, const IMouseMod& mod, float d)
{
  (void)x;
  (void)y;
  WheelStep(*this, mod, d);
}

// ---------------------------------------------------------------------------------------------------------

ISwitchControlBase::ISwitchControlBase(const IRECT& bounds, int paramIdx, IActionFunction actionFunc,
                                       int numStates)
    : IControl(bounds, paramIdx, std::move(actionFunc)), mNumStates(std::max(2, numStates))
{
  SetMouseDblAsSingleClick(true);
}

void ISwitchControlBase::OnMouseDown(float x, float y, const IMouseMod& mod)
{
  (void)x;
  (void)y;
  (void)mod;
  // Example with three states: step is 0.5, a value of 0.5 is state 1 and moves to 1.0, and 1.0 is
  // state 2 and wraps to 0.0.
  const double step = 1.0 / (mNumStates - 1);
  // Rounding tolerates values between states: 0.3 / 0.5 + 0.5 = 1.1, which is treated as state 1.
  const int state = static_cast<int>(GetValue(0) / step + 0.5);
  const int next = state + 1 >= mNumStates ? 0 : state + 1;
  SetValue(next * step, 0);
  SetDirty(true, 0);
}
} // namespace igraphics
} // namespace iplug
