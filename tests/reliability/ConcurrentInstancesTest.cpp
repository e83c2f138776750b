// Several instances of the bundle at different sample rates, each on its own audio thread at the same time:
// every one sounds exactly as it does alone, so instances share no state.
#include "BundleSupport.h"

#include <thread>

namespace
{

using namespace qfhost;
using namespace qfrel;

// Per-instance settings: the sample rate, the block length, the starting value for parameter 1,
// and the first cutoff controller value.
struct InstanceSetup
{
  double rate;
  uint32_t frames;
  int shape;
  uint8_t cutoffCc;
};

// The block lengths include 333, which is not a power of two, and the controller values include
// both ends of the MIDI range, 0 and 127.
const InstanceSetup kSetups[] = {
    {44100.0, 512, 0, 20}, {96000.0, 64, 1, 90}, {22050.0, 333, 2, 127}, {192000.0, 1024, 1, 0}};

// Each call builds its own instance, buffers and events, so concurrent calls share only the loaded
// library. It returns an empty vector if activation or any block fails.
std::vector<double> Render(const std::shared_ptr<ClapLibrary>& library, const InstanceSetup& s, int blocks)
{
  ClapInstance instance(library);
  if (!instance.Activate(s.rate, 1, s.frames)) return {};
  AudioPortBuffer in(2, s.frames, SampleSize::k64);
  AudioPortBuffer out(2, s.frames, SampleSize::k64);
  InputEventList events;
  std::vector<double> all;
  for (int b = 0; b < blocks; ++b)
  {
    events.Clear();
    // Every eighth block sets parameter 1 to (shape + b / 8) % 3. For example, shape 2 gives 2 at
    // block 0, 0 at block 8 and 1 at block 16.
    if (b % 8 == 0) events.AddParamValue(0, 1, (s.shape + b / 8) % 3);
    // The event frame walks through the block, and the value steps by 5 per block modulo 128, so a
    // base of 127 gives 4 at block 1.
    events.AddMidi(b % s.frames, 0, 0xB0, 74, static_cast<uint8_t>((s.cutoffCc + 5 * b) % 128));
    events.AddMidi(0, 0, 0xB2, 71, static_cast<uint8_t>((3 * b) % 128));
    for (uint32_t c = 0; c < 2; ++c)
      for (uint32_t i = 0; i < s.frames; ++i)
        in.Set(c, i, TestSignal(c, static_cast<uint64_t>(b) * s.frames + i));
    if (instance.Process(s.frames, in, out, &events) != CLAP_PROCESS_CONTINUE) return {};
    for (uint32_t c = 0; c < 2; ++c)
      for (uint32_t i = 0; i < s.frames; ++i)
        all.push_back(out.Get(c, i));
  }
  return all;
}

TEST(Threading, InstancesAtDifferentRatesProcessAlongside)
{
  auto library = ClapLibrary::Load(BundlePath());
  constexpr int kBlocks = 120;
  std::vector<std::vector<double>> alone;
  for (const InstanceSetup& s : kSetups)
    alone.push_back(Render(library, s, kBlocks));

  // Sized before any thread starts, so each thread writes only its own slot and the vector never
  // reallocates.
  std::vector<std::vector<double>> together(std::size(kSetups));
  std::vector<std::thread> threads;
  for (size_t i = 0; i < std::size(kSetups); ++i)
    threads.emplace_back([&, i] { together[i] = Render(library, kSetups[i], kBlocks); });
  for (std::thread& t : threads)
    t.join();

  for (size_t i = 0; i < std::size(kSetups); ++i)
  {
    SCOPED_TRACE(::testing::Message() << kSetups[i].rate << " Hz");
    // Only the solo run is checked for emptiness; the size check that follows then catches a
    // failed concurrent run.
    ASSERT_FALSE(alone[i].empty());
    ASSERT_EQ(together[i].size(), alone[i].size());
    // Exact equality with no tolerance: any state shared between instances would shift samples.
    for (size_t k = 0; k < alone[i].size(); ++k)
      ASSERT_EQ(together[i][k], alone[i][k]) << "sample " << k;
  }
}

} // namespace
