// The memory streams behave like the streams of real hosts, including short and failing ones.
#include "MemoryStreams.h"

#include <gtest/gtest.h>

#include <numeric>

namespace
{

using qfhost::MemoryIStream;
using qfhost::MemoryOStream;
using qfhost::StreamLimits;

// Holds the values 1, 2, 3 and so on, so result bytes left at zero would not match.
std::vector<uint8_t> Bytes(std::size_t n)
{
  std::vector<uint8_t> v(n);
  std::iota(v.begin(), v.end(), uint8_t(1));
  return v;
}

// Reads until the stream ends or fails, asking for `ask` bytes per call.
struct Drained
{
  std::vector<uint8_t> data;
  std::vector<int64_t> answers;
};

// Records every answer and stops after the first one at or below zero, including that one. The
// guard caps it at 1000 calls.
Drained Drain(const clap_istream* s, uint64_t ask)
{
  Drained d;
  std::vector<uint8_t> buffer(ask);
  for (int guard = 0; guard < 1000; ++guard)
  {
    const int64_t n = s->read(s, buffer.data(), ask);
    d.answers.push_back(n);
    if (n <= 0) break;
    d.data.insert(d.data.end(), buffer.begin(), buffer.begin() + n);
  }
  return d;
}

struct ReadCase
{
  const char* name;
  std::size_t size;
  // The first limit is the largest chunk per call and the second the byte count after which the
  // stream fails. Empty braces impose neither.
  StreamLimits limits;
  uint64_t ask;
  std::size_t expectBytes;
  int64_t expectLast; // 0: end of data, -1: error
  // Counts the final answer of 0 or -1 as well.
  std::size_t expectCalls;
};

TEST(MemoryIStream, HandsOutDataWithinItsLimits)
{
  // "Three bytes a call" over 10 bytes reads 3, 3, 3, 1 and then 0, five calls. "Fails after 7 in
  // chunks of 3" reads 3, 3, 1 and then -1. With a chunk of 0, each call still yields one byte.
  const ReadCase cases[] = {
      {"whole at once", 40, {}, 64, 40, 0, 2},
      {"one byte a call", 5, {1, UINT64_MAX}, 64, 5, 0, 6},
      {"three bytes a call", 10, {3, UINT64_MAX}, 64, 10, 0, 5},
      {"asks for less than the chunk", 10, {8, UINT64_MAX}, 4, 10, 0, 4},
      {"fails after 7 bytes", 40, {UINT64_MAX, 7}, 64, 7, -1, 2},
      {"fails after 7 in chunks of 3", 40, {3, 7}, 64, 7, -1, 4},
      {"fails at once", 40, {UINT64_MAX, 0}, 64, 0, -1, 1},
      {"failure past the end never shows", 4, {UINT64_MAX, 10}, 64, 4, 0, 2},
      {"empty", 0, {}, 64, 0, 0, 1},
      {"chunk 0 acts as 1", 3, {0, UINT64_MAX}, 64, 3, 0, 4},
  };
  for (const ReadCase& c : cases)
  {
    SCOPED_TRACE(c.name);
    const auto data = Bytes(c.size);
    MemoryIStream stream(data, c.limits);
    const Drained d = Drain(stream.Stream(), c.ask);
    EXPECT_EQ(d.data.size(), c.expectBytes);
    EXPECT_TRUE(std::equal(d.data.begin(), d.data.end(), data.begin()));
    EXPECT_EQ(d.answers.back(), c.expectLast);
    EXPECT_EQ(d.answers.size(), c.expectCalls);
    EXPECT_EQ(stream.ReadCalls(), c.expectCalls);
    // An error is recorded exactly when the last answer was -1.
    EXPECT_EQ(stream.ErrorReported(), c.expectLast < 0);
  }
}

TEST(MemoryIStream, NullBufferIsAnErrorAndZeroSizeIsNot)
{
  MemoryIStream stream(Bytes(4));
  const clap_istream* s = stream.Stream();
  uint8_t byte = 0;
  // A zero-size read returns 0 but ends nothing. The null-buffer read fails and consumes nothing,
  // so the next byte is still the first.
  EXPECT_EQ(s->read(s, &byte, 0), 0);
  EXPECT_EQ(s->read(s, nullptr, 1), -1);
  EXPECT_EQ(stream.BytesRead(), 0u);
  EXPECT_EQ(s->read(s, &byte, 1), 1);
  EXPECT_EQ(byte, 1);
}

struct WriteCase
{
  const char* name;
  StreamLimits limits;
  std::size_t expectKept;
  bool expectError;
};

TEST(MemoryOStream, TakesDataWithinItsLimits)
{
  const WriteCase cases[] = {
      {"no limits", {}, 40, false},
      {"two bytes a call", {2, UINT64_MAX}, 40, false},
      {"fails after 13 bytes", {UINT64_MAX, 13}, 13, true},
      {"fails after 13 in chunks of 5", {5, 13}, 13, true},
  };
  for (const WriteCase& c : cases)
  {
    SCOPED_TRACE(c.name);
    const auto data = Bytes(40);
    MemoryOStream stream(c.limits);
    const clap_ostream* s = stream.Stream();
    std::size_t at = 0;
    int64_t n = 0;
    // Each call offers the rest, until all 40 bytes are taken or an answer is not positive. In
    // chunks of 5 with failure after 13, the stream takes 5, 5 and 3, then answers -1.
    while (at < data.size() && (n = s->write(s, data.data() + at, data.size() - at)) > 0)
    {
      EXPECT_LE(uint64_t(n), c.limits.maxChunk);
      at += std::size_t(n);
    }
    EXPECT_EQ(stream.Data().size(), c.expectKept);
    EXPECT_TRUE(std::equal(stream.Data().begin(), stream.Data().end(), data.begin()));
    EXPECT_EQ(stream.ErrorReported(), c.expectError);
    // n is negative only when the loop ended on a failure.
    EXPECT_EQ(n < 0, c.expectError);
  }
}

TEST(MemoryOStream, NullBufferIsAnError)
{
  MemoryOStream stream;
  const clap_ostream* s = stream.Stream();
  // A null buffer with size 0 is not an error; with size 3 it is, and nothing is kept.
  EXPECT_EQ(s->write(s, nullptr, 0), 0);
  EXPECT_EQ(s->write(s, nullptr, 3), -1);
  EXPECT_TRUE(stream.Data().empty());
}

} // namespace
