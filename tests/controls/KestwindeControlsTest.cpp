// The value knob (its value box from press to release) and the prompt switch.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "ControlsTestSupport.h"
#include "igraphics/IGraphicsPrompt.h"
#include "ui/IBKestwindeControls.h"

using namespace controls_test;

namespace
{
// Exposes the knob's drag flag and prompt point, which the framework keeps protected.
class ValueKnob : public IBKestwindeKnobControl
{
public:
  using IBKestwindeKnobControl::IBKestwindeKnobControl;
  bool Dragging() const { return mDragging; }
  float PromptX() const { return mPromptX; }
  float PromptY() const { return mPromptY; }
};

// Exposes the switch's prompt point so the tests can check where its prompt would open.
class PromptSwitch : public IBKestwindeSwitchControl
{
public:
  using IBKestwindeSwitchControl::IBKestwindeSwitchControl;
  float PromptX() const { return mPromptX; }
  float PromptY() const { return mPromptY; }
};

// The layout's cutoff knob: at (121, 237), frames of 60 x 60, vertical, gearing 6.
class KestwindeControlsTest : public ::testing::Test
{
protected:
  ValueKnob* AttachKnob(int paramIdx = kCutoff, bool promptEnabled = true)
  {
    // 136 stacked 60 x 60 frames; the rectangle is (121, 237, 181, 297), with its centre at (151,
    // 267).
    auto* knob = new ValueKnob(121, 237, StackedBitmap(g, 60, 60, 136), paramIdx, EDirection::Vertical, 6.0);
    g.AttachControl(knob);
    // The flag is inverted: promptEnabled true means DisablePrompt(false).
    knob->DisablePrompt(!promptEnabled);
    return knob;
  }

  PromptSwitch* AttachSwitch(int paramIdx, bool promptEnabled)
  {
    // Two stacked 40 x 30 frames at (176, 188); the tests press it at (190, 200), inside that
    // area.
    auto* sw = new PromptSwitch(176, 188, StackedBitmap(g, 40, 30, 2), paramIdx);
    g.AttachControl(sw);
    sw->DisablePrompt(!promptEnabled);
    return sw;
  }

  // The value box drawn by the knob's redraw, or none.
  std::vector<DrawCall> ValueBox(IControl& knob)
  {
    g.calls.clear();
    // The knob's own bitmap frame is drawn as a DrawBitmap call, so filtering those calls out
    // leaves only the value box. An empty result means no box is drawn.
    knob.Draw(g);
    std::vector<DrawCall> box;
    for (const DrawCall& c : g.calls)
    {
      if (c.op != "DrawBitmap") box.push_back(c);
    }
    return box;
  }

