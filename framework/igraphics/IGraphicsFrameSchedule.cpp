#include "igraphics/IGraphicsFrameSchedule.h"

#include <algorithm>

namespace iplug
{
namespace igraphics
{
FrameSchedule::FrameSchedule(int fps)
    : mPeriod(
          std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / std::max(1, fps))))
{
}

bool FrameSchedule::IsDue(Clock::time_point now) const
{
  return !mStarted || now >= mNextSlot;
}

void FrameSchedule::FrameDrawn(Clock::time_point now)
{
  // A frame drawn before its slot (input drawn at once) leaves the schedule as it is.
  if (mStarted && now < mNextSlot) return;
  if (mStarted && now - mNextSlot < mPeriod)
    mNextSlot += mPeriod;
  else
    mNextSlot = now + mPeriod;
  mStarted = true;
}
} // namespace igraphics
} // namespace iplug
