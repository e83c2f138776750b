// The detent slider: the knob's rules on the framework's bitmap slider.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ControlsTestSupport.h"
#include "igraphics/IGraphicsPrompt.h"
#include "ui/IControlExt.h"

using namespace controls_test;

namespace
{
// Widens the framework detent slider only to read its protected members (detent index, prompt
// point, gearing) from the tests; it adds no behaviour.
class DetentSlider : public IBDetentSliderControl
{
public:
  using IBDetentSliderControl::IBDetentSliderControl;
  int DetentIndex() const { return mDetentIndex; }
  float PromptX() const { return mPromptX; }
  float PromptY() const { return mPromptY; }
  double Gearing() const { return mGearing; }
};

class DetentSliderTest : public ::testing::Test
{
protected:
  // A handle of 20 x 10 units on a track of the given length, at (100, 50).
  DetentSlider* Attach(int trackLength = 100, EDirection direction = EDirection::Vertical,
                       int paramIdx = kShape)
  {
    // The handle has one 20 x 10 frame and the track is 6 units wide, so the slider's geometry
    // comes from the handle across the track and from trackLength along it.
    const IBitmap handle = StackedBitmap(g, 20, 10, 1);
    const IBitmap track = StackedBitmap(g, 6, trackLength, 1);
    auto* slider = new DetentSlider(100, 50, trackLength, handle, track, paramIdx, 3, direction);
    g.AttachControl(slider);
    // Passing false turns the prompt on, which lets a Shift-press open the value entry box.
    slider->DisablePrompt(false);
    return slider;
  }

