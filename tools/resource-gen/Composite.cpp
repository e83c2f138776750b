/*
 * Builds a still picture of the editor from the PNG strips on disk, as the editor would show them
 * for a given EditorState. ComposeEditor starts from a background-sized image and draws each part
 * over the earlier ones in a fixed order, ending with the resize handle. Each part goes through
 * DrawFrame, which loads the strip, checks its size and paints only the chosen frame at the
 * layout's position. KnobFrame and NeedleFrame turn a 0 to 1 value into a frame index. Every
 * DrawFrame call loads its PNG again.
 */
#include "Composite.h"

#include "Bitmaps.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace qfres
{

using namespace qfdraw;

namespace
{

Surface LoadBitmap(const std::string& resourceDir, const BitmapLayout& layout, int scale)
{
  // The strip must measure frameWidth·scale by frameHeight·frames·scale. For example, small-VU at
  // scale 1 must be 58 × 3480 pixels, because 40 × 87 = 3480.
  const std::string path = resourceDir + "/" + BitmapFileName(layout, scale);
  Surface image = LoadPng(path);
  if (cairo_image_surface_get_width(image.get()) != layout.frameWidth * scale ||
      cairo_image_surface_get_height(image.get()) != layout.frameHeight * layout.frames * scale)
    throw std::runtime_error(path + " does not have the expected size");
  return image;
}

void DrawFrame(cairo_t* cr, const std::string& resourceDir, const BitmapLayout& layout, int frame, int scale,
               cairo_operator_t blend = CAIRO_OPERATOR_OVER, double weight = 1.0)
{
  Surface image = LoadBitmap(resourceDir, layout, scale);
  const double x = layout.x * scale;
  const double y = layout.y * scale;
  const double frameHeight = layout.frameHeight * scale;
  cairo_save(cr);
  cairo_rectangle(cr, x, y, layout.frameWidth * scale, frameHeight);
  cairo_clip(cr);
  // Moving the source up by frame·frameHeight brings the wanted frame into the clip rectangle. For
  // example, frame 3 of the 40-pixel-high meter at scale 1 is placed with its source at y = 133 −
  // 120 = 13.
  cairo_set_source_surface(cr, image.get(), x, y - frame * frameHeight);
  cairo_set_operator(cr, blend);
  // The weight is clamped to 0 to 1. With the ADD operator used for the glow, a weight of 0 adds
  // nothing and 1 adds the full frame.
  cairo_paint_with_alpha(cr, std::clamp(weight, 0.0, 1.0));
  cairo_restore(cr);
}

// The corner handle at rest: a barely visible triangle, 20 screen pixels wide at any scale.
void DrawResizeHandle(cairo_t* cr, int scale)
{
  // The size is divided by scale before the coordinates are multiplied by scale again, so the
  // triangle keeps a similar pixel extent at both scales. Its fill is black at an alpha of only
  // 10/255.
  const double size = 20.0 / scale;
  const double right = (kBackground.frameWidth - 1.0) * scale;
  const double bottom = (kBackground.frameHeight - 1.0) * scale;
  const double left = (kBackground.frameWidth - size + 1.0) * scale;
  const double top = (kBackground.frameHeight - size + 1.0) * scale;
  cairo_move_to(cr, left, bottom);
  cairo_line_to(cr, right, top);
  cairo_line_to(cr, right, bottom);
  cairo_close_path(cr);
  cairo_set_source_rgba(cr, 0.0, 0.0, 0.0, 10.0 / 255.0);
  cairo_fill(cr);
}

} // namespace

int KnobFrame(int frames, double value)
{
  // A strip with fewer than two frames always shows frame 0.
  if (frames < 2) return 0;
  // Rounds half up. With 136 frames, 0.5 gives 67.5 + 0.5 = 68 and 0.59 gives 79.65 + 0.5 → frame
  // 80. Values outside 0 to 1 are clamped first.
  const int frame = static_cast<int>(std::trunc((frames - 1) * std::clamp(value, 0.0, 1.0) + 0.5));
  return std::clamp(frame, 0, frames - 1);
}

int NeedleFrame(int frames, double value)
{
  if (frames < 2) return 0;
  // Truncates instead of rounding. With 87 frames, 0.5 gives frame 43 and 0.999 gives 85.9 → 85,
  // so the last frame 86 appears only at exactly 1.0.
  const int frame = static_cast<int>(std::trunc((frames - 1) * std::clamp(value, 0.0, 1.0)));
  return std::clamp(frame, 0, frames - 1);
}

Surface ComposeEditor(const std::string& resourceDir, const EditorState& state)
{
  // Any scale other than 2 is treated as 1.
  const int scale = state.scale == 2 ? 2 : 1;
  Surface picture = NewImage(kBackground.frameWidth * scale, kBackground.frameHeight * scale);
  Context context = NewContext(picture.get());
  cairo_t* cr = context.get();
  DrawFrame(cr, resourceDir, kBackground, state.labels ? 1 : 0, scale);
  // Shapes 0, 1 and 2 become 0, 0.5 and 1, which give frames 0, 1 and 2. For example, 2 × 0.5 +
  // 0.5 = 1.5 truncates to 1. Out-of-range shapes are clamped.
  DrawFrame(cr, resourceDir, kShapeKnob, KnobFrame(kShapeKnob.frames, std::clamp(state.shape, 0, 2) / 2.0),
            scale);
  DrawFrame(cr, resourceDir, kCutoffKnob, KnobFrame(kCutoffKnob.frames, state.cutoff), scale);
  DrawFrame(cr, resourceDir, kResonanceKnob, KnobFrame(kResonanceKnob.frames, state.resonance), scale);
  DrawFrame(cr, resourceDir, kLimitToggle, state.limit ? 1 : 0, scale);
  // Uses frame 0 of the single-frame glow strip and adds it with ADD, scaled by state.lamp. It is
  // drawn after the toggle, so its light adds on top of what is already there.
  DrawFrame(cr, resourceDir, kLimitGlow, 0, scale, CAIRO_OPERATOR_ADD, state.lamp);
  DrawFrame(cr, resourceDir, kOutputMeter, NeedleFrame(kOutputMeter.frames, state.meter), scale);
  // Drawn last, so the handle lies over everything else.
  DrawResizeHandle(cr, scale);
  return picture;
}

} // namespace qfres
