// The editor bitmaps: sizes and frame counts the layout relies on, and properties of their pictures that a
// wrong drawing would break (pointer travel, needle travel, additive glow, transparent surroundings, labels
// only in the second background frame, buttons that stand out).
#include "Pixels.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

namespace
{

using qftest::Image;
using qftest::Pixel;
using qftest::ResourcePath;

struct BitmapCase
{
  const char* name;
  int frames;
  int frameWidth; // editor units = pixels at 1x
  int frameHeight;
};

const BitmapCase kBitmaps[] = {
    {"bg", 2, 274, 350},
    {"knob-3way-stack", 3, 54, 54},
    {"big-knob-stack", 136, 60, 60},
    {"knob-cap-stack", 136, 54, 54},
    {"toggle-big-h", 2, 22, 14},
    {"glow_r", 1, 28, 28},
    {"small-VU", 87, 58, 40},
};

const BitmapCase& Find(const std::string& name)
{
  for (const BitmapCase& bitmap : kBitmaps)
    if (name == bitmap.name) return bitmap;
  throw std::logic_error("unknown bitmap " + name);
}

class EveryBitmap : public ::testing::TestWithParam<BitmapCase>
{
};

// Each bitmap is its frames stacked top to bottom, so its width is one frame and its height is all
// frames, both doubled at 2x; for example, big-knob-stack at 2x must be 120 wide and 60 × 136 × 2
// = 16320 tall.
TEST_P(EveryBitmap, DecodesWithItsFramesStackedAtBothScales)
{
  const BitmapCase& bitmap = GetParam();
  for (int scale : {1, 2})
  {
    // The trace names the file, so a size mismatch shows which of the two PNGs is wrong.
    SCOPED_TRACE(ResourcePath(bitmap.name, scale));
    const Image image(ResourcePath(bitmap.name, scale));
    EXPECT_EQ(image.Width(), bitmap.frameWidth * scale);
    EXPECT_EQ(image.Height(), bitmap.frameHeight * bitmap.frames * scale);
  }
}

// The double-size picture is the same drawing: shrunk back by averaging, it matches the plain one.
TEST_P(EveryBitmap, DoubleSizeShowsTheSamePicture)
{
  const BitmapCase& bitmap = GetParam();
  const Image plain(ResourcePath(bitmap.name, 1));
  const Image doubled(ResourcePath(bitmap.name, 2));
  // Sum of absolute differences over all four channels of every plain pixel.
  double difference = 0.0;
  // The doubled image is read at 2x+1 and 2y+1, so this relies on it being at least twice the
  // plain size, which the test above checks.
  for (int y = 0; y < plain.Height(); ++y)
    for (int x = 0; x < plain.Width(); ++x)
    {
      const Pixel p = plain.At(x, y);
      double r = 0.0, g = 0.0, b = 0.0, a = 0.0;
      // Box average: each plain pixel is compared with the mean of its 2×2 block in the doubled
      // image, using the premultiplied values as read.
      for (int dy = 0; dy < 2; ++dy)
        for (int dx = 0; dx < 2; ++dx)
        {
          const Pixel q = doubled.At(2 * x + dx, 2 * y + dy);
          r += q.r / 4.0;
          g += q.g / 4.0;
          b += q.b / 4.0;
          a += q.a / 4.0;
        }
      difference += std::abs(p.r - r) + std::abs(p.g - g) + std::abs(p.b - b) + std::abs(p.a - a);
    }
  // Divides by four channels times the pixel count; for bg at 1x that is 4 × 274 × 700 = 767200.
  const double meanPerChannel = difference / (4.0 * plain.Width() * plain.Height());
  EXPECT_LT(meanPerChannel, 2.5) << bitmap.name;
}

// Test names may hold only letters, digits and underscores, so dashes become underscores, turning
// big-knob-stack into big_knob_stack.
INSTANTIATE_TEST_SUITE_P(Resources, EveryBitmap, ::testing::ValuesIn(kBitmaps),
                         [](const ::testing::TestParamInfo<BitmapCase>& info)
                         {
                           std::string name = info.param.name;
                           for (char& c : name)
                             if (c == '-') c = '_';
                           return name;
                         });

// Angle of the warm pointer line of one knob frame, clockwise from twelve o'clock, in degrees.
double PointerAngle(const Image& image, int frameSize, int frame, int scale)
{
  // Frames are stacked vertically, so the frame's centre is offset down by whole frame heights.
  const double size = frameSize * scale;
  const double cx = size / 2.0;
  const double cy = size / 2.0 + frame * size;
  double bestAngle = 0.0;
  double bestWarmth = -1.0;
  // Tries each whole degree from -180 to 179 and keeps the ray with the most warmth, so the result
  // lies in that range.
  for (int degrees = -180; degrees < 180; ++degrees)
  {
    const double angle = degrees * M_PI / 180.0;
    double warmth = 0.0;
    // Samples a ring away from the centre and the rim in half-pixel steps; for a 60-pixel frame
    // that is radius 12 to 21.6, about 20 samples.
    for (double radius = 0.2 * size; radius <= 0.36 * size; radius += 0.5)
    {
      // Image y grows downward, hence the minus: 0 degrees points up and positive angles go
      // clockwise, since sin is positive to the right.
      const Pixel p = image.At(static_cast<int>(cx + radius * std::sin(angle)),
                               static_cast<int>(cy - radius * std::cos(angle)));
      // Only pixels redder than blue add; neutral or blue ones add nothing.
      warmth += std::max(0, p.r - p.b);
    }
    // The strict comparison keeps the first, most counter-clockwise angle on ties, and the -1
    // start makes sure an all-zero scan still returns -180.
    if (warmth > bestWarmth)
    {
      bestWarmth = warmth;
      bestAngle = degrees;
    }
  }
  return bestAngle;
}

class ValueKnob : public ::testing::TestWithParam<const char*>
{
};

TEST_P(ValueKnob, PointerTurnsClockwiseOverThreeQuartersOfACircle)
{
  const BitmapCase& knob = Find(GetParam());
  for (int scale : {1, 2})
  {
    SCOPED_TRACE(scale);
    const Image image(ResourcePath(knob.name, scale));
    std::vector<double> angles;
    // Six frames 27 apart, from the first to the last of 136.
    for (int frame : {0, 27, 54, 81, 108, 135})
      angles.push_back(PointerAngle(image, knob.frameWidth, frame, scale));
    for (size_t i = 1; i < angles.size(); ++i)
      EXPECT_GT(angles[i], angles[i - 1] + 20.0) << "frames " << i - 1 << " and " << i;
    EXPECT_NEAR(angles.front(), -135.0, 10.0);
    EXPECT_NEAR(angles.back(), 135.0, 10.0);
  }
}

INSTANTIATE_TEST_SUITE_P(Resources, ValueKnob, ::testing::Values("big-knob-stack", "knob-cap-stack"),
                         [](const ::testing::TestParamInfo<const char*>& info)
                         { return std::string(info.param) == "big-knob-stack" ? "Cutoff" : "Resonance"; });

TEST(ShapeKnob, PointsToThreeSeparatePositionsInOrder)
{
  const BitmapCase& knob = Find("knob-3way-stack");
  for (int scale : {1, 2})
  {
    SCOPED_TRACE(scale);
    const Image image(ResourcePath(knob.name, scale));
    // Frames 0, 1 and 2 are taken in that order as low pass, band pass wide and band pass narrow.
    const double low = PointerAngle(image, knob.frameWidth, 0, scale);
    const double wide = PointerAngle(image, knob.frameWidth, 1, scale);
    const double narrow = PointerAngle(image, knob.frameWidth, 2, scale);
    EXPECT_GT(wide, low + 40.0);
    EXPECT_GT(narrow, wide + 40.0);
  }
}

// Column of the darkest pixel on a row between the scale and the pivot: where the needle crosses it.
int NeedleColumn(const Image& image, const BitmapCase& meter, int frame, int scale)
{
  // A fixed row 28 units below the top of the chosen frame, scaled.
  const int y = (frame * meter.frameHeight + 28) * scale;
  int darkest = -1;
  double darkestLuma = 1e9;
  // Skips 2 units at each side, so the frame edges do not count as the darkest column.
  for (int x = 2 * scale; x < (meter.frameWidth - 2) * scale; ++x)
  {
    const double luma = image.At(x, y).Luma();
    // A strict comparison, so the leftmost of equally dark columns wins.
    if (luma < darkestLuma)
    {
      darkestLuma = luma;
      darkest = x;
    }
  }
  return darkest;
}

TEST(OutputMeter, NeedleMovesFromLeftToRight)
{
  const BitmapCase& meter = Find("small-VU");
  for (int scale : {1, 2})
  {
    SCOPED_TRACE(scale);
    const Image image(ResourcePath(meter.name, scale));
    const int centre = meter.frameWidth * scale / 2;
    std::vector<int> columns;
    // Five frames spread over the 87, from first to last.
    for (int frame : {0, 21, 43, 64, 86})
      columns.push_back(NeedleColumn(image, meter, frame, scale));
    for (size_t i = 1; i < columns.size(); ++i)
      EXPECT_GT(columns[i], columns[i - 1]);
    // The first and last needle positions must lie more than 5 units either side of the centre
    // column.
    EXPECT_LT(columns.front(), centre - 5 * scale);
    EXPECT_GT(columns.back(), centre + 5 * scale);
  }
}

TEST(OutputMeter, FaceIsOpaque)
{
  const Image image(ResourcePath("small-VU", 1));
  for (int y = 0; y < image.Height(); ++y)
    for (int x = 0; x < image.Width(); ++x)
      ASSERT_EQ(image.At(x, y).a, 255) << x << ", " << y;
}

// Drawn with an additive blend: every pixel is pure light (alpha equal to its brightest channel), the
// frame's edge adds nothing, and the centre is a bright red.
TEST(LimiterGlow, AddsRedLightAndNothingElse)
{
  for (int scale : {1, 2})
  {
    SCOPED_TRACE(scale);
    const Image image(ResourcePath("glow_r", scale));
    for (int y = 0; y < image.Height(); ++y)
      for (int x = 0; x < image.Width(); ++x)
      {
        const Pixel p = image.At(x, y);
        // Alpha within 1 of the largest premultiplied channel means each pixel only adds light and
        // hides nothing beneath it.
        ASSERT_NEAR(p.a, std::max({p.r, p.g, p.b}), 1) << x << ", " << y;
        // The outermost one-pixel ring of the image.
        const bool edge = x == 0 || y == 0 || x == image.Width() - 1 || y == image.Height() - 1;
        if (edge)
        {
          ASSERT_EQ(p.a, 0) << x << ", " << y;
        }
      }
    const Pixel centre = image.At(image.Width() / 2, image.Height() / 2);
    EXPECT_GE(centre.r, 230);
    EXPECT_GT(centre.r, centre.g);
    EXPECT_GT(centre.r, centre.b);
  }
}

// Knobs and the toggle are drawn over the panel: nothing of theirs may cover the corners of their frames.
TEST(OverlayBitmaps, CornersOfEveryFrameAreTransparent)
{
  // Only bitmaps drawn over the panel are listed; bg and small-VU are checked as opaque instead.
  for (const char* name : {"knob-3way-stack", "big-knob-stack", "knob-cap-stack", "toggle-big-h", "glow_r"})
  {
    const BitmapCase& bitmap = Find(name);
    for (int scale : {1, 2})
    {
      const Image image(ResourcePath(name, scale));
      const int width = bitmap.frameWidth * scale;
      const int height = bitmap.frameHeight * scale;
      for (int frame = 0; frame < bitmap.frames; ++frame)
        for (int corner = 0; corner < 4; ++corner)
          for (int d = 0; d < 2 * scale; ++d)
          {
            // Corners 0 and 2 are on the left, 1 and 3 on the right; d runs inward along the row,
            // 2 pixels at 1x and 4 at 2x.
            const int x = (corner % 2 == 0) ? d : width - 1 - d;
            // Corners 0 and 1 use the frame's top row, 2 and 3 its bottom row; for toggle-big-h
            // frame 1 at 1x these are rows 14 and 27.
            const int y = frame * height + ((corner < 2) ? 0 : height - 1);
            ASSERT_EQ(image.At(x, y).a, 0) << name << " at " << scale << "x, frame " << frame + 1;
          }
    }
  }
}

TEST(LimitToggle, ThumbIsLeftWhenOffAndRightWhenOn)
{
  const BitmapCase& toggle = Find("toggle-big-h");
  const Image image(ResourcePath(toggle.name, 1));
  auto brightCentre = [&](int frame)
  {
    double sum = 0.0, weight = 0.0;
    for (int y = 0; y < toggle.frameHeight; ++y)
      for (int x = 0; x < toggle.frameWidth; ++x)
      {
        const Pixel p = image.At(x, frame * toggle.frameHeight + y);
        // The thumb is taken to be the pixels with luma above 150, and their mean column is its
        // centre.
        if (p.Luma() > 150.0)
        {
          sum += x;
          weight += 1.0;
        }
      }
    // Returns -1 when no pixel is bright enough.
    return weight > 0.0 ? sum / weight : -1.0;
  };
  // The frame is 22 wide, so the thumb centre must be left of column 9 in the off frame and right
  // of column 13 in the on frame.
  EXPECT_LT(brightCentre(0), toggle.frameWidth / 2.0 - 2.0);
  EXPECT_GT(brightCentre(1), toggle.frameWidth / 2.0 + 2.0);
}

// A rectangle in editor units; right and bottom are excluded, as the loops that use it stop before
// them.
struct Area
{
  int left;
  int top;
  int right;
  int bottom;
};

// Pixels that differ between the two background frames inside an area, in editor units.
int DifferingPixels(const Image& image, int scale, const Area& area)
{
  // One bg frame is 350 units tall, matching its table entry, so the second frame starts this many
  // pixels down.
  const int frameHeight = 350 * scale;
  int count = 0;
  for (int y = area.top * scale; y < area.bottom * scale; ++y)
    for (int x = area.left * scale; x < area.right * scale; ++x)
    {
      const Pixel a = image.At(x, y);
      const Pixel b = image.At(x, y + frameHeight);
      count += (a.r != b.r || a.g != b.g || a.b != b.b || a.a != b.a) ? 1 : 0;
    }
  return count;
}

TEST(Background, LabelsFrameDiffersOnlyWhereLabelsGo)
{
  // The shape names, CUTOFF, RESONANCE, LIMIT, and the lamp of the LABELS button, in editor units. Knob
  // wells, scales, meter window, toggle slot, lamp and the other button lie outside these areas.
  const Area labelAreas[] = {{12, 292, 68, 308},   {4, 260, 50, 275},    {6, 226, 68, 242},
                             {128, 216, 174, 231}, {192, 216, 254, 231}, {140, 187, 174, 203},
                             {26, 102, 46, 121}};
  for (int scale : {1, 2})
  {
    SCOPED_TRACE(scale);
    const Image image(ResourcePath("bg", scale));
    const int width = 274 * scale;
    const int height = 350 * scale;
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x)
      {
        const Pixel a = image.At(x, y);
        const Pixel b = image.At(x, y + height);
        // Alpha is left out here, unlike in DifferingPixels; only colour changes count.
        if (a.r == b.r && a.g == b.g && a.b == b.b) continue;
        bool inLabelArea = false;
        for (const Area& area : labelAreas)
          inLabelArea = inLabelArea || (x >= area.left * scale && x < area.right * scale &&
                                        y >= area.top * scale && y < area.bottom * scale);
        // The first differing pixel outside every area ends this scale and reports its place in
        // editor units.
        ASSERT_TRUE(inLabelArea) << "frames differ at " << x / scale << ", " << y / scale;
      }
    for (const Area& area : labelAreas)
      EXPECT_GT(DifferingPixels(image, scale, area), 10 * scale * scale)
          << "nothing written at " << area.left << ", " << area.top;
  }
}

