/*
 * Holds one audio port's samples as one zero-filled vector per channel, in float or in double
 * according to the size chosen at construction, together with the table of channel pointers that
 * the clap_audio_buffer record points to. Get and Set go through double and ignore positions out
 * of range, and Load and Store build on them to copy blocks between the buffer and plain
 * per-channel double vectors.
 */
#include "AudioBuffers.h"

#include <algorithm>

namespace qfhost
{

AudioPortBuffer::AudioPortBuffer(uint32_t channels, uint32_t frames, SampleSize size)
    : mChannels(channels), mFrames(frames), mSize(size)
{
  if (size == SampleSize::k32)
  {
    // The channel vectors are never resized after this, so the pointers collected below stay valid
    // for the buffer's lifetime.
    mSamples32.assign(channels, std::vector<float>(frames, 0.0f));
    for (auto& channel : mSamples32)
      mPointers32.push_back(channel.data());
    // With no channels the data pointer stays null instead of pointing into an empty vector.
    mRecord.data32 = channels ? mPointers32.data() : nullptr;
  }
  else
  {
    mSamples64.assign(channels, std::vector<double>(frames, 0.0));
    for (auto& channel : mSamples64)
      mPointers64.push_back(channel.data());
    mRecord.data64 = channels ? mPointers64.data() : nullptr;
  }
  mRecord.channel_count = channels;
}

float* AudioPortBuffer::Data32(uint32_t channel)
{
  return mSize == SampleSize::k32 && channel < mChannels ? mSamples32[channel].data() : nullptr;
}

double* AudioPortBuffer::Data64(uint32_t channel)
{
  return mSize == SampleSize::k64 && channel < mChannels ? mSamples64[channel].data() : nullptr;
}

double AudioPortBuffer::Get(uint32_t channel, uint32_t frame) const
{
  if (channel >= mChannels || frame >= mFrames) return 0.0;
  return mSize == SampleSize::k32 ? mSamples32[channel][frame] : mSamples64[channel][frame];
}

void AudioPortBuffer::Set(uint32_t channel, uint32_t frame, double value)
{
  if (channel >= mChannels || frame >= mFrames) return;
  if (mSize == SampleSize::k32)
    mSamples32[channel][frame] = static_cast<float>(value);
  else
    mSamples64[channel][frame] = value;
}

void AudioPortBuffer::Fill(double value)
{
  // Only the vectors of the chosen size hold channels; the loop for the other size runs over
  // nothing.
  for (auto& channel : mSamples32)
    std::fill(channel.begin(), channel.end(), static_cast<float>(value));
  for (auto& channel : mSamples64)
    std::fill(channel.begin(), channel.end(), value);
}

void AudioPortBuffer::Load(const std::vector<std::vector<double>>& source, std::size_t from, uint32_t count)
{
  for (uint32_t c = 0; c < mChannels; ++c)
  {
    const std::vector<double>* in = c < source.size() ? &source[c] : nullptr;
    for (uint32_t i = 0; i < mFrames; ++i)
    {
      const std::size_t at = from + i;
      // Every frame of the buffer is written: frames at or past count, past the source's end, or
      // in channels the source lacks become 0. With 5 frames, from 10, count 3 and a 12-sample
      // source channel, frames 0 and 1 get source[10] and source[11], and frames 2 to 4 get 0.
      Set(c, i, in && i < count && at < in->size() ? (*in)[at] : 0.0);
    }
  }
}

void AudioPortBuffer::Store(std::vector<std::vector<double>>& target, std::size_t from, uint32_t count) const
{
  count = std::min(count, mFrames);
  for (uint32_t c = 0; c < mChannels && c < target.size(); ++c)
  {
    // A short target channel grows with zeros so the copy fits: from 2 and count 3 need 5 samples.
    // Target channels beyond the buffer's are left alone, as are samples past from + count.
    if (target[c].size() < from + count) target[c].resize(from + count, 0.0);
    for (uint32_t i = 0; i < count; ++i)
      target[c][from + i] = Get(c, i);
  }
}

} // namespace qfhost
