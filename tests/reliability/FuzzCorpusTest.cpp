// Replays the committed fuzz corpus and every input that once broke the plug-in through the fuzz targets'
// bodies, so a found fault stays fixed in every build, with and without sanitizers.
#include "FuzzTargets.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

namespace
{

namespace fs = std::filesystem;

struct Target
{
  const char* name;
  void (*body)(const uint8_t*, size_t);
};

void PrintTo(const Target& value, std::ostream* os)
{
  *os << value.name;
}

const Target kTargets[] = {{"state_load", qffuzz::FuzzStateLoad},
                           {"process_events", qffuzz::FuzzProcessEvents},
                           {"param_text", qffuzz::FuzzParamText},
                           {"display_scale", qffuzz::FuzzDisplayScale}};

class FuzzCorpus : public ::testing::TestWithParam<Target>
{
};

TEST_P(FuzzCorpus, EveryInputIsHandled)
{
  size_t inputs = 0;
  for (const char* folder : {"corpus", "regressions"})
  {
    const fs::path dir = fs::path(QF_FUZZ_DIR) / folder / GetParam().name;
    if (!fs::is_directory(dir)) continue;
    for (const fs::directory_entry& file : fs::directory_iterator(dir))
    {
      SCOPED_TRACE(file.path().string());
      std::ifstream in(file.path(), std::ios::binary);
      const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
      GetParam().body(bytes.data(), bytes.size());
      ++inputs;
    }
  }
  EXPECT_GT(inputs, 0u) << "no seed corpus for " << GetParam().name;
}

INSTANTIATE_TEST_SUITE_P(Fuzz, FuzzCorpus, ::testing::ValuesIn(kTargets),
                         [](const ::testing::TestParamInfo<Target>& info) { return info.param.name; });

} // namespace
