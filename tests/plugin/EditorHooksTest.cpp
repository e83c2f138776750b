// The plug-in's side of its editor, on the class and without a display: the editor made at the stored scale,
// the scale saved when it closes, the meters fed on the idle tick, values from the host, MIDI and a state
// restore reaching the controls, the layout, and the search for the user manual.
#include "DirectPlug.h"

#include "igraphics/IGraphics.h"
#include "igraphics/IGraphicsPrompt.h"
#include "ui/DisplayScalePrefs.h"
#include "ui/QuorvexControls.h"
#include "ui/QuorvexLayout.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace
{
namespace fs = std::filesystem;
using namespace iplug::igraphics;
using qftest::DirectPlug;

// A HOME of the test's own, so that the display-scale file is the test's.
class EditorHooks : public ::testing::Test
{
protected:
  // Points HOME at a fresh temporary folder so PrefsFile and the manual-search folders resolve
  // inside it; the previous value is kept so TearDown can put it back.
  void SetUp() override
  {
    const char* home = std::getenv("HOME");
    // An unset HOME is remembered as an empty string, so TearDown then sets HOME to "" rather than
    // leaving it unset.
    mOldHome = home ? home : "";
    char templ[] = "/tmp/qf-editor-home-XXXXXX";
    // mkdtemp creates the folder and rewrites the trailing XXXXXX of templ in place with its
    // unique name; a null return stops the test before HOME is touched.
    ASSERT_NE(::mkdtemp(templ), nullptr);
    mHome = templ;
    ::setenv("HOME", mHome.c_str(), 1);
  }
  void TearDown() override
  {
    ::setenv("HOME", mOldHome.c_str(), 1);
    // Deletes the temporary home with everything the test wrote there, preferences and manual
    // folders alike.
    fs::remove_all(mHome);
  }
  fs::path PrefsFile() const
  {
    // The place the tests expect the display-scale preference, several folders deep under the
    // swapped HOME.
    return fs::path(mHome) /
           "Library/Application Support/Kestwinde Audio/Preferences/QuorvexFilter-display-scale.txt";
  }
  void WritePrefs(const std::string& text)
  {
    // The folders are created first because an ofstream does not create missing parent folders and
    // would simply fail to open.
    fs::create_directories(PrefsFile().parent_path());
    // The temporary stream closes at the end of the statement, so the file is complete before any
    // plug-in reads it.
    std::ofstream(PrefsFile()) << text;
  }
  std::string ReadPrefs() const
  {
    // If the file is missing, nothing is copied and ReadPrefs returns an empty string.
    std::ifstream in(PrefsFile());
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  // Opens the editor as a host would, without a window.
  static IGraphics* Open(DirectPlug& plug)
  {
    // Both steps are checked without stopping the test, so GetUI is returned either way and
    // callers assert on null where it matters.
    EXPECT_TRUE(plug->CreateEditor(false));
    EXPECT_TRUE(plug->LayoutEditor());
    return plug->GetUI();
  }

  std::string mHome;
  std::string mOldHome;
};

// The cases cover no file (1), a plain value (1.5), a value above the limit (10 clamped to 4), one
// below it (0.25 raised to 0.5), trailing junk ("1.5x") and a blank line, both of which give the
// default 1.
TEST_F(EditorHooks, TheEditorOpensAtTheStoredScaleClampedToItsLimits)
{
  struct Case
  {
    const char* stored;
    float expected;
  } cases[] = {{nullptr, 1.f},   {"1.5\n", 1.5f}, {"10\n", 4.f},
               {"0.25\n", 0.5f}, {"1.5x\n", 1.f}, {"\n", 1.f}};
  for (const Case& c : cases)
  {
    // Removing Library before each case means a case without stored text runs with no file at all
    // rather than with the previous case's file.
    fs::remove_all(fs::path(mHome) / "Library");
    if (c.stored) WritePrefs(c.stored);
    // A new instance for each case, because an instance reopens at its own last scale (see
    // AnInstanceReopens…) and would otherwise ignore the file.
    DirectPlug plug;
    IGraphics* g = Open(plug);
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->GetDrawScale(), c.expected) << (c.stored ? c.stored : "(no file)");
    // The logical size stays 274 by 350 whatever the scale; only the draw scale changes.
    EXPECT_EQ(g->Width(), 274);
    EXPECT_EQ(g->Height(), 350);
    EXPECT_EQ(g->FPS(), 18);
    EXPECT_STREQ(g->GetSharedResourcesSubPath(), "quorvex_filter");
    EXPECT_STRNE(g->GetBundleID(), "");
  }
}

TEST_F(EditorHooks, ClosingSavesTheScaleAndTheNextNewInstanceOpensAtIt)
{
  {
    DirectPlug plug;
    // The size is kept and only the scale changes, to 1.5, so what CloseEditor saves is that scale
    // alone.
    Open(plug)->Resize(274, 350, 1.5f);
    plug->CloseEditor();
    // The scale is written with four decimals and a newline.
    EXPECT_EQ(ReadPrefs(), "1.5000\n");
  }
  // The first instance is gone by now, so only the file can carry 1.5 to this new one.
  DirectPlug other;
  EXPECT_EQ(Open(other)->GetDrawScale(), 1.5f);
}

TEST_F(EditorHooks, AnInstanceReopensAtItsOwnLastScaleWhateverTheFileSays)
{
  DirectPlug plug;
  Open(plug)->Resize(274, 350, 1.75f);
  plug->CloseEditor();
  // The file is overwritten after the close; the reopened instance still shows 1.75, not the
  // file's 1.25.
  WritePrefs("1.25\n");
  EXPECT_EQ(Open(plug)->GetDrawScale(), 1.75f);
}

TEST_F(EditorHooks, TheIdleTickFeedsTheLampAndTheNeedleOnlyWhileTheEditorIsOpen)
{
  DirectPlug plug;
  // The meter values are stored before any editor exists, as the audio side would store them.
  plug->mMeterLimitOut.store(0.25);
  plug->mMeterEnvOut.store(0.5);
  plug->OnIdle(); // closed: nothing to do, nothing to fail

  IGraphics* g = Open(plug);
  auto* led = dynamic_cast<QuorvexLEDControl*>(g->GetControlWithTag(quorvex::kLEDTag));
  auto* needle = dynamic_cast<QuorvexNeedleControl*>(g->GetControlWithTag(quorvex::kNeedleTag));
  ASSERT_NE(led, nullptr);
  ASSERT_NE(needle, nullptr);
  // Drawing first clears the dirty marks, so any mark seen afterwards comes from the OnIdle tick
  // that follows.
  g->DrawDirty();
  plug->OnIdle();
  EXPECT_EQ(led->GetDisplayValue(), 0.25);
  EXPECT_EQ(needle->GetDisplayValue(), 0.5);
  EXPECT_TRUE(led->IsDirty() && needle->IsDirty());
  g->DrawDirty();
  // The values have not changed since the last tick, yet both controls are marked dirty again.
  plug->OnIdle();
  EXPECT_TRUE(led->IsDirty() && needle->IsDirty()) << "every tick, changed or not";
}

TEST_F(EditorHooks, TheLayoutAttachesTheNineControlsInOrderWithTheirTags)
{
  DirectPlug plug;
  IGraphics* g = Open(plug);
  ASSERT_EQ(g->NControls(), 9);
  EXPECT_TRUE(g->MouseOverEnabled());
  // Controls 0 to 4 carry parameters 0 to 4 in order; controls 5 to 7 carry tags 0, 1 and 3 and no
  // parameter; control 8 has neither.
  const int expectedParams[] = {0, 1, 2, 3, 4, -1, -1, -1, -1};
  const int expectedTags[] = {-1, -1, -1, -1, -1, 0, 1, 3, -1};
  for (int i = 0; i < 9; ++i)
  {
    EXPECT_EQ(g->GetControl(i)->GetParamIdx(), expectedParams[i]) << i;
    EXPECT_EQ(g->GetControl(i)->GetTag(), expectedTags[i]) << i;
  }
  EXPECT_EQ(g->GetControlWithTag(3), g->GetControl(7));
  // Control 0 spans the whole editor, but presses count only inside its small target at 26,102 to
  // 88,121.
  EXPECT_EQ(g->GetControl(0)->GetTargetRECT(), IRECT(26, 102, 88, 121));
  EXPECT_EQ(g->GetControl(0)->GetRECT(), IRECT(0, 0, 274, 350));
  EXPECT_EQ(g->GetControl(2)->GetRECT(), IRECT(121, 237, 181, 297));
  const IRECT toggle = g->GetControl(4)->GetRECT();
  // The toggle's target starts above and left of its drawn rect and stretches to twice its height.
  EXPECT_EQ(g->GetControl(4)->GetTargetRECT(),
            IRECT(172, 184, 180 + toggle.W(), 192 + 2 * toggle.H())); // two stacked frames
  // Only control 0 refuses a prompt; controls 1 to 4 allow one.
  EXPECT_TRUE(g->GetControl(0)->IsPromptDisabled());
  for (int i = 1; i <= 4; ++i)
    EXPECT_FALSE(g->GetControl(i)->IsPromptDisabled()) << i;
  EXPECT_TRUE(g->HasFont("Roboto-Regular"));
}

TEST_F(EditorHooks, PressesReachTheControlsTheLayoutPutsThere)
{
  DirectPlug plug;
  IGraphics* g = Open(plug);
  // Each press is a mouse-down followed by a mouse-up at the same point; the default modifier is a
  // plain left button.
  auto press = [&](float x, float y, IMouseMod mod = IMouseMod(true))
  {
    IMouseInfo info;
    info.x = x;
    info.y = y;
    info.ms = mod;
    g->OnMouseDown({info});
    g->OnMouseUp({info});
  };
  // (30,110) lies inside control 0's target, so the labels parameter becomes 1.
  press(30, 110);
  EXPECT_EQ(plug->GetParam(kParamLabels)->Value(), 1.0);
  // (20,60) lies inside control 0's drawn rect but outside its target, so the value stays 1.
  press(20, 60);
  EXPECT_EQ(plug->GetParam(kParamLabels)->Value(), 1.0)
      << "the background outside its hotspot takes no press";

  const IRECT toggle = g->GetControl(4)->GetRECT();
  // The y coordinate is below the drawn toggle but still within its doubled target height.
  press(toggle.MW(), toggle.B + toggle.H() + 3);
  EXPECT_EQ(plug->GetParam(kParamBrickwallLimit)->Value(), 0.0) << "just below the toggle still toggles";

  // Shift-presses open the prompt kinds of their parameters.
  const IMouseMod shift(true, false, true);
  press(151, 267, shift);
  ASSERT_TRUE(g->IsPromptOpen());
  EXPECT_EQ(g->GetPrompt()->GetKind(), IPrompt::EKind::TextEntry);
  // Control 2's rect, 121 to 181 by 237 to 297, has its middle at (151,267); the entry box is 40
  // wide and 16 high around that point: 131 to 171 by 259 to 275.
  EXPECT_EQ(g->GetPrompt()->GetBounds(), IRECT(131, 259, 171, 275));
  g->CancelPrompt();
  // The control under (80,267) opens a menu of three entries instead of a text box.
  press(80, 267, shift);
  ASSERT_TRUE(g->IsPromptOpen());
  EXPECT_EQ(g->GetPrompt()->GetKind(), IPrompt::EKind::Menu);
  EXPECT_EQ(g->GetPrompt()->NItems(), 3);
  g->CancelPrompt();
  press(30, 110, shift);
  EXPECT_FALSE(g->IsPromptOpen()) << "the labels switch has no prompt";
}

TEST_F(EditorHooks, ValuesFromTheHostMidiAndAStateRestoreReachTheControls)
{
  DirectPlug plug;
  IGraphics* g = Open(plug);
  IControl* shape = g->GetControl(1);
  IControl* cutoff = g->GetControl(2);
  // The control already shows the parameter's value when the editor is created, before any timer
  // tick.
  EXPECT_EQ(cutoff->GetValue(), 1.0) << "the values are handed over when the editor opens";

  // Host automation in a process call: queued on the audio thread, handed over at the next idle tick.
  plug->SendParameterValueFromAPI(kParamCutoff, 0.5, true);
  // The value reaches the control only after OnTimer runs.
  plug->OnTimer();
  EXPECT_EQ(cutoff->GetValue(), 0.5);

  // A MIDI control change moves the shape knob the same way.
  qftest::Block block(64);
  // Controller 111 at value 127 on the first channel; Process takes it in and OnTimer hands it on,
  // moving the shape control to 1.0.
  plug.Midi(0, 0xB0, 111, 127);
  plug.Process(block, 64);
  plug->OnTimer();
  EXPECT_EQ(shape->GetValue(), 1.0);

  // A state restore hands every value over.
  iplug::IByteChunk chunk;
  // The chunk holds one double per parameter in index order: labels 1, shape 1, cutoff 1000, then
  // 0.5 and 0.
  for (double v : {1.0, 1.0, 1000.0, 0.5, 0.0})
    chunk.Put(&v);
  ASSERT_TRUE(plug->RestoreState(chunk));
  // The shape value 1 from the chunk appears as 0.5 on the control, since the control holds
  // normalised values.
  EXPECT_EQ(shape->GetValue(), 0.5);
  EXPECT_DOUBLE_EQ(cutoff->GetValue(), plug->GetParam(kParamCutoff)->ToNormalized(1000.0));
  EXPECT_EQ(g->GetControl(0)->GetValue(), 1.0);
}

// Folders for the manual search: a bundle folder a/b/c/d/e/ under a root of the test's own.
class ManualSearch : public EditorHooks
{
protected:
  // Every manual-search path is made relative to the temporary home.
  fs::path Folder(const std::string& rel) { return fs::path(mHome) / rel; }
  void Put(const std::string& rel)
  {
    fs::create_directories(Folder(rel).parent_path());
    // The content does not matter; the search only checks that an entry with the manual's name
    // exists.
    std::ofstream(Folder(rel)) << "pdf";
  }
  // The bundle path ends in a slash, as a bundle folder is handed to LocateLegacyManual.
  std::string Bundle() { return Folder("a/b/c/d/e").string() + "/"; }
};

// The cases show the bundle folder searched before its installer folder, and installer before
// Resources. Manuals in d/Resources and in a/ are found, but one in the root above a/ is not.
TEST_F(ManualSearch, TheFirstManualWithinSixTriesIsFound)
{
  const std::string m = QuorvexFilter::kManualFileName;
  struct Case
  {
    std::vector<std::string> manuals;
    std::string expected; // relative to the root, "" for none
  } cases[] = {
      {{"a/b/c/d/e/" + m, "a/b/c/d/e/installer/" + m}, "a/b/c/d/e/" + m},
      {{"a/b/c/d/e/installer/" + m, "a/b/c/d/e/Resources/" + m}, "a/b/c/d/e/installer/" + m},
      {{"a/b/c/d/Resources/" + m}, "a/b/c/d/Resources/" + m},
      {{"a/" + m}, "a/" + m},
      {{m}, ""},
      {{}, ""},
  };
  for (const Case& c : cases)
  {
    // Each case starts from an empty tree with only the bundle folder, so no manual from an
    // earlier case is found.
    fs::remove_all(Folder("a"));
    fs::remove(Folder(m));
    fs::create_directories(Folder("a/b/c/d/e"));
    for (const std::string& rel : c.manuals)
      Put(rel);
    const std::string found = QuorvexFilter::LocateLegacyManual(Bundle());
    // An empty expected path means the search must return an empty string, not a path.
    EXPECT_EQ(found, c.expected.empty() ? "" : Folder(c.expected).string())
        << (c.manuals.empty() ? "(none)" : c.manuals.front());
  }
}

TEST_F(ManualSearch, TheAddressIsTheLexicallyNormalisedPathAndKeepsSpaces)
{
  fs::create_directories(Folder("with space/x"));
  Put(std::string("with space/") + QuorvexFilter::kManualFileName);
  // The bundle path contains ".", ".." and a doubled slash; the found path must come back without
  // them and with its space intact.
  const std::string bundle = Folder("with space/x/./../x//").string() + "/";
  EXPECT_EQ(QuorvexFilter::LocateLegacyManual(bundle),
            Folder(std::string("with space/") + QuorvexFilter::kManualFileName).string());
}

TEST_F(ManualSearch, AnEntryOfAnyKindCountsAndAnEmptyFolderFindsNothing)
{
  fs::create_directories(Folder("a/b/c/d/e"));
  // A folder with the manual's name counts as a find, just as a file would.
  fs::create_directories(Folder(std::string("a/b/c/d/") + QuorvexFilter::kManualFileName));
  EXPECT_EQ(QuorvexFilter::LocateLegacyManual(Bundle()),
            Folder(std::string("a/b/c/d/") + QuorvexFilter::kManualFileName).string());
  // An empty bundle path finds nothing and returns an empty string.
  EXPECT_EQ(QuorvexFilter::LocateLegacyManual(""), "");
}
} // namespace
