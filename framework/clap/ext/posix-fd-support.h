// File descriptors watched by the host's main loop (for example an X11 connection).
#pragma once

#include "clap/abi.h"
#include "clap/host.h"
#include "clap/plugin.h"

// Extension id for the plug-in callback table and the host registration table.
inline constexpr char CLAP_EXT_POSIX_FD_SUPPORT[] = "clap.posix-fd-support";

using clap_posix_fd_flags_t = uint32_t;
// Bits combine, so watching for reads and errors is 1 | 4 = 5.
inline constexpr clap_posix_fd_flags_t CLAP_POSIX_FD_READ = 1u << 0;
inline constexpr clap_posix_fd_flags_t CLAP_POSIX_FD_WRITE = 1u << 1;
inline constexpr clap_posix_fd_flags_t CLAP_POSIX_FD_ERROR = 1u << 2;

struct clap_plugin_posix_fd_support
{
  // Called by the host on the main thread for a registered fd, with flags naming the events that
  // occurred.
  void(CLAP_ABI* on_fd)(const clap_plugin_t* plugin, int fd, clap_posix_fd_flags_t flags); // [main]
};
using clap_plugin_posix_fd_support_t = clap_plugin_posix_fd_support;

struct clap_host_posix_fd_support
{
  // register_fd starts watching fd for flags, modify_fd replaces the flags of an fd already
  // registered, and unregister_fd stops watching. Each reports success as a bool.
  bool(CLAP_ABI* register_fd)(const clap_host_t* host, int fd, clap_posix_fd_flags_t flags); // [main]
  bool(CLAP_ABI* modify_fd)(const clap_host_t* host, int fd, clap_posix_fd_flags_t flags);   // [main]
  bool(CLAP_ABI* unregister_fd)(const clap_host_t* host, int fd);                            // [main]
};
using clap_host_posix_fd_support_t = clap_host_posix_fd_support;

CLAP_PIN_RECORD(clap_plugin_posix_fd_support);
CLAP_PIN_SIZE(clap_plugin_posix_fd_support, 8);
CLAP_PIN_RECORD(clap_host_posix_fd_support);
CLAP_PIN_SIZE(clap_host_posix_fd_support, 24);
// Three function pointers at 0, 8 and 16, for 24 bytes.
CLAP_PIN_OFFSET(clap_host_posix_fd_support, modify_fd, 8);
CLAP_PIN_OFFSET(clap_host_posix_fd_support, unregister_fd, 16);
