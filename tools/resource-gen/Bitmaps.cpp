#include "Bitmaps.h"

#include <stdexcept>

namespace qfres
{

using namespace qfdraw;

namespace
{

bool Is(const BitmapSpec& spec, const BitmapSpec& other)
{
  return std::string(spec.name) == other.name;
}

double FrameValue(const BitmapSpec& spec, int frame)
{
  return spec.frames > 1 ? static_cast<double>(frame) / (spec.frames - 1) : 0.0;
}

void PaintFrame(cairo_t* cr, const BitmapSpec& spec, int frame, FontSet& fonts)
{
  if (Is(spec, kBackground))
    PaintPanel(cr, fonts, frame == 1);
  else if (Is(spec, kShapeKnob))
    PaintShapeKnob(cr, frame);
  else if (Is(spec, kCutoffKnob))
    PaintCutoffKnob(cr, FrameValue(spec, frame));
  else if (Is(spec, kResonanceKnob))
    PaintResonanceKnob(cr, FrameValue(spec, frame));
  else if (Is(spec, kLimitToggle))
    PaintLimitToggle(cr, frame == 1);
  else if (Is(spec, kLimitGlow))
    PaintLimitGlow(cr);
  else if (Is(spec, kOutputMeter))
    PaintOutputMeter(cr, FrameValue(spec, frame));
  else
    throw std::logic_error(std::string("no painter for ") + spec.name);
}

} // namespace

std::string BitmapFileName(const BitmapSpec& spec, int scale)
{
  return std::string(spec.name) + (scale == 2 ? "@2x" : "") + ".png";
}

Surface RenderBitmap(const BitmapSpec& spec, int scale, FontSet& fonts)
{
  const int frameWidth = spec.frameWidth * scale;
  const int frameHeight = spec.frameHeight * scale;
  Surface image = NewImage(frameWidth, frameHeight * spec.frames);
  Context context = NewContext(image.get());
  cairo_t* cr = context.get();
  for (int frame = 0; frame < spec.frames; ++frame)
  {
    cairo_save(cr);
    cairo_translate(cr, 0.0, static_cast<double>(frame) * frameHeight);
    cairo_rectangle(cr, 0.0, 0.0, frameWidth, frameHeight);
    cairo_clip(cr);
    // Every painter draws in editor units; the scale makes the double-size pictures natively.
    cairo_scale(cr, scale, scale);
    PaintFrame(cr, spec, frame, fonts);
    cairo_restore(cr);
  }
  if (cairo_status(cr) != CAIRO_STATUS_SUCCESS)
    throw std::runtime_error(std::string("drawing ") + spec.name +
                             " failed: " + cairo_status_to_string(cairo_status(cr)));
  if (Is(spec, kLimitGlow)) MakeAdditive(image.get());
  return image;
}

} // namespace qfres
