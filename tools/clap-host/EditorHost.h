// The host's side of a plug-in's editor, as a Linux DAW does it: a top-level X11 window of the host into
// which the plug-in's "x11" editor is embedded, a main loop that serves the plug-in's timers and file
// descriptors, set_scale, and request_resize answered by resizing the host window. For tests it also moves
// the pointer and presses buttons and keys through XTest, and takes screenshots of the host window.
#pragma once

#include "ClapInstance.h"

#include <xcb/xcb.h>

#include <chrono>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

typedef struct _cairo_surface cairo_surface_t;

namespace qfhost
{

struct EditorOptions
{
  // The host's screen scale passed to set_scale; 0: set_scale is not called.
  double hostScale = 0.0;
  // Answer the plug-in's request_resize with false (the host window keeps its size).
  bool refuseResize = false;
  // Call show after set_parent, as most hosts do.
  bool callShow = true;
};

class EditorHost
{
public:
  // Connects to the X display (DISPLAY) and makes the host window: a top-level window, or a window inside the
  // given one, as a host's embedding widget inside its main window. Throws HostError without a display.
  explicit EditorHost(ClapInstance& instance, xcb_window_t parent = XCB_WINDOW_NONE);
  // Destroys a remaining editor, then the host window.
  ~EditorHost();
  EditorHost(const EditorHost&) = delete;
  EditorHost& operator=(const EditorHost&) = delete;

  // is_api_supported, create, set_scale, can_resize, get_size, the host window sized to it, set_parent,
  // show; then the loop runs until the editor has drawn. False as soon as the plug-in refuses a step.
  bool Open(const EditorOptions& options = {});
  bool Hide();
  bool Show();
  // set_scale while the editor is open, as a host does when its screen's scale changes: the host window
  // then takes the size get_size answers. False when the plug-in refuses.
  bool SetScale(double scale);
  // gui.destroy (the host window stays).
  void Close();
  bool IsOpen() const { return mCreated; }

  const clap_plugin_gui* Gui() const { return mGui; }
  // get_size, or nothing when the plug-in does not answer.
  std::optional<std::pair<uint32_t, uint32_t>> EditorSize() const;
  // The host window and its current size; the editor's window inside it (none when it has none).
  xcb_window_t HostWindow() const { return mWindow; }
  std::pair<int, int> HostWindowSize();
  // Places the host window on the screen, or in the window it was made in (it starts at the top-left corner).
  void MoveHostWindow(int x, int y);
  xcb_window_t EditorWindow();
  // The editor window's size as the X server has it.
  std::pair<int, int> EditorWindowSize();
  // The serial number of the cursor the pointer shows now (XFixes): it changes when the shape does.
  uint32_t CursorSerial();

  // The host's main loop for this long: the plug-in's main-thread callback, file descriptors and timers,
  // and the host window's events. The Until form stops early once the condition holds, and says whether it
  // did.
  void Pump(int milliseconds);
  bool PumpUntil(const std::function<bool()>& condition, int timeoutMs);

  // Input through XTest, at positions in the host window's pixels; each runs the loop a little after, so
  // that the plug-in has handled it.
  void MoveTo(int x, int y);
  // As MoveTo, but the loop runs only until the plug-in has had the chance to take the move: for long runs
  // of moves that the plug-in handles one by one.
  void MoveBriefly(int x, int y);
  void Press(int button = 1);
  void Release(int button = 1);
  void Click(int x, int y, int button = 1);
  // Moves with the button held, in steps, from (x0, y0) to (x1, y1).
  void Drag(int x0, int y0, int x1, int y1, int steps = 8, int button = 1);
  void Wheel(int x, int y, bool up);
  // A key by its keysym (XKB names, e.g. "Shift_L", "Return", "2"); KeyDown and KeyUp apart for holding.
  // The key is the one that carries the symbol, unshifted or else shifted, pressed as it is: "KP_2" gives
  // the figure only while NumLock is on.
  void KeyDown(const char* keysymName);
  void KeyUp(const char* keysymName);
  void TapKey(const char* keysymName);
  // Types the characters, holding Shift for those on a key's shifted level (figures on an AZERTY layout).
  void Type(const std::string& text);
  // A key that the host's window received and hands on to the editor's window (SendEvent), as hosts that keep
  // the keyboard for themselves do; the key's event carries no modifier.
  void ForwardKey(const char* keysymName);

  // The host's window takes the keyboard focus, as a DAW's window does when it is activated.
  void FocusHostWindow();
  // The window that holds the keyboard focus now (or PointerRoot, or None).
  xcb_window_t InputFocus();

  // Counts the editor's frames from outside the plug-in, from the X server's damage reports on the editor
  // window while the loop runs: the reports of one frame come together, so a quiet gap starts the next.
  // Starts afresh at every call; false when the server has no DAMAGE extension or there is no editor window.
  bool CountFrames();
  // When each counted frame came, in the X server's milliseconds.
  const std::vector<uint32_t>& FrameTimes() const { return mFrameTimes; }

  // The host window's pixels (RGB24); the caller destroys the surface.
  cairo_surface_t* Screenshot();
  bool SaveScreenshot(const std::string& path);

private:
  void MakeWindow(xcb_window_t parent, int width, int height);
  // Runs the loop until the editor has drawn its first frame (DAMAGE reports on its window), and a little
  // more so that the whole frame has reached the server.
  void WaitForFirstFrame();
  void ResizeHostWindow(uint32_t width, uint32_t height);
  void Sync();
  bool Viewable();
  void FakeInput(uint8_t type, uint8_t detail, int16_t rootX = 0, int16_t rootY = 0);
  // The key whose unshifted symbol it is, else the key whose shifted symbol it is (then shifted is set).
  uint8_t KeycodeFor(const char* keysymName, bool* shifted = nullptr);
  std::pair<int, int> RootPosition(int x, int y);
  void HandleOwnEvents();

  ClapInstance& mInstance;
  const clap_plugin_gui* mGui = nullptr;
  xcb_connection_t* mConnection = nullptr;
  xcb_screen_t* mScreen = nullptr;
  xcb_window_t mWindow = XCB_WINDOW_NONE;
  bool mCreated = false;
  bool mRefuseResize = false;
  std::map<clap_id, std::chrono::steady_clock::time_point> mTimerDue;
  uint8_t mDamageEvent = 0; // the first event code of the DAMAGE extension, 0 until counting
  bool mXFixesVersionSent = false;
  uint32_t mDamage = 0;
  uint32_t mLastDamageTime = 0;
  std::vector<uint32_t> mFrameTimes;
};

} // namespace qfhost
