#pragma once

#include <cstdint>

enum EBQFilterType : int32_t
{
  kLPF = 0,
  kHPF = 1,
  kBPF = 2
};

// Second-order filter in direct form I. The kinds differ only in CalcCoeffs; Process is not virtual.
// Fields are public for reading; change them only through the operations below.
class BiquadFilter
{
public:
  virtual ~BiquadFilter() = default;

  // A new filter of the given kind, owned by the caller; null for an unknown kind or when memory is short.
  static BiquadFilter* MakeFilter(EBQFilterType type);

  // New sample rate, coefficients of the current corner and Q, then empty history.
  void Reset(double sampleRate);

  void SetFreq(double hz)
  {
    if (hz == mFreq) return;
    mFreq = (hz < 1.0) ? 1.0 : hz;
    CalcCoeffs();
  }

  void SetQ(double q);

  // Takes the parameters and coefficients of a filter of the same kind; the history is untouched. Lets two
  // channels share one coefficient computation.
  void CopyTuning(const BiquadFilter& tuned)
  {
    mSampleRate = tuned.mSampleRate;
    mFreq = tuned.mFreq;
    mQ = tuned.mQ;
    mA0 = tuned.mA0;
    mA1 = tuned.mA1;
    mA2 = tuned.mA2;
    mB0 = tuned.mB0;
    mB1 = tuned.mB1;
    mB2 = tuned.mB2;
  }

  double Process(double x)
  {
    double y = ((mB2 * mX2 + (mB0 * x + mB1 * mX1)) - mA1 * mY1) - mA2 * mY2;
    // Tiny outputs, zero included, become a small positive constant against denormals.
    if (y < 1e-10 && y > -1e-10) y = 1e-10;
    mX2 = mX1;
    mX1 = x;
    mY2 = mY1;
    mY1 = y;
    return y;
  }

  // Zeroes the history; parameters and coefficients stay.
  void Clear();

  virtual void CalcCoeffs() = 0;

  EBQFilterType mType;
  double mSampleRate = 44100.0;
  double mFreq = 1.0;
  double mQ = kDefaultQ;
  double mA0 = 0.0;
  double mA1 = 0.0;
  double mA2 = 0.0;
  double mB0 = 0.0;
  double mB1 = 0.0;
  double mB2 = 0.0;
  double mX1 = 0.0;
  double mX2 = 0.0;
  double mY1 = 0.0;
  double mY2 = 0.0;

  // 1 / sqrt(2) rounded to double.
  static constexpr double kDefaultQ = 0.7071067811865475;

protected:
  explicit BiquadFilter(EBQFilterType type) : mType(type) {}
  // Copying only between filters of the same kind, never through the base.
  BiquadFilter(const BiquadFilter&) = default;
  BiquadFilter& operator=(const BiquadFilter&) = default;

  // Steps shared by every kind: sin and cos of the corner, alpha, 1 / a0, and the feedback coefficients.
  struct Common
  {
    double c;
    double alpha;
    double k;
  };
  Common CalcCommon();
};

class LPF final : public BiquadFilter
{
public:
  LPF();
  void CalcCoeffs() override;
};

class HPF final : public BiquadFilter
{
public:
  HPF();
  void CalcCoeffs() override;
};

class BPF final : public BiquadFilter
{
public:
  BPF();
  void CalcCoeffs() override;
};
