// In-memory clap_istream / clap_ostream. Both can be limited like real hosts' streams: at most a few bytes
// per call, and an error (-1) once a number of bytes has passed.
#pragma once

#include "clap/stream.h"

#include <cstdint>
#include <vector>

namespace qfhost
{

struct StreamLimits
{
  uint64_t maxChunk = UINT64_MAX;  // most bytes moved by one call (at least 1)
  uint64_t failAfter = UINT64_MAX; // after this many bytes every call answers -1
};

class MemoryIStream
{
public:
  explicit MemoryIStream(std::vector<uint8_t> data, StreamLimits limits = {});
  MemoryIStream(const MemoryIStream&) = delete;
  MemoryIStream& operator=(const MemoryIStream&) = delete;

  const clap_istream* Stream() const { return &mStream; }
  uint64_t BytesRead() const { return mPos; }
  uint32_t ReadCalls() const { return mCalls; }
  bool AtEnd() const { return mPos >= mData.size(); }
  bool ErrorReported() const { return mErrorReported; }

private:
  static int64_t Read(const clap_istream* stream, void* buffer, uint64_t size);

  clap_istream mStream;
  std::vector<uint8_t> mData;
  StreamLimits mLimits;
  uint64_t mPos = 0;
  uint32_t mCalls = 0;
  bool mErrorReported = false;
};

class MemoryOStream
{
public:
  explicit MemoryOStream(StreamLimits limits = {});
  MemoryOStream(const MemoryOStream&) = delete;
  MemoryOStream& operator=(const MemoryOStream&) = delete;

  const clap_ostream* Stream() const { return &mStream; }
  const std::vector<uint8_t>& Data() const { return mData; }
  uint32_t WriteCalls() const { return mCalls; }
  bool ErrorReported() const { return mErrorReported; }

private:
  static int64_t Write(const clap_ostream* stream, const void* buffer, uint64_t size);

  clap_ostream mStream;
  std::vector<uint8_t> mData;
  StreamLimits mLimits;
  uint32_t mCalls = 0;
  bool mErrorReported = false;
};

} // namespace qfhost
