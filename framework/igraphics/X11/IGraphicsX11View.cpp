#include "igraphics/X11/IGraphicsX11View.h"

#include <cairo-xcb.h>
#include <cairo.h>
#include <xcb/xcb_cursor.h>
// The XKB protocol header names a field "explicit", a C++ keyword.
#define explicit explicit_
#include <xcb/xkb.h>
#undef explicit
#include <xkbcommon/xkbcommon-x11.h>
#include <xkbcommon/xkbcommon.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <vector>

#include "igraphics/IGraphics.h"
#include "igraphics/IGraphicsEditorDelegate.h"

namespace iplug
{
namespace igraphics
{
namespace
{
constexpr uint32_t kXEmbedVersion = 0;
constexpr uint32_t kXEmbedMapped = 1;

// Theme names tried in order for each pointer shape, the core cursor font's names last.
const std::vector<const char*>& CursorNames(ECursor cursor)
{
  static const std::map<int, std::vector<const char*>> names = {
      {static_cast<int>(ECursor::ARROW), {"default", "left_ptr"}},
      {static_cast<int>(ECursor::IBEAM), {"text", "xterm"}},
      {static_cast<int>(ECursor::WAIT), {"wait", "watch"}},
      {static_cast<int>(ECursor::CROSS), {"crosshair", "cross"}},
      {static_cast<int>(ECursor::UPARROW), {"up-arrow", "sb_up_arrow"}},
      {static_cast<int>(ECursor::SIZENWSE),
       {"nwse-resize", "size_fdiag", "bd_double_arrow", "bottom_right_corner"}},
      {static_cast<int>(ECursor::SIZENESW),
       {"nesw-resize", "size_bdiag", "fd_double_arrow", "bottom_left_corner"}},
      {static_cast<int>(ECursor::SIZEWE), {"ew-resize", "sb_h_double_arrow"}},
      {static_cast<int>(ECursor::SIZENS), {"ns-resize", "sb_v_double_arrow"}},
      {static_cast<int>(ECursor::SIZEALL), {"move", "fleur"}},
      {static_cast<int>(ECursor::INO), {"not-allowed", "crossed_circle"}},
      {static_cast<int>(ECursor::HAND), {"pointer", "hand2"}},
      {static_cast<int>(ECursor::APPSTARTING), {"progress", "left_ptr_watch"}},
      {static_cast<int>(ECursor::HELP), {"help", "question_arrow"}},
  };
  static const std::vector<const char*> fallback = {"left_ptr"};
  auto it = names.find(static_cast<int>(cursor));
  return it != names.end() ? it->second : fallback;
}

xcb_visualtype_t* FindVisual(xcb_screen_t* screen, xcb_visualid_t id)
{
  for (auto d = xcb_screen_allowed_depths_iterator(screen); d.rem; xcb_depth_next(&d))
  {
    for (auto v = xcb_depth_visuals_iterator(d.data); v.rem; xcb_visualtype_next(&v))
    {
      if (v.data->visual_id == id) return v.data;
    }
  }
  return nullptr;
}

IMouseMod ModsFromState(uint16_t state, uint8_t button)
{
  IMouseMod mod;
  mod.L = button == 1 || (button == 0 && (state & XCB_BUTTON_MASK_1));
  mod.R = button == 3 || (button == 0 && (state & XCB_BUTTON_MASK_3));
  mod.S = (state & XCB_MOD_MASK_SHIFT) != 0;
  mod.C = (state & XCB_MOD_MASK_CONTROL) != 0;
  mod.A = (state & XCB_MOD_MASK_1) != 0;
  return mod;
}

constexpr uint16_t kButtonMasks = XCB_BUTTON_MASK_1 | XCB_BUTTON_MASK_2 | XCB_BUTTON_MASK_3;

// What the window always listens to. Keys are added only while the editor wants them: X hands a key to the
// deepest window under the pointer that selected it and never passes it on to the parent, so a window that
// always selected them would swallow the host's space bar and shortcuts.
constexpr uint32_t kBaseEventMask = XCB_EVENT_MASK_EXPOSURE | XCB_EVENT_MASK_BUTTON_PRESS |
                                    XCB_EVENT_MASK_BUTTON_RELEASE | XCB_EVENT_MASK_POINTER_MOTION |
                                    XCB_EVENT_MASK_ENTER_WINDOW | XCB_EVENT_MASK_LEAVE_WINDOW |
                                    XCB_EVENT_MASK_STRUCTURE_NOTIFY;
constexpr uint32_t kKeyEventMask = XCB_EVENT_MASK_KEY_PRESS | XCB_EVENT_MASK_KEY_RELEASE;

// The editors of the process (several instances, one connection each; main thread only): their windows, and
// for each editor whose prompt has the keyboard, the window it took it from. One editor's prompt may take it
// from another's; the first closing must not leave the second owing it to a window that takes no keys.
struct FocusRecord
{
  std::set<xcb_window_t> editorWindows;
  std::map<xcb_window_t, xcb_window_t> takenFrom;
};

// The focus "PointerRoot": keys go to the window under the pointer.
constexpr xcb_window_t kPointerRoot = XCB_INPUT_FOCUS_POINTER_ROOT;

FocusRecord& Focus()
{
  static FocusRecord record;
  return record;
}
} // namespace

std::unique_ptr<X11View> X11View::Connect(IGraphics& graphics, std::string& error)
{
  int screenNumber = 0;
  xcb_connection_t* connection = xcb_connect(nullptr, &screenNumber);
  if (!connection || xcb_connection_has_error(connection))
  {
    if (connection) xcb_disconnect(connection);
    const char* display = std::getenv("DISPLAY");
    error = std::string("cannot connect to the X display ") + (display ? display : "(DISPLAY is not set)");
    return nullptr;
  }
  std::unique_ptr<X11View> view(new X11View(graphics, connection, screenNumber));
  if (!view->mScreen || !view->mVisual)
  {
    error = "the X display has no usable screen";
    return nullptr;
  }
  return view;
}

X11View::X11View(IGraphics& graphics, xcb_connection_t* connection, int screenNumber)
    : mGraphics(graphics), mConnection(connection), mCursor(ECursor::ARROW)
{
  auto it = xcb_setup_roots_iterator(xcb_get_setup(mConnection));
  for (int i = 0; it.rem && i < screenNumber; ++i)
    xcb_screen_next(&it);
  if (!it.rem) return;
  mScreen = it.data;
  mVisual = FindVisual(mScreen, mScreen->root_visual);
  InternAtoms();
  if (xcb_cursor_context_new(mConnection, mScreen, &mCursorContext) < 0) mCursorContext = nullptr;
  ReadSystemScale();
  SetupKeyboard();
}

X11View::~X11View()
{
  ReleaseKeyboardFocus();
  Focus().editorWindows.erase(mWindow);
  if (mHealthy)
  {
    // A window the host already destroyed with its parent is not destroyed again.
    if (mWindowAlive) xcb_destroy_window(mConnection, mWindow);
    for (const auto& [shape, cursor] : mCursors)
    {
      if (cursor != XCB_CURSOR_NONE) xcb_free_cursor(mConnection, cursor);
    }
    if (mBlankCursor != XCB_CURSOR_NONE) xcb_free_cursor(mConnection, mBlankCursor);
  }
  if (mWindowSurface)
  {
    cairo_surface_finish(mWindowSurface);
    cairo_surface_destroy(mWindowSurface);
  }
  // Cairo keeps the connection in a list of its own until its device is finished; a later connection at
  // the same address would otherwise meet the stale entry.
  if (mCairoDevice)
  {
    cairo_device_finish(mCairoDevice);
    cairo_device_destroy(mCairoDevice);
  }
  if (mCursorContext) xcb_cursor_context_free(mCursorContext);
  if (mXkbContext) xkb_context_unref(mXkbContext);
  xcb_flush(mConnection);
  xcb_disconnect(mConnection);
}

void X11View::Log(const std::string& message) const
{
  if (IGEditorDelegate* d = mGraphics.GetDelegate()) d->LogFromUI(message.c_str());
}

bool X11View::CheckRequest(xcb_void_cookie_t cookie, const char* what)
{
  xcb_generic_error_t* error = xcb_request_check(mConnection, cookie);
  if (!error) return true;
  Log(std::string("X11 editor: ") + what + " failed (X error " + std::to_string(error->error_code) + ")");
  std::free(error);
  return false;
}

void X11View::InternAtoms()
{
  // All asked at once: one round trip.
  const std::pair<const char*, xcb_atom_t*> atoms[] = {{"_XEMBED_INFO", &mAtomXEmbedInfo},
                                                       {"WM_STATE", &mAtomWMState},
                                                       {"_IGRAPHICS_TIMESTAMP", &mAtomTimestamp}};
  xcb_intern_atom_cookie_t cookies[std::size(atoms)];
  for (size_t i = 0; i < std::size(atoms); ++i)
    cookies[i] =
        xcb_intern_atom(mConnection, 0, static_cast<uint16_t>(std::strlen(atoms[i].first)), atoms[i].first);
  for (size_t i = 0; i < std::size(atoms); ++i)
  {
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(mConnection, cookies[i], nullptr);
    *atoms[i].second = reply ? reply->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
    std::free(reply);
  }
}

void X11View::ReadSystemScale()
{
  // The desktop's "Xft.dpi" resource, as toolkits read it: 96 is 100%.
  xcb_get_property_reply_t* reply = xcb_get_property_reply(
      mConnection,
      xcb_get_property(mConnection, 0, mScreen->root, XCB_ATOM_RESOURCE_MANAGER, XCB_ATOM_STRING, 0, 16384),
      nullptr);
  if (!reply) return;
  const int len = xcb_get_property_value_length(reply);
  const std::string resources(static_cast<const char*>(xcb_get_property_value(reply)), len > 0 ? len : 0);
  std::free(reply);
  const size_t at = resources.find("Xft.dpi:");
  if (at == std::string::npos) return;
  const double dpi = std::strtod(resources.c_str() + at + 8, nullptr);
  if (std::isfinite(dpi) && dpi >= 48.0 && dpi <= 480.0) mSystemScale = static_cast<float>(dpi / 96.0);
}

void X11View::SetupKeyboard()
{
  if (!xkb_x11_setup_xkb_extension(mConnection, XKB_X11_MIN_MAJOR_XKB_VERSION, XKB_X11_MIN_MINOR_XKB_VERSION,
                                   XKB_X11_SETUP_XKB_EXTENSION_NO_FLAGS, nullptr, nullptr, &mXkbFirstEvent,
                                   nullptr))
  {
    mXkbFirstEvent = 0;
    Log("X11 editor: no XKB extension; typed values are not available");
    return;
  }
  mXkbContext = xkb_context_new(XKB_CONTEXT_NO_FLAGS);
  if (!mXkbContext) return;
  // A layout switched while the editor is open comes as a new keyboard or a changed map.
  constexpr uint16_t kMapParts = XCB_XKB_MAP_PART_KEY_TYPES | XCB_XKB_MAP_PART_KEY_SYMS |
                                 XCB_XKB_MAP_PART_MODIFIER_MAP | XCB_XKB_MAP_PART_EXPLICIT_COMPONENTS |
                                 XCB_XKB_MAP_PART_KEY_ACTIONS | XCB_XKB_MAP_PART_VIRTUAL_MODS |
                                 XCB_XKB_MAP_PART_VIRTUAL_MOD_MAP;
  xcb_xkb_select_events_details_t details{};
  details.affectNewKeyboard = XCB_XKB_NKN_DETAIL_KEYCODES;
  details.newKeyboardDetails = XCB_XKB_NKN_DETAIL_KEYCODES;
  CheckRequest(xcb_xkb_select_events_aux_checked(mConnection, XCB_XKB_ID_USE_CORE_KBD,
                                                 XCB_XKB_EVENT_TYPE_NEW_KEYBOARD_NOTIFY |
                                                     XCB_XKB_EVENT_TYPE_MAP_NOTIFY,
                                                 0, 0, kMapParts, kMapParts, &details),
               "following keyboard changes");
  LoadKeyboard();
}

void X11View::LoadKeyboard()
{
  mKeyboardStale = false;
  if (!mXkbContext) return;
  const int32_t device = xkb_x11_get_core_keyboard_device_id(mConnection);
  if (device < 0) return;
  xkb_keymap* keymap =
      xkb_x11_keymap_new_from_device(mXkbContext, mConnection, device, XKB_KEYMAP_COMPILE_NO_FLAGS);
  if (!keymap)
  {
    Log("X11 editor: the keyboard's keymap could not be read");
    return;
  }
  // Which keys sit on each core modifier, as the server reports it.
  X11Keyboard::ModifierMap modifiers;
  if (xcb_get_modifier_mapping_reply_t* reply =
          xcb_get_modifier_mapping_reply(mConnection, xcb_get_modifier_mapping(mConnection), nullptr))
  {
    const xcb_keycode_t* codes = xcb_get_modifier_mapping_keycodes(reply);
    const int perModifier = reply->keycodes_per_modifier;
    if (xcb_get_modifier_mapping_keycodes_length(reply) >= 8 * perModifier)
    {
      for (int m = 0; m < 8; ++m)
        for (int k = 0; k < perModifier; ++k)
          if (const xcb_keycode_t code = codes[m * perModifier + k])
            modifiers[static_cast<size_t>(m)].push_back(code);
    }
    std::free(reply);
  }
  mKeyboard.SetKeymap(keymap, modifiers);
  xkb_keymap_unref(keymap);
}

bool X11View::Attach(uintptr_t parentWindow)
{
  if (!mHealthy) return false;
  const xcb_window_t parent = static_cast<xcb_window_t>(parentWindow);
  if (parent == XCB_WINDOW_NONE) return false;

  if (mWindowAlive)
  {
    if (!CheckRequest(xcb_reparent_window_checked(mConnection, mWindow, parent, 0, 0),
                      "moving into the window"))
      return false;
    xcb_map_window(mConnection, mWindow);
    xcb_flush(mConnection);
    return true;
  }

  mWindow = xcb_generate_id(mConnection);
  const uint32_t mask = XCB_CW_BACK_PIXMAP | XCB_CW_BORDER_PIXEL | XCB_CW_EVENT_MASK | XCB_CW_COLORMAP;
  const uint32_t values[] = {XCB_BACK_PIXMAP_NONE, 0, EventMask(), mScreen->default_colormap};
  if (!CheckRequest(
          xcb_create_window_checked(mConnection, mScreen->root_depth, mWindow, parent, 0, 0,
                                    static_cast<uint16_t>(mPixelWidth), static_cast<uint16_t>(mPixelHeight),
                                    0, XCB_WINDOW_CLASS_INPUT_OUTPUT, mScreen->root_visual, mask, values),
          "creating the window"))
  {
    mWindow = XCB_WINDOW_NONE;
    return false;
  }
  mWindowAlive = true;
  Focus().editorWindows.insert(mWindow);

  const uint32_t xembedInfo[] = {kXEmbedVersion, kXEmbedMapped};
  if (mAtomXEmbedInfo != XCB_ATOM_NONE)
    xcb_change_property(mConnection, XCB_PROP_MODE_REPLACE, mWindow, mAtomXEmbedInfo, mAtomXEmbedInfo, 32, 2,
                        xembedInfo);
  SetSizeHints();

  mWindowSurface = cairo_xcb_surface_create(mConnection, mWindow, mVisual, mPixelWidth, mPixelHeight);
  if (cairo_surface_status(mWindowSurface) == CAIRO_STATUS_SUCCESS)
  {
    mCairoDevice = cairo_device_reference(cairo_surface_get_device(mWindowSurface));
  }
  else
  {
    cairo_surface_destroy(mWindowSurface);
    mWindowSurface = nullptr;
    Log("X11 editor: no Cairo surface for the window");
  }

  ApplyCursor();
  if (!CheckRequest(xcb_map_window_checked(mConnection, mWindow), "showing the window")) return false;
  xcb_flush(mConnection);
  return true;
}

void X11View::SetSizeHints()
{
  if (!mWindowAlive) return;
  // WM_NORMAL_HINTS with the minimum and maximum size set to the one size the editor has.
  uint32_t hints[18] = {};
  const uint32_t kMinSize = 1u << 4;
  const uint32_t kMaxSize = 1u << 5;
  hints[0] = kMinSize | kMaxSize;
  hints[5] = static_cast<uint32_t>(mPixelWidth);
  hints[6] = static_cast<uint32_t>(mPixelHeight);
  hints[7] = static_cast<uint32_t>(mPixelWidth);
  hints[8] = static_cast<uint32_t>(mPixelHeight);
  xcb_change_property(mConnection, XCB_PROP_MODE_REPLACE, mWindow, XCB_ATOM_WM_NORMAL_HINTS,
                      XCB_ATOM_WM_SIZE_HINTS, 32, 18, hints);
}

uint32_t X11View::EventMask() const
{
  return kBaseEventMask | (mWantsKeys ? kKeyEventMask : 0u);
}

void X11View::SetVisible(bool visible)
{
  if (!mHealthy || !mWindowAlive) return;
  if (visible)
    xcb_map_window(mConnection, mWindow);
  else
    xcb_unmap_window(mConnection, mWindow);
  xcb_flush(mConnection);
}

void X11View::SetPixelSize(int width, int height)
{
  width = std::max(1, std::min(width, 32767));
  height = std::max(1, std::min(height, 32767));
  if (width == mPixelWidth && height == mPixelHeight) return;
  mPixelWidth = width;
  mPixelHeight = height;
  if (!mHealthy || !mWindowAlive) return;
  const uint32_t size[] = {static_cast<uint32_t>(width), static_cast<uint32_t>(height)};
  xcb_configure_window(mConnection, mWindow, XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT, size);
  SetSizeHints();
  if (mWindowSurface) cairo_xcb_surface_set_size(mWindowSurface, width, height);
  xcb_flush(mConnection);
}

void X11View::Present(cairo_surface_t* backBuffer, const IRECTList& pixelRects)
{
  if (!mHealthy || !mWindowAlive || !mWindowSurface || !backBuffer || pixelRects.Size() == 0) return;
  cairo_t* cr = cairo_create(mWindowSurface);
  for (const IRECT& r : pixelRects)
    cairo_rectangle(cr, r.L, r.T, r.W(), r.H());
  cairo_clip(cr);
  cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
  cairo_set_source_surface(cr, backBuffer, 0, 0);
  cairo_paint(cr);
  cairo_destroy(cr);
  cairo_surface_flush(mWindowSurface);
  xcb_flush(mConnection);
}

void X11View::ApplyCursor()
{
  if (!mHealthy || !mWindowAlive) return;
  xcb_cursor_t cursor = XCB_CURSOR_NONE;
  if (mCursorHidden)
  {
    if (mBlankCursor == XCB_CURSOR_NONE)
    {
      // An empty one-pixel bitmap as shape and mask.
      const xcb_pixmap_t pixmap = xcb_generate_id(mConnection);
      xcb_create_pixmap(mConnection, 1, pixmap, mWindow, 1, 1);
      mBlankCursor = xcb_generate_id(mConnection);
      xcb_create_cursor(mConnection, mBlankCursor, pixmap, pixmap, 0, 0, 0, 0, 0, 0, 0, 0);
      xcb_free_pixmap(mConnection, pixmap);
    }
    cursor = mBlankCursor;
  }
  else if (mCursorContext)
  {
    auto it = mCursors.find(static_cast<int>(mCursor));
    if (it == mCursors.end())
    {
      xcb_cursor_t loaded = XCB_CURSOR_NONE;
      for (const char* name : CursorNames(mCursor))
      {
        loaded = xcb_cursor_load_cursor(mCursorContext, name);
        if (loaded != XCB_CURSOR_NONE) break;
      }
      if (loaded == XCB_CURSOR_NONE) loaded = xcb_cursor_load_cursor(mCursorContext, "left_ptr");
      it = mCursors.emplace(static_cast<int>(mCursor), loaded).first;
    }
    cursor = it->second;
  }
  xcb_change_window_attributes(mConnection, mWindow, XCB_CW_CURSOR, &cursor);
  xcb_flush(mConnection);
}

void X11View::SetCursor(ECursor cursor)
{
  mCursor = cursor;
  ApplyCursor();
}

void X11View::HideCursor(bool hide)
{
  mCursorHidden = hide;
  ApplyCursor();
}

void X11View::SetWantsKeys(bool wants)
{
  if (wants == mWantsKeys) return;
  mWantsKeys = wants;
  if (!mHealthy || !mWindowAlive) return;
  const uint32_t mask = EventMask();
  xcb_change_window_attributes(mConnection, mWindow, XCB_CW_EVENT_MASK, &mask);
  xcb_flush(mConnection);
}

void X11View::TakeKeyboardFocus()
{
  if (!mHealthy || !mWindowAlive || mTookFocus) return;
  // Only a viewable window can take the focus; asking otherwise is an X error.
  xcb_get_window_attributes_reply_t* attributes =
      xcb_get_window_attributes_reply(mConnection, xcb_get_window_attributes(mConnection, mWindow), nullptr);
  const bool viewable = attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
  std::free(attributes);
  if (!viewable) return;
  xcb_get_input_focus_reply_t* focus =
      xcb_get_input_focus_reply(mConnection, xcb_get_input_focus(mConnection), nullptr);
  Focus().takenFrom[mWindow] = focus ? focus->focus : static_cast<xcb_window_t>(XCB_WINDOW_NONE);
  std::free(focus);
  xcb_set_input_focus(mConnection, XCB_INPUT_FOCUS_PARENT, mWindow, mLastEventTime);
  xcb_flush(mConnection);
  mTookFocus = true;
}

void X11View::ReleaseKeyboardFocus()
{
  if (!mTookFocus) return;
  mTookFocus = false;
  const xcb_window_t from = LeaveFocusChain();
  if (!mHealthy || !mWindowAlive) return;
  // The hand-back carries the server's time of now, read before the focus is asked for: the server ignores a
  // focus change older than the last one (the editor's own last event may be older than another editor's
  // hand-back), and a change by anyone after this time makes it ignore this one.
  const xcb_timestamp_t now = ServerTime();
  // Whoever took the focus since keeps it: another application, the host itself, another editor's prompt.
  // Asked of the server: the host may close the editor before its FocusOut has arrived.
  if (InputFocus() != mWindow) return;
  HandFocusBack(from, now);
}

xcb_window_t X11View::InputFocus()
{
  xcb_get_input_focus_reply_t* focus =
      xcb_get_input_focus_reply(mConnection, xcb_get_input_focus(mConnection), nullptr);
  const xcb_window_t window = focus ? focus->focus : static_cast<xcb_window_t>(XCB_WINDOW_NONE);
  std::free(focus);
  return window;
}

xcb_timestamp_t X11View::ServerTime()
{
  // As ICCCM has it: appending nothing to a property of the window's own brings a PropertyNotify that carries
  // the server's time. Property changes are listened to for this one only.
  if (mAtomTimestamp == XCB_ATOM_NONE) return XCB_CURRENT_TIME;
  const uint32_t listening = EventMask() | XCB_EVENT_MASK_PROPERTY_CHANGE;
  xcb_change_window_attributes(mConnection, mWindow, XCB_CW_EVENT_MASK, &listening);
  const xcb_void_cookie_t append = xcb_change_property_checked(
      mConnection, XCB_PROP_MODE_APPEND, mWindow, mAtomTimestamp, XCB_ATOM_INTEGER, 32, 0, nullptr);
  const uint32_t mask = EventMask();
  xcb_change_window_attributes(mConnection, mWindow, XCB_CW_EVENT_MASK, &mask);
  // A window the host destroyed a moment ago is no X error to log: the focus has left it anyway.
  xcb_generic_error_t* error = xcb_request_check(mConnection, append);
  std::free(error);
  if (error) return XCB_CURRENT_TIME;
  // The check's reply came after the notification, which waits in XCB's queue behind older events: those
  // are kept for their turn in ProcessEvents.
  while (xcb_generic_event_t* e = xcb_poll_for_queued_event(mConnection))
  {
    EventPtr event(e);
    if ((e->response_type & 0x7F) == XCB_PROPERTY_NOTIFY)
    {
      const auto* notify = reinterpret_cast<const xcb_property_notify_event_t*>(e);
      if (notify->window == mWindow && notify->atom == mAtomTimestamp) return notify->time;
    }
    mEvents.push_back(std::move(event));
  }
  return XCB_CURRENT_TIME;
}

xcb_window_t X11View::LeaveFocusChain()
{
  FocusRecord& record = Focus();
  const auto it = record.takenFrom.find(mWindow);
  if (it == record.takenFrom.end()) return XCB_WINDOW_NONE;
  const xcb_window_t from = it->second;
  record.takenFrom.erase(it);
  // A prompt that took the keyboard from this one owes it to where this one got it.
  for (auto& [window, previous] : record.takenFrom)
  {
    if (previous == mWindow) previous = from;
  }
  return from;
}

void X11View::HandFocusBack(xcb_window_t from, xcb_timestamp_t time)
{
  const FocusRecord& record = Focus();
  // Back to where it came from while that still takes keys: a window that still shows, or another editor's
  // open prompt (when that one's window is out of sight, on to where its prompt got the keyboard).
  std::set<xcb_window_t> tried;
  for (xcb_window_t target = from;
       target != XCB_WINDOW_NONE && target != mWindow && tried.insert(target).second;)
  {
    if (target == kPointerRoot)
    {
      if (SetFocus(target, time) != FocusOutcome::Refused) return;
      break;
    }
    const auto prompt = record.takenFrom.find(target);
    const bool idleEditor = prompt == record.takenFrom.end() && record.editorWindows.count(target) != 0;
    if (!idleEditor && SetFocus(target, time) != FocusOutcome::Refused) return;
    if (prompt == record.takenFrom.end()) break;
    target = prompt->second;
  }
  // Gone, out of sight, or an editor without a prompt: the host's top-level window, which passes keys on.
  const xcb_window_t topLevel = TopLevelWindow();
  if (topLevel != XCB_WINDOW_NONE && SetFocus(topLevel, time) != FocusOutcome::Refused) return;
  SetFocus(kPointerRoot, time);
}

X11View::FocusOutcome X11View::SetFocus(xcb_window_t window, xcb_timestamp_t time)
{
  // Checked: a window that went away or out of sight meanwhile is an answer here, not an X error.
  xcb_generic_error_t* error = xcb_request_check(
      mConnection, xcb_set_input_focus_checked(mConnection, XCB_INPUT_FOCUS_PARENT, window, time));
  std::free(error);
  if (error) return FocusOutcome::Refused;
  // Where it went, as the server has it: a request older than the last focus change is ignored without an
  // error, and then whoever changed it keeps it.
  const xcb_window_t focus = InputFocus();
  if (focus == window) return FocusOutcome::Landed;
  return focus == mWindow ? FocusOutcome::Refused : FocusOutcome::TakenElsewhere;
}

xcb_window_t X11View::TopLevelWindow()
{
  // Up from the editor's window to the ancestor that a window manager marked as a client's top-level window
  // (WM_STATE, as ICCCM has it), else to the child of the root. Under a reparenting window manager the child
  // of the root is the manager's frame, which hands a focus given to it on to a window of its own choosing.
  xcb_query_tree_reply_t* tree =
      xcb_query_tree_reply(mConnection, xcb_query_tree(mConnection, mWindow), nullptr);
  xcb_window_t window = mWindow;
  for (int depth = 0; tree && depth < 64; ++depth)
  {
    const xcb_window_t parent = tree->parent;
    const xcb_window_t root = tree->root;
    std::free(tree);
    tree = nullptr;
    if (parent == root || parent == XCB_WINDOW_NONE)
      return window == mWindow ? static_cast<xcb_window_t>(XCB_WINDOW_NONE) : window;
    window = parent;
    // The mark and the next step up, asked together.
    const xcb_query_tree_cookie_t up = xcb_query_tree(mConnection, window);
    if (mAtomWMState != XCB_ATOM_NONE)
    {
      xcb_get_property_reply_t* state = xcb_get_property_reply(
          mConnection,
          xcb_get_property(mConnection, 0, window, mAtomWMState, XCB_GET_PROPERTY_TYPE_ANY, 0, 0), nullptr);
      const bool marked = state && state->type != XCB_ATOM_NONE;
      std::free(state);
      if (marked)
      {
        xcb_discard_reply(mConnection, up.sequence);
        return window;
      }
    }
    tree = xcb_query_tree_reply(mConnection, up, nullptr);
  }
  std::free(tree);
  return XCB_WINDOW_NONE;
}

int X11View::GetFD() const
{
  return mHealthy ? xcb_get_file_descriptor(mConnection) : -1;
}

bool X11View::IsHealthy() const
{
  return mHealthy;
}

void X11View::CheckConnection()
{
  if (mHealthy && xcb_connection_has_error(mConnection))
  {
    mHealthy = false;
    mWindowAlive = false;
    Log("X11 editor: the connection to the X display broke; the editor stops drawing");
  }
}

void X11View::ProcessEvents()
{
  if (!mHealthy) return;
  // Everything that has arrived, after what was kept back while the server's time was read, handled in
  // order (what the handling keeps back comes after); a run of pointer moves is handled as its last.
  while (xcb_generic_event_t* e = xcb_poll_for_event(mConnection))
    mEvents.emplace_back(e);
  while (!mEvents.empty())
  {
    const EventPtr event = std::move(mEvents.front());
    mEvents.pop_front();
    const bool nextIsMotion =
        !mEvents.empty() && (mEvents.front()->response_type & 0x7F) == XCB_MOTION_NOTIFY;
    if (mHealthy) Dispatch(event.get(), nextIsMotion);
  }
  CheckConnection();
  if (mHealthy && mKeyboardStale)
  {
    // Once for a burst of keyboard changes. Events that came in during its replies wait inside XCB, where
    // the host's watch on the connection cannot see them: handled now.
    LoadKeyboard();
    ProcessEvents();
  }
}

IMouseInfo X11View::MouseInfoAt(int16_t x, int16_t y, uint16_t state, uint8_t button)
{
  const float scale = mGraphics.GetTotalScale();
  IMouseInfo info;
  info.x = static_cast<float>(x) / scale;
  info.y = static_cast<float>(y) / scale;
  info.ms = ModsFromState(state, button);
  mPrevPixelX = x;
  mPrevPixelY = y;
  return info;
}

void X11View::OnScreenScaleChanged()
{
  if (mScaleResizeDrag && mGraphics.GetResizingInProcess())
    RebaseScaleResize(mLastRootX, mLastRootY, mGraphics.GetScreenScale(), mGraphics.GetDrawScale());
}

void X11View::EndLostDrag(bool windowGone)
{
  mButtonsDown = 0;
  mIgnoredButtons = 0;
  mMouseOutDuringDrag = false;
  mScaleResizeDrag = false;
  mGraphics.EndLostDrag(windowGone);
}

void X11View::Dispatch(xcb_generic_event_t* event, bool nextIsMotion)
{
  // Events a host forwards with SendEvent carry the high bit.
  const uint8_t type = event->response_type & 0x7F;
  if (mXkbFirstEvent != 0 && type == mXkbFirstEvent)
  {
    const uint8_t xkbType = reinterpret_cast<const xcb_xkb_map_notify_event_t*>(event)->xkbType;
    if (xkbType == XCB_XKB_NEW_KEYBOARD_NOTIFY || xkbType == XCB_XKB_MAP_NOTIFY) mKeyboardStale = true;
    return;
  }
  switch (type)
  {
  case 0:
  {
    const auto* error = reinterpret_cast<const xcb_generic_error_t*>(event);
    Log("X11 editor: X error " + std::to_string(error->error_code) + " on request " +
        std::to_string(error->major_code) + "." + std::to_string(error->minor_code));
    break;
  }
  case XCB_EXPOSE:
  {
    const auto* e = reinterpret_cast<const xcb_expose_event_t*>(event);
    if (e->window == mWindow)
      mGraphics.OnPlatformExpose(
          IRECT(e->x, e->y, static_cast<float>(e->x + e->width), static_cast<float>(e->y + e->height)));
    break;
  }
  case XCB_BUTTON_PRESS:
    OnButtonPress(*reinterpret_cast<const xcb_button_press_event_t*>(event));
    break;
  case XCB_BUTTON_RELEASE:
    OnButtonRelease(*reinterpret_cast<const xcb_button_release_event_t*>(event));
    break;
  case XCB_MOTION_NOTIFY:
    if (!nextIsMotion) OnMotion(*reinterpret_cast<const xcb_motion_notify_event_t*>(event));
    break;
  case XCB_LEAVE_NOTIFY:
  {
    const auto* e = reinterpret_cast<const xcb_leave_notify_event_t*>(event);
    if (e->event != mWindow || e->detail == XCB_NOTIFY_DETAIL_INFERIOR) break;
    if (mButtonsDown != 0)
      mMouseOutDuringDrag = true;
    else
      mGraphics.OnMouseOut();
    break;
  }
  case XCB_KEY_PRESS:
    OnKeyPress(*reinterpret_cast<const xcb_key_press_event_t*>(event));
    break;
  case XCB_MAPPING_NOTIFY:
    if (reinterpret_cast<const xcb_mapping_notify_event_t*>(event)->request != XCB_MAPPING_POINTER)
      mKeyboardStale = true;
    break;
  case XCB_CONFIGURE_NOTIFY:
  {
    const auto* e = reinterpret_cast<const xcb_configure_notify_event_t*>(event);
    if (e->window != mWindow) break;
    // A host may size the window itself; the editor keeps its size and paints what shows.
    if (mWindowSurface) cairo_xcb_surface_set_size(mWindowSurface, e->width, e->height);
    mGraphics.OnPlatformWindowResized(e->width, e->height);
    break;
  }
  case XCB_DESTROY_NOTIFY:
  {
    const auto* e = reinterpret_cast<const xcb_destroy_notify_event_t*>(event);
    if (e->window == mWindow)
    {
      mWindowAlive = false;
      mTookFocus = false;
      LeaveFocusChain();
      Focus().editorWindows.erase(mWindow);
      EndLostDrag(true);
      mWindowLost = true;
    }
    break;
  }
  case XCB_UNMAP_NOTIFY:
  {
    // Out of sight the window keeps no pointer grab; the release goes elsewhere.
    const auto* e = reinterpret_cast<const xcb_unmap_notify_event_t*>(event);
    if (e->window == mWindow) EndLostDrag(false);
    break;
  }
  default:
    break;
  }
}

void X11View::OnButtonPress(const xcb_button_press_event_t& e)
{
  if (e.event != mWindow) return;
  mLastEventTime = e.time;
  if (e.detail >= 4 && e.detail <= 7)
  {
    // Wheel steps come as buttons 4 (up) and 5 (down); sideways steps (6, 7) move nothing here.
    if (e.detail <= 5)
    {
      const IMouseInfo info = MouseInfoAt(e.event_x, e.event_y, e.state, 0);
      mGraphics.OnMouseWheel(info.x, info.y, info.ms, e.detail == 4 ? 1.f : -1.f);
    }
    return;
  }
  if (e.detail > 3) return;
  const uint32_t button = 1u << e.detail;
  if (mButtonsDown != 0 && (mGraphics.GetCapturedControl() || mGraphics.GetResizingInProcess()))
  {
    // Another button during a drag: the drag goes on until its own button is released.
    mIgnoredButtons |= button;
    return;
  }
  mButtonsDown |= button;
  mLastRootX = e.root_x;
  mLastRootY = e.root_y;
  const IMouseInfo info = MouseInfoAt(e.event_x, e.event_y, e.state, e.detail);

  // Double clicks and longer runs of clicks: each left press within the time and distance of the one before.
  if (e.detail == 1)
  {
    const bool near = std::abs(e.event_x - mLastPressX) <= kDoubleClickDistance &&
                      std::abs(e.event_y - mLastPressY) <= kDoubleClickDistance;
    const bool soon = mClickCount > 0 && static_cast<uint32_t>(e.time - mLastPressTime) <= kDoubleClickMs;
    mClickCount = near && soon ? mClickCount + 1 : 1;
    mLastPressTime = e.time;
    mLastPressX = e.event_x;
    mLastPressY = e.event_y;
  }
  else
  {
    mClickCount = 0;
  }

  if (mClickCount % 2 == 0 && mClickCount > 0)
  {
    mGraphics.OnMouseDblClick(info.x, info.y, info.ms);
  }
  else
  {
    mGraphics.OnMouseDown({info}, mClickCount > 1);
    if (e.detail == 1 && mGraphics.GetResizingInProcess())
      StartScaleResize(e.root_x, e.root_y, mGraphics.GetScreenScale(), info.x, info.y,
                       mGraphics.GetDrawScale());
  }

  if (mGraphics.LastPressLeftOut())
  {
    mButtonsDown &= ~button;
    mIgnoredButtons |= button;
  }
  else if (mGraphics.GetCapturedControl() || mGraphics.GetResizingInProcess())
  {
    // The drag is this button's: buttons held since before it are left out up to their releases, as those
    // pressed during it are.
    mIgnoredButtons |= mButtonsDown & ~button;
    mButtonsDown = button;
  }
}

void X11View::OnButtonRelease(const xcb_button_release_event_t& e)
{
  if (e.event != mWindow || e.detail < 1 || e.detail > 3) return;
  mLastEventTime = e.time;
  if (mIgnoredButtons & (1u << e.detail))
  {
    mIgnoredButtons &= ~(1u << e.detail);
    return;
  }
  mButtonsDown &= ~(1u << e.detail);
  mLastRootX = e.root_x;
  mLastRootY = e.root_y;
  const IMouseInfo info = MouseInfoAt(e.event_x, e.event_y, e.state, e.detail);
  mGraphics.OnMouseUp({info});
  if (e.detail == 1) mScaleResizeDrag = false;
  if (mMouseOutDuringDrag && mButtonsDown == 0)
  {
    mMouseOutDuringDrag = false;
    const bool outside =
        e.event_x < 0 || e.event_y < 0 || e.event_x >= mPixelWidth || e.event_y >= mPixelHeight;
    if (outside) mGraphics.OnMouseOut();
  }
}

void X11View::OnMotion(const xcb_motion_notify_event_t& e)
{
  if (e.event != mWindow) return;
  mLastEventTime = e.time;
  mLastRootX = e.root_x;
  mLastRootY = e.root_y;
  if ((e.state & kButtonMasks) == 0 || mButtonsDown == 0)
  {
    const IMouseInfo info = MouseInfoAt(e.event_x, e.event_y, e.state, 0);
    mGraphics.OnMouseOver(info.x, info.y, info.ms);
    return;
  }

  // The previous position with the scale in force now: a host rescale since then moves no value.
  const float scale = mGraphics.GetTotalScale();
  const float prevX = static_cast<float>(mPrevPixelX) / scale;
  const float prevY = static_cast<float>(mPrevPixelY) / scale;
  IMouseInfo info = MouseInfoAt(e.event_x, e.event_y, e.state, 0);
  if (mScaleResizeDrag && mGraphics.GetResizingInProcess() && (e.state & XCB_BUTTON_MASK_1))
  {
    // From the pointer's movement on the screen (X's y axis points down, as the editor's).
    ScaleResizePositionAt(e.root_x, e.root_y, mGraphics.GetScreenScale(), mGraphics.GetDrawScale(), info.x,
                          info.y);
  }
  info.dX = info.x - prevX;
  info.dY = info.y - prevY;
  mGraphics.OnMouseDrag({info});
}

void X11View::OnKeyPress(const xcb_key_press_event_t& e)
{
  mLastEventTime = e.time;
  // A key typed right after a layout switch, in the same burst of events, already uses the new layout.
  if (mKeyboardStale) LoadKeyboard();
  IKeyPress key;
  if (mKeyboard.Translate(e.detail, e.state, key)) mGraphics.OnKeyDown(key);
}
} // namespace igraphics
} // namespace iplug
