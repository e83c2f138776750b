// The limiter lamp, the output needle and the manual hotspot.

#include <gtest/gtest.h>

#include <cairo.h>

#include <cmath>
#include <stdexcept>

#include "ControlsTestSupport.h"
#include "ui/QuorvexControls.h"

using namespace controls_test;

namespace
{
// A control that records what reaches it, under the lamp or the needle.
class ProbeControl : public IControl
{
public:
  using IControl::IControl;
  // Counts presses and hovers that reach it, to prove the lamp and needle let them through.
  void OnMouseDown(float, float, const IMouseMod&) override { ++presses; }
  void OnMouseOver(float x, float y, const IMouseMod& mod) override
  {
    ++overs;
    // Calls the base handler so the framework's own hover handling still runs.
    IControl::OnMouseOver(x, y, mod);
  }
  // Fills its whole rectangle grey, which gives the lamp a known picture to blend over.
  void Draw(IGraphics& g) override { g.FillRect(COLOR_GRAY, mRECT); }
  int presses = 0;
  int overs = 0;
};

class MeterControlsTest : public ::testing::Test
{
protected:
  TestDelegate dlg;
  RecordingGraphics g{dlg, 274, 350};
};

TEST_F(MeterControlsTest, BoundsAreOneFrameAtThePosition)
{
  const IBitmap needle = StackedBitmap(g, 30, 20, 87);
  auto* n = new QuorvexNeedleControl(108, 133, needle);
  // The bounds are one 30 x 20 frame of the 87-frame strip, not the whole strip.
  EXPECT_EQ(n->GetRECT(), IRECT(108, 133, 138, 153));
  EXPECT_EQ(n->GetTargetRECT(), n->GetRECT());
  EXPECT_EQ(n->GetParamIdx(0), kNoParameter);
  g.AttachControl(n, 1);

  // Frames side by side: the width is divided instead.
  RegisterTestPNG("test-glow-side.png", 60, 25);
  // A 60-wide image split into 3 frames gives 20 x 25 frames, so the lamp covers (198, 179) to
  // (218, 204).
  const IBitmap side = g.LoadBitmap("test-glow-side.png", 3, true, 0);
  QuorvexLEDControl lamp(198, 179, side);
  EXPECT_EQ(lamp.GetRECT(), IRECT(198, 179, 218, 204));
  // Both meters ignore the mouse, so input falls to whatever lies beneath them.
  EXPECT_TRUE(lamp.GetIgnoreMouse());
  EXPECT_TRUE(n->GetIgnoreMouse());
}

TEST_F(MeterControlsTest, SetDisplayValueClampsAndAlwaysMarksForRedrawWithoutSending)
{
  const IBitmap glow = StackedBitmap(g, 16, 16, 1);
  auto* lamp = static_cast<QuorvexLEDControl*>(g.AttachControl(new QuorvexLEDControl(198, 179, glow), 0));
  struct Case
  {
    double in;
    float weight;
  };
  // Out-of-range input clamps to 0 and 1. Setting 0.42 twice must still mark the lamp dirty the
  // second time.
  const Case cases[] = {{-0.3, 0.f}, {1.7, 1.f}, {0.42, 0.42f}, {0.42, 0.42f}, {0.0, 0.f}};
  for (const Case& c : cases)
  {
    lamp->ClearDirty();
    lamp->SetDisplayValue(c.in);
    EXPECT_TRUE(lamp->IsDirty()) << c.in;
    g.calls.clear();
    lamp->Draw(g);
    ASSERT_EQ(g.calls.size(), 1u);
    // The draw's weight is the clamped value.
    EXPECT_FLOAT_EQ(g.calls[0].weight, c.weight) << c.in;
  }
  // Display values are only shown: no value reaches the delegate.
  EXPECT_TRUE(dlg.events.empty());
}

TEST_F(MeterControlsTest, LampAddsFrameOneWithItsValueAsWeight)
{
  const IBitmap glow = StackedBitmap(g, 16, 16, 1);
  QuorvexLEDControl lamp(198, 179, glow);
  lamp.SetDisplayValue(0.25);
  lamp.Draw(g);
  ASSERT_EQ(g.calls.size(), 1u);
  const DrawCall& c = g.calls[0];
  EXPECT_EQ(c.op, "DrawBitmap");
  EXPECT_EQ(c.frame, 1);
  // Frame 1 is drawn additively at one 16 x 16 frame, with a blend weight equal to the display
  // value.
  EXPECT_EQ(c.rect, IRECT(198, 179, 214, 195));
  ASSERT_TRUE(c.hasBlend);
  EXPECT_EQ(c.blend, EBlend::Add);
  EXPECT_FLOAT_EQ(c.weight, 0.25f);
}

// The colour the editor shows at the lamp's centre, with a grey control beneath it.
uint32_t RenderedPixelUnderLamp(double lampValue)
{
  TestDelegate dlg;
  // A real IGraphics renders into its back buffer, unlike the recording fake, so actual pixels can
  // be read.
  IGraphics g(dlg, 40, 40);
  const IBitmap glow = StackedBitmap(g, 16, 16, 1);
  // The grey probe control is attached first and sits beneath the lamp.
  g.AttachControl(new ProbeControl(IRECT(0, 0, 40, 40)));
  auto* lamp = static_cast<QuorvexLEDControl*>(g.AttachControl(new QuorvexLEDControl(10, 10, glow), 0));
  lamp->SetDisplayValue(lampValue);
  g.DrawDirty();
  cairo_surface_t* s = g.GetBackBuffer();
  const unsigned char* data = cairo_image_surface_get_data(s);
  // The lamp covers 10..26, so (18, 18) is its centre. Row 18 starts at 18 × stride bytes, and
  // each pixel is 4 bytes.
  return *reinterpret_cast<const uint32_t*>(data + 18 * cairo_image_surface_get_stride(s) + 18 * 4);
}

TEST_F(MeterControlsTest, DarkLampLeavesThePictureBeneathUnchanged)
{
  TestDelegate bareDlg;
  // The same grey scene without a lamp gives the reference pixel.
  IGraphics bare(bareDlg, 40, 40);
  bare.AttachControl(new ProbeControl(IRECT(0, 0, 40, 40)));
  bare.DrawDirty();
  cairo_surface_t* s = bare.GetBackBuffer();
  const uint32_t beneath = *reinterpret_cast<const uint32_t*>(
      cairo_image_surface_get_data(s) + 18 * cairo_image_surface_get_stride(s) + 18 * 4);

  // At weight 0 the additive glow adds nothing; at weight 1 it changes the pixel.
  EXPECT_EQ(RenderedPixelUnderLamp(0.0), beneath);
  EXPECT_NE(RenderedPixelUnderLamp(1.0), beneath);
}

TEST_F(MeterControlsTest, NeedleFrameFollowsTheValue)
{
  struct Case
  {
    int frames;
    double value;
    int frame;
  };
  const double step87 = 1.0 / 86.0;
  // The cases fit frame = 1 + the whole steps of 1/(frames − 1) that the clamped value covers. For
  // 87 frames, 0.5 × 86 = 43 gives 44, and just under one step stays on 1. A one-frame strip
  // always draws frame 1.
  const Case cases[] = {
      {87, 0.0, 1},          {87, 0.5, 44}, {87, 1.0, 87}, {87, std::nextafter(step87, 0.0), 1},
      {87, 1.5 * step87, 2}, {87, 1.7, 87}, {87, -0.3, 1}, {1, 0.0, 1},
      {1, 0.5, 1},           {1, 1.0, 1},   {2, 0.99, 1},  {2, 1.0, 2},
  };
  for (const Case& c : cases)
  {
    const IBitmap strip = StackedBitmap(g, 30, 20, c.frames);
    QuorvexNeedleControl needle(108, 133, strip);
    needle.SetDisplayValue(c.value);
    g.calls.clear();
    needle.Draw(g);
    ASSERT_EQ(g.calls.size(), 1u);
    EXPECT_EQ(g.calls[0].frame, c.frame) << c.frames << " frames, value " << c.value;
    EXPECT_FALSE(g.calls[0].hasBlend);
    EXPECT_EQ(g.calls[0].rect, IRECT(108, 133, 138, 153));
  }
}

TEST_F(MeterControlsTest, NeedleStartsOnFrameOne)
{
  const IBitmap strip = StackedBitmap(g, 30, 20, 87);
  QuorvexNeedleControl needle(108, 133, strip);
  // Before any SetDisplayValue, the needle draws frame 1.
  needle.Draw(g);
  ASSERT_EQ(g.calls.size(), 1u);
  EXPECT_EQ(g.calls[0].frame, 1);
}

TEST_F(MeterControlsTest, PressesAndHoveringPassThroughLampAndNeedle)
{
  g.EnableMouseOver(true);
  // The probe covers the whole editor, so it lies under both meters.
  auto* beneath = static_cast<ProbeControl*>(g.AttachControl(new ProbeControl(IRECT(0, 0, 274, 350))));
  g.AttachControl(new QuorvexLEDControl(198, 179, StackedBitmap(g, 16, 16, 1)), 0);
  g.AttachControl(new QuorvexNeedleControl(108, 133, StackedBitmap(g, 30, 20, 87)), 1);

  const float points[][2] = {{198, 179}, {205, 185}, {108, 133}, {120, 140}};
  for (const auto& p : points)
  {
    g.OnMouseDown({Pointer(p[0], p[1])});
    g.OnMouseUp({Pointer(p[0], p[1])});
    g.OnMouseOver(p[0], p[1], Left());
    // Hovering over either meter reports the probe as the control under the mouse.
    EXPECT_EQ(g.GetMouseOverControl(), beneath);
  }
  EXPECT_EQ(beneath->presses, 4);
  EXPECT_EQ(beneath->overs, 4 + 4); // each release updates the hovering too
}

TEST_F(MeterControlsTest, HotspotRunsItsActionOncePerPressWhateverTheButton)
{
  int runs = 0;
  auto* hotspot = static_cast<QuorvexManualHotspotControl*>(
      g.AttachControl(new QuorvexManualHotspotControl(IRECT(186, 103, 244, 121), [&runs] { ++runs; }), 3));
  EXPECT_FALSE(hotspot->GetIgnoreMouse());

  // Every button and modifier mix must trigger the action.
  const IMouseMod mods[] = {Left(), RightButton(), LeftShift(), LeftCtrl(),
                            IMouseMod(false, true, true, true)};
  int expected = 0;
  for (const IMouseMod& mod : mods)
  {
    g.OnMouseDown({Pointer(200, 110, mod)});
    EXPECT_EQ(runs, ++expected) << "the press runs it";
    g.OnMouseUp({Pointer(200, 110, mod)});
    EXPECT_EQ(runs, expected) << "the release does not";
  }
  // x = 185 is left of the rectangle and x = 244 is on its right edge; neither press runs the
  // action.
  g.OnMouseDown({Pointer(185, 110)});
  g.OnMouseDown({Pointer(244, 110)});
  EXPECT_EQ(runs, expected) << "outside the rectangle";
  // The hotspot has no parameter, so the host sees no event.
  EXPECT_TRUE(dlg.events.empty());
}

TEST_F(MeterControlsTest, HotspotWithoutActionIgnoresPressesAndDrawsNothing)
{
  // A null action leaves the hotspot inert: presses do nothing and Draw records no call.
  auto* hotspot = g.AttachControl(new QuorvexManualHotspotControl(IRECT(186, 103, 244, 121), nullptr), 3);
  g.OnMouseDown({Pointer(200, 110)});
  g.OnMouseUp({Pointer(200, 110)});
  hotspot->Draw(g);
  EXPECT_TRUE(g.calls.empty());
}

TEST_F(MeterControlsTest, HotspotActionThatThrowsDoesNotUnwindThroughTheEditor)
{
  int runs = 0;
  g.AttachControl(new QuorvexManualHotspotControl(IRECT(186, 103, 244, 121),
                                                  [&runs]
                                                  {
                                                    ++runs;
                                                    throw std::runtime_error("no opener");
                                                  }),
                  3);
  // The exception is contained inside the press handling, so the editor keeps working.
  EXPECT_NO_THROW(g.OnMouseDown({Pointer(200, 110)}));
  EXPECT_NO_THROW(g.OnMouseDown({Pointer(200, 110)}));
  // The second run shows that the hotspot still responds after its action has thrown.
  EXPECT_EQ(runs, 2);
}
} // namespace
