// A private X server for the tests of one program: started before the first test on a display number it
// picks itself, DISPLAY set to it, stopped after the last test. Xvfb for most programs; Xvnc for the keyboard
// tests, which applies the keymaps they switch to (and the tests check that it did). A missing server fails
// the tests: an editor test that skipped without a display would check nothing.
#pragma once

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

extern char** environ;

namespace editor_e2e
{
enum class XServer
{
  Xvfb,
  Xvnc
};

class XServerEnvironment : public ::testing::Environment
{
public:
  explicit XServerEnvironment(XServer server) : mServer(server) {}

  void SetUp() override
  {
    int pipeFds[2];
    ASSERT_EQ(::pipe(pipeFds), 0);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The server writes the display number it took to descriptor 3.
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 3);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    const bool vnc = mServer == XServer::Xvnc;
    std::vector<std::string> args = {vnc ? "Xvnc" : "Xvfb", "-displayfd", "3",
                                     "-nolisten",           "tcp",        "-noreset"};
    if (vnc)
    {
      // No VNC listener at all: the tests only need the X server inside.
      for (const char* a : {"-geometry", "1280x1024", "-depth", "24", "-rfbport", "-1"})
        args.push_back(a);
    }
    else
    {
      for (const char* a : {"-screen", "0", "1280x1024x24"})
        args.push_back(a);
    }
    std::vector<char*> argv;
    for (std::string& a : args)
      argv.push_back(a.data());
    argv.push_back(nullptr);
    const int rc = posix_spawnp(&mPid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipeFds[1]);
    ASSERT_EQ(rc, 0) << argv[0] << " is needed for the editor tests (Debian package "
                     << (vnc ? "tigervnc-standalone-server" : "xvfb") << ")";

    std::string number;
    pollfd p{pipeFds[0], POLLIN, 0};
    while (number.find('\n') == std::string::npos && ::poll(&p, 1, 15000) > 0)
    {
      char buf[16];
      const ssize_t n = ::read(pipeFds[0], buf, sizeof(buf));
      if (n <= 0) break;
      number.append(buf, static_cast<size_t>(n));
    }
    ::close(pipeFds[0]);
    ASSERT_NE(number.find('\n'), std::string::npos) << args[0] << " did not start";
    number.erase(number.find('\n'));
    ::setenv("DISPLAY", (":" + number).c_str(), 1);
  }

  void TearDown() override
  {
    if (mPid <= 0) return;
    ::kill(mPid, SIGTERM);
    int status = 0;
    ::waitpid(mPid, &status, 0);
    mPid = -1;
  }

  // Ends the X server while tests still run (to see the editor survive it).
  void Kill()
  {
    if (mPid <= 0) return;
    ::kill(mPid, SIGKILL);
    int status = 0;
    ::waitpid(mPid, &status, 0);
    mPid = -1;
  }

private:
  XServer mServer;
  pid_t mPid = -1;
};

// The server of this program, defined by one source file of each program.
extern XServerEnvironment* gXServer;
} // namespace editor_e2e
