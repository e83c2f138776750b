#pragma once

#include "dsp/MoogLadder.h"

#include <cmath>

// Stereo drive stage: shapes both channels, follows the shaped sum with a fast envelope, modulates a carrier
// by it, optionally low-passes the result with two ladders and adds it, scaled by the drive, to the dry
// input. Fields are public for reading; change them only through the operations below.
class Driver
{
public:
  Driver();

  void SetDrive(double drive)
  {
    mDrive = drive;
    mGain = drive + 1.0;
  }

  void SetFeedback(bool on) { mFeedback = on; }

  // Switching the filter off also clears both ladders, so switching it on again starts from silence.
  void SetFilter(bool on);

  // New sample rate; envelope, feedback tap and ladders cleared.
  void Reset(double sampleRate);

  // Replaces one stereo sample in place.
  void Process(double* left, double* right)
  {
    const double l = *left;
    const double r = *right;
    const double sL = Shape(l * mGain);
    const double sR = Shape(r * mGain);
    double sum = sL + sR;
    if (mFeedback) sum = sum + mLastOut * 0.5;
    const double cL = mFeedback ? sL : l;
    const double cR = mFeedback ? sR : r;
    mEnvelope = (mEnvelope - sum) * mEnvCoeff + sum;
    const double e = std::fabs(mEnvelope);
    double wL = cL * e;
    double wR = cR * e;
    if (mFilterOn)
    {
      wL = mLadder[0].Process(wL);
      wR = mLadder[1].Process(wR);
    }
    const double tap = wL + wR;
    mLastOut = (tap < -1.0) ? -1.0 : ((tap > 1.0) ? 1.0 : tap);
    *left = wL * mDrive + l;
    *right = wR * mDrive + r;
  }

  // Asymmetric soft saturation: two quadratic Bezier segments meeting at the origin with slope 3.875,
  // from (-1, -1) and to (1, 0.875), continued outside -1 to 1 by straight lines along their end tangents.
  static double Shape(double u)
  {
    if (u <= -1.0) return (u + 1.0) / -0.75 * -0.03125 - 1.0;
    if (u < 0.0)
    {
      const double t = (std::sqrt((-1.0 - u) * 0.5 + 0.5625) - 0.75) * -2.0;
      const double v = 1.0 - t;
      return v * v * -1.0 + 2.0 * v * t * -0.96875;
    }
    if (u == 0.0) return 0.0;
    if (u < 1.0)
    {
      const double t =
          (std::sqrt(0.0474115504682618 + 0.56451612903226 * u) - 0.21774193548387) / 0.56451612903226;
      const double v = 1.0 - t;
      return 2.0 * v * t * 0.84375 + t * t * 0.875;
    }
    return (u - 1.0) / 0.78225806451613 * 0.03125 + 0.875;
  }

  double mDrive = 0.5;
  double mGain = 1.5;
  double mEnvelope = 0.0;
  double mEnvCoeff = 0.0;
  double mLastOut = 0.0;
  double mSampleRate = 44100.0;
  bool mFilterOn = true;
  bool mFeedback = false;
  MoogLadder mLadder[2];
};
