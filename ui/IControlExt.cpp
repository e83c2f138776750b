/*
 * Implements the detent arithmetic used by IBDetentControlT, two concrete detent controls and a
 * free tooltip painter. The detent helpers turn an index into a normalised value, a value into the
 * nearest index, a mouse movement into a value change and a wheel event into an index step. The
 * template's handlers combine these while keeping mDetentIndex in step with the value. The knob
 * and slider only add their pointer-taking Draw, and ShowToolTip paints a framed, line-filled box
 * anew on each call.
 */
#include "ui/IControlExt.h"

#include <algorithm>
#include <cmath>

#include "igraphics/IGraphics.h"

namespace iplug
{
namespace igraphics
{
namespace detent
{
int MaxIndexFor(int nDetents)
{
  // Example: 5 detents give 4. A count of 1, 0 or any negative number gives 1, so Value never
  // divides by zero.
  return std::max(1, nDetents - 1);
}

double Value(int index, int maxIndex)
{
  // The division runs in float and is widened afterwards, so index 1 of 3 yields about
  // 0.3333333433 rather than the double 0.3333333333.
  return static_cast<double>(static_cast<float>(index) / static_cast<float>(maxIndex));
}

int Snap(double value, int maxIndex)
{
  // Example with maxIndex 4: value 0.6 gives floor(2.9) = 2, and value 0.63 gives floor(3.02) = 3.
  const double k = std::floor(maxIndex * value + 0.5);
  // Only a non-finite value or one far outside 0 to 1 leaves the int range; keep the conversion defined.
  if (std::isnan(k)) return 0;
  // An infinite value ends up as plus or minus 1e9.
  return static_cast<int>(std::clamp(k, -1e9, 1e9));
}

double DragDelta(const IRECT& rect, EDirection direction, float dX, float dY, double gearing,
                 const IMouseMod& mod)
{
  if (mod.C || mod.S) gearing *= 10.0;
  if (direction == EDirection::Vertical)
  {
    // T minus B is negative, so dragging down (positive dY) lowers the value. For a rect 100
    // points tall, dY = -10 with gearing 4 gives 0.025, or 0.0025 with Shift.
    const float span = rect.T - rect.B;
    return span != 0.f ? (static_cast<double>(dY) / static_cast<double>(span)) / gearing : 0.0;
  }
  const float span = rect.R - rect.L;
  return span != 0.f ? (static_cast<double>(dX) / static_cast<double>(span)) / gearing : 0.0;
}

int WheelStep(int fromIndex, int maxIndex, float d)
{
  // Example with maxIndex 4: stepping up from 10 gives 4, stepping down from 0 stays at 0, and
  // stepping down from -3 gives max(-3, 1) - 1 = 0.
  if (d > 0.f) return std::min(fromIndex + 1, maxIndex);
  if (d < 0.f) return std::max(fromIndex, 1) - 1;
  return fromIndex;
}

float PromptLeft(float x, const IBitmap& bitmap)
{
  return x + static_cast<float>(bitmap.FW()) * 0.5f - 20.f;
}

float PromptTop(float y, const IBitmap& bitmap)
{
  return y + static_cast<float>(bitmap.FH()) * 0.5f - 8.f;
}
} // namespace detent

// ---------------------------------------------------------------------------------------------------------

IBDetentKnobControl::IBDetentKnobControl(float x, float y, int paramIdx, int nDetents, const IBitmap& bitmap,
                                         EDirection direction, double gearing)
    : IBDetentControlT<IBKnobControl>(nDetents, bitmap, x, y, x, y, bitmap, paramIdx, direction, gearing)
{
}

IBDetentKnobControl::~IBDetentKnobControl() = default;

void IBDetentKnobControl::Draw(IGraphics* graphics)
{
  if (!graphics) return;
  // The bitmap base draws first, and a frame of the copy is then drawn over it on the same
  // rectangle.
  IBitmapBase::DrawBitmap(*graphics);
  const int n = mBitmapCopy.N();
  // With n = 5 and value 0.5, 4 x 0.5 + 0.5 = 2.5 truncates to 2 and frame 3 is drawn. min caps
  // the frame at n for values above 1, and max keeps it at frame 1 for negative values.
  const int i = std::max(0, static_cast<int>((n - 1) * GetValue(0) + 0.5));
  graphics->DrawBitmap(mBitmapCopy, mRECT, std::min(n, 1 + i), nullptr);
}

IBDetentSliderControl::IBDetentSliderControl(float x, float y, int trackLength, const IBitmap& handleBitmap,
                                             const IBitmap& trackBitmap, int paramIdx, int nDetents,
                                             EDirection direction)
    : IBDetentControlT<IBSliderControl>(nDetents, handleBitmap, x, y, x, y, static_cast<float>(trackLength),
                                        handleBitmap, trackBitmap, paramIdx, direction, 4.0)
{
}

IBDetentSliderControl::~IBDetentSliderControl() = default;

void IBDetentSliderControl::Draw(IGraphics* graphics)
{
  if (!graphics) return;
  // The handle's bounds for the current value come from the slider base.
  graphics->DrawBitmap(mBitmapCopy, GetHandleBounds(GetValue(0)), 1, nullptr);
}

// ---------------------------------------------------------------------------------------------------------

void ShowToolTip(const IRECT& area, float x, float y, float width, float height, const IText& text,
                 const char* label, IColor fillColor, IColor frameColor, IGraphics* graphics, int leftGap,
                 int rightGap)
{
  if (!graphics) return;
  // The test is half-open, so a point on the right or bottom edge counts as outside.
  if (!(area.L <= x && x < area.R && area.T <= y && y < area.B)) return;
  // A box without a finite size has no rows to fill.
  if (!std::isfinite(width) || !std::isfinite(height)) return;

  // The centre is truncated to an int, so for an area from 0 to 201 only x below 100 counts as the
  // left half.
  const int cx = static_cast<int>((static_cast<double>(area.L) + static_cast<double>(area.R)) * 0.5);
  const int cy = static_cast<int>((static_cast<double>(area.T) + static_cast<double>(area.B)) * 0.5);

  IRECT box;
  // Example: area 0..200 by 0..100, point (150, 20), width 80, height 30, leftGap 5. Here x is not
  // below 100, so the box runs from 65 to 145; y is below 50, so it runs from 20 to 50.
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
  // The inside is filled with one-pixel horizontal lines, rows 21 to 49 in that example, each
  // inset one point from the frame's sides.
  for (int row = static_cast<int>(box.T + 1.f); static_cast<float>(row) < box.B; ++row)
  {
    const float rowY = static_cast<float>(row);
    graphics->DrawLine(fillColor, box.L + 1.f, rowY, box.R - 1.f, rowY, nullptr, 1.f);
  }
  // The label sits two points below the box's top edge.
  box.T += 2.f;
  // A null label draws as empty text.
  graphics->DrawText(text, label ? label : "", box, nullptr);
}
} // namespace igraphics
} // namespace iplug
