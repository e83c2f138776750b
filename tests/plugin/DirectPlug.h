#pragma once

// A QuorvexFilter instance driven directly: created with a host record of the project's host, initialised
// and activated through its own clap_plugin record (so the framework sets rate, block size, every
// parameter and the reset exactly as for a host), then fed blocks through ProcessBlock.

#include <gtest/gtest.h>

#include <vector>

#include "HostContext.h"
#include "plugin/quorvex_filter.h"

namespace qftest
{
inline const clap_plugin_descriptor* TestDescriptor()
{
  static const char* const features[] = {"audio-effect", nullptr};
  static const clap_plugin_descriptor desc = {
      CLAP_VERSION, "test.quorvex.direct", "Quorvex Filter", "Kestwinde Audio", "", "", "", "4.1.2", "",
      features};
  return &desc;
}

// Channel buffers of one block, two inputs and two outputs.
struct Block
{
  explicit Block(int frames)
  {
    for (int c = 0; c < 2; ++c)
    {
      in[c].assign(static_cast<size_t>(frames), 0.0);
      out[c].assign(static_cast<size_t>(frames), 0.0);
    }
  }
  std::vector<double> in[2];
  std::vector<double> out[2];
};

class DirectPlug
{
public:
  explicit DirectPlug(double sampleRate = 48000.0, uint32_t maxFrames = 512)
      : mPlug(new QuorvexFilter(iplug::InstanceInfo{TestDescriptor(), mHost.Record(), false}))
  {
    const clap_plugin* p = mPlug->GetClapPlugin();
    EXPECT_TRUE(p->init(p));
    EXPECT_TRUE(p->activate(p, sampleRate, 1, maxFrames));
    Connect(true, true, true, true);
  }
  ~DirectPlug()
  {
    const clap_plugin* p = mPlug->GetClapPlugin();
    p->destroy(p);
  }
  DirectPlug(const DirectPlug&) = delete;
  DirectPlug& operator=(const DirectPlug&) = delete;

  QuorvexFilter* operator->() { return mPlug; }
  QuorvexFilter& Plug() { return *mPlug; }
  const clap_plugin* Clap() { return mPlug->GetClapPlugin(); }

  void Connect(bool in0, bool in1, bool out0, bool out1)
  {
    mPlug->SetChannelConnections(iplug::kInput, 0, 1, in0);
    mPlug->SetChannelConnections(iplug::kInput, 1, 1, in1);
    mPlug->SetChannelConnections(iplug::kOutput, 0, 1, out0);
    mPlug->SetChannelConnections(iplug::kOutput, 1, 1, out1);
  }

  // As a host or the editor changes a parameter: the value is set, then the plug-in hears of it.
  void SetParam(int idx, double value)
  {
    mPlug->GetParam(idx)->Set(value);
    mPlug->OnParamChange(idx);
  }

  void Midi(int offset, uint8_t status, uint8_t data1, uint8_t data2)
  {
    mPlug->ProcessMidiMsg(iplug::IMidiMsg(offset, status, data1, data2));
  }

  void Process(Block& block, int frames)
  {
    double* in[2] = {block.in[0].data(), block.in[1].data()};
    double* out[2] = {block.out[0].data(), block.out[1].data()};
    mPlug->ProcessBlock(in, out, frames);
  }

  uint64_t QueuedControlChanges() const
  {
    const uint64_t w = mPlug->mMidiWrite.load();
    const uint64_t r = mPlug->mMidiRead.load();
    return (w + QuorvexFilter::kMidiRingSlots - r) % QuorvexFilter::kMidiRingSlots;
  }

private:
  qfhost::HostContext mHost;
  QuorvexFilter* mPlug;
};
} // namespace qftest
