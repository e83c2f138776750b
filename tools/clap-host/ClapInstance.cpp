/*
 * Wraps one plug-in instance created from a loaded library and attached to its own HostContext.
 * The constructor applies the host options, creates the plug-in through the factory and refuses a
 * record with null functions; calls must then follow init, activate, start processing, process,
 * stop processing, deactivate, with mInitialized, mActive and mProcessing enforcing that order by
 * throwing HostError. Audio-thread calls go through OnAudio, to a dedicated AudioThread when the
 * options ask for one or else inline under the host's audio role. Extension queries return empty
 * results when an extension is absent and throw when it is present but incomplete.
 */
#include "ClapInstance.h"

#include "AudioThread.h"
#include "HostError.h"

#include <cstring>

namespace qfhost
{

namespace
{

// strnlen stops at capacity, so a fixed-size name field that fills its array without a terminator
// is not read past its end.
std::string Bounded(const char* text, std::size_t capacity)
{
  return std::string(text, strnlen(text, capacity));
}

} // namespace

ClapInstance::ClapInstance(std::shared_ptr<ClapLibrary> library, const std::string& pluginId,
                           InstanceOptions options)
    : mLibrary(std::move(library)), mHost(std::make_unique<HostContext>())
{
  if (!mLibrary) throw HostError("no plug-in library");
  // The options go to the host before create_plugin, so the host record already carries them when
  // the plug-in receives it.
  mHost->SetEchoLog(options.echoLog);
  mHost->SetRefuseRegistrationInInit(options.refuseRegistrationInInit);
  mHost->SetRefuseRegistrations(options.refuseRegistrations);
  for (const std::string& id : options.hiddenExtensions)
    mHost->HideExtension(id);
  if (options.audioThread)
  {
    mAudioThread = std::make_unique<AudioThread>();
    mHost->SetAudioThread(mAudioThread->Id());
  }

  const clap_plugin_descriptor* desc = mLibrary->FindDescriptor(pluginId);
  const clap_plugin_factory* factory = mLibrary->PluginFactory();
  mPlugin = factory->create_plugin(factory, mHost->Record(), desc->id);
  if (!mPlugin) throw HostError(std::string("create_plugin failed for ") + desc->id);
  // Every function the wrapper calls directly is checked once here, so later calls need no null
  // tests.
  if (!mPlugin->init || !mPlugin->destroy || !mPlugin->activate || !mPlugin->deactivate ||
      !mPlugin->start_processing || !mPlugin->stop_processing || !mPlugin->reset || !mPlugin->process ||
      !mPlugin->get_extension || !mPlugin->on_main_thread)
  {
    const std::string id = desc->id;
    // A rejected instance is still released through its own destroy when it has one.
    if (mPlugin->destroy) mPlugin->destroy(mPlugin);
    mPlugin = nullptr;
    throw HostError("plug-in " + id + " has a null function in its clap_plugin record");
  }
  mHost->AttachPlugin(mPlugin);
  if (options.init) Init();
}

ClapInstance::~ClapInstance()
{
  Destroy();
}

void ClapInstance::Destroy()
{
  if (!mPlugin) return;
  try
  {
    // Processing is stopped before deactivating. Exceptions are swallowed because Destroy also
    // runs from the destructor, and the plug-in must be destroyed regardless.
    if (mProcessing) StopProcessing();
    if (mActive) Deactivate();
  }
  catch (...)
  {
  }
  // The host is detached before destroy, so it holds no pointer to the freed plug-in.
  mHost->AttachPlugin(nullptr);
  mPlugin->destroy(mPlugin);
  mPlugin = nullptr;
}

void ClapInstance::Init()
{
  if (mInitialized) throw HostError("plug-in already initialised");
  // The flag is set only for the duration of init, so the host can apply the registration options
  // that depend on it.
  mHost->SetPluginInInit(true);
  const bool initialised = mPlugin->init(mPlugin);
  mHost->SetPluginInInit(false);
  if (!initialised)
  {
    // The id is copied before destroy, since the descriptor belongs to the plug-in.
    const std::string id = mPlugin->desc && mPlugin->desc->id ? mPlugin->desc->id : "(no id)";
    mHost->AttachPlugin(nullptr);
    mPlugin->destroy(mPlugin);
    mPlugin = nullptr;
    throw HostError("plugin->init failed for " + id);
  }
  mInitialized = true;
}

const void* ClapInstance::Extension(const char* id) const
{
  return mPlugin ? mPlugin->get_extension(mPlugin, id) : nullptr;
}

void ClapInstance::OnAudio(const std::function<void()>& task)
{
  if (mAudioThread)
  {
    mAudioThread->Run(task);
    return;
  }
  // Without a dedicated thread, the scope marks the calling thread as the audio thread until the
  // task returns.
  HostContext::AudioRoleScope audio(*mHost);
  task();
}

bool ClapInstance::Activate(double sampleRate, uint32_t minFrames, uint32_t maxFrames)
{
  if (!mInitialized) throw HostError("activate before init");
  if (mActive) throw HostError("activate while already active");
  // The negated comparison also rejects a NaN sample rate; maxFrames may equal minFrames.
  if (!(sampleRate > 0.0) || minFrames < 1 || maxFrames < minFrames)
    throw HostError("activate with an invalid sample rate or frame range");
  // If the plug-in refuses, all state stays as it was and the caller gets false.
  if (!mPlugin->activate(mPlugin, sampleRate, minFrames, maxFrames)) return false;
  mActive = true;
  mSampleRate = sampleRate;
  mMaxFrames = maxFrames;
  // Each activation starts the steady time again at 0.
  mSteadyTime = 0;
  return true;
}

void ClapInstance::Deactivate()
{
  if (!mActive) throw HostError("deactivate while not active");
  if (mProcessing) StopProcessing();
  mPlugin->deactivate(mPlugin);
  mActive = false;
}

bool ClapInstance::StartProcessing()
{
  if (!mActive) throw HostError("start_processing while not active");
  if (mProcessing) throw HostError("start_processing while already processing");
  bool ok = false;
  OnAudio([&] { ok = mPlugin->start_processing(mPlugin); });
  // Processing counts as started only if the plug-in agreed.
  mProcessing = ok;
  return ok;
}

void ClapInstance::StopProcessing()
{
  if (!mProcessing) throw HostError("stop_processing while not processing");
  OnAudio([&] { mPlugin->stop_processing(mPlugin); });
  mProcessing = false;
}

void ClapInstance::Reset()
{
  if (!mActive) throw HostError("reset while not active");
  OnAudio([&] { mPlugin->reset(mPlugin); });
}

void ClapInstance::CheckBuffer(const AudioPortBuffer& buffer, uint32_t frames, const char* side) const
{
  // A buffer longer than the block is fine; only a shorter one is refused.
  if (buffer.Frames() < frames)
    throw HostError(std::string(side) + " buffer holds " + std::to_string(buffer.Frames()) + " frames, " +
                    std::to_string(frames) + " asked for");
}

clap_process_status ClapInstance::Process(uint32_t frames, const std::vector<AudioPortBuffer*>& inputs,
                                          const std::vector<AudioPortBuffer*>& outputs,
                                          const InputEventList* in, OutputEventList* out,
                                          const clap_event_transport* transport)
{
  if (!mActive) throw HostError("process while not active");
  if (frames > mMaxFrames)
    throw HostError("block of " + std::to_string(frames) + " frames exceeds the activated maximum of " +
                    std::to_string(mMaxFrames));
  // Processing starts on the first block if the caller did not start it.
  if (!mProcessing && !StartProcessing()) throw HostError("start_processing failed");

  std::vector<clap_audio_buffer> inRecords;
  std::vector<clap_audio_buffer> outRecords;
  for (AudioPortBuffer* buffer : inputs)
  {
    if (!buffer) throw HostError("null input buffer");
    CheckBuffer(*buffer, frames, "input");
    // The records are copies, but their data pointers lead into the buffers' own sample tables, so
    // the plug-in reads and writes the buffers themselves.
    inRecords.push_back(buffer->Record());
  }
  for (AudioPortBuffer* buffer : outputs)
  {
    if (!buffer) throw HostError("null output buffer");
    CheckBuffer(*buffer, frames, "output");
    // Cleared before the call so that any constant flags afterwards come from the plug-in.
    buffer->Record().constant_mask = 0;
    outRecords.push_back(buffer->Record());
  }
  // Empty lists stand in for null arguments, so the plug-in always gets valid event lists.
  InputEventList noInput;
  OutputEventList noOutput;

  clap_process process{};
  process.steady_time = mSteadyTime;
  process.frames_count = frames;
  process.transport = transport;
  process.audio_inputs = inRecords.empty() ? nullptr : inRecords.data();
  process.audio_outputs = outRecords.empty() ? nullptr : outRecords.data();
  process.audio_inputs_count = static_cast<uint32_t>(inRecords.size());
  process.audio_outputs_count = static_cast<uint32_t>(outRecords.size());
  process.in_events = (in ? in : &noInput)->List();
  process.out_events = (out ? out : &noOutput)->List();

  const clap_process_status status = ProcessRaw(process);
  for (std::size_t i = 0; i < outputs.size(); ++i)
    outputs[i]->Record().constant_mask = outRecords[i].constant_mask;
  // After two blocks of 256 frames, the third block is given steady_time 512.
  mSteadyTime += frames;
  return status;
}

clap_process_status ClapInstance::Process(uint32_t frames, AudioPortBuffer& input, AudioPortBuffer& output,
                                          const InputEventList* in, OutputEventList* out)
{
  return Process(frames, std::vector<AudioPortBuffer*>{&input}, std::vector<AudioPortBuffer*>{&output}, in,
                 out);
}

clap_process_status ClapInstance::ProcessInPlace(uint32_t frames, AudioPortBuffer& io,
                                                 const InputEventList* in, OutputEventList* out)
{
  // The same buffer serves as input and output, so both records point to one set of samples.
  return Process(frames, std::vector<AudioPortBuffer*>{&io}, std::vector<AudioPortBuffer*>{&io}, in, out);
}

clap_process_status ClapInstance::ProcessRaw(const clap_process& process)
{
  clap_process_status status = CLAP_PROCESS_ERROR;
  OnAudio([&] { status = mPlugin->process(mPlugin, &process); });
  return status;
}

const clap_plugin_params* ClapInstance::ParamsExt() const
{
  const auto* params = Extension<clap_plugin_params>(CLAP_EXT_PARAMS);
  // Absent is not an error and gives null; present with any null function throws, so callers treat
  // null as having no parameters.
  if (params && (!params->count || !params->get_info || !params->get_value || !params->value_to_text ||
                 !params->text_to_value || !params->flush))
    throw HostError("the params extension has a null function");
  return params;
}

std::vector<ParamInfo> ClapInstance::Params() const
{
  std::vector<ParamInfo> result;
  const clap_plugin_params* params = ParamsExt();
  if (!params) return result;
  // The count and every info are asked for afresh on each call.
  const uint32_t count = params->count(mPlugin);
  for (uint32_t i = 0; i < count; ++i)
  {
    clap_param_info info{};
    if (!params->get_info(mPlugin, i, &info))
      throw HostError("params.get_info failed for index " + std::to_string(i));
    ParamInfo p;
    p.id = info.id;
    p.flags = info.flags;
    p.cookie = info.cookie;
    p.name = Bounded(info.name, sizeof info.name);
    p.module = Bounded(info.module, sizeof info.module);
    p.minValue = info.min_value;
    p.maxValue = info.max_value;
    p.defaultValue = info.default_value;
    result.push_back(p);
  }
  return result;
}

std::optional<ParamInfo> ClapInstance::FindParam(clap_id id) const
{
  // Each lookup lists all parameters again and returns the first match.
  for (const ParamInfo& p : Params())
    if (p.id == id) return p;
  return std::nullopt;
}

std::optional<ParamInfo> ClapInstance::FindParam(const std::string& name) const
{
  // With duplicate names, the first parameter in index order wins.
  for (const ParamInfo& p : Params())
    if (p.name == name) return p;
  return std::nullopt;
}

std::optional<double> ClapInstance::ParamValue(clap_id id) const
{
  const clap_plugin_params* params = ParamsExt();
  double value = 0.0;
  if (!params || !params->get_value(mPlugin, id, &value)) return std::nullopt;
  return value;
}

std::optional<std::string> ClapInstance::ValueToText(clap_id id, double value, uint32_t capacity) const
{
  const clap_plugin_params* params = ParamsExt();
  if (!params) return std::nullopt;
  // A guard zone after the capacity shows writes past it.
  constexpr std::size_t kGuard = 64;
  // Every byte, including a 64-byte guard zone after the capacity, starts as 0x7f. With capacity
  // 32 the buffer has 96 bytes, and bytes 32 to 95 must still hold 0x7f afterwards.
  std::vector<char> buffer(std::size_t(capacity) + kGuard, '\x7f');
  if (!params->value_to_text(mPlugin, id, value, buffer.data(), capacity)) return std::nullopt;
  for (std::size_t i = capacity; i < buffer.size(); ++i)
    if (buffer[i] != '\x7f') throw HostError("params.value_to_text wrote past the buffer capacity");
  // The text must end with a NUL inside the first capacity bytes; with capacity 0, a true answer
  // always throws.
  if (capacity == 0 || std::memchr(buffer.data(), 0, capacity) == nullptr)
    throw HostError("params.value_to_text answered true without a terminated text");
  return std::string(buffer.data());
}

std::optional<double> ClapInstance::TextToValue(clap_id id, const std::string& text) const
{
  const clap_plugin_params* params = ParamsExt();
  double value = 0.0;
  if (!params || !params->text_to_value(mPlugin, id, text.c_str(), &value)) return std::nullopt;
  return value;
}

void ClapInstance::FlushParams(const InputEventList& in, OutputEventList& out)
{
  const clap_plugin_params* params = ParamsExt();
  if (!params) throw HostError("the plug-in has no params extension");
  // While active the flush runs as an audio-thread call; otherwise it runs on the calling thread.
  if (mActive)
    OnAudio([&] { params->flush(mPlugin, in.List(), out.List()); });
  else
    params->flush(mPlugin, in.List(), out.List());
}

std::optional<std::vector<uint8_t>> ClapInstance::SaveState(StreamLimits limits)
{
  MemoryOStream stream(limits);
  // A failed save gives no data, even if the stream received some bytes.
  if (!SaveState(stream)) return std::nullopt;
  return stream.Data();
}

bool ClapInstance::SaveState(MemoryOStream& stream)
{
  const auto* state = Extension<clap_plugin_state>(CLAP_EXT_STATE);
  if (!state || !state->save) throw HostError("the plug-in has no state extension");
  return state->save(mPlugin, stream.Stream());
}

bool ClapInstance::LoadState(const std::vector<uint8_t>& data, StreamLimits limits)
{
  MemoryIStream stream(data, limits);
  return LoadState(stream);
}

bool ClapInstance::LoadState(MemoryIStream& stream)
{
  const auto* state = Extension<clap_plugin_state>(CLAP_EXT_STATE);
  if (!state || !state->load) throw HostError("the plug-in has no state extension");
  return state->load(mPlugin, stream.Stream());
}

std::vector<clap_audio_port_info> ClapInstance::AudioPorts(bool input) const
{
  std::vector<clap_audio_port_info> result;
  const auto* ports = Extension<clap_plugin_audio_ports>(CLAP_EXT_AUDIO_PORTS);
  // A missing extension or a null function gives an empty list; a failed get throws.
  if (!ports || !ports->count || !ports->get) return result;
  const uint32_t count = ports->count(mPlugin, input);
  for (uint32_t i = 0; i < count; ++i)
  {
    clap_audio_port_info info{};
    if (!ports->get(mPlugin, i, input, &info))
      throw HostError("audio_ports.get failed for " + std::string(input ? "input " : "output ") +
                      std::to_string(i));
    result.push_back(info);
  }
  return result;
}

std::vector<clap_note_port_info> ClapInstance::NotePorts(bool input) const
{
  std::vector<clap_note_port_info> result;
  const auto* ports = Extension<clap_plugin_note_ports>(CLAP_EXT_NOTE_PORTS);
  if (!ports || !ports->count || !ports->get) return result;
  const uint32_t count = ports->count(mPlugin, input);
  for (uint32_t i = 0; i < count; ++i)
  {
    clap_note_port_info info{};
    if (!ports->get(mPlugin, i, input, &info))
      throw HostError("note_ports.get failed for " + std::string(input ? "input " : "output ") +
                      std::to_string(i));
    result.push_back(info);
  }
  return result;
}

std::vector<clap_audio_ports_config> ClapInstance::AudioPortsConfigs() const
{
  std::vector<clap_audio_ports_config> result;
  const auto* configs = Extension<clap_plugin_audio_ports_config>(CLAP_EXT_AUDIO_PORTS_CONFIG);
  if (!configs || !configs->count || !configs->get) return result;
  const uint32_t count = configs->count(mPlugin);
  for (uint32_t i = 0; i < count; ++i)
  {
    clap_audio_ports_config config{};
    if (!configs->get(mPlugin, i, &config))
      throw HostError("audio_ports_config.get failed for index " + std::to_string(i));
    result.push_back(config);
  }
  return result;
}

bool ClapInstance::SelectAudioPortsConfig(clap_id id)
{
  // A configuration can be chosen only while inactive.
  if (mActive) throw HostError("audio_ports_config.select while active");
  const auto* configs = Extension<clap_plugin_audio_ports_config>(CLAP_EXT_AUDIO_PORTS_CONFIG);
  if (!configs || !configs->select) throw HostError("the plug-in has no audio-ports-config extension");
  return configs->select(mPlugin, id);
}

std::optional<uint32_t> ClapInstance::Latency() const
{
  const auto* latency = Extension<clap_plugin_latency>(CLAP_EXT_LATENCY);
  // Null means the plug-in reports no latency at all, distinct from a latency of 0.
  if (!latency || !latency->get) return std::nullopt;
  return latency->get(mPlugin);
}

std::optional<uint32_t> ClapInstance::Tail() const
{
  const auto* tail = Extension<clap_plugin_tail>(CLAP_EXT_TAIL);
  if (!tail || !tail->get) return std::nullopt;
  return tail->get(mPlugin);
}

bool ClapInstance::LoadPreset(uint32_t locationKind, const char* location, const char* loadKey)
{
  const auto* load = Extension<clap_plugin_preset_load>(CLAP_EXT_PRESET_LOAD);
  // If the extension is not offered under CLAP_EXT_PRESET_LOAD, it is looked up under the
  // compatibility id.
  if (!load) load = Extension<clap_plugin_preset_load>(CLAP_EXT_PRESET_LOAD_COMPAT);
  if (!load || !load->from_location) throw HostError("the plug-in has no preset-load extension");
  return load->from_location(mPlugin, locationKind, location, loadKey);
}

} // namespace qfhost
