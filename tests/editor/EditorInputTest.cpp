// The editor under real pointer input while the host does its own things: values the host or MIDI sends
// during a drag, drags cut short by a closing, hidden or vanished window, a host rescale in the middle of a
// drag, a prompt confirmed without an edit, text wider than the prompt's field, another button held before
// or pressed during a drag, and fast runs of clicks that open a control's menu or choose from it.
#include "EditorWindowFixture.h"

#include <algorithm>
#include <functional>

namespace editor_e2e
{
namespace
{
class EditorInput : public EditorWindow
{
protected:
  fs::path PrefsFile() const
  {
    return mRoot /
           "home/Library/Application Support/Kestwinde Audio/Preferences/QuorvexFilter-display-scale.txt";
  }

  std::string SavedScale() const
  {
    std::ifstream in(PrefsFile());
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }

  std::vector<std::pair<uint32_t, uint32_t>> ResizeRequests()
  {
    return mInstance->Host().Calls().guiResizeRequests;
  }
};

TEST_F(EditorInput, AValueTheHostOrMidiSendsDuringAKnobDragIsShownAfterTheRelease)
{
  struct Case
  {
    const char* what;
    std::function<void(qfhost::InputEventList&)> send;
    double expected;
  } cases[] = {
      {"automation", [](qfhost::InputEventList& e) { e.AddParamValue(0, kCutoff, 0.2); }, 0.2},
      {"cc-74", [](qfhost::InputEventList& e) { e.AddMidi(0, 0, 0xB3, 74, 0); }, 0.0},
  };
  for (const Case& c : cases)
  {
    OpenEditor();
    // The knob held after a drag down from 18000 Hz.
    mHost->MoveTo(151, 267);
    mHost->Press();
    mHost->MoveTo(151, 290);
    mHost->MoveTo(151, 310);
    Flush();
    ProcessWith(c.send);
    mHost->Pump(100);
    mHost->Release();
    mHost->Pump(100);

    EXPECT_NEAR(*mInstance->ParamValue(kCutoff), c.expected, 1e-9) << c.what;
    qfrender::EditorPicture knob;
    knob.params = {{"cutoff frequency", Text(kCutoff)}};
    EXPECT_TRUE(Shows(knob, "editor-input-after-" + std::string(c.what) + ".png"))
        << c.what << ": the knob shows " << Text(kCutoff);
  }
}

TEST_F(EditorInput, ADragResizeCutShortEndsOnTheSnappedScaleWhichIsSavedAndReopened)
{
  // The drag reaches 1.2647 (347 x 443); its release would snap it to 1.25 (343 x 438).
  enum class Cut
  {
    Hide,
    Destroy,
    HostWindowDestroyed,
    EditorWindowUnmapped
  };
  struct Case
  {
    const char* what;
    Cut cut;
    bool hostAsked; // for the snapped size; a window that is going is not resized
  } cases[] = {{"hide", Cut::Hide, false},
               {"destroy", Cut::Destroy, false},
               {"host window destroyed", Cut::HostWindowDestroyed, false},
               {"editor window unmapped", Cut::EditorWindowUnmapped, true}};
  for (const Case& c : cases)
  {
    // The editor of the case before goes first: it saves its scale as it closes.
    mHost.reset();
    mInstance.reset();
    fs::remove(PrefsFile());
    OpenEditor();
    mHost->MoveTo(262, 340);
    mHost->Press();
    for (int i = 1; i <= 5; ++i)
      mHost->MoveTo(262 + 70 * i / 5, 340 + 90 * i / 5);
    ASSERT_EQ(mHost->EditorSize(), std::make_pair(uint32_t(347), uint32_t(443))) << c.what;
    const size_t requests = ResizeRequests().size();

    xcb_connection_t* other = xcb_connect(nullptr, nullptr);
    switch (c.cut)
    {
    case Cut::Hide:
      ASSERT_TRUE(mHost->Hide());
      break;
    case Cut::Destroy:
      mHost->Close();
      break;
    case Cut::HostWindowDestroyed:
      xcb_destroy_window(other, mHost->HostWindow());
      break;
    case Cut::EditorWindowUnmapped:
      xcb_unmap_window(other, mHost->EditorWindow());
      break;
    }
    std::free(xcb_get_input_focus_reply(other, xcb_get_input_focus(other), nullptr));
    xcb_disconnect(other);
    mHost->Pump(100);
    mHost->Release();

    if (c.cut == Cut::HostWindowDestroyed || c.cut == Cut::EditorWindowUnmapped)
    {
      EXPECT_EQ(mHost->EditorSize(), std::make_pair(uint32_t(343), uint32_t(438))) << c.what;
    }
    const auto after = ResizeRequests();
    if (c.hostAsked)
    {
      ASSERT_EQ(after.size(), requests + 1) << c.what;
      EXPECT_EQ(after.back(), std::make_pair(uint32_t(343), uint32_t(438))) << c.what;
    }
    else
    {
      EXPECT_EQ(after.size(), requests) << c.what << ": no request into a window that is going away";
    }

    mHost->Close();
    EXPECT_EQ(SavedScale(), "1.2500\n") << c.what;
    mHost.reset();
    mInstance = std::make_unique<ClapInstance>(mLibrary);
    mHost = std::make_unique<EditorHost>(*mInstance);
    ASSERT_TRUE(mHost->Open());
    EXPECT_EQ(mHost->EditorSize(), std::make_pair(uint32_t(343), uint32_t(438))) << c.what;
  }
}

TEST_F(EditorInput, AKnobDraggedDownKeepsGoingDownAcrossAHostRescale)
{
  OpenEditor();
  mHost->MoveTo(151, 267);
  mHost->Press();
  double last = *mInstance->ParamValue(kCutoff);
  for (int y = 280; y <= 400; y += 20)
  {
    if (y == 340)
    {
      ASSERT_TRUE(mHost->SetScale(2.0));
    }
    mHost->MoveTo(151, y);
    const double now = *mInstance->ParamValue(kCutoff);
    EXPECT_LT(now, last) << "at " << y;
    last = now;
  }
  mHost->Release();
  EXPECT_EQ(mHost->EditorSize(), std::make_pair(uint32_t(548), uint32_t(700)));
  const std::vector<std::string> events = Flush();
  ASSERT_GE(events.size(), 2u);
  EXPECT_EQ(events.front(), "begin 2");
  EXPECT_EQ(events.back(), "end 2");
}

TEST_F(EditorInput, ACornerDragGoesOnFromTheScaleReachedAcrossAHostRescale)
{
  OpenEditor();
  mHost->MoveTo(263, 341);
  mHost->Press();
  // +124 and +161 pixels: 1.4715 across, 1.4721 down, the smaller wins.
  for (int i = 1; i <= 4; ++i)
    mHost->MoveTo(263 + 124 * i / 4, 341 + 161 * i / 4);
  ASSERT_EQ(mHost->EditorSize(), std::make_pair(uint32_t(403), uint32_t(515)));
  ASSERT_TRUE(mHost->SetScale(2.0));
  EXPECT_EQ(mHost->EditorSize(), std::make_pair(uint32_t(806), uint32_t(1030)));
  // Two pixels are one point at host scale 2: the scale grows by a point over the press position.
  mHost->MoveTo(387 + 2, 502 + 2);
  const auto dragged = mHost->EditorSize();
  EXPECT_GE(dragged->first, 806u);
  EXPECT_LE(dragged->first, 810u);
  mHost->Release();
  EXPECT_TRUE(WaitForEditorSize(822, 1050));
  EXPECT_EQ(mHost->EditorSize(), std::make_pair(uint32_t(822), uint32_t(1050))) << "1.5 at host scale 2";
  EXPECT_EQ(mHost->HostWindowSize(), std::make_pair(822, 1050));
  EXPECT_EQ(mHost->EditorWindowSize(), std::make_pair(822, 1050));
}

TEST_F(EditorInput, ReturnOnAPromptWhoseTextWasNotEditedKeepsTheValue)
{
  struct Case
  {
    clap_id param;
    const char* name;
    double value; // between two display texts, on the knob frame of the nearer one
    int x, y;     // the knob's centre
  } cases[] = {{kResonance, "resonance", 0.61, 222, 267}, {kCutoff, "cutoff frequency", 0.7777, 151, 267}};
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    OpenEditor();
    ProcessWith([&](qfhost::InputEventList& e) { e.AddParamValue(0, c.param, c.value); });
    qfrender::EditorPicture picture;
    picture.params = {{c.name, Text(c.param)}};
    const std::string shot = "editor-prompt-return-" + std::to_string(c.param);
    ASSERT_TRUE(Shows(picture, shot + "-before.png"))
        << "the knob shows the host's value before the prompt opens";
    mHost->KeyDown("Shift_L");
    mHost->Click(c.x, c.y);
    mHost->KeyUp("Shift_L");
    ASSERT_TRUE(Shows(picture, shot + "-open.png", false)) << "the prompt opens";
    Flush();
    mHost->TapKey("Return");
    EXPECT_TRUE(Shows(picture, shot + "-closed.png")) << "the prompt closes";
    const std::vector<std::string> events = Flush();
    EXPECT_TRUE(std::find(events.begin(), events.end(), "value " + std::to_string(c.param)) == events.end())
        << c.param;
    EXPECT_NEAR(*mInstance->ParamValue(c.param), c.value, 1e-12) << c.param;
  }
}

TEST_F(EditorInput, TextTypedIntoThePromptStaysInsideItsFieldWhenTheKnobUnderItIsRedrawn)
{
  enum class Redraw
  {
    PointerLeavesTheKnob,
    AutomationMovesTheKnob
  };
  struct Case
  {
    const char* what;
    Redraw redraw;
    int scale;
  } cases[] = {{"pointer-leaves", Redraw::PointerLeavesTheKnob, 1},
               {"automation", Redraw::AutomationMovesTheKnob, 1},
               {"pointer-leaves", Redraw::PointerLeavesTheKnob, 2},
               {"automation", Redraw::AutomationMovesTheKnob, 2}};
  for (const Case& c : cases)
  {
    const std::string name =
        "editor-prompt-clipped-" + std::string(c.what) + "-" + std::to_string(c.scale) + ".png";
    SCOPED_TRACE(name);
    EditorOptions options;
    options.hostScale = c.scale;
    OpenEditor(options);
    const int s = c.scale;
    mHost->KeyDown("Shift_L");
    mHost->Click(151 * s, 267 * s);
    mHost->KeyUp("Shift_L");
    // Wider than the 40-unit field.
    mHost->Type("2500 Hz");
    if (c.redraw == Redraw::PointerLeavesTheKnob)
      mHost->MoveTo(40 * s, 150 * s);
    else
      ProcessWith([](qfhost::InputEventList& e) { e.AddParamValue(0, kCutoff, 0.3); });

    // The field (131, 259) to (171, 275), with a unit around it for its smoothed edges; all else is the
    // editor as it is without a prompt.
    const PixelArea field{130 * s, 258 * s, 172 * s, 276 * s};
    qfrender::EditorPicture picture;
    picture.scale = static_cast<float>(s);
    picture.params = {{"cutoff frequency", Text(kCutoff)}};
    std::string error;
    cairo_surface_t* expected = qfrender::RenderEditor(picture, error);
    ASSERT_NE(expected, nullptr) << error;
    int outside = 0;
    int inside = 0;
    const bool clean = mHost->PumpUntil(
        [&]
        {
          cairo_surface_t* shot = mHost->Screenshot();
          cairo_surface_write_to_png(shot, (ScreenshotDir() + "/" + name).c_str());
          outside = MaxChannelDifferenceWhere(shot, expected, 274 * s, 350 * s,
                                              [&](int x, int y) { return !field.Contains(x, y); });
          inside = MaxChannelDifferenceWhere(shot, expected, 274 * s, 350 * s,
                                             [&](int x, int y) { return field.Contains(x, y); });
          cairo_surface_destroy(shot);
          return outside <= 2;
        },
        5000);
    cairo_surface_destroy(expected);
    EXPECT_TRUE(clean) << "drawn outside the field: channel difference " << outside;
    EXPECT_GT(inside, 40) << "the field is still open";
    mHost->TapKey("Escape");
  }
}

TEST_F(EditorInput, AKnobDragEndsOnlyOnTheReleaseOfTheButtonThatStartedIt)
{
  struct Case
  {
    const char* what;
    int button;         // the other one
    bool pressedBefore; // held since before the drag's own press, there; else pressed during the drag
    int x, y;
    bool releasedFirst; // before the drag's own button
  } cases[] = {
      {"right-during-released-first", 3, false, 0, 0, true},
      {"middle-during-released-first", 2, false, 0, 0, true},
      {"right-during-released-last", 3, false, 0, 0, false},
      // A right press on the knob goes to its (empty) context menu; a middle press beside it reaches nothing.
      {"right-before-released-first", 3, true, 151, 267, true},
      {"right-before-released-last", 3, true, 151, 267, false},
      {"middle-before-released-first", 2, true, 40, 150, true},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.what);
    OpenEditor();
    if (c.pressedBefore)
    {
      mHost->MoveTo(c.x, c.y);
      mHost->Press(c.button);
    }
    mHost->MoveTo(151, 267);
    mHost->Press();
    mHost->MoveTo(151, 290);
    if (!c.pressedBefore) mHost->Press(c.button);
    if (c.releasedFirst) mHost->Release(c.button);

    // The drag goes on: the value follows the pointer, the value box shows and the gesture is open.
    const double before = *mInstance->ParamValue(kCutoff);
    mHost->MoveTo(151, 310);
    EXPECT_TRUE(mHost->PumpUntil([&] { return *mInstance->ParamValue(kCutoff) < before; }, 3000))
        << "the value follows the pointer";
    qfrender::EditorPicture knob;
    knob.params = {{"cutoff frequency", Text(kCutoff)}};
    EXPECT_TRUE(Shows(knob, "editor-input-drag-held-" + std::string(c.what) + ".png", false))
        << "the value box shows";
    std::vector<std::string> events = Flush();
    EXPECT_EQ(std::count(events.begin(), events.end(), "begin 2"), 1);
    EXPECT_EQ(std::count(events.begin(), events.end(), "end 2"), 0) << "the gesture goes on";

    mHost->Release();
    if (!c.releasedFirst) mHost->Release(c.button);
    EXPECT_TRUE(Shows(knob, "editor-input-drag-released-" + std::string(c.what) + ".png"))
        << "the value box goes";
    events = Flush();
    EXPECT_EQ(events, std::vector<std::string>{"end 2"});

    // Afterwards the editor is as a fresh one, also after the pointer leaves and automation moves the knob.
    mHost->MoveTo(40, 150);
    ProcessWith([](qfhost::InputEventList& e) { e.AddParamValue(0, kCutoff, 0.3); });
    qfrender::EditorPicture picture;
    picture.params = {{"cutoff frequency", Text(kCutoff)}};
    EXPECT_TRUE(Shows(picture, "editor-input-second-button-" + std::string(c.what) + ".png"))
        << "the knob shows " << Text(kCutoff);
  }
}

