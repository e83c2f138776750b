// Painters of the bitmaps drawn over the panel: knobs, toggle, lamp glow and the needle meter.
#include "Bitmaps.h"
#include "Look.h"

#include <algorithm>
#include <cstdint>
#include <cmath>

namespace qfres
{

using namespace qfdraw;

namespace
{

// Sizes of a continuous knob in editor units, each measured from the knob's centre.
struct ValueKnobLook
{
  // Outer radius of the grooved ring. The knob's main drop shadow is also sized from it.
  double skirtRadius;
  // Radius of the domed top. The grooves start 0.6 outside it.
  double capRadius;
  // Distances from the centre at which the pointer starts and ends. The cutoff pointer's 22.5
  // reaches past its 19 cap onto the skirt.
  double pointerInner;
  double pointerOuter;
  // Width of the coloured stroke. Its dark edge is drawn 1.2 wider.
  double pointerWidth;
  // Number of evenly spaced grooves. For example, 40 grooves sit 9° apart.
  int grooves;
};

void FillCircle(cairo_t* cr, double cx, double cy, double radius, cairo_pattern_t* source)
{
  // Starts a fresh path so that no path left over from an earlier call is filled as well.
  cairo_new_path(cr);
  cairo_arc(cr, cx, cy, radius, 0.0, 2.0 * M_PI);
  cairo_set_source(cr, source);
  cairo_fill(cr);
}

// Soft shadow of a round body, cast downwards; fades out within `spread` beyond the body.
void CastShadow(cairo_t* cr, double cx, double cy, double radius, double drop, double spread, double strength)
{
  // The gradient starts 1.5 inside the body, so the shadow is at full strength where the body's
  // edge covers it. It falls to 45 % of that strength by the 0.45 stop and reaches zero at radius
  // + spread. For example, the cutoff skirt of 24 with spread 3.5 gives a disc of radius 27.5,
  // centred 2 lower.
  Pattern shadow = RadialGradient(cx, cy + drop, radius - 1.5, radius + spread);
  AddStop(shadow.get(), 0.0, Hex(0x000000, strength));
  AddStop(shadow.get(), 0.45, Hex(0x000000, strength * 0.45));
  AddStop(shadow.get(), 1.0, Hex(0x000000, 0.0));
  FillCircle(cr, cx, cy + drop, radius + spread, shadow.get());
}

// Rim of a raised round part: bright where it faces the light, dark at the bottom.
void StrokeLitRim(cairo_t* cr, double cx, double cy, double radius, double width, double light, double dark)
{
  // The vertical gradient spans the full diameter. White fades out from the top to the middle, the
  // 0.5 to 0.55 band is fully clear, and black fades in towards the bottom. The arc radius is
  // reduced by half the width so the stroke stays inside the circle's edge.
  Pattern rim = LinearGradient(cx, cy - radius, cx, cy + radius);
  AddStop(rim.get(), 0.0, Hex(0xffffff, light));
  AddStop(rim.get(), 0.5, Hex(0xffffff, 0.0));
  AddStop(rim.get(), 0.55, Hex(0x000000, 0.0));
  AddStop(rim.get(), 1.0, Hex(0x000000, dark));
  cairo_new_path(cr);
  cairo_arc(cr, cx, cy, radius - width / 2.0, 0.0, 2.0 * M_PI);
  cairo_set_source(cr, rim.get());
  cairo_set_line_width(cr, width);
  cairo_stroke(cr);
}

void StrokePointer(cairo_t* cr, double cx, double cy, double angle, double inner, double outer, double width,
                   const Colour& colour)
{
  double x0 = 0.0, y0 = 0.0, x1 = 0.0, y1 = 0.0;
  PolarPoint(cx, cy, angle, inner, x0, y0);
  PolarPoint(cx, cy, angle, outer, x1, y1);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  // A dark edge keeps the pointer readable where it crosses the lit top of the cap.
  cairo_new_path(cr);
  cairo_move_to(cr, x0, y0);
  cairo_line_to(cr, x1, y1);
  SetColour(cr, Hex(0x000000, 0.55));
  // The dark stroke is 1.2 wider than the coloured one drawn over it, leaving 0.6 of dark edge on
  // each side.
  cairo_set_line_width(cr, width + 1.2);
  cairo_stroke(cr);
  // The first stroke used up the path, so the same line is built again.
  cairo_move_to(cr, x0, y0);
  cairo_line_to(cr, x1, y1);
  SetColour(cr, colour);
  cairo_set_line_width(cr, width);
  cairo_stroke(cr);
}

// Paints in the order shadow, skirt, grooves, skirt rim, cap shadow, cap, sheen, cap rim and
// pointer. Each layer covers the ones painted before it.
void PaintValueKnob(cairo_t* cr, double cx, double cy, const ValueKnobLook& knob, double value)
{
  // Maps the value to the look's sweep of −135° to +135°. For example, 0.5 gives 0° (twelve
  // o'clock) and 0.59 gives −135 + 270 × 0.59 ≈ 24.3°. The value is not clamped here.
  const double angle = look::kSweepStart + (look::kSweepEnd - look::kSweepStart) * value;

  CastShadow(cr, cx, cy, knob.skirtRadius, 2.0, 3.5, 0.7);

  // Skirt with grooves that turn with the knob.
  Pattern skirt = LinearGradient(cx, cy - knob.skirtRadius, cx, cy + knob.skirtRadius);
  AddStop(skirt.get(), 0.0, Hex(0x4d525b));
  AddStop(skirt.get(), 1.0, Hex(0x1b1d21));
  FillCircle(cr, cx, cy, knob.skirtRadius, skirt.get());
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
  cairo_set_line_width(cr, 0.8);
  // All grooves are collected into one path and stroked once, in 45 % black at width 0.8.
  for (int i = 0; i < knob.grooves; ++i)
  {
    // Each groove is offset by the knob's angle, so the grooves turn together with the pointer.
    const double grooveAngle = angle + 360.0 * i / knob.grooves;
    double x0 = 0.0, y0 = 0.0, x1 = 0.0, y1 = 0.0;
    PolarPoint(cx, cy, grooveAngle, knob.capRadius + 0.6, x0, y0);
    PolarPoint(cx, cy, grooveAngle, knob.skirtRadius - 0.4, x1, y1);
    cairo_move_to(cr, x0, y0);
    cairo_line_to(cr, x1, y1);
  }
  SetColour(cr, Hex(0x000000, 0.45));
  cairo_stroke(cr);
  StrokeLitRim(cr, cx, cy, knob.skirtRadius, 1.0, 0.28, 0.5);

  // Cap: slightly domed, lit from the top.
  CastShadow(cr, cx, cy, knob.capRadius, 1.0, 1.5, 0.5);
  Pattern cap = LinearGradient(cx, cy - knob.capRadius, cx, cy + knob.capRadius);
  AddStop(cap.get(), 0.0, Hex(0x646a74));
  AddStop(cap.get(), 1.0, Hex(0x2c3036));
  FillCircle(cr, cx, cy, knob.capRadius, cap.get());
  // The highlight's centre sits above the middle, so the top of the cap is the brighter part.
  Pattern sheen = RadialGradient(cx, cy - knob.capRadius * 0.55, 0.0, knob.capRadius * 0.9);
  AddStop(sheen.get(), 0.0, Hex(0xffffff, 0.12));
  AddStop(sheen.get(), 1.0, Hex(0xffffff, 0.0));
  FillCircle(cr, cx, cy, knob.capRadius, sheen.get());
  StrokeLitRim(cr, cx, cy, knob.capRadius, 0.8, 0.3, 0.35);

  StrokePointer(cr, cx, cy, angle, knob.pointerInner, knob.pointerOuter, knob.pointerWidth, look::kAccent);
}

} // namespace

void PaintCutoffKnob(cairo_t* cr, double value)
{
  const ValueKnobLook knob{24.0, 19.0, 7.0, 22.5, 2.4, 40};
  // The knob is centred in its 60 × 60 frame at (30, 30). The skirt of 24 plus a shadow drop of 2
  // and spread of 3.5 reaches 29.5, which stays inside the half-frame of 30.
  PaintValueKnob(cr, kCutoffKnob.frameWidth / 2.0, kCutoffKnob.frameHeight / 2.0, knob, value);
}

void PaintResonanceKnob(cairo_t* cr, double value)
{
  const ValueKnobLook knob{20.5, 16.0, 6.0, 19.0, 2.2, 36};
  // Centred at (27, 27). The 20.5 skirt plus 5.5 of shadow reaches 26, inside the half-frame of
  // 27.
  PaintValueKnob(cr, kResonanceKnob.frameWidth / 2.0, kResonanceKnob.frameHeight / 2.0, knob, value);
}

void PaintShapeKnob(cairo_t* cr, int position)
{
  const double cx = kShapeKnob.frameWidth / 2.0;
  const double cy = kShapeKnob.frameHeight / 2.0;
  // The position is clamped to 0 to 2 and picks −150°, −90° or −30° from kShapeAngles.
  const double angle = look::kShapeAngles[std::clamp(position, 0, 2)];
  const double bodyRadius = 16.5;

  CastShadow(cr, cx, cy, bodyRadius, 2.0, 3.5, 0.7);
  Pattern body = LinearGradient(cx, cy - bodyRadius, cx, cy + bodyRadius);
  AddStop(body.get(), 0.0, Hex(0x454a52));
  AddStop(body.get(), 1.0, Hex(0x1c1e22));
  FillCircle(cr, cx, cy, bodyRadius, body.get());
  StrokeLitRim(cr, cx, cy, bodyRadius, 1.0, 0.25, 0.5);

  // A tapered bar across the body, turned to the position; its light stays fixed from the top.
  const double back = 13.0;
  const double tip = 22.0;
  const double backHalfWidth = 6.0;
  const double tipHalfWidth = 2.6;
  // Builds the bar in translated and rotated coordinates and then restores the matrix. Cairo keeps
  // a path in device space once it is built, so the rotated path survives the restore and is used
  // by the fill that follows.
  auto barPath = [&](double dropY)
  {
    cairo_save(cr);
    cairo_translate(cr, cx, cy + dropY);
    cairo_rotate(cr, angle * M_PI / 180.0);
    cairo_new_path(cr);
    // The bar ends in a rounded tip of half-width 2.6 whose outer edge lies 22 from the centre
    // toward the pointer. At the other end a rounded back of radius 6 reaches 13 from the centre.
    cairo_move_to(cr, -tipHalfWidth, -tip + tipHalfWidth);
    cairo_arc(cr, 0.0, -tip + tipHalfWidth, tipHalfWidth, M_PI, 2.0 * M_PI);
    cairo_line_to(cr, backHalfWidth, back - backHalfWidth);
    cairo_arc(cr, 0.0, back - backHalfWidth, backHalfWidth, 0.0, M_PI);
    cairo_close_path(cr);
    cairo_restore(cr);
  };
  // The translate comes before the rotate, so this shadow copy is always moved 1.6 straight down,
  // whatever the bar's angle.
  barPath(1.6);
  SetColour(cr, Hex(0x000000, 0.45));
  cairo_fill(cr);
  barPath(0.0);
  // The gradient is set up in unrotated coordinates, so the bar stays lit from the top in every
  // position.
  Pattern bar = LinearGradient(cx, cy - tip, cx, cy + tip);
  AddStop(bar.get(), 0.0, Hex(0x727883));
  AddStop(bar.get(), 1.0, Hex(0x2e3238));
  cairo_set_source(cr, bar.get());
  // fill_preserve keeps the path so the 0.7 dark outline can be stroked along the same shape.
  cairo_fill_preserve(cr);
  SetColour(cr, Hex(0x000000, 0.5));
  cairo_set_line_width(cr, 0.7);
  cairo_stroke(cr);

  // The pointer runs along the bar from 2 to 19.4 from the centre.
  StrokePointer(cr, cx, cy, angle, 2.0, tip - 2.6, 1.8, look::kAccent);
}

void PaintLimitToggle(cairo_t* cr, bool on)
{
  const double width = kLimitToggle.frameWidth;
  const double height = kLimitToggle.frameHeight;
  const double inset = 1.0;
  // The track is 14 − 2 = 12 high with a corner radius of 6, which makes its ends fully round. The
  // thumb has radius 5.3 and sits at x = 15 when on and x = 7 when off.
  const double trackRadius = (height - 2.0 * inset) / 2.0;

  RoundedRectangle(cr, inset, inset, width - 2.0 * inset, height - 2.0 * inset, trackRadius);
  Pattern track = LinearGradient(0.0, inset, 0.0, height - inset);
  if (on)
  {
    AddStop(track.get(), 0.0, Hex(0x7a3f0c));
    AddStop(track.get(), 1.0, Hex(0xc46f1c));
  }
  else
  {
    AddStop(track.get(), 0.0, Hex(0x0c0d0f));
    AddStop(track.get(), 1.0, Hex(0x1d2024));
  }
  cairo_set_source(cr, track.get());
  cairo_fill(cr);

  const double thumbRadius = trackRadius - 0.7;
  const double thumbX = on ? width - inset - trackRadius : inset + trackRadius;
  const double thumbY = height / 2.0;
  CastShadow(cr, thumbX, thumbY, thumbRadius, 1.0, 1.3, 0.6);
  Pattern thumb = LinearGradient(0.0, thumbY - thumbRadius, 0.0, thumbY + thumbRadius);
  AddStop(thumb.get(), 0.0, Hex(0xe4e7eb));
  AddStop(thumb.get(), 1.0, Hex(0x878c94));
  FillCircle(cr, thumbX, thumbY, thumbRadius, thumb.get());
  StrokeLitRim(cr, thumbX, thumbY, thumbRadius, 0.7, 0.5, 0.45);
}

void PaintLimitGlow(cairo_t* cr)
{
  const double cx = kLimitGlow.frameWidth / 2.0;
  const double cy = kLimitGlow.frameHeight / 2.0;
  // Every layer of the glow is summed onto the frame with ADD. The operator is set back to OVER
  // before returning.
  cairo_set_operator(cr, CAIRO_OPERATOR_ADD);

  // Halo on the panel around the lamp; reaches nothing at the frame's edge.
  Pattern halo = RadialGradient(cx, cy, 0.0, cx - 0.5);
  AddStop(halo.get(), 0.0, Colour{1.0, 0.13, 0.06, 0.85});
  AddStop(halo.get(), 0.3, Colour{1.0, 0.10, 0.04, 0.42});
  AddStop(halo.get(), 0.6, Colour{1.0, 0.08, 0.03, 0.13});
  AddStop(halo.get(), 1.0, Colour{1.0, 0.08, 0.03, 0.0});
  FillCircle(cr, cx, cy, cx - 0.5, halo.get());

  // The lit dome and its hot centre.
  Pattern dome = RadialGradient(cx - 0.6, cy - 0.9, 0.0, look::kLampDomeRadius + 0.6);
  AddStop(dome.get(), 0.0, Colour{1.0, 0.62, 0.48, 1.0});
  AddStop(dome.get(), 0.55, Colour{1.0, 0.25, 0.15, 0.9});
  AddStop(dome.get(), 1.0, Colour{1.0, 0.18, 0.1, 0.0});
  FillCircle(cr, cx, cy, look::kLampDomeRadius + 0.6, dome.get());
  cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
}

void PaintOutputMeter(cairo_t* cr, double value)
{
  const double width = kOutputMeter.frameWidth;
  const double height = kOutputMeter.frameHeight;
  const double px = look::kMeterPivotX;
  const double py = look::kMeterPivotY;
  const double radius = look::kMeterScaleRadius;
  // Maps 0 to 1 onto −47° to +47° around the pivot at (29, 38.5), near the bottom edge of the 58 ×
  // 40 face.
  auto angleOf = [](double v) { return -look::kMeterHalfSweep + 2.0 * look::kMeterHalfSweep * v; };
  auto arc = [&](double r, double from, double to)
  {
    cairo_new_path(cr);
    // Subtracting 90° turns angles measured from twelve o'clock into cairo's angles, which are
    // measured from the +x axis. For example, 0 becomes −137°.
    cairo_arc(cr, px, py, r, (angleOf(from) - 90.0) * M_PI / 180.0, (angleOf(to) - 90.0) * M_PI / 180.0);
  };

  // Face, with the shade of the bezel above it and darker corners.
  Pattern face = LinearGradient(0.0, 0.0, 0.0, height);
  AddStop(face.get(), 0.0, Hex(0xf5edd8));
  AddStop(face.get(), 1.0, Hex(0xdcd0b0));
  cairo_rectangle(cr, 0.0, 0.0, width, height);
  cairo_set_source(cr, face.get());
  cairo_fill(cr);
  // A radial gradient from radius 18 to about 41.8 around (29, 18) leaves the middle clear and
  // darkens toward the corners.
  Pattern corners = RadialGradient(px, height * 0.45, height * 0.45, width * 0.72);
  AddStop(corners.get(), 0.0, Hex(0x000000, 0.0));
  AddStop(corners.get(), 1.0, Hex(0x3a2a10, 0.28));
  cairo_rectangle(cr, 0.0, 0.0, width, height);
  cairo_set_source(cr, corners.get());
  cairo_fill(cr);
  Pattern topShade = LinearGradient(0.0, 0.0, 0.0, 5.0);
  AddStop(topShade.get(), 0.0, Hex(0x000000, 0.35));
  AddStop(topShade.get(), 1.0, Hex(0x000000, 0.0));
  cairo_rectangle(cr, 0.0, 0.0, width, 5.0);
  cairo_set_source(cr, topShade.get());
  cairo_fill(cr);

  // Scale: an arc in ten steps, longer marks at rest, half way and full; the top fifth is red.
  const qfdraw::Colour scaleInk = Hex(0x2b2720);
  arc(radius, 0.0, 0.8);
  SetColour(cr, scaleInk);
  cairo_set_line_width(cr, 0.7);
  cairo_stroke(cr);
  // The red arc, covering 0.8 to 1, sits 0.6 further out than the ink arc and is drawn thicker.
  arc(radius + 0.6, 0.8, 1.0);
  SetColour(cr, look::kLimitRed);
  cairo_set_line_width(cr, 1.9);
  cairo_stroke(cr);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
  // Draws 11 ticks at each tenth. The marks at 0, 0.5 and 1 are 4.5 long and the others 2.8. Ticks
  // 8 to 10 are red, matching the red arc.
  for (int step = 0; step <= 10; ++step)
  {
    const bool major = step == 0 || step == 5 || step == 10;
    double x0 = 0.0, y0 = 0.0, x1 = 0.0, y1 = 0.0;
    PolarPoint(px, py, angleOf(step / 10.0), radius - (major ? 4.5 : 2.8), x0, y0);
    PolarPoint(px, py, angleOf(step / 10.0), radius, x1, y1);
    cairo_move_to(cr, x0, y0);
    cairo_line_to(cr, x1, y1);
    SetColour(cr, step >= 8 ? look::kLimitRed : scaleInk);
    cairo_set_line_width(cr, major ? 1.0 : 0.7);
    cairo_stroke(cr);
  }

  // Needle with its shadow on the face.
  const double needleAngle = angleOf(std::clamp(value, 0.0, 1.0));
  double tipX = 0.0, tipY = 0.0, baseX = 0.0, baseY = 0.0;
  PolarPoint(px, py, needleAngle, radius + 2.5, tipX, tipY);
  PolarPoint(px, py, needleAngle, 4.0, baseX, baseY);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  // The needle's shadow is the same line moved 0.7 right and 1.1 down, in a translucent brown.
  cairo_move_to(cr, baseX + 0.7, baseY + 1.1);
  cairo_line_to(cr, tipX + 0.7, tipY + 1.1);
  SetColour(cr, Hex(0x3a2a10, 0.22));
  cairo_set_line_width(cr, 1.3);
  cairo_stroke(cr);
  cairo_move_to(cr, baseX, baseY);
  cairo_line_to(cr, tipX, tipY);
  SetColour(cr, Hex(0x17181a));
  cairo_set_line_width(cr, 0.9);
  cairo_stroke(cr);

  // Pivot housing over the needle's root.
  CastShadow(cr, px, py, 5.0, 0.8, 1.5, 0.45);
  Pattern pivot = LinearGradient(0.0, py - 5.0, 0.0, py + 5.0);
  AddStop(pivot.get(), 0.0, Hex(0x4a4e55));
  AddStop(pivot.get(), 1.0, Hex(0x141518));
  FillCircle(cr, px, py, 5.0, pivot.get());
  StrokeLitRim(cr, px, py, 5.0, 0.7, 0.35, 0.3);

  // Glass: a faint reflection over the upper half.
  Pattern glass = LinearGradient(0.0, 0.0, 0.0, height * 0.5);
  AddStop(glass.get(), 0.0, Hex(0xffffff, 0.16));
  AddStop(glass.get(), 1.0, Hex(0xffffff, 0.0));
  cairo_rectangle(cr, 0.0, 0.0, width, height * 0.5);
  cairo_set_source(cr, glass.get());
  cairo_fill(cr);
}

void MakeAdditive(cairo_surface_t* image)
{
  // The surface is flushed before its raw pixels are read and marked dirty after they are written,
  // so cairo and this loop see the same data.
  cairo_surface_flush(image);
  unsigned char* data = cairo_image_surface_get_data(image);
  const int width = cairo_image_surface_get_width(image);
  const int height = cairo_image_surface_get_height(image);
  const int stride = cairo_image_surface_get_stride(image);
  for (int y = 0; y < height; ++y)
  {
    // Rows are reached through the stride, since a row may be longer than width × 4 bytes.
    auto* row = reinterpret_cast<uint32_t*>(data + y * stride);
    for (int x = 0; x < width; ++x)
    {
      const uint32_t pixel = row[x];
      const uint32_t red = (pixel >> 16) & 0xFF;
      const uint32_t green = (pixel >> 8) & 0xFF;
      const uint32_t blue = pixel & 0xFF;
      // The image data is cairo's premultiplied ARGB32 in native 32-bit words with alpha in the
      // top byte. Setting alpha to the largest channel keeps every channel at or below alpha. For
      // example, a = 200 with r = 180, g = 40, b = 20 becomes a = 180, and pure black becomes
      // fully transparent.
      const uint32_t alpha = std::max({red, green, blue});
      row[x] = (alpha << 24) | (red << 16) | (green << 8) | blue;
    }
  }
  cairo_surface_mark_dirty(image);
}

} // namespace qfres
