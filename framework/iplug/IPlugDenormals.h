#pragma once

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <xmmintrin.h>

namespace iplug
{
// For its lifetime, the calling thread's SSE control word (MXCSR) flushes subnormal results to zero (FTZ)
// and reads subnormal operands as zero (DAZ): a subnormal operand costs the processor a slow assist, and a
// fading signal would otherwise pass through the subnormal range on every sample. The destructor puts back
// the word the thread had, flags and all, so the host's own floating-point state is untouched afterwards.
class ScopedFlushDenormals
{
public:
  static constexpr uint32_t kFlushToZero = 0x8000;
  static constexpr uint32_t kDenormalsAreZero = 0x0040;
  static constexpr uint32_t kFlushBits = kFlushToZero | kDenormalsAreZero;

  ScopedFlushDenormals() : mPrevious(_mm_getcsr())
  {
    // Writing the control word is slow on some processors: skip it when the host has set both bits already.
    if ((mPrevious & kFlushBits) != kFlushBits) _mm_setcsr(mPrevious | kFlushBits);
  }
  ~ScopedFlushDenormals()
  {
    if (_mm_getcsr() != mPrevious) _mm_setcsr(mPrevious);
  }

  ScopedFlushDenormals(const ScopedFlushDenormals&) = delete;
  ScopedFlushDenormals& operator=(const ScopedFlushDenormals&) = delete;

private:
  uint32_t mPrevious;
};

// One sample for a 32-bit host buffer. A double that is normal can still be too small for a float: that
// result is flushed to zero here too, so no subnormal float leaves even where no guard is in force.
inline float ToHostFloat(double x)
{
  const float f = static_cast<float>(x);
  return std::fabs(f) < FLT_MIN ? 0.0f : f;
}
} // namespace iplug
