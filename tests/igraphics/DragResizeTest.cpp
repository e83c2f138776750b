// Resizing the editor: the scale limits, what a resize does to the controls and the capture, the
// drag-resize steps, the Shift record and a scale a control hands over at its mouse-up.
#include "EditorTestSupport.h"

#include "igraphics/IScaleResizeReference.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace editor_test
{
namespace
{
// A control that starts a drag-resize when pressed and, at its release, asks for a scale (when set).
class Handle : public ProbeControl
{
public:
  // Has no parameter and logs under the name "handle".
  Handle(const IRECT& r, std::vector<std::string>* log) : ProbeControl(r, kNoParameter, log, "handle") {}
  void OnMouseDown(float x, float y, const IMouseMod& mod) override
  {
    ProbeControl::OnMouseDown(x, y, mod);
    // The base handler runs first, so "handle down" is logged before the editor switches into
    // drag-resizing, which takes over the following drags.
    GetUI()->StartDragResize();
  }
  void OnMouseUp(float x, float y, const IMouseMod& mod) override
  {
    ProbeControl::OnMouseUp(x, y, mod);
    // Read inside the release because the editor clears this record once the mouse-up has
    // finished.
    shiftAtRelease = GetUI()->mDragResizeShiftHeld;
    // Zero means no scale is requested; the editor applies a requested scale after the drag-resize
    // has ended.
    if (pending != 0.f) GetUI()->mPendingDrawScale = pending;
  }
  float pending = 0.f;
  bool shiftAtRelease = false;
};

class DragResize : public ::testing::Test
{
protected:
  void SetUp() override
  {
    other = static_cast<ProbeControl*>(
        g.AttachControl(new ProbeControl(IRECT(0, 0, 50, 50), kNoParameter, &log, "other")));
    // Sits in the bottom-right corner (180..200, 80..100), so a press at (190, 90) lands on it,
    // while (10, 10) lands on "other".
    handle = static_cast<Handle*>(g.AttachControl(new Handle(IRECT(180, 80, 200, 100), &log)));
  }
  TestDelegate dlg;
  IGraphics g{dlg, 200, 100};
  std::vector<std::string> log;
  ProbeControl* other = nullptr;
  Handle* handle = nullptr;
};

TEST(Resize, ScalesAreClampedToHalfToFourAndAnUnchangedSizeDoesNothing)
{
  TestDelegate dlg;
  IGraphics g(dlg, 274, 350);
  struct Case
  {
    float asked, expected;
  } cases[] = {
      {1.25f, 1.25f}, {0.2f, 0.5f}, {9.f, 4.f}, {std::numeric_limits<float>::quiet_NaN(), 4.f}, {0.5f, 0.5f}};
  for (const Case& c : cases)
  {
    g.Resize(274, 350, c.asked);
    EXPECT_EQ(g.GetDrawScale(), c.expected) << c.asked;
  }
  // The last case leaves scale 0.5, so the window is 274 × 0.5 = 137 by 350 × 0.5 = 175.
  EXPECT_EQ(g.WindowWidth(), 137);
  EXPECT_EQ(g.WindowHeight(), 175);

  std::vector<std::string> log;
  g.AttachControl(new ProbeControl(IRECT(0, 0, 10, 10), kNoParameter, &log, "c"))->ClearDirty();
  // Same size and the same 0.5 scale as before: no OnResize call and no redraw mark.
  g.Resize(274, 350, 0.5f);
  EXPECT_TRUE(log.empty());
  EXPECT_FALSE(g.GetControl(0)->IsDirty());
  g.Resize(274, 350, 1.f);
  EXPECT_EQ(log, (std::vector<std::string>{"c resize"}));
  EXPECT_TRUE(g.GetControl(0)->IsDirty());
}

TEST(Resize, AResizeOutsideADragResizeReleasesTheCaptureAndEndsItsGesture)
{
  TestDelegate dlg;
  IGraphics g(dlg, 200, 100);
  g.AttachControl(new ProbeControl(IRECT(0, 0, 50, 50), kSwitch));
  // A press on a control bound to kSwitch captures it and opens a host gesture, whose "end" the
  // resize then sends as the second call.
  g.OnMouseDown({Point(10, 10)});
  g.Resize(200, 100, 2.f);
  EXPECT_EQ(g.GetCapturedControl(), nullptr);
  ASSERT_EQ(dlg.calls.size(), 2u);
  EXPECT_EQ(dlg.calls[1].what, "end");
}

TEST_F(DragResize, DragsSetTheScaleFromThePointerAgainstThePressPosition)
{
  g.OnMouseDown({Point(190, 90)});
  ASSERT_TRUE(g.GetResizingInProcess());
  EXPECT_EQ(g.GetCapturedControl(), handle);
  // x * scale / 190 against y * scale / 90: the smaller one wins.
  g.OnMouseDrag({Move(228, 117, 38, 27)});
  EXPECT_FLOAT_EQ(g.GetDrawScale(), 1.2f);
  EXPECT_EQ(g.GetCapturedControl(), handle) << "the capture stays during a drag-resize";
  // The view passes positions in editor units at the new scale: back at the press point on the screen.
  g.OnMouseDrag({Move(190 / 1.2f, 90 / 1.2f, 0, 0)});
  EXPECT_NEAR(g.GetDrawScale(), 1.0f, 1e-6);
  EXPECT_TRUE(std::find(log.begin(), log.end(), "handle drag 38,27") == log.end())
      << "the drags of a drag-resize reach no control";
  g.OnMouseUp({Point(190, 90)});
  EXPECT_FALSE(g.GetResizingInProcess());
}

TEST_F(DragResize, ShiftIsRecordedFromTheLastDragAndClearedAtTheStartAndEnd)
{
  const IMouseMod shift(true, false, true);
  // Preset to true to show that the press clears it.
  g.mDragResizeShiftHeld = true;
  g.OnMouseDown({Point(190, 90)});
  EXPECT_FALSE(g.mDragResizeShiftHeld);
  g.OnMouseDrag({Move(200, 95, 10, 5, shift)});
  EXPECT_TRUE(g.mDragResizeShiftHeld);
  g.OnMouseDrag({Move(210, 100, 10, 5)});
  EXPECT_FALSE(g.mDragResizeShiftHeld);
  g.OnMouseDrag({Move(215, 101, 5, 1, shift)});
  // Two pointers: no drag-resize step, the record stays.
  g.OnMouseDrag({Move(230, 110, 5, 1), Move(10, 10, 1, 1)});
  EXPECT_TRUE(g.mDragResizeShiftHeld);
  g.OnMouseUp({Point(215, 101, shift)});
  EXPECT_TRUE(handle->shiftAtRelease) << "the control reads it in its release";
  EXPECT_FALSE(g.mDragResizeShiftHeld);
}

TEST_F(DragResize, TheEndOfADragResizeRescalesAndRedrawsEveryControl)
{
  g.OnMouseDown({Point(190, 90)});
  // Clears every redraw mark, so the IsDirty checks after the release show what the release itself
  // marked.
  g.DrawDirty();
  log.clear();
  g.OnMouseUp({Point(190, 90)});
  // The handle's release handler runs first, then every control is rescaled in attach order.
  EXPECT_EQ(log, (std::vector<std::string>{"handle up", "other rescale", "handle rescale"}));
  EXPECT_TRUE(other->IsDirty());
  EXPECT_TRUE(handle->IsDirty());
  EXPECT_EQ(g.GetDrawScale(), 1.f) << "a press without movement keeps the scale";
}

TEST_F(DragResize, APendingScaleIsAppliedAtTheEndOfTheMouseUpAfterTheDragResizeEnded)
{
  handle->pending = 1.25f;
  g.OnMouseDown({Point(190, 90)});
  // 247 / 190 = 1.3 and 117 / 90 = 1.3; at the release the pending 1.25 replaces this scale and is
  // reset to 0.
  g.OnMouseDrag({Move(247, 117, 57, 27)});
  EXPECT_FLOAT_EQ(g.GetDrawScale(), 1.3f);
  g.OnMouseUp({Point(247, 117)});
  EXPECT_EQ(g.GetDrawScale(), 1.25f);
  EXPECT_EQ(g.mPendingDrawScale, 0.f);
  EXPECT_FALSE(g.GetResizingInProcess());
}

TEST_F(DragResize, APendingScaleIsAppliedAtAnyMouseUpAndClampedButNotWhenItIsNoPositiveNumber)
{
  struct Case
  {
    float pending, expectedScale, expectedLeft;
  } cases[] = {{1.75f, 1.75f, 0.f},
               {9.f, 4.f, 0.f},
               {-1.f, 1.f, -1.f},
               {std::numeric_limits<float>::quiet_NaN(), 1.f, std::numeric_limits<float>::quiet_NaN()}};
  for (const Case& c : cases)
  {
    // Resets the scale to 1 so that every case starts from the same state.
    g.Resize(200, 100, 1.f);
    g.mPendingDrawScale = c.pending;
    g.OnMouseDown({Point(10, 10)}); // on the other control: no drag-resize
    g.OnMouseUp({Point(10, 10)});
    EXPECT_EQ(g.GetDrawScale(), c.expectedScale) << c.pending;
    if (std::isnan(c.expectedLeft))
      EXPECT_TRUE(std::isnan(g.mPendingDrawScale));
    else
      EXPECT_EQ(g.mPendingDrawScale, c.expectedLeft);
  }
}

TEST_F(DragResize, APointerBackAtItsPressPointOnTheScreenGivesBackTheStartScale)
{
  // Turns physical pointer positions into editor units at the current scale, as the view passes
  // them; the press is recorded at screen point (190, 90) with screen scale 1.
  IScaleResizeReference ref;
  g.OnMouseDown({Point(190, 90)});
  ref.StartScaleResize(190, 90, 1.f, 190.f, 90.f, g.GetDrawScale());
  float x = 0.f;
  float y = 0.f;
  // Out to (260, 130) and (300, 150), then back to the press point.
  for (auto [rx, ry] : {std::make_pair(260, 130), std::make_pair(300, 150), std::make_pair(190, 90)})
  {
    ref.ScaleResizePositionAt(rx, ry, g.GetScreenScale(), g.GetDrawScale(), x, y);
    g.OnMouseDrag({Move(x, y, 0, 0)});
  }
  EXPECT_NEAR(g.GetDrawScale(), 1.f, 1e-6);
}

TEST_F(DragResize, AHostRescaleDuringTheDragGoesOnFromTheScaleReached)
{
  // A drag from the press at (190, 90) to 1.2, then the host's screen scale changes, then the pointer
  // moves two more physical pixels: the scale grows by that many points over the press position.
  struct Case
  {
    float newScreenScale;
    float expected;
  } cases[] = {{2.f, 1.2f + 1.f / 190.f}, {1.f, 1.2f + 2.f / 190.f}, {0.5f, 1.2f + 4.f / 190.f}};
  for (const Case& c : cases)
  {
    g.Resize(200, 100, 1.f);
    g.SetScreenScale(1.f);
    IScaleResizeReference ref;
    g.OnMouseDown({Point(190, 90)});
    ref.StartScaleResize(190, 90, g.GetScreenScale(), 190.f, 90.f, g.GetDrawScale());
    float x = 0.f;
    float y = 0.f;
    // 228 / 190 = 108 / 90 = 1.2.
    ref.ScaleResizePositionAt(228, 108, g.GetScreenScale(), g.GetDrawScale(), x, y);
    g.OnMouseDrag({Move(x, y, 0, 0)});
    ASSERT_FLOAT_EQ(g.GetDrawScale(), 1.2f);

    g.SetScreenScale(c.newScreenScale);
    // Rebases at the pointer's current physical point, so the 1.2 reached carries on under the new
    // screen scale.
    ref.RebaseScaleResize(228, 108, g.GetScreenScale(), g.GetDrawScale());
    ref.ScaleResizePositionAt(230, 110, g.GetScreenScale(), g.GetDrawScale(), x, y);
    g.OnMouseDrag({Move(x, y, 0, 0)});
    EXPECT_NEAR(g.GetDrawScale(), c.expected, 1e-5) << c.newScreenScale;
    g.OnMouseUp({Point(x, y)});
  }
}

TEST_F(DragResize, TheHoveringIsUpdatedAfterTheScaleChangedAtTheRelease)
{
  g.EnableMouseOver(true);
  // Scale 2 is applied at the release, and the release point (20, 20) then lies over "other".
  handle->pending = 2.f;
  g.OnMouseDown({Point(190, 90)});
  log.clear();
  g.OnMouseUp({Point(20, 20)});
  EXPECT_EQ(log.back(), "other over");
}
} // namespace
} // namespace editor_test
