// The corner scale control with the editor's drag-resize: geometry in screen points, hit square, hover
// cursor, snapping on release, badge and double click.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ControlsTestSupport.h"
#include "ui/IRasterScaleCornerDragControl.h"

using namespace controls_test;

namespace
{
// Three different colours, so a recorded FillTriangle shows which state the control drew in: at
// rest, hovered or dragged.
const IColor kRest = COLOR_TRANSLUCENT;
const IColor kOver(255, 0, 0, 200);
const IColor kDrag(255, 200, 0, 0);
const IText kBadgeStyle(12.f, COLOR_WHITE, "Roboto-Regular", EAlign::Center, EVAlign::Middle);

// Exposes the control's protected geometry and scale list for checks, and adds no behaviour of its
// own.
class Corner : public IRasterScaleCornerDragControl
{
public:
  using IRasterScaleCornerDragControl::IRasterScaleCornerDragControl;
  const IRECT& HitRect() const { return mHitRect; }
  const IRECT& TriangleRect() const { return mTriangleRect; }
  float StartScale() const { return mStartScale; }
  const std::vector<float>& Scales() const { return mScales; }
};

// Returns a new control that the caller owns until AttachControl takes it; the tests that never
// attach it hold it in a unique_ptr.
Corner* MakeCorner(std::initializer_list<float> scales = {1.0f, 1.25f, 1.5f, 1.75f, 2.0f})
{
  return new Corner(IRECT(0, 0, 274, 350), 20, scales, kRest, kOver, kDrag, kBadgeStyle);
}

// The layout's editor: 274 x 350 with the corner control attached last.
class CornerDragTest : public ::testing::Test
{
protected:
  // Builds a new editor at the given draw scale on each call, so a loop can open several; corner
  // only points into the control that the current editor holds.
  void Open(float scale, std::initializer_list<float> scales = {1.0f, 1.25f, 1.5f, 1.75f, 2.0f})
  {
    g = std::make_unique<RecordingGraphics>(dlg, 274, 350, scale);
    // The cast holds because MakeCorner always builds a Corner.
    corner = static_cast<Corner*>(g->AttachControl(MakeCorner(scales)));
  }

  // A point inside the hit square at the current scale.
  IMouseInfo OnHandle(IMouseMod mod = Left()) const
  {
    // Takes the centre of the current hit square, so it follows the square when a resize moves it.
    const IRECT& r = corner->HitRect();
    return Pointer(r.MW(), r.MH(), mod);
  }

  // Press on the handle, the editor dragged to the scale, release.
  void DragTo(float scale, IMouseMod releaseMod = Left())
  {
    g->OnMouseDown({OnHandle()});
    g->Resize(274, 350, scale, true);
    g->OnMouseUp({OnHandle(releaseMod)});
  }

  // A drag to a screen position, given in points from the editor's origin at scale 1: the window delivers
  // it in editor units of the current scale.
  void DragScreen(float x, float y, IMouseMod mod = Left())
  {
    // For example, at scale 1.3 the screen point (325, 442) arrives as (250, 340) editor units; dX
    // and dY are always 1.
    const float s = g->GetDrawScale();
    g->OnMouseDrag({Pointer(x / s, y / s, mod, 1, 1)});
  }

  std::vector<DrawCall> Drawn()
  {
    // Clears the earlier records so that only this one Draw call is returned.
    g->calls.clear();
    corner->Draw(*g);
    return g->calls;
  }

