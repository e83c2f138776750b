// libFuzzer entry: see FuzzTargets.h.
#include "FuzzTargets.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  qffuzz::FuzzDisplayScale(data, size);
  return 0;
}