TEST(Background, IsOpaque)
{
  const Image image(ResourcePath("bg", 1));
  for (int y = 0; y < image.Height(); ++y)
    for (int x = 0; x < image.Width(); ++x)
      ASSERT_EQ(image.At(x, y).a, 255) << x << ", " << y;
}

// The two press areas must look like buttons: a face that stands out from the panel, with light lettering.
TEST(Background, HotspotsLookLikeButtons)
{
  // Both press areas in editor units; the first contains the lamp area listed among the label
  // areas.
  const Area hotspots[] = {{26, 102, 88, 121}, {186, 103, 244, 121}};
  for (int scale : {1, 2})
    for (int frame : {0, 1})
    {
      SCOPED_TRACE(std::to_string(scale) + "x, frame " + std::to_string(frame + 1));
      const Image image(ResourcePath("bg", scale));
      const int top = frame * 350 * scale;
      for (const Area& area : hotspots)
      {
        const int l = area.left * scale, t = top + area.top * scale;
        const int r = area.right * scale, b = top + area.bottom * scale;
        // The face is the area inset by 2 units on every side, keeping its border out of the mean.
        const double face = image.MeanLuma(l + 2 * scale, t + 2 * scale, r - 2 * scale, b - 2 * scale);
        // The panel in a band 4 to 7 units around the button.
        const int near = 4 * scale, far = 7 * scale;
        // Four strips between 4 and 7 units outside the button are averaged with equal weight,
        // whatever their sizes; for the first button at 1x the top strip spans x 19 to 95 and y 95
        // to 98.
        const double band = (image.MeanLuma(l - far, t - far, r + far, t - near) +
                             image.MeanLuma(l - far, b + near, r + far, b + far) +
                             image.MeanLuma(l - far, t - near, l - near, b + near) +
                             image.MeanLuma(r + near, t - near, r + far, b + near)) /
                            4.0;
        // The face may be brighter or darker than the panel, but it must differ by more than 15.
        EXPECT_GT(std::abs(face - band), 15.0) << "button at " << area.left;
        double brightest = 0.0;
        for (int y = t; y < b; ++y)
          for (int x = l; x < r; ++x)
            brightest = std::max(brightest, image.At(x, y).Luma());
        // The brightest pixel anywhere in the full hotspot must exceed the face mean by 80, which
        // light lettering on the face gives.
        EXPECT_GT(brightest, face + 80.0) << "lettering of the button at " << area.left;
      }
    }
}

} // namespace
