// The built plug-in's editor in a real X server, embedded in the project's host as a Linux DAW embeds it and
// driven with real pointer and key events: what the user does reaches the host as gestures and values and
// changes the sound, the editor rescales from its corner and keeps its scale, opens the manual, and survives
// what hosts and X servers do to it.
#include "EditorWindowFixture.h"

namespace editor_e2e
{
namespace
{
TEST_F(EditorWindow, OpensEmbeddedAndLooksExactlyAsTheOffscreenRendering)
{
  for (double hostScale : {1.0, 2.0})
  {
    Load();
    EditorOptions options;
    options.hostScale = hostScale;
    ASSERT_TRUE(mHost->Open(options));
    const int w = static_cast<int>(std::lround(274 * hostScale));
    const int h = static_cast<int>(std::lround(350 * hostScale));
    EXPECT_EQ(mHost->EditorSize(), std::make_pair(uint32_t(w), uint32_t(h)));
    EXPECT_EQ(mHost->EditorWindowSize(), std::make_pair(w, h));
    EXPECT_EQ(mHost->HostWindowSize(), std::make_pair(w, h));

    cairo_surface_t* shot = mHost->Screenshot();
    ASSERT_NE(shot, nullptr);
    const std::string name =
        ScreenshotDir() + "/editor-host-scale-" + std::to_string(int(hostScale)) + ".png";
    cairo_surface_write_to_png(shot, name.c_str());

    std::string error;
    qfrender::EditorPicture picture;
    picture.scale = static_cast<float>(hostScale);
    cairo_surface_t* expected = qfrender::RenderEditor(picture, error);
    ASSERT_NE(expected, nullptr) << error;
    EXPECT_LE(MaxChannelDifference(shot, expected, w, h), 2) << name;
    cairo_surface_destroy(expected);
    cairo_surface_destroy(shot);
    mHost.reset();
    mInstance.reset();
  }
}

TEST_F(EditorWindow, DraggingTheCutoffKnobIsAGestureWithValuesThatChangesTheSound)
{
  OpenEditor();
  const double before = ProcessNoise();
  mHost->Drag(151, 267, 151, 447, 15);
  const std::vector<std::string> events = Flush();
  ASSERT_GE(events.size(), 3u);
  EXPECT_EQ(events.front(), "begin 2");
  EXPECT_EQ(events.back(), "end 2");
  for (size_t i = 1; i + 1 < events.size(); ++i)
    EXPECT_EQ(events[i], "value 2");
  // Down by three knob heights: half the way (gearing 6), about 3190 Hz.
  EXPECT_NEAR(*mInstance->ParamValue(kCutoff), 0.5, 0.02);
  const double after = ProcessNoise();
  EXPECT_LT(after, 0.5 * before) << "a lower cutoff passes less of the noise";
}

TEST_F(EditorWindow, AShiftPressOnTheCutoffKnobOpensThePromptAndATypedValueIsTaken)
{
  OpenEditor();
  mHost->KeyDown("Shift_L");
  mHost->Click(151, 267);
  mHost->KeyUp("Shift_L");
  mHost->SaveScreenshot(ScreenshotDir() + "/editor-prompt.png");
  mHost->Type("2500");
  mHost->SaveScreenshot(ScreenshotDir() + "/editor-prompt-typed.png");
  mHost->TapKey("Return");
  EXPECT_TRUE(mHost->PumpUntil([&] { return Text(kCutoff) == "2500 Hz"; }, 5000)) << Text(kCutoff);
}

TEST_F(EditorWindow, TheShapeKnobRestsOnItsThreeDetents)
{
  OpenEditor();
  struct Case
  {
    int up;
    const char* expected;
  } cases[] = {{20, "low pass"}, {120, "band pass wide"}, {400, "band pass narrow"}, {-1000, "low pass"}};
  for (const Case& c : cases)
  {
    mHost->Drag(80, 267, 80, 267 - c.up, 12);
    Flush();
    EXPECT_EQ(Text(kShape), c.expected) << c.up;
  }
  mHost->Wheel(80, 267, true);
  Flush();
  EXPECT_EQ(Text(kShape), "band pass wide");

  // A Shift-press opens the menu of the three shapes at the knob's prompt point (60, 259); a click on the
  // third item, 16 units a row below a 2-unit margin, chooses it.
  mHost->KeyDown("Shift_L");
  mHost->Click(80, 267);
  mHost->KeyUp("Shift_L");
  mHost->SaveScreenshot(ScreenshotDir() + "/editor-menu.png");
  mHost->Click(90, 301);
  Flush();
  EXPECT_EQ(Text(kShape), "band pass narrow");
}

TEST_F(EditorWindow, ThePressInTheLabelsHotspotSwitchesTheBackground)
{
  OpenEditor();
  cairo_surface_t* before = mHost->Screenshot();
  mHost->Click(57, 111);
  Flush();
  EXPECT_EQ(Text(kLabels), "on");
  // The other background shows once the editor has drawn its next frame.
  const auto switched = [&]
  {
    cairo_surface_t* after = mHost->Screenshot();
    const bool differs = MaxChannelDifference(before, after, 274, 350) > 60;
    cairo_surface_destroy(after);
    return differs;
  };
  EXPECT_TRUE(mHost->PumpUntil(switched, 5000));
  mHost->SaveScreenshot(ScreenshotDir() + "/editor-labels.png");
  cairo_surface_destroy(before);

  mHost->Click(196, 195);
  Flush();
  EXPECT_EQ(Text(kLimit), "off");
}

TEST_F(EditorWindow, TheCornerHandleRescalesShowsTheBadgeAndSnapsOnRelease)
{
  OpenEditor();
  mHost->MoveTo(262, 340);
  mHost->Press();
  // x0 = 262, y0 = 340: +79 and +102 pixels give 1.3 on both axes.
  for (int i = 1; i <= 6; ++i)
    mHost->MoveTo(262 + 79 * i / 6, 340 + 102 * i / 6);
  EXPECT_EQ(mHost->EditorSize(), std::make_pair(uint32_t(356), uint32_t(455)));
  EXPECT_EQ(mHost->HostWindowSize(), std::make_pair(356, 455)) << "the host window follows request_resize";
  mHost->SaveScreenshot(ScreenshotDir() + "/editor-resize-badge.png");
  mHost->Release();
  EXPECT_TRUE(WaitForEditorSize(343, 438));
  EXPECT_EQ(mHost->EditorSize(), std::make_pair(uint32_t(343), uint32_t(438))) << "snapped to 125%";
  EXPECT_EQ(mHost->HostWindowSize(), std::make_pair(343, 438));
  EXPECT_EQ(mHost->EditorWindowSize(), std::make_pair(343, 438));
  mHost->SaveScreenshot(ScreenshotDir() + "/editor-125.png");

  // The scale is saved when the editor closes, and the next new editor opens at it.
  mHost->Close();
  std::ifstream prefs(
      mRoot / "home/Library/Application Support/Kestwinde Audio/Preferences/QuorvexFilter-display-scale.txt");
  std::stringstream text;
  text << prefs.rdbuf();
  EXPECT_EQ(text.str(), "1.2500\n");
  mHost.reset();
  mInstance = std::make_unique<ClapInstance>(mLibrary);
  mHost = std::make_unique<EditorHost>(*mInstance);
  ASSERT_TRUE(mHost->Open());
  EXPECT_EQ(mHost->EditorSize(), std::make_pair(uint32_t(343), uint32_t(438)));
}

TEST_F(EditorWindow, ShiftAtTheReleaseKeepsTheDraggedScaleAndADoubleClickReturnsTo100)
{
  OpenEditor();
  mHost->MoveTo(262, 340);
  mHost->Press();
  for (int i = 1; i <= 6; ++i)
    mHost->MoveTo(262 + 79 * i / 6, 340 + 102 * i / 6);
  mHost->KeyDown("Shift_L");
  mHost->MoveTo(262 + 79, 340 + 102);
  mHost->Release();
  mHost->KeyUp("Shift_L");
  EXPECT_EQ(mHost->EditorSize(), std::make_pair(uint32_t(356), uint32_t(455)));

  const auto corner = std::make_pair(356 - 8, 455 - 8);
  mHost->Click(corner.first, corner.second);
  mHost->Click(corner.first, corner.second);
  EXPECT_EQ(mHost->EditorSize(), std::make_pair(uint32_t(274), uint32_t(350)));
}

TEST_F(EditorWindow, TheHandleShowsTheDiagonalResizeCursor)
{
  OpenEditor();
  mHost->MoveTo(100, 60);
  const uint32_t arrow = mHost->CursorSerial();
  mHost->MoveTo(262, 340);
  const uint32_t resize = mHost->CursorSerial();
  EXPECT_NE(resize, arrow);
  mHost->MoveTo(100, 60);
  EXPECT_EQ(mHost->CursorSerial(), arrow);
}

TEST_F(EditorWindow, TwoInstancesEditorsWorkSideBySide)
{
  OpenEditor();
  ClapInstance second(mLibrary);
  ASSERT_TRUE(second.Activate(48000.0, 1, 512));
  EditorHost secondHost(second);
  secondHost.MoveHostWindow(500, 0);
  ASSERT_TRUE(secondHost.Open());

  // A drag-resize in one editor leaves the other alone.
  secondHost.Drag(262, 340, 341, 442, 6);
  EXPECT_EQ(secondHost.EditorSize(), std::make_pair(uint32_t(343), uint32_t(438)));
  EXPECT_EQ(mHost->EditorSize(), std::make_pair(uint32_t(274), uint32_t(350)));

  // Both answer their own presses; closing one leaves the other working.
  mHost->Click(57, 111);
  secondHost.Close();
  mHost->Click(196, 195);
  Flush();
  EXPECT_EQ(Text(kLabels), "on");
  EXPECT_EQ(Text(kLimit), "off");
  EXPECT_EQ(*second.ValueToText(kLabels, *second.ParamValue(kLabels)), "off");
}

TEST_F(EditorWindow, AHostThatRefusesTheResizeKeepsTheEditorAsItWas)
{
  EditorOptions options;
  options.refuseResize = true;
  OpenEditor(options);
  mHost->Drag(262, 340, 341, 442, 6);
  EXPECT_EQ(mHost->EditorSize(), std::make_pair(uint32_t(274), uint32_t(350)));
  EXPECT_EQ(mHost->EditorWindowSize(), std::make_pair(274, 350));
}

TEST_F(EditorWindow, TheManualHotspotOpensTheManualBesideThePlugInByItsNormalisedPath)
{
  fs::create_directories(mRoot / "plugins/sub dir");
  fs::copy_file(QF_PLUGIN_BUNDLE, mRoot / "plugins/sub dir/QuorvexFilter.clap");
  std::ofstream(mRoot / "plugins/QuorvexFilter_manual.pdf") << "%PDF";
  Load((mRoot / "plugins/sub dir/../sub dir/QuorvexFilter.clap").string());
  ASSERT_TRUE(mHost->Open());
  mHost->Click(215, 112);
  EXPECT_EQ(Opened(), (mRoot / "plugins/QuorvexFilter_manual.pdf").string() + "\n");
}

TEST_F(EditorWindow, WithoutAManualTheMakersWebAddressIsOpened)
{
  fs::create_directories(mRoot / "a/b/c/d/e/f");
  fs::copy_file(QF_PLUGIN_BUNDLE, mRoot / "a/b/c/d/e/f/QuorvexFilter.clap");
  Load((mRoot / "a/b/c/d/e/f/QuorvexFilter.clap").string());
  ASSERT_TRUE(mHost->Open());
  mHost->Click(215, 112);
  EXPECT_EQ(Opened(), "https://www.kestwindeaudio.com\n");
}

TEST_F(EditorWindow, HideAndShowOpenTheEditorAgainAndItStillWorks)
{
  OpenEditor();
  for (int i = 0; i < 5; ++i)
  {
    ASSERT_TRUE(mHost->Hide());
    EXPECT_EQ(mHost->EditorWindow(), XCB_WINDOW_NONE);
    ASSERT_TRUE(mHost->Hide()) << "hide twice";
    ASSERT_TRUE(mHost->Show());
  }
  mHost->Click(57, 111);
  Flush();
  EXPECT_EQ(Text(kLabels), "on");
}

TEST_F(EditorWindow, AHostWithoutFileDescriptorSupportServesTheEditorByTheTimer)
{
  qfhost::InstanceOptions options;
  options.hiddenExtensions = {CLAP_EXT_POSIX_FD_SUPPORT};
  Load(QF_PLUGIN_BUNDLE, options);
  ASSERT_TRUE(mHost->Open());
  mHost->Click(57, 111);
  EXPECT_TRUE(mHost->PumpUntil([&] { return Text(kLabels) == "on"; }, 5000)) << "served by the timer";
}

// An editor that could never draw is refused at create, with a line in the host's log; the audio goes on.
TEST_F(EditorWindow, AHostWithoutTimersOrFileDescriptorsGetsNoEditor)
{
  struct Case
  {
    const char* name;
    std::vector<std::string> hidden;
    bool refuseRegistrations;
  };
  const std::vector<Case> cases = {
      {"neither extension", {CLAP_EXT_POSIX_FD_SUPPORT, CLAP_EXT_TIMER_SUPPORT}, false},
      {"both extensions, every registration refused", {}, true},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    qfhost::InstanceOptions options;
    options.hiddenExtensions = c.hidden;
    options.refuseRegistrations = c.refuseRegistrations;
    Load(QF_PLUGIN_BUNDLE, options);
    EXPECT_FALSE(mHost->Open());
    std::vector<std::string> logged;
    for (const qfhost::RecordedLog& log : mInstance->Host().Calls().logs)
      logged.push_back(log.message);
    EXPECT_NE(std::find(logged.begin(), logged.end(),
                        "The editor needs the host's timer-support or posix-fd-support."),
              logged.end());
    EXPECT_GT(ProcessNoise(), 0.0);
  }
}

TEST_F(EditorWindow, AParentWindowThatDoesNotExistIsRefusedAndLogged)
{
  Load();
  const clap_plugin_gui* gui = mHost->Gui();
  ASSERT_TRUE(gui->create(mInstance->Plugin(), CLAP_WINDOW_API_X11, false));
  clap_window window{};
  window.api = CLAP_WINDOW_API_X11;
  window.x11 = 0x3fffff0;
  EXPECT_FALSE(gui->set_parent(mInstance->Plugin(), &window));
  EXPECT_FALSE(mInstance->Host().Calls().logs.empty());
  gui->destroy(mInstance->Plugin());
  EXPECT_GT(ProcessNoise(), 0.0);
}

TEST_F(EditorWindow, TheHostDestroyingItsWindowFirstDoesNotTakeTheHostDown)
{
  OpenEditor();
  xcb_connection_t* c = xcb_connect(nullptr, nullptr);
  xcb_destroy_window(c, mHost->HostWindow());
  xcb_flush(c);
  std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
  xcb_disconnect(c);
  mInstance->TickTimers();
  // The editor's window went with it: the host hears so once, then destroys the editor.
  EXPECT_TRUE(mHost->PumpUntil([&] { return mInstance->Host().Calls().guiClosed > 0; }, 2000));
  EXPECT_EQ(mInstance->Host().Calls().guiClosedWasDestroyed, std::vector<bool>{true});
  mHost->Close();
  EXPECT_GT(ProcessNoise(), 0.0);
}

TEST_F(EditorWindow, TwoHundredOpeningsLeaveNoFileDescriptorsTimersOrMemoryBehind)
{
  Load();
  auto rssKb = []
  {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
      if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
    return 0L;
  };
  const clap_plugin_gui* gui = mHost->Gui();
  clap_window window{};
  window.api = CLAP_WINDOW_API_X11;
  window.x11 = mHost->HostWindow();
  auto cycle = [&]
  {
    ASSERT_TRUE(gui->create(mInstance->Plugin(), CLAP_WINDOW_API_X11, false));
    ASSERT_TRUE(gui->set_parent(mInstance->Plugin(), &window));
    ASSERT_TRUE(gui->show(mInstance->Plugin()));
    mInstance->TickTimers();
    gui->destroy(mInstance->Plugin());
  };
  for (int i = 0; i < 20; ++i)
    cycle();
  const size_t fds = OpenDescriptors().size();
  const long rss = rssKb();
  const size_t timers = mInstance->Host().Timers().size();
  for (int i = 0; i < 200; ++i)
    cycle();
  EXPECT_EQ(OpenDescriptors().size(), fds);
  EXPECT_EQ(mInstance->Host().Timers().size(), timers);
  EXPECT_TRUE(mInstance->Host().Fds().empty());
#ifndef __SANITIZE_ADDRESS__
  // AddressSanitizer keeps freed memory in quarantine, so the process's size says nothing there.
  EXPECT_LT(rssKb() - rss, 4096) << "KiB";
#else
  (void)rss;
#endif
  EXPECT_EQ(mHost->EditorWindow(), XCB_WINDOW_NONE);
}

TEST_F(EditorWindow, WithoutADisplayCreateAnswersFalseAndTheAudioAndParametersCarryOn)
{
  Load();
  const std::string display = std::getenv("DISPLAY");
  ::setenv("DISPLAY", ":9999", 1);
  EXPECT_FALSE(mHost->Gui()->create(mInstance->Plugin(), CLAP_WINDOW_API_X11, false));
  ::setenv("DISPLAY", display.c_str(), 1);
  EXPECT_GT(ProcessNoise(), 0.0);
  EXPECT_TRUE(mInstance->TextToValue(kCutoff, "1000").has_value());
}

// Last in the program: it ends the X server.
TEST_F(EditorWindow, ZZ_TheXServerGoingAwayClosesTheEditorQuietly)
{
  OpenEditor();
  // The host's own connection goes with the server; the plug-in's timer is all that runs.
  gXServer->Kill();
  for (int i = 0; i < 5; ++i)
    mInstance->TickTimers();
  // The host is told once that the editor is gone; until it destroys it, show fails.
  EXPECT_EQ(mInstance->Host().Calls().guiClosedWasDestroyed, std::vector<bool>{true});
  EXPECT_FALSE(mHost->Gui()->show(mInstance->Plugin()));
  EXPECT_GT(ProcessNoise(), 0.0);
  mHost->Gui()->destroy(mInstance->Plugin());
}
} // namespace
} // namespace editor_e2e
