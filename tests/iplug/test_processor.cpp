/*
 * Checks the processor base: parsing of the channel layout string, channel records and their
 * connection flags, sample rate and block size, and the default ProcessBlock. ParseChannelIOStr
 * fills an IOConfig list from whitespace-separated "in-out" pairs. The processor constructor uses
 * it to set the maximum channel counts, and SetChannelConnections then marks which of those
 * channels are live.
 */
#include <gtest/gtest.h>

#include <vector>

#include "iplug/IPlugProcessor.h"

using namespace iplug;

TEST(ChannelIO, ParsesLayouts)
{
  struct Case
  {
    const char* text;
    bool ok;
    std::vector<std::pair<int, int>> layouts;
  };
  // Spaces and tabs may separate pairs, but commas, doubled dashes, missing numbers, stray tokens,
  // a count of 65 and numbers too big for an int all fail.
  const Case cases[] = {
      {"1-1 2-2", true, {{1, 1}, {2, 2}}},
      {"  0-2\t2-2  ", true, {{0, 2}, {2, 2}}},
      {"2-2", true, {{2, 2}}},
      {"", false, {}},
      {"   ", false, {}},
      {"1-", false, {}},
      {"-1", false, {}},
      {"1-1 x", false, {}},
      {"1-1,2-2", false, {}},
      {"1--1", false, {}},
      {"65-2", false, {}},
      {"1-99999999999", false, {}},
  };
  for (const Case& c : cases)
  {
    // Prefilled with a dummy entry: on success it is replaced by the parsed layouts, and on
    // failure the list must come back empty.
    std::vector<IOConfig> configs{{9, 9}};
    EXPECT_EQ(IPlugProcessor::ParseChannelIOStr(c.text, configs), c.ok) << c.text;
    ASSERT_EQ(configs.size(), c.layouts.size()) << c.text;
    for (size_t i = 0; i < configs.size(); ++i)
    {
      EXPECT_EQ(configs[i].nIn, c.layouts[i].first) << c.text;
      EXPECT_EQ(configs[i].nOut, c.layouts[i].second) << c.text;
    }
  }
  std::vector<IOConfig> configs;
  EXPECT_FALSE(IPlugProcessor::ParseChannelIOStr(nullptr, configs));
}

namespace
{
Config StereoConfig()
{
  Config c;
  c.channelIOStr = "1-1 2-2";
  c.latency = 0;
  c.plugDoesMidiIn = true;
  return c;
}
} // namespace

TEST(Processor, ChannelRecordsAndConnections)
{
  IPlugProcessor proc(StereoConfig());
  EXPECT_EQ(proc.NIOConfigs(), 2);
  // The maximum over both layouts, "1-1" and "2-2", is 2 each way.
  EXPECT_EQ(proc.MaxNChannels(kInput), 2);
  EXPECT_EQ(proc.MaxNChannels(kOutput), 2);
  EXPECT_EQ(proc.NChannelsConnected(kOutput), 0);
  EXPECT_TRUE(proc.DoesMIDIIn());
  EXPECT_FALSE(proc.DoesMIDIOut());

  proc.SetChannelConnections(kOutput, 0, 2, true);
  // Starts at 1 and asks for 5, but only channels 0 and 1 have records, so only channel 1 is
  // marked and the count is 1.
  proc.SetChannelConnections(kInput, 1, 5, true);
  EXPECT_EQ(proc.NChannelsConnected(kOutput), 2);
  EXPECT_EQ(proc.NChannelsConnected(kInput), 1);
  EXPECT_FALSE(proc.IsChannelConnected(kInput, 0));
  EXPECT_TRUE(proc.IsChannelConnected(kInput, 1));
  EXPECT_FALSE(proc.IsChannelConnected(kInput, 2)) << "no record, not connected";
  EXPECT_FALSE(proc.IsChannelConnected(kInput, -1));
  EXPECT_EQ(proc.GetChannelData(kOutput, 2), nullptr);

  // A start below zero is clipped. Only channel 0 falls inside -1 to 0, so channel 1 stays
  // connected.
  proc.SetChannelConnections(kOutput, -1, 2, false);
  EXPECT_FALSE(proc.IsChannelConnected(kOutput, 0));
  EXPECT_TRUE(proc.IsChannelConnected(kOutput, 1));
}

TEST(Processor, RateAndBlockSize)
{
  IPlugProcessor proc(StereoConfig());
  proc.SetSampleRate(48000.0);
  proc.SetBlockSize(512);
  EXPECT_EQ(proc.GetSampleRate(), 48000.0);
  EXPECT_EQ(proc.GetBlockSize(), 512);
  proc.SetBlockSize(-3);
  // A negative block size is stored as 0.
  EXPECT_EQ(proc.GetBlockSize(), 0);
  EXPECT_EQ(proc.GetLatency(), 0);
}

TEST(Processor, DefaultBlockPassesConnectedChannelsAndSilencesTheRest)
{
  IPlugProcessor proc(StereoConfig());
  std::vector<double> in0{1, 2, 3}, in1{4, 5, 6}, out0(3, 9.0), out1(3, 9.0);
  double* ins[2] = {in0.data(), in1.data()};
  double* outs[2] = {out0.data(), out1.data()};
  // Only input 0 is connected, while both outputs are.
  proc.SetChannelConnections(kInput, 0, 1, true);
  proc.SetChannelConnections(kOutput, 0, 2, true);
  proc.ProcessBlock(ins, outs, 3);
  EXPECT_EQ(out0, (std::vector<double>{1, 2, 3}));
  // Output 1 is zeroed, not copied from input 1, because input 1 is not connected.
  EXPECT_EQ(out1, (std::vector<double>{0, 0, 0}));
}
