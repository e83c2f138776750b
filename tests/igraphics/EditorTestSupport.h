// Support for tests of the editor layer without a display: a plug-in stand-in with parameters that records
// what the editor sends, a control that records its handlers, and pictures made in memory.
#pragma once

#include "igraphics/IControl.h"
#include "igraphics/IGraphics.h"
#include "igraphics/IGraphicsEditorDelegate.h"
#include "iplug/IParam.h"
#include "iplug/IPlugPaths.h"

#include <cairo.h>

#include <memory>
#include <string>
#include <vector>

namespace editor_test
{
using namespace iplug;
using namespace iplug::igraphics;

enum TestParam
{
  kSwitch = 0,
  kList,
  kFrequency,
  kNumTestParams
};

// One call the editor made into the plug-in.
struct DelegateCall
{
  std::string what; // "begin", "value", "end"
  int paramIdx;
  double value;
  bool operator==(const DelegateCall& o) const
  {
    return what == o.what && paramIdx == o.paramIdx && value == o.value;
  }
};

class TestDelegate : public IGEditorDelegate
{
public:
  TestDelegate()
  {
    mParams.emplace_back(new IParam());
    mParams.back()->InitBool("switch", false, "", 0, "", "off", "on");
    mParams.emplace_back(new IParam());
    mParams.back()->InitEnum("list", 0, 3, "", 0, "");
    mParams.back()->SetDisplayText(0, "first");
    mParams.back()->SetDisplayText(1, "second");
    mParams.back()->SetDisplayText(2, "third");
    mParams.emplace_back(new IParam());
    mParams.back()->InitDouble("frequency", 1000.0, 10.0, 18000.0, 1.0, "Hz", 0, "",
                               IParam::ShapePowCurve(2.5));
  }

  IParam* GetParam(int i) override
  {
    return i >= 0 && i < NParams() ? mParams[static_cast<size_t>(i)].get() : nullptr;
  }
  const IParam* GetParam(int i) const override
  {
    return i >= 0 && i < NParams() ? mParams[static_cast<size_t>(i)].get() : nullptr;
  }
  int NParams() const override { return static_cast<int>(mParams.size()); }

  void BeginInformHostOfParamChangeFromUI(int p) override { calls.push_back({"begin", p, 0.0}); }
  void SendParameterValueFromUI(int p, double v) override
  {
    calls.push_back({"value", p, v});
    GetParam(p)->SetNormalized(v);
  }
  void EndInformHostOfParamChangeFromUI(int p) override { calls.push_back({"end", p, 0.0}); }
  bool EditorResizeFromUI(int w, int h) override
  {
    resizeRequests.emplace_back(w, h);
    return acceptResize;
  }

  std::vector<DelegateCall> calls;
  std::vector<std::pair<int, int>> resizeRequests;
  bool acceptResize = true;

private:
  std::vector<std::unique_ptr<IParam>> mParams;
};

// A control that records the handlers the editor calls, in order.
class ProbeControl : public IControl
{
public:
  explicit ProbeControl(const IRECT& r, int paramIdx = kNoParameter, std::vector<std::string>* log = nullptr,
                        const char* name = "probe")
      : IControl(r, paramIdx), mLog(log), mName(name)
  {
  }
  void OnMouseDown(float, float, const IMouseMod& mod) override { Note(mod.R ? "down-right" : "down"); }
  void OnMouseUp(float, float, const IMouseMod&) override { Note("up"); }
  void OnMouseDrag(float, float, float dX, float dY, const IMouseMod&) override
  {
    Note("drag " + std::to_string(static_cast<int>(dX)) + "," + std::to_string(static_cast<int>(dY)));
  }
  void OnMouseDblClick(float, float, const IMouseMod&) override { Note("dblclick"); }
  void OnMouseWheel(float, float, const IMouseMod&, float d) override
  {
    Note("wheel " + std::to_string(static_cast<int>(d)));
  }
  void OnMouseOver(float x, float y, const IMouseMod& mod) override
  {
    Note("over");
    IControl::OnMouseOver(x, y, mod);
  }
  void OnMouseOut() override
  {
    Note("out");
    IControl::OnMouseOut();
  }
  void OnResize() override { Note("resize"); }
  void OnRescale() override { Note("rescale"); }
  void Draw(IGraphics& g) override
  {
    ++draws;
    if (fill.A > 0) g.FillRect(fill, drawArea.HasArea() ? drawArea : GetRECT());
  }

  int draws = 0;
  IColor fill = COLOR_TRANSPARENT;
  IRECT drawArea; // where Draw paints; the control's rectangle when empty

private:
  void Note(const std::string& what)
  {
    if (mLog) mLog->push_back(mName + " " + what);
  }
  std::vector<std::string>* mLog;
  std::string mName;
};

// A PNG in memory of frames stacked vertically, each frame filled with its own colour (ARGB).
std::vector<uint8_t> MakeFramesPNG(int frameW, int frameH, const std::vector<uint32_t>& frameColors);
// Registers a PNG under a name for IGraphics::LoadBitmap; the bytes stay for the program's life.
void RegisterPNG(const std::string& name, std::vector<uint8_t> png);
// The ARGB pixel at (x, y) of an image surface.
uint32_t PixelAt(cairo_surface_t* s, int x, int y);

inline IMouseInfo Point(float x, float y, IMouseMod mod = IMouseMod(true))
{
  IMouseInfo i;
  i.x = x;
  i.y = y;
  i.ms = mod;
  return i;
}

inline IMouseInfo Move(float x, float y, float dX, float dY, IMouseMod mod = IMouseMod(true))
{
  IMouseInfo i = Point(x, y, mod);
  i.dX = dX;
  i.dY = dY;
  return i;
}
} // namespace editor_test
