// The editor's bitmaps: names, frame counts, frame sizes and places in editor units, and their painters.
#pragma once

#include "Drawing.h"

#include <array>
#include <string>

namespace qfres
{

struct BitmapLayout
{
  const char* name; // file name without ".png"
  int frames;       // stacked vertically
  int frameWidth;
  int frameHeight;
  int x; // top-left corner on the editor
  int y;
};

inline constexpr BitmapLayout kBackground{"bg", 2, 274, 350, 0, 0};
inline constexpr BitmapLayout kShapeKnob{"knob-3way-stack", 3, 54, 54, 53, 240};
inline constexpr BitmapLayout kCutoffKnob{"big-knob-stack", 136, 60, 60, 121, 237};
inline constexpr BitmapLayout kResonanceKnob{"knob-cap-stack", 136, 54, 54, 195, 240};
inline constexpr BitmapLayout kLimitToggle{"toggle-big-h", 2, 22, 14, 176, 188};
inline constexpr BitmapLayout kLimitGlow{"glow_r", 1, 28, 28, 198, 179};
inline constexpr BitmapLayout kOutputMeter{"small-VU", 87, 58, 40, 108, 133};

inline constexpr std::array<BitmapLayout, 7> kAllBitmaps{
    kBackground, kShapeKnob, kCutoffKnob, kResonanceKnob, kLimitToggle, kLimitGlow, kOutputMeter};

// "name.png" at scale 1, "name@2x.png" at scale 2.
std::string BitmapFileName(const BitmapLayout& layout, int scale);

// Each painter draws one frame in editor units, with (0, 0) at the frame's top-left corner.
void PaintPanel(cairo_t* cr, qfdraw::FontSet& fonts, bool withLabels);
void PaintShapeKnob(cairo_t* cr, int position);
void PaintCutoffKnob(cairo_t* cr, double value);
void PaintResonanceKnob(cairo_t* cr, double value);
void PaintLimitToggle(cairo_t* cr, bool on);
void PaintLimitGlow(cairo_t* cr);
void PaintOutputMeter(cairo_t* cr, double value);

// Draws every frame of one bitmap at the given scale into a new image of the stacked frames.
qfdraw::Surface RenderBitmap(const BitmapLayout& layout, int scale, qfdraw::FontSet& fonts);

// Makes alpha equal to the brightest colour channel, so that the picture adds light and nothing else.
void MakeAdditive(cairo_surface_t* image);

} // namespace qfres
