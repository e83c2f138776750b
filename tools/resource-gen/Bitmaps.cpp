/*
 * Renders each editor bitmap with cairo as a vertical strip of frames. RenderBitmap makes an image
 * tall enough for all frames at the requested scale. For each frame it translates and clips to
 * that frame's slot, switches to editor units and calls PaintFrame. PaintFrame picks the painter
 * by the layout's name and turns the frame index into the argument that painter expects: a flag, a
 * position, or a value from 0 to 1. Only the glow bitmap is post-processed, so that its alpha
 * follows its brightness.
 */
#include "Bitmaps.h"

#include <stdexcept>

namespace qfres
{

using namespace qfdraw;

namespace
{

// Layouts are compared by their name text, not by address, so copies of the constants (such as
// those held in kAllBitmaps) still match.
bool Is(const BitmapLayout& layout, const BitmapLayout& other)
{
  return std::string(layout.name) == other.name;
}

double FrameValue(const BitmapLayout& layout, int frame)
{
  // Spreads the frames evenly over 0 to 1. With 136 frames, frame 0 gives 0, frame 135 gives 1 and
  // frame 68 gives 68/135 ≈ 0.504. A single-frame layout gets 0 and never divides by zero.
  return layout.frames > 1 ? static_cast<double>(frame) / (layout.frames - 1) : 0.0;
}

void PaintFrame(cairo_t* cr, const BitmapLayout& layout, int frame, FontSet& fonts)
{
  // Frame 1 of the background is the labelled panel and frame 1 of the toggle is "on". The shape
  // knob gets the raw frame index 0 to 2 as its position.
  if (Is(layout, kBackground))
    PaintPanel(cr, fonts, frame == 1);
  else if (Is(layout, kShapeKnob))
    PaintShapeKnob(cr, frame);
  else if (Is(layout, kCutoffKnob))
    PaintCutoffKnob(cr, FrameValue(layout, frame));
  else if (Is(layout, kResonanceKnob))
    PaintResonanceKnob(cr, FrameValue(layout, frame));
  else if (Is(layout, kLimitToggle))
    PaintLimitToggle(cr, frame == 1);
  else if (Is(layout, kLimitGlow))
    PaintLimitGlow(cr);
  else if (Is(layout, kOutputMeter))
    PaintOutputMeter(cr, FrameValue(layout, frame));
  else
    throw std::logic_error(std::string("no painter for ") + layout.name);
}

} // namespace

std::string BitmapFileName(const BitmapLayout& layout, int scale)
{
  return std::string(layout.name) + (scale == 2 ? "@2x" : "") + ".png";
}

Surface RenderBitmap(const BitmapLayout& layout, int scale, FontSet& fonts)
{
  const int frameWidth = layout.frameWidth * scale;
  const int frameHeight = layout.frameHeight * scale;
  // Example: the cutoff knob at scale 2 is 120 pixels wide and 120 × 136 = 16320 pixels tall.
  Surface image = NewImage(frameWidth, frameHeight * layout.frames);
  Context context = NewContext(image.get());
  cairo_t* cr = context.get();
  for (int frame = 0; frame < layout.frames; ++frame)
  {
    cairo_save(cr);
    cairo_translate(cr, 0.0, static_cast<double>(frame) * frameHeight);
    cairo_rectangle(cr, 0.0, 0.0, frameWidth, frameHeight);
    // The clip keeps a painter from spilling into the neighbouring frames. The matching save and
    // restore undo the translate, clip and scale before the next frame starts.
    cairo_clip(cr);
    // Every painter draws in editor units; the scale makes the double-size pictures natively.
    cairo_scale(cr, scale, scale);
    PaintFrame(cr, layout, frame, fonts);
    cairo_restore(cr);
  }
  // A cairo context keeps its first error, so one check after the loop catches a failure in any
  // frame.
  if (cairo_status(cr) != CAIRO_STATUS_SUCCESS)
    throw std::runtime_error(std::string("drawing ") + layout.name +
                             " failed: " + cairo_status_to_string(cairo_status(cr)));
  // Runs after all frames are drawn, on the finished pixels.
  if (Is(layout, kLimitGlow)) MakeAdditive(image.get());
  return image;
}

} // namespace qfres
