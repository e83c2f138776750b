// The preview composite: the editor put together from the bitmaps at given control values.
#include "Pixels.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace
{

using qftest::Image;
using qftest::Pixel;

// Each test gets its own temporary folder for the composites, which TearDown removes again.
class Preview : public ::testing::Test
{
protected:
  void SetUp() override
  {
    // mkdtemp replaces the trailing XXXXXX in place, so the array must be writable; afterwards it
    // holds the folder path.
    char pattern[] = "/tmp/qf-preview-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    mFolder = pattern;
  }
  void TearDown() override { std::system(("rm -rf '" + mFolder + "'").c_str()); }

  // Runs the generator's preview mode; returns its exit status.
  int Compose(const std::string& file, const std::string& options,
              const std::string& resources = QF_RESOURCE_DIR) const
  {
    // The generator's error output is discarded; only its exit status reaches the test.
    const std::string command = std::string(QF_RESOURCE_GEN) + " --preview '" + mFolder + "/" + file +
                                "' --resources '" + resources + "' " + options + " 2>/dev/null";
    const int status = std::system(command.c_str());
    // A run that does not exit normally, such as one ended by a signal, gives -1, which fails
    // every ASSERT_EQ(..., 0).
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  Image Load(const std::string& file) const { return Image(mFolder + "/" + file); }

  std::string mFolder;
};

struct Box
{
  int left;
  int top;
  int right;
  int bottom;
  // Half-open: left and top are inside, right and bottom are not, so Box{121, 237, 181, 297}
  // covers 60 by 60 pixels.
  bool Holds(int x, int y) const { return x >= left && x < right && y >= top && y < bottom; }
};

// Pixels that differ between two pictures: those inside `where`, and those outside it.
void CountDifferences(const Image& a, const Image& b, const Box& where, int& inside, int& outside)
{
  inside = 0;
  outside = 0;
  // Only the dimensions of `a` are walked, so both pictures must be the same size; only r, g and b
  // are compared.
  for (int y = 0; y < a.Height(); ++y)
    for (int x = 0; x < a.Width(); ++x)
    {
      const Pixel p = a.At(x, y);
      const Pixel q = b.At(x, y);
      if (p.r != q.r || p.g != q.g || p.b != q.b) (where.Holds(x, y) ? inside : outside) += 1;
    }
}

TEST(EditorPicture, TheManualGetsTheEditorAtDoubleSize)
{
  const Image picture(QF_EDITOR_PREVIEW);
  // 548 by 700 is twice the 274 by 350 of a scale-1 composite checked below.
  EXPECT_EQ(picture.Width(), 548);
  EXPECT_EQ(picture.Height(), 700);
}

TEST_F(Preview, CutoffKnobTurnsInItsOwnPlaceOnly)
{
  for (int scale : {1, 2})
  {
    SCOPED_TRACE(scale);
    const std::string s = " --scale " + std::to_string(scale);
    ASSERT_EQ(Compose("closed.png", "--cutoff 0" + s), 0);
    ASSERT_EQ(Compose("open.png", "--cutoff 1" + s), 0);
    const Image closed = Load("closed.png");
    const Image open = Load("open.png");
    ASSERT_EQ(closed.Width(), 274 * scale);
    ASSERT_EQ(closed.Height(), 350 * scale);
    int inside = 0, outside = 0;
    // The knob's box scales with the picture: at scale 2 it spans x 242 to 362 and y 474 to 594
    // and needs more than 160 changed pixels.
    CountDifferences(closed, open, Box{121 * scale, 237 * scale, 181 * scale, 297 * scale}, inside, outside);
    EXPECT_GT(inside, 40 * scale * scale);
    EXPECT_EQ(outside, 0);
  }
}

TEST_F(Preview, LitLampOnlyAddsLightAroundTheLamp)
{
  ASSERT_EQ(Compose("dark.png", "--lamp 0"), 0);
  ASSERT_EQ(Compose("lit.png", "--lamp 1"), 0);
  const Image dark = Load("dark.png");
  const Image lit = Load("lit.png");
  const Box glow{198, 179, 226, 207};
  int inside = 0, outside = 0;
  CountDifferences(dark, lit, glow, inside, outside);
  EXPECT_GT(inside, 100);
  EXPECT_EQ(outside, 0);
  for (int y = glow.top; y < glow.bottom; ++y)
    for (int x = glow.left; x < glow.right; ++x)
    {
      const Pixel before = dark.At(x, y);
      const Pixel after = lit.At(x, y);
      ASSERT_GE(after.r, before.r);
      ASSERT_GE(after.g, before.g);
      ASSERT_GE(after.b, before.b);
    }
  // (212, 193) is the centre of the glow box, whose red must come out near full when lit.
  EXPECT_GE(lit.At(212, 193).r, 240);
}

TEST_F(Preview, FailsWithoutTheBitmaps)
{
  // A resource folder that does not exist, and a cutoff of 2, must each give a non-zero exit
  // status.
  EXPECT_NE(Compose("none.png", "", mFolder + "/missing"), 0);
  EXPECT_NE(Compose("bad.png", "--cutoff 2"), 0);
}

} // namespace
