#pragma once

// The editor's bitmap knob that shows its value while pressed, and its bitmap switch. A Shift-press on
// either opens the editor's value prompt in a 40 x 16 box centred on the control (when the control's prompt
// is enabled); a double click resets to the parameter's default.

#include "igraphics/IControls.h"

namespace iplug
{
namespace igraphics
{
class IBKestwindeSwitchControl : public IBSwitchControl
{
public:
  IBKestwindeSwitchControl(float x, float y, const IBitmap& bitmap, int paramIdx);
  ~IBKestwindeSwitchControl() override;

  void OnMouseDown(float x, float y, const IMouseMod& mod) override;
  void OnMouseDblClick(float x, float y, const IMouseMod& mod) override;
  void DrawPTHighlight(IGraphics& g) override;

protected:
  float mPromptX;
  float mPromptY;
};

class IBKestwindeKnobControl : public IBKnobControl
{
public:
  IBKestwindeKnobControl(float x, float y, const IBitmap& bitmap, int paramIdx, EDirection direction,
                         double gearing);
  ~IBKestwindeKnobControl() override;

  void OnMouseDown(float x, float y, const IMouseMod& mod) override;
  void OnMouseUp(float x, float y, const IMouseMod& mod) override;
  void OnMouseDrag(float x, float y, float dX, float dY, const IMouseMod& mod) override;
  void OnMouseDblClick(float x, float y, const IMouseMod& mod) override;
  // The knob's frame and, from the press to the release, the parameter's value in a box over its centre.
  void Draw(IGraphics& g) override;
  void DrawPTHighlight(IGraphics& g) override;

protected:
  float mPromptX;
  float mPromptY;
  bool mDragging;
  bool mShowValueOnDrag;
  float mValueBoxWidth;
  float mValueBoxHeight;
  float mValueBoxOffsetX;
  float mValueBoxOffsetY;
  IText mValueText;
};
} // namespace igraphics
} // namespace iplug
