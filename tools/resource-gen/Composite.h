// Puts the editor together from the generated bitmaps, as the editor shows it at given control values.
#pragma once

#include "Drawing.h"

#include <string>

namespace qfres
{

struct EditorState
{
  int scale = 1;           // 1 uses the plain bitmaps, 2 the "@2x" ones
  bool labels = false;     // background frame
  int shape = 0;           // 0 low pass, 1 band pass wide, 2 band pass narrow
  double cutoff = 1.0;     // normalised knob positions, 0 to 1
  double resonance = 0.59; // the default 0.35 on the knob's square-law curve
  bool limit = true;
  double lamp = 0.0;  // glow weight, 0 to 1
  double meter = 0.0; // needle value, 0 to 1
};

// Frame picked for a normalised value: knobs round to the nearest frame, the needle truncates.
int KnobFrame(int frames, double value);
int NeedleFrame(int frames, double value);

// Throws std::runtime_error when a bitmap is missing or has the wrong size.
qfdraw::Surface ComposeEditor(const std::string& resourceDir, const EditorState& state);

} // namespace qfres
