/*
 * Creates a ClapTestPlug for a TestHost and gives each test the plug-in object, its clap_plugin
 * record and the host, along with AudioBlock, which holds one block's host-side buffers, event
 * lists and clap_process. The tests drive the plug-in only through the record's function pointers.
 * Init, Run and Destroy take it through the CLAP states in the order a host would. Ext, Values and
 * StateBytes give tests an extension table, the current parameter values, and raw bytes for a
 * state.
 */
#pragma once

// Fixture for driving a ClapTestPlug through its clap_plugin record, with host-side audio buffers.

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "clap_test_plug.h"

namespace iplug_test
{
inline const char* const kFeatures[] = {"audio-effect", nullptr};
inline const clap_plugin_descriptor kDesc = {CLAP_VERSION, "org.example.test", "Test", "", "", "", "", "1.0",
                                             "",           kFeatures};

// Host-side audio buffers for one block, 32- or 64-bit per direction.
struct AudioBlock
{
  // Both widths are always allocated, and the flags only pick which pointer arrays get attached.
  // Inputs hold 0.001 * (i + 1) + c, so channel 1, frame 0 is 1.001. Outputs start at 99 so a
  // sample the plug-in never wrote stands out.
  AudioBlock(uint32_t frames, uint32_t nIn, uint32_t nOut, bool wideIn, bool wideOut)
      : in32(nIn, std::vector<float>(frames)), out32(nOut, std::vector<float>(frames, 99.0f)),
        in64(nIn, std::vector<double>(frames)), out64(nOut, std::vector<double>(frames, 99.0))
  {
    for (uint32_t c = 0; c < nIn; ++c)
    {
      for (uint32_t i = 0; i < frames; ++i)
      {
        in32[c][i] = static_cast<float>(0.001 * (i + 1) + c);
        in64[c][i] = 0.001 * (i + 1) + c;
      }
      inPtr32.push_back(in32[c].data());
      inPtr64.push_back(in64[c].data());
    }
    for (uint32_t c = 0; c < nOut; ++c)
    {
      outPtr32.push_back(out32[c].data());
      outPtr64.push_back(out64[c].data());
    }
    in.channel_count = nIn;
    out.channel_count = nOut;
    if (wideIn)
      in.data64 = inPtr64.data();
    else
      in.data32 = inPtr32.data();
    if (wideOut)
      out.data64 = outPtr64.data();
    else
      out.data32 = outPtr32.data();
    // Every bit is set so that a test can see whether the plug-in clears the mask after writing.
    out.constant_mask = ~0ull;

    process.steady_time = -1;
    process.frames_count = frames;
    process.audio_inputs = &in;
    process.audio_outputs = &out;
    // One port in each direction. A test can set a count to 0 to withhold that port.
    process.audio_inputs_count = 1;
    process.audio_outputs_count = 1;
    // process, in and out point at this block's own members, so the block has to stay where it is
    // while the host record is in use. A copy would still point at the original's buffers and
    // lists.
    process.in_events = inEvents.List();
    process.out_events = outEvents.List();
  }

  // Reads whichever width is attached to the output, and In does the same for the input, so a
  // check works with either width.
  double Out(uint32_t c, uint32_t i) const { return out.data64 ? out64[c][i] : out32[c][i]; }
  double In(uint32_t c, uint32_t i) const { return in.data64 ? in64[c][i] : static_cast<double>(in32[c][i]); }

  std::vector<std::vector<float>> in32, out32;
  std::vector<std::vector<double>> in64, out64;
  std::vector<float*> inPtr32, outPtr32;
  std::vector<double*> inPtr64, outPtr64;
  clap_audio_buffer in{};
  clap_audio_buffer out{};
  InputEvents inEvents;
  OutputEvents outEvents;
  clap_process process{};
};

class ClapTest : public ::testing::Test
{
protected:
  void SetUp() override { Create(false); }
  void TearDown() override { Destroy(); }

  void Create(bool headless)
  {
    // The record's destroy is what ends the object. Destroy only calls that and never deletes
    // mPlug itself.
    mPlug = new ClapTestPlug(iplug::InstanceInfo{&kDesc, &mHost.host, headless});
    mClap = mPlug->GetClapPlugin();
  }
  void Destroy()
  {
    // Tests may call Destroy before TearDown does. The null check turns the second call into a
    // no-op.
    if (mClap) mClap->destroy(mClap);
    mClap = nullptr;
    mPlug = nullptr;
  }

  // init and the main-thread callback it asks for, as a host's main loop makes it soon after.
  void Init()
  {
    ASSERT_TRUE(mClap->init(mClap));
    // init must ask for exactly one main-thread callback, and this helper then answers it as a
    // host would.
    ASSERT_EQ(mHost.callbackRequests, 1);
    mClap->on_main_thread(mClap);
  }

  // init, activate and start processing.
  void Run(double sampleRate = 48000.0, uint32_t maxFrames = 512)
  {
    Init();
    ASSERT_TRUE(mClap->activate(mClap, sampleRate, 1, maxFrames));
    ASSERT_TRUE(mClap->start_processing(mClap));
    // Activation logs parameter changes, a reset and the activation, so the log is cleared to
    // leave only what the test itself causes.
    mPlug->mLog.clear();
  }

  template <typename T> const T* Ext(const char* id)
  {
    return static_cast<const T*>(mClap->get_extension(mClap, id));
  }

  std::vector<double> Values()
  {
    std::vector<double> v;
    for (int i = 0; i < mPlug->NParams(); ++i)
      v.push_back(mPlug->GetParam(i)->Value());
    return v;
  }

  static std::vector<uint8_t> StateBytes(const std::vector<double>& values)
  {
    // Copies the raw doubles at 8 bytes each in host byte order, so five values become 40 bytes.
    std::vector<uint8_t> bytes(values.size() * 8);
    std::memcpy(bytes.data(), values.data(), bytes.size());
    return bytes;
  }

  TestHost mHost;
  ClapTestPlug* mPlug = nullptr;
  const clap_plugin* mClap = nullptr;
};
} // namespace iplug_test
