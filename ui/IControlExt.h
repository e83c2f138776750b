#pragma once

// Bitmap controls whose value rests on evenly spaced detents of the normalised range, and a tooltip box.
//
// A detent control's drag moves the value freely and jumps it to the next detent once the value passes
// half-way towards it; the release puts the value onto the current detent and sends it; a double click
// returns to the parameter's default; the wheel steps one detent per event and sends the detent once more
// when the pointer leaves; a Shift-press opens the editor's value prompt at the control's prompt point.

#include "igraphics/IControls.h"

namespace iplug
{
namespace igraphics
{
class IBDetentKnobControl : public IBKnobControl
{
public:
  // A knob needs at least two detents; fewer count as two.
  IBDetentKnobControl(float x, float y, int paramIdx, int nDetents, const IBitmap& bitmap,
                      EDirection direction, double gearing);
  ~IBDetentKnobControl() override;

  void OnMouseDown(float x, float y, const IMouseMod& mod) override;
  void OnMouseUp(float x, float y, const IMouseMod& mod) override;
  void OnMouseDrag(float x, float y, float dX, float dY, const IMouseMod& mod) override;
  void OnMouseDblClick(float x, float y, const IMouseMod& mod) override;
  void OnMouseWheel(float x, float y, const IMouseMod& mod, float d) override;
  void OnMouseOut() override;
  void DrawPTHighlight(IGraphics& g) override;
  void SetValueFromDelegate(double value, int valIdx = 0) override;
  void SetValueFromUserInput(double value, int valIdx = 0) override;

  // Moves the control onto the detent of value; sends only when the detent changed.
  virtual void UpdateValue(double value);
  using IBKnobControl::Draw;
  // A second drawing entry, not called by the editor's redraw: the knob's bitmap, then the same frame of
  // the constructor's bitmap.
  virtual void Draw(IGraphics* graphics);
  // A value from the plug-in: snapped, mDetentIndex kept in step, nothing sent.
  virtual void SetValueFromPlug(double value);
  virtual void SetPromptCoords(float x, float y);
  virtual void SetHideCursorOnDrag(bool hide);

protected:
  int mMaxIndex;
  int mDetentIndex;
  IBitmap mBitmapCopy;
  bool mWheelPending;
  float mPromptX;
  float mPromptY;
};

// The slider twin of IBDetentKnobControl: the handle travels along the track with a gearing of 4.
class IBDetentSliderControl : public IBSliderControl
{
public:
  // A slider needs at least two detents; fewer count as two.
  IBDetentSliderControl(float x, float y, int trackLength, const IBitmap& handleBitmap,
                        const IBitmap& trackBitmap, int paramIdx, int nDetents, EDirection direction);
  ~IBDetentSliderControl() override;

  void OnMouseDown(float x, float y, const IMouseMod& mod) override;
  void OnMouseUp(float x, float y, const IMouseMod& mod) override;
  void OnMouseDrag(float x, float y, float dX, float dY, const IMouseMod& mod) override;
  void OnMouseDblClick(float x, float y, const IMouseMod& mod) override;
  void OnMouseWheel(float x, float y, const IMouseMod& mod, float d) override;
  void OnMouseOut() override;
  void DrawPTHighlight(IGraphics& g) override;
  void SetValueFromDelegate(double value, int valIdx = 0) override;
  void SetValueFromUserInput(double value, int valIdx = 0) override;

  virtual void UpdateValue(double value);
  using IBSliderControl::Draw;
  // A second drawing entry, not called by the editor's redraw: only the handle, frame 1, at its place for
  // the value.
  virtual void Draw(IGraphics* graphics);
  virtual void SetValueFromPlug(double value);
  virtual void SetPromptCoords(float x, float y);
  virtual void SetHideCursorOnDrag(bool hide);

protected:
  int mMaxIndex;
  int mDetentIndex;
  IBitmap mBitmapCopy;
  bool mWheelPending;
  float mPromptX;
  float mPromptY;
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