TEST_F(EditorInput, AFastRunOfClicksReachesNothingAfterThePressThatOpenedAMenuOrChoseFromIt)
{
  // What a later deliberate click does, its time apart from the run.
  enum class Later
  {
    Click,     // at the control's centre plus laterDy: an item of the open menu, or the control itself
    ShiftClick // on the control: its menu opens again
  };
  struct Case
  {
    const char* what;
    clap_id param;
    const char* name; // as the editor's picture names the parameter
    int x, y;         // the control's centre, where the menu's first item opens
    const char* before;
    bool shiftRun; // the run opens the menu with Shift held; else it clicks an item of a menu opened before
    int presses;
    int runDy; // from the centre to where the run clicks
    Later later;
    int laterDy;
    const char* after;
    bool menuOpenAfter;
  } cases[] = {
      // The run's first press opens the menu with its first item under the pointer; a later click chooses.
      {"limiter-shift-double", kLimit, "brickwall limit", 196, 195, "on", true, 2, 0, Later::Click, 0, "off",
       false},
      {"limiter-shift-triple", kLimit, "brickwall limit", 196, 195, "on", true, 3, 0, Later::Click, 0, "off",
       false},
      {"shape-shift-double", kShape, "filter shape", 80, 267, "band pass wide", true, 2, 0, Later::Click, 34,
       "band pass narrow", false},
      {"shape-shift-triple", kShape, "filter shape", 80, 267, "band pass wide", true, 3, 0, Later::Click, 34,
       "band pass narrow", false},
      // The run's first press chooses the second item, over the control; the menu opens again later.
      {"limiter-item-double", kLimit, "brickwall limit", 196, 195, "off", false, 2, 17, Later::ShiftClick, 0,
       "on", true},
      {"limiter-item-triple", kLimit, "brickwall limit", 196, 195, "off", false, 3, 17, Later::ShiftClick, 0,
       "on", true},
      {"shape-item-double", kShape, "filter shape", 80, 267, "low pass", false, 2, 17, Later::ShiftClick, 0,
       "band pass wide", true},
      {"shape-item-triple", kShape, "filter shape", 80, 267, "low pass", false, 3, 17, Later::ShiftClick, 0,
       "band pass wide", true},
      // A later click on the switch under the closed menu steps it.
      {"limiter-item-triple-then-switch", kLimit, "brickwall limit", 196, 195, "off", false, 3, 17,
       Later::Click, 0, "off", false},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.what);
    const std::string shot = "editor-click-run-" + std::string(c.what);
    OpenEditor();
    const double before = *mInstance->TextToValue(c.param, c.before);
    ProcessWith([&](qfhost::InputEventList& e) { e.AddParamValue(0, c.param, before); });
    qfrender::EditorPicture picture;
    picture.params = {{c.name, c.before}};
    ASSERT_TRUE(Shows(picture, shot + "-before.png"));

    if (!c.shiftRun)
    {
      mHost->KeyDown("Shift_L");
      mHost->Click(c.x, c.y);
      mHost->KeyUp("Shift_L");
      ASSERT_TRUE(Shows(picture, shot + "-menu.png", false)) << "the menu opens";
      mHost->Pump(450);
    }

    Flush();
    if (c.shiftRun) mHost->KeyDown("Shift_L");
    mHost->MoveTo(c.x, c.y + c.runDy);
    for (int i = 0; i < c.presses; ++i)
    {
      mHost->Press();
      mHost->Release();
    }
    if (c.shiftRun)
    {
      mHost->KeyUp("Shift_L");
      EXPECT_TRUE(Shows(picture, shot + "-run.png", false)) << "the menu is open";
    }

    mHost->Pump(450);
    if (c.later == Later::ShiftClick) mHost->KeyDown("Shift_L");
    mHost->Click(c.x, c.y + c.laterDy);
    if (c.later == Later::ShiftClick) mHost->KeyUp("Shift_L");

    picture.params = {{c.name, c.after}};
    EXPECT_TRUE(Shows(picture, shot + "-after.png", !c.menuOpenAfter))
        << (c.menuOpenAfter ? "the menu is open again" : "the menu is closed");
    EXPECT_EQ(Text(c.param), c.after);
    // One press reached the control (a menu's choice is no gesture): the run's Shift-press or the later
    // click.
    const std::vector<std::string> events = Flush();
    EXPECT_EQ(std::count(events.begin(), events.end(), "begin " + std::to_string(c.param)), 1);
  }
}
} // namespace
} // namespace editor_e2e
