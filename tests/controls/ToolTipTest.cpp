// The tooltip box: its side of the point, its outline, its rows of filling and its text.

#include <gtest/gtest.h>

#include "ControlsTestSupport.h"
#include "ui/IControlExt.h"

using namespace controls_test;

namespace
{
// Fill and frame colours and text style shared by every call; later checks compare the recorded
// colours to these exact values.
const IColor kFill(255, 40, 40, 40);
const IColor kFrame(255, 200, 200, 200);
const IText kStyle(11.f, COLOR_WHITE, "Roboto-Regular", EAlign::Near);

class ToolTipTest : public ::testing::Test
{
protected:
  // Each call asks for a 50 by 20 box with trailing offsets 10 and 5; the cases below show a box
  // placed right of the point starts 5 units past it, and one placed left ends 10 units before it.
  void Show(const IRECT& area, float x, float y)
  {
    ShowToolTip(area, x, y, 50, 20, kStyle, "cutoff", kFill, kFrame, &g, 10, 5);
  }

  TestDelegate dlg;
  RecordingGraphics g{dlg, 274, 350};
};

TEST_F(ToolTipTest, BoxLiesOnTheSideOfThePointThatFacesTheMiddle)
{
  struct Case
  {
    IRECT area;
    float x;
    float y;
    IRECT box;
  };
  const IRECT area(0, 0, 100, 100);
  // Worked from (30, 70): x is left of the centre 50, so the box spans 35 to 85; y is at or past
  // the centre, so the box rises from 50 up to the point at 70.
  const Case cases[] = {
      {area, 30, 70, IRECT(35, 50, 85, 70)},
      {area, 60, 20, IRECT(0, 20, 50, 40)},
      {area, 50, 50, IRECT(-10, 30, 40, 50)}, // the centre counts as the lower right half
      {area, 0, 0, IRECT(5, 0, 55, 20)},
      {area, 99.5f, 99.5f, IRECT(39.5f, 79.5f, 89.5f, 99.5f)},
      // The centre is cut to whole units: (50, 50) here.
      {IRECT(0, 0, 101, 101), 50, 10, IRECT(-10, 10, 40, 30)},
      {IRECT(0, 0, 101, 101), 49.5f, 10, IRECT(54.5f, 10, 104.5f, 30)},
  };
  for (const Case& c : cases)
  {
    // The recorder keeps calls across iterations, so each case clears it to see only its own
    // frame.
    g.calls.clear();
    ShowToolTip(c.area, c.x, c.y, 50, 20, kStyle, "cutoff", kFill, kFrame, &g, 10, 5);
    const auto rects = g.Calls("DrawRect");
    ASSERT_EQ(rects.size(), 1u) << c.x << ", " << c.y;
    EXPECT_EQ(rects[0].rect, c.box) << c.x << ", " << c.y;
    EXPECT_EQ(rects[0].color, kFrame);
    EXPECT_EQ(rects[0].thickness, 1.f);
    EXPECT_FALSE(rects[0].hasBlend);
  }
}

TEST_F(ToolTipTest, FillsOneRowPerUnitAndPutsTheTextTwoUnitsDown)
{
  Show(IRECT(0, 0, 100, 100), 30, 70);
  // One frame, then one line per filled row, then one text draw.
  ASSERT_EQ(g.calls.size(), 1u + 19u + 1u);
  EXPECT_EQ(g.calls.front().op, "DrawRect");
  const auto rows = g.Calls("DrawLine");
  ASSERT_EQ(rows.size(), 19u);
  for (size_t i = 0; i < rows.size(); ++i)
  {
    // Rows start one unit under the box top 50 and stop above its bottom 70, and each is inset one
    // unit per side, so 36 to 84.
    const float y = 51.f + static_cast<float>(i);
    EXPECT_EQ(rows[i].coords[0], 36.f);
    EXPECT_EQ(rows[i].coords[1], y);
    EXPECT_EQ(rows[i].coords[2], 84.f);
    EXPECT_EQ(rows[i].coords[3], y);
    EXPECT_EQ(rows[i].color, kFill);
    EXPECT_EQ(rows[i].thickness, 1.f);
    EXPECT_FALSE(rows[i].hasBlend);
  }
  const DrawCall& text = g.calls.back();
  EXPECT_EQ(text.op, "DrawText");
  EXPECT_EQ(text.text, "cutoff");
  // The text rectangle is the box with its top moved down two units, 50 to 52.
  EXPECT_EQ(text.rect, IRECT(35, 52, 85, 70));
  EXPECT_EQ(text.style.mSize, 11.f);
  EXPECT_EQ(text.style.mAlign, EAlign::Near);
  EXPECT_FALSE(text.hasBlend);
}

TEST_F(ToolTipTest, FirstRowIsCutTowardZero)
{
  // Box top 50.5: rows from 51 while below the bottom 70.5.
  Show(IRECT(0, 0, 100, 100), 30, 70.5f);
  const auto rows = g.Calls("DrawLine");
  ASSERT_EQ(rows.size(), 20u);
  EXPECT_EQ(rows.front().coords[1], 51.f);
  EXPECT_EQ(rows.back().coords[1], 70.f);
}

TEST_F(ToolTipTest, DrawsNothingOutsideTheAreaOrWithoutGraphics)
{
  // A point on the right or bottom edge counts as outside, as does one just past the left or top
  // edge.
  const float points[][2] = {{100, 50}, {50, 100}, {-0.1f, 50}, {50, -0.1f}, {200, 200}};
  for (const auto& p : points)
    Show(IRECT(0, 0, 100, 100), p[0], p[1]);
  EXPECT_TRUE(g.calls.empty());
  // A null graphics pointer draws nothing, while a null text still draws, with an empty string.
  ShowToolTip(IRECT(0, 0, 100, 100), 30, 70, 50, 20, kStyle, "cutoff", kFill, kFrame, nullptr, 10, 5);
  ShowToolTip(IRECT(0, 0, 100, 100), 30, 70, 50, 20, kStyle, nullptr, kFill, kFrame, &g, 10, 5);
  ASSERT_FALSE(g.Calls("DrawText").empty());
  EXPECT_EQ(g.Calls("DrawText")[0].text, "");
}
} // namespace
