#pragma once

// Where a left press started a drag-resize: the pointer on the screen in points (physical pixels divided
// by the screen scale), the same press in editor units, and the draw scale then. The drags that follow
// take their position from the pointer's movement on the screen since then, because the resize keeps
// moving the window under the pointer; with the framework's drag-resize step the scale becomes the start
// scale plus that movement over the press position.
//
// A host that changes the screen scale during the drag moves the window under the pointer too, and the
// points of the old scale are not those of the new one: the reference is rebased there, so that the drag
// goes on from the draw scale in force, measured from where the pointer is. The X11 view holds it as a
// part of itself. Main thread only.

namespace iplug
{
namespace igraphics
{
struct IScaleResizeReference
{
  bool mScaleResizeDrag = false;
  double mScaleResizeScreenStartX = 0.0;
  double mScaleResizeScreenStartY = 0.0;
  float mScaleResizeLocalStartX = 0.f;
  float mScaleResizeLocalStartY = 0.f;
  float mScaleResizeStartDrawScale = 1.f;

  void StartScaleResize(int rootX, int rootY, float screenScale, float localX, float localY, float drawScale)
  {
    mScaleResizeDrag = true;
    mScaleResizeLocalStartX = localX;
    mScaleResizeLocalStartY = localY;
    RebaseScaleResize(rootX, rootY, screenScale, drawScale);
  }

  // The new start is the pointer's position at the new screen scale, with the draw scale in force; the
  // press position in editor units stays, as the editor's drag-resize step divides by it.
  void RebaseScaleResize(int rootX, int rootY, float screenScale, float drawScale)
  {
    mScaleResizeScreenStartX = rootX / static_cast<double>(screenScale);
    mScaleResizeScreenStartY = rootY / static_cast<double>(screenScale);
    mScaleResizeStartDrawScale = drawScale;
  }

  // The pointer at (rootX, rootY) physical pixels of the screen, in editor units at the draw scale d.
  void ScaleResizePositionAt(int rootX, int rootY, float screenScale, float d, float& x, float& y) const
  {
    const float dx = static_cast<float>(rootX / static_cast<double>(screenScale) - mScaleResizeScreenStartX);
    const float dy = static_cast<float>(rootY / static_cast<double>(screenScale) - mScaleResizeScreenStartY);
    x = (mScaleResizeStartDrawScale * mScaleResizeLocalStartX + dx) / d;
    y = (mScaleResizeStartDrawScale * mScaleResizeLocalStartY + dy) / d;
  }
};
} // namespace igraphics
} // namespace iplug
