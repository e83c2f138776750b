// WAV files: reads PCM 8/16/24/32-bit and IEEE float 32/64-bit (also in the extensible format), any
// channel count; writes PCM 16/24-bit and float 32-bit. Samples are doubles in [-1, 1) per channel.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace qfhost
{

enum class WavFormat
{
  kPcm8,
  kPcm16,
  kPcm24,
  kPcm32,
  kFloat32,
  kFloat64
};

struct WavAudio
{
  uint32_t sampleRate = 48000;
  WavFormat format = WavFormat::kPcm16; // as read, or as wanted
  std::vector<std::vector<double>> channels;

  std::size_t Frames() const { return channels.empty() ? 0 : channels.front().size(); }
};

// Throw HostError with the reason for a file that is not a readable WAV.
WavAudio ParseWav(const std::vector<uint8_t>& bytes);
WavAudio ReadWav(const std::string& path);

// Throw HostError for formats it cannot write, no channels, channels of unequal length or an I/O error.
std::vector<uint8_t> EncodeWav(const WavAudio& audio, WavFormat format);
void WriteWav(const std::string& path, const WavAudio& audio, WavFormat format);

// "16", "24" or "32f" (the writable formats); throws HostError for other texts.
WavFormat ParseWavFormat(const std::string& text);
const char* WavFormatName(WavFormat format);

} // namespace qfhost
