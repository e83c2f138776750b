// qf-clap-host: lists, renders through and makes test signals for CLAP plug-ins.
#include "ClapHost.h"
#include "EditorHost.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

using namespace qfhost;

namespace
{

// Printed on stderr after every usage error, or on its own when no command is given; --help prints
// it on stdout.
const char kUsage[] =
    "usage:\n"
    "  qf-clap-host list PLUGIN.clap\n"
    "  qf-clap-host render --plugin PLUGIN.clap --in IN.wav --out OUT.wav [--id PLUGIN_ID]\n"
    "               [--param ID_OR_NAME=TEXT ...] [--block FRAMES] [--format 16|24|32f] [--64]\n"
    "               [--audio-thread] [--verbose]\n"
    "  qf-clap-host generate --out OUT.wav [--signal saw-sweep|noise|sine|silence] [--seconds S]\n"
    "               [--rate HZ] [--channels N] [--level 0..1] [--freq HZ] [--format 16|24|32f]\n"
    "  qf-clap-host editor PLUGIN.clap [--scale S] [--seconds S] [--screenshot OUT.png] [--frame-rate]\n"
    "               [--hide EXTENSION_ID ...]\n";

// Kept apart from other errors so that main prints the usage text and returns 2 for these, and
// returns 1 for the rest.
struct UsageError : HostError
{
  using HostError::HostError;
};

// Uses strtod and requires the whole text to be consumed: "1e3" gives 1000, while "12x" or ""
// throw, as does a value strtod reports as out of range through ERANGE.
double ParseNumber(const std::string& text, const char* what)
{
  char* end = nullptr;
  errno = 0;
  const double v = std::strtod(text.c_str(), &end);
  if (text.empty() || !end || *end != '\0' || errno == ERANGE)
    throw UsageError(std::string("not a number for ") + what + ": '" + text + "'");
  return v;
}

uint32_t ParseCount(const std::string& text, const char* what)
{
  const double v = ParseNumber(text, what);
  // The range is checked before the cast, which would be undefined outside uint32_t. The round
  // trip rejects fractions such as 512.5, and NaN fails the inequality.
  if (v < 0 || v > UINT32_MAX || v != static_cast<double>(static_cast<uint32_t>(v)))
    throw UsageError(std::string("not a whole number for ") + what + ": '" + text + "'");
  return static_cast<uint32_t>(v);
}

// Options of the form --name VALUE or --flag.
class Args
{
public:
  // Holds argv from index first onward. Each lookup below removes what it matches, so whatever
  // remains for Rest is what no lookup claimed.
  Args(int argc, char** argv, int first) : mArgs(argv + first, argv + argc) {}

  // Removes only the first occurrence; a repeated flag stays behind, and Rest then reports it as
  // an unknown option.
  bool Flag(const char* name)
  {
    for (std::size_t i = 0; i < mArgs.size(); ++i)
      if (mArgs[i] == name)
      {
        mArgs.erase(mArgs.begin() + static_cast<long>(i));
        return true;
      }
    return false;
  }

  // Collects and removes every name-value pair in order. The value is taken as it is even when it
  // starts with --, so the order of lookups decides which option claims a token, as in "--id
  // --64".
  std::vector<std::string> All(const char* name)
  {
    std::vector<std::string> values;
    for (std::size_t i = 0; i < mArgs.size();)
      if (mArgs[i] == name)
      {
        if (i + 1 >= mArgs.size()) throw UsageError(std::string(name) + " needs a value");
        values.push_back(mArgs[i + 1]);
        mArgs.erase(mArgs.begin() + static_cast<long>(i), mArgs.begin() + static_cast<long>(i) + 2);
      }
      else
        ++i;
    return values;
  }

  // Built on All, so a second occurrence is an error rather than a silent override. The fallback
  // is returned when the option is absent and not required.
  std::string One(const char* name, const std::string& fallback = "", bool required = false)
  {
    const auto values = All(name);
    if (values.size() > 1) throw UsageError(std::string(name) + " given more than once");
    if (values.empty() && required) throw UsageError(std::string(name) + " is required");
    return values.empty() ? fallback : values.front();
  }

