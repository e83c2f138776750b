/*
 * Runs a whole input file through a plug-in offline. It creates an instance, selects an
 * audio-ports configuration that matches the file's channel count, and gives every port its own
 * buffer. Parameter settings are turned into events that are delivered only with the first block.
 * The plug-in is then activated and started, and each block's main output is copied into the
 * result before processing is stopped and the instance deactivated. The report gets peaks and
 * counts, and every refusal or failure throws HostError.
 */
#include "Render.h"

#include "ClapInstance.h"
#include "HostError.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace qfhost
{

namespace
{

// The whole text must be consumed and give a finite value: "0.5" passes, while "0.5dB", "inf" and
// "" are rejected.
std::optional<double> ParsePlainNumber(const std::string& text)
{
  char* end = nullptr;
  const double v = std::strtod(text.c_str(), &end);
  if (text.empty() || end != text.c_str() + text.size() || !std::isfinite(v)) return std::nullopt;
  return v;
}

ParamInfo ResolveParam(const ClapInstance& instance, const std::string& key)
{
  char* end = nullptr;
  // errno is reset because strtoul sets it only on overflow; the UINT32_MAX check matters where
  // unsigned long is wider than clap_id.
  errno = 0;
  const unsigned long id = std::strtoul(key.c_str(), &end, 10);
  if (!key.empty() && end && *end == '\0' && errno == 0 && id <= UINT32_MAX)
    if (auto p = instance.FindParam(static_cast<clap_id>(id))) return *p;
  // A number that is not a parameter id falls through to the lookup by name.
  if (auto p = instance.FindParam(key)) return *p;
  throw HostError("the plug-in has no parameter '" + key + "'");
}

// Picks the configuration whose main ports carry the file's channel count.
std::string ChooseLayout(ClapInstance& instance, uint32_t channels)
{
  for (const clap_audio_ports_config& config : instance.AudioPortsConfigs())
    if (config.has_main_input && config.main_input_channel_count == channels && config.has_main_output)
    {
      if (!instance.SelectAudioPortsConfig(config.id))
        throw HostError("the plug-in refused its own audio-ports configuration " + std::to_string(config.id));
      // The name is bounded with strnlen because the fixed-size name array need not be terminated.
      return std::string(config.name, strnlen(config.name, sizeof config.name));
    }
  // When no configuration matches, none is selected and an empty layout name is reported.
  return "";
}

} // namespace

WavAudio Render(std::shared_ptr<ClapLibrary> library, const WavAudio& input, const RenderOptions& options,
                RenderReport* report)
{
  if (options.blockSize < 1 || options.blockSize > 65536) throw HostError("block size must be 1 to 65536");
  if (input.channels.empty()) throw HostError("the input has no channels");

  InstanceOptions instanceOptions;
  instanceOptions.audioThread = options.audioThread;
  instanceOptions.echoLog = options.echoLog;
  ClapInstance instance(std::move(library), options.pluginId, instanceOptions);

  RenderReport local;
  // Clears any earlier content of the caller's report.
  RenderReport& r = report ? *report : local;
  r = RenderReport{};
  r.pluginName =
      instance.Plugin()->desc && instance.Plugin()->desc->name ? instance.Plugin()->desc->name : "";
  const uint32_t fileChannels = static_cast<uint32_t>(input.channels.size());
  r.layout = ChooseLayout(instance, fileChannels);

  const auto inPorts = instance.AudioPorts(true);
  const auto outPorts = instance.AudioPorts(false);
  if (outPorts.empty()) throw HostError("the plug-in has no audio output");
  // Only the main input is compared with the file; a wider input is allowed because the source is
  // padded below.
  if (!inPorts.empty() && inPorts[0].channel_count < fileChannels)
    throw HostError("the plug-in's main input takes " + std::to_string(inPorts[0].channel_count) +
                    " channels, the file has " + std::to_string(fileChannels));

  const SampleSize size = options.samples64 ? SampleSize::k64 : SampleSize::k32;
  std::vector<std::unique_ptr<AudioPortBuffer>> inBuffers;
  std::vector<std::unique_ptr<AudioPortBuffer>> outBuffers;
  std::vector<AudioPortBuffer*> ins;
  std::vector<AudioPortBuffer*> outs;
  for (const auto& port : inPorts)
  {
    inBuffers.push_back(std::make_unique<AudioPortBuffer>(port.channel_count, options.blockSize, size));
    ins.push_back(inBuffers.back().get());
  }
  for (const auto& port : outPorts)
  {
    outBuffers.push_back(std::make_unique<AudioPortBuffer>(port.channel_count, options.blockSize, size));
    outs.push_back(outBuffers.back().get());
  }
  r.inputChannels = inPorts.empty() ? 0 : inPorts[0].channel_count;
  r.outputChannels = outPorts[0].channel_count;

  // A mono file feeds every channel of a wider main input.
  std::vector<std::vector<double>> source = input.channels;
  // Each missing channel is a copy of channel 0, so a stereo file on a 4-channel input gives L, R,
  // L, L.
  while (source.size() < r.inputChannels)
    source.push_back(input.channels[0]);

  InputEventList firstEvents;
  for (const ParamSetting& setting : options.params)
  {
    const ParamInfo info = ResolveParam(instance, setting.param);
    // The plug-in reads the text in its own units; a plain number it does not read is taken as a CLAP value.
    std::optional<double> value = instance.TextToValue(info.id, setting.text);
    if (!value) value = ParsePlainNumber(setting.text);
    if (!value)
      throw HostError("the plug-in does not read '" + setting.text + "' as a value of '" + info.name + "'");
    // The negated form also rejects a NaN that TextToValue may give.
    if (!(*value >= info.minValue && *value <= info.maxValue))
      throw HostError("value " + std::to_string(*value) + " for '" + info.name + "' is outside " +
                      std::to_string(info.minValue) + " to " + std::to_string(info.maxValue));
    // Every setting takes effect at frame 0 of the first block.
    firstEvents.AddParamValue(0, info.id, *value, info.cookie);
  }
  InputEventList noEvents;
  OutputEventList outEvents;

  // A minimum frame count of 1 allows the short last block: 1000 frames with a block size of 256
  // go as 256, 256, 256, 232.
  if (!instance.Activate(input.sampleRate, 1, options.blockSize))
    throw HostError("the plug-in refused to activate at " + std::to_string(input.sampleRate) + " Hz");
  if (!instance.StartProcessing()) throw HostError("the plug-in refused to start processing");

  WavAudio output;
  output.sampleRate = input.sampleRate;
  output.format = input.format;
  output.channels.assign(r.outputChannels, std::vector<double>(input.Frames(), 0.0));
  const std::size_t frames = input.Frames();
  for (std::size_t at = 0; at < frames; at += options.blockSize)
  {
    const uint32_t n = static_cast<uint32_t>(std::min<std::size_t>(options.blockSize, frames - at));
    // Only the main input receives file audio.
    if (!ins.empty()) ins[0]->Load(source, at, n);
    for (AudioPortBuffer* out : outs)
      out->Fill(0.0);
    outEvents.Clear();
    const clap_process_status status =
        instance.Process(n, ins, outs, r.blocks == 0 ? &firstEvents : &noEvents, &outEvents);
    if (status == CLAP_PROCESS_ERROR) throw HostError("process failed at frame " + std::to_string(at));
    // Only the main output port is copied into the result.
    outs[0]->Store(output.channels, at, n);
    r.outputEvents += outEvents.Size();
    ++r.blocks;
  }
  // Processing is stopped before deactivating.
  instance.StopProcessing();
  instance.Deactivate();

  r.frames = frames;
  for (const auto& channel : input.channels)
    for (double x : channel)
      r.inputPeak = std::max(r.inputPeak, std::fabs(x));
  for (const auto& channel : output.channels)
    for (double x : channel)
    {
      // Non-finite samples are counted and left out of the output peak.
      if (!std::isfinite(x))
        ++r.nonFiniteSamples;
      else
        r.outputPeak = std::max(r.outputPeak, std::fabs(x));
    }
  return output;
}

} // namespace qfhost
