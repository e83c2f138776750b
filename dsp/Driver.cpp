/*
 * The drive stage's setup outside the sample path; each part clears the ladders through
 * MoogLadder::Reset, which keeps their cutoff and resonance.
 */
#include "dsp/Driver.h"

Driver::Driver()
{
  SetDrive(0.5);
  SetFeedback(false);
  for (MoogLadder& ladder : mLadder)
  {
    ladder.SetFreq(7800.0);
    ladder.SetResonance(0.3);
  }
  // Runs last, so mEnvCoeff, 0 until here, is derived before any sample runs.
  Reset(44100.0);
}

void Driver::SetFilter(bool on)
{
  mFilterOn = on;
  if (!on)
  {
    for (MoogLadder& ladder : mLadder)
      ladder.Reset(mSampleRate);
  }
}

void Driver::Reset(double sampleRate)
{
  mSampleRate = sampleRate;
  mLastOut = 0.0;
  mEnvelope = 0.0;
  // A time constant of 0.5 ms.
  mEnvCoeff = std::exp(-1.0 / (0.0005 * sampleRate));
  for (MoogLadder& ladder : mLadder)
    ladder.Reset(sampleRate);
}
