#pragma once

// The one seam between the editor and a window system. The editor (IGraphics) owns its view; the view owns
// the window, its connection and everything of the window system, and calls back into the editor for
// pointer and key events, exposed areas and size changes. Main thread only.

#include <cstdint>

typedef struct _cairo_surface cairo_surface_t;

namespace iplug
{
namespace igraphics
{
enum class ECursor;
class IRECTList;

class IPlatformView
{
public:
  virtual ~IPlatformView() = default;

  // Creates the window as a child of the host's window and shows it, or moves an existing window into
  // another parent. False when the window system refused.
  virtual bool Attach(uintptr_t parentWindow) = 0;
  virtual void SetVisible(bool visible) = 0;
  // The window's size in physical pixels.
  virtual void SetPixelSize(int width, int height) = 0;
  // The host changed the screen scale (the editor already holds the new one): a drag that runs goes on
  // from where it is instead of jumping.
  virtual void OnScreenScaleChanged() = 0;
  // Copies these areas (physical pixels) of the editor's back buffer to the window.
  virtual void Present(cairo_surface_t* backBuffer, const IRECTList& pixelRects) = 0;
  virtual void SetCursor(ECursor cursor) = 0;
  virtual void HideCursor(bool hide) = 0;
  // Keys pressed over the window reach the editor only while it wants them (a prompt is open); otherwise
  // they go on to the host's window, so that the host's shortcuts keep working over the editor.
  virtual void SetWantsKeys(bool wants) = 0;
  // The text field of the prompt takes the keyboard while it is open. At closing, unless another window has
  // taken it meanwhile, it goes back where it came from while that still takes keys, else to the host's
  // top-level window: never left on an editor's window that no longer listens to keys.
  virtual void TakeKeyboardFocus() = 0;
  virtual void ReleaseKeyboardFocus() = 0;
  // The file descriptor the host's main loop watches for events, or -1.
  virtual int GetFD() const = 0;
  // Handles every event that has arrived, without blocking.
  virtual void ProcessEvents() = 0;
  // False once the connection to the window system has broken.
  virtual bool IsHealthy() const = 0;
  // True once the window is gone without the editor closing it: destroyed from outside, or its connection
  // broke. The editor then closes and the host is told.
  virtual bool IsWindowLost() const = 0;
  // The scale the desktop asks for (1.0 when it says nothing).
  virtual float GetSystemScale() const = 0;
  virtual uintptr_t GetWindowID() const = 0;
};
} // namespace igraphics
} // namespace iplug
