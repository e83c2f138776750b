#pragma once

#include <chrono>

namespace iplug
{
namespace igraphics
{
// When the editor may draw its next frame, on a running schedule: each frame slot lies one period after the
// previous slot, not after the moment the previous frame was drawn. A host timer that is a little late or
// slower than the frame rate still gets the full rate on average; after a stall of a whole period or more
// the schedule starts afresh, so a late host never gets a burst of catch-up frames.
class FrameSchedule
{
public:
  using Clock = std::chrono::steady_clock;

  explicit FrameSchedule(int fps);

  // True when a frame slot has come at this time (always true before the first frame).
  bool IsDue(Clock::time_point now) const;
  // A frame was drawn at this time: the slot is taken and the next one set.
  void FrameDrawn(Clock::time_point now);

private:
  Clock::duration mPeriod;
  Clock::time_point mNextSlot{};
  bool mStarted = false;
};
} // namespace igraphics
} // namespace iplug