  // Must come after every lookup for the command, because any remaining token starting with -- is
  // taken as an unknown option.
  std::vector<std::string> Rest()
  {
    for (const std::string& a : mArgs)
      if (a.rfind("--", 0) == 0) throw UsageError("unknown option " + a);
    return mArgs;
  }

private:
  std::vector<std::string> mArgs;
};

// Names each set bit in table order, joined by commas. For example, stepped and automatable give
// "stepped,automatable", and no known bit gives "-".
std::string FlagNames(uint32_t flags)
{
  static const std::pair<uint32_t, const char*> names[] = {
      {CLAP_PARAM_IS_STEPPED, "stepped"},
      {CLAP_PARAM_IS_PERIODIC, "periodic"},
      {CLAP_PARAM_IS_HIDDEN, "hidden"},
      {CLAP_PARAM_IS_READONLY, "readonly"},
      {CLAP_PARAM_IS_BYPASS, "bypass"},
      {CLAP_PARAM_IS_AUTOMATABLE, "automatable"},
      {CLAP_PARAM_IS_MODULATABLE, "modulatable"},
      {CLAP_PARAM_REQUIRES_PROCESS, "requires-process"},
      {CLAP_PARAM_IS_ENUM, "enum"},
  };
  std::string text;
  for (const auto& [bit, name] : names)
    if (flags & bit) text += (text.empty() ? "" : ",") + std::string(name);
  return text.empty() ? "-" : text;
}

// printf's %s needs a non-null pointer, so descriptor strings that may be null are replaced here.
const char* Or(const char* s, const char* fallback = "(null)")
{
  return s ? s : fallback;
}

int List(Args& args)
{
  const auto rest = args.Rest();
  if (rest.size() != 1) throw UsageError("list takes one plug-in file");
  auto library = ClapLibrary::Load(rest[0]);
  const clap_version_t v = library->Entry()->clap_version;
  std::printf("file: %s\nclap version: %u.%u.%u\n", library->Path().c_str(), v.major, v.minor, v.revision);

  for (const clap_plugin_descriptor* d : library->Descriptors())
  {
    std::printf("\nplug-in %s\n", d->id);
    std::printf("  name: %s\n  vendor: %s\n  version: %s\n  description: %s\n", Or(d->name), Or(d->vendor),
                Or(d->version), Or(d->description));
    std::printf("  url: %s\n  manual url: %s\n  support url: %s\n", Or(d->url), Or(d->manual_url),
                Or(d->support_url));
    std::printf("  features:");
    for (const char* const* f = d->features; f && *f; ++f)
      std::printf(" %s", *f);
    std::printf("\n");

    // A separate instance for each descriptor, used to query parameters, ports, latency and tail.
    ClapInstance instance(library, d->id);
    const auto params = instance.Params();
    std::printf("  parameters: %zu\n", params.size());
    for (const ParamInfo& p : params)
    {
      const auto value = instance.ParamValue(p.id);
      // Text is requested only when the value is known; either unknown part prints as "?".
      const auto text = value ? instance.ValueToText(p.id, *value) : std::nullopt;
      std::printf("    %u \"%s\"%s%s: %g to %g, default %g, value %s (%s) [%s]\n", p.id, p.name.c_str(),
                  p.module.empty() ? "" : " in ", p.module.c_str(), p.minValue, p.maxValue, p.defaultValue,
                  value ? std::to_string(*value).c_str() : "?", text ? text->c_str() : "?",
                  FlagNames(p.flags).c_str());
    }
    for (bool input : {true, false})
      for (const clap_audio_port_info& port : instance.AudioPorts(input))
        std::printf("  audio %s %u \"%s\": %u channels, type %s, flags 0x%x\n", input ? "input" : "output",
                    port.id, port.name, port.channel_count, Or(port.port_type), port.flags);
    // Channel counts print as 0 for a configuration without a main port.
    for (const clap_audio_ports_config& c : instance.AudioPortsConfigs())
      std::printf("  configuration %u \"%s\": in %u x %u, out %u x %u\n", c.id, c.name, c.input_port_count,
                  c.has_main_input ? c.main_input_channel_count : 0, c.output_port_count,
                  c.has_main_output ? c.main_output_channel_count : 0);
    for (bool input : {true, false})
      for (const clap_note_port_info& port : instance.NotePorts(input))
        std::printf("  note %s %u \"%s\": dialects 0x%x, preferred 0x%x\n", input ? "input" : "output",
                    port.id, port.name, port.supported_dialects, port.preferred_dialect);
    const auto latency = instance.Latency();
    const auto tail = instance.Tail();
    // Latency and tail are optional, and an empty result prints as "(none)".
    std::printf("  latency: %s\n  tail: %s\n", latency ? std::to_string(*latency).c_str() : "(none)",
                tail ? std::to_string(*tail).c_str() : "(none)");
  }

  for (const auto* provider : PresetProvider::Descriptors(*library))
  {
    std::printf("\npreset provider %s: \"%s\" by %s\n", Or(provider->id), Or(provider->name),
                Or(provider->vendor));
    PresetProvider p(library, Or(provider->id, ""));
    // A provider that fails to initialise is reported and skipped.
    if (!p.Init())
    {
      std::printf("  init failed\n");
      continue;
    }
    if (p.Locations().empty()) std::printf("  no locations\n");
    for (const DiscoveredLocation& l : p.Locations())
    {
      std::printf("  location \"%s\" kind %u flags 0x%x%s%s\n", l.name.c_str(), l.kind, l.flags,
                  l.location ? " at " : "", l.location ? l.location->c_str() : "");
      const MetadataResult m = p.Metadata(l.kind, l.location ? l.location->c_str() : nullptr);
      for (const DiscoveredPreset& preset : m.presets)
        std::printf("    preset \"%s\" key %s\n", preset.name.c_str(),
                    preset.loadKey ? preset.loadKey->c_str() : "(none)");
      // Presets already returned are printed before the failed answer is noted.
      if (!m.answer) std::printf("    get_metadata failed\n");
    }
  }
  return 0;
}

// An explicit --format wins. Otherwise a writable input format is kept, and any other (8-bit,
// 32-bit PCM, 64-bit float) becomes 32f.
WavFormat OutputFormat(const std::string& text, WavFormat inputFormat)
{
  if (!text.empty()) return ParseWavFormat(text);
  switch (inputFormat)
  {
  case WavFormat::kPcm16:
  case WavFormat::kPcm24:
  case WavFormat::kFloat32:
    return inputFormat;
  default:
    return WavFormat::kFloat32;
  }
}

int RenderCommand(Args& args)
{
  // Every option is taken before Rest so that leftovers are caught; the WAV file and the plug-in
  // are touched only after parsing succeeds.
  const std::string pluginPath = args.One("--plugin", "", true);
  const std::string inPath = args.One("--in", "", true);
  const std::string outPath = args.One("--out", "", true);
  RenderOptions options;
  options.pluginId = args.One("--id");
  options.blockSize = ParseCount(args.One("--block", "512"), "--block");
  options.samples64 = args.Flag("--64");
  options.audioThread = args.Flag("--audio-thread");
  const bool verbose = args.Flag("--verbose");
  options.echoLog = verbose;
  const std::string format = args.One("--format");
  for (const std::string& p : args.All("--param"))
  {
    // Splits at the last '=', so a name may contain '=' but the text may not. "cutoff=800" gives
    // cutoff and 800, "=5" is rejected, and "mode=" sends empty text.
    const auto eq = p.rfind('=');
    if (eq == std::string::npos || eq == 0)
      throw UsageError("--param wants ID_OR_NAME=VALUE, got '" + p + "'");
    options.params.push_back({p.substr(0, eq), p.substr(eq + 1)});
  }
  if (!args.Rest().empty()) throw UsageError("render takes no positional arguments");

  const WavAudio input = ReadWav(inPath);
  const WavFormat outFormat = OutputFormat(format, input.format);
  RenderReport report;
  const WavAudio output = Render(ClapLibrary::Load(pluginPath), input, options, &report);
  WriteWav(outPath, output, outFormat);

  std::printf("rendered %zu frames (%zu blocks of up to %u, %s samples) through \"%s\"%s%s\n", report.frames,
              report.blocks, options.blockSize, options.samples64 ? "64-bit" : "32-bit",
              report.pluginName.c_str(), report.layout.empty() ? "" : ", layout ", report.layout.c_str());
  std::printf("channels: %zu in the file, %u plug-in input, %u plug-in output\n", input.channels.size(),
              report.inputChannels, report.outputChannels);
  std::printf("peak in %.6f, peak out %.6f, output events %zu\n", report.inputPeak, report.outputPeak,
              report.outputEvents);
  std::printf("wrote %s (%s)\n", outPath.c_str(), WavFormatName(outFormat));
  // The output file is already written at this point; non-finite samples only change the exit
  // status to 1.
  if (report.nonFiniteSamples)
  {
    std::fprintf(stderr, "error: the plug-in produced %zu non-finite samples\n", report.nonFiniteSamples);
    return 1;
  }
  return 0;
}

int Generate(Args& args)
{
  SignalSettings settings;
  const std::string outPath = args.One("--out", "", true);
  // Defaults match SignalSettings. The range checks happen in GenerateSignal, which also rejects a
  // NaN passed through by ParseNumber.
  settings.kind = args.One("--signal", settings.kind);
  settings.seconds = ParseNumber(args.One("--seconds", "5"), "--seconds");
  settings.sampleRate = ParseCount(args.One("--rate", "48000"), "--rate");
  settings.channels = ParseCount(args.One("--channels", "2"), "--channels");
  settings.level = ParseNumber(args.One("--level", "0.5"), "--level");
  settings.frequency = ParseNumber(args.One("--freq", "1000"), "--freq");
  // EncodeWav never reads audio.format, so only this argument decides the sample format on disk.
  const WavFormat format = ParseWavFormat(args.One("--format", "24"));
  if (!args.Rest().empty()) throw UsageError("generate takes no positional arguments");
  const WavAudio audio = GenerateSignal(settings);
  WriteWav(outPath, audio, format);
  std::printf("wrote %s: %s, %zu frames, %u Hz, %u channels (%s)\n", outPath.c_str(), settings.kind.c_str(),
              audio.Frames(), settings.sampleRate, settings.channels, WavFormatName(format));
  return 0;
}

} // namespace

