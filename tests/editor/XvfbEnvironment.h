// A private X server (Xvfb) for the tests of one program: started before the first test on a display number
// it picks itself, DISPLAY set to it, stopped after the last test. A missing Xvfb fails the tests: an editor
// test that skipped without a display would check nothing.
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

extern char** environ;

namespace editor_e2e
{
class XvfbEnvironment : public ::testing::Environment
{
public:
  void SetUp() override
  {
    int pipeFds[2];
    ASSERT_EQ(::pipe(pipeFds), 0);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Xvfb writes the display number it took to descriptor 3.
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 3);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    char* argv[] = {const_cast<char*>("Xvfb"),      const_cast<char*>("-displayfd"),
                    const_cast<char*>("3"),         const_cast<char*>("-screen"),
                    const_cast<char*>("0"),         const_cast<char*>("1280x1024x24"),
                    const_cast<char*>("-nolisten"), const_cast<char*>("tcp"),
                    const_cast<char*>("-noreset"),  nullptr};
    const int rc = posix_spawnp(&mPid, "Xvfb", &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipeFds[1]);
    ASSERT_EQ(rc, 0) << "Xvfb is needed for the editor tests (Debian package xvfb)";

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
    ASSERT_NE(number.find('\n'), std::string::npos) << "Xvfb did not start";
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
  pid_t mPid = -1;
};

inline XvfbEnvironment* gXvfb =
    static_cast<XvfbEnvironment*>(::testing::AddGlobalTestEnvironment(new XvfbEnvironment));
} // namespace editor_e2e
