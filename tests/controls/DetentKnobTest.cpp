// The detent knob, driven through the editor's event entry points.

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "ControlsTestSupport.h"
#include "igraphics/IGraphicsPrompt.h"
#include "ui/IControlExt.h"

using namespace controls_test;

namespace
{
// Reads the knob's own state.
class DetentKnob : public IBDetentKnobControl
{
public:
  using IBDetentKnobControl::IBDetentKnobControl;
  // Expose the knob's protected state for checks; the subclass adds no behaviour.
  int MaxIndex() const { return mMaxIndex; }
  int DetentIndex() const { return mDetentIndex; }
  bool WheelPending() const { return mWheelPending; }
  float PromptX() const { return mPromptX; }
  float PromptY() const { return mPromptY; }
};

// The layout's shape knob: at (53, 240), frames of 40 x 40, three detents, vertical, gearing 6.
class DetentKnobTest : public ::testing::Test
{
protected:
  // The returned pointer does not own the knob, which the editor holds. DisablePrompt(false) runs
  // after attaching, so a Shift press can open the menu.
  DetentKnob* Attach(int paramIdx = kShape, int detents = 3, int frame = 40, int frames = 3)
  {
    auto* knob = new DetentKnob(53, 240, paramIdx, detents, StackedBitmap(g, frame, frame, frames),
                                EDirection::Vertical, 6.0);
    g.AttachControl(knob);
    knob->DisablePrompt(false);
    return knob;
  }

