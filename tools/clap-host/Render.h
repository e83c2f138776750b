// Renders audio through a plug-in the way an offline bounce in a DAW does.
#pragma once

#include "ClapLibrary.h"
#include "Wav.h"

#include <memory>
#include <string>
#include <vector>

namespace qfhost
{

struct ParamSetting
{
  std::string param; // a decimal id or the exact parameter name
  std::string
      text; // the value as the plug-in displays it ("800", "on", "band pass wide"), read by the plug-in
};

struct RenderOptions
{
  std::string pluginId; // empty: the first plug-in
  uint32_t blockSize = 512;
  bool samples64 = false;
  bool audioThread = false;
  bool echoLog = false;
  std::vector<ParamSetting> params; // sent as events at the first sample
};

struct RenderReport
{
  std::string pluginName;
  std::string layout; // the audio-ports configuration chosen, if the plug-in offers configurations
  uint32_t inputChannels = 0;
  uint32_t outputChannels = 0;
  std::size_t frames = 0;
  std::size_t blocks = 0;
  std::size_t outputEvents = 0;
  double inputPeak = 0.0;
  double outputPeak = 0.0;
  std::size_t nonFiniteSamples = 0;
};

// Throws HostError on any failure of the plug-in or a setting it cannot take.
WavAudio Render(std::shared_ptr<ClapLibrary> library, const WavAudio& input, const RenderOptions& options,
                RenderReport* report = nullptr);

} // namespace qfhost
