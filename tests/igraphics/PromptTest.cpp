// The value prompt: a menu of the display texts for lists and switches, a text field otherwise; a choice or
// Enter commits through the control's user-input entry, Escape or a press outside cancels, bad text changes
// nothing, and a control with its prompt disabled opens none.
#include "EditorTestSupport.h"

#include "igraphics/IGraphicsPrompt.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace editor_test
{
namespace
{
// A key press carrying only a virtual key code.
IKeyPress Key(int vk)
{
  IKeyPress k;
  k.VK = vk;
  return k;
}

// A key press carrying text; snprintf truncates to the buffer and always ends it with a
// terminator.
IKeyPress Text(const char* utf8)
{
  IKeyPress k;
  std::snprintf(k.utf8, sizeof(k.utf8), "%s", utf8);
  return k;
}

// A 200×120 editor with controls bound to a list, a frequency and a switch parameter, each with
// its prompt switched on.
class Prompt : public ::testing::Test
{
protected:
  void SetUp() override
  {
    g.LoadFont("Roboto-Regular", "Roboto-Regular.ttf");
    list = g.AttachControl(new ProbeControl(IRECT(10, 10, 50, 50), kList));
    freq = g.AttachControl(new ProbeControl(IRECT(60, 10, 100, 50), kFrequency));
    sw = g.AttachControl(new ProbeControl(IRECT(110, 10, 150, 50), kSwitch));
    for (IControl* c : {list, freq, sw})
      c->DisablePrompt(false);
    // Syncing the control to the parameter makes the field open on "1000".
    freq->SetValueFromDelegate(dlg.GetParam(kFrequency)->GetNormalized());
  }
  // Sends one key press per character.
  void TypeText(const char* s)
  {
    for (; *s; ++s)
    {
      const char c[2] = {*s, 0};
      g.OnKeyDown(Text(c));
    }
  }

  TestDelegate dlg;
  IGraphics g{dlg, 200, 120};
  IControl* list = nullptr;
  IControl* freq = nullptr;
  IControl* sw = nullptr;
};

TEST_F(Prompt, AListOpensAMenuOfItsTextsAndAChoiceCommitsItsValue)
{
  list->PromptUserInput(IRECT(20, 20, 60, 36), 0);
  ASSERT_TRUE(g.IsPromptOpen());
  const IPrompt* p = g.GetPrompt();
  ASSERT_EQ(p->GetKind(), IPrompt::EKind::Menu);
  ASSERT_EQ(p->NItems(), 3);
  EXPECT_STREQ(p->GetItemText(2), "third");
  // Item 0 is checked because the list starts at its first value.
  EXPECT_EQ(p->GetCheckedItem(), 0);
  const IRECT third = p->GetItemRECT(2);
  EXPECT_EQ(third.L, p->GetDrawRECT().L + 1.f);

  g.OnMouseDown({Point(third.MW(), third.MH())});
  g.OnMouseUp({Point(third.MW(), third.MH())});
  EXPECT_FALSE(g.IsPromptOpen());
  // The third of three items is index 2, normalized 2 / (3 − 1) = 1.0, which the parameter holds
  // as 2.0.
  EXPECT_EQ(list->GetValue(), 1.0);
  EXPECT_EQ(dlg.calls, (std::vector<DelegateCall>{{"value", kList, 1.0}}))
      << "a choice sends without a gesture";
  EXPECT_EQ(dlg.GetParam(kList)->Value(), 2.0);
}

TEST_F(Prompt, ASwitchWithTextsOpensAMenuAndItsMenuStaysInsideTheEditor)
{
  // The requested area reaches past the 200×120 editor on the right and bottom, so the menu must
  // be moved back inside.
  sw->PromptUserInput(IRECT(180, 110, 220, 126), 0);
  const IPrompt* p = g.GetPrompt();
  ASSERT_EQ(p->GetKind(), IPrompt::EKind::Menu);
  EXPECT_EQ(p->NItems(), 2);
  EXPECT_LE(p->GetDrawRECT().R, 200.f);
  EXPECT_LE(p->GetDrawRECT().B, 120.f);
}

TEST_F(Prompt, APressOutsideOrEscapeCancelsWithoutAValue)
{
  list->PromptUserInput(IRECT(20, 20, 60, 36), 0);
  // The press at (190, 110) is outside the menu; no captured control shows it closed the menu
  // without starting a drag.
  g.OnMouseDown({Point(190, 110)});
  EXPECT_FALSE(g.IsPromptOpen());
  EXPECT_TRUE(g.GetCapturedControl() == nullptr) << "the press that cancels reaches no control";

  list->PromptUserInput(IRECT(20, 20, 60, 36), 0);
  g.OnKeyDown(Key(kVK_ESCAPE));
  EXPECT_FALSE(g.IsPromptOpen());
  // Neither cancel sent anything to the delegate.
  EXPECT_TRUE(dlg.calls.empty());
}

TEST_F(Prompt, AContinuousParameterOpensATextFieldWithItsValueSelected)
{
  freq->PromptUserInput(IRECT(60, 20, 100, 36), 0);
  const IPrompt* p = g.GetPrompt();
  ASSERT_EQ(p->GetKind(), IPrompt::EKind::TextEntry);
  EXPECT_EQ(p->GetText(), "1000");
  // The value is selected on opening, so the first typed character replaces it.
  EXPECT_TRUE(p->IsAllSelected());

  TypeText("2500");
  EXPECT_EQ(p->GetText(), "2500") << "typing replaces the selection";
  g.OnKeyDown(Key(kVK_RETURN));
  EXPECT_FALSE(g.IsPromptOpen());
  EXPECT_DOUBLE_EQ(dlg.GetParam(kFrequency)->Value(), 2500.0);
}

// Each case opens a fresh field holding "1000" with all selected. End then "0" appends: "10000".
// Backspace clears the selection. Left collapses to the start, so Delete removes the "1": "000".
// Right then two backspaces: "10". Home then "5": "51000". The control characters 0x7f and 0x01
// are ignored.
TEST_F(Prompt, TextFieldEditing)
{
  struct Case
  {
    std::vector<IKeyPress> keys;
    const char* text;
  } cases[] = {
      {{Key(kVK_END), Text("0")}, "10000"},      {{Key(kVK_BACK)}, ""},
      {{Key(kVK_LEFT), Key(kVK_DELETE)}, "000"}, {{Key(kVK_RIGHT), Key(kVK_BACK), Key(kVK_BACK)}, "10"},
      {{Key(kVK_HOME), Text("5")}, "51000"},     {{Text("\x7f"), Text("\x01")}, "1000"},
  };
  for (const Case& c : cases)
  {
    freq->PromptUserInput(IRECT(60, 20, 100, 36), 0);
    for (const IKeyPress& k : c.keys)
      g.OnKeyDown(k);
    EXPECT_EQ(g.GetPrompt()->GetText(), c.text);
    // Cancelling lets the next case open a new field.
    g.CancelPrompt();
  }
}

TEST_F(Prompt, TextThatIsNoValueChangesNothing)
{
  // A word, trailing letters, "nan", empty text and a number beyond double range each close the
  // field, keep 1000 and send no value.
  for (const char* bad : {"fast", "12abc", "nan", "", "1e999"})
  {
    freq->PromptUserInput(IRECT(60, 20, 100, 36), 0);
    // Backspace first clears the selected "1000", so only the bad text remains.
    g.OnKeyDown(Key(kVK_BACK));
    TypeText(bad);
    g.OnKeyDown(Key(kVK_RETURN));
    EXPECT_FALSE(g.IsPromptOpen());
    EXPECT_DOUBLE_EQ(dlg.GetParam(kFrequency)->Value(), 1000.0) << bad;
  }
  EXPECT_TRUE(dlg.calls.empty());
}

TEST_F(Prompt, AnOutOfRangeValueIsClampedByTheParameter)
{
  freq->PromptUserInput(IRECT(60, 20, 100, 36), 0);
  TypeText("99999");
  g.OnKeyDown(Key(kVK_RETURN));
  // 99999 is above the parameter's range and is clamped to 18000.
  EXPECT_DOUBLE_EQ(dlg.GetParam(kFrequency)->Value(), 18000.0);
}

TEST_F(Prompt, ReturnOnTheTextAsShownKeepsTheValueAndAnEditedTextIsTaken)
{
  // 1234.4 Hz is shown rounded, "1234": confirming that text unedited must not round the value.
  struct Case
  {
    std::vector<IKeyPress> keys;
    double expected;
  } cases[] = {
      {{}, 1234.4},
      {{Key(kVK_LEFT), Key(kVK_HOME), Key(kVK_RIGHT), Key(kVK_END)}, 1234.4},
      {{Text("\x01")}, 1234.4},
      {{Key(kVK_END), Key(kVK_BACK), Text("4")}, 1234.0},
      {{Text("2"), Text("5")}, 25.0},
  };
  for (const Case& c : cases)
  {
    // Earlier cases commit 1234 or 25, so the parameter, the control and the call log are reset
    // each time.
    dlg.GetParam(kFrequency)->Set(1234.4);
    freq->SetValueFromDelegate(dlg.GetParam(kFrequency)->GetNormalized());
    dlg.calls.clear();
    freq->PromptUserInput(IRECT(60, 20, 100, 36), 0);
    // The field shows "1234" whatever the case will do, so only edits can tell the cases apart.
    ASSERT_EQ(g.GetPrompt()->GetText(), "1234");
    for (const IKeyPress& k : c.keys)
      g.OnKeyDown(k);
    g.OnKeyDown(Key(kVK_RETURN));
    EXPECT_FALSE(g.IsPromptOpen());
    EXPECT_DOUBLE_EQ(dlg.GetParam(kFrequency)->Value(), c.expected) << c.keys.size();
    // Values are sent only when the text was edited; moving the caret or a control character
    // counts as no edit, while deleting and retyping the same "4" does and commits 1234.
    EXPECT_EQ(dlg.calls.empty(), c.expected == 1234.4) << "no value sent for the text as shown";
  }
}

TEST_F(Prompt, NoPromptWhenItIsDisabledOrNoParameterIsBound)
{
  list->DisablePrompt(true);
  list->PromptUserInput(IRECT(20, 20, 60, 36), 0);
  // A disabled prompt opens nothing.
  EXPECT_FALSE(g.IsPromptOpen());
  // A control made without a parameter opens no prompt even with its prompt switched on.
  IControl* unbound = g.AttachControl(new ProbeControl(IRECT(0, 60, 10, 70)));
  unbound->DisablePrompt(false);
  unbound->PromptUserInput(IRECT(0, 60, 40, 76), 0);
  EXPECT_FALSE(g.IsPromptOpen());
}

// Records where texts are drawn.
class TextRecorder : public IGraphics
{
public:
  using IGraphics::IGraphics;
  // Keeps each text and its bounds, then draws as usual.
  void DrawText(const IText& text, const char* str, const IRECT& bounds, const IBlend* blend) override
  {
    texts.emplace_back(str, bounds);
    IGraphics::DrawText(text, str, bounds, blend);
  }
  std::vector<std::pair<std::string, IRECT>> texts;
};

// For both the menu and the text field, every drawn text must lie inside the prompt's area and at
// least 3 px in from its left edge.
TEST(PromptDrawing, EveryTextLiesInsideItsFieldOrMenuAndLeavesRoomForTheMark)
{
  TestDelegate dlg;
  TextRecorder g(dlg, 200, 120);
  ASSERT_TRUE(g.LoadFont("Roboto-Regular", "Roboto-Regular.ttf"));
  IControl* list = g.AttachControl(new ProbeControl(IRECT(10, 10, 50, 50), kList));
  IControl* freq = g.AttachControl(new ProbeControl(IRECT(60, 10, 100, 50), kFrequency));
  for (IControl* c : {list, freq})
    c->DisablePrompt(false);
  for (IControl* c : {list, freq})
  {
    c->PromptUserInput(IRECT(20, 20, 60, 36), 0);
    g.texts.clear();
    g.DrawDirty();
    const IRECT area = g.GetPrompt()->GetDrawRECT();
    ASSERT_FALSE(g.texts.empty());
    for (const auto& [text, r] : g.texts)
    {
      EXPECT_TRUE(area.Contains(r)) << text;
      EXPECT_GE(r.L, area.L + 3.f) << text;
    }
    g.CancelPrompt();
  }
}

TEST_F(Prompt, ThePromptIsDrawnOverTheControlsAndItsAreaIsRedrawnWhenItCloses)
{
  // Drawing first clears earlier dirt, so the dirty area checked next comes from opening the
  // prompt.
  g.DrawDirty();
  list->PromptUserInput(IRECT(20, 20, 60, 36), 0);
  IRECTList rects;
  ASSERT_TRUE(g.IsDirty(rects));
  EXPECT_TRUE(rects.Bounds().Contains(g.GetPrompt()->GetDrawRECT()));
  g.DrawDirty();
  const IRECT area = g.GetPrompt()->GetDrawRECT();
  // After closing, the prompt's former area must be dirty so the controls under it are drawn
  // again.
  g.CancelPrompt();
  rects.Clear();
  ASSERT_TRUE(g.IsDirty(rects));
  EXPECT_TRUE(rects.Bounds().Contains(area));
}

TEST_F(Prompt, ADecimalCommaIsReadAsADecimalPointAndTextThatIsNoNumberStaysRefused)
{
  struct Case
  {
    const char* text;
    double expected; // 1000 (the value before): refused
  } cases[] = {
      {"2500,5", 2500.5},
      {"1234,5 Hz", 1234.5},
      {",5", 10.0},
      {"2500.5", 2500.5},
      {"0,6", 10.0},
      {"1234,567", 1234.567},
      {"12,0000", 12.0},
      {"12,00 Hz", 12.0},
      {"0,600", 10.0},
      {"1,2,3", 1000.0},
      {"1,000.5", 1000.0},
      {"12,abc", 1000.0},
      {",", 1000.0},
      // A comma that may group thousands is not guessed at.
      {"12,000", 1000.0},
      {"1,000 Hz", 1000.0},
      {"999,999", 1000.0},
      {"-1,000", 1000.0},
  };
  for (const Case& c : cases)
  {
    // Accepted cases change the value, so each starts again from 1000.
    dlg.GetParam(kFrequency)->Set(1000.0);
    freq->SetValueFromDelegate(dlg.GetParam(kFrequency)->GetNormalized());
    freq->PromptUserInput(IRECT(60, 20, 100, 36), 0);
    TypeText(c.text);
    g.OnKeyDown(Key(kVK_RETURN));
    EXPECT_FALSE(g.IsPromptOpen());
    EXPECT_NEAR(dlg.GetParam(kFrequency)->Value(), c.expected, 1e-9) << c.text;
  }
}

// A control whose press opens its prompt, as the editor's Shift-press does.
class PromptOnPress : public ProbeControl
{
public:
  using ProbeControl::ProbeControl;
  // Opens the prompt over a 40×16 area centred on the press.
  void OnMouseDown(float x, float y, const IMouseMod&) override
  {
    PromptUserInput(IRECT(x - 20.f, y - 8.f, x + 20.f, y + 8.f), 0);
  }
};

TEST_F(Prompt, TheFurtherPressesOfTheRunOfClicksThatOpenedOrChoseFromAMenuReachNothing)
{
  std::vector<std::string> log;
  // The opener covers 10..50 × 60..120 and logs the presses that reach it.
  IControl* opener = g.AttachControl(new PromptOnPress(IRECT(10, 60, 50, 120), kList, &log));
  opener->DisablePrompt(false);
  // The menu opens with its first item under the pointer, (30, 80). The run's second press comes as a double
  // click, its third as a press that continues the run.
  g.OnMouseDown({Point(30, 80)});
  g.OnMouseUp({Point(30, 80)});
  ASSERT_TRUE(g.IsPromptOpen());
  // The press that opened the menu is not itself one left out.
  EXPECT_FALSE(g.LastPressLeftOut());
  ASSERT_TRUE(g.GetPrompt()->GetItemRECT(0).Contains(30, 80));
  // A double click at the first item, within the run that opened the menu, must not choose it.
  g.OnMouseDblClick(30, 80, IMouseMod(true));
  EXPECT_TRUE(g.LastPressLeftOut());
  g.OnMouseUp({Point(30, 80)});
  // The second argument marks this press as continuing the run of clicks.
  g.OnMouseDown({Point(30, 80)}, true);
  EXPECT_TRUE(g.LastPressLeftOut());
  g.OnMouseUp({Point(30, 80)});
  ASSERT_TRUE(g.IsPromptOpen()) << "the menu stays open";
  EXPECT_TRUE(std::none_of(dlg.calls.begin(), dlg.calls.end(),
                           [](const DelegateCall& call) { return call.what == "value"; }))
      << "nothing chosen";

  // A later run of clicks on an item is a deliberate choice: its first press takes the item, and its further
  // presses reach no control under the closed menu.
  const IRECT third = g.GetPrompt()->GetItemRECT(2);
  // The third item lies over the opener, so any press that reached it would log and could open a
  // new prompt.
  ASSERT_TRUE(opener->GetRECT().Contains(third.MW(), third.MH()));
  g.OnMouseDown({Point(third.MW(), third.MH())});
  g.OnMouseUp({Point(third.MW(), third.MH())});
  EXPECT_FALSE(g.IsPromptOpen());
  // Clearing the log leaves only the presses that follow the choice.
  log.clear();
  g.OnMouseDblClick(third.MW(), third.MH(), IMouseMod());
  g.OnMouseUp({Point(third.MW(), third.MH())});
  g.OnMouseDown({Point(third.MW(), third.MH())}, true);
  g.OnMouseUp({Point(third.MW(), third.MH())});
  g.OnMouseDblClick(third.MW(), third.MH(), IMouseMod());
  g.OnMouseUp({Point(third.MW(), third.MH())});
  EXPECT_EQ(log, std::vector<std::string>{});
  EXPECT_FALSE(g.IsPromptOpen());
  // The choice of the third item stands: parameter value 2.0.
  EXPECT_EQ(dlg.GetParam(kList)->Value(), 2.0);

  // A press that begins a run of its own reaches the control, and one right after the opening press chooses.
  g.OnMouseDown({Point(30, 80)});
  // A plain press after the run ends starts a run of its own and reaches the opener, opening the
  // menu again.
  EXPECT_FALSE(g.LastPressLeftOut());
  g.OnMouseUp({Point(30, 80)});
  ASSERT_TRUE(g.IsPromptOpen());
  // A second plain press on the first item chooses it, giving value 0.
  g.OnMouseDown({Point(30, 80)});
  EXPECT_FALSE(g.IsPromptOpen());
  EXPECT_EQ(dlg.GetParam(kList)->Value(), 0.0);
}

// Records the clips and where texts and lines are drawn.
class FieldRecorder : public IGraphics
{
public:
  using IGraphics::IGraphics;
  // Mirrors the clip stack so DrawText can note the innermost clip.
  void PushClip(const IRECT& bounds) override
  {
    clips.push_back(bounds);
    IGraphics::PushClip(bounds);
  }
  void PopClip() override
  {
    clips.pop_back();
    IGraphics::PopClip();
  }
  void DrawText(const IText& text, const char* str, const IRECT& bounds, const IBlend* blend) override
  {
    textRect = bounds;
    textClip = clips.empty() ? IRECT() : clips.back();
    IGraphics::DrawText(text, str, bounds, blend);
  }
  // Takes each drawn line's start x as the caret's position.
  void DrawLine(const IColor& color, float x1, float y1, float x2, float y2, const IBlend* blend,
                float thickness) override
  {
    caretX = x1;
    IGraphics::DrawLine(color, x1, y1, x2, y2, blend, thickness);
  }
  std::vector<IRECT> clips;
  IRECT textRect;
  IRECT textClip;
  float caretX = -1.f;
};

TEST(PromptDrawing, TextWiderThanTheFieldIsClippedToItAndScrollsToKeepTheCaretInView)
{
  TestDelegate dlg;
  FieldRecorder g(dlg, 200, 120);
  ASSERT_TRUE(g.LoadFont("Roboto-Regular", "Roboto-Regular.ttf"));
  IControl* freq = g.AttachControl(new ProbeControl(IRECT(60, 10, 100, 50), kFrequency));
  freq->DisablePrompt(false);
  freq->PromptUserInput(IRECT(60, 20, 100, 36), 0);
  const IRECT inner = g.GetPrompt()->GetTextRECT();
  // The text area is the prompt's 60..100 area inset 3 px on each side: 63..97, 34 px wide.
  EXPECT_EQ(inner, IRECT(63, 20, 97, 36));

  enum class Shown
  {
    End,   // the end of the text at the field's right edge, the caret there
    Start, // the start at the left edge, the caret there
    Kept   // as before, the caret inside
  };
  struct Case
  {
    const char* what;
    std::vector<IKeyPress> keys;
    Shown shown;
  } cases[] = {
      {"typed past the field's width",
       {Text("1"), Text("2"), Text("3"), Text("4"), Text("5"), Text("6"), Text("7"), Text("8"), Text("9"),
        Text(" "), Text("H"), Text("z")},
       Shown::End},
      {"two steps left", {Key(kVK_LEFT), Key(kVK_LEFT)}, Shown::Kept},
      {"home", {Key(kVK_HOME)}, Shown::Start},
      {"two steps right", {Key(kVK_RIGHT), Key(kVK_RIGHT)}, Shown::Kept},
      {"end", {Key(kVK_END)}, Shown::End},
      {"one more character", {Text("0")}, Shown::End},
  };
  float lastLeft = 0.f;
  for (const Case& c : cases)
  {
    for (const IKeyPress& k : c.keys)
      g.OnKeyDown(k);
    g.DrawDirty();
    const float textW = g.MeasureText(IText(IPrompt::kTextSize, COLOR_BLACK, "Roboto-Regular"),
                                      g.GetPrompt()->GetText().c_str());
    // Every case's text is over 1.5 × 34 = 51 px wide, so the field must scroll.
    ASSERT_GT(textW, inner.W() * 1.5f) << c.what;
    EXPECT_EQ(g.textClip, inner) << c.what << ": the text is clipped to the field";
    // An empty stack after drawing shows each pushed clip was popped.
    EXPECT_TRUE(g.clips.empty()) << "every clip is popped";
    EXPECT_GE(g.caretX, inner.L - 0.01f) << c.what;
    EXPECT_LE(g.caretX, inner.R + 0.01f) << c.what;
    switch (c.shown)
    {
    case Shown::End:
      EXPECT_NEAR(g.textRect.L + textW, inner.R, 0.01f) << c.what;
      EXPECT_NEAR(g.caretX, inner.R, 0.01f) << c.what;
      break;
    case Shown::Start:
      EXPECT_NEAR(g.textRect.L, inner.L, 0.01f) << c.what;
      EXPECT_NEAR(g.caretX, inner.L, 0.01f) << c.what;
      break;
    case Shown::Kept:
      // Kept means the text did not move since the previous case while the caret stays strictly
      // inside.
      EXPECT_NEAR(g.textRect.L, lastLeft, 0.01f) << c.what;
      EXPECT_GT(g.caretX, inner.L) << c.what;
      EXPECT_LT(g.caretX, inner.R) << c.what;
      break;
    }
    lastLeft = g.textRect.L;
  }
}
} // namespace
} // namespace editor_test
