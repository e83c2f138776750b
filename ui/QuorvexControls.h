#pragma once

// The editor's meter lamp, output needle and manual hotspot. The lamp and the needle are fed by the
// plug-in's idle handler through SetDisplayValue and take no pointer events; the hotspot runs its action on
// every press.

#include <functional>

#include "igraphics/IControl.h"

// The limiter lamp: the glow picture added onto the editor with its value as the weight.
class QuorvexLEDControl : public iplug::igraphics::IControl
{
public:
  QuorvexLEDControl(float x, float y, const iplug::igraphics::IBitmap& bitmap);
  ~QuorvexLEDControl() override;

  void Draw(iplug::igraphics::IGraphics& g) override;

  // Clamps to 0 to 1 and marks for redraw, on every call, without sending anything.
  void SetDisplayValue(double value);
  double GetDisplayValue() const { return mDisplayValue; }

protected:
  iplug::igraphics::IBitmap mBitmap;
  double mDisplayValue = 0.0;
};

// The output needle: one frame of the needle strip, picked by the value.
class QuorvexNeedleControl : public iplug::igraphics::IControl
{
public:
  QuorvexNeedleControl(float x, float y, const iplug::igraphics::IBitmap& bitmap);
  ~QuorvexNeedleControl() override;

  void Draw(iplug::igraphics::IGraphics& g) override;

  // Clamps to 0 to 1 and marks for redraw, on every call, without sending anything.
  void SetDisplayValue(double value);
  double GetDisplayValue() const { return mDisplayValue; }

protected:
  iplug::igraphics::IBitmap mBitmap;
  double mDisplayValue = 0.0;
};

// An invisible area that runs its action when pressed, whatever the button or modifier keys.
class QuorvexManualHotspotControl : public iplug::igraphics::IControl
{
public:
  QuorvexManualHotspotControl(const iplug::igraphics::IRECT& bounds, std::function<void()> onClick);
  ~QuorvexManualHotspotControl() override;

  void OnMouseDown(float x, float y, const iplug::igraphics::IMouseMod& mod) override;
  void Draw(iplug::igraphics::IGraphics& g) override;

protected:
  std::function<void()> mOnClick;
};
