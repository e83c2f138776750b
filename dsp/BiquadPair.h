#pragma once

#include <emmintrin.h>

#include "dsp/BiquadFilter.h"

// Two biquads tuned alike, run as the two lanes of SSE2 vectors: lane 0 is the first filter, lane 1 the
// second. Each lane performs exactly the operations of BiquadFilter::Process in the same order, so each
// gives the scalar filter's bits. The history is taken from the filters at construction, stays in registers
// while samples run, and goes back with Store.
class BiquadPair
{
public:
  BiquadPair(const BiquadFilter& first, const BiquadFilter& second)
      : mX1(Lanes(first.mX1, second.mX1)), mX2(Lanes(first.mX2, second.mX2)),
        mY1(Lanes(first.mY1, second.mY1)), mY2(Lanes(first.mY2, second.mY2))
  {
    TakeCoeffs(first);
  }

  // The coefficients both lanes use; the owner keeps the two filters tuned alike.
  void TakeCoeffs(const BiquadFilter& tuned)
  {
    mA1 = _mm_set1_pd(tuned.mA1);
    mA2 = _mm_set1_pd(tuned.mA2);
    mB0 = _mm_set1_pd(tuned.mB0);
    mB1 = _mm_set1_pd(tuned.mB1);
    mB2 = _mm_set1_pd(tuned.mB2);
  }

  __m128d Process(__m128d x)
  {
    __m128d y = _mm_sub_pd(
        _mm_sub_pd(_mm_add_pd(_mm_mul_pd(mB2, mX2), _mm_add_pd(_mm_mul_pd(mB0, x), _mm_mul_pd(mB1, mX1))),
                   _mm_mul_pd(mA1, mY1)),
        _mm_mul_pd(mA2, mY2));
    // |y| < 1e-10 is the scalar -1e-10 < y < 1e-10; NaN fails both and stays.
    const __m128d magnitude = _mm_andnot_pd(_mm_set1_pd(-0.0), y);
    const __m128d tiny = _mm_cmplt_pd(magnitude, _mm_set1_pd(1e-10));
    y = _mm_or_pd(_mm_and_pd(tiny, _mm_set1_pd(1e-10)), _mm_andnot_pd(tiny, y));
    mX2 = mX1;
    mX1 = x;
    mY2 = mY1;
    mY1 = y;
    return y;
  }

  void Store(BiquadFilter& first, BiquadFilter& second) const
  {
    StoreLanes(mX1, first.mX1, second.mX1);
    StoreLanes(mX2, first.mX2, second.mX2);
    StoreLanes(mY1, first.mY1, second.mY1);
    StoreLanes(mY2, first.mY2, second.mY2);
  }

private:
  static __m128d Lanes(double first, double second) { return _mm_set_pd(second, first); }
  static void StoreLanes(__m128d v, double& first, double& second)
  {
    _mm_storel_pd(&first, v);
    _mm_storeh_pd(&second, v);
  }

  __m128d mX1, mX2, mY1, mY2;
  __m128d mA1, mA2, mB0, mB1, mB2;
};
