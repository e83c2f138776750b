// The plug-in's editor, embedded in a host window or floating.
#pragma once

#include "clap/abi.h"
#include "clap/host.h"
#include "clap/plugin.h"

// Extension id for the clap_plugin_gui and clap_host_gui tables.
inline constexpr char CLAP_EXT_GUI[] = "clap.gui";

// Window systems
inline constexpr char CLAP_WINDOW_API_WIN32[] = "win32";
// These strings go in clap_window::api and in the api arguments of is_api_supported and create.
// The api string decides which union member of clap_window is valid.
inline constexpr char CLAP_WINDOW_API_COCOA[] = "cocoa";
inline constexpr char CLAP_WINDOW_API_X11[] = "x11";
inline constexpr char CLAP_WINDOW_API_WAYLAND[] = "wayland";

using clap_hwnd = void*;
using clap_nsview = void*;
using clap_xwnd = unsigned long;

// A native window handle tagged by api. Read only the union member that matches api.
struct clap_window
{
  const char* api; // CLAP_WINDOW_API_*
  union
  {
    clap_nsview cocoa;
    // An X11 window is an integer id rather than a pointer, so the union holds an unsigned long
    // next to the pointer types.
    clap_xwnd x11;
    clap_hwnd win32;
    void* ptr; // other window systems
  };
};
using clap_window_t = clap_window;

// Filled by get_resize_hints, so the host can limit how the user resizes the editor window.
struct clap_gui_resize_hints
{
  bool can_resize_horizontally;
  bool can_resize_vertically;
  bool preserve_aspect_ratio; // the ratio below holds only when this is set
  // With preserve_aspect_ratio set, a ratio of 16 and 9 means a width of 1600 pairs with a height
  // of 900.
  uint32_t aspect_ratio_width;
  uint32_t aspect_ratio_height;
};
using clap_gui_resize_hints_t = clap_gui_resize_hints;

// All calls [main]. Sizes are in physical pixels on X11 and Windows, in logical points on macOS.
struct clap_plugin_gui
{
  // is_floating chooses between a standalone window and one embedded through set_parent. The same
  // api and is_floating pair then goes to create.
  bool(CLAP_ABI* is_api_supported)(const clap_plugin_t* plugin, const char* api, bool is_floating);
  bool(CLAP_ABI* get_preferred_api)(const clap_plugin_t* plugin, const char** api, bool* is_floating);
  // Creates the editor for the given api. The size, parent and show calls apply to the editor it
  // creates, and destroy undoes it.
  bool(CLAP_ABI* create)(const clap_plugin_t* plugin, const char* api, bool is_floating);
  void(CLAP_ABI* destroy)(const clap_plugin_t* plugin);
  // scale is a factor such as 2.0 on a double-density display. A false return means the plug-in
  // did not apply it.
  bool(CLAP_ABI* set_scale)(const clap_plugin_t* plugin, double scale);
  bool(CLAP_ABI* get_size)(const clap_plugin_t* plugin, uint32_t* width, uint32_t* height);
  bool(CLAP_ABI* can_resize)(const clap_plugin_t* plugin);
  bool(CLAP_ABI* get_resize_hints)(const clap_plugin_t* plugin, clap_gui_resize_hints_t* hints);
  // Takes a requested size by pointer and rewrites it to a size the editor accepts. The host can
  // then pass the adjusted values to set_size.
  bool(CLAP_ABI* adjust_size)(const clap_plugin_t* plugin, uint32_t* width, uint32_t* height);
  bool(CLAP_ABI* set_size)(const clap_plugin_t* plugin, uint32_t width, uint32_t height);
  // Embeds the editor in window, for non-floating editors. set_transient plays the matching role
  // for floating ones.
  bool(CLAP_ABI* set_parent)(const clap_plugin_t* plugin, const clap_window_t* window);
  bool(CLAP_ABI* set_transient)(const clap_plugin_t* plugin, const clap_window_t* window);
  void(CLAP_ABI* suggest_title)(const clap_plugin_t* plugin, const char* title);
  bool(CLAP_ABI* show)(const clap_plugin_t* plugin);
  bool(CLAP_ABI* hide)(const clap_plugin_t* plugin);
};
using clap_plugin_gui_t = clap_plugin_gui;

struct clap_host_gui
{
  void(CLAP_ABI* resize_hints_changed)(const clap_host_t* host);                            // [main]
  // The plug-in asks the host to resize. A false return means the host declined.
  bool(CLAP_ABI* request_resize)(const clap_host_t* host, uint32_t width, uint32_t height); // [main]
  bool(CLAP_ABI* request_show)(const clap_host_t* host);                                    // [main]
  bool(CLAP_ABI* request_hide)(const clap_host_t* host);                                    // [main]
  // Called by the plug-in when its window closes. was_destroyed tells whether the editor is gone
  // or only hidden.
  void(CLAP_ABI* closed)(const clap_host_t* host, bool was_destroyed);                      // [main]
};
using clap_host_gui_t = clap_host_gui;

CLAP_PIN_RECORD(clap_window);
CLAP_PIN_SIZE(clap_window, 16);
// x11 and ptr both start at 8 because they share the union placed after the 8-byte api pointer.
CLAP_PIN_OFFSET(clap_window, x11, 8);
CLAP_PIN_OFFSET(clap_window, ptr, 8);

CLAP_PIN_RECORD(clap_gui_resize_hints);
// Three one-byte bools sit at 0, 1 and 2, then one padding byte precedes the uint32_t ratio fields
// at 4 and 8, for 12 bytes.
CLAP_PIN_SIZE(clap_gui_resize_hints, 12);
CLAP_PIN_OFFSET(clap_gui_resize_hints, can_resize_vertically, 1);
CLAP_PIN_OFFSET(clap_gui_resize_hints, preserve_aspect_ratio, 2);
CLAP_PIN_OFFSET(clap_gui_resize_hints, aspect_ratio_width, 4);
CLAP_PIN_OFFSET(clap_gui_resize_hints, aspect_ratio_height, 8);

CLAP_PIN_RECORD(clap_plugin_gui);
// Fifteen 8-byte function pointers give 120 bytes, with hide last at 112.
CLAP_PIN_SIZE(clap_plugin_gui, 120);
CLAP_PIN_OFFSET(clap_plugin_gui, create, 16);
CLAP_PIN_OFFSET(clap_plugin_gui, set_scale, 32);
CLAP_PIN_OFFSET(clap_plugin_gui, set_parent, 80);
CLAP_PIN_OFFSET(clap_plugin_gui, hide, 112);

CLAP_PIN_RECORD(clap_host_gui);
CLAP_PIN_SIZE(clap_host_gui, 40);
// Five function pointers, so closed sits at 32 and the table is 40 bytes.
CLAP_PIN_OFFSET(clap_host_gui, closed, 32);
