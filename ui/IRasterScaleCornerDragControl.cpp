/*
 * Implements the corner rescale handle. Its geometry is rebuilt from the editor's size and draw
 * scale whenever it attaches, resizes or rescales, and its mouse handlers drive the editor's own
 * drag-resize. A press records the starting scale and starts the drag; the release looks up the
 * nearest allowed scale and leaves it in the editor's pending draw scale; Draw paints the triangle
 * and, mid-drag, a percentage badge. mStartScale is shared by the press, the release and Draw;
 * only the constructor and a press other than a right-button press set it.
 */
#include "ui/IRasterScaleCornerDragControl.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iterator>

#include "igraphics/IGraphics.h"

namespace iplug
{
namespace igraphics
{
namespace
{
// Scales closer than this count as the same.
constexpr float kScaleEpsilon = 1e-4f;
// The smallest draw scale the screen-point sizes are divided by.
constexpr float kMinDivisor = 1e-4f;
// How far the drawing rectangle reaches beyond the hit square, in screen points: room for the badge.
constexpr float kBadgeRoom = 72.f;
const IColor kBadgeFill(220, 24, 24, 24);
const IColor kBadgeFrame(220, 255, 255, 255);

IRECT InitialBounds(const IRECT& bounds, float size)
{
  // A square twice size across, with its right and bottom edges one point inside the bounds. It
  // stays in place until UpdateGeometry first runs with an editor.
  return IRECT(bounds.R - 2.f * size + 1.f, bounds.B - 2.f * size + 1.f, bounds.R - 1.f, bounds.B - 1.f);
}

std::vector<float> SortedScales(std::initializer_list<float> scales)
{
  // Duplicates are kept. An empty list leaves NearestScale returning the scale it is given,
  // clamped to the editor's limits.
  std::vector<float> sorted;
  // A NaN has no place in an ascending order.
  std::copy_if(scales.begin(), scales.end(), std::back_inserter(sorted),
               [](float s) { return !std::isnan(s); });
  std::sort(sorted.begin(), sorted.end());
  return sorted;
}
} // namespace

IRasterScaleCornerDragControl::IRasterScaleCornerDragControl(const IRECT& bounds, float size,
                                                             std::initializer_list<float> scales,
                                                             const IColor& color, const IColor& overColor,
                                                             const IColor& dragColor, const IText& text)
    : IControl(InitialBounds(bounds, size), kNoParameter, nullptr), mSize(size), mStartScale(1.f),
      mMouseOver(false), mPrevCursor(ECursor::ARROW), mHitRect(),
      mTriangleRect(bounds.R - size + 1.f, bounds.B - size + 1.f, bounds.R - 1.f, bounds.B - 1.f),
      mBadgeText(text), mColor(color), mOverColor(overColor), mDragColor(dragColor),
      mScales(SortedScales(scales))
{
}

IRasterScaleCornerDragControl::~IRasterScaleCornerDragControl() = default;

void IRasterScaleCornerDragControl::UpdateGeometry()
{
  IGraphics* ui = GetUI();
  if (!ui) return;
  // Example: mSize 20 at draw scale 2 on a 400 x 300 editor gives t = 10, d = 20 and m = 36. That
  // makes a triangle from (391, 291), a hit square from (381, 281) and a drawing rectangle from
  // (345, 245), all ending at (399, 299).
  const float s = std::max(kMinDivisor, ui->GetDrawScale());
  const float t = (1.f / s) * mSize;
  const float d = (2.f / s) * mSize;
  const float m = (1.f / s) * kBadgeRoom;
  const float w = static_cast<float>(ui->Width());
  const float h = static_cast<float>(ui->Height());
  mTriangleRect = IRECT(w - t + 1.f, h - t + 1.f, w - 1.f, h - 1.f);
  mHitRect = IRECT(w - d + 1.f, h - d + 1.f, w - 1.f, h - 1.f);
  mRECT = IRECT(w - d + 1.f - m, h - d + 1.f - m, w - 1.f, h - 1.f);
  mTargetRECT = mRECT;
}

float IRasterScaleCornerDragControl::NearestScale(float scale) const
{
  float best = scale;
  // Starts at the largest finite float, so any finite distance beats it.
  float bestDist = 3.4028235e38f;
  for (const float f : mScales)
  {
    const float g = std::fabs(scale - f);
    // Example with scales 0.75, 1, 1.5 and 2 and a scale of 1.25: scales 1 and 1.5 are both 0.25
    // away, and 1 is kept.
    if (g < bestDist)
    {
      best = f;
      bestDist = g;
    }
    else if (std::fabs(g - bestDist) <= kScaleEpsilon && f < best)
    {
      best = f;
      bestDist = g;
    }
  }
  // An allowed scale the editor cannot take would be shown but never reached.
  if (const IGraphics* ui = GetUI()) best = std::clamp(best, ui->GetMinScale(), ui->GetMaxScale());
  return best;
}

void IRasterScaleCornerDragControl::OnAttached()
{
  // Mouse-over events are switched on so that OnMouseOver can change the cursor.
  if (IGraphics* ui = GetUI()) ui->EnableMouseOver(true);
  UpdateGeometry();
}

void IRasterScaleCornerDragControl::OnResize()
{
  UpdateGeometry();
}

void IRasterScaleCornerDragControl::OnRescale()
{
  UpdateGeometry();
}

bool IRasterScaleCornerDragControl::IsHit(float x, float y) const
{
  // An empty square, as before the first UpdateGeometry with an editor, takes no presses. The test
  // is half-open on the right and bottom edges.
  return !mHitRect.Empty() && mHitRect.L <= x && x < mHitRect.R && mHitRect.T <= y && y < mHitRect.B;
}

void IRasterScaleCornerDragControl::OnMouseOver(float x, float y, const IMouseMod& mod)
{
  IGraphics* ui = GetUI();
  // The previous cursor is saved only on entry, so repeated moves over the square do not overwrite
  // it with the resize cursor.
  if (!mMouseOver && ui) mPrevCursor = ui->SetMouseCursor(ECursor::SIZENWSE);
  mMouseOver = true;
  IControl::OnMouseOver(x, y, mod);
}

void IRasterScaleCornerDragControl::OnMouseOut()
{
  IGraphics* ui = GetUI();
  // The cursor is restored only when one was saved, so an out without a matching over leaves it
  // alone.
  if (mMouseOver && ui) ui->SetMouseCursor(mPrevCursor);
  mMouseOver = false;
  IControl::OnMouseOut();
}

void IRasterScaleCornerDragControl::OnMouseDown(float x, float y, const IMouseMod& mod)
{
  (void)x;
  (void)y;
  IGraphics* ui = GetUI();
  // A right-button press neither records a start scale nor starts a drag.
  if (mod.R || !ui) return;
  // Recorded before the drag, so that the release and Draw can tell whether the scale has moved.
  mStartScale = ui->GetDrawScale();
  ui->StartDragResize();
}

void IRasterScaleCornerDragControl::OnMouseUp(float x, float y, const IMouseMod& mod)
{
  (void)x;
  (void)y;
  IGraphics* ui = GetUI();
  // With Shift held, the free scale reached by the drag is kept without snapping.
  if (mod.S || !ui) return;
  const float c = ui->GetDrawScale();
  // A press and release that leave the scale unchanged touch nothing.
  if (std::fabs(c - mStartScale) <= kScaleEpsilon) return;
  const float n = NearestScale(c);
  // The editor applies it at the end of this mouse-up, after the drag-resize has ended.
  if (std::fabs(n - c) > kScaleEpsilon) ui->mPendingDrawScale = n;
}

void IRasterScaleCornerDragControl::OnMouseDblClick(float x, float y, const IMouseMod& mod)
{
  (void)x;
  (void)y;
  (void)mod;
  IGraphics* ui = GetUI();
  if (!ui) return;
  ui->StartDragResize();
  // The width and height go back unchanged and only the scale becomes 1, between a drag-resize
  // start and end.
  ui->Resize(ui->Width(), ui->Height(), 1.f, true);
  ui->EndDragResize();
}

void IRasterScaleCornerDragControl::Draw(IGraphics& g)
{
  IGraphics* ui = GetUI();
  const bool resizing = ui && ui->GetResizingInProcess();
  // The hover colour follows the framework's mMouseIsOver, not this control's mMouseOver. The drag
  // colour wins while any resize is in progress.
  const IColor& color = resizing ? mDragColor : (mMouseIsOver ? mOverColor : mColor);
  const IRECT& tri = mTriangleRect;
  // The points are the bottom-left, top-right and bottom-right corners, which fill the lower-right
  // half of the triangle rectangle.
  g.FillTriangle(color, tri.L, tri.B, tri.R, tri.T, tri.R, tri.B, nullptr);

  // A true resizing flag also means ui is not null here.
  if (!resizing || ui->mDragResizeShiftHeld) return;
  const float c = ui->GetDrawScale();
  if (!(std::fabs(c - mStartScale) > kScaleEpsilon)) return;

  const float n = NearestScale(c);
  const float k = 1.f / std::max(kMinDivisor, c);
  // The badge is 58 by 20 screen points and sits 8 points up and left of the triangle's corner. At
  // draw scale 2, k = 0.5 makes it 29 by 10 editor units.
  const IRECT badge((tri.L - 58.f * k) - 8.f * k, (tri.T - 20.f * k) - 8.f * k, tri.L - 8.f * k,
                    tri.T - 8.f * k);
  char text[16];
  // n = 1.25 prints "125%".
  std::snprintf(text, sizeof(text), "%d%%", static_cast<int>(std::lround(n * 100.f)));
  g.FillRoundRect(kBadgeFill, badge, 4.f * k, nullptr);
  g.DrawRoundRect(kBadgeFrame, badge, 4.f * k, nullptr, 1.f);
  g.DrawText(mBadgeText.WithSize(12.f * k), text, badge, nullptr);
}
} // namespace igraphics
} // namespace iplug
