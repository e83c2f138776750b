#pragma once

#include <cstdint>

namespace iplug
{
// One short MIDI message with its sample offset inside the current block.
struct IMidiMsg
{
  enum EStatusMsg
  {
    kNone = 0,
    kNoteOff = 8,
    kNoteOn = 9,
    kPolyAftertouch = 10,
    kControlChange = 11,
    kProgramChange = 12,
    kChannelAftertouch = 13,
    kPitchWheel = 14
  };

  int mOffset;
  uint8_t mStatus;
  uint8_t mData1;
  uint8_t mData2;

  IMidiMsg(int offset = 0, uint8_t status = 0, uint8_t data1 = 0, uint8_t data2 = 0)
      : mOffset(offset), mStatus(status), mData1(data1), mData2(data2)
  {
  }

  // The kind of a valid message; kNone for a channel message with a data byte of 0x80 or more, which is no
  // valid message, so that nothing reading the kind acts on it.
  EStatusMsg StatusMsg() const
  {
    const int status = mStatus >> 4;
    return status >= kNoteOff && HasValidDataBytes() ? static_cast<EStatusMsg>(status) : kNone;
  }
  // False for a channel message whose data bytes in use (one for program change and channel pressure, two
  // for the others) are not all below 0x80. System messages have no data bytes here.
  bool HasValidDataBytes() const
  {
    const int status = mStatus >> 4;
    if (status < kNoteOff || status > kPitchWheel) return true;
    const bool oneDataByte = status == kProgramChange || status == kChannelAftertouch;
    return mData1 < 0x80 && (oneDataByte || mData2 < 0x80);
  }
  int Channel() const { return mStatus & 0x0F; }

  int NoteNumber() const
  {
    const EStatusMsg s = StatusMsg();
    return s == kNoteOn || s == kNoteOff || s == kPolyAftertouch ? mData1 : -1;
  }
  int Velocity() const
  {
    const EStatusMsg s = StatusMsg();
    return s == kNoteOn || s == kNoteOff ? mData2 : -1;
  }
  int ControlChangeIdx() const { return StatusMsg() == kControlChange ? mData1 : -1; }
  // Controller value 0 to 1, or -1 for any other message.
  double ControlChange() const { return StatusMsg() == kControlChange ? mData2 / 127.0 : -1.0; }

  void MakeNoteOnMsg(int noteNumber, int velocity, int offset, int channel = 0)
  {
    Set(offset, kNoteOn, channel, noteNumber, velocity);
  }
  void MakeNoteOffMsg(int noteNumber, int offset, int channel = 0)
  {
    Set(offset, kNoteOff, channel, noteNumber, 0);
  }
  // value 0 to 1 becomes the data byte 0 to 127.
  void MakeControlChangeMsg(int idx, double value, int channel = 0, int offset = 0)
  {
    const double v = value > 0.0 ? (value < 1.0 ? value : 1.0) : 0.0;
    Set(offset, kControlChange, channel, idx, static_cast<int>(v * 127.0 + 0.5));
  }
  void MakeProgramChange(int program, int channel = 0, int offset = 0)
  {
    Set(offset, kProgramChange, channel, program, 0);
  }
  void Clear() { *this = IMidiMsg(); }

private:
  void Set(int offset, EStatusMsg status, int channel, int data1, int data2)
  {
    mOffset = offset;
    mStatus = static_cast<uint8_t>((status << 4) | (channel & 0x0F));
    mData1 = static_cast<uint8_t>(data1 & 0x7F);
    mData2 = static_cast<uint8_t>(data2 & 0x7F);
  }
};

// One system-exclusive message with its sample offset inside the current block. The bytes belong to the
// sender: a message from the host lives until its process call returns, and so must one that is sent.
struct ISysEx
{
  int mOffset;
  const uint8_t* mData;
  int mSize;

  ISysEx(int offset = 0, const uint8_t* data = nullptr, int size = 0)
      : mOffset(offset), mData(data), mSize(size)
  {
  }
};
} // namespace iplug
