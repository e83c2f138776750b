#pragma once

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <emmintrin.h>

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

// ToHostFloat over a buffer, four samples per step with SSE2: the conversion rounds as the scalar one does.
inline void ToHostFloats(const double* src, float* dst, uint32_t n)
{
  const __m128 magnitudeBits = _mm_castsi128_ps(_mm_set1_epi32(0x7FFFFFFF));
  const __m128 smallestNormal = _mm_set1_ps(FLT_MIN);
  uint32_t i = 0;
  for (; i + 4 <= n; i += 4)
  {
    const __m128 low = _mm_cvtpd_ps(_mm_loadu_pd(src + i));
    const __m128 high = _mm_cvtpd_ps(_mm_loadu_pd(src + i + 2));
    const __m128 f = _mm_movelh_ps(low, high);
    const __m128 tooSmall = _mm_cmplt_ps(_mm_and_ps(f, magnitudeBits), smallestNormal);
    _mm_storeu_ps(dst + i, _mm_andnot_ps(tooSmall, f));
  }
  for (; i < n; ++i)
    dst[i] = ToHostFloat(src[i]);
}
} // namespace iplug
