#pragma once

// The handle in the editor's bottom-right corner that rescales the whole editor. A press starts the
// editor's drag-resize; while the scale is dragged a badge shows the allowed scale nearest to it; the release
// ends on that allowed scale unless Shift is held; a double click returns to scale 1.0. Its sizes are screen
// points divided by the draw scale, so the triangle, the area that takes the mouse and the badge keep their
// size on screen at every scale.

#include <initializer_list>
#include <vector>

#include "igraphics/IControl.h"

namespace iplug
{
namespace igraphics
{
class IRasterScaleCornerDragControl : public IControl
{
public:
  // Only the bounds' right and bottom edges count, and only until the control is attached; from then on
  // the editor's size and draw scale place it. The scales are kept sorted ascending.
  IRasterScaleCornerDragControl(const IRECT& bounds, float size, std::initializer_list<float> scales,
                                const IColor& color, const IColor& overColor, const IColor& dragColor,
                                const IText& text);
  ~IRasterScaleCornerDragControl() override;

  void OnMouseDown(float x, float y, const IMouseMod& mod) override;
  void OnMouseUp(float x, float y, const IMouseMod& mod) override;
  void OnMouseDblClick(float x, float y, const IMouseMod& mod) override;
  void OnMouseOver(float x, float y, const IMouseMod& mod) override;
  void OnMouseOut() override;
  void OnRescale() override;
  void OnResize() override;
  void OnAttached() override;
  void Draw(IGraphics& g) override;
  // Only the hit square takes the mouse; the rest of the drawing rectangle (room for the badge) lets
  // presses through.
  bool IsHit(float x, float y) const override;

protected:
  void UpdateGeometry();
  // The allowed scale nearest to scale (of two at the same distance the smaller), within the editor's
  // scale limits; scale itself when there are none.
  float NearestScale(float scale) const;

  float mSize;
  float mStartScale;
  bool mMouseOver;
  ECursor mPrevCursor;
  IRECT mHitRect;
  IRECT mTriangleRect;
  IText mBadgeText;
  IColor mColor;
  IColor mOverColor;
  IColor mDragColor;
  std::vector<float> mScales;
};
} // namespace igraphics
} // namespace iplug
