#pragma once

#include <emmintrin.h>

#include "dsp/MoogLadder.h"

// Two ladders tuned alike, run as the two lanes of SSE2 vectors: lane 0 is the first ladder, lane 1 the
// second. Each lane performs exactly the operations of MoogLadder::Process in the same order (add, multiply
// and divide round the same way in a lane as in a scalar register), so each lane gives the scalar unit's
// bits. The state is taken from the ladders at construction, stays in registers while samples run, and goes
// back with Store. Build with -ffp-contract=off, as the whole project is, so nothing is fused.
class MoogLadderPair
{
public:
  MoogLadderPair(const MoogLadder& first, const MoogLadder& second)
      : mStage0(Lanes(first.mStage[0], second.mStage[0])), mStage1(Lanes(first.mStage[1], second.mStage[1])),
        mStage2(Lanes(first.mStage[2], second.mStage[2])), mStage3(Lanes(first.mStage[3], second.mStage[3])),
        mOutput(Lanes(first.mOutput, second.mOutput)),
        mTanh0(Lanes(first.mStageTanh[0], second.mStageTanh[0])),
        mTanh1(Lanes(first.mStageTanh[1], second.mStageTanh[1])),
        mTanh2(Lanes(first.mStageTanh[2], second.mStageTanh[2]))
  {
    TakeCoeffs(first);
  }

  // The coefficients both lanes use; the owner keeps the two ladders tuned alike.
  void TakeCoeffs(const MoogLadder& tuned)
  {
    mResQuad = _mm_set1_pd(tuned.mResQuad);
    mTune = _mm_set1_pd(tuned.mTune);
  }

  // One sample per lane. mLastStage3 is not kept: between samples it equals mStage[3].
  __m128d Process(__m128d x)
  {
    const __m128d scale = _mm_set1_pd(5e-05);
    const __m128d silent = _mm_cmpeq_pd(x, _mm_setzero_pd());
    const __m128d in = _mm_or_pd(_mm_and_pd(silent, _mm_set1_pd(1e-10)), _mm_andnot_pd(silent, x));
    const __m128d drive = _mm_mul_pd(_mm_sub_pd(in, _mm_mul_pd(mOutput, mResQuad)), scale);
    mStage0 = _mm_add_pd(_mm_mul_pd(_mm_sub_pd(StageCurve(drive), mTanh0), mTune), mStage0);
    mTanh0 = StageCurve(_mm_mul_pd(mStage0, scale));
    mStage1 = _mm_add_pd(_mm_mul_pd(_mm_sub_pd(mTanh0, mTanh1), mTune), mStage1);
    mTanh1 = StageCurve(_mm_mul_pd(mStage1, scale));
    mStage2 = _mm_add_pd(_mm_mul_pd(_mm_sub_pd(mTanh1, mTanh2), mTune), mStage2);
    mTanh2 = StageCurve(_mm_mul_pd(mStage2, scale));
    const __m128d last = mStage3;
    mStage3 = _mm_add_pd(_mm_mul_pd(_mm_sub_pd(mTanh2, StageCurve(_mm_mul_pd(last, scale))), mTune), last);
    mOutput = _mm_mul_pd(_mm_add_pd(last, mStage3), _mm_set1_pd(0.5));
    return mOutput;
  }

  void Store(MoogLadder& first, MoogLadder& second) const
  {
    StoreLanes(mStage0, first.mStage[0], second.mStage[0]);
    StoreLanes(mStage1, first.mStage[1], second.mStage[1]);
    StoreLanes(mStage2, first.mStage[2], second.mStage[2]);
    StoreLanes(mStage3, first.mStage[3], second.mStage[3]);
    StoreLanes(mStage3, first.mLastStage3, second.mLastStage3);
    StoreLanes(mOutput, first.mOutput, second.mOutput);
    StoreLanes(mTanh0, first.mStageTanh[0], second.mStageTanh[0]);
    StoreLanes(mTanh1, first.mStageTanh[1], second.mStageTanh[1]);
    StoreLanes(mTanh2, first.mStageTanh[2], second.mStageTanh[2]);
  }

private:
  static __m128d Lanes(double first, double second) { return _mm_set_pd(second, first); }
  static void StoreLanes(__m128d v, double& first, double& second)
  {
    _mm_storel_pd(&first, v);
    _mm_storeh_pd(&second, v);
  }

  // dsp_detail::StageCurve in each lane.
  static __m128d StageCurve(__m128d v)
  {
    const __m128d p =
        _mm_mul_pd(_mm_add_pd(_mm_mul_pd(_mm_add_pd(v, _mm_set1_pd(3.0)), v), _mm_set1_pd(6.0)), v);
    return _mm_div_pd(p, _mm_add_pd(p, _mm_set1_pd(12.0)));
  }

  __m128d mStage0, mStage1, mStage2, mStage3;
  __m128d mOutput;
  __m128d mTanh0, mTanh1, mTanh2;
  __m128d mResQuad, mTune;
};
