// Painter of the background panel: the plate, the recesses the controls sit in, the two buttons, and (in
// the second frame) the labels.
#include "Bitmaps.h"
#include "Look.h"

#include <algorithm>
#include <cmath>

namespace qfres
{

using namespace qfdraw;

namespace
{

struct Rect
{
  double left;
  double top;
  double right;
  double bottom;
  double Width() const { return right - left; }
  double Height() const { return bottom - top; }
};

// Where the editor's press areas for the two buttons lie; both are drawn 18 units high so they line up.
constexpr Rect kLabelsButton{26.0, 103.0, 88.0, 121.0};
constexpr Rect kManualButton{186.0, 103.0, 244.0, 121.0};
constexpr double kHeaderBottom = 90.0;
// The footer stays plain at the right, where the editor draws its resize handle and scale badge.
constexpr double kFooterTop = 314.0;

TextStyle LabelStyle(FontSet& fonts)
{
  return TextStyle{fonts.Face("Roboto-Medium.ttf"), 7.5, 1.0};
}

// Paints in layers, and the order matters: the plate gradient over the whole frame, then
// translucent header and footer darkening over it, then the engraved lines, and the outer border
// last so that nothing covers it.
void PaintPlate(cairo_t* cr)
{
  const double width = kBackground.frameWidth;
  const double height = kBackground.frameHeight;
  Pattern plate = LinearGradient(0.0, 0.0, 0.0, height);
  AddStop(plate.get(), 0.0, look::kPanelTop);
  AddStop(plate.get(), 1.0, look::kPanelBottom);
  cairo_rectangle(cr, 0.0, 0.0, width, height);
  cairo_set_source(cr, plate.get());
  cairo_fill(cr);

  // Header strip, a step darker, ending in an engraved line.
  Pattern header = LinearGradient(0.0, 0.0, 0.0, kHeaderBottom);
  // Translucent black lets the plate gradient show through, so the header is only a step darker:
  // from 0.30 alpha at the top to 0.18 at row 90.
  AddStop(header.get(), 0.0, Hex(0x000000, 0.30));
  AddStop(header.get(), 1.0, Hex(0x000000, 0.18));
  cairo_rectangle(cr, 0.0, 0.0, width, kHeaderBottom);
  cairo_set_source(cr, header.get());
  cairo_fill(cr);
  // The engraved line is a 1-unit dark row at y 90 with a faint light row at y 91 under it.
  cairo_rectangle(cr, 0.0, kHeaderBottom, width, 1.0);
  SetColour(cr, Hex(0x000000, 0.45));
  cairo_fill(cr);
  cairo_rectangle(cr, 0.0, kHeaderBottom + 1.0, width, 1.0);
  SetColour(cr, Hex(0xffffff, 0.07));
  cairo_fill(cr);

  // Footer strip like the header, entered through the same engraved line.
  cairo_rectangle(cr, 0.0, kFooterTop, width, height - kFooterTop);
  // A flat 0.22 black from row 314 down to the frame's bottom edge.
  SetColour(cr, Hex(0x000000, 0.22));
  cairo_fill(cr);
  cairo_rectangle(cr, 0.0, kFooterTop, width, 1.0);
  SetColour(cr, Hex(0x000000, 0.45));
  cairo_fill(cr);
  cairo_rectangle(cr, 0.0, kFooterTop + 1.0, width, 1.0);
  SetColour(cr, Hex(0xffffff, 0.05));
  cairo_fill(cr);

  // Outer edge: a dark border with a thin highlight inside along the top.
  cairo_rectangle(cr, 0.5, 0.5, width - 1.0, height - 1.0);
  // The half-unit offsets put the 1-unit stroke exactly on the outermost row and column of pixels
  // instead of letting it straddle two.
  SetColour(cr, Hex(0x0b0c0e));
  cairo_set_line_width(cr, 1.0);
  cairo_stroke(cr);
  // A highlight one unit high at y 1, just inside the border and 2 units narrower than the frame.
  cairo_rectangle(cr, 1.0, 1.0, width - 2.0, 1.0);
  SetColour(cr, Hex(0xffffff, 0.10));
  cairo_fill(cr);
}

// Centres the mark and both words as one group. Worked example: total = 26 + 9 + firstWidth + 7 +
// secondWidth, and left = (frameWidth - total) / 2. Both words share a baseline at the header's
// middle (45) plus half the cap height, rounded to a whole unit; with a cap height of 13.6 that is
// 51.8, rounded to 52.
void PaintHeader(cairo_t* cr, FontSet& fonts)
{
  const TextStyle brand{fonts.Face("Roboto-Medium.ttf"), 19.0, 2.0};
  const TextStyle kind{fonts.Face("Roboto-Light.ttf"), 19.0, 2.0};
  const std::string first = "QUORVEX";
  const std::string second = "FILTER";
  const double gap = 7.0;
  const double markWidth = 26.0;
  const double markGap = 9.0;
  // Measured once here and reused to place the second word.
  const double firstWidth = TextWidth(cr, brand, first);
  const double total = markWidth + markGap + firstWidth + gap + TextWidth(cr, kind, second);
  const double left = (kBackground.frameWidth - total) / 2.0;
  const double baseline = std::round(kHeaderBottom / 2.0 + CapHeight(cr, brand) / 2.0);
  SetColour(cr, look::kAccent);
  // The mark takes up the markWidth slot counted in total, starting at left.
  StrokeFilterMark(cr, left, baseline, markWidth, 14.0, 1.6);
  const double textLeft = left + markWidth + markGap;
  SetColour(cr, Hex(0xeef0f3));
  DrawText(cr, brand, first, textLeft, baseline);
  SetColour(cr, Hex(0xb9bfc8));
  DrawText(cr, kind, second, textLeft + firstWidth + gap, baseline);
}

void PaintFooter(cairo_t* cr, FontSet& fonts)
{
  const TextStyle maker{fonts.Face("Roboto-Regular.ttf"), 7.0, 2.0};
  // The vertical middle of the footer strip; adding half the cap height centres the capitals on
  // it.
  const double middle = (kFooterTop + kBackground.frameHeight) / 2.0;
  SetColour(cr, look::kInkDim);
  DrawText(cr, maker, "KESTWINDE AUDIO", 16.0, middle + CapHeight(cr, maker) / 2.0);
}

// Draws a shadow, the raised face, a gradient edge stroke and an engraved caption. With an
// indicator, a dot sits at left + 9 and the caption moves right to clear it; the dot is lit, with
// a halo, only when indicatorLit is set.
void PaintButton(cairo_t* cr, FontSet& fonts, const Rect& button, const std::string& text, bool withIndicator,
                 bool indicatorLit)
{
  const double radius = 3.0;
  // Shadow below, the raised face, then its lit top edge and darker bottom edge.
  RoundedRectangle(cr, button.left, button.top + 1.0, button.Width(), button.Height(), radius);
  SetColour(cr, Hex(0x000000, 0.45));
  cairo_fill(cr);
  RoundedRectangle(cr, button.left, button.top, button.Width(), button.Height(), radius);
  Pattern face = LinearGradient(0.0, button.top, 0.0, button.bottom);
  AddStop(face.get(), 0.0, Hex(0x5a616c));
  AddStop(face.get(), 1.0, Hex(0x424852));
  cairo_set_source(cr, face.get());
  cairo_fill(cr);
  // Inset by half a unit, with the radius cut by 0.5, so that the 1-unit stroke lies inside the
  // face and follows its corners.
  RoundedRectangle(cr, button.left + 0.5, button.top + 0.5, button.Width() - 1.0, button.Height() - 1.0,
                   radius - 0.5);
  Pattern edge = LinearGradient(0.0, button.top, 0.0, button.bottom);
  AddStop(edge.get(), 0.0, Hex(0xffffff, 0.30));
  AddStop(edge.get(), 0.5, Hex(0xffffff, 0.04));
  AddStop(edge.get(), 1.0, Hex(0x000000, 0.35));
  cairo_set_source(cr, edge.get());
  cairo_set_line_width(cr, 1.0);
  cairo_stroke(cr);

  const TextStyle style{fonts.Face("Roboto-Medium.ttf"), 7.5, 1.0};
  const double middle = (button.top + button.bottom) / 2.0;
  // Centres the capitals vertically. For the labels button the middle is (103 + 121) / 2 = 112.
  const double baseline = middle + CapHeight(cr, style) / 2.0;
  double textCentre = (button.left + button.right) / 2.0;
  if (withIndicator)
  {
    const double dotX = button.left + 9.0;
    // The dot's dark rim has a radius of 2.3, so it spans left + 6.7 to left + 11.3; shifting the
    // centred caption right by 5 keeps it clear of the dot.
    textCentre += 5.0;
    // Clears any current point, so the arc does not begin with a line joined from it.
    cairo_new_path(cr);
    cairo_arc(cr, dotX, middle, 2.3, 0.0, 2.0 * M_PI);
    SetColour(cr, Hex(0x15171a));
    cairo_fill(cr);
    // The 1.7 lamp drawn over the 2.3 dark disk leaves a 0.6 rim around it.
    cairo_arc(cr, dotX, middle, 1.7, 0.0, 2.0 * M_PI);
    SetColour(cr, indicatorLit ? look::kAccent : Hex(0x3a3026));
    cairo_fill(cr);
    if (indicatorLit)
    {
      // Fades the accent colour from 0.45 alpha at radius 1 to transparent at 4.5, painted over
      // the lit dot.
      Pattern halo = RadialGradient(dotX, middle, 1.0, 4.5);
      AddStop(halo.get(), 0.0, WithAlpha(look::kAccent, 0.45));
      AddStop(halo.get(), 1.0, WithAlpha(look::kAccent, 0.0));
      cairo_arc(cr, dotX, middle, 4.5, 0.0, 2.0 * M_PI);
      cairo_set_source(cr, halo.get());
      cairo_fill(cr);
    }
  }
  // Text cut slightly into the face: a dark line under the light letters.
  SetColour(cr, Hex(0x000000, 0.35));
  // A dark copy one unit lower goes first; the light caption drawn over it covers everything but
  // that copy's bottom edge.
  DrawText(cr, style, text, textCentre, baseline + 1.0, Align::Centre);
  SetColour(cr, Hex(0xeef0f3));
  DrawText(cr, style, text, textCentre, baseline, Align::Centre);
}

// A recess cut into the plate: dark inside, its top edge in shade and its lower lip catching the light.
void PaintRecessEdge(cairo_t* cr, double top, double bottom)
{
  // Strokes the path the caller has left current, so each caller builds the outline just before
  // calling. The gradient runs from top to bottom: dark at the top, fading, then light at the
  // lower lip.
  Pattern lip = LinearGradient(0.0, top, 0.0, bottom);
  AddStop(lip.get(), 0.0, Hex(0x000000, 0.55));
  AddStop(lip.get(), 0.5, Hex(0x000000, 0.15));
  AddStop(lip.get(), 1.0, Hex(0xffffff, 0.16));
  cairo_set_source(cr, lip.get());
  cairo_set_line_width(cr, 1.0);
  cairo_stroke(cr);
}

// The window is the output meter's frame grown by 4 on every side; for a frame 100 wide it is 108
// wide, starting at x - 4.
void PaintMeterWindow(cairo_t* cr)
{
  const double left = kOutputMeter.x - 4.0;
  const double top = kOutputMeter.y - 4.0;
  const double width = kOutputMeter.frameWidth + 8.0;
  const double height = kOutputMeter.frameHeight + 8.0;
  RoundedRectangle(cr, left, top, width, height, 4.0);
  Pattern bezel = LinearGradient(0.0, top, 0.0, top + height);
  AddStop(bezel.get(), 0.0, Hex(0x0e0f12));
  AddStop(bezel.get(), 1.0, Hex(0x1f2227));
  cairo_set_source(cr, bezel.get());
  cairo_fill(cr);
  // Half a unit larger again, with radius 4.5, so the edge stroke sits just outside the dark fill;
  // this path is left current for PaintRecessEdge.
  RoundedRectangle(cr, left - 0.5, top - 0.5, width + 1.0, height + 1.0, 4.5);
  PaintRecessEdge(cr, top, top + height);
}

void PaintToggleSlot(cairo_t* cr)
{
  const double left = kLimitToggle.x;
  const double top = kLimitToggle.y;
  const double width = kLimitToggle.frameWidth;
  const double height = kLimitToggle.frameHeight;
  // A radius of half the height gives the slot fully round ends.
  RoundedRectangle(cr, left, top, width, height, height / 2.0);
  SetColour(cr, look::kRecess);
  cairo_fill(cr);
  RoundedRectangle(cr, left - 0.5, top - 0.5, width + 1.0, height + 1.0, height / 2.0 + 0.5);
  PaintRecessEdge(cr, top, top + height);
}

// Builds the lamp from the outside in, with each layer painted over the last. A shadow disk is
// dropped 0.8 down, then comes the metal ring shaded light to dark, then a dark gap at the dome
// radius + 0.7. The unlit dome is a radial gradient whose centre is offset up and to the left.
// Last comes a small elliptical reflection.
void PaintLampDome(cairo_t* cr)
{
  const double cx = look::kLampX;
  const double cy = look::kLampY;
  const double bezelRadius = look::kLampDomeRadius + 2.2;
  // Raised metal bezel ring around the dome.
  cairo_new_path(cr);
  cairo_arc(cr, cx, cy + 0.8, bezelRadius + 0.6, 0.0, 2.0 * M_PI);
  SetColour(cr, Hex(0x000000, 0.4));
  cairo_fill(cr);
  Pattern bezel = LinearGradient(0.0, cy - bezelRadius, 0.0, cy + bezelRadius);
  AddStop(bezel.get(), 0.0, Hex(0x9aa0a8));
  AddStop(bezel.get(), 1.0, Hex(0x3b3f46));
  cairo_arc(cr, cx, cy, bezelRadius, 0.0, 2.0 * M_PI);
  cairo_set_source(cr, bezel.get());
  cairo_fill(cr);
  cairo_arc(cr, cx, cy, look::kLampDomeRadius + 0.7, 0.0, 2.0 * M_PI);
  SetColour(cr, Hex(0x0d0e10));
  cairo_fill(cr);
  // Unlit red dome with a small reflection of the light above.
  Pattern dome = RadialGradient(cx - 1.0, cy - 1.5, 0.5, look::kLampDomeRadius + 0.5);
  AddStop(dome.get(), 0.0, Hex(0x6a1612));
  AddStop(dome.get(), 1.0, Hex(0x2a0605));
  cairo_arc(cr, cx, cy, look::kLampDomeRadius, 0.0, 2.0 * M_PI);
  cairo_set_source(cr, dome.get());
  cairo_fill(cr);
  // The arc is added under a translate and a 1 : 0.6 vertical scale, which gives an ellipse 1.8
  // wide and 1.08 high around (cx - 1.2, cy - 2.1). The path keeps that shape after restore, and
  // the colour is set afterwards.
  cairo_save(cr);
  cairo_translate(cr, cx - 1.2, cy - 2.1);
  cairo_scale(cr, 1.0, 0.6);
  cairo_arc(cr, 0.0, 0.0, 1.8, 0.0, 2.0 * M_PI);
  cairo_restore(cr);
  SetColour(cr, Hex(0xffffff, 0.35));
  cairo_fill(cr);
}

void PaintWell(cairo_t* cr, const look::Circle& well)
{
  cairo_new_path(cr);
  cairo_arc(cr, well.cx, well.cy, well.radius, 0.0, 2.0 * M_PI);
  Pattern inside = LinearGradient(0.0, well.cy - well.radius, 0.0, well.cy + well.radius);
  AddStop(inside.get(), 0.0, Hex(0x0c0d10));
  AddStop(inside.get(), 1.0, Hex(0x1e2126));
  cairo_set_source(cr, inside.get());
  cairo_fill(cr);
  cairo_arc(cr, well.cx, well.cy, well.radius + 0.5, 0.0, 2.0 * M_PI);
  PaintRecessEdge(cr, well.cy - well.radius, well.cy + well.radius);
}

// Strokes one radial mark along angle, from inner to outer units beyond the well's edge. The round
// line cap stays set on cr for every later stroke.
void PaintTick(cairo_t* cr, const look::Circle& well, double angle, double inner, double outer, double width)
{
  double x0 = 0.0, y0 = 0.0, x1 = 0.0, y1 = 0.0;
  PolarPoint(well.cx, well.cy, angle, well.radius + inner, x0, y0);
  PolarPoint(well.cx, well.cy, angle, well.radius + outer, x1, y1);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  cairo_move_to(cr, x0, y0);
  cairo_line_to(cr, x1, y1);
  cairo_set_line_width(cr, width);
  cairo_stroke(cr);
}

// Eleven marks over the knob's travel; the ends and the middle are longer.
void PaintValueScale(cairo_t* cr, const look::Circle& well)
{
  SetColour(cr, look::kInkDim);
  // Steps 0 to 10 inclusive give eleven angles spaced evenly from kSweepStart to kSweepEnd; step 5
  // lands halfway. Major marks reach 7 units out at width 1.2, minor ones 5.5 at width 0.9.
  for (int step = 0; step <= 10; ++step)
  {
    const double angle = look::kSweepStart + (look::kSweepEnd - look::kSweepStart) * step / 10.0;
    const bool major = step == 0 || step == 5 || step == 10;
    PaintTick(cr, well, angle, 3.0, major ? 7.0 : 5.5, major ? 1.2 : 0.9);
  }
}

// One full-length, brighter mark at each angle in kShapeAngles.
void PaintShapeScale(cairo_t* cr, const look::Circle& well)
{
  SetColour(cr, look::kInk);
  for (double angle : look::kShapeAngles)
    PaintTick(cr, well, angle, 3.0, 7.0, 1.4);
}

// Draws the two knob titles centred under their wells at baseline 227, the shape names, and LIMIT
// to the left of the toggle. All of them use the shared label style and ink.
void PaintLabels(cairo_t* cr, FontSet& fonts)
{
  const TextStyle style = LabelStyle(fonts);
  const double capHeight = CapHeight(cr, style);
  SetColour(cr, look::kInk);

  const double titleBaseline = 227.0;
  DrawText(cr, style, "CUTOFF", look::kCutoffWell.cx, titleBaseline, Align::Centre);
  DrawText(cr, style, "RESONANCE", look::kResonanceWell.cx, titleBaseline, Align::Centre);

  // Shape names beside the three pointer positions, each placed away from the knob along its direction.
  const char* shapeNames[3] = {"LOW PASS", "BP WIDE", "BP NARROW"};
  // Pairs shapeNames[i] with kShapeAngles[i] by index.
  for (int i = 0; i < 3; ++i)
  {
    const double angle = look::kShapeAngles[i];
    double x = 0.0, y = 0.0;
    // The anchor lies 10 units beyond the shape well's edge, along the pointer's angle.
    PolarPoint(look::kShapeWell.cx, look::kShapeWell.cy, angle, look::kShapeWell.radius + 10.0, x, y);
    const double upward = std::cos(angle * M_PI / 180.0);
    // Names are right-aligned so that they end at the anchor. Worked example: upward = 1 gives
    // -0.05 cap height, so the text sits just above the anchor; 0 gives +0.5, so the capitals are
    // centred on it; -1 gives +1.05, so the text hangs below it.
    DrawText(cr, style, shapeNames[i], x, y + capHeight * (0.5 - 0.55 * upward), Align::Right);
  }

  const double toggleMiddle = kLimitToggle.y + kLimitToggle.frameHeight / 2.0;
  // Right-aligned to end 6 units left of the toggle, with its capitals centred on the toggle's
  // middle.
  DrawText(cr, style, "LIMIT", kLimitToggle.x - 6.0, toggleMiddle + capHeight / 2.0, Align::Right);
}

} // namespace

// The plate goes first because every later layer paints over it, and the wells go before their
// scales. withLabels both lights the labels button's dot and adds the labels, so the two frames
// differ in just those two ways.
void PaintPanel(cairo_t* cr, FontSet& fonts, bool withLabels)
{
  PaintPlate(cr);
  PaintHeader(cr, fonts);
  PaintFooter(cr, fonts);
  PaintButton(cr, fonts, kLabelsButton, "LABELS", true, withLabels);
  PaintButton(cr, fonts, kManualButton, "MANUAL", false, false);
  PaintMeterWindow(cr);
  PaintToggleSlot(cr);
  PaintLampDome(cr);
  PaintWell(cr, look::kShapeWell);
  PaintWell(cr, look::kCutoffWell);
  PaintWell(cr, look::kResonanceWell);
  PaintShapeScale(cr, look::kShapeWell);
  PaintValueScale(cr, look::kCutoffWell);
  PaintValueScale(cr, look::kResonanceWell);
  if (withLabels) PaintLabels(cr, fonts);
}

} // namespace qfres
