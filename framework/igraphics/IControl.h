#pragma once

// The editor's control base class and the framework's behaviour bases for knobs, sliders and switches.
//
// A control keeps each of its values normalised (0 to 1). The value path:
// - SetValue stores a value as it is: no bounds, nothing sent, no redraw;
// - SetDirty bounds the values to 0 to 1, marks the control for redraw and, with its send flag, sends the
//   values to the plug-in as user edits of the bound parameters (the host is informed, OnParamChange runs),
//   updates other controls bound to the same parameter and runs the action function;
// - values from the plug-in arrive through SetValueFromDelegate, values chosen in the prompt through
//   SetValueFromUserInput.
// Everything here runs on the main thread.

#include <functional>
#include <vector>

#include "igraphics/IGraphicsStructs.h"

namespace iplug
{
class IParam;

namespace igraphics
{
class IControl;
class IGraphics;
class IGEditorDelegate;

using IActionFunction = std::function<void(IControl*)>;

constexpr double DEFAULT_GEARING = 4.0;

class IControl
{
public:
  IControl(const IRECT& bounds, int paramIdx = kNoParameter, IActionFunction actionFunc = nullptr);
  IControl(const IRECT& bounds, const std::vector<int>& params, IActionFunction actionFunc = nullptr);
  virtual ~IControl();

  IControl(const IControl&) = delete;
  IControl& operator=(const IControl&) = delete;

  // Pointer handlers, called by the editor. A press on a parameter-bound control is wrapped in a host
  // gesture (begun before OnMouseDown, ended after OnMouseUp); a right press on such a control goes to the
  // (empty) context menu instead of OnMouseDown.
  virtual void OnMouseDown(float x, float y, const IMouseMod& mod);
  virtual void OnMouseUp(float x, float y, const IMouseMod& mod);
  virtual void OnMouseDrag(float x, float y, float dX, float dY, const IMouseMod& mod);
  // Sets the value under the pointer to its parameter's default.
  virtual void OnMouseDblClick(float x, float y, const IMouseMod& mod);
  virtual void OnMouseWheel(float x, float y, const IMouseMod& mod, float d);
  // Called on every pointer move over the control while the editor tracks hovering; sets the mouse-over
  // flag (redraw when it changes).
  virtual void OnMouseOver(float x, float y, const IMouseMod& mod);
  // The pointer left the control or the editor; clears the mouse-over flag (redraw when it changes).
  virtual void OnMouseOut();
  // The editor changed its size or scale (OnResize at every resize step, OnRescale at the end of a
  // drag-resize in the scale mode).
  virtual void OnResize();
  virtual void OnRescale();
  // The control was attached to an editor.
  virtual void OnAttached();

  virtual void Draw(IGraphics& g) = 0;
  // The mark for a parameter the host highlights: a small dot at the target rectangle's top-right corner.
  virtual void DrawPTHighlight(IGraphics& g);
  virtual bool IsHit(float x, float y) const;

  virtual void SetValueFromDelegate(double value, int valIdx = 0);
  virtual void SetValueFromUserInput(double value, int valIdx = 0);
  // Sets the value (all values for kNoValIdx) to the bound parameter's default and sends it.
  virtual void SetValueToDefault(int valIdx = kNoValIdx);
  virtual void SetValue(double value, int valIdx = 0);
  virtual void SetDirty(bool triggerAction = true, int valIdx = kNoValIdx);
  // The value a position belongs to: 0 for a control with one value, else -1.
  virtual int GetValIdxForPos(float x, float y) const;

  double GetValue(int valIdx = 0) const;
  int NVals() const { return static_cast<int>(mVals.size()); }
  int GetParamIdx(int valIdx = 0) const;
  void SetParamIdx(int paramIdx, int valIdx = 0);
  // The bound parameter, or null.
  const IParam* GetParam(int valIdx = 0) const;

  // Opens the editor's value prompt for the value's parameter in bounds, when a parameter is bound and
  // the prompt is enabled (it starts disabled). A menu of the display texts for a list or a switch with
  // texts, a text field otherwise; the chosen value comes back through SetValueFromUserInput.
  void PromptUserInput(const IRECT& bounds, int valIdx = 0);
  void DisablePrompt(bool disable) { mDisablePrompt = disable; }
  bool IsPromptDisabled() const { return mDisablePrompt; }

  // Moves the value to the pointer's position within bounds and sends it.
  void SnapToMouse(float x, float y, EDirection direction, const IRECT& bounds, int valIdx = kNoValIdx);

  const IRECT& GetRECT() const { return mRECT; }
  void SetRECT(const IRECT& bounds) { mRECT = bounds; }
  const IRECT& GetTargetRECT() const { return mTargetRECT; }
  // Also clears the mouse-over flag.
  void SetTargetRECT(const IRECT& bounds);
  void SetTargetAndDrawRECTs(const IRECT& bounds);

  void SetIgnoreMouse(bool ignore) { mIgnoreMouse = ignore; }
  bool GetIgnoreMouse() const { return mIgnoreMouse; }
  void Hide(bool hide);
  bool IsHidden() const { return mHide; }
  bool GetMouseIsOver() const { return mMouseIsOver; }
  // A double click arrives as one more press.
  bool GetMouseDblAsSingleClick() const { return mDblAsSingleClick; }
  void SetMouseDblAsSingleClick(bool single) { mDblAsSingleClick = single; }

