#pragma once

// The framework's bitmap controls: a knob, a switch and a slider drawn from frames of a bitmap.

#include "igraphics/IControl.h"

namespace iplug
{
namespace igraphics
{
// A knob drawn from a strip of frames, one per position. Its rectangle is one frame at (x, y).
class IBKnobControl : public IKnobControlBase, public IBitmapBase
{
public:
  IBKnobControl(float x, float y, const IBitmap& bitmap, int paramIdx = kNoParameter,
                EDirection direction = EDirection::Vertical, double gearing = DEFAULT_GEARING);
  IBKnobControl(const IRECT& bounds, const IBitmap& bitmap, int paramIdx = kNoParameter,
                EDirection direction = EDirection::Vertical, double gearing = DEFAULT_GEARING);

  void Draw(IGraphics& g) override { DrawBitmap(g); }
};

// A switch drawn from a strip of frames, one per state. Its rectangle is one frame at (x, y).
class IBSwitchControl : public ISwitchControlBase, public IBitmapBase
{
public:
  IBSwitchControl(float x, float y, const IBitmap& bitmap, int paramIdx = kNoParameter);
  IBSwitchControl(const IRECT& bounds, const IBitmap& bitmap, int paramIdx = kNoParameter);

  void Draw(IGraphics& g) override { DrawBitmap(g); }
};

// A slider: a track bitmap and a handle bitmap that travels along it. Vertical: (x, y, x + handle bitmap
// width, y + track length); horizontal: (x, y, x + track length, y + handle bitmap height), with the whole
// bitmap's width and height. The handle drawn is one frame. Value 0 puts the handle at the bottom (left), 1
// at the top (right).
class IBSliderControl : public ISliderControlBase, public IBitmapBase
{
public:
  IBSliderControl(float x, float y, float trackLength, const IBitmap& handleBitmap,
                  const IBitmap& trackBitmap, int paramIdx = kNoParameter,
                  EDirection direction = EDirection::Vertical, double gearing = DEFAULT_GEARING);

  // The track centred in the rectangle, then the handle (frame 1) at its place for the value.
  void Draw(IGraphics& g) override;
  // The handle's rectangle for a value (the control's own value when value is negative).
  IRECT GetHandleBounds(double value = -1.0) const;

protected:
  IBitmap mTrackBitmap;
};
} // namespace igraphics
} // namespace iplug
