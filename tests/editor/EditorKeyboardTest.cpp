// The editor and the keyboard, on an X server that applies the keymaps it is given: keys the editor does not
// use go on to the host's window, the open prompt gets every key (also those the host forwards), the
// keyboard goes back to the host at the prompt's closing only while the editor still has it and is never left
// on an editor's window that takes no keys (also with several editors' prompts), every key then reaches the
// host's top-level window (also under a window manager, and after one editor's prompt gave it back to
// another's), keypad figures with NumLock on, a decimal comma, and a keyboard layout switched while the
// editor is open.
#include "EditorWindowFixture.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <map>
#include <thread>

namespace editor_e2e
{
namespace
{
// setxkbmap on the tests' X server; true when it succeeded.
bool SetLayout(const char* layout)
{
  const char* display = std::getenv("DISPLAY");
  if (!display) return false;
  char* argv[] = {const_cast<char*>("setxkbmap"), const_cast<char*>("-display"), const_cast<char*>(display),
                  const_cast<char*>(layout), nullptr};
  pid_t pid = 0;
  if (::posix_spawnp(&pid, "setxkbmap", nullptr, nullptr, argv, environ) != 0) return false;
  int status = 0;
  return ::waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Another client of the tests' X server, on a connection of its own.
class OtherClient
{
public:
  OtherClient() : mConnection(xcb_connect(nullptr, nullptr)) {}
  ~OtherClient() { xcb_disconnect(mConnection); }
  OtherClient(const OtherClient&) = delete;
  OtherClient& operator=(const OtherClient&) = delete;

  // A round trip: what the server did before has reached this client.
  void Sync()
  {
    std::free(xcb_get_input_focus_reply(mConnection, xcb_get_input_focus(mConnection), nullptr));
  }

  // The unshifted symbol of a key on the server's keyboard now.
  xcb_keysym_t SymbolOf(uint8_t keycode)
  {
    xcb_get_keyboard_mapping_reply_t* map = xcb_get_keyboard_mapping_reply(
        mConnection, xcb_get_keyboard_mapping(mConnection, keycode, 1), nullptr);
    xcb_keysym_t sym = 0;
    if (map && xcb_get_keyboard_mapping_keysyms_length(map) > 0)
      sym = xcb_get_keyboard_mapping_keysyms(map)[0];
    std::free(map);
    return sym;
  }

  // Listens to the key presses that reach a window, as the host's own key handling does.
  void WatchKeys(xcb_window_t window)
  {
    const uint32_t mask = XCB_EVENT_MASK_KEY_PRESS;
    xcb_change_window_attributes(mConnection, window, XCB_CW_EVENT_MASK, &mask);
    Sync();
  }

  // The key presses that reached the watched window since the last call.
  int KeyPresses()
  {
    Sync();
    int presses = 0;
    while (xcb_generic_event_t* e = xcb_poll_for_event(mConnection))
    {
      if ((e->response_type & 0x7F) == XCB_KEY_PRESS) ++presses;
      std::free(e);
    }
    return presses;
  }

  // A top-level window where the user placed it (a window manager keeps it there), once it shows.
  xcb_window_t TopLevel(int x, int y, int width, int height)
  {
    const xcb_window_t window = MakeTopLevel(x, y, width, height);
    WaitUntil([&] { return Viewable(window); });
    return window;
  }

  // The same, asked to be shown but not waited for.
  xcb_window_t MakeTopLevel(int x, int y, int width, int height)
  {
    const xcb_window_t window = xcb_generate_id(mConnection);
    xcb_create_window(mConnection, XCB_COPY_FROM_PARENT, window, Root(), static_cast<int16_t>(x),
                      static_cast<int16_t>(y), static_cast<uint16_t>(width), static_cast<uint16_t>(height), 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT, 0, nullptr);
    // WM_NORMAL_HINTS with the position and size the user chose.
    constexpr uint32_t kUserPosition = 1u << 0;
    constexpr uint32_t kUserSize = 1u << 1;
    uint32_t hints[18] = {kUserPosition | kUserSize};
    hints[1] = static_cast<uint32_t>(x);
    hints[2] = static_cast<uint32_t>(y);
    hints[3] = static_cast<uint32_t>(width);
    hints[4] = static_cast<uint32_t>(height);
    xcb_change_property(mConnection, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_NORMAL_HINTS,
                        XCB_ATOM_WM_SIZE_HINTS, 32, 18, hints);
    Map(window);
    return window;
  }

  void Map(xcb_window_t window)
  {
    xcb_map_window(mConnection, window);
    Sync();
  }

  // A top-level window away from the host's, which takes the keyboard.
  xcb_window_t TakeKeyboard()
  {
    const xcb_window_t window = TopLevel(700, 600, 100, 100);
    FocusOn(window);
    return window;
  }

  bool Viewable(xcb_window_t window)
  {
    xcb_get_window_attributes_reply_t* a =
        xcb_get_window_attributes_reply(mConnection, xcb_get_window_attributes(mConnection, window), nullptr);
    const bool viewable = a && a->map_state == XCB_MAP_STATE_VIEWABLE;
    std::free(a);
    return viewable;
  }

  // Where the window's top-left pixel is on the screen.
  std::pair<int, int> ScreenPosition(xcb_window_t window)
  {
    xcb_translate_coordinates_reply_t* r = xcb_translate_coordinates_reply(
        mConnection, xcb_translate_coordinates(mConnection, window, Root(), 0, 0), nullptr);
    const std::pair<int, int> p = r ? std::make_pair(int(r->dst_x), int(r->dst_y)) : std::make_pair(0, 0);
    std::free(r);
    return p;
  }

  // A window manager runs: it redirects the requests of the top-level windows to itself.
  bool WindowManagerRuns()
  {
    xcb_get_window_attributes_reply_t* a =
        xcb_get_window_attributes_reply(mConnection, xcb_get_window_attributes(mConnection, Root()), nullptr);
    const bool redirected = a && (a->all_event_masks & XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT);
    std::free(a);
    return redirected;
  }

  // The windows a window manager manages, as it lists them on the root window (_NET_CLIENT_LIST).
  std::vector<xcb_window_t> ManagedWindows()
  {
    const char name[] = "_NET_CLIENT_LIST";
    xcb_intern_atom_reply_t* atom =
        xcb_intern_atom_reply(mConnection, xcb_intern_atom(mConnection, 0, sizeof(name) - 1, name), nullptr);
    std::vector<xcb_window_t> windows;
    if (!atom) return windows;
    xcb_get_property_reply_t* list = xcb_get_property_reply(
        mConnection, xcb_get_property(mConnection, 0, Root(), atom->atom, XCB_ATOM_WINDOW, 0, 1024), nullptr);
    std::free(atom);
    if (list && list->format == 32)
    {
      const auto* ids = static_cast<const xcb_window_t*>(xcb_get_property_value(list));
      windows.assign(ids, ids + xcb_get_property_value_length(list) / 4);
    }
    std::free(list);
    return windows;
  }

  // Waits for a state of the X server that no editor's loop has to bring about; false after five seconds.
  static bool WaitUntil(const std::function<bool()>& condition)
  {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!condition())
    {
      if (std::chrono::steady_clock::now() >= deadline) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
  }

  void Unmap(xcb_window_t window)
  {
    xcb_unmap_window(mConnection, window);
    Sync();
  }

  bool Exists(xcb_window_t window)
  {
    xcb_get_window_attributes_reply_t* a =
        xcb_get_window_attributes_reply(mConnection, xcb_get_window_attributes(mConnection, window), nullptr);
    std::free(a);
    return a != nullptr;
  }

  // Some client listens to key presses on the window: the editor's does only while its prompt is open.
  bool SelectsKeys(xcb_window_t window)
  {
    if (window == XCB_WINDOW_NONE) return false;
    xcb_get_window_attributes_reply_t* a =
        xcb_get_window_attributes_reply(mConnection, xcb_get_window_attributes(mConnection, window), nullptr);
    const bool keys = a && (a->all_event_masks & XCB_EVENT_MASK_KEY_PRESS);
    std::free(a);
    return keys;
  }

  // Gives the keyboard to a window, or to the pointer (PointerRoot: keys go to the window under the pointer,
  // as on a server without a window manager at its start).
  void FocusOn(xcb_window_t window)
  {
    xcb_set_input_focus(mConnection, XCB_INPUT_FOCUS_POINTER_ROOT, window, XCB_CURRENT_TIME);
    Sync();
  }

private:
  xcb_window_t Root() { return xcb_setup_roots_iterator(xcb_get_setup(mConnection)).data->root; }

  xcb_connection_t* mConnection;
};

// A window manager on the tests' X server, as on a user's desktop: openbox (Debian package openbox) with its
// default settings frames every top-level window (reparents it into a window of its own), gives the keyboard
// to a window clicked or newly shown, and moves it on when the window that has it goes.
class Openbox
{
public:
  Openbox()
  {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    char* argv[] = {const_cast<char*>("openbox"), const_cast<char*>("--sm-disable"), nullptr};
    if (::posix_spawnp(&mPid, "openbox", &actions, nullptr, argv, environ) != 0) mPid = -1;
    posix_spawn_file_actions_destroy(&actions);
  }

  ~Openbox()
  {
    if (mPid <= 0) return;
    ::kill(mPid, SIGTERM);
    int status = 0;
    ::waitpid(mPid, &status, 0);
    // The next test finds the server without a window manager.
    OtherClient x;
    OtherClient::WaitUntil([&] { return !x.WindowManagerRuns(); });
  }

  Openbox(const Openbox&) = delete;
  Openbox& operator=(const Openbox&) = delete;

  // It has started and frames new windows: a window shown while it was still starting may stay unframed and
  // unmapped, so a probe window in a corner asks again until it shows. The probe stays: its client's ids are
  // not given to a later client while openbox may still manage a window of that id.
  bool Manages()
  {
    if (mPid <= 0) return false;
    if (!OtherClient::WaitUntil([&] { return mProbe.WindowManagerRuns(); })) return false;
    mProbeWindow = mProbe.MakeTopLevel(1250, 990, 10, 10);
    return OtherClient::WaitUntil(
        [&]
        {
          if (mProbe.Viewable(mProbeWindow)) return true;
          mProbe.Map(mProbeWindow);
          return false;
        });
  }

  // It has let go of every window but the probe: a window made later gets no id it still has a record of.
  bool ManagesOnlyItsProbe()
  {
    return OtherClient::WaitUntil([&] { return mProbe.ManagedWindows() == std::vector{mProbeWindow}; });
  }

private:
  pid_t mPid = -1;
  OtherClient mProbe;
  xcb_window_t mProbeWindow = XCB_WINDOW_NONE;
};

class EditorKeyboard : public EditorWindow
{
protected:
  void TearDown() override
  {
    // The X server is the program's: later tests find it as it was.
    if (mSwitched)
    {
      EXPECT_TRUE(SetLayout("us"));
    }
    if (mNumLock && mHost) mHost->TapKey("Num_Lock");
    mX.reset();
    EditorWindow::TearDown();
  }

  // A connection of the test's own to look at the X server.
  OtherClient& X()
  {
    if (!mX) mX = std::make_unique<OtherClient>();
    return *mX;
  }

  // Runs the host's loop until the condition holds; false after a few seconds.
  bool Eventually(const std::function<bool()>& condition) { return mHost->PumpUntil(condition, 5000); }

  // The same with several editors open, whose hosts' loops take turns, as a host's one loop serves them all.
  static bool Eventually(const std::vector<EditorHost*>& hosts, const std::function<bool()>& condition)
  {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (std::chrono::steady_clock::now() < deadline)
    {
      for (EditorHost* host : hosts)
      {
        if (host && host->PumpUntil(condition, 10)) return true;
      }
    }
    return condition();
  }

  // The editor's prompt is open: its window listens to keys only then.
  bool PromptOpen(EditorHost& host) { return X().SelectsKeys(host.EditorWindow()); }
  bool PromptOpen() { return PromptOpen(*mHost); }

  // Switches the server's layout and checks that the server took it: the keys with the codes 24 and 29 (q and
  // y on a US keyboard) carry the layout's own letters afterwards.
  void SwitchLayout(const char* layout)
  {
    static const std::map<std::string, std::pair<xcb_keysym_t, xcb_keysym_t>> letters = {
        {"us", {'q', 'y'}}, {"fr", {'a', 'y'}}, {"de", {'q', 'z'}}};
    ASSERT_TRUE(SetLayout(layout)) << "setxkbmap (Debian package x11-xkb-utils) " << layout;
    mSwitched = std::string(layout) != "us";
    OtherClient client;
    EXPECT_EQ(std::make_pair(client.SymbolOf(24), client.SymbolOf(29)), letters.at(layout))
        << "the X server did not apply the layout " << layout;
    // The editor hears of the new keyboard through its own connection.
    mHost->Pump(100);
  }

  void SetNumLock(bool on)
  {
    if (on == mNumLock) return;
    mHost->TapKey("Num_Lock");
    mNumLock = on;
  }

  // A Shift-press on a knob opens its text prompt, which takes the keyboard. Far enough in time from the last
  // press on the knob not to make a double click, which would reset it.
  void OpenPrompt(EditorHost& host, int x, int y)
  {
    host.Pump(450);
    host.KeyDown("Shift_L");
    host.Click(x, y);
    host.KeyUp("Shift_L");
    EXPECT_TRUE(host.PumpUntil([&] { return PromptOpen(host); }, 5000)) << "the prompt opens";
  }
  void OpenPrompt(int x, int y) { OpenPrompt(*mHost, x, y); }
  void OpenCutoffPrompt() { OpenPrompt(151, 267); }

  // The key that ends the prompt, and the cutoff once the prompt has closed.
  std::string Confirm(const char* enterKey)
  {
    mHost->TapKey(enterKey);
    EXPECT_TRUE(Eventually([&] { return !PromptOpen(); })) << "the prompt closes";
    Flush();
    return Text(kCutoff);
  }

  bool mSwitched = false;
  bool mNumLock = false;
  std::unique_ptr<OtherClient> mX;
};

TEST_F(EditorKeyboard, KeysTheEditorDoesNotUseGoOnToTheHostsWindow)
{
  OpenEditor();
  mHost->FocusHostWindow();
  OtherClient host;
  host.WatchKeys(mHost->HostWindow());
  struct Case
  {
    const char* what;
    int x, y;
    const char* key;
  } cases[] = {
      {"space with the pointer beside the editor", 320, 100, "space"},
      {"space with the pointer over the editor", 100, 180, "space"},
      {"a letter with the pointer over the editor", 100, 180, "a"},
      {"an arrow with the pointer over a knob", 151, 267, "Left"},
  };
  for (const Case& c : cases)
  {
    mHost->MoveTo(c.x, c.y);
    host.KeyPresses();
    mHost->TapKey(c.key);
    EXPECT_EQ(host.KeyPresses(), 1) << c.what;
  }

  // The open prompt has every key, and the host's window sees none of them.
  OpenCutoffPrompt();
  host.KeyPresses();
  mHost->Type("2500");
  EXPECT_EQ(Confirm("Return"), "2500 Hz");
  EXPECT_EQ(host.KeyPresses(), 0);

  // Closed, the keys go to the host again.
  mHost->MoveTo(100, 180);
  mHost->TapKey("space");
  EXPECT_EQ(host.KeyPresses(), 1) << "space after the prompt closed";
}

TEST_F(EditorKeyboard, KeysTheHostForwardsReachTheOpenPrompt)
{
  OpenEditor();
  mHost->FocusHostWindow();
  OpenCutoffPrompt();
  // The host takes the keyboard back for its own window and hands keys on to the editor's.
  mHost->FocusHostWindow();
  mHost->MoveTo(320, 100);
  for (const char* key : {"2", "5", "0", "0", "Return"})
    mHost->ForwardKey(key);
  EXPECT_TRUE(Eventually(
      [&]
      {
        Flush();
        return Text(kCutoff) == "2500 Hz";
      }))
      << Text(kCutoff);
}

TEST_F(EditorKeyboard, TheKeyboardGoesBackToTheHostOnlyWhileTheEditorStillHasIt)
{
  enum class Closing
  {
    Return,
    ClickBesideTheField,
    HostHides,
    HostDestroys
  };
  struct Case
  {
    const char* what;
    bool otherTakesTheKeyboard;
    Closing closing;
  } cases[] = {
      {"Return", false, Closing::Return},
      {"a click beside the field", false, Closing::ClickBesideTheField},
      {"another window took the keyboard, then a click beside the field", true, Closing::ClickBesideTheField},
      {"another window took the keyboard, then the host hides the editor", true, Closing::HostHides},
      {"another window took the keyboard, then the host destroys the editor", true, Closing::HostDestroys},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.what);
    OpenEditor();
    mHost->FocusHostWindow();
    OpenCutoffPrompt();
    ASSERT_EQ(mHost->InputFocus(), mHost->EditorWindow()) << "the prompt takes the keyboard";

    OtherClient other;
    const xcb_window_t otherWindow =
        c.otherTakesTheKeyboard ? other.TakeKeyboard() : xcb_window_t{XCB_WINDOW_NONE};
    // The editor has handled a pointer move made after that (its cursor over the resize corner says so): its
    // latest event is newer than the other window's taking of the keyboard, which would not stop a hand-back.
    const uint32_t cursorBefore = mHost->CursorSerial();
    mHost->MoveTo(262, 340);
    ASSERT_TRUE(Eventually([&] { return mHost->CursorSerial() != cursorBefore; }));
    switch (c.closing)
    {
    case Closing::Return:
      mHost->TapKey("Return");
      break;
    case Closing::ClickBesideTheField:
      mHost->Click(100, 180);
      break;
    case Closing::HostHides:
      ASSERT_TRUE(mHost->Hide());
      break;
    case Closing::HostDestroys:
      mHost->Close();
      break;
    }
    ASSERT_TRUE(Eventually([&] { return !PromptOpen(); })) << "the prompt closes";
    EXPECT_EQ(mHost->InputFocus(), c.otherTakesTheKeyboard ? otherWindow : mHost->HostWindow());
  }
}

TEST_F(EditorKeyboard, AfterAPromptClosesTheKeyboardIsNeverLeftOnAnEditorsWindowThatTakesNoKeys)
{
  // What happens to the window the prompt took the keyboard from while the prompt is open. With one editor,
  // the prompt takes it from an application's window. With two, editor 1's prompt takes it from editor 0's,
  // whose prompt took it from the pointer (no window manager), or which its host had given it.
  enum class Meanwhile
  {
    NothingToTheApplication,
    ApplicationExits,
    ApplicationHidesItsWindow,
    FirstPromptCancelled,
    FirstPromptCancelledAndItsEditorDestroyed,
    FirstPromptStaysOpen,
    FirstPromptStaysOpenAndItsHostHidesItsWindow,
    NoFirstPromptButItsHostGaveTheFirstEditorTheKeyboard,
  };
  // Where the keyboard goes when editor 1's prompt (with one editor: editor 0's) closes.
  enum class Expect
  {
    Application,
    HostWindow0,
    HostWindow1,
    FirstPrompt,
    Pointer,
  };
  struct Case
  {
    const char* what;
    Meanwhile meanwhile;
    Expect expect;
  } cases[] = {
      {"the application stays", Meanwhile::NothingToTheApplication, Expect::Application},
      {"the application exits", Meanwhile::ApplicationExits, Expect::HostWindow0},
      {"the application hides its window", Meanwhile::ApplicationHidesItsWindow, Expect::HostWindow0},
      {"two editors, the first prompt cancelled", Meanwhile::FirstPromptCancelled, Expect::Pointer},
      {"two editors, the first prompt cancelled and its editor destroyed",
       Meanwhile::FirstPromptCancelledAndItsEditorDestroyed, Expect::Pointer},
      {"two editors, the first prompt stays open", Meanwhile::FirstPromptStaysOpen, Expect::FirstPrompt},
      {"two editors, the first prompt stays open out of sight",
       Meanwhile::FirstPromptStaysOpenAndItsHostHidesItsWindow, Expect::Pointer},
      {"two editors, the first editor's host gave it the keyboard",
       Meanwhile::NoFirstPromptButItsHostGaveTheFirstEditorTheKeyboard, Expect::HostWindow1},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.what);
    const bool twoEditors = c.meanwhile >= Meanwhile::FirstPromptCancelled;
    const bool firstPrompt = c.meanwhile != Meanwhile::NoFirstPromptButItsHostGaveTheFirstEditorTheKeyboard;
    const bool firstHostShows = c.meanwhile != Meanwhile::FirstPromptStaysOpenAndItsHostHidesItsWindow;
    OpenEditor();
    X().FocusOn(XCB_INPUT_FOCUS_POINTER_ROOT);
    OtherClient watch0;
    watch0.WatchKeys(mHost->HostWindow());

    std::unique_ptr<OtherClient> app;
    xcb_window_t appWindow = XCB_WINDOW_NONE;
    std::unique_ptr<ClapInstance> instance1;
    std::unique_ptr<EditorHost> host1;
    OtherClient watch1;
    if (twoEditors)
    {
      instance1 = std::make_unique<ClapInstance>(mLibrary);
      ASSERT_TRUE(instance1->Activate(48000.0, 1, 512));
      host1 = std::make_unique<EditorHost>(*instance1);
      host1->MoveHostWindow(500, 0);
      ASSERT_TRUE(host1->Open());
      watch1.WatchKeys(host1->HostWindow());
    }
    else
    {
      app = std::make_unique<OtherClient>();
      appWindow = app->TakeKeyboard();
    }

    const xcb_window_t editor0 = mHost->EditorWindow();
    if (firstPrompt)
    {
      OpenCutoffPrompt();
      ASSERT_EQ(mHost->InputFocus(), editor0);
    }
    else
    {
      X().FocusOn(editor0);
    }
    if (twoEditors)
    {
      OpenPrompt(*host1, 151, 267);
      ASSERT_EQ(mHost->InputFocus(), host1->EditorWindow());
    }

    switch (c.meanwhile)
    {
    case Meanwhile::NothingToTheApplication:
    case Meanwhile::FirstPromptStaysOpen:
    case Meanwhile::NoFirstPromptButItsHostGaveTheFirstEditorTheKeyboard:
      break;
    case Meanwhile::ApplicationExits:
      app.reset();
      ASSERT_TRUE(Eventually([&] { return !X().Exists(appWindow); }));
      break;
    case Meanwhile::ApplicationHidesItsWindow:
      app->Unmap(appWindow);
      break;
    case Meanwhile::FirstPromptCancelled:
    case Meanwhile::FirstPromptCancelledAndItsEditorDestroyed:
      // A click on editor 0's panel, beside its field.
      mHost->Click(100, 180);
      ASSERT_TRUE(Eventually([&] { return !PromptOpen(); }));
      if (c.meanwhile == Meanwhile::FirstPromptCancelledAndItsEditorDestroyed) mHost->Close();
      break;
    case Meanwhile::FirstPromptStaysOpenAndItsHostHidesItsWindow:
      X().Unmap(mHost->HostWindow());
      break;
    }

    // The prompt that has the keyboard now takes a value.
    EditorHost& typing = twoEditors ? *host1 : *mHost;
    ClapInstance& typed = twoEditors ? *instance1 : *mInstance;
    typing.Type("2500");
    typing.TapKey("Return");
    ASSERT_TRUE(Eventually({mHost.get(), host1.get()}, [&] { return !PromptOpen(typing); }))
        << "the prompt closes";
    EXPECT_EQ(*typed.ValueToText(kCutoff, *typed.ParamValue(kCutoff)), "2500 Hz");
    const std::string shot =
        ScreenshotDir() + "/editor-keyboard-after-prompt-" + std::to_string(int(c.meanwhile));
    typing.SaveScreenshot(shot + ".png");

    // Where the keyboard is now, and who gets the keys: the application's window, a host's window around the
    // editor, editor 0's prompt, or the window under the pointer as before the prompts.
    const auto keyReaches = [](EditorHost& host, int x, int y, OtherClient& watch)
    {
      host.MoveTo(x, y);
      watch.KeyPresses();
      host.TapKey("space");
      return watch.KeyPresses() == 1;
    };
    switch (c.expect)
    {
    case Expect::Application:
      EXPECT_EQ(mHost->InputFocus(), appWindow);
      break;
    case Expect::HostWindow0:
      EXPECT_EQ(mHost->InputFocus(), mHost->HostWindow());
      EXPECT_TRUE(keyReaches(*mHost, 100, 180, watch0)) << "a key over the editor";
      EXPECT_TRUE(keyReaches(*mHost, 320, 100, watch0)) << "a key beside the editor";
      break;
    case Expect::HostWindow1:
      EXPECT_EQ(mHost->InputFocus(), host1->HostWindow());
      EXPECT_TRUE(keyReaches(*host1, 100, 180, watch1)) << "a key over editor 1";
      EXPECT_TRUE(keyReaches(*host1, 320, 100, watch1)) << "a key beside editor 1";
      break;
    case Expect::FirstPrompt:
      // Editor 0's prompt has it, and gives it on to the pointer when it closes.
      EXPECT_EQ(mHost->InputFocus(), editor0);
      mHost->Type("1000");
      EXPECT_EQ(Confirm("Return"), "1000 Hz");
      mHost->SaveScreenshot(shot + "-first.png");
      [[fallthrough]];
    case Expect::Pointer:
      EXPECT_EQ(mHost->InputFocus(), xcb_window_t{XCB_INPUT_FOCUS_POINTER_ROOT});
      EXPECT_TRUE(keyReaches(*host1, 100, 180, watch1)) << "a key over editor 1";
      if (firstHostShows)
      {
        EXPECT_TRUE(keyReaches(*mHost, 100, 180, watch0)) << "a key over editor 0";
      }
      break;
    }
    // A window that went away or out of sight is no X error.
    for (ClapInstance* instance : {mInstance.get(), instance1.get()})
    {
      if (!instance) continue;
      for (const qfhost::RecordedLog& log : instance->Host().Calls().logs)
        EXPECT_EQ(log.message.find("X error"), std::string::npos) << log.message;
    }
    host1.reset();
  }
}

enum class WindowManager
{
  None,
  Openbox,
};

void PrintTo(WindowManager manager, std::ostream* out)
{
  *out << (manager == WindowManager::Openbox ? "openbox" : "no window manager");
}

class EditorKeyboardHandBack : public EditorKeyboard, public ::testing::WithParamInterface<WindowManager>
{
};

TEST_P(EditorKeyboardHandBack, AfterThePromptClosesEveryKeyReachesTheHostsTopLevelWindow)
{
  std::unique_ptr<Openbox> windowManager;
  if (GetParam() == WindowManager::Openbox)
  {
    windowManager = std::make_unique<Openbox>();
    ASSERT_TRUE(windowManager->Manages()) << "openbox (Debian package openbox) manages the screen";
  }
  // What happens while the prompt is open, to the window it took the keyboard from or to the editors.
  enum class Meanwhile
  {
    Nothing,
    ApplicationExits,
    ApplicationUnmapsItsWindow,
    HostUnmapsItsOtherWindow,
    // Two editors: editor 1's prompt takes the keyboard from editor 0's and gives it back at Escape; the host
    // then closes editor 0 with no input on it in between.
    ChainedHandBackThenTheHostClosesTheFirstEditor,
  };
  struct Case
  {
    const char* what;
    Meanwhile meanwhile;
  } cases[] = {
      {"a plain prompt", Meanwhile::Nothing},
      {"the application that had the keyboard exits", Meanwhile::ApplicationExits},
      {"the application that had the keyboard unmaps its window", Meanwhile::ApplicationUnmapsItsWindow},
      {"the host unmaps its other window, which had the keyboard", Meanwhile::HostUnmapsItsOtherWindow},
      {"a chained hand-back, then the host closes the first editor",
       Meanwhile::ChainedHandBackThenTheHostClosesTheFirstEditor},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.what);
    if (windowManager)
    {
      ASSERT_TRUE(windowManager->ManagesOnlyItsProbe());
    }
    // The host: a top-level window that takes the keys the editors leave, and in it an embedding window for
    // each editor that selects no keys, as most hosts' widgets.
    OtherClient host;
    const xcb_window_t topLevel = host.TopLevel(0, 0, 600, 380);
    ASSERT_TRUE(host.Viewable(topLevel));
    host.WatchKeys(topLevel);
    mHostParent = topLevel;
    Load();
    mHost->MoveHostWindow(10, 10);
    ASSERT_TRUE(mHost->Open());
    const bool chained = c.meanwhile == Meanwhile::ChainedHandBackThenTheHostClosesTheFirstEditor;
    std::unique_ptr<ClapInstance> instance1;
    std::unique_ptr<EditorHost> host1;
    if (chained)
    {
      instance1 = std::make_unique<ClapInstance>(mLibrary);
      ASSERT_TRUE(instance1->Activate(48000.0, 1, 512));
      host1 = std::make_unique<EditorHost>(*instance1, topLevel);
      host1->MoveHostWindow(300, 10);
      ASSERT_TRUE(host1->Open());
    }

    // The window that has the keyboard before the prompt opens.
    std::unique_ptr<OtherClient> application;
    xcb_window_t hadIt = topLevel;
    switch (c.meanwhile)
    {
    case Meanwhile::ApplicationExits:
    case Meanwhile::ApplicationUnmapsItsWindow:
      application = std::make_unique<OtherClient>();
      hadIt = application->TakeKeyboard();
      break;
    case Meanwhile::HostUnmapsItsOtherWindow:
      hadIt = host.TakeKeyboard();
      break;
    default:
      host.FocusOn(topLevel);
      break;
    }
    ASSERT_TRUE(OtherClient::WaitUntil([&] { return mHost->InputFocus() == hadIt; }));

    const xcb_window_t editor0 = mHost->EditorWindow();
    OpenCutoffPrompt();
    ASSERT_EQ(mHost->InputFocus(), editor0) << "the prompt takes the keyboard";
    if (chained)
    {
      OpenPrompt(*host1, 151, 267);
      ASSERT_EQ(mHost->InputFocus(), host1->EditorWindow());
      host1->TapKey("Escape");
      ASSERT_TRUE(Eventually({host1.get()}, [&] { return !PromptOpen(*host1); }))
          << "editor 1's prompt closes";
      ASSERT_EQ(mHost->InputFocus(), editor0) << "editor 0's prompt has the keyboard again";
      ASSERT_TRUE(mHost->Hide());
      mHost->Close();
      ASSERT_EQ(mHost->EditorWindow(), xcb_window_t{XCB_WINDOW_NONE});
    }
    else
    {
      switch (c.meanwhile)
      {
      case Meanwhile::ApplicationExits:
        application.reset();
        ASSERT_TRUE(OtherClient::WaitUntil([&] { return !X().Exists(hadIt); }));
        break;
      case Meanwhile::ApplicationUnmapsItsWindow:
        application->Unmap(hadIt);
        break;
      case Meanwhile::HostUnmapsItsOtherWindow:
        host.Unmap(hadIt);
        break;
      default:
        break;
      }
      mHost->Type("2500");
      mHost->TapKey("Return");
      ASSERT_TRUE(Eventually([&] { return !PromptOpen(); })) << "the prompt closes";
      Flush();
      EXPECT_EQ(Text(kCutoff), "2500 Hz");
    }
    (chained ? *host1 : *mHost)
        .SaveScreenshot(ScreenshotDir() + "/editor-keyboard-hand-back-" + (windowManager ? "openbox-" : "") +
                        std::to_string(int(c.meanwhile)) + ".png");

    // The top-level window has the keyboard, and a key reaches it wherever the pointer is: over the editor
    // (editor 1 where editor 0 was closed), beside it, and outside the host.
    EXPECT_EQ(mHost->InputFocus(), topLevel);
    const auto [left, top] = X().ScreenPosition(mHost->HostWindow());
    struct Place
    {
      EditorHost& from; // the host window the place is given in
      int x, y;
    } places[] = {
        {chained ? *host1 : *mHost, 100, 180}, {*mHost, 282, 100}, {*mHost, 1200 - left, 950 - top}};
    int reached = 0;
    for (const Place& place : places)
    {
      place.from.MoveTo(place.x, place.y);
      host.KeyPresses();
      mHost->TapKey("space");
      reached += host.KeyPresses();
    }
    EXPECT_EQ(reached, 3) << "keys that reached the host's top-level window, of 3";

    // A window that went away or out of sight is no X error.
    for (ClapInstance* instance : {mInstance.get(), instance1.get()})
    {
      if (!instance) continue;
      for (const qfhost::RecordedLog& log : instance->Host().Calls().logs)
        EXPECT_EQ(log.message.find("X error"), std::string::npos) << log.message;
    }
    host1.reset();
    instance1.reset();
    mHost.reset();
  }
}

