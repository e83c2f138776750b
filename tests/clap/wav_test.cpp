// WAV reading and writing: round trips in every writable format, the read-only formats, and files that
// are damaged or not WAV at all.
#include "HostError.h"
#include "Signals.h"
#include "Wav.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include <unistd.h>

namespace
{

using namespace qfhost;

// Each channel gets a sine whose frequency grows with the channel number. It peaks below 0.9, so
// no integer format clips it, and the rate is 44100 Hz.
WavAudio Ramp(uint32_t channels, std::size_t frames)
{
  WavAudio a;
  a.sampleRate = 44100;
  a.channels.resize(channels);
  for (uint32_t c = 0; c < channels; ++c)
    for (std::size_t i = 0; i < frames; ++i)
      a.channels[c].push_back(std::sin(0.01 * double(i + 1) * double(c + 1)) * 0.9);
  return a;
}

struct FormatCase
{
  WavFormat format;
  // For the integer formats, one quantization step; float32 gets a fixed bound.
  double tolerance;
};

TEST(Wav, RoundTripsInEveryWritableFormat)
{
  const FormatCase formats[] = {
      {WavFormat::kPcm16, 1.0 / 32768.0},
      {WavFormat::kPcm24, 1.0 / 8388608.0},
      {WavFormat::kFloat32, 1e-7},
  };
  for (const FormatCase& f : formats)
    for (uint32_t channels : {1u, 2u, 3u})
    {
      SCOPED_TRACE(std::string(WavFormatName(f.format)) + " x " + std::to_string(channels));
      const WavAudio original = Ramp(channels, 257); // odd frame count: odd data size for 24-bit mono
      const std::vector<uint8_t> bytes = EncodeWav(original, f.format);
      // RIFF chunks are padded to even length, so even the 24-bit mono file comes out even despite
      // its 257 x 3 = 771 data bytes.
      EXPECT_EQ(bytes.size() % 2, 0u);
      const WavAudio back = ParseWav(bytes);
      EXPECT_EQ(back.format, f.format);
      EXPECT_EQ(back.sampleRate, 44100u);
      ASSERT_EQ(back.channels.size(), channels);
      ASSERT_EQ(back.Frames(), 257u);
      for (uint32_t c = 0; c < channels; ++c)
        for (std::size_t i = 0; i < 257; ++i)
          ASSERT_NEAR(back.channels[c][i], original.channels[c][i], f.tolerance);
      // What was read writes back bit for bit.
      EXPECT_EQ(EncodeWav(back, f.format), bytes);
    }
}

TEST(Wav, IntegerFormatsClampAndMapNotANumberToSilence)
{
  WavAudio a;
  // One channel of five samples and no sample rate set.
  a.channels = {{1.5, -1.5, 1.0, -1.0, std::nan("")}};
  const WavAudio back = ParseWav(EncodeWav(a, WavFormat::kPcm16));
  // Values above range clamp to the largest 16-bit value, 32767, which reads back as 32767 /
  // 32768. -1.5 reaches exactly -1, and NaN becomes 0.
  const double expect[] = {32767.0 / 32768.0, -1.0, 32767.0 / 32768.0, -1.0, 0.0};
  for (int i = 0; i < 5; ++i)
    EXPECT_EQ(back.channels[0][i], expect[i]) << i;
}

// Builds a file by hand: header fields, then raw sample bytes.
std::vector<uint8_t> Handmade(uint16_t tag, uint16_t channels, uint16_t bits,
                              const std::vector<uint8_t>& data, bool extensible = false)
{
  std::vector<uint8_t> out;
  // Writes v least significant byte first, in the given width.
  auto put = [&out](uint32_t v, int bytes)
  {
    for (int i = 0; i < bytes; ++i)
      out.push_back(uint8_t(v >> (8 * i)));
  };
  auto tagText = [&out](const char* t)
  {
    for (int i = 0; i < 4; ++i)
      out.push_back(uint8_t(t[i]));
  };
  tagText("RIFF");
  // Placeholder for the RIFF size, patched at the end to the file length minus the 8-byte RIFF
  // header.
  put(0, 4);
  tagText("WAVE");
  tagText("LIST"); // an odd-sized chunk before the format: its pad byte must be skipped
  put(3, 4);
  out.insert(out.end(), {'a', 'b', 'c', 0});
  tagText("fmt ");
  // 16 bytes for the plain format, or 40 with the extension.
  put(extensible ? 40 : 16, 4);
  // An extensible file carries 0xFFFE here and the real tag inside the extension below.
  put(extensible ? 0xFFFE : tag, 2);
  put(channels, 2);
  put(8000, 4);
  // Byte rate and block align come from the channel count and bit depth; stereo 32-bit at 8000 Hz
  // gives 64000 and 8.
  put(8000u * channels * bits / 8, 4);
  put(channels * bits / 8, 2);
  put(bits, 2);
  if (extensible)
  {
    put(22, 2);
    // Valid bits and a zero channel mask, then the encoding tag followed by fixed trailing bytes.
    put(bits, 2);
    put(0, 4);
    put(tag, 2);
    const uint8_t tail[14] = {0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80,
                              0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};
    out.insert(out.end(), tail, tail + 14);
  }
  tagText("data");
  put(uint32_t(data.size()), 4);
  out.insert(out.end(), data.begin(), data.end());
  const uint32_t riff = uint32_t(out.size() - 8);
  std::memcpy(out.data() + 4, &riff, 4);
  return out;
}

TEST(Wav, ReadsTheReadOnlyFormats)
{
  // 8-bit unsigned: 0x80 is zero.
  WavAudio a = ParseWav(Handmade(1, 1, 8, {0x80, 0xC0, 0x00}));
  EXPECT_EQ(a.format, WavFormat::kPcm8);
  // 0xC0 is 64 steps above 0x80, half of 128, so it reads 0.5; 0x00 is the bottom, -1.
  EXPECT_EQ(a.channels[0], (std::vector<double>{0.0, 0.5, -1.0}));
  // 32-bit integer, stereo, in the extensible format.
  a = ParseWav(Handmade(1, 2, 32, {0, 0, 0, 0x40, 0, 0, 0, 0xC0}, true));
  EXPECT_EQ(a.format, WavFormat::kPcm32);
  // Little-endian 0x40000000 is half of 2^31, so 0.5; 0xC0000000 gives -0.5.
  EXPECT_EQ(a.channels[0][0], 0.5);
  EXPECT_EQ(a.channels[1][0], -0.5);
  // 64-bit float.
  std::vector<uint8_t> bytes(8);
  const double quarter = 0.25;
  std::memcpy(bytes.data(), &quarter, 8);
  a = ParseWav(Handmade(3, 1, 64, bytes));
  EXPECT_EQ(a.format, WavFormat::kFloat64);
  EXPECT_EQ(a.channels[0][0], 0.25);
}

TEST(Wav, ADataChunkPastTheEndKeepsTheWholeFramesPresent)
{
  std::vector<uint8_t> bytes = EncodeWav(Ramp(2, 10), WavFormat::kPcm16);
  bytes.resize(bytes.size() - 5); // 10 frames of 4 bytes, cut into the 9th
  const WavAudio a = ParseWav(bytes);
  // 40 data bytes cut by 5 leave 35, which hold 8 whole 4-byte frames. The 3 trailing bytes are
  // dropped without an error.
  EXPECT_EQ(a.Frames(), 8u);
  EXPECT_EQ(a.channels.size(), 2u);
}

struct BadCase
{
  const char* name;
  std::vector<uint8_t> bytes;
  const char* message;
};

TEST(Wav, RejectsFilesItCannotRead)
{
  std::vector<uint8_t> noData = Handmade(1, 1, 16, {});
  noData.resize(noData.size() - 8); // drop the data chunk header
  std::vector<uint8_t> truncatedFormat = Handmade(1, 1, 16, {});
  // Keeps the 12-byte RIFF header, the padded 12-byte LIST chunk and the 8-byte format chunk
  // header, then only 10 of the 16 format bytes.
  truncatedFormat.resize(12 + 12 + 8 + 10);
  // 0x55 is 85, the number the message shows.
  const BadCase cases[] = {
      {"empty", {}, "not a RIFF/WAVE file"},
      {"other RIFF", {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'A', 'V', 'I', ' '}, "not a RIFF/WAVE file"},
      {"no format", {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E'}, "no format chunk"},
      {"no data", noData, "no data chunk"},
      {"format cut short", truncatedFormat, "format chunk is truncated"},
      {"mp3 tag", Handmade(0x55, 1, 16, {0, 0}), "unsupported WAV encoding tag 85"},
      {"12-bit", Handmade(1, 1, 12, {0, 0}), "unsupported PCM WAV sample size"},
      {"16-bit float", Handmade(3, 1, 16, {0, 0}), "unsupported float WAV sample size"},
      {"no channels", Handmade(1, 0, 16, {}), "channel count out of range"},
  };
  for (const BadCase& c : cases)
  {
    SCOPED_TRACE(c.name);
    try
    {
      ParseWav(c.bytes);
      ADD_FAILURE() << "no error";
    }
    catch (const HostError& e)
    {
      // Checks only that the message contains the expected text.
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
    }
  }
}

TEST(Wav, WritesOnlyWhatItCanAndNamesTheFileInErrors)
{
  WavAudio ragged;
  ragged.channels = {{0.0, 0.0}, {0.0}};
  // Channels of different lengths, no channels at all, a read-only format and an unknown format
  // name are each refused.
  EXPECT_THROW(EncodeWav(ragged, WavFormat::kPcm16), HostError);
  EXPECT_THROW(EncodeWav(WavAudio{}, WavFormat::kPcm16), HostError);
  EXPECT_THROW(EncodeWav(Ramp(1, 4), WavFormat::kPcm32), HostError);
  EXPECT_THROW(ParseWavFormat("12"), HostError);

  const std::string missing = "/nonexistent-folder/in.wav";
  try
  {
    ReadWav(missing);
    ADD_FAILURE() << "no error";
  }
  catch (const HostError& e)
  {
    // Read errors must name the file's path.
    EXPECT_NE(std::string(e.what()).find(missing), std::string::npos);
  }
}

TEST(Wav, FilesOnDiskRoundTrip)
{
  // The process id keeps concurrent test runs from sharing the file.
  const std::string path =
      (std::filesystem::temp_directory_path() / ("qf_wav_test_" + std::to_string(::getpid()) + ".wav"))
          .string();
  SignalSettings settings;
  settings.kind = "noise";
  settings.seconds = 0.1;
  settings.channels = 2;
  const WavAudio noise = GenerateSignal(settings);
  WriteWav(path, noise, WavFormat::kFloat32);
  const WavAudio back = ReadWav(path);
  // The file is removed before the checks, so a failed assertion does not leave it behind.
  std::remove(path.c_str());
  // 0.1 seconds at 48000 Hz is 4800 frames.
  ASSERT_EQ(back.Frames(), 4800u);
  for (std::size_t i = 0; i < back.Frames(); ++i)
    ASSERT_EQ(back.channels[1][i], double(float(noise.channels[1][i])));
}

TEST(Signals, SawSweepNoiseAndSineStayWithinTheirLevelAndAreTheSameOnBothChannels)
{
  for (const char* kind : {"saw-sweep", "noise", "sine"})
  {
    SignalSettings settings;
    settings.kind = kind;
    settings.seconds = 0.5;
    settings.level = 0.5;
    const WavAudio a = GenerateSignal(settings);
    double peak = 0.0;
    for (double x : a.channels[0])
      peak = std::max(peak, std::fabs(x));
    // Each signal must reach above 0.3 and stay within 10% of the 0.5 level, with identical
    // channels.
    EXPECT_GT(peak, 0.3) << kind;
    EXPECT_LE(peak, 0.5 * 1.1) << kind; // the band-limited saw overshoots slightly
    EXPECT_EQ(a.channels[0], a.channels[1]) << kind;
  }
}

TEST(Signals, AnUnknownKindASineAboveHalfTheRateAndZeroSecondsAreRefused)
{
  SignalSettings bad;
  bad.kind = "square";
  EXPECT_THROW(GenerateSignal(bad), HostError);
  bad.kind = "sine";
  bad.frequency = 30000; // the rate is 48000 Hz
  EXPECT_THROW(GenerateSignal(bad), HostError);
  bad.frequency = 1000;
  bad.seconds = 0;
  // Zero seconds is refused too.
  EXPECT_THROW(GenerateSignal(bad), HostError);
}

} // namespace
