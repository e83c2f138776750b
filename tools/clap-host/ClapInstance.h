// One plug-in instance driven the way a DAW drives it: create with a host record, init, activate,
// start processing, process blocks, stop, deactivate, destroy. Calls the interface reserves for the
// audio thread run on the instance's audio thread when one is asked for, else on the calling thread
// marked as audio for the duration of the call.
#pragma once

#include "AudioBuffers.h"
#include "ClapLibrary.h"
#include "EventLists.h"
#include "HostContext.h"
#include "MemoryStreams.h"

#include "clap/all.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace qfhost
{

class AudioThread;

struct InstanceOptions
{
  bool audioThread = false;                  // run audio-thread calls on a thread of their own
  bool echoLog = false;                      // print the plug-in's log messages to stderr
  std::vector<std::string> hiddenExtensions; // host extensions to deny
  bool init = true;                          // call plugin->init right after creation
  bool refuseRegistrationInInit = false;     // refuse register_timer and register_fd while init runs
  bool refuseRegistrations = false;          // refuse every register_timer and register_fd
};

struct ParamInfo
{
  clap_id id = CLAP_INVALID_ID;
  clap_param_info_flags flags = 0;
  void* cookie = nullptr;
  std::string name;
  std::string module;
  double minValue = 0.0;
  double maxValue = 0.0;
  double defaultValue = 0.0;
};

class ClapInstance
{
public:
  // Creates the plug-in with this id (the first one for an empty id) and, unless told otherwise, inits
  // it. Throws HostError on failure.
  ClapInstance(std::shared_ptr<ClapLibrary> library, const std::string& pluginId = "",
               InstanceOptions options = {});
  // Stops processing, deactivates and destroys as needed.
  ~ClapInstance();
  // The same before the host goes, so that tests can look at what the plug-in left registered with it.
  // Nothing but Host() may be used afterwards.
  void Destroy();
  ClapInstance(const ClapInstance&) = delete;
  ClapInstance& operator=(const ClapInstance&) = delete;

  const clap_plugin* Plugin() const { return mPlugin; }
  HostContext& Host() { return *mHost; }
  ClapLibrary& Library() { return *mLibrary; }

  const void* Extension(const char* id) const;
  template <class T> const T* Extension(const char* id) const { return static_cast<const T*>(Extension(id)); }

  // Lifecycle. Each throws HostError when called in the wrong state; the plug-in's own answer is returned.
  void Init();
  bool Activate(double sampleRate, uint32_t minFrames, uint32_t maxFrames);
  void Deactivate();
  bool StartProcessing();
  void StopProcessing();
  void Reset();
  bool IsActive() const { return mActive; }
  bool IsProcessing() const { return mProcessing; }
  double SampleRate() const { return mSampleRate; }
  uint32_t MaxFrames() const { return mMaxFrames; }

  // One block. Starts processing first when needed. Throws HostError when the instance is not active,
  // frames exceed the activated maximum or a buffer is shorter than frames. Null event lists are
  // replaced by empty ones, as hosts never pass null.
  clap_process_status Process(uint32_t frames, const std::vector<AudioPortBuffer*>& inputs,
                              const std::vector<AudioPortBuffer*>& outputs,
                              const InputEventList* in = nullptr, OutputEventList* out = nullptr,
                              const clap_event_transport* transport = nullptr);
  clap_process_status Process(uint32_t frames, AudioPortBuffer& input, AudioPortBuffer& output,
                              const InputEventList* in = nullptr, OutputEventList* out = nullptr);
  // Input and output records share the same channel memory, as hosts may do.
  clap_process_status ProcessInPlace(uint32_t frames, AudioPortBuffer& io, const InputEventList* in = nullptr,
                                     OutputEventList* out = nullptr);
  // Hands the record over unchecked (on the audio role), for tests of a plug-in's own checks.
  clap_process_status ProcessRaw(const clap_process& process);

  // Parameters.
  std::vector<ParamInfo> Params() const;
  std::optional<ParamInfo> FindParam(clap_id id) const;
  std::optional<ParamInfo> FindParam(const std::string& name) const;
  std::optional<double> ParamValue(clap_id id) const;
  std::optional<std::string> ValueToText(clap_id id, double value, uint32_t capacity = 256) const;
  std::optional<double> TextToValue(clap_id id, const std::string& text) const;
  // On the audio role while active, on the main thread otherwise. Throws while processing.
  void FlushParams(const InputEventList& in, OutputEventList& out);

  // State. SaveState answers null when the plug-in's save fails; LoadState answers the plug-in's answer.
  std::optional<std::vector<uint8_t>> SaveState(StreamLimits limits = {});
  bool SaveState(MemoryOStream& stream);
  bool LoadState(const std::vector<uint8_t>& data, StreamLimits limits = {});
  bool LoadState(MemoryIStream& stream);

  // Ports, latency, tail.
  std::vector<clap_audio_port_info> AudioPorts(bool input) const;
  std::vector<clap_note_port_info> NotePorts(bool input) const;
  std::vector<clap_audio_ports_config> AudioPortsConfigs() const;
  bool SelectAudioPortsConfig(clap_id id);
  std::optional<uint32_t> Latency() const;
  std::optional<uint32_t> Tail() const;

  // Preset loading through the preset-load extension; throws when the plug-in has none.
  bool LoadPreset(uint32_t locationKind, const char* location, const char* loadKey);

  // Main-thread duties of a host's event loop.
  void RunMainThreadCallbacks() { mHost->RunPendingCallback(); }
  void TickTimers() { mHost->TickTimers(); }

private:
  void OnAudio(const std::function<void()>& task);
  const clap_plugin_params* ParamsExt() const;
  void CheckBuffer(const AudioPortBuffer& buffer, uint32_t frames, const char* side) const;

  std::shared_ptr<ClapLibrary> mLibrary;
  std::unique_ptr<HostContext> mHost;
  std::unique_ptr<AudioThread> mAudioThread;
  const clap_plugin* mPlugin = nullptr;
  bool mInitialized = false;
  bool mActive = false;
  bool mProcessing = false;
  double mSampleRate = 0.0;
  uint32_t mMaxFrames = 0;
  int64_t mSteadyTime = 0;
};

} // namespace qfhost