  // The delegate must be declared before the graphics, because members are built in declaration
  // order and g takes dlg by reference.
  TestDelegate dlg;
  RecordingGraphics g{dlg, 274, 350};
};

// A bitmap of frames side by side, each frameW x frameH.
IBitmap SideBySideBitmap(IGraphics& g, int frameW, int frameH, int frames)
{
  // The name holds the frame size and count, so each distinct layout is registered once and reused
  // by later calls.
  const std::string name = "test-side-" + std::to_string(frameW) + "x" + std::to_string(frameH) + "-" +
                           std::to_string(frames) + ".png";
  // The image is frameW × frames wide and one frame high, which lays the frames side by side.
  if (!iplug::FindEmbeddedResource(name.c_str())) RegisterTestPNG(name, frameW * frames, frameH);
  // The true argument asks LoadBitmap to split the width into frames, not the height.
  return g.LoadBitmap(name.c_str(), frames, true, 0);
}

TEST_F(DetentSliderTest, RectangleTakesTheWholeHandleBitmapAndTheHandleOneFrame)
{
  // One layout case: the expected control rectangle and the handle frame's bounds at values 0 and
  // 1.
  struct Case
  {
    const char* handle;
    int frames;
    bool sideBySide;
    EDirection direction;
    IRECT rect;
    IRECT handleAtZero;
    IRECT handleAtOne;
  };
  // Handle frames of 20 x 10 at (100, 50) on a track of 100.
  const Case cases[] = {
      {"one frame",
       1,
       false,
       EDirection::Vertical,
       {100, 50, 120, 150},
       {100, 140, 120, 150},
       {100, 50, 120, 60}},
      {"one frame",
       1,
       false,
       EDirection::Horizontal,
       {100, 50, 200, 60},
       {100, 50, 120, 60},
       {180, 50, 200, 60}},
      {"two stacked",
       2,
       false,
       EDirection::Vertical,
       {100, 50, 120, 150},
       {100, 140, 120, 150},
       {100, 50, 120, 60}},
      {"two stacked",
       2,
       false,
       EDirection::Horizontal,
       {100, 50, 200, 70},
       {100, 55, 120, 65},
       {180, 55, 200, 65}},
      {"three side by side",
       3,
       true,
       EDirection::Vertical,
       {100, 50, 160, 150},
       {120, 140, 140, 150},
       {120, 50, 140, 60}},
      {"three side by side",
       3,
       true,
       EDirection::Horizontal,
       {100, 50, 200, 60},
       {100, 50, 120, 60},
       {180, 50, 200, 60}},
  };
  // Each case builds its own delegate and editor, so no attached control or recorded call carries
  // over into the next case.
  for (const Case& c : cases)
  {
    SCOPED_TRACE(std::string(c.handle) +
                 (c.direction == EDirection::Vertical ? ", vertical" : ", horizontal"));
    TestDelegate d;
    RecordingGraphics editor(d, 274, 350);
    // Two stacked frames make the handle bitmap 20 high, and three side by side make it 60 wide.
    // For example, horizontal with two stacked gives a rectangle 20 high, and the 10-high handle
    // frame is centred in it at 55..65.
    const IBitmap handle =
        c.sideBySide ? SideBySideBitmap(editor, 20, 10, c.frames) : StackedBitmap(editor, 20, 10, c.frames);
    auto* slider =
        new DetentSlider(100, 50, 100, handle, StackedBitmap(editor, 6, 100, 1), kResonance, 3, c.direction);
    editor.AttachControl(slider);
    slider->DisablePrompt(false);
    EXPECT_EQ(slider->GetRECT(), c.rect);
    EXPECT_EQ(slider->GetTargetRECT(), c.rect);
    // The gearing is 4 in every layout; the drag test's thresholds depend on this.
    EXPECT_EQ(slider->Gearing(), 4.0);

    // The handle is one frame, drawn in frame 1 where the framework slider puts it.
    EXPECT_EQ(slider->GetHandleBounds(0.0), c.handleAtZero);
    EXPECT_EQ(slider->GetHandleBounds(1.0), c.handleAtOne);
    // Value 1 puts the handle at the top end of a vertical track and at the right end of a
    // horizontal one.
    slider->SetValueFromDelegate(1.0, 0);
    editor.calls.clear();
    slider->Draw(&editor);
    ASSERT_EQ(editor.calls.size(), 1u);
    EXPECT_EQ(editor.calls[0].rect, c.handleAtOne);
    EXPECT_EQ(editor.calls[0].frame, 1);

    // The whole rectangle takes the pointer; the prompt point still comes from one frame.
    EXPECT_EQ(slider->PromptX(), 100.f + 10.f - 20.f);
    EXPECT_EQ(slider->PromptY(), 50.f + 5.f - 8.f);
    // One unit inside the far corner must hit the control. Each press is released before the next
    // so the slider is not left pressed.
    editor.OnMouseDown({Pointer(c.rect.R - 1.f, c.rect.B - 1.f)});
    EXPECT_TRUE(slider->IsPressed()) << "the far corner of the rectangle";
    editor.OnMouseUp({Pointer(c.rect.R - 1.f, c.rect.B - 1.f)});
    editor.OnMouseDown({Pointer(c.rect.R + 1.f, c.rect.B + 1.f)});
    EXPECT_FALSE(slider->IsPressed()) << "just outside it";
    editor.OnMouseUp({Pointer(c.rect.R + 1.f, c.rect.B + 1.f)});
  }
}

TEST_F(DetentSliderTest, DragAlongTheWholeTrackTimesTheGearing)
{
  // A drag from the handle: pointer offset, modifiers, and the values the delegate must have
  // received.
  struct Case
  {
    EDirection direction;
    float dX;
    float dY;
    IMouseMod mod;
    std::vector<double> sent;
  };
  // 4 x 100 x 0.25 units reach half-way to the second detent; ten times that with Ctrl or Shift.
  const Case cases[] = {
      {EDirection::Vertical, 0, -100, Left(), {0.5, 0.5}},
      {EDirection::Vertical, 0, -99, Left(), {0.0}},
      {EDirection::Vertical, 0, -1000, LeftCtrl(), {0.5, 0.5}},
      {EDirection::Vertical, 0, -999, LeftShift(), {0.0}},
      {EDirection::Horizontal, 100, 0, Left(), {0.5, 0.5}},
      {EDirection::Horizontal, 1000, 0, LeftShift(), {0.5, 0.5}},
      {EDirection::Horizontal, -100, 0, Left(), {0.0}},
  };
  for (const Case& c : cases)
  {
    TestDelegate d;
    RecordingGraphics editor(d, 274, 350);
    auto* slider = new DetentSlider(100, 50, 100, StackedBitmap(editor, 20, 10, 1),
                                    StackedBitmap(editor, 6, 100, 1), kShape, 3, c.direction);
    editor.AttachControl(slider);
    // The press starts inside the handle at value 0 (bottom for vertical, left end for
    // horizontal).
    PointerDriver p{editor, 105, 55};
    p.Press();
    p.Move(c.dX, c.dY, c.mod);
    p.Release();
    EXPECT_EQ(d.SentValues(), c.sent) << c.dX << ", " << c.dY;
  }
}

TEST_F(DetentSliderTest, PromptPointComesFromTheHandleWhateverTheTrackLength)
{
  // Both sliders stay attached; only the handle, not the track length, decides the prompt point.
  for (int length : {100, 300})
  {
    DetentSlider* slider = Attach(length);
    EXPECT_EQ(slider->PromptX(), 100.f + 10.f - 20.f) << length;
    EXPECT_EQ(slider->PromptY(), 50.f + 5.f - 8.f) << length;
  }
  g.OnMouseDown({Pointer(105, 60, LeftShift())});
  ASSERT_TRUE(g.IsPromptOpen());
  // The prompt's bounds are the same 40 x 16 rectangle at (90, 47) computed from the handle's
  // centre.
  EXPECT_EQ(g.GetPrompt()->GetBounds(), IRECT(90, 47, 130, 63));
}

TEST_F(DetentSliderTest, PressOnASteppedParameterDoesNotMoveTheValue)
{
  DetentSlider* slider = Attach();
  slider->SetValueFromDelegate(0.5, 0);
  // On a stepped parameter the press does not jump the value to the pointer: it stays 0.5, and the
  // gesture still sends begin, that value, and end.
  g.OnMouseDown({Pointer(110, 140)}); // near the bottom of the track
  EXPECT_EQ(slider->GetValue(0), 0.5);
  EXPECT_TRUE(g.IsCursorHidden());
  g.OnMouseUp({Pointer(110, 140)});
  EXPECT_FALSE(g.IsCursorHidden());
  EXPECT_EQ(dlg.events, (std::vector<HostEvent>{Begin(kShape), Value(kShape, 0.5), End(kShape)}));
}

TEST_F(DetentSliderTest, SecondDrawEntryDrawsOnlyTheHandleAtItsPlace)
{
  DetentSlider* slider = Attach();
  slider->SetValueFromDelegate(1.0, 0);
  // The pointer overload is the entry that draws the handle alone, as one unblended draw of frame
  // 1 at the value's handle bounds.
  slider->Draw(&g);
  ASSERT_EQ(g.calls.size(), 1u);
  EXPECT_EQ(g.calls[0].frame, 1);
  EXPECT_FALSE(g.calls[0].hasBlend);
  EXPECT_EQ(g.calls[0].bitmap, "test-20x10-1.png");
  EXPECT_EQ(g.calls[0].rect, slider->GetHandleBounds(1.0));
  EXPECT_EQ(g.calls[0].rect, IRECT(100, 50, 120, 60));

  // The editor's redraw: the framework slider's track and handle.
  g.calls.clear();
  // The reference overload is the editor's full redraw: track plus handle, two bitmap draws.
  slider->Draw(static_cast<IGraphics&>(g));
  EXPECT_EQ(g.Calls("DrawBitmap").size(), 2u);
}

TEST_F(DetentSliderTest, WheelDoubleClickAndLeavingFollowTheKnob)
{
  g.EnableMouseOver(true);
  DetentSlider* slider = Attach();
  g.OnMouseOver(110, 100, Left());
  g.OnMouseWheel(110, 100, Left(), 1.f);
  g.OnMouseOver(10, 10, Left());
  g.OnMouseDblClick(110, 100, Left());
  // Over the slider, the wheel moves it up one detent; after the pointer leaves, the double-click
  // resets it. The recorded list holds 0.5 and 0.0 twice each, and the detent index ends back at
  // 0.
  EXPECT_EQ(dlg.SentValues(), (std::vector<double>{0.5, 0.5, 0.0, 0.0}));
  EXPECT_EQ(slider->DetentIndex(), 0);

  slider->SetValueFromUserInput(1.0, 0);
  // Value 1.0 maps to detent index 2.
  EXPECT_EQ(slider->DetentIndex(), 2);
  slider->SetPTParameterHighlight(true, 0);
  g.calls.clear();
  slider->DrawPTHighlight(g);
  ASSERT_EQ(g.Calls("FillCircle").size(), 1u);
  // The highlight dot sits 5 units in from the top-right corner of the rectangle (100, 50, 120,
  // 150): 120 − 5 = 115 and 50 + 5 = 55.
  EXPECT_EQ(g.calls[0].coords[0], 115.f);
  EXPECT_EQ(g.calls[0].coords[1], 55.f);
}
} // namespace
