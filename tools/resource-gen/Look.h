// Colours and shared geometry of the editor's look. Light falls from the top everywhere: raised parts are
// lighter above and cast their shadow downwards, recesses are shaded at their top edge and lit at the bottom.
#pragma once

#include "Bitmaps.h"
#include "Drawing.h"

namespace qfres::look
{

using qfdraw::Hex;

// Panel
inline const qfdraw::Colour kPanelTop = Hex(0x3b414b);
inline const qfdraw::Colour kPanelBottom = Hex(0x24282f);
inline const qfdraw::Colour kRecess = Hex(0x121417);
inline const qfdraw::Colour kInk = Hex(0xd9dde3);      // labels
inline const qfdraw::Colour kInkDim = Hex(0x8c939e);   // maker name, scale ticks
inline const qfdraw::Colour kAccent = Hex(0xffa53a);   // pointers, lit indicator
inline const qfdraw::Colour kLimitRed = Hex(0xe2332b); // meter's top zone

// Knob travel of the continuous knobs, clockwise from twelve o'clock.
inline constexpr double kSweepStart = -135.0;
inline constexpr double kSweepEnd = 135.0;
// Pointer angles of the shape knob's three positions.
inline constexpr double kShapeAngles[3] = {-150.0, -90.0, -30.0};

struct Circle
{
  double cx;
  double cy;
  double radius;
};

constexpr Circle WellOf(const BitmapLayout& knob, double radius)
{
  return Circle{knob.x + knob.frameWidth / 2.0, knob.y + knob.frameHeight / 2.0, radius};
}

// The recess each knob sits in, on the panel.
inline constexpr Circle kShapeWell = WellOf(kShapeKnob, 25.0);
inline constexpr Circle kCutoffWell = WellOf(kCutoffKnob, 29.0);
inline constexpr Circle kResonanceWell = WellOf(kResonanceKnob, 26.0);

// The unlit lamp under the glow.
inline constexpr double kLampX = kLimitGlow.x + kLimitGlow.frameWidth / 2.0;
inline constexpr double kLampY = kLimitGlow.y + kLimitGlow.frameHeight / 2.0;
inline constexpr double kLampDomeRadius = 4.5;

// Needle meter face, in frame units.
inline constexpr double kMeterPivotX = kOutputMeter.frameWidth / 2.0;
inline constexpr double kMeterPivotY = 38.5;
inline constexpr double kMeterScaleRadius = 27.0;
inline constexpr double kMeterHalfSweep = 47.0;

} // namespace qfres::look
