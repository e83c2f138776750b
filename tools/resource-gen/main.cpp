// Draws the editor's bitmaps, or composes a preview of the editor from them.
//   qf-resource-gen --out DIR --font-dir DIR
//   qf-resource-gen --preview OUT.png --resources DIR [--scale 1|2] [--labels 0|1] [--shape 0|1|2]
//                   [--cutoff V] [--resonance V] [--limit 0|1] [--lamp V] [--meter V]
// Knob, lamp and meter values are normalised, 0 to 1.
#include "Bitmaps.h"
#include "Composite.h"

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <map>
#include <stdexcept>
#include <string>
#include <sys/stat.h>

namespace
{

// Printed when neither --preview nor both --out and --font-dir are given.
const char* const kUsage =
    "usage: qf-resource-gen --out DIR --font-dir DIR\n"
    "       qf-resource-gen --preview OUT.png --resources DIR [--scale 1|2] [--labels 0|1] [--shape 0|1|2]\n"
    "                       [--cutoff V] [--resonance V] [--limit 0|1] [--lamp V] [--meter V]\n";

// A missing key returns fallback without any range check. An empty value, trailing characters, NaN
// (every comparison fails) or a value outside [low, high] throws; for example, "2x" for scale is
// rejected.
double Number(const std::map<std::string, std::string>& options, const std::string& key, double fallback,
              double low, double high)
{
  const auto found = options.find(key);
  if (found == options.end()) return fallback;
  char* end = nullptr;
  const double value = std::strtod(found->second.c_str(), &end);
  if (end == found->second.c_str() || *end != '\0' || !(value >= low && value <= high))
    throw std::invalid_argument("--" + key + " wants a number from " + std::to_string(low) + " to " +
                                std::to_string(high) + ", got \"" + found->second + "\"");
  return value;
}

void GenerateAll(const std::string& outDir, const std::string& fontDir)
{
  struct stat info
  {
  };
  // Fails if stat fails or the path is not a folder.
  if (stat(outDir.c_str(), &info) != 0 || !S_ISDIR(info.st_mode))
    throw std::runtime_error("no output folder " + outDir);
  qfdraw::FontSet fonts(fontDir);
  // Each layout is rendered at both scales 1 and 2 and written under the name BitmapFileName gives
  // for that scale.
  for (const qfres::BitmapLayout& layout : qfres::kAllBitmaps)
    for (int scale : {1, 2})
    {
      qfdraw::Surface image = qfres::RenderBitmap(layout, scale, fonts);
      qfdraw::WritePng(image.get(), outDir + "/" + qfres::BitmapFileName(layout, scale));
    }
}

void Preview(const std::map<std::string, std::string>& options)
{
  const auto resources = options.find("resources");
  if (resources == options.end()) throw std::invalid_argument("--preview needs --resources DIR");
  qfres::EditorState state;
  // The cast truncates, so 1.9 becomes 1.
  state.scale = static_cast<int>(Number(options, "scale", 1, 1, 2));
  // Flags are set from 0.5 upward: 0.4 is off and 0.6 is on.
  state.labels = Number(options, "labels", 0, 0, 1) >= 0.5;
  state.shape = static_cast<int>(Number(options, "shape", 0, 0, 2));
  // When the option is absent, the fallback is the value EditorState already holds.
  state.cutoff = Number(options, "cutoff", state.cutoff, 0, 1);
  state.resonance = Number(options, "resonance", state.resonance, 0, 1);
  state.limit = Number(options, "limit", 1, 0, 1) >= 0.5;
  state.lamp = Number(options, "lamp", 0, 0, 1);
  state.meter = Number(options, "meter", 0, 0, 1);
  qfdraw::Surface picture = qfres::ComposeEditor(resources->second, state);
  // at() cannot fail here, because main calls Preview only when "preview" is present.
  qfdraw::WritePng(picture.get(), options.at("preview"));
}

} // namespace

int main(int argc, char** argv)
{
  try
  {
    const std::map<std::string, std::string> options = qfdraw::ParseOptions(argc, argv);
    // --preview wins over --out when both are given.
    if (options.count("preview"))
      Preview(options);
    else if (options.count("out") && options.count("font-dir"))
      GenerateAll(options.at("out"), options.at("font-dir"));
    else
    {
      std::fputs(kUsage, stderr);
      // Exit code 2 for bad usage, 1 for a thrown error, 0 for success.
      return 2;
    }
  }
  catch (const std::exception& error)
  {
    std::fprintf(stderr, "qf-resource-gen: %s\n", error.what());
    return 1;
  }
  return 0;
}