// The editor's frames per second as the X server saw them, with the gaps between frames.
void PrintFrameRate(const std::vector<uint32_t>& times)
{
  // A rate needs at least one gap between two frames.
  if (times.size() < 2)
  {
    std::printf("frames: %zu, too few for a rate\n", times.size());
    return;
  }
  std::vector<uint32_t> gaps;
  // Unsigned subtraction gives the right gap even if the millisecond counter wraps between two
  // frames.
  for (std::size_t i = 1; i < times.size(); ++i)
    gaps.push_back(times[i] - times[i - 1]);
  // Times are in milliseconds. For example, 0, 16, 33 and 50 give gaps of 16, 17 and 17, a span of
  // 0.05 s, and 3 / 0.05 = 60 frames per second.
  const double span = (times.back() - times.front()) / 1000.0;
  std::sort(gaps.begin(), gaps.end());
  // gaps[size/2] is the upper of the two middle values when the count is even.
  std::printf("frames: %zu in %.3f s: %.2f per second; gaps %u to %u ms, median %u ms\n", times.size(), span,
              (times.size() - 1) / span, gaps.front(), gaps.back(), gaps[gaps.size() / 2]);
}

// Opens the plug-in's editor in a window of this host and runs the host's main loop, with a quiet noise
// playing through the plug-in so that its meters move. With --frame-rate it counts the editor's frames
// from the X server's damage reports; --hide denies the plug-in a host extension.
int Editor(Args& args)
{
  const double scale = ParseNumber(args.One("--scale", "0"), "--scale");
  const double seconds = ParseNumber(args.One("--seconds", "3600"), "--seconds");
  const std::string screenshot = args.One("--screenshot");
  const bool frameRate = args.Flag("--frame-rate");
  InstanceOptions instanceOptions;
  instanceOptions.hiddenExtensions = args.All("--hide");
  const auto rest = args.Rest();
  // Only the plug-in file may remain as a positional argument.
  if (rest.size() != 1) throw UsageError("editor needs one plug-in file");

  auto library = ClapLibrary::Load(rest[0]);
  ClapInstance instance(library, "", instanceOptions);
  constexpr uint32_t kFrames = 480;
  // 480 frames per block is 10 ms at 48000 Hz, and every Process call below uses that full block.
  if (!instance.Activate(48000.0, 1, kFrames)) throw HostError("the plug-in refused to activate");
  EditorHost host(instance);
  EditorOptions options;
  options.hostScale = scale;
  if (!host.Open(options)) throw HostError("the plug-in has no editor this host can show");

  // Frame counting is switched on before the loop so that frames drawn during it can be recorded.
  if (frameRate && !host.CountFrames()) throw HostError("the X server cannot report the editor's drawing");

  // Two 32-bit channels in and out, reused for every block.
  AudioPortBuffer in(2, kFrames, SampleSize::k32);
  AudioPortBuffer out(2, kFrames, SampleSize::k32);
  uint64_t seed = 1;
  const auto start = std::chrono::steady_clock::now();
  // Each pass renders one block and then lets the editor host handle its events. The loop ends on
  // elapsed wall-clock time, not on a block count.
  while (std::chrono::steady_clock::now() - start < std::chrono::duration<double>(seconds))
  {
    for (uint32_t c = 0; c < 2; ++c)
      for (uint32_t i = 0; i < kFrames; ++i)
      {
        // A 64-bit linear congruential step. The top 53 bits scaled by 2/2^53 give [0, 2), so the
        // noise lies in [-0.25, 0.25).
        seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
        in.Set(c, i, 0.25 * (static_cast<double>(seed >> 11) * (2.0 / 9007199254740992.0) - 1.0));
      }
    instance.Process(kFrames, in, out);
    host.Pump(10);
  }
  // The frame times and the screenshot are taken after the loop, while the editor is still open.
  if (frameRate) PrintFrameRate(host.FrameTimes());
  if (!screenshot.empty() && !host.SaveScreenshot(screenshot)) throw HostError("cannot write " + screenshot);
  return 0;
}

int main(int argc, char** argv)
{
  // With no command, usage goes to stderr with status 2; an explicit help request prints it to
  // stdout with status 0.
  if (argc < 2 || std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)
  {
    std::fputs(kUsage, argc < 2 ? stderr : stdout);
    return argc < 2 ? 2 : 0;
  }
  const std::string command = argv[1];
  // Options start after the command word.
  Args args(argc, argv, 2);
  try
  {
    if (command == "list") return List(args);
    if (command == "render") return RenderCommand(args);
    if (command == "generate") return Generate(args);
    if (command == "editor") return Editor(args);
    // An unknown command takes the usage-error path.
    throw UsageError("unknown command '" + command + "'");
  }
  catch (const UsageError& e)
  {
    std::fprintf(stderr, "qf-clap-host: %s\n%s", e.what(), kUsage);
    return 2;
  }
  catch (const std::exception& e)
  {
    std::fprintf(stderr, "qf-clap-host: error: %s\n", e.what());
    return 1;
  }
}
