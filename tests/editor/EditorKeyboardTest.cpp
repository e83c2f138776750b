// The value prompt typed into as the keyboard really is, on an X server that applies the keymaps it is given:
// keypad figures with NumLock on, confirmed with the keypad's Enter, and a keyboard layout switched on the X
// server while the editor is open.
#include "EditorWindowFixture.h"

#include <spawn.h>
#include <sys/wait.h>

#include <map>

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

private:
  xcb_connection_t* mConnection;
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
    EditorWindow::TearDown();
  }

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

  // A Shift-press on the cutoff knob opens its text prompt, which takes the keyboard. Far enough in time from
  // the last press on the knob not to make a double click, which would reset it.
  void OpenCutoffPrompt()
  {
    mHost->Pump(450);
    mHost->KeyDown("Shift_L");
    mHost->Click(151, 267);
    mHost->KeyUp("Shift_L");
  }

  std::string Confirm(const char* enterKey)
  {
    mHost->TapKey(enterKey);
    mHost->Pump(60);
    Flush();
    return Text(kCutoff);
  }

  bool mSwitched = false;
  bool mNumLock = false;
};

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
