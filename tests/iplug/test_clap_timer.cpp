// The instance's 20 ms tick: where it comes from in hosts that offer timers, file descriptors, both or
// neither, when it is registered, and that a timerfd tick is one tick per expiry and leaves nothing behind.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <thread>

#include "clap_fixture.h"

using namespace iplug;
using namespace iplug_test;

namespace
{
// Waits up to 2000 ms for the descriptor to become readable; it is true only when poll reports
// that one descriptor has POLLIN set.
bool WaitReadable(int fd)
{
  pollfd p{fd, POLLIN, 0};
  return ::poll(&p, 1, 2000) == 1 && (p.revents & POLLIN);
}

bool IsOpen(int fd)
{
  // F_GETFD fails with EBADF only for a descriptor that is not open, so any other outcome counts
  // as open.
  return ::fcntl(fd, F_GETFD) != -1 || errno != EBADF;
}

class ClapTimerTest : public ClapTest
{
protected:
  // Returns the plug-in's POSIX fd extension, or null when the instance does not offer it.
  const clap_plugin_posix_fd_support* Fds()
  {
    return Ext<clap_plugin_posix_fd_support>(CLAP_EXT_POSIX_FD_SUPPORT);
  }
};

TEST(ClapTimer, WhatTheHostOffersChoosesTheTickSource)
{
  struct Case
  {
    const char* name;
    bool timers;
    bool fds;
    bool refuseTimer;
    size_t timerRegistrations;
    size_t timerFds;
  };
  // A host timer is preferred when it is offered; a timerfd is used when the host offers only
  // descriptors or refuses the timer; with neither, nothing is registered.
  const Case cases[] = {
      {"timers and fds: the host's timer", true, true, false, 1, 0},
      {"timers only", true, false, false, 1, 0},
      {"fds only: a timerfd", false, true, false, 0, 1},
      {"a refused timer: a timerfd", true, true, true, 1, 1},
      {"neither", false, false, false, 0, 0},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    TestHost host;
    host.offerTimer = c.timers;
    host.offerPosixFd = c.fds;
    host.refuseTimers = c.refuseTimer;
    // The instance is created with new, and destroy at the end of each case releases it.
    const clap_plugin* clap = (new ClapTestPlug(InstanceInfo{&kDesc, &host.host, false}))->GetClapPlugin();

    ASSERT_TRUE(clap->init(clap));
    // Init registers nothing itself and only requests one main-thread callback. Registration
    // happens in that callback, and the second call shows that it is not repeated.
    EXPECT_TRUE(host.timerPeriods.empty() && host.fdsRegistered.empty()) << "nothing inside init";
    ASSERT_EQ(host.callbackRequests, 1);
    clap->on_main_thread(clap);
    clap->on_main_thread(clap);
    EXPECT_EQ(host.timerPeriods, std::vector<uint32_t>(c.timerRegistrations, 20u));
    ASSERT_EQ(host.fdsRegistered.size(), c.timerFds);
    const int fd = c.timerFds ? host.fdsRegistered[0].first : -1;
    if (fd >= 0)
    {
      // The timerfd is registered for reading and is close-on-exec and non-blocking.
      EXPECT_EQ(host.fdsRegistered[0].second, static_cast<clap_posix_fd_flags_t>(CLAP_POSIX_FD_READ));
      EXPECT_TRUE(::fcntl(fd, F_GETFD) & FD_CLOEXEC);
      EXPECT_TRUE(::fcntl(fd, F_GETFL) & O_NONBLOCK);
    }

    clap->destroy(clap);
    // A refused timer has nothing to unregister; otherwise each registered timer is unregistered
    // at destroy.
    EXPECT_EQ(host.unregistered.size(), c.refuseTimer ? 0u : c.timerRegistrations);
    EXPECT_EQ(host.fdsUnregistered, fd >= 0 ? std::vector<int>{fd} : std::vector<int>{});
    if (fd >= 0)
    {
      EXPECT_FALSE(IsOpen(fd)) << "closed at destroy";
    }
  }
}

TEST_F(ClapTimerTest, ATimerFdTicksOncePerExpiryLikeTheHostTimer)
{
  mHost.offerTimer = false;
  mHost.offerPosixFd = true;
  Init();
  ASSERT_EQ(mHost.fdsRegistered.size(), 1u);
  const int fd = mHost.fdsRegistered[0].first;
  const auto* fds = Fds();
  ASSERT_NE(fds, nullptr);

  ASSERT_TRUE(mClap->activate(mClap, 48000.0, 1, 64));
  ASSERT_TRUE(mClap->start_processing(mClap));
  AudioBlock block(64, 2, 2, false, false);
  block.inEvents.AddParam(5, kResonance, 0.5);
  ASSERT_EQ(mClap->process(mClap, &block.process), CLAP_PROCESS_CONTINUE);
  // The host's change made during process is not yet in the editor; it waits for a tick.
  EXPECT_TRUE(mPlug->mEditorValues.empty());

  // The descriptor becomes readable once a 20 ms period has expired.
  ASSERT_TRUE(WaitReadable(fd));
  fds->on_fd(mClap, fd, CLAP_POSIX_FD_READ);
  EXPECT_EQ(mPlug->mIdleCount, 1);
  ASSERT_EQ(mPlug->mEditorValues.size(), 1u) << "the host's change reaches the editor on the tick";
  EXPECT_EQ(mPlug->mEditorValues[0].idx, kResonance);

  // A second call finds no new expiry, so there is no tick, and the descriptor has been read
  // empty.
  fds->on_fd(mClap, fd, CLAP_POSIX_FD_READ);
  EXPECT_EQ(mPlug->mIdleCount, 1) << "a call without an expiry is no tick";
  pollfd p{fd, POLLIN, 0};
  EXPECT_EQ(::poll(&p, 1, 0), 0) << "read to empty";

  // Several periods late: one tick, as a host timer that fell behind.
  std::this_thread::sleep_for(std::chrono::milliseconds(70));
  // 70 ms is about three periods, yet the several expiries read at once count as a single tick.
  fds->on_fd(mClap, fd, CLAP_POSIX_FD_READ);
  EXPECT_EQ(mPlug->mIdleCount, 2);

  // A descriptor that is not the instance's own, -1 and a null plugin all leave the tick count
  // unchanged.
  fds->on_fd(mClap, fd + 1000, CLAP_POSIX_FD_READ);
  fds->on_fd(mClap, -1, CLAP_POSIX_FD_READ);
  fds->on_fd(nullptr, fd, CLAP_POSIX_FD_READ);
  EXPECT_EQ(mPlug->mIdleCount, 2) << "unknown descriptors and records";
}

TEST_F(ClapTimerTest, AMainThreadCallbackBeforeInitOrOnAHeadlessInstanceRegistersNothing)
{
  mHost.offerPosixFd = true;
  // A main-thread callback before init registers no timer.
  mClap->on_main_thread(mClap);
  EXPECT_TRUE(mHost.timerPeriods.empty());
  Destroy();
  // A headless instance registers neither a timer nor a descriptor, even with init done and
  // descriptors offered.
  Create(true);
  ASSERT_TRUE(mClap->init(mClap));
  mClap->on_main_thread(mClap);
  EXPECT_TRUE(mHost.timerPeriods.empty());
  EXPECT_TRUE(mHost.fdsRegistered.empty());
  EXPECT_EQ(Fds(), nullptr) << "a headless instance has no descriptor of its own";
}
} // namespace