INSTANTIATE_TEST_SUITE_P(, EditorKeyboardHandBack,
                         ::testing::Values(WindowManager::None, WindowManager::Openbox),
                         [](const ::testing::TestParamInfo<WindowManager>& info) {
                           return info.param == WindowManager::Openbox ? "UnderOpenbox"
                                                                       : "WithoutAWindowManager";
                         });

TEST_F(EditorKeyboard, KeypadFiguresTypeAValueWithNumLockOnAndKeypadEnterConfirmsIt)
{
  OpenEditor();
  struct Case
  {
    bool numLock;
    const char* expected;
  } cases[] = {
      // Without NumLock the same keys are arrows and such: they type nothing, and the value stays.
      {false, "18000 Hz"},
      {true, "2500 Hz"},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.numLock ? "NumLock on" : "NumLock off");
    SetNumLock(c.numLock);
    OpenCutoffPrompt();
    for (const char* key : {"KP_2", "KP_5", "KP_0", "KP_0"})
      mHost->TapKey(key);
    mHost->SaveScreenshot(ScreenshotDir() + "/editor-keypad-" + (c.numLock ? "numlock" : "arrows") + ".png");
    EXPECT_EQ(Confirm("KP_Enter"), c.expected);
  }
}

TEST_F(EditorKeyboard, ADecimalCommaIsTakenAsTheDecimalPoint)
{
  OpenEditor();
  struct Case
  {
    const char* layout;
    bool keypad; // typed on the keypad with NumLock on, the comma on its decimal key
    clap_id param;
    const char* text;
    const char* expected; // the value as text, or null: unchanged
  } cases[] = {
      // The keypad's decimal key gives a comma on a German layout.
      {"de", true, kResonance, "0,7", "0.7"},
      // Typed: a comma that may be a thousands separator is refused (the prompt's own tests read more).
      {"us", false, kCutoff, "12,000", nullptr},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(std::string(c.text) + (c.keypad ? " on the keypad" : "") + " with the layout " + c.layout);
    SwitchLayout(c.layout);
    SetNumLock(c.keypad);
    const double before = *mInstance->ParamValue(c.param);
    OpenPrompt(c.param == kCutoff ? 151 : 222, 267);
    if (c.keypad)
    {
      for (const char* t = c.text; *t; ++t)
        mHost->TapKey(*t == ',' ? "KP_Separator" : (std::string("KP_") + *t).c_str());
      mHost->TapKey("KP_Enter");
    }
    else
    {
      mHost->Type(c.text);
      mHost->TapKey("Return");
    }
    ASSERT_TRUE(Eventually([&] { return !PromptOpen(); })) << "the prompt closes";
    Flush();
    const double expected = c.expected ? *mInstance->TextToValue(c.param, c.expected) : before;
    EXPECT_NEAR(*mInstance->ParamValue(c.param), expected, 1e-9);
  }
}

TEST_F(EditorKeyboard, ALayoutSwitchedWhileTheEditorIsOpenTakesEffectAtOnce)
{
  OpenEditor();
  struct Case
  {
    const char* when;
    bool promptOpenFirst;
  } cases[] = {{"switched before the prompt opens", false}, {"switched while the prompt is open", true}};
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.when);
    if (c.promptOpenFirst) OpenCutoffPrompt();
    // On AZERTY the figures are on the shifted level: without the new keymap "2500" would come out "@%))".
    SwitchLayout("fr");
    if (!c.promptOpenFirst) OpenCutoffPrompt();
    mHost->Type("2500");
    EXPECT_EQ(Confirm("Return"), "2500 Hz");

    // And back: the figures are unshifted again.
    SwitchLayout("us");
    OpenCutoffPrompt();
    mHost->Type("1000");
    EXPECT_EQ(Confirm("Return"), "1000 Hz");
  }
}
} // namespace
} // namespace editor_e2e