  TestDelegate dlg;
  RecordingGraphics g{dlg, 274, 350};
  // The pointer is declared after g, which it refers to. It starts at (150, 265), inside the
  // knob's frame.
  PointerDriver pointer{g, 150, 265};
};

TEST_F(KestwindeControlsTest, PromptRectangleIsCentredOnTheFrame)
{
  struct Case
  {
    int frameW;
    int frameH;
    IRECT prompt;
  };
  // Prompt = frame centre minus (20, 8). For 61 x 45 the centre is (151.5, 259.5), giving (131.5,
  // 251.5) to (171.5, 267.5).
  const Case cases[] = {
      {60, 60, IRECT(131, 259, 171, 275)},
      {61, 45, IRECT(131.5f, 251.5f, 171.5f, 267.5f)},
  };
  for (const Case& c : cases)
  {
    const IBitmap bitmap = StackedBitmap(g, c.frameW, c.frameH, 2);
    // Built on the stack and never attached, only to read geometry computed in the constructors.
    ValueKnob knob(121, 237, bitmap, kCutoff, EDirection::Vertical, 6.0);
    PromptSwitch sw(121, 237, bitmap, kLimit);
    EXPECT_EQ(knob.GetRECT(), IRECT(121, 237, 121.f + c.frameW, 237.f + c.frameH));
    EXPECT_EQ(sw.GetRECT(), knob.GetRECT());
    EXPECT_EQ(IRECT(knob.PromptX(), knob.PromptY(), knob.PromptX() + 40, knob.PromptY() + 16), c.prompt);
    EXPECT_EQ(IRECT(sw.PromptX(), sw.PromptY(), sw.PromptX() + 40, sw.PromptY() + 16), c.prompt);
  }
}

TEST_F(KestwindeControlsTest, ValueBoxShowsFromPressToReleaseAlsoWithoutMovement)
{
  ValueKnob* knob = AttachKnob();
  EXPECT_TRUE(ValueBox(*knob).empty());

  // Clearing the dirty flag first proves that the press itself asks for a redraw, even though the
  // value has not moved.
  knob->ClearDirty();
  pointer.Press();
  EXPECT_TRUE(knob->IsDirty());
  const auto box = ValueBox(*knob);
  ASSERT_EQ(box.size(), 2u);
  EXPECT_EQ(box[0].op, "FillRoundRect");
  EXPECT_EQ(box[0].color, IColor(180, 0, 0, 0));
  // 80 x 24 centred on (151, 267): 151 − 40 = 111 and 267 − 12 = 255.
  EXPECT_EQ(box[0].rect, IRECT(111, 255, 191, 279)); // 80 x 24 on the centre (151, 267)
  EXPECT_EQ(box[0].radius, 5.f);
  EXPECT_FALSE(box[0].hasBlend);
  EXPECT_EQ(box[1].op, "DrawText");
  // The box shows the parameter's display text at the initial cutoff value, before any movement.
  EXPECT_EQ(box[1].text, "18000");
  EXPECT_EQ(box[1].rect, box[0].rect);
  EXPECT_FALSE(box[1].hasBlend);
  EXPECT_STREQ(box[1].style.mFont, "Roboto-Regular");
  EXPECT_EQ(box[1].style.mSize, 16.f);
  EXPECT_EQ(box[1].style.mFGColor, COLOR_WHITE);
  EXPECT_EQ(box[1].style.mAlign, EAlign::Center);
  EXPECT_EQ(box[1].style.mVAlign, EVAlign::Middle);

  knob->ClearDirty();
  // Release must mark the knob dirty again so the box is erased, and must show the cursor again.
  pointer.Release();
  EXPECT_TRUE(knob->IsDirty());
  EXPECT_TRUE(ValueBox(*knob).empty());
  EXPECT_FALSE(g.IsCursorHidden());
}

TEST_F(KestwindeControlsTest, ValueBoxFollowsTheValueDuringADrag)
{
  ValueKnob* knob = AttachKnob(kResonance);
  // The knob's value is synced to the parameter's default first, so the box starts from the
  // parameter's own display.
  knob->SetValueFromDelegate(dlg.GetParam(kResonance)->GetNormalized(), 0);
  pointer.Press();
  EXPECT_EQ(ValueBox(*knob)[1].text, "0.35");
  knob->ClearDirty();
  pointer.Move(0, -36); // 36 / 60 / 6 = 0.1 up
  EXPECT_TRUE(knob->IsDirty());
  // (sqrt(0.35) + 0.1)^2 = 0.478...
  EXPECT_EQ(ValueBox(*knob)[1].text, "0.48");
  pointer.Release();
  // The drag is wrapped in one begin/end pair for the host.
  EXPECT_EQ(dlg.events.front(), Begin(kResonance));
  EXPECT_EQ(dlg.events.back(), End(kResonance));
}

TEST_F(KestwindeControlsTest, ShiftPressOpensThePromptWithoutTouchingTheValue)
{
  struct Case
  {
    const char* name;
    int param;
    bool knob;
    bool promptEnabled;
    bool opens;
    IPrompt::EKind kind;
  };
  // The labels switch has its prompt off, so a Shift-press opens nothing there. The knobs ask for
  // text entry and the switches for a menu.
  const Case cases[] = {
      {"cutoff knob", kCutoff, true, true, true, IPrompt::EKind::TextEntry},
      {"resonance knob", kResonance, true, true, true, IPrompt::EKind::TextEntry},
      {"limiter toggle", kLimit, false, true, true, IPrompt::EKind::Menu},
      {"labels switch", kLabels, false, false, false, IPrompt::EKind::Menu},
  };
  for (const Case& c : cases)
  {
    TestDelegate d;
    RecordingGraphics editor(d, 274, 350);
    IControl* control;
    if (c.knob)
      control =
          new ValueKnob(121, 237, StackedBitmap(editor, 60, 60, 136), c.param, EDirection::Vertical, 6.0);
    else
      control = new PromptSwitch(121, 237, StackedBitmap(editor, 60, 60, 2), c.param);
    editor.AttachControl(control);
    control->DisablePrompt(!c.promptEnabled);
    // A value set beforehand lets the test show that the Shift-press leaves it unchanged.
    const double before = 0.25;
    control->SetValueFromDelegate(before, 0);

    editor.OnMouseDown({Pointer(150, 265, LeftShift())});
    EXPECT_EQ(editor.IsPromptOpen(), c.opens) << c.name;
    if (c.opens)
    {
      // Every control here is built at (121, 237) with 60 x 60 frames, so the prompt has the same
      // centred bounds.
      EXPECT_EQ(editor.GetPrompt()->GetBounds(), IRECT(131, 259, 171, 275)) << c.name;
      EXPECT_EQ(editor.GetPrompt()->GetKind(), c.kind) << c.name;
    }
    EXPECT_EQ(control->GetValue(0), before) << c.name;
    // Opening the prompt must not hide the cursor, start a drag or send any value.
    EXPECT_FALSE(editor.IsCursorHidden()) << c.name;
    if (c.knob)
    {
      EXPECT_FALSE(static_cast<ValueKnob*>(control)->Dragging()) << c.name;
    }
    EXPECT_TRUE(d.SentValues().empty()) << c.name;
  }
}

TEST_F(KestwindeControlsTest, PromptedTextSetsTheParameter)
{
  AttachKnob();
  pointer.Press(LeftShift());
  pointer.Release(LeftShift());
  ASSERT_TRUE(g.IsPromptOpen());
  // Each key press carries only the character in utf8[0]; Return then commits the text and closes
  // the prompt.
  for (const char* ch : {"2", "5", "0", "0"})
  {
    IKeyPress key;
    key.utf8[0] = ch[0];
    g.OnKeyDown(key);
  }
  IKeyPress enter;
  enter.VK = kVK_RETURN;
  g.OnKeyDown(enter);
  EXPECT_FALSE(g.IsPromptOpen());
  // The typed text is read as a plain value, so the parameter's real value is 2500, not a
  // normalized one.
  EXPECT_NEAR(dlg.GetParam(kCutoff)->Value(), 2500.0, 1e-6);
}

TEST_F(KestwindeControlsTest, DragAfterAShiftPressContinuesFromTheKnobsValue)
{
  // With the prompt off, Shift-press falls through to the framework knob's fine drag instead of
  // opening a prompt.
  ValueKnob* knob = AttachKnob(kCutoff, false);
  // An ordinary press and drag record a drag value in the framework knob.
  knob->SetValueFromDelegate(0.2, 0);
  pointer.Press();
  pointer.Move(0, -36);
  pointer.Release();
  // Moves the driver back to the press point so the second press starts where the first one did.
  pointer.y = 265;
  // The plug-in moves the knob elsewhere; then a Shift-press and a Shift-drag.
  knob->SetValueFromDelegate(0.8, 0);
  pointer.Press(LeftShift());
  pointer.Move(0, -36, LeftShift()); // 36 / 60 / 60
  // The fine drag continues from the externally set 0.8, not from the value the earlier drag left
  // behind.
  EXPECT_DOUBLE_EQ(knob->GetValue(0), 0.8 + 0.01);
  // A Shift-drag shows no value box.
  EXPECT_TRUE(ValueBox(*knob).empty());
  pointer.Release(LeftShift());
}

TEST_F(KestwindeControlsTest, DoubleClickResetsTheKnobToTheDefault)
{
  ValueKnob* knob = AttachKnob(kResonance);
  knob->SetValueFromDelegate(0.9, 0);
  EXPECT_TRUE(g.OnMouseDblClick(150, 265, Left()));
  // One value is sent: the parameter's normalized default.
  EXPECT_EQ(dlg.SentValues(), std::vector<double>{dlg.GetParam(kResonance)->GetDefault(true)});
  EXPECT_EQ(knob->GetValue(0), dlg.GetParam(kResonance)->GetDefault(true));
}

TEST_F(KestwindeControlsTest, WheelTurnsTheKnobWithoutTheBox)
{
  ValueKnob* knob = AttachKnob(kResonance);
  knob->SetValueFromDelegate(0.5, 0);
  // Two wheel steps add 0.02 here: 0.5 → 0.52, sent once, with no box because there is no press.
  g.OnMouseWheel(150, 265, Left(), 2.f);
  EXPECT_DOUBLE_EQ(knob->GetValue(0), 0.52);
  EXPECT_EQ(dlg.SentValues().size(), 1u);
  EXPECT_TRUE(ValueBox(*knob).empty());
}

TEST_F(KestwindeControlsTest, QuickDoubleClickOnATwoFrameSwitchStepsItTwice)
{
  PromptSwitch* sw = AttachSwitch(kLimit, true);
  sw->SetValueFromDelegate(1.0, 0);
  // A plain click toggles the two-frame switch from 1 to 0.
  g.OnMouseDown({Pointer(190, 200)});
  g.OnMouseUp({Pointer(190, 200)});
  EXPECT_EQ(sw->GetValue(0), 0.0);
  // The double-click counts as a second click and toggles back, so each toggle is its own
  // begin/value/end gesture.
  g.OnMouseDblClick(190, 200, Left());
  g.OnMouseUp({Pointer(190, 200)});
  EXPECT_EQ(sw->GetValue(0), 1.0);
  EXPECT_EQ(dlg.events, (std::vector<HostEvent>{Begin(kLimit), Value(kLimit, 0.0), End(kLimit), Begin(kLimit),
                                                Value(kLimit, 1.0), End(kLimit)}));
}

TEST_F(KestwindeControlsTest, SwitchDoubleClickHandlerResetsToTheDefault)
{
  PromptSwitch* sw = AttachSwitch(kLimit, true);
  sw->SetValueFromDelegate(0.0, 0);
  // Calling the handler directly, not through the editor, takes the reset path: the limiter's
  // default is 1.0, and that value is sent once.
  sw->OnMouseDblClick(190, 200, Left());
  EXPECT_EQ(sw->GetValue(0), 1.0);
  EXPECT_EQ(dlg.SentValues(), std::vector<double>{1.0});
}

TEST_F(KestwindeControlsTest, RightPressOnABoundControlDoesNotReachIt)
{
  ValueKnob* knob = AttachKnob();
  PromptSwitch* sw = AttachSwitch(kLimit, true);
  // Right presses on either control change nothing: the knob does not drag and is not pressed, the
  // switch stays at its initial 0, and the host sees no event.
  g.OnMouseDown({Pointer(150, 265, RightButton())});
  g.OnMouseUp({Pointer(150, 265, RightButton())});
  g.OnMouseDown({Pointer(190, 200, RightButton())});
  g.OnMouseUp({Pointer(190, 200, RightButton())});
  EXPECT_FALSE(knob->Dragging());
  EXPECT_FALSE(knob->IsPressed());
  EXPECT_EQ(sw->GetValue(0), 0.0);
  EXPECT_TRUE(dlg.events.empty());
}

TEST_F(KestwindeControlsTest, KnobWithoutParameterDrawsOnlyItsFrame)
{
  // Without a parameter, a press still starts a drag, but the redraw holds only the frame bitmap
  // and no box.
  ValueKnob* knob = AttachKnob(kNoParameter);
  pointer.Press();
  EXPECT_TRUE(knob->Dragging());
  EXPECT_TRUE(ValueBox(*knob).empty());
  EXPECT_EQ(g.calls.size(), 1u);
  pointer.Release();
}

TEST_F(KestwindeControlsTest, HostHighlightOnBothControls)
{
  ValueKnob* knob = AttachKnob();
  PromptSwitch* sw = AttachSwitch(kLimit, true);
  // Enlarging the switch's target area shows that the dot follows the target rectangle, not the
  // drawn frame.
  sw->SetTargetRECT(IRECT(172, 184, 220, 252));
  for (IControl* c : std::vector<IControl*>{knob, sw})
  {
    g.calls.clear();
    // With no highlight set, nothing is drawn.
    c->DrawPTHighlight(g);
    EXPECT_TRUE(g.calls.empty());
    c->SetPTParameterHighlight(true, 2);
    c->DrawPTHighlight(g);
    ASSERT_EQ(g.calls.size(), 1u);
    EXPECT_EQ(g.calls[0].op, "FillCircle");
    // The dot is 5 in from the target's top-right corner with radius 2: for the knob, (181 − 5,
    // 237 + 5) = (176, 242).
    EXPECT_EQ(g.calls[0].coords[0], c->GetTargetRECT().R - 5.f);
    EXPECT_EQ(g.calls[0].coords[1], c->GetTargetRECT().T + 5.f);
    EXPECT_EQ(g.calls[0].radius, 2.f);
    EXPECT_EQ(g.calls[0].color, c->GetPTHighlightColor());
  }
}
} // namespace
