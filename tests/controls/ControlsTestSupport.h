/*
 * Gives the control tests a plug-in side and an editor side that only record. TestDelegate appends
 * every Begin, Value and End the editor sends to its events list, and it also applies each sent
 * value to its own parameter, so later reads see the edit. RecordingGraphics appends one DrawCall
 * per drawing primitive and one entry per cursor request, and passes only bitmap draws and cursor
 * changes on to IGraphics. StackedBitmap registers a cairo-made PNG under a name derived from its
 * sizes before the editor loads it. PointerDriver then feeds press, drag and release events
 * through the editor's own entry points.
 */
#pragma once

// What the editor's control tests share: a delegate with the plug-in's five parameters that records what
// the editor sends, an editor that records its drawing calls and cursor changes, and small PNG bitmaps made
// in memory and registered as embedded resources.

#include <cairo.h>

#include <algorithm>
#include <cstdint>
#include <ostream>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "igraphics/IGraphics.h"
#include "igraphics/IGraphicsEditorDelegate.h"
#include "iplug/IParam.h"
#include "iplug/IPlugPaths.h"

namespace controls_test
{
using namespace iplug::igraphics;

// Indices into TestDelegate's parameter array, and kNumParams is their count of five; GetParam
// uses it as the exclusive upper bound.
enum EParams
{
  kLabels = 0,
  kShape,
  kCutoff,
  kResonance,
  kLimit,
  kNumParams
};

// One thing the editor told the plug-in.
struct HostEvent
{
  enum Kind
  {
    Begin,
    Value,
    End
  };
  Kind kind;
  int param;
  double value;

  // Values are compared exactly with ==, so an expected Value must match the sent double bit for
  // bit; Begin and End always carry 0.0, so for them only kind and param decide.
  bool operator==(const HostEvent& o) const { return kind == o.kind && param == o.param && value == o.value; }
};

// Fills value with 0.0 so that a Begin built here equals a recorded Begin, which the delegate
// builds the same way.
inline HostEvent Begin(int param)
{
  return {HostEvent::Begin, param, 0.0};
}
inline HostEvent Value(int param, double value)
{
  return {HostEvent::Value, param, value};
}
inline HostEvent End(int param)
{
  return {HostEvent::End, param, 0.0};
}

// Lets gtest print events in failure messages, for example Value(1, 0.500000) using
// std::to_string's six decimals, while Begin and End print only the index; kinds is indexed by the
// enum, so its order must follow Kind.
inline std::ostream& operator<<(std::ostream& os, const HostEvent& e)
{
  const char* kinds[] = {"Begin", "Value", "End"};
  return os << kinds[e.kind] << "(" << e.param
            << (e.kind == HostEvent::Value ? ", " + std::to_string(e.value) : "") << ")";
}

// The plug-in's five parameters, declared as the plug-in declares them; user edits are recorded and set.
class TestDelegate : public IGEditorDelegate
{
public:
  // Each slot gets its own IParam before Init runs on it. kShape is an enum of items 0 to 2, so
  // its normalised values are 0, 0.5 and 1. The power curves make the normalised values differ
  // from the plain ones: resonance's default of 0.35 with a curve of 2.0 normalises to its square
  // root, about 0.59.
  TestDelegate()
  {
    using iplug::IParam;
    for (auto& p : mParams)
      p = std::make_unique<IParam>();
    mParams[kLabels]->InitBool("labels", false, "", IParam::kFlagCannotAutomate, "", "off", "on");
    mParams[kShape]->InitEnum("filter shape", 0, 3, "", 0, "");
    mParams[kShape]->SetDisplayText(0, "low pass");
    mParams[kShape]->SetDisplayText(1, "band pass wide");
    mParams[kShape]->SetDisplayText(2, "band pass narrow");
    mParams[kCutoff]->InitDouble("cutoff frequency", 18000.0, 10.0, 18000.0, 1.0, "Hz", 0, "",
                                 IParam::ShapePowCurve(2.5), IParam::kUnitCustom);
    mParams[kResonance]->InitDouble("resonance", 0.35, 0.0, 1.0, 0.01, "", 0, "", IParam::ShapePowCurve(2.0),
                                    IParam::kUnitCustom);
    mParams[kLimit]->InitBool("brickwall limit", true, "", 0, "", "off", "on");
  }

  // An index outside 0..4, negative ones included, gives nullptr instead of reading past mParams.
  iplug::IParam* GetParam(int paramIdx) override
  {
    return paramIdx >= 0 && paramIdx < kNumParams ? mParams[paramIdx].get() : nullptr;
  }
  const iplug::IParam* GetParam(int paramIdx) const override
  {
    return paramIdx >= 0 && paramIdx < kNumParams ? mParams[paramIdx].get() : nullptr;
  }
  int NParams() const override { return kNumParams; }