  void SetPTParameterHighlight(bool isHighlighted, int colorIdx);
  bool GetPTParameterHighlight() const { return mPTisHighlighted; }
  const IColor& GetPTHighlightColor() const { return mPTHighlightColor; }

  void SetActionFunction(IActionFunction func) { mActionFunc = std::move(func); }
  int GetTag() const { return mTag; }
  const char* GetGroup() const { return mGroup.Get(); }

  bool IsDirty() const { return mDirty; }
  void ClearDirty() { mDirty = false; }

  // The editor and the plug-in the control belongs to; null until attached.
  IGraphics* GetUI() const { return mGraphics; }
  IGEditorDelegate* GetDelegate() const { return mDelegate; }

  // Called by IGraphics::AttachControl.
  void SetAttached(IGraphics* graphics, IGEditorDelegate* delegate, int tag, const char* group);

protected:
  struct ValueSlot
  {
    int paramIdx;
    double value;
  };

  IRECT mRECT;
  IRECT mTargetRECT;
  std::vector<ValueSlot> mVals;
  IActionFunction mActionFunc;
  bool mMouseIsOver = false;

private:
  IGraphics* mGraphics = nullptr;
  IGEditorDelegate* mDelegate = nullptr;
  int mTag = kNoTag;
  WDL_String mGroup;
  bool mDirty = true;
  bool mHide = false;
  bool mIgnoreMouse = false;
  bool mDblAsSingleClick = false;
  bool mDisablePrompt = true;
  bool mPTisHighlighted = false;
  IColor mPTHighlightColor = DEFAULT_PT_HIGHLIGHT_COLOR;
};

// A drawn bitmap of a control: frame selection from the value, centred in the control's rectangle.
class IBitmapBase
{
public:
  explicit IBitmapBase(const IBitmap& bitmap, EBlend blend = EBlend::Default) : mBitmap(bitmap), mBlend(blend)
  {
  }
  virtual ~IBitmapBase() = default;

  // Frame 1 for fewer than 2 frames, else min(N, 1 + max(0, trunc((N - 1) x value + 0.5))).
  void DrawBitmap(IGraphics& g);
  const IBitmap& GetBitmap() const { return mBitmap; }

protected:
  void AttachIControl(IControl* control) { mControl = control; }

  IBitmap mBitmap;
  IBlend mBlend;
  IControl* mControl = nullptr;
};

// A knob turned by dragging vertically or horizontally: one control height (or width) times the gearing
// moves the value by 1; ten times finer with Shift or Ctrl.
class IKnobControlBase : public IControl
{
public:
  IKnobControlBase(const IRECT& bounds, int paramIdx = kNoParameter,
                   EDirection direction = EDirection::Vertical, double gearing = DEFAULT_GEARING);

  // Marks the knob pressed, records the drag's start value and hides the pointer when the flag is set.
  void OnMouseDown(float x, float y, const IMouseMod& mod) override;
  // Shows the pointer again, clears the pressed state and redraws without sending.
  void OnMouseUp(float x, float y, const IMouseMod& mod) override;
  void OnMouseDrag(float x, float y, float dX, float dY, const IMouseMod& mod) override;
  void OnMouseWheel(float x, float y, const IMouseMod& mod, float d) override;

  void SetGearing(double gearing) { mGearing = gearing; }
  double GetGearing() const { return mGearing; }
  EDirection GetDirection() const { return mDirection; }
  bool IsPressed() const { return mMouseDown; }

protected:
  // The value change of a drag by (dX, dY) with these modifiers.
  double DragDelta(float dX, float dY, const IMouseMod& mod) const;

  EDirection mDirection;
  double mGearing;
  bool mHideCursorOnDrag = true;
  bool mMouseDown = false;
  double mMouseDragValue = 0.0;
};

// A slider whose handle travels along its track; a press on a free (not stepped) parameter moves the value
// to the pointer first.
class ISliderControlBase : public IControl
{
public:
  ISliderControlBase(const IRECT& bounds, int paramIdx = kNoParameter,
                     EDirection direction = EDirection::Vertical, double gearing = DEFAULT_GEARING,
                     float handleSize = 0.f);

  void OnMouseDown(float x, float y, const IMouseMod& mod) override;
  void OnMouseUp(float x, float y, const IMouseMod& mod) override;
  void OnMouseDrag(float x, float y, float dX, float dY, const IMouseMod& mod) override;
  void OnMouseWheel(float x, float y, const IMouseMod& mod, float d) override;
  void OnResize() override;

  double GetGearing() const { return mGearing; }
  EDirection GetDirection() const { return mDirection; }
  bool IsPressed() const { return mMouseDown; }
  const IRECT& GetTrackBounds() const { return mTrackBounds; }

protected:
  EDirection mDirection;
  double mGearing;
  float mHandleSize;
  IRECT mTrackBounds;
  bool mHideCursorOnDrag = true;
  bool mMouseDown = false;
  double mMouseDragValue = 0.0;
};

// A switch that steps through its states at every press, from the last back to the first. A double click
// arrives as one more press.
class ISwitchControlBase : public IControl
{
public:
  ISwitchControlBase(const IRECT& bounds, int paramIdx = kNoParameter, IActionFunction actionFunc = nullptr,
                     int numStates = 2);

  void OnMouseDown(float x, float y, const IMouseMod& mod) override;
  int GetNumStates() const { return mNumStates; }

protected:
  int mNumStates;
};
} // namespace igraphics
} // namespace iplug
