// The host thread's SSE control word (MXCSR) across the audio calls of the built bundle: whatever the host
// had set before process, params flush or reset is what it reads afterwards, bit for bit, while inside the
// calls subnormal numbers are flushed.
#include "BundleSupport.h"

#include <cmath>
#include <functional>
#include <xmmintrin.h>

namespace
{

using namespace qfhost;
using namespace qfrel;

constexpr uint32_t kFrames = 256;
constexpr uint32_t kFlushBits = 0x8040; // flush to zero, denormals are zero

// Control words a host thread may hold when it calls the plug-in.
struct HostWord
{
  const char* name;
  uint32_t word;
};

const HostWord kHostWords[] = {
    {"default", 0x1F80},
    {"flushing already", 0x1F80 | kFlushBits},
    {"round toward zero", 0x7F80},
    {"round down, sticky flags raised", 0x3F80 | 0x3F},
    {"denormals are zero alone", 0x1FC0},
};

// Sets the word, makes the one call, reads the word back at once, then gives the test its own word again.
uint32_t WordAfter(uint32_t word, const std::function<void()>& call)
{
  const uint32_t testWord = _mm_getcsr();
  _mm_setcsr(word);
  call();
  const uint32_t after = _mm_getcsr();
  _mm_setcsr(testWord);
  return after;
}

constexpr clap_id kResonance = 3;

// A 32-bit output sample is read back as a double, which holds it exactly: classify it as the float it is.
bool AnySubnormal(const Block& block, SampleSize size)
{
  for (double y : block.Output())
  {
    const int kind = size == SampleSize::k64 ? std::fpclassify(y) : std::fpclassify(static_cast<float>(y));
    if (kind == FP_SUBNORMAL) return true;
  }
  return false;
}

TEST_F(BundleTest, AudioCallsGiveTheHostBackItsControlWord)
{
  for (SampleSize size : {SampleSize::k64, SampleSize::k32})
  {
    RawPlugin plugin(*mLibrary);
    const clap_plugin* p = plugin.Get();
    ASSERT_TRUE(p->activate(p, 48000.0, 1, kFrames));
    ASSERT_TRUE(p->start_processing(p));
    const auto* params = plugin.Ext<clap_plugin_params>(CLAP_EXT_PARAMS);
    ASSERT_NE(params, nullptr);

    // Subnormal input on both channels: without flushing the output would be subnormal too.
    Block block(2, kFrames, size);
    block.in.Fill(size == SampleSize::k64 ? 1e-310 : 1e-40);
    InputEventList flushEvents;
    flushEvents.AddParamValue(0, kResonance, 0.6);
    OutputEventList flushOut;

    for (const HostWord& host : kHostWords)
    {
      SCOPED_TRACE(::testing::Message() << host.name << (size == SampleSize::k64 ? ", 64-bit" : ", 32-bit"));
      clap_process_status status = CLAP_PROCESS_ERROR;
      EXPECT_EQ(WordAfter(host.word, [&] { status = block.Run(p); }), host.word) << "process";
      EXPECT_EQ(status, CLAP_PROCESS_CONTINUE);
      EXPECT_FALSE(AnySubnormal(block, size)) << "process ran without flushing";
      EXPECT_EQ(WordAfter(host.word, [&] { params->flush(p, flushEvents.List(), flushOut.List()); }),
                host.word)
          << "params flush";
      EXPECT_EQ(WordAfter(host.word, [&] { p->reset(p); }), host.word) << "reset";
    }

    // A process call the plug-in refuses leaves the word alone too.
    p->stop_processing(p);
    EXPECT_EQ(WordAfter(0x1F80, [&] { EXPECT_EQ(block.Run(p), CLAP_PROCESS_ERROR); }), 0x1F80u);
    p->deactivate(p);
  }
}

} // namespace
