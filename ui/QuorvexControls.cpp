/*
 * Provides two display-only controls and an invisible click area. Both displays are fed through
 * SetDisplayValue: an LED whose single frame is added in proportion to the value, and a needle
 * that picks a frame by value. Both clamp to the range 0 to 1 when storing and again when drawing,
 * and ask for a redraw without sending any value. The click area runs a callback on press and
 * draws nothing.
 */
#include "ui/QuorvexControls.h"

#include <algorithm>
#include <utility>

#include "igraphics/IGraphics.h"

using namespace iplug::igraphics;

namespace
{
double Clamp01(double value)
{
  return value < 0.0 ? 0.0 : (value > 1.0 ? 1.0 : value);
}

// One frame of the bitmap at (x, y).
IRECT FrameBounds(float x, float y, const IBitmap& bitmap)
{
  return IRECT(x, y, x + static_cast<float>(bitmap.FW()), y + static_cast<float>(bitmap.FH()));
}
} // namespace

QuorvexLEDControl::QuorvexLEDControl(float x, float y, const IBitmap& bitmap)
    : IControl(FrameBounds(x, y, bitmap), kNoParameter, nullptr), mBitmap(bitmap)
{
  // The LED takes no mouse events.
  SetIgnoreMouse(true);
}

QuorvexLEDControl::~QuorvexLEDControl() = default;

void QuorvexLEDControl::SetDisplayValue(double value)
{
  mDisplayValue = Clamp01(value);
  SetDirty(false, kNoValIdx);
}

void QuorvexLEDControl::Draw(IGraphics& g)
{
  // Drawn with additive blending and the value as weight, so 0.25 adds a quarter of frame 1.
  const float weight = std::min(1.f, static_cast<float>(Clamp01(mDisplayValue)));
  const IBlend blend(EBlend::Add, weight);
  g.DrawBitmap(mBitmap, mRECT, 1, &blend);
}

QuorvexNeedleControl::QuorvexNeedleControl(float x, float y, const IBitmap& bitmap)
    : IControl(FrameBounds(x, y, bitmap), kNoParameter, nullptr), mBitmap(bitmap)
{
  SetIgnoreMouse(true);
}

QuorvexNeedleControl::~QuorvexNeedleControl() = default;

void QuorvexNeedleControl::SetDisplayValue(double value)
{
  mDisplayValue = Clamp01(value);
  SetDirty(false, kNoValIdx);
}

void QuorvexNeedleControl::Draw(IGraphics& g)
{
  const double v = Clamp01(mDisplayValue);
  const int n = mBitmap.N();
  // Example with 11 frames and value 0.55: 10 x 0.55 = 5.5 truncates to 5, so frame 6 is drawn.
  // Value 1 gives frame 11 and value 0 gives frame 1.
  const int i = static_cast<int>((n - 1) * v);
  // A bitmap with fewer than two frames always draws frame 1.
  const int frameLimit = n < 2 ? 1 : n;
  const int frame = i < 0 ? 1 : std::min(i + 1, frameLimit);
  g.DrawBitmap(mBitmap, mRECT, frame, nullptr);
}

QuorvexManualHotspotControl::QuorvexManualHotspotControl(const IRECT& bounds, std::function<void()> onClick)
    : IControl(bounds, kNoParameter, nullptr), mOnClick(std::move(onClick))
{
}

QuorvexManualHotspotControl::~QuorvexManualHotspotControl() = default;

void QuorvexManualHotspotControl::OnMouseDown(float x, float y, const IMouseMod& mod)
{
  (void)x;
  (void)y;
  (void)mod;
  // An empty callback makes the press do nothing.
  if (!mOnClick) return;
  // The action reaches outside the editor (files, the desktop's opener); whatever goes wrong there must
  // not unwind through the host's event handling.
  try
  {
    mOnClick();
  }
  catch (...)
  {
  }
}

// Draws nothing, because only the press over the bounds matters.
void QuorvexManualHotspotControl::Draw(IGraphics& g)
{
  (void)g;
}
