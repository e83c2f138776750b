#pragma once

// The editor's X11 window, through XCB: one connection per editor (errors come back on it as events and are
// logged, never through a process-wide handler), a child window of the host's window embedded as XEmbed
// asks, drawn by copying the editor's back buffer with Cairo, keys through xkbcommon, cursors by theme name.

#include <xcb/xcb.h>

#include <cstdlib>
#include <deque>
#include <map>
#include <memory>
#include <string>

#include "igraphics/IPlatformView.h"
#include "igraphics/IScaleResizeReference.h"
#include "igraphics/X11/IGraphicsX11Keyboard.h"

typedef struct _cairo_surface cairo_surface_t;
typedef struct _cairo_device cairo_device_t;
struct xkb_context;
typedef struct xcb_cursor_context_t xcb_cursor_context_t;

namespace iplug
{
namespace igraphics
{
class IGraphics;
struct IMouseInfo;
struct IMouseMod;

class X11View final : public IPlatformView, private IScaleResizeReference
{
public:
  // Connects to the display named by DISPLAY; null (and why) when there is none.
  static std::unique_ptr<X11View> Connect(IGraphics& graphics, std::string& error);
  ~X11View() override;

  bool Attach(uintptr_t parentWindow) override;
  void SetVisible(bool visible) override;
  void SetPixelSize(int width, int height) override;
  void OnScreenScaleChanged() override;
  void Present(cairo_surface_t* backBuffer, const IRECTList& pixelRects) override;
  void SetCursor(ECursor cursor) override;
  void HideCursor(bool hide) override;
  void SetWantsKeys(bool wants) override;
  void TakeKeyboardFocus() override;
  void ReleaseKeyboardFocus() override;
  int GetFD() const override;
  void ProcessEvents() override;
  bool IsHealthy() const override;
  bool IsWindowLost() const override { return !mHealthy || mWindowLost; }
  float GetSystemScale() const override { return mSystemScale; }
  uintptr_t GetWindowID() const override { return mWindowAlive ? mWindow : 0; }

  // Milliseconds within which a second press is a double click, and how far (pixels) it may land.
  static constexpr uint32_t kDoubleClickMs = 400;
  static constexpr int kDoubleClickDistance = 4;

private:
  X11View(IGraphics& graphics, xcb_connection_t* connection, int screenNumber);

  void Log(const std::string& message) const;
  bool CheckRequest(xcb_void_cookie_t cookie, const char* what);
  void InternAtoms();
  void ReadSystemScale();
  void SetupKeyboard();
  void LoadKeyboard();
  void SetSizeHints();
  uint32_t EventMask() const;
  void ApplyCursor();
  void CheckConnection();

  void Dispatch(xcb_generic_event_t* event, bool nextIsMotion);
  void OnButtonPress(const xcb_button_press_event_t& e);
  void OnButtonRelease(const xcb_button_release_event_t& e);
  void OnMotion(const xcb_motion_notify_event_t& e);
  // The window went away or out of sight: a press held now gets no release.
  void EndLostDrag(bool windowGone);
  void OnKeyPress(const xcb_key_press_event_t& e);
  // The keyboard focus: where the server has it now, the window it came from as the process-wide record of
  // the editors' prompts has it (the record forgets this editor), and handing it on with a time of the
  // server's: landed where asked, refused (the window went or cannot take it), or someone else took it since.
  enum class FocusOutcome
  {
    Landed,
    Refused,
    TakenElsewhere
  };
  xcb_window_t InputFocus();
  xcb_timestamp_t ServerTime();
  xcb_window_t LeaveFocusChain();
  void HandFocusBack(xcb_window_t from, xcb_timestamp_t time);
  FocusOutcome SetFocus(xcb_window_t window, xcb_timestamp_t time);
  xcb_window_t TopLevelWindow();
  IMouseInfo MouseInfoAt(int16_t x, int16_t y, uint16_t state, uint8_t button);

  IGraphics& mGraphics;
  xcb_connection_t* mConnection;
  xcb_screen_t* mScreen = nullptr;
  xcb_visualtype_t* mVisual = nullptr;
  bool mHealthy = true;
  float mSystemScale = 1.f;

  xcb_window_t mWindow = XCB_WINDOW_NONE;
  bool mWindowAlive = false;
  // The window was destroyed by someone else (with the host's window, or killed).
  bool mWindowLost = false;
  int mPixelWidth = 1;
  int mPixelHeight = 1;
  cairo_surface_t* mWindowSurface = nullptr;
  cairo_device_t* mCairoDevice = nullptr;

  xcb_atom_t mAtomXEmbedInfo = XCB_ATOM_NONE;
  xcb_atom_t mAtomWMState = XCB_ATOM_NONE;
  xcb_atom_t mAtomTimestamp = XCB_ATOM_NONE;

  // Events read and not handled yet: those that came before the server's time was read wait here.
  struct FreeEvent
  {
    void operator()(xcb_generic_event_t* event) const { std::free(event); }
  };
  using EventPtr = std::unique_ptr<xcb_generic_event_t, FreeEvent>;
  std::deque<EventPtr> mEvents;

  xcb_cursor_context_t* mCursorContext = nullptr;
  std::map<int, xcb_cursor_t> mCursors;
  xcb_cursor_t mBlankCursor = XCB_CURSOR_NONE;
  ECursor mCursor;
  bool mCursorHidden = false;

  // The keyboard: the XKB extension's first event code (0 without it), and a keymap to fetch again since the
  // server reported a new keyboard or a changed map.
  xkb_context* mXkbContext = nullptr;
  X11Keyboard mKeyboard;
  uint8_t mXkbFirstEvent = 0;
  bool mKeyboardStale = false;

  // Key events are selected on the window only while the editor wants them.
  bool mWantsKeys = false;
  // The editor took the focus for its prompt and owes it back (the window it came from is in the record of
  // all editors, which a chain of prompts in several editors shares).
  bool mTookFocus = false;
  xcb_timestamp_t mLastEventTime = XCB_CURRENT_TIME;

  // Pointer: the previous position in window pixels (in editor units only at the next event, with the
  // scale in force then), the last position on the screen, the held buttons and a pending pointer-out.
  int mPrevPixelX = 0;
  int mPrevPixelY = 0;
  int mLastRootX = 0;
  int mLastRootY = 0;
  uint32_t mButtonsDown = 0;
  // Buttons whose releases are not handed on: pressed during another one's drag or held when it began (their
  // presses were not handed on, or came before the drag), or a press of a run of clicks that was left out.
  uint32_t mIgnoredButtons = 0;
  bool mMouseOutDuringDrag = false;
  // Runs of clicks: the last left press and how many presses its run has had.
  xcb_timestamp_t mLastPressTime = 0;
  int mLastPressX = 0;
  int mLastPressY = 0;
  int mClickCount = 0;
};
} // namespace igraphics
} // namespace iplug
