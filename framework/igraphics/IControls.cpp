/*
 * Builds the bitmap knob, switch and slider. Each constructor passes its rectangle and behaviour
 * settings to the framework base, hands the bitmap to IBitmapBase and then points that base back
 * at the control, so the drawn frame can follow the control's value. The slider also places its
 * handle frame along the track from the value and draws the track bitmap beneath it.
 */
#include "igraphics/IControls.h"

#include "igraphics/IGraphics.h"

namespace iplug
{
namespace igraphics
{
IBKnobControl::IBKnobControl(float x, float y, const IBitmap& bitmap, int paramIdx, EDirection direction,
                             double gearing)
    : IBKnobControl(IRECT(x, y, bitmap), bitmap, paramIdx, direction, gearing)
{
}

IBKnobControl::IBKnobControl(const IRECT& bounds, const IBitmap& bitmap, int paramIdx, EDirection direction,
                             double gearing)
    : IKnobControlBase(bounds, paramIdx, direction, gearing), IBitmapBase(bitmap)
{
  // IBitmapBase holds no control until this call; DrawBitmap picks its frame from this control's
  // value.
  AttachIControl(this);
  mHideCursorOnDrag = true;
}

IBSwitchControl::IBSwitchControl(float x, float y, const IBitmap& bitmap, int paramIdx)
    : IBSwitchControl(IRECT(x, y, bitmap), bitmap, paramIdx)
{
}

IBSwitchControl::IBSwitchControl(const IRECT& bounds, const IBitmap& bitmap, int paramIdx)
    : ISwitchControlBase(bounds, paramIdx, nullptr, bitmap.N()), IBitmapBase(bitmap)
{
  AttachIControl(this);
}

namespace
{
// Across the track the rectangle takes the whole handle bitmap, all its frames, not one frame.
IRECT SliderBounds(float x, float y, float trackLength, const IBitmap& handle, EDirection direction)
{
  return direction == EDirection::Vertical ? IRECT(x, y, x + static_cast<float>(handle.W()), y + trackLength)
                                           : IRECT(x, y, x + trackLength, y + static_cast<float>(handle.H()));
}
} // namespace

IBSliderControl::IBSliderControl(float x, float y, float trackLength, const IBitmap& handleBitmap,
                                 const IBitmap& trackBitmap, int paramIdx, EDirection direction,
                                 double gearing)
    : ISliderControlBase(
          SliderBounds(x, y, trackLength, handleBitmap, direction), paramIdx, direction, gearing,
          static_cast<float>(direction == EDirection::Vertical ? handleBitmap.FH() : handleBitmap.FW())),
      IBitmapBase(handleBitmap), mTrackBitmap(trackBitmap)
{
  AttachIControl(this);
  mHideCursorOnDrag = true;
}

IRECT IBSliderControl::GetHandleBounds(double value) const
{
  // A negative argument means the control's own first value. Callers can still pass a value in 0
  // to 1 to place a handle other than the current one.
  if (value < 0.0) value = GetValue(0);
  const float fw = static_cast<float>(mBitmap.FW());
  const float fh = static_cast<float>(mBitmap.FH());
  if (mDirection == EDirection::Vertical)
  {
    // The handle travels over the rectangle's height less one frame. Example: T 100, B 200, frame
    // height 20. Value 0 gives top 180, so the handle rests on the bottom. Value 1 gives 200 - 20
    // - 80 = 100, so it touches the top.
    const float top = mRECT.B - fh - static_cast<float>(value) * (mRECT.H() - fh);
    const float left = mRECT.MW() - 0.5f * fw;
    return IRECT(left, top, left + fw, top + fh);
  }
  // The horizontal case mirrors the vertical one: value 0 puts the frame's left edge at L, value 1
  // puts its right edge at R.
  const float left = mRECT.L + static_cast<float>(value) * (mRECT.W() - fw);
  const float top = mRECT.MH() - 0.5f * fh;
  return IRECT(left, top, left + fw, top + fh);
}

void IBSliderControl::Draw(IGraphics& g)
{
  // The track is optional and drawn only when its bitmap is valid. It is frame 1 at its own size
  // with no blend, so the handle is always painted over it.
  if (mTrackBitmap.IsValid())
    g.DrawBitmap(
        mTrackBitmap,
        mRECT.GetCentredInside(static_cast<float>(mTrackBitmap.FW()), static_cast<float>(mTrackBitmap.FH())),
        1, nullptr);
  g.DrawBitmap(mBitmap, GetHandleBounds(), 1, &mBlend);
}
} // namespace igraphics
} // namespace iplug
