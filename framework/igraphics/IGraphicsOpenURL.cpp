#include "igraphics/IGraphicsOpenURL.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <mutex>
#include <vector>

extern char** environ;

namespace iplug
{
namespace igraphics
{
namespace
{
std::mutex gOpenersMutex;
std::vector<pid_t> gOpeners;

// Ended openers are collected here, never waited for; keeps the list short.
void ReapLocked()
{
  for (auto it = gOpeners.begin(); it != gOpeners.end();)
  {
    int status = 0;
    const pid_t r = ::waitpid(*it, &status, WNOHANG);
    // ECHILD: the host collects children itself (or ignores SIGCHLD).
    if (r == *it || (r < 0 && errno == ECHILD))
      it = gOpeners.erase(it);
    else
      ++it;
  }
}
} // namespace

bool LaunchDesktopOpener(const char* target)
{
  if (!target || !target[0] || target[0] == '-') return false;

  std::lock_guard<std::mutex> lock(gOpenersMutex);
  ReapLocked();

  posix_spawn_file_actions_t actions;
  posix_spawnattr_t attr;
  if (posix_spawn_file_actions_init(&actions) != 0) return false;
  if (posix_spawnattr_init(&attr) != 0)
  {
    posix_spawn_file_actions_destroy(&actions);
    return false;
  }
  // The host's open files (audio devices, sockets) are not the opener's business.
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addclosefrom_np(&actions, 3);
  // A session of its own, default signal handling and no blocked signals inherited from the host.
  sigset_t noSignals;
  sigemptyset(&noSignals);
  sigset_t defaults;
  sigemptyset(&defaults);
  sigaddset(&defaults, SIGPIPE);
  sigaddset(&defaults, SIGCHLD);
  sigaddset(&defaults, SIGINT);
  sigaddset(&defaults, SIGTERM);
  posix_spawnattr_setsigmask(&attr, &noSignals);
  posix_spawnattr_setsigdefault(&attr, &defaults);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

  char program[] = "xdg-open";
  std::vector<char> argument(target, target + std::char_traits<char>::length(target) + 1);
  char* argv[] = {program, argument.data(), nullptr};
  pid_t pid = -1;
  const int rc = posix_spawnp(&pid, program, &actions, &attr, argv, environ);
  posix_spawnattr_destroy(&attr);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) return false;
  gOpeners.push_back(pid);
  return true;
}

void ReapDesktopOpeners()
{
  std::lock_guard<std::mutex> lock(gOpenersMutex);
  if (!gOpeners.empty()) ReapLocked();
}
} // namespace igraphics
} // namespace iplug
