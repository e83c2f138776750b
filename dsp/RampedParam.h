#pragma once

// Moves a value towards a target by one step per call: a fixed amount (additive) or a fixed ratio
// (multiplicative, an even glide on a logarithmic scale). The owner reads mValue after each step.
class RampedParam
{
public:
  RampedParam(double rate, bool multiplicative) : mMultiplicative(multiplicative), mRate(rate) {}

  // Starts, redirects or stops a ramp from the current value; a NaN target stops it.
  void SetTarget(double target)
  {
    mTarget = target;
    if (target > mValue)
    {
      mRampingUp = true;
      mRampingDown = false;
      mStep = mMultiplicative ? 1.0 + mRate : mRate;
    }
    else if (target < mValue)
    {
      mRampingUp = false;
      mRampingDown = true;
      mStep = mMultiplicative ? 1.0 / (1.0 + mRate) : -mRate;
    }
    else
    {
      mRampingUp = false;
      mRampingDown = false;
    }
  }

  void SetUnramped(double value)
  {
    mValue = value;
    mTarget = value;
    mRampingUp = false;
    mRampingDown = false;
  }

  void EndRamp()
  {
    mValue = mTarget;
    mRampingUp = false;
    mRampingDown = false;
  }

  // One step. True when a ramp was running at the call, the arriving call included.
  bool Ramp()
  {
    if (mRampingUp)
    {
      Step();
      if (mValue >= mTarget) EndRamp();
      return true;
    }
    if (mRampingDown)
    {
      Step();
      if (mValue <= mTarget) EndRamp();
      return true;
    }
    return false;
  }

  bool mMultiplicative;
  bool mRampingUp = false;
  bool mRampingDown = false;
  double mValue = 0.0;
  double mTarget = 0.0;
  double mRate;
  double mStep = 0.0;

private:
  void Step() { mValue = mMultiplicative ? mValue * mStep : mValue + mStep; }
};
