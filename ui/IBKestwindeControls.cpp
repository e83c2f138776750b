/*
 * Gives the editor's bitmap switch and knob a Shift-press that opens a 40 x 16 value prompt
 * centred on the control. The prompt corner is worked out once in each constructor from the
 * placement point and the frame size. The knob also keeps a dragging flag from press to release,
 * and while it is set Draw paints the parameter's display text in a rounded box over the knob's
 * centre. Both classes send double clicks and the highlight mark straight to IControl rather than
 * to their bitmap base classes.
 */
#include "ui/IBKestwindeControls.h"

#include "igraphics/IGraphics.h"
#include "iplug/IParam.h"

namespace iplug
{
namespace igraphics
{
namespace
{
constexpr float kPromptWidth = 40.f;
constexpr float kPromptHeight = 16.f;
const IColor kValueBoxColor(180, 0, 0, 0);
constexpr float kValueBoxCornerRadius = 5.f;

// The prompt box's top-left corner: the 40 x 16 box centred on the control's frame.
float PromptLeft(float x, const IBitmap& bitmap)
{
  // Example: x = 100 and a 48-wide frame give 100 + 24 - 20 = 104, so the box spans 104 to 144.
  // The 20 and 8 are half of kPromptWidth and kPromptHeight.
  return x + static_cast<float>(bitmap.FW()) / 2.f - 20.f;
}

float PromptTop(float y, const IBitmap& bitmap)
{
  return y + static_cast<float>(bitmap.FH()) / 2.f - 8.f;
}

// A Shift-press asks for the prompt instead of the control's own press.
void PromptAtPoint(IControl& control, float x, float y, float promptX, float promptY)
{
  // When the point maps to no value index the press ends here, so a Shift-press never falls
  // through to the control's normal press handling.
  const int valIdx = control.GetValIdxForPos(x, y);
  if (valIdx == kNoValIdx) return;
  control.PromptUserInput(IRECT(promptX, promptY, promptX + kPromptWidth, promptY + kPromptHeight), valIdx);
}
} // namespace

IBKestwindeSwitchControl::IBKestwindeSwitchControl(float x, float y, const IBitmap& bitmap, int paramIdx)
    : IBSwitchControl(x, y, bitmap, paramIdx), mPromptX(PromptLeft(x, bitmap)), mPromptY(PromptTop(y, bitmap))
{
}

IBKestwindeSwitchControl::~IBKestwindeSwitchControl() = default;

void IBKestwindeSwitchControl::OnMouseDown(float x, float y, const IMouseMod& mod)
{
  // Shift takes the whole press, and the base switch never sees it.
  if (mod.S)
  {
    PromptAtPoint(*this, x, y, mPromptX, mPromptY);
    return;
  }
  IBSwitchControl::OnMouseDown(x, y, mod);
}

void IBKestwindeSwitchControl::OnMouseDblClick(float x, float y, const IMouseMod& mod)
{
  // Goes to IControl directly, not to IBSwitchControl's handler.
  IControl::OnMouseDblClick(x, y, mod);
}

void IBKestwindeSwitchControl::DrawPTHighlight(IGraphics& g)
{
  // The framework's own mark.
  IControl::DrawPTHighlight(g);
}

// ---------------------------------------------------------------------------------------------------------

IBKestwindeKnobControl::IBKestwindeKnobControl(float x, float y, const IBitmap& bitmap, int paramIdx,
                                               EDirection direction, double gearing)
    : IBKnobControl(x, y, bitmap, paramIdx, direction, gearing), mPromptX(PromptLeft(x, bitmap)),
      mPromptY(PromptTop(y, bitmap)), mDragging(false), mShowValueOnDrag(true), mValueBoxWidth(80.f),
      mValueBoxHeight(24.f), mValueBoxOffsetX(0.f), mValueBoxOffsetY(0.f),
      mValueText(16.f, COLOR_WHITE, "Roboto-Regular", EAlign::Center, EVAlign::Middle, 0.f,
                 DEFAULT_TEXTENTRY_BGCOLOR, DEFAULT_TEXTENTRY_FGCOLOR)
{
}

IBKestwindeKnobControl::~IBKestwindeKnobControl() = default;

void IBKestwindeKnobControl::OnMouseDown(float x, float y, const IMouseMod& mod)
{
  if (mod.S)
  {
    PromptAtPoint(*this, x, y, mPromptX, mPromptY);
    return;
  }
  // The flag is raised before the knob base's press handler runs. SetDirty(false) asks for a
  // redraw without sending the value, so the box appears at once.
  if (mShowValueOnDrag)
  {
    mDragging = true;
    SetDirty(false, kNoValIdx);
  }
  IKnobControlBase::OnMouseDown(x, y, mod);
}

void IBKestwindeKnobControl::OnMouseUp(float x, float y, const IMouseMod& mod)
{
  // Cleared on every release, even when Shift took the press, and redrawn so the box goes away
  // with the release.
  mDragging = false;
  SetDirty(false, kNoValIdx);
  IKnobControlBase::OnMouseUp(x, y, mod);
}

void IBKestwindeKnobControl::OnMouseDrag(float x, float y, float dX, float dY, const IMouseMod& mod)
{
  IKnobControlBase::OnMouseDrag(x, y, dX, dY, mod);
  // Each drag step redraws, so the box text follows the value the base drag has just set.
  if (mDragging) SetDirty(false, kNoValIdx);
}

void IBKestwindeKnobControl::OnMouseDblClick(float x, float y, const IMouseMod& mod)
{
  IControl::OnMouseDblClick(x, y, mod);
}

void IBKestwindeKnobControl::Draw(IGraphics& g)
{
  IBitmapBase::DrawBitmap(g);
  // Nothing beyond the frame is drawn when there is no drag, when the feature is off, or when the
  // control has no parameter.
  if (!mDragging || !mShowValueOnDrag || GetParamIdx(0) == kNoParameter) return;
  const IParam* param = GetParam(0);
  if (!param) return;

  WDL_String text;
  param->GetDisplay(param->Value(), false, text, true);
  const float cx = (mRECT.L + mRECT.R) / 2.f;
  const float cy = (mRECT.T + mRECT.B) / 2.f;
  // With the default 80 x 24 size and zero offsets, a control spanning 0 to 60 each way gets cx =
  // cy = 30 and a box from (-10, 18) to (70, 42), which is wider than the knob itself.
  const IRECT box(cx - mValueBoxWidth / 2.f + mValueBoxOffsetX, cy - mValueBoxHeight / 2.f + mValueBoxOffsetY,
                  cx + mValueBoxWidth / 2.f + mValueBoxOffsetX,
                  cy + mValueBoxHeight / 2.f + mValueBoxOffsetY);
  g.FillRoundRect(kValueBoxColor, box, kValueBoxCornerRadius, nullptr);
  g.DrawText(mValueText, text.Get(), box, nullptr);
}

void IBKestwindeKnobControl::DrawPTHighlight(IGraphics& g)
{
  // The framework's own mark.
  IControl::DrawPTHighlight(g);
}
} // namespace igraphics
} // namespace iplug
