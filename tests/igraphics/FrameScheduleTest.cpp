// The editor's frame slots at 18 frames a second, driven by host timers of various periods: the slots run on
// from one to the next, so a timer that is not a divisor of the frame period still gives the full rate, and
// a stall starts the schedule afresh instead of bursting.

#include <gtest/gtest.h>

#include <vector>

#include "igraphics/IGraphicsFrameSchedule.h"

using namespace iplug::igraphics;
using std::chrono::microseconds;
using std::chrono::milliseconds;

namespace
{
using Clock = FrameSchedule::Clock;
const Clock::time_point kStart = Clock::time_point() + std::chrono::hours(1);

// Ticks at the given gaps (cycled) from kStart until the end; every tick has something to draw. The times of
// the frames, in microseconds from kStart.
std::vector<long long> Frames(FrameSchedule& schedule, const std::vector<microseconds>& gaps,
                              microseconds end, Clock::time_point start = kStart)
{
  std::vector<long long> frames;
  Clock::time_point t = start;
  for (size_t i = 0; t < start + end; t += gaps[i++ % gaps.size()])
  {
    if (!schedule.IsDue(t)) continue;
    schedule.FrameDrawn(t);
    frames.push_back(std::chrono::duration_cast<microseconds>(t - kStart).count());
  }
  return frames;
}

TEST(FrameSchedule, EighteenFramesASecondFromTimersOfAnyPeriod)
{
  struct Case
  {
    const char* host;
    std::vector<microseconds> gaps;
    size_t frames; // in 3 s
  };
  const Case cases[] = {
      {"20 ms", {milliseconds(20)}, 54},
      {"21 ms, a little late", {milliseconds(21)}, 54},
      {"20 to 23 ms, uneven", {milliseconds(20), milliseconds(23), milliseconds(21), milliseconds(22)}, 54},
      {"30 ms", {milliseconds(30)}, 54},
      {"60 Hz", {microseconds(16667)}, 54},
      {"1 ms", {milliseconds(1)}, 54},
      // Slower than the frames: one frame per tick, never two.
      {"100 ms", {milliseconds(100)}, 30},
  };
  for (const Case& c : cases)
  {
    FrameSchedule schedule(18);
    const std::vector<long long> frames = Frames(schedule, c.gaps, milliseconds(3000));
    EXPECT_NEAR(static_cast<double>(frames.size()), static_cast<double>(c.frames), 1.0) << c.host;
    // No frame catches up on another: the slots stay at least one tick apart.
    for (size_t i = 1; i < frames.size(); ++i)
      ASSERT_GE(frames[i] - frames[i - 1], 1000) << c.host;
  }
}

TEST(FrameSchedule, AStallStartsAfreshWithoutABurst)
{
  FrameSchedule schedule(18);
  Frames(schedule, {milliseconds(20)}, milliseconds(1000));
  // Half a second without ticks, then 20 ms ticks again.
  const std::vector<long long> after =
      Frames(schedule, {milliseconds(20)}, milliseconds(1000), kStart + milliseconds(1500));
  ASSERT_FALSE(after.empty());
  EXPECT_EQ(after[0], 1500000) << "the first tick after the stall draws";
  EXPECT_EQ(after[1], 1560000) << "the next one slot later, not at once";
  EXPECT_NEAR(static_cast<double>(after.size()), 18.0, 1.0);
}

TEST(FrameSchedule, AnOpenSlotWaitsForSomethingToDrawAndInputBetweenSlotsMovesNothing)
{
  FrameSchedule schedule(18);
  EXPECT_TRUE(schedule.IsDue(kStart)) << "the first frame at once";
  schedule.FrameDrawn(kStart);
  EXPECT_FALSE(schedule.IsDue(kStart + milliseconds(55)));
  EXPECT_TRUE(schedule.IsDue(kStart + milliseconds(56)));

  // Nothing dirty at the slot: it stays open until something is drawn.
  EXPECT_TRUE(schedule.IsDue(kStart + milliseconds(90)));
  schedule.FrameDrawn(kStart + milliseconds(90));
  EXPECT_FALSE(schedule.IsDue(kStart + milliseconds(111)));
  EXPECT_TRUE(schedule.IsDue(kStart + milliseconds(112))) << "the slot after the open one: 2/18 s";

  // Input drawn at once between two slots leaves the slots where they were.
  schedule.FrameDrawn(kStart + milliseconds(100));
  EXPECT_TRUE(schedule.IsDue(kStart + milliseconds(112)));
}
} // namespace
