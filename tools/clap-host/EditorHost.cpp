/*
 * Hosts a plug-in's X11 editor for tests. It opens its own X connection and creates a host window,
 * top-level or inside a given parent, for the editor to be embedded in. It drives the gui
 * extension through open, show, hide, scale and close. Input is faked with XTEST or sent straight
 * to the editor window, and after each step PumpUntil runs the host context's pending callback,
 * timers and file descriptors and reads this connection's events. Damage reports on the editor
 * window become frame times, which WaitForFirstFrame uses to know the editor has drawn, and
 * Screenshot copies the host window's pixels into a Cairo surface.
 */
#include "EditorHost.h"

#include "HostError.h"

#include <cairo.h>
#include <poll.h>
#include <xcb/damage.h>
#include <xcb/xfixes.h>
#include <xcb/xtest.h>
#include <xkbcommon/xkbcommon.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <thread>

namespace qfhost
{

namespace
{
// The host window's size until Open resizes it to the editor's own.
constexpr int kInitialWidth = 200;
constexpr int kInitialHeight = 200;
// How long the loop runs after each input so that the plug-in has handled it.
constexpr int kSettleMs = 40;
// Damage reports further apart than this belong to different frames; one frame's come within a millisecond.
constexpr uint32_t kFrameGapMs = 5;

using Clock = std::chrono::steady_clock;
} // namespace

// Throws HostError without an X display. The resize handler installed here lets the plug-in's
// resize requests resize the host window unless Open was told to refuse them.
EditorHost::EditorHost(ClapInstance& instance, xcb_window_t parent) : mInstance(instance)
{
  int screenNumber = 0;
  mConnection = xcb_connect(nullptr, &screenNumber);
  if (!mConnection || xcb_connection_has_error(mConnection))
  {
    if (mConnection) xcb_disconnect(mConnection);
    mConnection = nullptr;
    throw HostError("no X display to open an editor on");
  }
  // Steps the roots iterator to the screen number xcb_connect reported for the display.
  auto it = xcb_setup_roots_iterator(xcb_get_setup(mConnection));
  for (int i = 0; it.rem && i < screenNumber; ++i)
    xcb_screen_next(&it);
  mScreen = it.data;
  MakeWindow(parent, kInitialWidth, kInitialHeight);
  mGui = mInstance.Extension<clap_plugin_gui>(CLAP_EXT_GUI);
  mInstance.Host().SetGuiResizeHandler(
      [this](uint32_t width, uint32_t height)
      {
        if (mRefuseResize) return false;
        ResizeHostWindow(width, height);
        return true;
      });
}

EditorHost::~EditorHost()
{
  // The editor is destroyed before the host window it is embedded in.
  Close();
  // The handler captures this, so it is removed before the object goes.
  mInstance.Host().SetGuiResizeHandler(nullptr);
  if (mConnection)
  {
    if (mDamage) xcb_damage_destroy(mConnection, mDamage);
    xcb_destroy_window(mConnection, mWindow);
    xcb_flush(mConnection);
    xcb_disconnect(mConnection);
  }
}

void EditorHost::MakeWindow(xcb_window_t parent, int width, int height)
{
  const bool topLevel = parent == XCB_WINDOW_NONE;
  mWindow = xcb_generate_id(mConnection);
  // Values follow the order of their mask bits: back pixel first, then the event mask.
  const uint32_t values[] = {mScreen->black_pixel, XCB_EVENT_MASK_STRUCTURE_NOTIFY | XCB_EVENT_MASK_EXPOSURE};
  xcb_create_window(mConnection, XCB_COPY_FROM_PARENT, mWindow, topLevel ? mScreen->root : parent, 0, 0,
                    static_cast<uint16_t>(width), static_cast<uint16_t>(height), 0,
                    XCB_WINDOW_CLASS_INPUT_OUTPUT, mScreen->root_visual,
                    XCB_CW_BACK_PIXEL | XCB_CW_EVENT_MASK, values);
  const char title[] = "qf-clap-host editor";
  xcb_change_property(mConnection, XCB_PROP_MODE_REPLACE, mWindow, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8,
                      sizeof(title) - 1, title);
  xcb_map_window(mConnection, mWindow);
  // The map request has reached the server before the viewable check below.
  Sync();
  // A window manager maps a top-level window once it has framed it.
  const auto deadline = Clock::now() + std::chrono::seconds(5);
  // An embedded window skips the wait; a top-level one waits at most five seconds and goes on
  // whether mapped or not.
  while (topLevel && !Viewable() && Clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
}

bool EditorHost::Viewable()
{
  xcb_get_window_attributes_reply_t* a =
      xcb_get_window_attributes_reply(mConnection, xcb_get_window_attributes(mConnection, mWindow), nullptr);
  // A failed request counts as not viewable.
  const bool viewable = a && a->map_state == XCB_MAP_STATE_VIEWABLE;
  std::free(a);
  return viewable;
}

void EditorHost::ResizeHostWindow(uint32_t width, uint32_t height)
{
  // X refuses a zero width or height, so each side is at least 1.
  const uint32_t size[] = {std::max<uint32_t>(1, width), std::max<uint32_t>(1, height)};
  xcb_configure_window(mConnection, mWindow, XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT, size);
  xcb_flush(mConnection);
}

void EditorHost::Sync()
{
  // A round trip: everything sent before has been handled by the server.
  std::free(xcb_get_input_focus_reply(mConnection, xcb_get_input_focus(mConnection), nullptr));
}

// Answers false at the first failing step. mCreated is set right after create succeeds, so a later
// failure still leaves the editor for Close to destroy.
bool EditorHost::Open(const EditorOptions& options)
{
  if (!mGui || mCreated) return false;
  mRefuseResize = options.refuseResize;
  if (!mGui->is_api_supported(mInstance.Plugin(), CLAP_WINDOW_API_X11, false)) return false;
  if (!mGui->create(mInstance.Plugin(), CLAP_WINDOW_API_X11, false)) return false;
  mCreated = true;
  // A scale of zero or less leaves the scale to the plug-in.
  if (options.hostScale > 0.0 && !mGui->set_scale(mInstance.Plugin(), options.hostScale)) return false;
  mGui->can_resize(mInstance.Plugin());
  // The host window takes the editor's size before set_parent, so the editor is embedded in a
  // window that fits it.
  const auto size = EditorSize();
  if (!size) return false;
  ResizeHostWindow(size->first, size->second);
  clap_window window{};
  window.api = CLAP_WINDOW_API_X11;
  window.x11 = mWindow;
  if (!mGui->set_parent(mInstance.Plugin(), &window)) return false;
  // With callShow false the editor is parented but show is never called.
  if (options.callShow && !mGui->show(mInstance.Plugin())) return false;
  WaitForFirstFrame();
  return true;
}

void EditorHost::WaitForFirstFrame()
{
  // The editor draws at its next event or frame tick, which only this loop gives it: counting from now
  // misses no frame. A loaded machine may take a while to draw a large editor.
  if (CountFrames()) PumpUntil([this] { return !mFrameTimes.empty(); }, 5000);
  // This pump runs either way, also when CountFrames answers false because the editor has no child
  // window yet or the server lacks Damage.
  Pump(100);
}

bool EditorHost::Hide()
{
  // False without a created editor.
  return mCreated && mGui->hide(mInstance.Plugin());
}

bool EditorHost::Show()
{
  if (!mCreated || !mGui->show(mInstance.Plugin())) return false;
  WaitForFirstFrame();
  return true;
}

bool EditorHost::SetScale(double scale)
{
  if (!mCreated || !mGui->set_scale(mInstance.Plugin(), scale)) return false;
  // A failed get_size leaves the host window at its old size, and the answer is still true.
  if (const auto size = EditorSize()) ResizeHostWindow(size->first, size->second);
  Pump(kSettleMs);
  return true;
}

void EditorHost::Close()
{
  if (!mCreated) return;
  mGui->destroy(mInstance.Plugin());
  mCreated = false;
  // Lets the plug-in's callbacks and the server's events that follow destroy be handled.
  Pump(20);
}

std::optional<std::pair<uint32_t, uint32_t>> EditorHost::EditorSize() const
{
  uint32_t w = 0;
  uint32_t h = 0;
  // No size without the gui extension or when get_size fails.
  if (!mGui || !mGui->get_size(mInstance.Plugin(), &w, &h)) return std::nullopt;
  return std::make_pair(w, h);
}

std::pair<int, int> EditorHost::HostWindowSize()
{
  xcb_get_geometry_reply_t* g =
      xcb_get_geometry_reply(mConnection, xcb_get_geometry(mConnection, mWindow), nullptr);
  // 0 by 0 when the geometry request fails.
  const std::pair<int, int> size = g ? std::make_pair(int(g->width), int(g->height)) : std::make_pair(0, 0);
  std::free(g);
  return size;
}

void EditorHost::MoveHostWindow(int x, int y)
{
  const uint32_t position[] = {static_cast<uint32_t>(x), static_cast<uint32_t>(y)};
  xcb_configure_window(mConnection, mWindow, XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y, position);
  // Returns once the server has handled the move, so a later geometry or coordinate query sees it.
  Sync();
}

xcb_window_t EditorHost::EditorWindow()
{
  xcb_query_tree_reply_t* tree =
      xcb_query_tree_reply(mConnection, xcb_query_tree(mConnection, mWindow), nullptr);
  xcb_window_t child = XCB_WINDOW_NONE;
  // The host window's first child is taken as the editor; NONE while it has no child.
  if (tree && xcb_query_tree_children_length(tree) > 0) child = xcb_query_tree_children(tree)[0];
  std::free(tree);
  return child;
}

std::pair<int, int> EditorHost::EditorWindowSize()
{
  const xcb_window_t child = EditorWindow();
  if (child == XCB_WINDOW_NONE) return {0, 0};
  xcb_get_geometry_reply_t* g =
      xcb_get_geometry_reply(mConnection, xcb_get_geometry(mConnection, child), nullptr);
  const std::pair<int, int> size = g ? std::make_pair(int(g->width), int(g->height)) : std::make_pair(0, 0);
  std::free(g);
  return size;
}

uint32_t EditorHost::CursorSerial()
{
  if (!mXFixesVersionSent)
  {
    // XFixes answers only clients that said which version they speak, each connection for itself.
    std::free(
        xcb_xfixes_query_version_reply(mConnection, xcb_xfixes_query_version(mConnection, 4, 0), nullptr));
    mXFixesVersionSent = true;
  }
  xcb_xfixes_get_cursor_image_reply_t* image =
      xcb_xfixes_get_cursor_image_reply(mConnection, xcb_xfixes_get_cursor_image(mConnection), nullptr);
  // A zero serial stands for a failed request.
  const uint32_t serial = image ? image->cursor_serial : 0;
  std::free(image);
  return serial;
}

// Restarts frame counting: a new Damage object replaces any earlier one on the current editor
// window, queued events are taken in and mFrameTimes cleared, so only reports from now on count.
// False without an editor child or the Damage extension.
bool EditorHost::CountFrames()
{
  const xcb_window_t editor = EditorWindow();
  if (editor == XCB_WINDOW_NONE) return false;
  if (mDamageEvent == 0)
  {
    const xcb_query_extension_reply_t* ext = xcb_get_extension_data(mConnection, &xcb_damage_id);
    if (!ext || !ext->present) return false;
    // The server answers only clients that said which version they speak.
    std::free(
        xcb_damage_query_version_reply(mConnection, xcb_damage_query_version(mConnection, 1, 1), nullptr));
    // Damage events come with response types offset by the extension's first_event; 0 here means
    // not yet set up.
    mDamageEvent = ext->first_event;
  }
  if (mDamage) xcb_damage_destroy(mConnection, mDamage);
  mDamage = xcb_generate_id(mConnection);
  xcb_damage_create(mConnection, mDamage, editor, XCB_DAMAGE_REPORT_LEVEL_RAW_RECTANGLES);
  // Sync and HandleOwnEvents take in everything queued so far before the list is cleared.
  Sync();
  HandleOwnEvents();
  mFrameTimes.clear();
  return true;
}

void EditorHost::HandleOwnEvents()
{
  while (xcb_generic_event_t* e = xcb_poll_for_event(mConnection))
  {
    // The top bit of response_type marks events sent by another client, so it is masked off.
    if (mDamageEvent != 0 && (e->response_type & 0x7f) == mDamageEvent + XCB_DAMAGE_NOTIFY)
    {
      const auto* damage = reinterpret_cast<const xcb_damage_notify_event_t*>(e);
      // Example: reports at 1000, 1001 and 1020 ms give frame times 1000 and 1020, as 1001 is only
      // 1 ms after 1000 and 1020 is 19 ms after 1001.
      if (damage->damage == mDamage &&
          (mFrameTimes.empty() || damage->timestamp - mLastDamageTime > kFrameGapMs))
        mFrameTimes.push_back(damage->timestamp);
      // Updated on every report, so a long run of close reports stays one frame.
      mLastDamageTime = damage->timestamp;
    }
    std::free(e);
  }
}

void EditorHost::Pump(int milliseconds)
{
  // A condition that never holds runs the loop for the full time.
  PumpUntil([] { return false; }, milliseconds);
}

// Each pass checks the condition, runs a pending main-thread callback, ticks due timers, polls the
// plug-in's fds and the X connection until the next timer is due but at most 50 ms, passes fd
// readiness on and takes in X events. True once the condition holds, false at the deadline.
bool EditorHost::PumpUntil(const std::function<bool()>& condition, int timeoutMs)
{
  HostContext& host = mInstance.Host();
  const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
  while (true)
  {
    if (condition()) return true;
    const auto now = Clock::now();
    if (now >= deadline) return false;
    host.RunPendingCallback();

    // Timers at their periods.
    auto next = deadline;
    for (const HostTimer& t : host.Timers())
    {
      auto it = mTimerDue.find(t.id);
      if (it == mTimerDue.end())
        it = mTimerDue.emplace(t.id, now + std::chrono::milliseconds(t.periodMs)).first;
      if (it->second <= now)
      {
        host.TickTimer(t.id);
        // A zero period counts as 1 ms, so a timer cannot fire on every pass with no wait. Timers
        // are rescheduled from now, so a late tick does not make up for missed ones.
        it->second = now + std::chrono::milliseconds(std::max<uint32_t>(1, t.periodMs));
      }
      next = std::min(next, it->second);
    }

    std::vector<pollfd> fds;
    for (const HostFd& f : host.Fds())
      fds.push_back({f.fd, POLLIN, 0});
    // The X connection goes last, so the loop below, which stops one short of the end, notifies
    // only the plug-in's fds.
    fds.push_back({xcb_get_file_descriptor(mConnection), POLLIN, 0});
    const auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(next - Clock::now()).count();
    // Example: a timer due in 120 ms gives a 50 ms poll, one already due gives 0. The cap also
    // bounds how late a posted callback, which poll cannot see, is run.
    const int timeout = static_cast<int>(std::clamp<long long>(wait, 0, 50));
    if (::poll(fds.data(), fds.size(), timeout) > 0)
    {
      for (size_t i = 0; i + 1 < fds.size(); ++i)
      {
        if (fds[i].revents & (POLLIN | POLLERR | POLLHUP))
        {
          clap_posix_fd_flags_t flags = 0;
          if (fds[i].revents & POLLIN) flags |= CLAP_POSIX_FD_READ;
          // Hang-up and error both map to the error flag; a readable fd that also hung up gets
          // both flags.
          if (fds[i].revents & (POLLERR | POLLHUP)) flags |= CLAP_POSIX_FD_ERROR;
          host.NotifyFd(fds[i].fd, flags);
        }
      }
    }
    HandleOwnEvents();
  }
}

std::pair<int, int> EditorHost::RootPosition(int x, int y)
{
  xcb_translate_coordinates_reply_t* r = xcb_translate_coordinates_reply(
      mConnection,
      xcb_translate_coordinates(mConnection, mWindow, mScreen->root, static_cast<int16_t>(x),
                                static_cast<int16_t>(y)),
      nullptr);
  // The given coordinates are used when the translation fails.
  const std::pair<int, int> p = r ? std::make_pair(int(r->dst_x), int(r->dst_y)) : std::make_pair(x, y);
  std::free(r);
  return p;
}

void EditorHost::FakeInput(uint8_t type, uint8_t detail, int16_t rootX, int16_t rootY)
{
  xcb_test_fake_input(mConnection, type, detail, XCB_CURRENT_TIME,
                      type == XCB_MOTION_NOTIFY ? mScreen->root : 0, rootX, rootY, 0);
  Sync();
}

void EditorHost::MoveTo(int x, int y)
{
  const auto [rx, ry] = RootPosition(x, y);
  FakeInput(XCB_MOTION_NOTIFY, 0, static_cast<int16_t>(rx), static_cast<int16_t>(ry));
  Pump(kSettleMs);
}

void EditorHost::MoveBriefly(int x, int y)
{
  const auto [rx, ry] = RootPosition(x, y);
  FakeInput(XCB_MOTION_NOTIFY, 0, static_cast<int16_t>(rx), static_cast<int16_t>(ry));
  // A 1 ms pump delivers the motion but gives the editor hardly any time to react to it.
  Pump(1);
}

void EditorHost::Press(int button)
{
  FakeInput(XCB_BUTTON_PRESS, static_cast<uint8_t>(button));
  Pump(kSettleMs);
}

void EditorHost::Release(int button)
{
  FakeInput(XCB_BUTTON_RELEASE, static_cast<uint8_t>(button));
  Pump(kSettleMs);
}

void EditorHost::Click(int x, int y, int button)
{
  MoveTo(x, y);
  Press(button);
  Release(button);
}

void EditorHost::Drag(int x0, int y0, int x1, int y1, int steps, int button)
{
  MoveTo(x0, y0);
  Press(button);
  steps = std::max(1, steps);
  // Example: from (0,0) to (10,0) in 3 steps moves to x 3, 6 and 10; integer division still lands
  // the last step on the end point. Fewer than 1 step counts as 1.
  for (int i = 1; i <= steps; ++i)
    MoveTo(x0 + (x1 - x0) * i / steps, y0 + (y1 - y0) * i / steps);
  Release(button);
}

void EditorHost::Wheel(int x, int y, bool up)
{
  MoveTo(x, y);
  // Buttons 4 and 5 are the X wheel up and down.
  Press(up ? 4 : 5);
  Release(up ? 4 : 5);
}

uint8_t EditorHost::KeycodeFor(const char* keysymName, bool* shifted)
{
  const xkb_keysym_t sym = xkb_keysym_from_name(keysymName, XKB_KEYSYM_NO_FLAGS);
  if (sym == XKB_KEY_NoSymbol) throw HostError(std::string("unknown key ") + keysymName);
  const xcb_setup_t* setup = xcb_get_setup(mConnection);
  const uint8_t first = setup->min_keycode;
  // The mapping covers every keycode the server allows.
  const uint8_t count = static_cast<uint8_t>(setup->max_keycode - setup->min_keycode + 1);
  xcb_get_keyboard_mapping_reply_t* map = xcb_get_keyboard_mapping_reply(
      mConnection, xcb_get_keyboard_mapping(mConnection, first, count), nullptr);
  if (!map) throw HostError("no keyboard mapping");
  const xcb_keysym_t* syms = xcb_get_keyboard_mapping_keysyms(map);
  const int perCode = map->keysyms_per_keycode;
  uint8_t found = 0;
  int foundColumn = 0;
  // The unshifted symbols first: typing a figure or a point needs no Shift on a common layout.
  for (int column = 0; column < std::min(perCode, 2) && !found; ++column)
  {
    for (int i = 0; i < count && !found; ++i)
    {
      // syms holds perCode symbols for each keycode in a row; column 0 is the unshifted symbol,
      // column 1 the shifted one.
      if (syms[i * perCode + column] != sym) continue;
      found = static_cast<uint8_t>(first + i);
      foundColumn = column;
    }
  }
  std::free(map);
  if (!found) throw HostError(std::string("no key for ") + keysymName);
  // Only a match in column 1 asks for Shift.
  if (shifted) *shifted = foundColumn == 1;
  return found;
}

void EditorHost::KeyDown(const char* keysymName)
{
  FakeInput(XCB_KEY_PRESS, KeycodeFor(keysymName));
  Pump(10);
}

void EditorHost::KeyUp(const char* keysymName)
{
  FakeInput(XCB_KEY_RELEASE, KeycodeFor(keysymName));
  Pump(10);
}

void EditorHost::TapKey(const char* keysymName)
{
  KeyDown(keysymName);
  KeyUp(keysymName);
}

void EditorHost::Type(const std::string& text)
{
  for (char c : text)
  {
    // Letters and figures are their own keysym names; the punctuation and space below need named
    // keysyms.
    const char name[2] = {c, 0};
    const char* keysym = name;
    if (c == '.') keysym = "period";
    if (c == ',') keysym = "comma";
    if (c == '-') keysym = "minus";
    if (c == ' ') keysym = "space";
    bool shifted = false;
    const uint8_t code = KeycodeFor(keysym, &shifted);
    // Shift_L is held around the key when its symbol was found only in the shifted column.
    if (shifted) KeyDown("Shift_L");
    FakeInput(XCB_KEY_PRESS, code);
    Pump(10);
    FakeInput(XCB_KEY_RELEASE, code);
    Pump(10);
    if (shifted) KeyUp("Shift_L");
  }
}

// Sends press and release straight to the editor window with SendEvent instead of XTEST, so the
// key goes to the editor whichever window has input focus. Does nothing while the editor has no
// window.
void EditorHost::ForwardKey(const char* keysymName)
{
  const xcb_window_t editor = EditorWindow();
  if (editor == XCB_WINDOW_NONE) return;
  const uint8_t code = KeycodeFor(keysymName);
  for (const uint8_t type : {XCB_KEY_PRESS, XCB_KEY_RELEASE})
  {
    xcb_key_press_event_t e{};
    e.response_type = type;
    e.detail = code;
    e.time = XCB_CURRENT_TIME;
    e.root = mScreen->root;
    e.event = editor;
    e.child = XCB_WINDOW_NONE;
    e.same_screen = 1;
    xcb_send_event(mConnection, 0, editor,
                   type == XCB_KEY_PRESS ? XCB_EVENT_MASK_KEY_PRESS : XCB_EVENT_MASK_KEY_RELEASE,
                   reinterpret_cast<const char*>(&e));
    Sync();
    Pump(10);
  }
}

void EditorHost::FocusHostWindow()
{
  // POINTER_ROOT as revert target makes focus fall back to the pointer root if the host window
  // goes away.
  xcb_set_input_focus(mConnection, XCB_INPUT_FOCUS_POINTER_ROOT, mWindow, XCB_CURRENT_TIME);
  Sync();
  Pump(kSettleMs);
}

xcb_window_t EditorHost::InputFocus()
{
  xcb_get_input_focus_reply_t* r =
      xcb_get_input_focus_reply(mConnection, xcb_get_input_focus(mConnection), nullptr);
  // NONE when the request fails.
  const xcb_window_t focus = r ? r->focus : static_cast<xcb_window_t>(XCB_WINDOW_NONE);
  std::free(r);
  return focus;
}

cairo_surface_t* EditorHost::Screenshot()
{
  // Example: a 300 by 200 window at 32 bits a pixel gives 240000 bytes of data, a source stride of
  // 1200 bytes, and 1200 bytes copied for each row.
  const auto [w, h] = HostWindowSize();
  xcb_get_image_reply_t* image =
      xcb_get_image_reply(mConnection,
                          xcb_get_image(mConnection, XCB_IMAGE_FORMAT_Z_PIXMAP, mWindow, 0, 0,
                                        static_cast<uint16_t>(w), static_cast<uint16_t>(h), ~0u),
                          nullptr);
  if (!image) return nullptr;
  // Rows are copied only when a source row holds at least 4 bytes a pixel; otherwise the surface
  // comes back with its pixels uncopied.
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_RGB24, w, h);
  const int stride = cairo_image_surface_get_stride(s);
  const uint8_t* src = xcb_get_image_data(image);
  const int srcLen = xcb_get_image_data_length(image);
  const int srcStride = h > 0 ? srcLen / h : 0;
  // Cairo needs a flush before its pixel data is written directly and mark_dirty after.
  cairo_surface_flush(s);
  uint8_t* dst = cairo_image_surface_get_data(s);
  // A 24-bit visual comes as 32 bits a pixel in the server's byte order (little-endian here), as Cairo keeps
  // its RGB24.
  for (int y = 0; y < h && srcStride >= 4 * w; ++y)
    std::memcpy(dst + y * stride, src + y * srcStride, static_cast<size_t>(4 * w));
  cairo_surface_mark_dirty(s);
  std::free(image);
  return s;
}

bool EditorHost::SaveScreenshot(const std::string& path)
{
  // False when the window image cannot be read or the PNG cannot be written.
  cairo_surface_t* s = Screenshot();
  if (!s) return false;
  const bool ok = cairo_surface_write_to_png(s, path.c_str()) == CAIRO_STATUS_SUCCESS;
  cairo_surface_destroy(s);
  return ok;
}

} // namespace qfhost
