/*
 * Checks the small utility types the framework builds on. WDL_HeapBuf grows in whole granules and
 * keeps its storage when the size allows. WDL_Mutex and WDL_MutexLock lock recursively and accept
 * a null mutex. WDL_String supports length-limited Set, null-safe Append and truncating
 * SetFormatted. The MIDI tests cover decoding and building of IMidiMsg, including messages whose
 * used data bytes are out of range. IByteChunk writes and reads little-endian values at explicit
 * positions.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <thread>

#include "iplug/IPlugMidi.h"
#include "iplug/IPlugStructs.h"
#include "iplug/wdl.h"

using namespace iplug;

TEST(HeapBuf, GrowsInGranulesAndKeepsStorageForTheSameSize)
{
  // The argument is the granule, so capacity is rounded up to a multiple of 4096.
  WDL_HeapBuf buf(4096);
  EXPECT_EQ(buf.GetSize(), 0);
  EXPECT_EQ(buf.Get(), nullptr);

  void* p = buf.Resize(2064, true);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(buf.GetSize(), 2064);
  EXPECT_EQ(buf.GetCapacity(), 4096);
  std::memset(p, 0xAB, 2064);

  EXPECT_EQ(buf.Resize(2064, true), p) << "an unchanged size must not move the storage";
  // Shrinking is done with resize-down allowed, yet 100 still fits the same 4096 granule, so the
  // data stays in place.
  EXPECT_EQ(buf.Resize(100, true), p) << "shrinking inside one granule keeps the storage";
  EXPECT_EQ(static_cast<unsigned char*>(buf.Get())[99], 0xAB);

  ASSERT_NE(buf.Resize(10000, true), nullptr);
  // 10000 rounds up to three granules: 3 * 4096 = 12288.
  EXPECT_EQ(buf.GetCapacity(), 12288);
  EXPECT_EQ(static_cast<unsigned char*>(buf.Get())[0], 0xAB) << "contents survive growth";

  // A size of zero releases the storage and its capacity. A negative size also yields null.
  EXPECT_EQ(buf.Resize(0, true), nullptr);
  EXPECT_EQ(buf.GetSize(), 0);
  EXPECT_EQ(buf.GetCapacity(), 0);
  EXPECT_EQ(buf.Resize(-1, true), nullptr);
}

TEST(HeapBuf, ShrinkWithoutResizeDownKeepsCapacity)
{
  WDL_HeapBuf buf(16);
  void* p = buf.Resize(1000);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(buf.Resize(10, false), p);
  // The granule of 16 rounds 1000 up to 63 * 16 = 1008. With resize-down off, shrinking to 10
  // keeps that capacity.
  EXPECT_EQ(buf.GetCapacity(), 1008);
  EXPECT_EQ(buf.GetSize(), 10);
}

TEST(MutexLock, IsRecursiveAndAcceptsNull)
{
  WDL_Mutex m;
  {
    WDL_MutexLock a(&m);
    // Locking the same mutex twice on one thread must not deadlock, and a null mutex makes the
    // lock do nothing.
    WDL_MutexLock b(&m);
    WDL_MutexLock none(nullptr);
  }
  bool taken = false;
  std::thread t(
      [&]
      {
        // The locks above were released at the end of their scope, so this thread can take the
        // mutex.
        WDL_MutexLock lock(&m);
        taken = true;
      });
  t.join();
  EXPECT_TRUE(taken);
}

TEST(WDLString, SetAppendAndFormat)
{
  WDL_String s;
  EXPECT_STREQ(s.Get(), "");
  s.Set("cutoff", 3);
  EXPECT_STREQ(s.Get(), "cut");
  s.Append(" off");
  s.Append(nullptr);
  EXPECT_STREQ(s.Get(), "cut off");
  EXPECT_EQ(s.GetLength(), 7);
  s.SetFormatted(64, "%d Hz", 18000);
  EXPECT_STREQ(s.Get(), "18000 Hz");
  // The first argument limits the result to 3 characters, which cuts "abcdef" to "abc".
  s.SetFormatted(3, "%s", "abcdef");
  EXPECT_STREQ(s.Get(), "abc");
  s.Set(nullptr);
  EXPECT_STREQ(s.Get(), "");
}

TEST(MidiMsg, DecodesAndBuildsMessages)
{
  IMidiMsg msg;
  msg.MakeNoteOnMsg(60, 100, 12, 3);
  EXPECT_EQ(msg.StatusMsg(), IMidiMsg::kNoteOn);
  // The status byte combines the note-on kind 0x90 with channel 3.
  EXPECT_EQ(msg.mStatus, 0x93);
  EXPECT_EQ(msg.Channel(), 3);
  EXPECT_EQ(msg.NoteNumber(), 60);
  EXPECT_EQ(msg.Velocity(), 100);
  EXPECT_EQ(msg.mOffset, 12);
  EXPECT_EQ(msg.ControlChangeIdx(), -1);

  // The value 1.0 maps to the data byte 127, and channel 15 gives status 0xBF.
  msg.MakeControlChangeMsg(74, 1.0, 15, 5);
  EXPECT_EQ(msg.mStatus, 0xBF);
  EXPECT_EQ(msg.ControlChangeIdx(), 74);
  EXPECT_EQ(msg.mData2, 127);
  EXPECT_DOUBLE_EQ(msg.ControlChange(), 1.0);

  msg.MakeNoteOffMsg(61, 0);
  EXPECT_EQ(msg.StatusMsg(), IMidiMsg::kNoteOff);
  EXPECT_EQ(IMidiMsg(0, 0x12, 0, 0).StatusMsg(), IMidiMsg::kNone) << "a data byte is no status";
}

// Only the data bytes a channel message uses count; a message with one of 0x80 or more is of no kind.
TEST(MidiMsg, AChannelMessageWithADataByteOf0x80OrMoreIsOfNoKind)
{
  struct Case
  {
    uint8_t status, data1, data2;
    bool valid;
  };
  // Program change (0xC0) and channel pressure (0xD0) use one data byte, so a high second byte is
  // ignored. Pitch bend (0xE0) uses both. 0xF8 uses none, so its bytes never make it invalid.
  const Case cases[] = {
      {0xB0, 0xCA, 0x05, false}, {0xB0, 0x4A, 0x85, false}, {0x90, 0xBC, 0x40, false},
      {0xE0, 0x00, 0x80, false}, {0xC0, 0x85, 0x00, false}, {0xD0, 0x90, 0x00, false},
      {0xB0, 0x4A, 0x05, true},  {0xC0, 0x05, 0x85, true},  {0xD0, 0x40, 0xFF, true},
      {0xF8, 0xCA, 0x05, true},
  };
  for (const Case& c : cases)
  {
    const IMidiMsg msg(0, c.status, c.data1, c.data2);
    SCOPED_TRACE(std::to_string(c.status) + " " + std::to_string(c.data1) + " " + std::to_string(c.data2));
    EXPECT_EQ(msg.HasValidDataBytes(), c.valid);
    EXPECT_EQ(msg.StatusMsg() != IMidiMsg::kNone, c.valid);
    if (c.valid) continue;
    // An invalid message answers -1 from every accessor instead of a value read from its bytes.
    EXPECT_EQ(msg.ControlChangeIdx(), -1);
    EXPECT_EQ(msg.ControlChange(), -1.0);
    EXPECT_EQ(msg.NoteNumber(), -1);
    EXPECT_EQ(msg.Velocity(), -1);
  }
}

TEST(ByteChunk, LittleEndianValuesWithPositions)
{
  IByteChunk chunk;
  const double d = 1.0;
  const int32_t i = 0x01020304;
  // Put returns the chunk's new size, which is also the position after the value: 8, then 8 + 4 =
  // 12.
  EXPECT_EQ(chunk.Put(&d), 8);
  EXPECT_EQ(chunk.Put(&i), 12);
  // The double fills bytes 0 to 7 and the integer bytes 8 to 11, lowest byte first.
  const uint8_t expected[12] = {0, 0, 0, 0, 0, 0, 0xF0, 0x3F, 0x04, 0x03, 0x02, 0x01};
  ASSERT_EQ(chunk.Size(), 12);
  EXPECT_EQ(std::memcmp(chunk.GetData(), expected, 12), 0);

  double d2 = 0.0;
  int32_t i2 = 0;
  // Get reads at the given position and returns the position just after the value.
  EXPECT_EQ(chunk.Get(&d2, 0), 8);
  EXPECT_EQ(chunk.Get(&i2, 8), 12);
  EXPECT_EQ(d2, 1.0);
  EXPECT_EQ(i2, i);

  // From position 5 only 7 bytes remain, too few for a double. Negative or past-the-end positions
  // also give -1.
  EXPECT_EQ(chunk.Get(&d2, 5), -1) << "too few bytes left";
  EXPECT_EQ(chunk.Get(&d2, -1), -1);
  EXPECT_EQ(chunk.Get(&d2, 13), -1);
  EXPECT_EQ(chunk.PutBytes(nullptr, 3), -1);
  EXPECT_EQ(chunk.PutBytes(nullptr, -3), -1);
  // Failed reads and writes leave the size unchanged.
  EXPECT_EQ(chunk.Size(), 12);
}
