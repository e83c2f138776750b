// The samples of one audio port, in 32-bit or 64-bit floats, and its clap_audio_buffer record.
#pragma once

#include "clap/audio-buffer.h"

#include <cstdint>
#include <vector>

namespace qfhost
{

enum class SampleSize
{
  k32,
  k64
};

class AudioPortBuffer
{
public:
  AudioPortBuffer(uint32_t channels, uint32_t frames, SampleSize size);
  AudioPortBuffer(const AudioPortBuffer&) = delete;
  AudioPortBuffer& operator=(const AudioPortBuffer&) = delete;

  uint32_t Channels() const { return mChannels; }
  uint32_t Frames() const { return mFrames; }
  SampleSize Size() const { return mSize; }

  // Null when the buffer holds the other sample size or the channel does not exist.
  float* Data32(uint32_t channel);
  double* Data64(uint32_t channel);

  double Get(uint32_t channel, uint32_t frame) const;
  void Set(uint32_t channel, uint32_t frame, double value);
  void Fill(double value);
  // Copies frames [from, from + count) of each channel from / to plain double vectors.
  void Load(const std::vector<std::vector<double>>& source, std::size_t from, uint32_t count);
  void Store(std::vector<std::vector<double>>& target, std::size_t from, uint32_t count) const;

  // The record for process(): exactly one of data32 / data64 is set.
  clap_audio_buffer& Record() { return mRecord; }
  const clap_audio_buffer& Record() const { return mRecord; }

private:
  uint32_t mChannels;
  uint32_t mFrames;
  SampleSize mSize;
  std::vector<std::vector<float>> mSamples32;
  std::vector<std::vector<double>> mSamples64;
  std::vector<float*> mPointers32;
  std::vector<double*> mPointers64;
  clap_audio_buffer mRecord{};
};

} // namespace qfhost
