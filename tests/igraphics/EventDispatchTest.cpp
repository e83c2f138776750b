// How the editor hands pointer events to its controls: hit testing, capture, host gestures around presses,
// right presses, double clicks, hovering and the value path of a control.
#include "EditorTestSupport.h"

#include <gtest/gtest.h>

namespace editor_test
{
namespace
{
class EventDispatch : public ::testing::Test
{
protected:
  ProbeControl* Attach(const IRECT& r, const char* name, int paramIdx = kNoParameter)
  {
    return static_cast<ProbeControl*>(g.AttachControl(new ProbeControl(r, paramIdx, &log, name)));
  }

  TestDelegate dlg;
  IGraphics g{dlg, 200, 100};
  std::vector<std::string> log;
};

TEST_F(EventDispatch, PressGoesToTheLastAttachedControlUnderThePointerThatTakesTheMouse)
{
  Attach(IRECT(0, 0, 200, 100), "back");
  Attach(IRECT(10, 10, 50, 50), "middle");
  ProbeControl* ignoring = Attach(IRECT(10, 10, 50, 50), "ignoring");
  ignoring->SetIgnoreMouse(true);
  // Three controls overlap "middle", and only "middle" takes presses: "ignoring" ignores the mouse
  // and "hidden" is hidden.
  ProbeControl* hidden = Attach(IRECT(10, 10, 50, 50), "hidden");
  hidden->Hide(true);

  struct Case
  {
    float x, y;
    const char* expected;
  } cases[] = {
      {20, 20, "middle down"}, {10, 10, "middle down"}, {50, 20, "back down"}, {100, 90, "back down"}};
  for (const Case& c : cases)
  {
    log.clear();
    g.OnMouseDown({Point(c.x, c.y)});
    g.OnMouseUp({Point(c.x, c.y)});
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log.front(), c.expected) << c.x << "," << c.y;
  }
  log.clear();
  // Beyond the 200-wide editor, so no control is pressed.
  g.OnMouseDown({Point(250, 20)});
  EXPECT_TRUE(log.empty()) << "outside every control";
}

TEST_F(EventDispatch, APressOnABoundControlIsAHostGestureAroundItsHandlers)
{
  ProbeControl* knob = Attach(IRECT(0, 0, 50, 50), "knob", kFrequency);
  // The press captures the control and opens the host gesture before its handler runs.
  g.OnMouseDown({Point(10, 10)});
  EXPECT_EQ(g.GetCapturedControl(), knob);
  ASSERT_EQ(dlg.calls.size(), 1u);
  EXPECT_EQ(dlg.calls[0], (DelegateCall{"begin", kFrequency, 0.0}));

  // Drags reach the captured control wherever the pointer is, and only when it moved.
  g.OnMouseDrag({Move(120, 80, 110, 70)});
  // A drag with zero movement reaches no handler.
  g.OnMouseDrag({Move(120, 80, 0, 0)});
  g.OnMouseUp({Point(120, 80)});
  EXPECT_EQ(log, (std::vector<std::string>{"knob down", "knob drag 110,70", "knob up"}));
  ASSERT_EQ(dlg.calls.size(), 2u);
  EXPECT_EQ(dlg.calls[1], (DelegateCall{"end", kFrequency, 0.0}));
  EXPECT_EQ(g.GetCapturedControl(), nullptr);
}

TEST_F(EventDispatch, ARightPressOnABoundControlGoesToTheContextMenuNotToThePressHandler)
{
  Attach(IRECT(0, 0, 50, 50), "bound", kSwitch);
  Attach(IRECT(60, 0, 100, 50), "free");
  const IMouseMod right(false, true);

  // Nothing is logged and no gesture opens; the control without a parameter gets the right press
  // as "down-right".
  g.OnMouseDown({Point(10, 10, right)});
  g.OnMouseUp({Point(10, 10, right)});
  EXPECT_TRUE(log.empty());
  EXPECT_TRUE(dlg.calls.empty()) << "no gesture for the context menu";

  g.OnMouseDown({Point(70, 10, right)});
  g.OnMouseUp({Point(70, 10, right)});
  EXPECT_EQ(log, (std::vector<std::string>{"free down-right", "free up"}));
}

TEST_F(EventDispatch, ADoubleClickIsOneMorePressForSwitchesAndTheDoubleClickHandlerForOthers)
{
  ProbeControl* knob = Attach(IRECT(0, 0, 50, 50), "knob", kFrequency);
  ProbeControl* sw = Attach(IRECT(60, 0, 100, 50), "switch", kSwitch);
  sw->SetMouseDblAsSingleClick(true);

  // The knob gets its double-click handler and is not captured, so the following release reaches
  // no control.
  EXPECT_TRUE(g.OnMouseDblClick(10, 10, IMouseMod(true)));
  EXPECT_EQ(g.GetCapturedControl(), nullptr) << "no release follows a double click";
  g.OnMouseUp({Point(10, 10)});

  // The switch treats the double click as a press and is captured until the release.
  EXPECT_TRUE(g.OnMouseDblClick(70, 10, IMouseMod(true)));
  EXPECT_EQ(g.GetCapturedControl(), sw);
  g.OnMouseUp({Point(70, 10)});
  EXPECT_EQ(log, (std::vector<std::string>{"knob dblclick", "switch down", "switch up"}));
  // Outside every control the call returns false.
  EXPECT_FALSE(g.OnMouseDblClick(150, 80, IMouseMod(true)));
  (void)knob;
}

TEST_F(EventDispatch, HoveringIsReportedOnlyWhileEnabledAndEndsWhenThePointerLeaves)
{
  ProbeControl* a = Attach(IRECT(0, 0, 50, 50), "a");
  Attach(IRECT(60, 0, 100, 50), "b");
  // Hovering is off by default: the call returns false and nothing is logged.
  EXPECT_FALSE(g.OnMouseOver(10, 10, IMouseMod()));
  EXPECT_TRUE(log.empty());

  g.EnableMouseOver(true);
  g.OnMouseOver(10, 10, IMouseMod());
  g.OnMouseOver(12, 10, IMouseMod());
  EXPECT_TRUE(a->GetMouseIsOver());
  g.OnMouseOver(70, 10, IMouseMod());
  g.OnMouseOver(150, 80, IMouseMod());
  g.OnMouseOver(10, 10, IMouseMod());
  g.OnMouseOut();
  // Moving from a to b ends a before b starts, (150, 80) lies over no control and ends b, and
  // OnMouseOut ends the hover on a.
  EXPECT_EQ(log,
            (std::vector<std::string>{"a over", "a over", "a out", "b over", "b out", "a over", "a out"}));
  EXPECT_FALSE(a->GetMouseIsOver());
}

TEST_F(EventDispatch, TheWheelGoesToTheControlUnderThePointer)
{
  Attach(IRECT(0, 0, 50, 50), "a");
  g.OnMouseWheel(10, 10, IMouseMod(), 1.f);
  g.OnMouseWheel(10, 10, IMouseMod(), -1.f);
  // (100, 80) is outside "a", so this wheel event is not delivered.
  g.OnMouseWheel(100, 80, IMouseMod(), 1.f);
  EXPECT_EQ(log, (std::vector<std::string>{"a wheel 1", "a wheel -1"}));
}

TEST_F(EventDispatch, ClosingTheWindowDuringAPressStillEndsTheHostGesture)
{
  Attach(IRECT(0, 0, 50, 50), "knob", kFrequency);
  g.OnMouseDown({Point(10, 10)});
  // Removing the captured control while the press is held still sends "end" to the plug-in.
  g.RemoveAllControls();
  ASSERT_EQ(dlg.calls.size(), 2u);
  EXPECT_EQ(dlg.calls[1].what, "end");
}

TEST_F(EventDispatch, TagsFindTheirControl)
{
  IControl* a = g.AttachControl(new ProbeControl(IRECT(0, 0, 10, 10)), 7);
  IControl* b = g.AttachControl(new ProbeControl(IRECT(0, 0, 10, 10)), 3);
  g.AttachControl(new ProbeControl(IRECT(0, 0, 10, 10)));
  EXPECT_EQ(g.GetControlWithTag(7), a);
  EXPECT_EQ(g.GetControlWithTag(3), b);
  EXPECT_EQ(g.GetControlWithTag(5), nullptr);
  // The third control was attached without a tag, and kNoTag finds nothing.
  EXPECT_EQ(g.GetControlWithTag(kNoTag), nullptr);
  EXPECT_EQ(g.NControls(), 3);
}

// The value path that every control shares.
class ValuePath : public EventDispatch
{
protected:
  void SetUp() override { control = Attach(IRECT(0, 0, 50, 50), "c", kList); }
  ProbeControl* control = nullptr;
};

TEST_F(ValuePath, SetValueStoresWithoutBoundsSendingOrRedraw)
{
  control->ClearDirty();
  // 1.7 is stored as given, outside 0..1.
  control->SetValue(1.7);
  EXPECT_EQ(control->GetValue(), 1.7);
  EXPECT_FALSE(control->IsDirty());
  EXPECT_TRUE(dlg.calls.empty());
}

TEST_F(ValuePath, SetDirtyBoundsMarksAndSendsOnlyWhenAsked)
{
  control->SetValue(1.7);
  // Clamps the value to 0..1, so 1.7 becomes 1.0; with false nothing is sent.
  control->SetDirty(false);
  EXPECT_EQ(control->GetValue(), 1.0);
  EXPECT_TRUE(control->IsDirty());
  EXPECT_TRUE(dlg.calls.empty());

  control->SetValue(-0.2);
  // -0.2 is clamped to 0, and true sends that value to the plug-in.
  control->SetDirty(true);
  EXPECT_EQ(control->GetValue(), 0.0);
  EXPECT_EQ(dlg.calls, (std::vector<DelegateCall>{{"value", kList, 0.0}}));
}

TEST_F(ValuePath, ValuesFromThePlugInAreIgnoredWhileThePressHoldsTheControlOrWhenUnchanged)
{
  control->ClearDirty();
  // 0.0 equals the stored value, so the control is not marked.
  control->SetValueFromDelegate(0.0);
  EXPECT_FALSE(control->IsDirty()) << "equal to the control's value";

  g.OnMouseDown({Point(10, 10)});
  // Ignored because the press holds the control.
  control->SetValueFromDelegate(0.5);
  EXPECT_EQ(control->GetValue(), 0.0);
  g.OnMouseUp({Point(10, 10)});

  control->SetValueFromDelegate(0.5);
  EXPECT_EQ(control->GetValue(), 0.5);
  EXPECT_TRUE(control->IsDirty());
  // The press produced only the gesture around it; the probe's handlers change no value.
  EXPECT_EQ(dlg.calls, (std::vector<DelegateCall>{{"begin", kList, 0.0}, {"end", kList, 0.0}}));
}

TEST_F(ValuePath, ValuesFromThePromptAreSentWhenTheyDiffer)
{
  // 0.0 is the current value, so nothing is sent.
  control->SetValueFromUserInput(0.0);
  EXPECT_TRUE(dlg.calls.empty());
  control->SetValueFromUserInput(1.0);
  EXPECT_EQ(dlg.calls, (std::vector<DelegateCall>{{"value", kList, 1.0}}));
}

TEST_F(ValuePath, TheDefaultIsSetAndSent)
{
  ProbeControl* f = Attach(IRECT(60, 0, 100, 50), "f", kFrequency);
  f->SetValue(0.1);
  f->SetValueToDefault(kNoValIdx);
  // The 1000 Hz default, normalized through the parameter's power-curve shape.
  const double expected = dlg.GetParam(kFrequency)->ToNormalized(1000.0);
  EXPECT_EQ(f->GetValue(), expected);
  EXPECT_EQ(dlg.calls, (std::vector<DelegateCall>{{"value", kFrequency, expected}}));
}

TEST_F(ValuePath, PeersBoundToTheSameParameterFollowAUserEdit)
{
  ProbeControl* peer = Attach(IRECT(60, 0, 100, 50), "peer", kList);
  control->SetValue(0.5);
  // Sending the edit also sets the value of the other control bound to kList.
  control->SetDirty(true);
  EXPECT_EQ(peer->GetValue(), 0.5);
}

// The framework's knob and switch behaviour bases, with a drawing of nothing.
template <class Base> class Bare : public Base
{
public:
  using Base::Base;
  void Draw(IGraphics&) override {}
};
TEST(KnobBase, ADragOfOneHeightTimesTheGearingMovesTheValueByOneAndTenTimesLessWithShiftOrCtrl)
{
  TestDelegate dlg;
  IGraphics g(dlg, 200, 200);
  auto* knob = static_cast<IKnobControlBase*>(g.AttachControl(
      new Bare<IKnobControlBase>(IRECT(0, 0, 50, 50), kFrequency, EDirection::Vertical, 4.0)));
  struct Case
  {
    IMouseMod mod;
    float dY;
    double expected;
  } cases[] = {{IMouseMod(true), -50.f, 0.25},
               {IMouseMod(true, false, true), -50.f, 0.025},
               {IMouseMod(true, false, false, true), -50.f, 0.025},
               {IMouseMod(true), 50.f, 0.0}};
  for (const Case& c : cases)
  {
    knob->SetValue(0.0);
    g.OnMouseDown({Point(10, 10, c.mod)});
    g.OnMouseDrag({Move(10, 10 + c.dY, 0, c.dY, c.mod)});
    g.OnMouseUp({Point(10, 10, c.mod)});
    EXPECT_NEAR(knob->GetValue(), c.expected, 1e-12);
  }
}

TEST(KnobBase, ADragThatDidNotStartWithTheKnobsOwnPressStartsFromItsValue)
{
  TestDelegate dlg;
  IGraphics g(dlg, 200, 200);
  auto* knob = static_cast<IKnobControlBase*>(g.AttachControl(
      new Bare<IKnobControlBase>(IRECT(0, 0, 50, 50), kFrequency, EDirection::Vertical, 1.0)));
  // An ordinary press and drag record 0.5 as the drag value.
  knob->SetValue(0.3);
  knob->OnMouseDown(0, 0, IMouseMod(true));
  // 0.3 + 10 / 50 = 0.5.
  knob->OnMouseDrag(0, 0, 0, -10, IMouseMod(true));
  knob->OnMouseUp(0, 0, IMouseMod(true));
  EXPECT_NEAR(knob->GetValue(), 0.5, 1e-12);
  // The value changes elsewhere; a drag without a press of its own continues from the value, not from 0.5.
  knob->SetValue(0.8);
  knob->OnMouseDrag(0, 0, 0, -5, IMouseMod(true));
  // The drag continues from 0.8: 0.8 + 5 / 50 = 0.9, not 0.5 + 0.1 = 0.6.
  EXPECT_NEAR(knob->GetValue(), 0.9, 1e-12);
}

TEST(SwitchBase, EveryPressStepsToTheNextStateAndWraps)
{
  TestDelegate dlg;
  IGraphics g(dlg, 200, 200);
  // Three states are 0, 0.5 and 1; starting from 0, presses give 0.5, 1.0, then wrap to 0.0, then
  // 0.5.
  IControl* sw = g.AttachControl(new Bare<ISwitchControlBase>(IRECT(0, 0, 50, 50), kList, nullptr, 3));
  std::vector<double> seen;
  for (int i = 0; i < 4; ++i)
  {
    g.OnMouseDown({Point(10, 10)});
    g.OnMouseUp({Point(10, 10)});
    seen.push_back(sw->GetValue());
  }
  EXPECT_EQ(seen, (std::vector<double>{0.5, 1.0, 0.0, 0.5}));
  // The switch base turns double clicks into single clicks on its own.
  EXPECT_TRUE(sw->GetMouseDblAsSingleClick());
}
} // namespace
} // namespace editor_test
