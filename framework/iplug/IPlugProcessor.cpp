/*
 * Keeps a plug-in's channel layouts, parsed from the configuration text, and one connection record
 * per channel of the widest layout on each route. The constructor parses the text and sizes the
 * records. SetChannelConnections sets the flags, and the default ProcessBlock copies or silences
 * each output by those flags. A malformed text leaves no layouts and no records.
 */
#include "iplug/IPlugProcessor.h"

#include <algorithm>
#include <cctype>
#include <cstring>

namespace iplug
{
// A negative latency is clamped to 0.
IPlugProcessor::IPlugProcessor(const Config& config)
    : mLatency(config.latency > 0 ? config.latency : 0), mDoesMidiIn(config.plugDoesMidiIn),
      mDoesMidiOut(config.plugDoesMidiOut)
{
  // The parse result is not checked; a failed parse leaves the layouts empty, so both routes get
  // zero records.
  ParseChannelIOStr(config.channelIOStr, mIOConfigs);
  // E.g. "1-1 2-2" gives two input and two output records, and "0-2" gives none and two. Records
  // start disconnected.
  int maxIn = 0;
  int maxOut = 0;
  for (const IOConfig& io : mIOConfigs)
  {
    maxIn = std::max(maxIn, io.nIn);
    maxOut = std::max(maxOut, io.nOut);
  }
  mChannelData[kInput].resize(static_cast<size_t>(maxIn));
  mChannelData[kOutput].resize(static_cast<size_t>(maxOut));
}

void IPlugProcessor::ProcessBlock(double** inputs, double** outputs, int nFrames)
{
  if (nFrames <= 0) return;
  const int nIn = MaxNChannels(kInput);
  for (int c = 0; c < MaxNChannels(kOutput); ++c)
  {
    if (!IsChannelConnected(kOutput, c)) continue;
    // Output c takes input c of the same index; memmove allows overlapping buffers, and identical
    // pointers mean in-place processing, needing no copy.
    if (c < nIn && IsChannelConnected(kInput, c))
    {
      if (outputs[c] != inputs[c])
        std::memmove(outputs[c], inputs[c], sizeof(double) * static_cast<size_t>(nFrames));
    }
    else
    {
      // A connected output without a connected input of the same index is zeroed.
      std::fill(outputs[c], outputs[c] + nFrames, 0.0);
    }
  }
}

int IPlugProcessor::MaxNChannels(ERoute route) const
{
  return ValidRoute(route) ? static_cast<int>(mChannelData[route].size()) : 0;
}

int IPlugProcessor::NChannelsConnected(ERoute route) const
{
  if (!ValidRoute(route)) return 0;
  return static_cast<int>(std::count_if(mChannelData[route].begin(), mChannelData[route].end(),
                                        [](const IChannelData& ch) { return ch.mConnected; }));
}

bool IPlugProcessor::IsChannelConnected(ERoute route, int chIdx) const
{
  const IChannelData* ch = GetChannelData(route, chIdx);
  return ch && ch->mConnected;
}

const IChannelData* IPlugProcessor::GetChannelData(ERoute route, int chIdx) const
{
  if (!ValidRoute(route) || chIdx < 0 || chIdx >= MaxNChannels(route)) return nullptr;
  return &mChannelData[route][static_cast<size_t>(chIdx)];
}

void IPlugProcessor::SetChannelConnections(ERoute route, int startIdx, int n, bool connected)
{
  if (!ValidRoute(route) || n <= 0) return;
  const int first = std::max(startIdx, 0);
  // Sums in long long so startIdx + n cannot overflow int; e.g. startIdx -2, n 5 and 4 records set
  // indices 0 to 2.
  const long long last = std::min<long long>(static_cast<long long>(startIdx) + n, MaxNChannels(route));
  for (long long i = first; i < last; ++i)
    mChannelData[route][static_cast<size_t>(i)].mConnected = connected;
}

const IOConfig* IPlugProcessor::GetIOConfig(int idx) const
{
  return idx >= 0 && idx < NIOConfigs() ? &mIOConfigs[static_cast<size_t>(idx)] : nullptr;
}

namespace
{
// Reads a decimal count of at most kMaxChannelsPerRoute; advances p.
bool ReadCount(const char*& p, int& count)
{
  // At least one digit is required. The loop stops as soon as the value passes 64, so "65" fails
  // while "064" reads as 64.
  if (!std::isdigit(static_cast<unsigned char>(*p))) return false;
  int v = 0;
  while (std::isdigit(static_cast<unsigned char>(*p)))
  {
    v = v * 10 + (*p - '0');
    if (v > IPlugProcessor::kMaxChannelsPerRoute) return false;
    ++p;
  }
  count = v;
  return true;
}
} // namespace

bool IPlugProcessor::ParseChannelIOStr(const char* str, std::vector<IOConfig>& configs)
{
  configs.clear();
  if (!str) return false;

  std::vector<IOConfig> parsed;
  const char* p = str;
  while (true)
  {
    while (std::isspace(static_cast<unsigned char>(*p)))
      ++p;
    if (*p == '\0') break;
    IOConfig io;
    // Each layout is a count, '-', and a count, with no spaces inside.
    if (!ReadCount(p, io.nIn) || *p++ != '-' || !ReadCount(p, io.nOut)) return false;
    // A layout must end at white space or the end of text, so "2-2x" is refused.
    if (*p != '\0' && !std::isspace(static_cast<unsigned char>(*p))) return false;
    parsed.push_back(io);
  }
  // Empty or all-white-space text is refused. configs, cleared at the start, is filled only on
  // success.
  if (parsed.empty()) return false;
  configs = std::move(parsed);
  return true;
}
} // namespace iplug