  TestDelegate dlg;
  std::unique_ptr<RecordingGraphics> g;
  Corner* corner = nullptr;
};

// The constructor already shrinks the drawing and triangle rectangles, but the hit square stays
// empty until the control is attached, so nothing hits, not even the square's top-left corner
// (235, 311).
TEST_F(CornerDragTest, BeforeAttachmentNothingIsHit)
{
  std::unique_ptr<Corner> c(MakeCorner());
  EXPECT_EQ(c->GetRECT(), IRECT(235, 311, 273, 349));
  EXPECT_EQ(c->TriangleRect(), IRECT(255, 331, 273, 349));
  EXPECT_TRUE(c->HitRect().Empty());
  const float points[][2] = {{0, 0}, {235, 311}, {260, 340}, {272, 348}};
  for (const auto& p : points)
    EXPECT_FALSE(c->IsHit(p[0], p[1])) << p[0] << ", " << p[1];
}

// Duplicates are kept after sorting, so 1.0 appears twice.
TEST_F(CornerDragTest, ScalesAreSortedAscendingWithDuplicates)
{
  std::unique_ptr<Corner> c(MakeCorner({2.0f, 1.0f, 1.5f, 1.0f}));
  EXPECT_EQ(c->Scales(), (std::vector<float>{1.0f, 1.0f, 1.5f, 2.0f}));
}

// At both scales the right and bottom edges stay at 273 and 349 while the left and top edges move
// in; the hit square, for example, runs from 235 at scale 1 and from 255 at scale 2.
TEST_F(CornerDragTest, GeometryKeepsItsScreenSizeAtEveryScale)
{
  struct Case
  {
    float scale;
    IRECT triangle;
    IRECT hit;
    IRECT drawing;
  };
  const Case cases[] = {
      {1.0f, IRECT(255, 331, 273, 349), IRECT(235, 311, 273, 349), IRECT(163, 239, 273, 349)},
      {2.0f, IRECT(265, 341, 273, 349), IRECT(255, 331, 273, 349), IRECT(219, 295, 273, 349)},
  };
  for (const Case& c : cases)
  {
    Open(c.scale);
    EXPECT_EQ(corner->TriangleRect(), c.triangle) << c.scale;
    EXPECT_EQ(corner->HitRect(), c.hit) << c.scale;
    EXPECT_EQ(corner->GetRECT(), c.drawing) << c.scale;
    EXPECT_EQ(corner->GetTargetRECT(), c.drawing) << c.scale;
  }

  // Resizes recompute it.
  Open(1.0f);
  // Keeping the size and changing only the scale must still recompute the hit square, not only
  // opening the editor at that scale.
  g->Resize(274, 350, 2.0f, true);
  EXPECT_EQ(corner->HitRect(), IRECT(255, 331, 273, 349));
}

TEST_F(CornerDragTest, AttachingSwitchesOnMouseOverEvents)
{
  // Built without Open so that MouseOverEnabled can be read before any control is attached.
  g = std::make_unique<RecordingGraphics>(dlg, 274, 350);
  EXPECT_FALSE(g->MouseOverEnabled());
  g->AttachControl(MakeCorner());
  EXPECT_TRUE(g->MouseOverEnabled());
}

TEST_F(CornerDragTest, HitSquareHoldsItsLeftAndTopEdgesOnly)
{
  Open(1.0f);
  struct Case
  {
    float x;
    float y;
    bool hit;
  };
  // The left and top edges are inside (235, 311 hits) and the right and bottom edges are outside
  // (273, 349 misses), while 272.9, 348.9 still hits.
  const Case cases[] = {{235, 311, true},     {273, 349, false}, {272.9f, 348.9f, true}, {234.9f, 320, false},
                        {250, 310.9f, false}, {273, 320, false}, {250, 349, false},      {200, 300, false}};
  for (const Case& c : cases)
    EXPECT_EQ(corner->IsHit(c.x, c.y), c.hit) << c.x << ", " << c.y;

  // The rest of the drawing rectangle lets presses through.
  EXPECT_EQ(g->GetMouseControl(200, 300), nullptr);
  EXPECT_EQ(g->GetMouseControl(240, 320), corner);
}

TEST_F(CornerDragTest, ReleaseSnapsToTheNearestAllowedScaleUnlessShiftIsHeld)
{
  struct Case
  {
    float dragged;
    IMouseMod release;
    float ends;
  };
  // 1.3 is 0.05 from 1.25 and 0.2 from 1.5, so it ends at 1.25. Values below or above the list go
  // to its nearest end. Shift keeps the dragged scale even together with Ctrl, while Ctrl alone
  // still snaps.
  const Case cases[] = {
      {1.3f, Left(), 1.25f},
      {1.4f, Left(), 1.5f},
      {1.125f, Left(), 1.0f}, // exactly between: the smaller
      {0.7f, Left(), 1.0f},
      {3.0f, Left(), 2.0f},
      {1.25f + 5e-5f, Left(), 1.25f + 5e-5f}, // already within 1e-4 of an allowed scale
      {1.37f, LeftShift(), 1.37f},
      {1.6f, IMouseMod(true, false, true, true), 1.6f},
      {1.6f, LeftCtrl(), 1.5f},
  };
  for (const Case& c : cases)
  {
    // Reopens at scale 1 so that each case starts from the same scale.
    Open(1.0f);
    DragTo(c.dragged, c.release);
    EXPECT_EQ(g->GetDrawScale(), c.ends) << c.dragged;
    // After the release, no resize is in progress, no scale is pending, the Shift flag is cleared
    // and the start scale keeps the value it had at the press.
    EXPECT_FALSE(g->GetResizingInProcess());
    EXPECT_EQ(g->mPendingDrawScale, 0.f);
    EXPECT_FALSE(g->mDragResizeShiftHeld);
    EXPECT_EQ(corner->StartScale(), 1.0f);
  }
}

TEST_F(CornerDragTest, DragThroughTheEditorEndsOnTheSnappedScale)
{
  Open(1.0f);
  // (250, 340) lies inside the hit square at scale 1, so the press starts a drag-resize.
  g->OnMouseDown({Pointer(250, 340)});
  EXPECT_TRUE(g->GetResizingInProcess());
  // Scale = the smaller of x / 250 and y / 340 on the screen.
  DragScreen(300, 408);
  // 300 / 250 = 1.2 and 408 / 340 = 1.2, so the scale is 1.2.
  EXPECT_FLOAT_EQ(g->GetDrawScale(), 1.2f);
  DragScreen(325, 442);
  // 325 / 250 and 442 / 340 are both 1.3.
  EXPECT_NEAR(g->GetDrawScale(), 1.3f, 1e-5f);
  EXPECT_EQ(g->GetCapturedControl(), corner) << "the capture stays through the resize";
  // The release point is given in units of the current scale 1.3, the way the window would deliver
  // it.
  g->OnMouseUp({Pointer(325 / 1.3f, 442 / 1.3f)});
  // 1.3 snaps to its nearest allowed scale, 1.25.
  EXPECT_EQ(g->GetDrawScale(), 1.25f);
  EXPECT_FALSE(g->GetResizingInProcess());
  EXPECT_EQ(corner->HitRect(), IRECT(274 - 32 + 1, 350 - 32 + 1, 273, 349)) << "geometry of the new scale";
}

TEST_F(CornerDragTest, PressAndReleaseWithoutMovementKeepAScaleThatIsNotAllowed)
{
  // 1.33 is not in the list, yet with no movement the release leaves it as it is.
  Open(1.33f);
  g->OnMouseDown({OnHandle()});
  EXPECT_EQ(corner->StartScale(), 1.33f);
  g->OnMouseUp({OnHandle()});
  EXPECT_EQ(g->GetDrawScale(), 1.33f);
  EXPECT_FALSE(g->GetResizingInProcess());
}

// Covers a list without 1.0 ({1.5, 2.0}), an empty list and a start that is already 1.0; the
// double click gives 1.0 in every case.
TEST_F(CornerDragTest, DoubleClickReturnsToScaleOne)
{
  struct Case
  {
    float scale;
    std::initializer_list<float> scales;
  };
  const Case cases[] = {
      {1.7f, {1.0f, 1.25f, 1.5f, 1.75f, 2.0f}}, {0.6f, {1.5f, 2.0f}}, {3.2f, {}}, {1.0f, {2.0f}}};
  for (const Case& c : cases)
  {
    Open(c.scale, c.scales);
    // The first click starts and ends a drag-resize; the second arrives as the double click.
    g->OnMouseDown({OnHandle()});
    g->OnMouseUp({OnHandle()});
    EXPECT_TRUE(g->OnMouseDblClick(OnHandle().x, OnHandle().y, Left()));
    EXPECT_EQ(g->GetDrawScale(), 1.0f) << c.scale;
    EXPECT_FALSE(g->GetResizingInProcess());
    EXPECT_EQ(g->GetCapturedControl(), nullptr);
    // The start scale keeps the value from the first click's press even though the double click
    // set the scale to 1.0.
    EXPECT_EQ(corner->StartScale(), c.scale) << "left alone";
  }
}

// A right press starts no drag-resize and records no start scale, so the start scale stays at its
// constructed value of 1.0.
TEST_F(CornerDragTest, RightPressStartsNothingButItsReleaseStillSnaps)
{
  Open(1.3f);
  g->OnMouseDown({OnHandle(RightButton())});
  EXPECT_FALSE(g->GetResizingInProcess());
  EXPECT_EQ(corner->StartScale(), 1.0f);
  // Against the start scale of the last left press (1.0 before any).
  g->OnMouseUp({OnHandle(RightButton())});
  // The release snaps 1.3 to 1.25 against that start scale of 1.0.
  EXPECT_EQ(g->GetDrawScale(), 1.25f);
}

TEST_F(CornerDragTest, HoverSetsTheResizeCursorOnceAndRestoresThePreviousOne)
{
  Open(1.0f);
  g->SetMouseCursor(ECursor::HAND);
  // Cleared after HAND is set so that only the changes the control causes are counted.
  g->cursorCalls.clear();
  // Three moves over the square (250 to 252, 340) must give a single SIZENWSE request.
  for (int i = 0; i < 3; ++i)
    g->OnMouseOver(250 + i, 340, Left());
  EXPECT_EQ(g->cursorCalls, std::vector<ECursor>{ECursor::SIZENWSE});
  EXPECT_TRUE(corner->GetMouseIsOver());
  g->OnMouseOver(100, 100, Left());
  EXPECT_EQ(g->cursorCalls, (std::vector<ECursor>{ECursor::SIZENWSE, ECursor::HAND}));
  EXPECT_FALSE(corner->GetMouseIsOver());
  EXPECT_EQ(g->GetMouseCursor(), ECursor::HAND);

  // Leaving the editor restores it too, once.
  g->OnMouseOver(250, 340, Left());
  // The second OnMouseOut must not request HAND again.
  g->OnMouseOut();
  g->OnMouseOut();
  EXPECT_EQ(g->cursorCalls,
            (std::vector<ECursor>{ECursor::SIZENWSE, ECursor::HAND, ECursor::SIZENWSE, ECursor::HAND}));
}

TEST_F(CornerDragTest, TriangleColourFollowsDragThenHoverThenRest)
{
  Open(1.0f);
  auto triangle = [this]
  {
    const auto calls = Drawn();
    // at(0) fails the check when nothing was drawn instead of reading past the end.
    return calls.at(0);
  };
  DrawCall t = triangle();
  EXPECT_EQ(t.op, "FillTriangle");
  EXPECT_EQ(t.color, kRest);
  EXPECT_FALSE(t.hasBlend);
  // The triangle's corners are taken from TriangleRect (255, 331, 273, 349) at scale 1.
  const float corners[6] = {255, 349, 273, 331, 273, 349}; // (L, B), (R, T), (R, B)
  for (int i = 0; i < 6; ++i)
    EXPECT_EQ(t.coords[i], corners[i]);

  g->OnMouseOver(250, 340, Left());
  EXPECT_EQ(triangle().color, kOver);
  // The drag colour wins while the control is pressed; after the release the pointer is still over
  // the control, so the hover colour returns.
  g->OnMouseDown({OnHandle()});
  EXPECT_EQ(triangle().color, kDrag);
  g->OnMouseUp({OnHandle()});
  EXPECT_EQ(triangle().color, kOver);
  g->OnMouseOut();
  EXPECT_EQ(triangle().color, kRest);
}

TEST_F(CornerDragTest, BadgeShowsTheScaleARealeaseWouldSnapTo)
{
  struct Case
  {
    float start;
    float dragged;
    const char* text;
    IRECT badge;
  };
  const Case cases[] = {
      {1.0f, 1.3f, "125%", IRECT()},
      {1.0f, 1.4f, "150%", IRECT()},
      {1.5f, 1.0f, "100%", IRECT(189, 303, 247, 323)},
      {1.0f, 2.0f, "200%", IRECT(232, 327, 261, 337)},
  };
  for (const Case& c : cases)
  {
    Open(c.start);
    g->OnMouseDown({OnHandle()});
    g->Resize(274, 350, c.dragged, true);
    const auto calls = Drawn();
    // Four calls: the triangle, then the badge's fill, its outline and its text.
    ASSERT_EQ(calls.size(), 4u) << c.dragged;
    // k turns points into units at the dragged scale; at scale 2 it is 0.5, so the 4-point radius
    // becomes 2 units.
    const float k = 1.f / c.dragged;
    EXPECT_EQ(calls[1].op, "FillRoundRect");
    EXPECT_EQ(calls[1].color, IColor(220, 24, 24, 24));
    EXPECT_FLOAT_EQ(calls[1].radius, 4.f * k);
    EXPECT_EQ(calls[2].op, "DrawRoundRect");
    EXPECT_EQ(calls[2].color, IColor(220, 255, 255, 255));
    EXPECT_FLOAT_EQ(calls[2].radius, 4.f * k);
    EXPECT_EQ(calls[2].thickness, 1.f);
    EXPECT_EQ(calls[3].op, "DrawText");
    EXPECT_EQ(calls[3].text, c.text);
    EXPECT_FLOAT_EQ(calls[3].style.mSize, 12.f * k);
    EXPECT_STREQ(calls[3].style.mFont, "Roboto-Regular");
    EXPECT_EQ(calls[3].style.mFGColor, COLOR_WHITE);
    for (int i = 1; i < 4; ++i)
      EXPECT_FALSE(calls[i].hasBlend);
    EXPECT_EQ(calls[2].rect, calls[1].rect);
    EXPECT_EQ(calls[3].rect, calls[1].rect);
    // 58 x 20 points, 8 points left of and above the triangle's box.
    const IRECT& tri = corner->TriangleRect();
    EXPECT_FLOAT_EQ(calls[1].rect.R, tri.L - 8.f * k);
    EXPECT_FLOAT_EQ(calls[1].rect.B, tri.T - 8.f * k);
    EXPECT_NEAR(calls[1].rect.W(), 58.f * k, 1e-4f);
    EXPECT_NEAR(calls[1].rect.H(), 20.f * k, 1e-4f);
    // Worked cases: at scale 1 the triangle's box starts at (255, 331), so the badge's right edge
    // is 255 − 8 = 247 and its width 58 makes the left edge 189; at scale 2 the box starts at
    // (265, 341), so 265 − 4 = 261 and 261 − 29 = 232.
    if (c.badge.HasArea())
    {
      EXPECT_EQ(calls[1].rect, c.badge) << c.dragged;
    }
    EXPECT_TRUE(corner->GetRECT().Contains(calls[1].rect)) << "the drawing rectangle holds the badge";
    // Ends the gesture before the next case reopens the editor.
    g->OnMouseUp({OnHandle()});
  }
}

TEST_F(CornerDragTest, BadgeHidesWithShiftBeforeMovementAndOutsideADragResize)
{
  Open(1.0f);
  EXPECT_EQ(Drawn().size(), 1u) << "at rest";
  g->OnMouseDown({OnHandle()});
  EXPECT_EQ(Drawn().size(), 1u) << "not moved yet";
  // 1.00005 is within 1e-4 of the start scale, which still counts as no movement.
  g->Resize(274, 350, 1.00005f, true);
  EXPECT_EQ(Drawn().size(), 1u) << "moved by less than 1e-4";
  g->Resize(274, 350, 1.3f, true);
  EXPECT_EQ(Drawn().size(), 4u);
  // Sets the editor's Shift flag directly instead of sending a Shift drag.
  g->mDragResizeShiftHeld = true;
  EXPECT_EQ(Drawn().size(), 1u) << "Shift held";
  g->mDragResizeShiftHeld = false;
  g->OnMouseUp({OnHandle()});
  EXPECT_EQ(Drawn().size(), 1u) << "after the release";
}

TEST_F(CornerDragTest, ShiftChangeDuringTheDragRedrawsTheBadgeAlsoWithoutAScaleChange)
{
  Open(1.0f);
  g->OnMouseDown({Pointer(250, 340)});
  // 375 / 250 = 1.5 and 510 / 340 = 1.5.
  DragScreen(375, 510); // exactly 1.5, and again 1.5 from the same place
  ASSERT_EQ(g->GetDrawScale(), 1.5f);
  ASSERT_TRUE(g->DrawDirty());

  // The same place with Shift: the scale stays, the badge must go.
  DragScreen(375, 510, LeftShift());
  ASSERT_EQ(g->GetDrawScale(), 1.5f);
  EXPECT_TRUE(g->mDragResizeShiftHeld);
  EXPECT_TRUE(corner->IsDirty());
  EXPECT_EQ(Drawn().size(), 1u);
  // Its result is ignored; the next check relies on this call leaving the corner clean before the
  // unchanged Shift drag.
  g->DrawDirty();

  DragScreen(375, 510, LeftShift());
  EXPECT_FALSE(corner->IsDirty()) << "no change, no redraw";

  DragScreen(375, 510);
  EXPECT_FALSE(g->mDragResizeShiftHeld);
  EXPECT_TRUE(corner->IsDirty());
  EXPECT_EQ(Drawn().size(), 4u);

  // Shift at the release keeps the dragged scale.
  DragScreen(325, 442, LeftShift());
  const float dragged = g->GetDrawScale();
  EXPECT_NEAR(dragged, 1.3f, 1e-5f);
  // Shift at the release keeps the unsnapped 1.3.
  g->OnMouseUp({Pointer(250, 340, LeftShift())});
  EXPECT_EQ(g->GetDrawScale(), dragged);
  EXPECT_FALSE(g->mDragResizeShiftHeld);
}

TEST_F(CornerDragTest, EmptyScaleListKeepsTheDraggedScaleAndTheBadgeShowsIt)
{
  // With no allowed scales, nothing can be snapped to, so the badge shows 130% and the release
  // keeps 1.3.
  Open(1.0f, {});
  g->OnMouseDown({OnHandle()});
  g->Resize(274, 350, 1.3f, true);
  const auto calls = Drawn();
  ASSERT_EQ(calls.size(), 4u);
  EXPECT_EQ(calls[3].text, "130%");
  g->OnMouseUp({OnHandle()});
  EXPECT_EQ(g->GetDrawScale(), 1.3f);
}

TEST_F(CornerDragTest, AtTheEditorsScaleLimits)
{
  // At the largest scale a drag outwards changes nothing and the release leaves it there.
  Open(4.0f);
  // The editor opens at 4.0, and an outward drag there neither changes the scale nor shows a
  // badge, since only the triangle is drawn.
  g->OnMouseDown({Pointer(270, 347)});
  g->OnMouseDrag({Pointer(300, 400, Left(), 30, 53)});
  EXPECT_EQ(g->GetDrawScale(), 4.0f);
  EXPECT_EQ(Drawn().size(), 1u);
  g->OnMouseUp({Pointer(300, 400)});
  EXPECT_EQ(g->GetDrawScale(), 4.0f);

  // Inwards from there the release snaps to the largest allowed scale.
  DragTo(3.0f);
  EXPECT_EQ(g->GetDrawScale(), 2.0f);

  // The same at the smallest scale.
  Open(0.5f);
  g->OnMouseDown({OnHandle()});
  g->OnMouseDrag({Pointer(100, 100, Left(), -150, -200)});
  EXPECT_EQ(g->GetDrawScale(), 0.5f);
  g->OnMouseUp({Pointer(100, 100)});
  EXPECT_EQ(g->GetDrawScale(), 0.5f);
}

TEST_F(CornerDragTest, AllowedScaleBeyondTheEditorsLimitsShowsAndEndsAtTheLimit)
{
  // 0.6 is 0.35 from 0.25 and 0.4 from 1.0, so it snaps toward 0.25; the editor's smallest scale
  // of 0.5 bounds it, and the badge shows 50%.
  Open(1.0f, {0.25f, 1.0f});
  g->OnMouseDown({OnHandle()});
  g->Resize(274, 350, 0.6f, true);
  const auto calls = Drawn();
  ASSERT_EQ(calls.size(), 4u);
  EXPECT_EQ(calls[3].text, "50%");
  g->OnMouseUp({OnHandle()});
  EXPECT_EQ(g->GetDrawScale(), 0.5f);
}
} // namespace
