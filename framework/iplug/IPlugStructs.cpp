/*
 * Appends, reads and resizes the raw bytes of IByteChunk, checking every size and position in int
 * range before copying.
 */
#include "iplug/IPlugStructs.h"

#include <climits>

namespace iplug
{
int IByteChunk::PutBytes(const void* data, int size)
{
  // Refuses a negative size, null data with bytes, or a total past INT_MAX.
  if (size < 0 || (size > 0 && !data) || size > INT_MAX - Size()) return -1;
  const uint8_t* bytes = static_cast<const uint8_t*>(data);
  mBytes.insert(mBytes.end(), bytes, bytes + size);
  return Size();
}

int IByteChunk::GetBytes(void* dst, int size, int startPos) const
{
  // Reading zero bytes at the very end is allowed and answers Size().
  if (size < 0 || startPos < 0 || startPos > Size() || size > Size() - startPos || (size > 0 && !dst))
    return -1;
  if (size > 0) std::memcpy(dst, mBytes.data() + startPos, static_cast<size_t>(size));
  return startPos + size;
}

int IByteChunk::Resize(int newSize)
{
  if (newSize >= 0) mBytes.resize(static_cast<size_t>(newSize), 0);
  return Size();
}
} // namespace iplug