  void BeginInformHostOfParamChangeFromUI(int paramIdx) override { events.push_back(Begin(paramIdx)); }
  // Records the event first and then applies it, so a test that reads the parameter after a
  // gesture sees the last value sent; an index with no parameter is still recorded.
  void SendParameterValueFromUI(int paramIdx, double normalizedValue) override
  {
    events.push_back(Value(paramIdx, normalizedValue));
    if (iplug::IParam* p = GetParam(paramIdx)) p->SetNormalized(normalizedValue);
  }
  void EndInformHostOfParamChangeFromUI(int paramIdx) override { events.push_back(End(paramIdx)); }

  // The values sent, in order, without the gestures.
  std::vector<double> SentValues() const
  {
    std::vector<double> values;
    for (const HostEvent& e : events)
    {
      if (e.kind == HostEvent::Value) values.push_back(e.value);
    }
    return values;
  }

  // Public so that tests can read it and clear it between steps; otherwise it grows for the
  // delegate's whole life.
  std::vector<HostEvent> events;

private:
  // Owned here with one entry per EParams index, and it lives as long as the delegate.
  std::unique_ptr<iplug::IParam> mParams[kNumParams];
};

// One drawing call.
struct DrawCall
{
  // Name of the overridden method that made the record, which Calls matches exactly.
  std::string op;
  // Left empty for circles, triangles and lines, whose geometry goes in coords instead.
  IRECT rect;
  IColor color;
  // Set only for DrawBitmap, and it holds the frame number the caller passed.
  int frame = 0;
  std::string bitmap;
  // False when the caller passed a null blend; then blend and weight keep the defaults below.
  bool hasBlend = false;
  EBlend blend = EBlend::Default;
  float weight = 1.f;
  float radius = 0.f;
  float thickness = 0.f;
  // Circle centre in [0] and [1], line ends in [0] to [3], triangle corners in [0] to [5] as x, y
  // pairs.
  float coords[6] = {};
  std::string text;
  IText style;
};

// An editor without a window that records its drawing calls and cursor changes.
class RecordingGraphics : public IGraphics
{
public:
  // scale is the draw scale the editor opens at; the corner tests open at scales from 0.5 to 4.
  RecordingGraphics(IGEditorDelegate& dlg, int w, int h, float scale = 1.f) : IGraphics(dlg, w, h, 18, scale)
  {
  }

  // Records the call and then lets the base class draw the bitmap as well; the other primitives
  // below are only recorded.
  void DrawBitmap(const IBitmap& bitmap, const IRECT& bounds, int frame, const IBlend* blend) override
  {
    DrawCall c = Call("DrawBitmap", bounds, blend);
    c.frame = frame;
    c.bitmap = bitmap.GetResourceName();
    calls.push_back(c);
    IGraphics::DrawBitmap(bitmap, bounds, frame, blend);
  }
  void FillRect(const IColor& color, const IRECT& bounds, const IBlend* blend) override
  {
    calls.push_back(Call("FillRect", bounds, blend, color));
  }
  void DrawRect(const IColor& color, const IRECT& bounds, const IBlend* blend, float thickness) override
  {
    DrawCall c = Call("DrawRect", bounds, blend, color);
    c.thickness = thickness;
    calls.push_back(c);
  }
  void FillRoundRect(const IColor& color, const IRECT& bounds, float radius, const IBlend* blend) override
  {
    DrawCall c = Call("FillRoundRect", bounds, blend, color);
    c.radius = radius;
    calls.push_back(c);
  }
  void DrawRoundRect(const IColor& color, const IRECT& bounds, float radius, const IBlend* blend,
                     float thickness) override
  {
    DrawCall c = Call("DrawRoundRect", bounds, blend, color);
    c.radius = radius;
    c.thickness = thickness;
    calls.push_back(c);
  }
  // Records the centre in coords and the radius; the rect stays empty.
  void FillCircle(const IColor& color, float cx, float cy, float r, const IBlend* blend) override
  {
    DrawCall c = Call("FillCircle", IRECT(), blend, color);
    c.coords[0] = cx;
    c.coords[1] = cy;
    c.radius = r;
    calls.push_back(c);
  }
  void FillTriangle(const IColor& color, float x1, float y1, float x2, float y2, float x3, float y3,
                    const IBlend* blend) override
  {
    DrawCall c = Call("FillTriangle", IRECT(), blend, color);
    const float xy[6] = {x1, y1, x2, y2, x3, y3};
    std::copy(xy, xy + 6, c.coords);
    calls.push_back(c);
  }
  void DrawLine(const IColor& color, float x1, float y1, float x2, float y2, const IBlend* blend,
                float thickness) override
  {
    DrawCall c = Call("DrawLine", IRECT(), blend, color);
    const float xy[4] = {x1, y1, x2, y2};
    std::copy(xy, xy + 4, c.coords);
    c.thickness = thickness;
    calls.push_back(c);
  }
  // A null string is recorded as empty text, and the colour is taken from the style's foreground
  // colour.
  void DrawText(const IText& text, const char* str, const IRECT& bounds, const IBlend* blend) override
  {
    DrawCall c = Call("DrawText", bounds, blend, text.mFGColor);
    c.text = str ? str : "";
    c.style = text;
    calls.push_back(c);
  }
  // Records every request, even one for the cursor already set, and then lets the base class
  // change it; tests compare the whole list to show that a cursor was set only once.
  ECursor SetMouseCursor(ECursor cursor) override
  {
    cursorCalls.push_back(cursor);
    return IGraphics::SetMouseCursor(cursor);
  }

