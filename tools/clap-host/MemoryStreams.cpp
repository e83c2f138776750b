/*
 * Implements the in-memory CLAP streams. Each object's clap stream carries the object itself as
 * ctx, so the static Read and Write callbacks find their object, count the call and move at most
 * maxChunk bytes. Once failAfter bytes have passed, every call that asks for bytes answers -1 and
 * sets the error flag.
 */
#include "MemoryStreams.h"

#include <algorithm>
#include <cstring>

namespace qfhost
{

namespace
{

// Raising a maxChunk of 0 to 1 keeps a call that asks for bytes from moving none forever.
StreamLimits Sane(StreamLimits limits)
{
  limits.maxChunk = std::max<uint64_t>(limits.maxChunk, 1);
  return limits;
}

} // namespace

MemoryIStream::MemoryIStream(std::vector<uint8_t> data, StreamLimits limits)
    : mStream{this, &MemoryIStream::Read}, mData(std::move(data)), mLimits(Sane(limits))
{
}

int64_t MemoryIStream::Read(const clap_istream* stream, void* buffer, uint64_t size)
{
  if (!stream || !stream->ctx) return -1;
  auto* self = static_cast<MemoryIStream*>(stream->ctx);
  ++self->mCalls;
  // A zero-size call answers 0 before the buffer check, so a null buffer with size 0 is not
  // counted as an error.
  if (size == 0) return 0;
  if (!buffer || self->mPos >= self->mLimits.failAfter)
  {
    self->mErrorReported = true;
    return -1;
  }
  const uint64_t remaining = self->mData.size() - std::min<uint64_t>(self->mPos, self->mData.size());
  // Example: 10 bytes of data, mPos 4, maxChunk 3, failAfter 5, size 8 gives n = min(8, 3, 6, 1) =
  // 1; the next call sees mPos 5 >= failAfter and answers -1.
  const uint64_t n =
      std::min({size, self->mLimits.maxChunk, remaining, self->mLimits.failAfter - self->mPos});
  if (n > 0) std::memcpy(buffer, self->mData.data() + self->mPos, n);
  self->mPos += n;
  return static_cast<int64_t>(n);
}

MemoryOStream::MemoryOStream(StreamLimits limits)
    : mStream{this, &MemoryOStream::Write}, mLimits(Sane(limits))
{
}

int64_t MemoryOStream::Write(const clap_ostream* stream, const void* buffer, uint64_t size)
{
  if (!stream || !stream->ctx) return -1;
  auto* self = static_cast<MemoryOStream*>(stream->ctx);
  ++self->mCalls;
  if (size == 0) return 0;
  const uint64_t written = self->mData.size();
  if (!buffer || written >= self->mLimits.failAfter)
  {
    self->mErrorReported = true;
    return -1;
  }
  // The failAfter cap lets a write stop exactly on the limit; the following write then fails.
  const uint64_t n = std::min({size, self->mLimits.maxChunk, self->mLimits.failAfter - written});
  const auto* bytes = static_cast<const uint8_t*>(buffer);
  self->mData.insert(self->mData.end(), bytes, bytes + n);
  return static_cast<int64_t>(n);
}

} // namespace qfhost
