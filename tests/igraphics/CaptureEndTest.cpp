// The end of a press: however the capture ends, the control ends showing what its parameter holds, after
// the host gesture ended; and a press that loses its pointer without a release (the editor closing, its
// window hidden or gone) ends as its release would, before the closing saves anything.
#include "EditorTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace editor_test
{
namespace
{
// Records, among the delegate's calls, each value it takes from the plug-in.
class ShowingControl : public ProbeControl
{
public:
  ShowingControl(const IRECT& r, int paramIdx, TestDelegate& dlg) : ProbeControl(r, paramIdx), mDlg(dlg) {}
  void SetValueFromDelegate(double value, int valIdx) override
  {
    const double before = GetValue(valIdx);
    ProbeControl::SetValueFromDelegate(value, valIdx);
    if (GetValue(valIdx) != before) mDlg.calls.push_back({"shown", GetParamIdx(valIdx), GetValue(valIdx)});
  }

private:
  TestDelegate& mDlg;
};

TEST(CaptureEnd, AValueThePlugInSentDuringThePressIsShownOnceTheCaptureEndsAfterTheGestureEnd)
{
  struct Case
  {
    const char* how;
    std::function<void(IGraphics&)> end;
  } cases[] = {
      {"release", [](IGraphics& g) { g.OnMouseUp({Point(10, 40)}); }},
      {"resize", [](IGraphics& g) { g.Resize(200, 100, 2.f); }},
      {"capture released", [](IGraphics& g) { g.ReleaseMouseCapture(); }},
      {"lost pointer", [](IGraphics& g) { g.EndLostDrag(true); }},
  };
  for (const Case& c : cases)
  {
    TestDelegate dlg;
    IGraphics g(dlg, 200, 100);
    IControl* knob = g.AttachControl(new ShowingControl(IRECT(0, 0, 50, 50), kFrequency, dlg));
    knob->SetValueFromDelegate(0.8);
    dlg.calls.clear();

    g.OnMouseDown({Point(10, 10)});
    // Host automation reaches the parameter, and the control ignores it while it is held.
    dlg.GetParam(kFrequency)->SetNormalized(0.2);
    knob->SetValueFromDelegate(0.2);
    EXPECT_EQ(knob->GetValue(), 0.8) << c.how;

    c.end(g);
    const double held = dlg.GetParam(kFrequency)->GetNormalized();
    EXPECT_EQ(knob->GetValue(), held) << c.how;
    EXPECT_EQ(dlg.calls,
              (std::vector<DelegateCall>{
                  {"begin", kFrequency, 0.0}, {"end", kFrequency, 0.0}, {"shown", kFrequency, held}}))
        << c.how;
  }
}

TEST(CaptureEnd, AControlThatSendsItsValueAtTheReleaseKeepsIt)
{
  // A control whose release sends its own value: the parameter then holds that value, and so does the
  // control.
  class SendingControl : public ProbeControl
  {
  public:
    using ProbeControl::ProbeControl;
    void OnMouseUp(float, float, const IMouseMod&) override
    {
      SetValue(0.5);
      SetDirty(true);
    }
  };
  TestDelegate dlg;
  IGraphics g(dlg, 200, 100);
  IControl* c = g.AttachControl(new SendingControl(IRECT(0, 0, 50, 50), kList));
  g.OnMouseDown({Point(10, 10)});
  dlg.GetParam(kList)->Set(2.0);
  g.OnMouseUp({Point(10, 10)});
  EXPECT_EQ(c->GetValue(), 0.5);
  EXPECT_EQ(dlg.GetParam(kList)->Value(), 1.0);
}

TEST(CaptureEnd, TheEditorGoingAwayDuringAPressTakesNoValueFromTheDelegate)
{
  // The delegate may be half destroyed when its editor goes: only the gesture ends.
  TestDelegate dlg;
  auto g = std::make_unique<IGraphics>(dlg, 200, 100);
  IControl* knob = g->AttachControl(new ShowingControl(IRECT(0, 0, 50, 50), kFrequency, dlg));
  knob->SetValueFromDelegate(0.8);
  dlg.calls.clear();
  g->OnMouseDown({Point(10, 10)});
  dlg.GetParam(kFrequency)->SetNormalized(0.2);
  g.reset();
  EXPECT_EQ(dlg.calls, (std::vector<DelegateCall>{{"begin", kFrequency, 0.0}, {"end", kFrequency, 0.0}}));
}

// A corner handle in small: it starts a drag-resize when pressed and, released without Shift, asks for
// the nearest of its scales.
class SnappingHandle : public ProbeControl
{
public:
  SnappingHandle(const IRECT& r, std::vector<std::string>* log) : ProbeControl(r, kNoParameter, log, "handle")
  {
  }
  void OnMouseDown(float x, float y, const IMouseMod& mod) override
  {
    ProbeControl::OnMouseDown(x, y, mod);
    GetUI()->StartDragResize();
  }
  void OnMouseUp(float x, float y, const IMouseMod& mod) override
  {
    ProbeControl::OnMouseUp(x, y, mod);
    releasedAt = {x, y};
    if (mod.S) return;
    const float c = GetUI()->GetDrawScale();
    float best = 1.f;
    for (float f : {1.f, 1.25f, 1.5f})
      if (std::fabs(c - f) < std::fabs(c - best)) best = f;
    GetUI()->mPendingDrawScale = best;
  }
  std::pair<float, float> releasedAt;
};

class LostDrag : public ::testing::Test
{
protected:
  void SetUp() override
  {
    g.AttachControl(new ProbeControl(IRECT(0, 0, 50, 50), kNoParameter, &log, "other"));
    handle =
        static_cast<SnappingHandle*>(g.AttachControl(new SnappingHandle(IRECT(180, 80, 200, 100), &log)));
  }
  // Press at (190, 90), drag to about 1.2647.
  void DragTo1_2647(IMouseMod mod = IMouseMod(true))
  {
    g.OnMouseDown({Point(190, 90)});
    g.OnMouseDrag({Move(241, 113.823f, 51, 23.823f, mod)});
    ASSERT_NEAR(g.GetDrawScale(), 1.2647f, 1e-4);
  }
  TestDelegate dlg;
  IGraphics g{dlg, 200, 100};
  std::vector<std::string> log;
  SnappingHandle* handle = nullptr;
};

TEST_F(LostDrag, ADragResizeEndsAsItsReleaseWouldWithTheShiftStateOfItsLastDrag)
{
  struct Case
  {
    bool shift;
    float expected;
  } cases[] = {{false, 1.25f}, {true, 1.2647f}};
  for (const Case& c : cases)
  {
    g.Resize(200, 100, 1.f);
    DragTo1_2647(IMouseMod(true, false, c.shift));
    log.clear();
    g.EndLostDrag(true);
    EXPECT_NEAR(g.GetDrawScale(), c.expected, 1e-4) << c.shift;
    EXPECT_EQ(handle->releasedAt, std::make_pair(241.f, 113.823f)) << "at the last pointer position";
    EXPECT_FALSE(g.GetResizingInProcess());
    EXPECT_FALSE(g.mDragResizeShiftHeld);
    EXPECT_EQ(g.GetCapturedControl(), nullptr);
    ASSERT_GE(log.size(), 3u);
    EXPECT_EQ(std::vector<std::string>(log.begin(), log.begin() + 3),
              (std::vector<std::string>{"handle up", "other rescale", "handle rescale"}))
        << "the drag-resize ends after the control's release, and the pending scale after that";
  }
}

TEST_F(LostDrag, NothingHappensWithoutAPressOrAfterTheRelease)
{
  g.EndLostDrag(true);
  g.OnMouseDown({Point(190, 90)});
  g.OnMouseUp({Point(190, 90)});
  log.clear();
  g.EndLostDrag(true);
  EXPECT_TRUE(log.empty());
}

class ClosingDelegate : public TestDelegate
{
public:
  ClosingDelegate()
  {
    mMakeGraphicsFunc = [this]() { return new IGraphics(*this, 200, 100, 30, 1.f); };
    mLayoutFunc = [](IGraphics* g)
    { g->AttachControl(new SnappingHandle(IRECT(180, 80, 200, 100), nullptr)); };
  }
  void OnUIClose() override
  {
    if (GetUI()) savedScale = GetUI()->GetDrawScale();
  }
  float savedScale = 0.f;
};

TEST(LostDragAtClose, TheScaleSavedIsTheOneTheReleaseWouldHaveEndedOn)
{
  ClosingDelegate dlg;
  ASSERT_TRUE(dlg.CreateEditor(false));
  ASSERT_TRUE(dlg.LayoutEditor());
  IGraphics* g = dlg.GetUI();
  g->OnMouseDown({Point(190, 90)});
  g->OnMouseDrag({Move(241, 113.823f, 51, 23.823f)});
  dlg.CloseEditor();
  EXPECT_EQ(dlg.savedScale, 1.25f);
  EXPECT_EQ(dlg.LastEditorScale(), 1.25f);
}
} // namespace
} // namespace editor_test