  TestDelegate dlg;
  // Declared after dlg because it keeps a reference to it, so dlg must be built first.
  RecordingGraphics g{dlg, 274, 350};
  // (70, 260) lies inside the 40 x 40 knob at (53, 240).
  PointerDriver pointer{g, 70, 260};
};

TEST_F(DetentKnobTest, ConstructionTakesOneFrameAndCentresThePromptBox)
{
  struct Case
  {
    int frame;
    float promptX;
    float promptY;
  };
  // Integer frame sizes, halved.
  const Case cases[] = {{40, 53.f, 252.f}, {41, 53.5f, 252.5f}, {61, 63.5f, 262.5f}};
  // Each expected point centres a 40 x 16 box on the knob: for a 61-unit frame, 53 + 30.5 − 20 =
  // 63.5 and 240 + 30.5 − 8 = 262.5.
  for (const Case& c : cases)
  {
    // Built on the stack and never attached; only its bitmap is loaded through the editor.
    DetentKnob knob(53, 240, kShape, 3, StackedBitmap(g, c.frame, c.frame, 3), EDirection::Vertical, 6.0);
    const float f = static_cast<float>(c.frame);
    EXPECT_EQ(knob.GetRECT(), IRECT(53, 240, 53 + f, 240 + f));
    EXPECT_EQ(knob.GetTargetRECT(), knob.GetRECT());
    EXPECT_EQ(knob.PromptX(), c.promptX);
    EXPECT_EQ(knob.PromptY(), c.promptY);
    // Three detents give indices 0 to 2.
    EXPECT_EQ(knob.MaxIndex(), 2);
    EXPECT_EQ(knob.DetentIndex(), 0);
    EXPECT_FALSE(knob.WheelPending());
    EXPECT_EQ(knob.GetValue(0), 0.0);
    EXPECT_EQ(knob.GetParamIdx(0), kShape);
  }
}

TEST_F(DetentKnobTest, ValuesFromThePlugInSnapToDetents)
{
  struct Case
  {
    int detents;
    double value;
    int detent;
    double stored; // the detent's value when the detent changed, else the value as given
    bool dirty;
  };
  // With three detents the half-way points are 0.25 and 0.75: 0.25 moves to detent 1 and stores
  // 0.5, while 0.2499 keeps detent 0, keeps 0.2499 as given and leaves the knob clean.
  const Case cases[] = {
      {3, 0.2499, 0, 0.2499, false},
      {3, 0.25, 1, 0.5, true},
      {3, 0.7499, 1, 0.5, true},
      {3, 0.75, 2, 1.0, true},
      {3, 1.0, 2, 1.0, true},
      {3, 0.5, 1, 0.5, true},
      // Formed in single precision: one third as the float nearest to it.
      {4, 0.3, 1, static_cast<double>(1.f / 3.f), true},
      {4, 0.7, 2, static_cast<double>(2.f / 3.f), true},
  };
  for (const Case& c : cases)
  {
    // Each case attaches a new knob at detent 0 to the same editor.
    DetentKnob* knob = Attach(kShape, c.detents);
    // Clearing first makes IsDirty reflect only SetValueFromPlug.
    knob->ClearDirty();
    knob->SetValueFromPlug(c.value);
    EXPECT_EQ(knob->DetentIndex(), c.detent) << c.detents << " detents, " << c.value;
    EXPECT_EQ(knob->GetValue(0), c.stored) << c.detents << " detents, " << c.value;
    EXPECT_EQ(knob->IsDirty(), c.dirty) << c.detents << " detents, " << c.value;
  }
  EXPECT_TRUE(dlg.events.empty()) << "values from the plug-in are not sent back";
}

TEST_F(DetentKnobTest, DragJumpsToTheNextDetentHalfWayAndTheReleaseCommitsTheDetent)
{
  struct Move
  {
    float dY;
    IMouseMod mod;
  };
  struct Case
  {
    const char* name;
    std::vector<Move> moves;
    std::vector<double> sentWhileDragging;
    double valueAfterDrag;
    double sentOnRelease;
  };
  // The knob is 40 units high with gearing 6: a quarter of 240 units reaches 0.25.
  const Case cases[] = {
      {"a quarter in one move", {{-60, Left()}}, {0.5}, 0.5, 0.5},
      {"a quarter in two moves", {{-30, Left()}, {-30, Left()}}, {0.5}, 0.5, 0.5},
      {"less than a quarter", {{-59, Left()}}, {}, 59.0 / 40.0 / 6.0, 0.0},
      {"up and back below the first half-way", {{-60, Left()}, {61, Left()}}, {0.5, 0.0}, 0.0, 0.0},
      {"Ctrl: a tenth of the way", {{-60, LeftCtrl()}}, {}, 0.025, 0.0},
      {"Ctrl: ten times the distance", {{-600, LeftCtrl()}}, {0.5}, 0.5, 0.5},
      {"Shift: ten times the distance", {{-600, LeftShift()}}, {0.5}, 0.5, 0.5},
      {"on past the last detent", {{-300, Left()}, {-60, Left()}, {-60, Left()}}, {1.0}, 1.0, 1.0},
      {"down past the first detent", {{200, Left()}}, {0.0}, 0.0, 0.0},
  };
  // Worked cases: −59 gives 59 / 40 / 6 ≈ 0.246, short of the 0.25 half-way point, so nothing is
  // sent and the release sends detent 0. With Ctrl, −60 reaches only 0.025, and −600 is needed to
  // reach 0.25.
  for (const Case& c : cases)
  {
    // A new delegate and editor per case keep events and knob state from carrying over.
    TestDelegate d;
    RecordingGraphics editor(d, 274, 350);
    auto* knob =
        new DetentKnob(53, 240, kShape, 3, StackedBitmap(editor, 40, 40, 3), EDirection::Vertical, 6.0);
    editor.AttachControl(knob);
    PointerDriver p{editor, 70, 260};
    p.Press();
    for (const Move& m : c.moves)
    {
      p.Move(0, m.dY, m.mod);
      // The value must stay within 0 to 1 after every move, even when a drag goes on past an end.
      EXPECT_GE(knob->GetValue(0), 0.0) << c.name;
      EXPECT_LE(knob->GetValue(0), 1.0) << c.name;
    }
    EXPECT_EQ(d.SentValues(), c.sentWhileDragging) << c.name;
    EXPECT_DOUBLE_EQ(knob->GetValue(0), c.valueAfterDrag) << c.name;
    // Cleared so that only the release is compared: it sends the detent's value and End, with no
    // Begin.
    d.events.clear();
    p.Release();
    EXPECT_EQ(d.events, (std::vector<HostEvent>{Value(kShape, c.sentOnRelease), End(kShape)})) << c.name;
    EXPECT_EQ(knob->GetValue(0), c.sentOnRelease) << c.name;
  }
}

TEST_F(DetentKnobTest, PressAndReleaseWithoutMovementSendTheDetentOnceInsideTheGesture)
{
  DetentKnob* knob = Attach();
  pointer.Press();
  EXPECT_TRUE(knob->IsPressed());
  // The cursor stays hidden only while the knob is pressed.
  EXPECT_TRUE(g.IsCursorHidden());
  pointer.Release();
  EXPECT_FALSE(knob->IsPressed());
  EXPECT_FALSE(g.IsCursorHidden());
  EXPECT_EQ(dlg.events, (std::vector<HostEvent>{Begin(kShape), Value(kShape, 0.0), End(kShape)}));
}

TEST_F(DetentKnobTest, ThirdItemFromThePlugInSurvivesAPressWithoutMovement)
{
  DetentKnob* knob = Attach();
  // As when the editor opens on a restored state.
  dlg.GetParam(kShape)->Set(2);
  knob->SetValueFromDelegate(dlg.GetParam(kShape)->GetNormalized(), 0);
  EXPECT_EQ(knob->DetentIndex(), 2);
  pointer.Press();
  pointer.Release();
  EXPECT_EQ(dlg.events, (std::vector<HostEvent>{Begin(kShape), Value(kShape, 1.0), End(kShape)}));
  EXPECT_EQ(dlg.GetParam(kShape)->Int(), 2);
}

TEST_F(DetentKnobTest, ValuesFromThePlugInAreIgnoredWhileTheKnobIsHeld)
{
  DetentKnob* knob = Attach();
  pointer.Press();
  // Ignored while the knob is pressed, so the release sends detent 0.
  knob->SetValueFromDelegate(1.0, 0);
  EXPECT_EQ(knob->GetValue(0), 0.0);
  EXPECT_EQ(knob->DetentIndex(), 0);
  pointer.Release();
  EXPECT_EQ(dlg.SentValues(), std::vector<double>{0.0});
}

TEST_F(DetentKnobTest, WheelStepsOneDetentPerEventAndSendsWithoutAGesture)
{
  struct Case
  {
    double start;
    float d;
    double sent;
  };
  // Each wheel event moves at most one detent whatever its size (3.5 from 0 reaches only 0.5), a
  // delta of 0 stays put, and −0.1 still steps down.
  const Case cases[] = {
      {1.0, 1.f, 1.0},   {0.0, -1.f, 0.0}, {0.5, 0.f, 0.5},   {0.0, 3.5f, 0.5},
      {1.0, -10.f, 0.5}, {0.5, 1.f, 1.0},  {0.5, -0.1f, 0.0},
  };
  for (const Case& c : cases)
  {
    TestDelegate d;
    RecordingGraphics editor(d, 274, 350);
    auto* knob =
        new DetentKnob(53, 240, kShape, 3, StackedBitmap(editor, 40, 40, 3), EDirection::Vertical, 6.0);
    editor.AttachControl(knob);
    knob->SetValueFromDelegate(c.start, 0);
    editor.OnMouseWheel(70, 260, Left(), c.d);
    // Only a Value is sent, with no Begin or End around it.
    EXPECT_EQ(d.events, std::vector<HostEvent>{Value(kShape, c.sent)}) << c.start << " by " << c.d;
    EXPECT_EQ(knob->GetValue(0), c.sent);
    EXPECT_TRUE(knob->WheelPending());
  }
}

TEST_F(DetentKnobTest, WheelStartsFromTheValueNotFromTheLastDetent)
{
  DetentKnob* knob = Attach();
  // SetValue moves the value to 1.0 while the detent index stays 0, so the wheel step down from
  // 1.0 gives 0.5.
  knob->SetValue(1.0, 0); // the detent index stays 0
  g.OnMouseWheel(70, 260, Left(), -1.f);
  EXPECT_EQ(dlg.SentValues(), std::vector<double>{0.5});
  EXPECT_EQ(knob->DetentIndex(), 1);
}

TEST_F(DetentKnobTest, LeavingAfterTheWheelSendsTheDetentOnceMore)
{
  // Enabled so that OnMouseOver reaches the knob at all.
  g.EnableMouseOver(true);
  DetentKnob* knob = Attach();
  g.OnMouseOver(70, 260, Left());
  g.OnMouseWheel(70, 260, Left(), 1.f);
  g.OnMouseOver(20, 20, Left()); // off the knob
  EXPECT_EQ(dlg.SentValues(), (std::vector<double>{0.5, 0.5}));
  EXPECT_FALSE(knob->WheelPending());

  g.OnMouseOver(70, 260, Left());
  g.OnMouseOver(20, 20, Left());
  EXPECT_EQ(dlg.SentValues(), (std::vector<double>{0.5, 0.5})) << "a second move off sends nothing";

  // Leaving the editor counts as leaving the knob.
  g.OnMouseOver(70, 260, Left());
  g.OnMouseWheel(70, 260, Left(), 1.f);
  g.OnMouseOut();
  EXPECT_EQ(dlg.SentValues(), (std::vector<double>{0.5, 0.5, 1.0, 1.0}));
  // The sends on leaving also come without Begin or End.
  EXPECT_TRUE(std::none_of(dlg.events.begin(), dlg.events.end(),
                           [](const HostEvent& e) { return e.kind != HostEvent::Value; }));
}

TEST_F(DetentKnobTest, ReleaseDoesNotClearTheWheelRecord)
{
  g.EnableMouseOver(true);
  DetentKnob* knob = Attach();
  g.OnMouseWheel(70, 260, Left(), 1.f);
  pointer.Press();
  pointer.Release();
  EXPECT_TRUE(knob->WheelPending());
}

TEST_F(DetentKnobTest, DoubleClickSendsTheDefaultTwice)
{
  DetentKnob* knob = Attach();
  knob->SetValueFromDelegate(1.0, 0);
  // The first click presses and releases the knob; the second arrives as the double click.
  pointer.Press();
  pointer.Release();
  EXPECT_TRUE(g.OnMouseDblClick(70, 260, Left()));
  // The first click sends the current detent 1.0 inside a gesture; the double click then sends the
  // default 0 twice without one.
  EXPECT_EQ(dlg.events, (std::vector<HostEvent>{Begin(kShape), Value(kShape, 1.0), End(kShape),
                                                Value(kShape, 0.0), Value(kShape, 0.0)}));
  EXPECT_EQ(knob->DetentIndex(), 0);
  EXPECT_EQ(g.GetCapturedControl(), nullptr);
}

TEST_F(DetentKnobTest, DoubleClickLeavesADefaultBetweenDetentsWhereItIs)
{
  // Resonance: its default, normalised, lies between the second and third detents.
  DetentKnob* knob = Attach(kResonance);
  // The normalised default is about 0.59, between 0.25 and 0.75, so the detent becomes 1 while the
  // value stays at the default and is not snapped to 0.5.
  const double def = dlg.GetParam(kResonance)->GetDefault(true);
  g.OnMouseDblClick(70, 260, Left());
  EXPECT_EQ(dlg.SentValues(), (std::vector<double>{def, def}));
  EXPECT_EQ(knob->DetentIndex(), 1);
  EXPECT_EQ(knob->GetValue(0), def);
}

TEST_F(DetentKnobTest, ShiftPressOpensTheMenuPromptAtThePromptPoint)
{
  // A 41-unit frame puts the prompt point at (53.5, 252.5), and the menu box is 40 x 16 from
  // there.
  DetentKnob* knob = Attach(kShape, 3, 41);
  pointer.Press(LeftShift());
  ASSERT_TRUE(g.IsPromptOpen());
  const IPrompt* prompt = g.GetPrompt();
  EXPECT_EQ(prompt->GetBounds(), IRECT(53.5f, 252.5f, 93.5f, 268.5f));
  ASSERT_EQ(prompt->GetKind(), IPrompt::EKind::Menu);
  ASSERT_EQ(prompt->NItems(), 3);
  // The item texts come from the display texts set on kShape.
  EXPECT_STREQ(prompt->GetItemText(0), "low pass");
  EXPECT_STREQ(prompt->GetItemText(1), "band pass wide");
  EXPECT_STREQ(prompt->GetItemText(2), "band pass narrow");
  EXPECT_FALSE(knob->IsPressed());
  EXPECT_FALSE(g.IsCursorHidden());
  EXPECT_EQ(knob->GetValue(0), 0.0);
}

TEST_F(DetentKnobTest, ItemChosenInThePromptIsKeptByAPressWithoutMovement)
{
  DetentKnob* knob = Attach();
  pointer.Press(LeftShift());
  pointer.Release(LeftShift());
  ASSERT_TRUE(g.IsPromptOpen());
  const IRECT item = g.GetPrompt()->GetItemRECT(2);
  // Clicks the centre of the third item, which closes the prompt and sets the parameter to item 2.
  g.OnMouseDown({Pointer(item.MW(), item.MH())});
  g.OnMouseUp({Pointer(item.MW(), item.MH())});
  EXPECT_FALSE(g.IsPromptOpen());
  EXPECT_EQ(knob->DetentIndex(), 2);
  EXPECT_EQ(dlg.GetParam(kShape)->Int(), 2);

  dlg.events.clear();
  pointer.Press();
  pointer.Release();
  EXPECT_EQ(dlg.events, (std::vector<HostEvent>{Begin(kShape), Value(kShape, 1.0), End(kShape)}));
}

TEST_F(DetentKnobTest, ShiftPressWithThePromptDisabledShowsNothingAndShiftDragIsTenTimesFiner)
{
  DetentKnob* knob = Attach();
  knob->DisablePrompt(true);
  pointer.Press(LeftShift());
  EXPECT_FALSE(g.IsPromptOpen());
  EXPECT_EQ(g.GetCapturedControl(), knob);
  // With Shift ten times finer, −300 reaches 300 / 40 / 6 / 10 = 0.125; the second move brings it
  // to 0.25, where 0.5 is sent.
  pointer.Move(0, -300, LeftShift());
  EXPECT_TRUE(dlg.SentValues().empty());
  pointer.Move(0, -300, LeftShift());
  EXPECT_EQ(dlg.SentValues(), std::vector<double>{0.5});
  pointer.Release(LeftShift());
  EXPECT_EQ(dlg.events,
            (std::vector<HostEvent>{Begin(kShape), Value(kShape, 0.5), Value(kShape, 0.5), End(kShape)}));
}

TEST_F(DetentKnobTest, PromptValueKeepsTheDetentInStep)
{
  DetentKnob* knob = Attach();
  // Sends the value and moves the detent to 2; sending the same value again sends nothing.
  knob->SetValueFromUserInput(1.0, 0);
  EXPECT_EQ(dlg.SentValues(), std::vector<double>{1.0});
  EXPECT_EQ(knob->DetentIndex(), 2);
  knob->SetValueFromUserInput(1.0, 0); // unchanged: nothing sent, the detent stays
  EXPECT_EQ(dlg.SentValues(), std::vector<double>{1.0});
  EXPECT_EQ(knob->DetentIndex(), 2);
}

TEST_F(DetentKnobTest, SecondDrawEntryDrawsTheKnobThenTheCopiedBitmap)
{
  // Five frames with three detents; at the value 0.5 both draws use frame 3.
  DetentKnob* knob = Attach(kShape, 3, 40, 5);
  knob->SetValueFromDelegate(0.5, 0);
  knob->Draw(&g);
  ASSERT_EQ(g.calls.size(), 2u);
  EXPECT_EQ(g.calls[0].frame, 3);
  EXPECT_TRUE(g.calls[0].hasBlend) << "the framework's bitmap draw uses the control's blend";
  EXPECT_EQ(g.calls[1].frame, 3);
  EXPECT_FALSE(g.calls[1].hasBlend);
  EXPECT_EQ(g.calls[1].rect, knob->GetRECT());

  g.calls.clear();
  // A null pointer draws nothing.
  knob->Draw(static_cast<IGraphics*>(nullptr));
  EXPECT_TRUE(g.calls.empty());

  // The editor's redraw draws the framework knob only.
  knob->Draw(static_cast<IGraphics&>(g));
  EXPECT_EQ(g.calls.size(), 1u);
}

TEST_F(DetentKnobTest, HostHighlightIsASmallDotAtTheTopRightOfTheTarget)
{
  DetentKnob* knob = Attach();
  // Nothing is drawn until the highlight is switched on.
  knob->DrawPTHighlight(g);
  EXPECT_TRUE(g.calls.empty());
  knob->SetPTParameterHighlight(true, 1);
  knob->DrawPTHighlight(g);
  ASSERT_EQ(g.calls.size(), 1u);
  const DrawCall& c = g.calls[0];
  EXPECT_EQ(c.op, "FillCircle");
  EXPECT_EQ(c.color, knob->GetPTHighlightColor());
  // The dot sits 5 units in from the target's right edge 93 and 5 units below its top 240.
  EXPECT_EQ(c.coords[0], 93.f - 5.f);
  EXPECT_EQ(c.coords[1], 240.f + 5.f);
  EXPECT_EQ(c.radius, 2.f);
  EXPECT_FALSE(c.hasBlend);
}

TEST_F(DetentKnobTest, HideCursorOnDragCanBeSwitchedOff)
{
  DetentKnob* knob = Attach();
  knob->SetHideCursorOnDrag(false);
  pointer.Press();
  EXPECT_FALSE(g.IsCursorHidden());
  pointer.Release();
  // The prompt point can be set directly, replacing the centred one.
  knob->SetPromptCoords(10.f, 20.f);
  EXPECT_EQ(knob->PromptX(), 10.f);
  EXPECT_EQ(knob->PromptY(), 20.f);
}

TEST_F(DetentKnobTest, FewerThanTwoDetentsCountAsTwo)
{
  for (int detents : {1, 0, -3})
  {
    TestDelegate d;
    RecordingGraphics editor(d, 274, 350);
    auto* knob =
        new DetentKnob(53, 240, kShape, detents, StackedBitmap(editor, 40, 40, 3), EDirection::Vertical, 6.0);
    editor.AttachControl(knob);
    // Fewer than two detents behave as two, so the indices are 0 and 1.
    EXPECT_EQ(knob->MaxIndex(), 1);
    PointerDriver p{editor, 70, 260};
    p.Press();
    // 120 / 40 / 6 = 0.5, past the single half-way point, so 1.0 is sent during the drag and again
    // at the release; the wheel step then sends 0.0.
    p.Move(0, -120);
    p.Release();
    editor.OnMouseWheel(70, 260, Left(), -1.f);
    EXPECT_EQ(d.SentValues(), (std::vector<double>{1.0, 1.0, 0.0})) << detents;
  }
}

TEST_F(DetentKnobTest, KnobWithoutExtentDoesNotMove)
{
  // A bitmap that could not be loaded gives a knob without extent.
  auto* knob = new DetentKnob(53, 240, kShape, 3, IBitmap(), EDirection::Vertical, 6.0);
  g.AttachControl(knob);
  // Called on the knob directly, bypassing the editor; with no extent the drag moves nothing and
  // sends nothing.
  knob->OnMouseDrag(53, 240, 0, -50, Left());
  EXPECT_EQ(knob->GetValue(0), 0.0);
  EXPECT_TRUE(dlg.SentValues().empty());
}
} // namespace
