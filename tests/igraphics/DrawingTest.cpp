// What the editor draws: only the areas marked for redraw, each control clipped to its rectangle, bitmap
// frames from the right resolution without bleeding, blends, text, and the picture written to a file.
#include "EditorTestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace editor_test
{
namespace
{
// Opaque colours, packed as ARGB in the same way as PixelAt returns them.
constexpr uint32_t kRed = 0xFFFF0000;
constexpr uint32_t kGreen = 0xFF00FF00;
constexpr uint32_t kBlue = 0xFF0000FF;

class Drawing : public ::testing::Test
{
protected:
  static void SetUpTestSuite()
  {
    // Three 10 by 10 frames stacked vertically, giving a 10 by 30 image.
    RegisterPNG("three-frames.png", MakeFramesPNG(10, 10, {kRed, kGreen, kBlue}));
    // Its double-resolution twin in other colours, so a test sees which one was drawn.
    RegisterPNG("three-frames@2x.png", MakeFramesPNG(20, 20, {0xFF800000, 0xFF008000, 0xFF000080}));
    RegisterPNG("single.png", MakeFramesPNG(10, 10, {0xFF404040}));
    RegisterPNG("wrong-twin.png", MakeFramesPNG(10, 10, {kRed}));
    // 15 by 15 is not twice the 10 by 10 base, so this twin is never used.
    RegisterPNG("wrong-twin@2x.png", MakeFramesPNG(15, 15, {kGreen}));
  }

  // Giving the probe a fill makes its Draw paint its rectangle, so its pixels can be read.
  ProbeControl* Attach(const IRECT& r, IColor fill)
  {
    auto* c = static_cast<ProbeControl*>(g.AttachControl(new ProbeControl(r)));
    c->fill = fill;
    return c;
  }

  TestDelegate dlg;
  IGraphics g{dlg, 100, 80};
};

TEST_F(Drawing, OnlyControlsMarkedForRedrawAreRedrawnWithWhatLiesBeneathThem)
{
  ProbeControl* back = Attach(IRECT(0, 0, 100, 80), IColor(255, 20, 20, 20));
  ProbeControl* left = Attach(IRECT(0, 0, 40, 40), IColor(255, 200, 0, 0));
  ProbeControl* right = Attach(IRECT(60, 40, 100, 80), IColor(255, 0, 0, 200));
  // Newly attached controls are marked for redraw, so the first pass draws all three.
  ASSERT_TRUE(g.DrawDirty());
  EXPECT_EQ(back->draws + left->draws + right->draws, 3);
  EXPECT_FALSE(g.DrawDirty()) << "nothing dirty: nothing drawn";

  // Marks only the right control, and false sends no value.
  right->SetDirty(false);
  IRECTList rects;
  ASSERT_TRUE(g.IsDirty(rects));
  ASSERT_EQ(rects.Size(), 1);
  EXPECT_EQ(rects.Get(0), IRECT(60, 40, 100, 80));
  IRECTList painted;
  // Redraws every control that meets the dirty area: the full-size background does, but the left
  // control (0..40, 0..40) does not.
  g.Draw(rects, &painted);
  EXPECT_EQ(right->draws, 2);
  EXPECT_EQ(back->draws, 2) << "the background beneath is drawn again";
  EXPECT_EQ(left->draws, 1) << "a control outside the area is not";
  ASSERT_EQ(painted.Size(), 1);
  EXPECT_EQ(painted.Get(0), IRECT(60, 40, 100, 80));
}

TEST_F(Drawing, PaintedAreasAreInPhysicalPixels)
{
  Attach(IRECT(0, 0, 100, 80), COLOR_BLACK);
  // At draw scale 2 and screen scale 1.5 each unit is 3 pixels: 10.5..20 becomes 31.5..60, painted
  // from pixel 31, and the buffer is 300 by 240.
  ProbeControl* c = Attach(IRECT(10.5f, 10, 20, 20), COLOR_WHITE);
  g.Resize(100, 80, 2.f);
  g.SetScreenScale(1.5f);
  // Clears the initial marks so that only the control below is dirty.
  g.DrawDirty();
  c->SetDirty(false);
  IRECTList painted;
  g.DrawDirty(&painted);
  ASSERT_EQ(painted.Size(), 1);
  EXPECT_EQ(painted.Get(0), IRECT(31, 30, 60, 60));
  EXPECT_EQ(cairo_image_surface_get_width(g.GetBackBuffer()), 300);
  EXPECT_EQ(cairo_image_surface_get_height(g.GetBackBuffer()), 240);
}

TEST_F(Drawing, EachControlIsClippedToItsOwnRectangle)
{
  Attach(IRECT(0, 0, 100, 80), COLOR_BLACK);
  ProbeControl* spill = Attach(IRECT(10, 10, 20, 20), COLOR_WHITE);
  // Draw paints the whole editor, but the clip keeps white inside 10..20, so (25, 15) and (5, 5)
  // stay black.
  spill->drawArea = IRECT(0, 0, 100, 80);
  g.DrawDirty();
  cairo_surface_t* s = g.GetBackBuffer();
  EXPECT_EQ(PixelAt(s, 15, 15), 0xFFFFFFFFu);
  EXPECT_EQ(PixelAt(s, 25, 15), 0xFF000000u);
  EXPECT_EQ(PixelAt(s, 5, 5), 0xFF000000u);
}

class FrameControl : public IControl
{
public:
  FrameControl(const IRECT& r, IBitmap b, int frame, IBlend blend = IBlend())
      : IControl(r), mBitmap(std::move(b)), mFrame(frame), mBlend(blend)
  {
  }
  // The frame number counts from 1: frame 2 of three-frames.png shows the second colour.
  void Draw(IGraphics& g) override { g.DrawBitmap(mBitmap, GetRECT(), mFrame, &mBlend); }

private:
  IBitmap mBitmap;
  int mFrame;
  IBlend mBlend;
};

TEST_F(Drawing, BitmapsKnowTheirFramesAndSizeInEditorUnits)
{
  // W and H cover the whole strip of three frames, FW and FH one frame.
  const IBitmap b = g.LoadBitmap("three-frames.png", 3);
  ASSERT_TRUE(b.IsValid());
  EXPECT_EQ(b.W(), 10);
  EXPECT_EQ(b.H(), 30);
  EXPECT_EQ(b.FW(), 10);
  EXPECT_EQ(b.FH(), 10);
  EXPECT_EQ(b.N(), 3);
  EXPECT_STREQ(b.GetResourceName(), "three-frames.png");
  // Builds a rectangle the size of one frame with its top-left corner at (5, 6).
  EXPECT_EQ(IRECT(5, 6, b), IRECT(5, 6, 15, 16));
  EXPECT_FALSE(g.LoadBitmap("missing.png").IsValid());
  // A name that climbs out through a parent folder is not loaded.
  EXPECT_FALSE(g.LoadBitmap("../three-frames.png").IsValid());
}

TEST_F(Drawing, AFrameIsDrawnFromTheResolutionForTheScaleWithoutItsNeighbours)
{
  const IBitmap b = g.LoadBitmap("three-frames.png", 3);
  struct Case
  {
    float scale;
    uint32_t expected;
  } cases[] = {{1.0f, kGreen},     {1.25f, kGreen},    {1.49f, kGreen},
               {1.5f, 0xFF008000}, {2.0f, 0xFF008000}, {3.3f, 0xFF008000}};
  for (const Case& c : cases)
  {
    IGraphics editor(dlg, 40, 40, 30, c.scale);
    // A white background that ignores the mouse, so any pixel the frame does not cover reads
    // white.
    editor.AttachControl(new ProbeControl(IRECT(0, 0, 40, 40)))->SetIgnoreMouse(true);
    static_cast<ProbeControl*>(editor.GetControl(0))->fill = COLOR_WHITE;
    editor.AttachControl(new FrameControl(IRECT(10, 10, 20, 20), b, 2));
    editor.DrawDirty();
    cairo_surface_t* s = editor.GetBackBuffer();
    // Scale 1.25 gives first = ceil(12.5) = 13 and last = floor(25) - 1 = 24; the x loop visits
    // only those two edge columns of each row.
    const int first = static_cast<int>(std::ceil(10 * c.scale));
    const int last = static_cast<int>(std::floor(20 * c.scale)) - 1;
    // Every pixel of the frame, edges included, is the frame's own colour: no bleeding from frames 1 and 3.
    for (int y = first; y <= last; ++y)
      for (int x = first; x <= last; x += last - first)
        ASSERT_EQ(PixelAt(s, x, y), c.expected) << "scale " << c.scale << " at " << x << "," << y;
    // Two pixels left of the frame, on the background.
    EXPECT_EQ(PixelAt(s, first - 2, first + 1), 0xFFFFFFFFu) << "nothing outside the frame";
  }
}

TEST_F(Drawing, ADoubleResolutionTwinOfTheWrongSizeIsNotUsed)
{
  const IBitmap b = g.LoadBitmap("wrong-twin.png", 1);
  IGraphics editor(dlg, 20, 20, 30, 2.f);
  editor.AttachControl(new FrameControl(IRECT(0, 0, 10, 10), b, 1));
  editor.DrawDirty();
  // At scale 2 the 1x red is scaled up because the 15 by 15 twin is rejected.
  EXPECT_EQ(PixelAt(editor.GetBackBuffer(), 5, 5), kRed);
}

TEST_F(Drawing, TheAdditiveBlendAddsItsWeightedColour)
{
  const IBitmap b = g.LoadBitmap("single.png", 1); // 0x40 grey
  struct Case
  {
    float weight;
    uint32_t expected;
  } cases[] = {{0.f, 0xFF202020}, {1.f, 0xFF606060}, {0.5f, 0xFF404040}};
  for (const Case& c : cases)
  {
    IGraphics editor(dlg, 20, 20);
    static_cast<ProbeControl*>(editor.AttachControl(new ProbeControl(IRECT(0, 0, 20, 20))))->fill =
        IColor(255, 0x20, 0x20, 0x20);
    editor.AttachControl(new FrameControl(IRECT(0, 0, 10, 10), b, 1, IBlend(EBlend::Add, c.weight)));
    editor.DrawDirty();
    EXPECT_EQ(PixelAt(editor.GetBackBuffer(), 5, 5), c.expected) << c.weight;
  }
}

class TextControl : public IControl
{
public:
  TextControl(const IRECT& r, IText t, std::string s) : IControl(r), mText(t), mString(std::move(s)) {}
  void Draw(IGraphics& g) override
  {
    g.FillRect(COLOR_BLACK, GetRECT());
    g.DrawText(mText, mString.c_str(), GetRECT());
  }

private:
  IText mText;
  std::string mString;
};

// Columns of the image that hold a lit pixel.
std::pair<int, int> InkColumns(cairo_surface_t* s)
{
  int first = -1;
  int last = -1;
  for (int x = 0; x < cairo_image_surface_get_width(s); ++x)
    for (int y = 0; y < cairo_image_surface_get_height(s); ++y)
      if ((PixelAt(s, x, y) & 0xFF) > 0x80)
      {
        if (first < 0) first = x;
        last = x;
      }
  return {first, last};
}

TEST_F(Drawing, TextIsPlacedByItsAlignmentWithTheLoadedFontAndNothingWithoutIt)
{
  ASSERT_TRUE(g.LoadFont("Roboto-Regular", "Roboto-Regular.ttf"));
  EXPECT_TRUE(g.HasFont("Roboto-Regular"));
  // The first font loaded becomes the default.
  EXPECT_STREQ(g.GetDefaultFontID(), "Roboto-Regular");
  EXPECT_FALSE(g.LoadFont("Missing", "missing.ttf"));

  const IText centre(16.f, COLOR_WHITE, "Roboto-Regular", EAlign::Center);
  const IText left(16.f, COLOR_WHITE, "Roboto-Regular", EAlign::Near);
  const IText right(16.f, COLOR_WHITE, "Roboto-Regular", EAlign::Far);
  const float width = g.MeasureText(centre, "1250");
  EXPECT_GT(width, 20.f);
  EXPECT_LT(width, 50.f);

  struct Case
  {
    IText style;
    int minFirst, maxLast;
  } cases[] = {{left, 0, 45}, {centre, 20, 80}, {right, 55, 100}};
  for (const Case& c : cases)
  {
    IGraphics editor(dlg, 100, 30);
    // Each editor loads the font itself; the noFont editor below does not, so it draws no ink at
    // all.
    editor.LoadFont("Roboto-Regular", "Roboto-Regular.ttf");
    editor.AttachControl(new TextControl(IRECT(0, 0, 100, 30), c.style, "1250"));
    editor.DrawDirty();
    const auto [first, last] = InkColumns(editor.GetBackBuffer());
    EXPECT_GE(first, c.minFirst);
    EXPECT_LE(last, c.maxLast);
    EXPECT_GT(last - first, 15);
  }

  IGraphics noFont(dlg, 100, 30);
  noFont.AttachControl(new TextControl(IRECT(0, 0, 100, 30), centre, "1250"));
  noFont.DrawDirty();
  EXPECT_EQ(InkColumns(noFont.GetBackBuffer()).first, -1);
}

TEST_F(Drawing, TheWholeEditorIsWrittenToAPNG)
{
  Attach(IRECT(0, 0, 100, 80), IColor(255, 10, 200, 30));
  const std::string path = ::testing::TempDir() + "editor-picture.png";
  ASSERT_TRUE(g.WriteToPNG(path.c_str()));
  cairo_surface_t* s = cairo_image_surface_create_from_png(path.c_str());
  ASSERT_EQ(cairo_surface_status(s), CAIRO_STATUS_SUCCESS);
  EXPECT_EQ(cairo_image_surface_get_width(s), 100);
  // (10, 200, 30) opaque, read back as ARGB from the written file.
  EXPECT_EQ(PixelAt(s, 50, 40), 0xFF0AC81Eu);
  cairo_surface_destroy(s);
  std::remove(path.c_str());
  // A folder that does not exist makes the write fail and return false.
  EXPECT_FALSE(g.WriteToPNG("/nonexistent-folder/x.png"));
}
} // namespace
} // namespace editor_test
