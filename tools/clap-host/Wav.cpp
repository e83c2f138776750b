/*
 * Converts between RIFF/WAVE bytes and per-channel double samples. ParseWav walks the chunks,
 * checks the format chunk, then decodes the first data chunk frame by frame through Decode.
 * EncodeWav builds the header itself, using the extensible layout above two channels, and writes
 * each sample through Encode and Quantise. ReadWav and WriteWav add file I/O around these two, and
 * every failure is reported as a HostError.
 */
#include "Wav.h"

#include "HostError.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>

namespace qfhost
{

namespace
{

constexpr uint16_t kTagPcm = 1;
constexpr uint16_t kTagFloat = 3;
constexpr uint16_t kTagExtensible = 0xFFFE;
// Both the reader and the writer refuse more than this many channels.
constexpr uint32_t kMaxChannels = 256;
// The fixed tail of the sub-format GUID for PCM and float in the extensible format.
constexpr uint8_t kGuidTail[14] = {0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80,
                                   0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};

// RIFF fields are little-endian, so these read them byte by byte, whatever the host's byte order
// or alignment.
uint16_t U16(const uint8_t* p)
{
  return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

uint32_t U32(const uint8_t* p)
{
  return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}

void Put16(std::vector<uint8_t>& out, uint16_t v)
{
  out.push_back(static_cast<uint8_t>(v));
  out.push_back(static_cast<uint8_t>(v >> 8));
}

void Put32(std::vector<uint8_t>& out, uint32_t v)
{
  for (int i = 0; i < 4; ++i)
    out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

void PutTag(std::vector<uint8_t>& out, const char* tag)
{
  out.insert(out.end(), tag, tag + 4);
}

// Width of one sample in the file; it is 0 only for a value outside the enum.
unsigned BytesPerSample(WavFormat format)
{
  switch (format)
  {
  case WavFormat::kPcm8:
    return 1;
  case WavFormat::kPcm16:
    return 2;
  case WavFormat::kPcm24:
    return 3;
  case WavFormat::kPcm32:
    return 4;
  case WavFormat::kFloat32:
    return 4;
  case WavFormat::kFloat64:
    return 8;
  }
  return 0;
}

bool IsFloat(WavFormat format)
{
  return format == WavFormat::kFloat32 || format == WavFormat::kFloat64;
}

WavFormat FormatOf(bool isFloat, uint16_t bits)
{
  if (isFloat)
  {
    if (bits == 32) return WavFormat::kFloat32;
    if (bits == 64) return WavFormat::kFloat64;
    throw HostError("unsupported float WAV sample size: " + std::to_string(bits) + " bits");
  }
  switch (bits)
  {
  case 8:
    return WavFormat::kPcm8;
  case 16:
    return WavFormat::kPcm16;
  case 24:
    return WavFormat::kPcm24;
  case 32:
    return WavFormat::kPcm32;
  default:
    throw HostError("unsupported PCM WAV sample size: " + std::to_string(bits) + " bits");
  }
}

double Decode(const uint8_t* p, WavFormat format)
{
  switch (format)
  {
  case WavFormat::kPcm8:
    // 8-bit WAV is unsigned with 128 as zero, so 0 maps to -1 and 255 to 127/128.
    return (double(p[0]) - 128.0) / 128.0;
  case WavFormat::kPcm16:
    return double(int16_t(U16(p))) / 32768.0;
  case WavFormat::kPcm24:
  {
    // Sign-extends from bit 23: bytes FF FF FF give 0xFFFFFF, which becomes -1, that is
    // -1/8388608.
    int32_t v = int32_t(uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16));
    if (v & 0x800000) v -= 0x1000000;
    return double(v) / 8388608.0;
  }
  case WavFormat::kPcm32:
    return double(int32_t(U32(p))) / 2147483648.0;
  case WavFormat::kFloat32:
  {
    // The bits go through memcpy rather than a pointer cast to be reinterpreted as a float.
    const uint32_t bits = U32(p);
    float f;
    std::memcpy(&f, &bits, sizeof f);
    return f;
  }
  case WavFormat::kFloat64:
  {
    const uint64_t bits = uint64_t(U32(p)) | (uint64_t(U32(p + 4)) << 32);
    double d;
    std::memcpy(&d, &bits, sizeof d);
    return d;
  }
  }
  return 0.0;
}

// Full scale is 2^(bits-1); values are rounded and clamped, NaN becomes 0.
int64_t Quantise(double x, int bits)
{
  // At 16 bits the scale is 32768: 1.0 rounds to 32768 and clamps to 32767, -1.0 stays -32768, and
  // infinities clamp to the same ends.
  const double scale = std::ldexp(1.0, bits - 1);
  if (std::isnan(x)) return 0;
  // nearbyint rounds in the current floating-point rounding mode, which is to nearest by default.
  const double v = std::nearbyint(x * scale);
  return static_cast<int64_t>(std::clamp(v, -scale, scale - 1.0));
}

void Encode(std::vector<uint8_t>& out, double x, WavFormat format)
{
  switch (format)
  {
  case WavFormat::kPcm16:
    // Casting to unsigned keeps the two's complement bits, so -1 is written as FF FF.
    Put16(out, static_cast<uint16_t>(Quantise(x, 16)));
    break;
  case WavFormat::kPcm24:
  {
    // Only the low three bytes are written, so -1 becomes FF FF FF.
    const uint32_t v = static_cast<uint32_t>(Quantise(x, 24));
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
    out.push_back(static_cast<uint8_t>(v >> 16));
    break;
  }
  case WavFormat::kFloat32:
  {
    const float f = static_cast<float>(x);
    uint32_t bits;
    std::memcpy(&bits, &f, sizeof bits);
    Put32(out, bits);
    break;
  }
  // PCM 8, PCM 32 and float 64 can be read but not written; EncodeWav rejects them before they
  // reach this point.
  default:
    throw HostError(std::string("cannot write WAV format ") + WavFormatName(format));
  }
}

} // namespace

WavAudio ParseWav(const std::vector<uint8_t>& bytes)
{
  if (bytes.size() < 12 || std::memcmp(bytes.data(), "RIFF", 4) != 0 ||
      std::memcmp(bytes.data() + 8, "WAVE", 4) != 0)
    throw HostError("not a RIFF/WAVE file");

  WavAudio audio;
  bool haveFormat = false;
  uint16_t channels = 0;
  uint16_t blockAlign = 0;
  std::size_t pos = 12;
  // Each pass needs a full 8-byte chunk header; fewer trailing bytes than that end the search.
  while (pos + 8 <= bytes.size())
  {
    const uint8_t* chunk = bytes.data() + pos;
    const uint32_t declared = U32(chunk + 4);
    // Bytes left after this chunk's header, used to reject or cut sizes that run past the buffer.
    const std::size_t available = bytes.size() - pos - 8;
    const uint8_t* body = chunk + 8;
    if (std::memcmp(chunk, "fmt ", 4) == 0)
    {
      // The 16 bytes hold tag, channels, rate, byte rate, block alignment and bits, read at fixed
      // offsets below. A later format chunk replaces an earlier one.
      if (declared < 16 || declared > available) throw HostError("WAV format chunk is truncated");
      uint16_t tag = U16(body);
      channels = U16(body + 2);
      audio.sampleRate = U32(body + 4);
      blockAlign = U16(body + 12);
      const uint16_t bits = U16(body + 14);
      // In the extensible layout the real tag is the first two bytes of the sub-format GUID at
      // offset 24, and the other 14 bytes must match kGuidTail. The bit count still comes from
      // offset 14.
      if (tag == kTagExtensible)
      {
        if (declared < 40) throw HostError("WAV extensible format chunk is truncated");
        tag = U16(body + 24);
        if (std::memcmp(body + 26, kGuidTail, sizeof kGuidTail) != 0)
          throw HostError("unsupported WAV extensible sub-format");
      }
      if (tag != kTagPcm && tag != kTagFloat)
        throw HostError("unsupported WAV encoding tag " + std::to_string(tag));
      audio.format = FormatOf(tag == kTagFloat, bits);
      if (channels == 0 || channels > kMaxChannels)
        throw HostError("WAV channel count out of range: " + std::to_string(channels));
      if (audio.sampleRate == 0) throw HostError("WAV sample rate is 0");
      // This check also keeps blockAlign non-zero for the division by it in the data chunk.
      if (blockAlign != channels * BytesPerSample(audio.format))
        throw HostError("WAV block alignment does not match channels and sample size");
      haveFormat = true;
    }
    else if (std::memcmp(chunk, "data", 4) == 0)
    {
      if (!haveFormat) throw HostError("WAV data chunk comes before the format chunk");
      // A data size past the end (a truncated or still-growing file) is cut to the whole frames present.
      const std::size_t size = std::min<std::size_t>(declared, available);
      // Only the first data chunk is read. For example, stereo 24-bit has blockAlign 6, so 100
      // bytes give 16 frames and 4 bytes are dropped.
      const std::size_t frames = size / blockAlign;
      const unsigned width = BytesPerSample(audio.format);
      // Samples are interleaved by frame: channel c of frame f starts c sample widths into the
      // frame.
      audio.channels.assign(channels, std::vector<double>(frames));
      for (std::size_t f = 0; f < frames; ++f)
        for (uint16_t c = 0; c < channels; ++c)
          audio.channels[c][f] = Decode(body + f * blockAlign + c * width, audio.format);
      return audio;
    }
    // Chunks are padded to an even size, so an odd declared size skips one more byte. Unknown
    // chunks are skipped the same way.
    pos += 8 + std::size_t(declared) + (declared & 1u);
  }
  throw HostError(haveFormat ? "WAV file has no data chunk" : "WAV file has no format chunk");
}

WavAudio ReadWav(const std::string& path)
{
  std::ifstream in(path, std::ios::binary);
  if (!in) throw HostError("cannot open " + path);
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) throw HostError("cannot read " + path);
  try
  {
    return ParseWav(bytes);
  }
  catch (const HostError& e)
  {
    // The path is added to the parse error so the caller can see which file failed.
    throw HostError(path + ": " + e.what());
  }
}

std::vector<uint8_t> EncodeWav(const WavAudio& audio, WavFormat format)
{
  if (format != WavFormat::kPcm16 && format != WavFormat::kPcm24 && format != WavFormat::kFloat32)
    throw HostError(std::string("cannot write WAV format ") + WavFormatName(format));
  // Frames() reads the first channel, so every other channel is compared with it.
  if (audio.channels.empty() || audio.channels.size() > kMaxChannels)
    throw HostError("WAV needs 1 to 256 channels");
  if (audio.sampleRate == 0) throw HostError("WAV sample rate is 0");
  const std::size_t frames = audio.Frames();
  for (const auto& channel : audio.channels)
    if (channel.size() != frames) throw HostError("WAV channels differ in length");

  const uint16_t channels = static_cast<uint16_t>(audio.channels.size());
  const unsigned width = BytesPerSample(format);
  const uint16_t blockAlign = static_cast<uint16_t>(channels * width);
  const uint64_t dataSize = uint64_t(frames) * blockAlign;
  // More than two channels use the extensible header, which makes the format chunk 40 bytes
  // instead of 16.
  const bool extensible = channels > 2;
  const uint32_t fmtSize = extensible ? 40 : 16;
  // Counts everything after the RIFF size field: the WAVE tag, both chunk headers and bodies, and
  // the pad byte. Stereo 24-bit with 48000 frames gives dataSize 288000 and riffSize 4 + 24 + 8 +
  // 288000 = 288036.
  const uint64_t riffSize = 4 + (8 + fmtSize) + 8 + dataSize + (dataSize & 1u);
  if (riffSize > UINT32_MAX) throw HostError("WAV data too large for a RIFF file");

  std::vector<uint8_t> out;
  out.reserve(static_cast<std::size_t>(riffSize + 8));
  PutTag(out, "RIFF");
  Put32(out, static_cast<uint32_t>(riffSize));
  PutTag(out, "WAVE");
  PutTag(out, "fmt ");
  Put32(out, fmtSize);
  const uint16_t tag = IsFloat(format) ? kTagFloat : kTagPcm;
  Put16(out, extensible ? kTagExtensible : tag);
  Put16(out, channels);
  Put32(out, audio.sampleRate);
  // Byte rate; 48000 Hz stereo 24-bit gives 288000.
  Put32(out, audio.sampleRate * blockAlign);
  Put16(out, blockAlign);
  Put16(out, static_cast<uint16_t>(width * 8));
  if (extensible)
  {
    // Writes extension size 22, valid bits equal to the container size, a zero channel mask, then
    // the sub-format GUID built from the tag.
    Put16(out, 22);
    Put16(out, static_cast<uint16_t>(width * 8));
    Put32(out, 0); // no speaker positions
    Put16(out, tag);
    out.insert(out.end(), std::begin(kGuidTail), std::end(kGuidTail));
  }
  PutTag(out, "data");
  Put32(out, static_cast<uint32_t>(dataSize));
  for (std::size_t f = 0; f < frames; ++f)
    for (uint16_t c = 0; c < channels; ++c)
      Encode(out, audio.channels[c][f], format);
  // An odd data size, such as mono 24-bit with an odd frame count, needs the pad byte that
  // riffSize already counted.
  if (dataSize & 1u) out.push_back(0);
  return out;
}

void WriteWav(const std::string& path, const WavAudio& audio, WavFormat format)
{
  // Encoding happens before the file is opened, so a format or size error throws without
  // truncating an existing file.
  const std::vector<uint8_t> bytes = EncodeWav(audio, format);
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (!out) throw HostError("cannot create " + path);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  // Closing flushes the buffer, so checking the stream after close also catches errors in writing
  // the buffered tail.
  out.close();
  if (!out) throw HostError("cannot write " + path);
}

WavFormat ParseWavFormat(const std::string& text)
{
  if (text == "16") return WavFormat::kPcm16;
  if (text == "24") return WavFormat::kPcm24;
  // "float" is accepted as another spelling of 32f.
  if (text == "32f" || text == "float") return WavFormat::kFloat32;
  throw HostError("unknown WAV format '" + text + "' (use 16, 24 or 32f)");
}

const char* WavFormatName(WavFormat format)
{
  switch (format)
  {
  case WavFormat::kPcm8:
    return "8";
  case WavFormat::kPcm16:
    return "16";
  case WavFormat::kPcm24:
    return "24";
  case WavFormat::kPcm32:
    return "32";
  case WavFormat::kFloat32:
    return "32f";
  case WavFormat::kFloat64:
    return "64f";
  }
  // Reached only for a value outside the enum.
  return "?";
}

} // namespace qfhost
