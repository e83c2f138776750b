// Counts calls of the functions the audio thread must never make: the C allocation functions, every form of
// operator new and delete, and mutex locks and condition waits. The program that links RealtimeProbe.cpp
// replaces them for itself and for every library it loads; only calls made on an armed thread count.
#pragma once

#include <array>
#include <string>

namespace rtprobe
{

enum Function
{
  kMalloc,
  kCalloc,
  kRealloc,
  kFree,
  kAlignedAlloc,
  kPosixMemalign,
  kMemalign,
  kOperatorNew,
  kOperatorDelete,
  kMutexLock,
  kMutexTrylock,
  kCondWait,
  kCondTimedwait,
  kNumFunctions
};

const char* Name(Function f);

// Arms or disarms the calling thread.
void Arm();
void Disarm();

void ResetCounts();
std::array<long, kNumFunctions> Counts();
long Total();
// "malloc 2, pthread_mutex_lock 1", or "none".
std::string Report();

class ArmedScope
{
public:
  ArmedScope() { Arm(); }
  ~ArmedScope() { Disarm(); }
  ArmedScope(const ArmedScope&) = delete;
  ArmedScope& operator=(const ArmedScope&) = delete;
};

} // namespace rtprobe