  // The calls of the given kind, in order.
  std::vector<DrawCall> Calls(const std::string& op) const
  {
    std::vector<DrawCall> found;
    for (const DrawCall& c : calls)
    {
      if (c.op == op) found.push_back(c);
    }
    return found;
  }

  // Grows until a test clears it, so clear it before the draw you want to inspect.
  std::vector<DrawCall> calls;
  std::vector<ECursor> cursorCalls;

private:
  // Fills the fields every primitive shares; DrawBitmap gets the default IColor because a bitmap
  // draw has no colour.
  static DrawCall Call(const char* op, const IRECT& rect, const IBlend* blend, IColor color = IColor())
  {
    DrawCall c;
    c.op = op;
    c.rect = rect;
    c.color = color;
    c.hasBlend = blend != nullptr;
    if (blend)
    {
      c.blend = blend->mMethod;
      c.weight = blend->mWeight;
    }
    return c;
  }
};

// A w x h PNG (pixels = editor units at scale 1) registered under name as an embedded resource.
inline void RegisterTestPNG(const std::string& name, int w, int h)
{
  // Holds the name and the bytes that the registered entry points into, so all three must outlive
  // the registration.
  struct Resource
  {
    std::string name;
    std::vector<uint8_t> data;
    iplug::EmbeddedResource entry;
  };
  // The registry keeps the entries by reference for the life of the program.
  static std::deque<Resource> resources;

  // Paints the whole w x h surface one opaque colour; only the image's size is checked against.
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
  cairo_t* cr = cairo_create(surface);
  cairo_set_source_rgba(cr, 0.2, 0.6, 0.9, 1.0);
  cairo_paint(cr);
  cairo_destroy(cr);
  // A deque does not move its existing elements on emplace_back, so the c_str() and data()
  // pointers handed over in earlier registrations stay valid.
  Resource& r = resources.emplace_back();
  r.name = name;
  // Cairo hands the encoded PNG over in chunks; the lambda appends each chunk to r.data and
  // reports success so that writing goes on to the end.
  cairo_surface_write_to_png_stream(
      surface,
      [](void* closure, const unsigned char* data, unsigned int length)
      {
        auto* bytes = static_cast<std::vector<uint8_t>*>(closure);
        bytes->insert(bytes->end(), data, data + length);
        return CAIRO_STATUS_SUCCESS;
      },
      &r.data);
  cairo_surface_destroy(surface);
  // Built only once the PNG is complete, because data() can change while the vector grows.
  r.entry = iplug::EmbeddedResource{r.name.c_str(), r.data.data(), r.data.size()};
  iplug::RegisterEmbeddedResources(&r.entry, 1);
}

// A bitmap of frames stacked vertically, each frameW x frameH, loaded by the editor.
inline IBitmap StackedBitmap(IGraphics& g, int frameW, int frameH, int frames)
{
  // The name carries all three sizes, so 40, 40 and 3 give test-40x40-3.png backed by a 40 x 120
  // image; a second request with the same sizes finds that resource and registers nothing.
  const std::string name =
      "test-" + std::to_string(frameW) + "x" + std::to_string(frameH) + "-" + std::to_string(frames) + ".png";
  if (!iplug::FindEmbeddedResource(name.c_str())) RegisterTestPNG(name, frameW, frameH * frames);
  return g.LoadBitmap(name.c_str(), frames, false, 0);
}

// Defaults to a plain left press; dX and dY matter only to drag events.
inline IMouseInfo Pointer(float x, float y, IMouseMod mod = IMouseMod(true), float dX = 0.f, float dY = 0.f)
{
  IMouseInfo info;
  info.x = x;
  info.y = y;
  info.dX = dX;
  info.dY = dY;
  info.ms = mod;
  return info;
}

// Modifier sets of a left-button event.
inline IMouseMod Left()
{
  return IMouseMod(true);
}
// IMouseMod's arguments are left, right, shift and ctrl in that order, so this sets the left
// button and shift.
inline IMouseMod LeftShift()
{
  return IMouseMod(true, false, true);
}
inline IMouseMod LeftCtrl()
{
  return IMouseMod(true, false, false, true);
}
// Right button only, with no left button set.
inline IMouseMod RightButton()
{
  return IMouseMod(false, true);
}

// A press, moves by the given steps and a release, through the editor's entry points.
struct PointerDriver
{
  IGraphics& g;
  float x;
  float y;

  // The braces wrap the single IMouseInfo in the list of events that the editor's entry point
  // takes.
  void Press(IMouseMod mod = Left()) { g.OnMouseDown({Pointer(x, y, mod)}); }
  void Move(float dX, float dY, IMouseMod mod = Left())
  {
    x += dX;
    y += dY;
    g.OnMouseDrag({Pointer(x, y, mod, dX, dY)});
  }
  void Release(IMouseMod mod = Left()) { g.OnMouseUp({Pointer(x, y, mod)}); }
};
} // namespace controls_test
