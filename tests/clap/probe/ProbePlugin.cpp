// A small CLAP plug-in written straight on the interface records, to test the host with: a gain with
// sample-accurate parameter changes, echoes of its input events, a 20-byte state, two port layouts, a
// timer and a preset. It reports every call made on the wrong thread role through the host's log.
#include "clap/all.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>

namespace
{

// Identifier matched by FactoryCreate and reported in the descriptor. A host that asks for any
// other id gets no instance.
constexpr char kProbeId[] = "org.quorvex.test.probe";
constexpr clap_id kGainId = 0;
// Parameter ids are not their indices: mode is listed at index 1 but carries id 7.
constexpr clap_id kModeId = 7;
// Four magic bytes plus two 8-byte doubles (gain, then mode): 4 + 8 + 8 = 20.
constexpr uint32_t kStateSize = 20;
// Indexed by the rounded mode value, so only 0, 1 and 2 are valid indices.
const char* const kModeNames[] = {"clean", "warm", "hot"};

// The feature list ends with nullptr, which is how a reader finds its end.
const char* const gFeatures[] = {CLAP_PLUGIN_FEATURE_AUDIO_EFFECT, CLAP_PLUGIN_FEATURE_STEREO, nullptr};
// Fields follow the order of clap_plugin_descriptor; url, manual_url and support_url are empty
// strings.
const clap_plugin_descriptor gDescriptor = {
    CLAP_VERSION_INIT, kProbeId,          "Probe",   "Quorvex test tools", "", "", "",
    "1.0.0",           "Host test probe", gFeatures,
};

// Guards gInitCount, since entry calls may come from more than one thread.
std::mutex gEntryMutex;
// Number of EntryInit calls not yet matched by EntryDeinit. The factory is handed out only while
// it is above zero.
int gInitCount = 0;

// One instance. FactoryCreate allocates it with new and Destroy deletes it, which also frees the
// clap_plugin record the host holds.
struct Probe
{
  // The record handed to the host. Its plugin_data points back at this Probe, which is how Self
  // gets from a callback argument to the instance.
  clap_plugin plugin;
  const clap_host* host;
  // Host extensions fetched in Init. Each may be null when the host lacks it, and every use checks
  // first.
  const clap_host_log* log = nullptr;
  const clap_host_thread_check* threads = nullptr;
  const clap_host_params* hostParams = nullptr;
  const clap_host_timer_support* timers = nullptr;
  const clap_host_preset_load* hostPresets = nullptr;
  // Current parameter values. Through ApplyParam they stay within [0, 2], and mode holds only
  // whole numbers.
  double gain = 1.0;
  double mode = 0.0;
  // Channel count of the selected port layout, 1 or 2; it caps how many channels Process touches.
  uint32_t channels = 2;
  // Set by Activate and cleared by Deactivate. Process refuses to run without it, ConfigSelect
  // refuses while it is set, and Flush uses it to pick the thread role it expects.
  bool active = false;
  // Id the host assigned in Init, or CLAP_INVALID_ID when no timer was registered.
  clap_id timer = CLAP_INVALID_ID;
  uint32_t ticks = 0;

  void Log(clap_log_severity severity, const std::string& text) const
  {
    // Without the host log extension, messages are dropped, so thread-role errors only show up in
    // hosts that offer it.
    if (log) log->log(host, severity, text.c_str());
  }
  void ExpectMain(const char* what) const
  {
    // Checks only when the host offers thread_check; otherwise no call is ever reported.
    if (threads && !threads->is_main_thread(host)) Log(CLAP_LOG_ERROR, std::string("wrong thread: ") + what);
  }
  void ExpectAudio(const char* what) const
  {
    if (threads && !threads->is_audio_thread(host)) Log(CLAP_LOG_ERROR, std::string("wrong thread: ") + what);
  }
};

Probe* Self(const clap_plugin* plugin)
{
  return static_cast<Probe*>(plugin->plugin_data);
}

template <class T> const T* HostExt(const clap_host* host, const char* id)
{
  return static_cast<const T*>(host->get_extension(host, id));
}

// Applies one event if it is a full-size core parameter-value event and returns true when it was
// consumed. A false return tells the caller to try Echo instead.
bool ApplyParam(Probe* p, const clap_event_header* h)
{
  if (h->space_id != CLAP_CORE_EVENT_SPACE_ID || h->type != CLAP_EVENT_PARAM_VALUE ||
      h->size < sizeof(clap_event_param_value))
    return false;
  const auto* ev = reinterpret_cast<const clap_event_param_value*>(h);
  // A NaN or infinite value is swallowed: it counts as handled, but nothing changes.
  if (!std::isfinite(ev->value)) return true;
  // Gain is clamped, so 3.7 becomes 2.0. Mode is rounded first, so 1.4 becomes 1 and 2.6 becomes
  // 2. Ids other than gain and mode are consumed without effect.
  if (ev->param_id == kGainId)
    p->gain = std::fmin(2.0, std::fmax(0.0, ev->value));
  else if (ev->param_id == kModeId)
    p->mode = std::fmin(2.0, std::fmax(0.0, std::round(ev->value)));
  return true;
}

// Gestures, notes and MIDI go back out unchanged at their own time.
void Echo(const clap_event_header* h, const clap_output_events* out)
{
  // Events from other spaces are dropped, and so is every core type not listed below.
  if (h->space_id != CLAP_CORE_EVENT_SPACE_ID) return;
  switch (h->type)
  {
  case CLAP_EVENT_PARAM_GESTURE_BEGIN:
  case CLAP_EVENT_PARAM_GESTURE_END:
  case CLAP_EVENT_NOTE_ON:
  case CLAP_EVENT_NOTE_OFF:
  case CLAP_EVENT_MIDI:
  case CLAP_EVENT_MIDI_SYSEX:
    // The header is pushed as it came, so the event keeps its own time.
    out->try_push(out, h);
    break;
  default:
    break;
  }
}

// Scales frames [from, to) of the first `channels` channels by gain. Frames outside that range are
// left untouched.
template <class Sample>
void Gain(Sample** in, Sample** out, uint32_t channels, uint32_t from, uint32_t to, double gain)
{
  for (uint32_t c = 0; c < channels; ++c)
    for (uint32_t i = from; i < to; ++i)
      out[c][i] = static_cast<Sample>(in[c][i] * gain);
}

// Renders the block in slices between event times, so a parameter change takes effect at its own
// frame.
clap_process_status Process(const clap_plugin* plugin, const clap_process* process)
{
  Probe* p = Self(plugin);
  p->ExpectAudio("process");
  // Exactly one input and one output port are required, matching the ports the plug-in declares.
  if (!process || !p->active || process->audio_inputs_count != 1 || process->audio_outputs_count != 1)
    return CLAP_PROCESS_ERROR;
  const clap_audio_buffer& in = process->audio_inputs[0];
  const clap_audio_buffer& out = process->audio_outputs[0];
  // 64-bit buffers are used only when both sides have them; otherwise both sides must offer 32-bit
  // buffers.
  const bool use64 = in.data64 && out.data64;
  if (!use64 && !(in.data32 && out.data32)) return CLAP_PROCESS_ERROR;
  // Never more channels than either buffer or the selected layout. With stereo buffers and the
  // mono layout, only channel 0 is written.
  const uint32_t channels = std::min(std::min(in.channel_count, out.channel_count), p->channels);
  const uint32_t frames = process->frames_count;
  const uint32_t count = process->in_events->size(process->in_events);
  uint32_t done = 0;
  // Runs count + 1 times: the last pass has no event and renders whatever remains up to frames.
  for (uint32_t e = 0; e <= count; ++e)
  {
    const clap_event_header* h = e < count ? process->in_events->get(process->in_events, e) : nullptr;
    // Event times are clamped to the block, and the slicing assumes events arrive in time order.
    // An event earlier than done renders nothing and is only applied. Example: with 256 frames and
    // a gain change at 100, frames 0 to 99 use the old gain, the change is applied, and the final
    // pass renders 100 to 255 with the new gain.
    const uint32_t until = h ? std::min(h->time, frames) : frames;
    if (until > done)
    {
      if (use64)
        Gain(in.data64, out.data64, channels, done, until, p->gain);
      else
        Gain(in.data32, out.data32, channels, done, until, p->gain);
      done = until;
    }
    // Parameter events are applied; everything else goes to Echo.
    if (h && !ApplyParam(p, h)) Echo(h, process->out_events);
  }
  return CLAP_PROCESS_CONTINUE;
}

uint32_t ParamCount(const clap_plugin*)
{
  return 2;
}

bool ParamInfo(const clap_plugin* plugin, uint32_t index, clap_param_info* info)
{
  Self(plugin)->ExpectMain("params.get_info");
  if (!info || index > 1) return false;
  // Zeroing leaves min_value, the cookie and the mode's default at 0, and gain's module empty.
  std::memset(info, 0, sizeof *info);
  if (index == 0)
  {
    info->id = kGainId;
    info->flags = CLAP_PARAM_IS_AUTOMATABLE;
    std::snprintf(info->name, sizeof info->name, "gain");
    info->max_value = 2.0;
    info->default_value = 1.0;
  }
  else
  {
    info->id = kModeId;
    // A stepped enum from 0 to 2, whose labels come from ValueToText.
    info->flags = CLAP_PARAM_IS_STEPPED | CLAP_PARAM_IS_ENUM | CLAP_PARAM_IS_AUTOMATABLE;
    std::snprintf(info->name, sizeof info->name, "mode");
    std::snprintf(info->module, sizeof info->module, "character");
    info->max_value = 2.0;
  }
  return true;
}

bool ParamValue(const clap_plugin* plugin, clap_id id, double* value)
{
  Probe* p = Self(plugin);
  p->ExpectMain("params.get_value");
  // Unknown ids fail rather than return a default.
  if (!value || (id != kGainId && id != kModeId)) return false;
  *value = id == kGainId ? p->gain : p->mode;
  return true;
}

// Uses no instance state. Gain prints with two decimals, so 1.5 becomes "1.50 x".
bool ValueToText(const clap_plugin*, clap_id id, double value, char* out, uint32_t capacity)
{
  if (!out || capacity == 0 || !std::isfinite(value)) return false;
  int n = -1;
  if (id == kGainId)
    n = std::snprintf(out, capacity, "%.2f x", value);
  else if (id == kModeId && value >= 0 && value <= 2)
    n = std::snprintf(out, capacity, "%s", kModeNames[int(std::lround(value))]);
  // snprintf returns the untruncated length, so a result at or above capacity means the text did
  // not fit. For example, "1.50 x" needs a capacity of at least 7.
  return n >= 0 && uint32_t(n) < capacity;
}

bool TextToValue(const clap_plugin*, clap_id id, const char* text, double* value)
{
  if (!text || !value) return false;
  // Mode text must match a label exactly, including case.
  if (id == kModeId)
  {
    for (int i = 0; i < 3; ++i)
      if (std::strcmp(text, kModeNames[i]) == 0)
      {
        *value = i;
        return true;
      }
    return false;
  }
  char* end = nullptr;
  // strtod stops at the first character it cannot use, so "1.50 x" from ValueToText parses back to
  // 1.5. Only text with no leading number is refused, and the parsed gain is not clamped here.
  const double v = std::strtod(text, &end);
  if (id != kGainId || end == text || !std::isfinite(v)) return false;
  *value = v;
  return true;
}

void Flush(const clap_plugin* plugin, const clap_input_events* in, const clap_output_events* out)
{
  Probe* p = Self(plugin);
  // The expected thread role depends on activation: audio while active, main otherwise.
  if (p->active)
    p->ExpectAudio("params.flush");
  else
    p->ExpectMain("params.flush");
  // A null input list counts as empty. A null output list drops whatever would have been echoed.
  const uint32_t count = in ? in->size(in) : 0;
  for (uint32_t e = 0; e < count; ++e)
    if (const clap_event_header* h = in->get(in, e))
      if (!ApplyParam(p, h) && out) Echo(h, out);
}

const clap_plugin_params gParams = {ParamCount, ParamInfo, ParamValue, ValueToText, TextToValue, Flush};

// Writes the double's bit pattern least significant byte first, so saved states have the same byte
// order on any machine. GetDouble reverses it.
void PutDouble(unsigned char* at, double v)
{
  uint64_t bits;
  std::memcpy(&bits, &v, sizeof bits);
  for (int i = 0; i < 8; ++i)
    at[i] = static_cast<unsigned char>(bits >> (8 * i));
}

double GetDouble(const unsigned char* at)
{
  uint64_t bits = 0;
  for (int i = 0; i < 8; ++i)
    bits |= uint64_t(at[i]) << (8 * i);
  double v;
  std::memcpy(&v, &bits, sizeof v);
  return v;
}

bool SaveState(const clap_plugin* plugin, const clap_ostream* stream)
{
  Probe* p = Self(plugin);
  p->ExpectMain("state.save");
  // Bytes 0 to 3 hold the magic, 4 to 11 the gain and 12 to 19 the mode. The short initializer
  // zero-fills the rest.
  unsigned char bytes[kStateSize] = {'P', 'R', 'B', '1'};
  PutDouble(bytes + 4, p->gain);
  PutDouble(bytes + 12, p->mode);
  uint32_t written = 0;
  // Streams may take fewer bytes than offered, so writing repeats until all 20 are gone. A zero
  // answer counts as failure, which also keeps the loop from spinning.
  while (written < kStateSize)
  {
    const int64_t n = stream->write(stream, bytes + written, kStateSize - written);
    if (n <= 0) return false;
    written += uint32_t(n);
  }
  return true;
}

bool LoadState(const clap_plugin* plugin, const clap_istream* stream)
{
  Probe* p = Self(plugin);
  p->ExpectMain("state.load");
  // The spare byte lets a longer stream be noticed: getting 21 bytes rejects the state instead of
  // ignoring trailing data.
  unsigned char bytes[kStateSize + 1];
  uint32_t got = 0;
  while (got < sizeof bytes)
  {
    const int64_t n = stream->read(stream, bytes + got, sizeof bytes - got);
    // A negative answer is a stream error; zero means the data has ended.
    if (n < 0) return false;
    if (n == 0) break;
    got += uint32_t(n);
  }
  // Only exactly 20 bytes starting with the magic are accepted. With 19 or 21 bytes, gain and mode
  // are left unchanged.
  if (got != kStateSize || std::memcmp(bytes, "PRB1", 4) != 0) return false;
  p->gain = GetDouble(bytes + 4);
  p->mode = GetDouble(bytes + 12);
  // The values changed outside the host's view, so the host is asked to reread both the values and
  // their text.
  if (p->hostParams) p->hostParams->rescan(p->host, CLAP_PARAM_RESCAN_VALUES | CLAP_PARAM_RESCAN_TEXT);
  return true;
}

const clap_plugin_state gState = {SaveState, LoadState};

uint32_t AudioPortCount(const clap_plugin*, bool)
{
  return 1;
}

bool AudioPortGet(const clap_plugin* plugin, uint32_t index, bool isInput, clap_audio_port_info* info)
{
  if (index != 0 || !info) return false;
  const Probe* p = Self(plugin);
  std::memset(info, 0, sizeof *info);
  // Input and output get distinct ids, 0 and 1.
  info->id = isInput ? 0 : 1;
  std::snprintf(info->name, sizeof info->name, "%s", isInput ? "In" : "Out");
  info->flags = CLAP_AUDIO_PORT_IS_MAIN | CLAP_AUDIO_PORT_SUPPORTS_64BITS;
  // Follows the layout chosen through ConfigSelect, and is stereo until one is chosen.
  info->channel_count = p->channels;
  info->port_type = p->channels == 1 ? CLAP_PORT_MONO : CLAP_PORT_STEREO;
  info->in_place_pair = CLAP_INVALID_ID;
  return true;
}

const clap_plugin_audio_ports gAudioPorts = {AudioPortCount, AudioPortGet};

uint32_t ConfigCount(const clap_plugin*)
{
  return 2;
}

bool ConfigGet(const clap_plugin*, uint32_t index, clap_audio_ports_config* config)
{
  if (index > 1 || !config) return false;
  std::memset(config, 0, sizeof *config);
  // Index 0 gives id 1 (mono, named "1-1") and index 1 gives id 2 (stereo, "2-2"). The id equals
  // the channel count, which ConfigSelect relies on.
  const uint32_t channels = index + 1;
  config->id = channels;
  std::snprintf(config->name, sizeof config->name, "%u-%u", channels, channels);
  config->input_port_count = 1;
  config->output_port_count = 1;
  config->has_main_input = true;
  config->main_input_channel_count = channels;
  config->main_input_port_type = channels == 1 ? CLAP_PORT_MONO : CLAP_PORT_STEREO;
  config->has_main_output = true;
  config->main_output_channel_count = channels;
  config->main_output_port_type = config->main_input_port_type;
  return true;
}

bool ConfigSelect(const clap_plugin* plugin, clap_id id)
{
  Probe* p = Self(plugin);
  // Layout changes are refused while active and for any id other than 1 and 2.
  if (p->active || (id != 1 && id != 2)) return false;
  p->channels = id;
  return true;
}

const clap_plugin_audio_ports_config gConfigs = {ConfigCount, ConfigGet, ConfigSelect};

uint32_t NotePortCount(const clap_plugin*, bool)
{
  return 1;
}

bool NotePortGet(const clap_plugin*, uint32_t index, bool isInput, clap_note_port_info* info)
{
  if (index != 0 || !info) return false;
  std::memset(info, 0, sizeof *info);
  info->id = isInput ? 0 : 1;
  // MIDI is the only dialect, in both directions.
  info->supported_dialects = CLAP_NOTE_DIALECT_MIDI;
  info->preferred_dialect = CLAP_NOTE_DIALECT_MIDI;
  std::snprintf(info->name, sizeof info->name, "%s", isInput ? "MIDI In" : "MIDI Out");
  return true;
}

const clap_plugin_note_ports gNotePorts = {NotePortCount, NotePortGet};

const clap_plugin_latency gLatency = {[](const clap_plugin*) -> uint32_t { return 0; }};
const clap_plugin_tail gTail = {[](const clap_plugin*) -> uint32_t { return 0; }};

void OnTimer(const clap_plugin* plugin, clap_id id)
{
  Probe* p = Self(plugin);
  p->ExpectMain("timer_support.on_timer");
  // Counts only ticks of its own timer, logging "tick 1", "tick 2" and so on at info severity.
  if (id == p->timer) p->Log(CLAP_LOG_INFO, "tick " + std::to_string(++p->ticks));
}

const clap_plugin_timer_support gTimer = {OnTimer};

bool PresetFromLocation(const clap_plugin* plugin, uint32_t kind, const char* location, const char* key)
{
  Probe* p = Self(plugin);
  p->ExpectMain("preset_load.from_location");
  // Accepts only the plug-in location kind with a null location and key "0". Any other request is
  // reported to the host as an error and returns false.
  if (kind == CLAP_PRESET_DISCOVERY_LOCATION_PLUGIN && !location && key && std::strcmp(key, "0") == 0)
  {
    // This preset sets only the gain; mode stays as it was.
    p->gain = 0.5;
    if (p->hostPresets) p->hostPresets->loaded(p->host, kind, location, key);
    return true;
  }
  if (p->hostPresets) p->hostPresets->on_error(p->host, kind, location, key, 0, "No such preset");
  return false;
}

const clap_plugin_preset_load gPresetLoad = {PresetFromLocation};

// Linear lookup by extension id; an unknown or null id gives nullptr. The table is local, but its
// pointers lead to objects with static storage duration, so they stay valid after return.
const void* GetExtension(const clap_plugin*, const char* id)
{
  if (!id) return nullptr;
  const struct
  {
    const char* id;
    const void* ext;
  } table[] = {
      {CLAP_EXT_PARAMS, &gParams},
      {CLAP_EXT_STATE, &gState},
      {CLAP_EXT_AUDIO_PORTS, &gAudioPorts},
      {CLAP_EXT_AUDIO_PORTS_CONFIG, &gConfigs},
      {CLAP_EXT_NOTE_PORTS, &gNotePorts},
      {CLAP_EXT_LATENCY, &gLatency},
      {CLAP_EXT_TAIL, &gTail},
      {CLAP_EXT_TIMER_SUPPORT, &gTimer},
      {CLAP_EXT_PRESET_LOAD, &gPresetLoad},
  };
  for (const auto& entry : table)
    if (std::strcmp(entry.id, id) == 0) return entry.ext;
  return nullptr;
}

bool Init(const clap_plugin* plugin)
{
  Probe* p = Self(plugin);
  // These must be fetched before ExpectMain below, because the thread check does nothing until
  // threads is set.
  p->log = HostExt<clap_host_log>(p->host, CLAP_EXT_LOG);
  p->threads = HostExt<clap_host_thread_check>(p->host, CLAP_EXT_THREAD_CHECK);
  p->hostParams = HostExt<clap_host_params>(p->host, CLAP_EXT_PARAMS);
  p->timers = HostExt<clap_host_timer_support>(p->host, CLAP_EXT_TIMER_SUPPORT);
  p->hostPresets = HostExt<clap_host_preset_load>(p->host, CLAP_EXT_PRESET_LOAD);
  p->ExpectMain("init");
  // Asks for a 20 ms timer. OnTimer recognizes its ticks by the id stored into p->timer.
  if (p->timers) p->timers->register_timer(p->host, 20, &p->timer);
  return true;
}

void Destroy(const clap_plugin* plugin)
{
  Probe* p = Self(plugin);
  // Unregisters first, because p->timer is gone once p is freed.
  if (p->timers && p->timer != CLAP_INVALID_ID) p->timers->unregister_timer(p->host, p->timer);
  // Frees the Probe and with it the clap_plugin record; the host's pointer is dangling from here
  // on.
  delete p;
}

bool Activate(const clap_plugin* plugin, double rate, uint32_t minFrames, uint32_t maxFrames)
{
  Probe* p = Self(plugin);
  p->ExpectMain("activate");
  // A NaN rate also fails, since !(rate > 0) is true for it. The rate and frame counts are not
  // kept.
  if (!(rate > 0) || minFrames > maxFrames) return false;
  p->active = true;
  return true;
}

void Deactivate(const clap_plugin* plugin)
{
  Self(plugin)->ExpectMain("deactivate");
  Self(plugin)->active = false;
}

bool StartProcessing(const clap_plugin* plugin)
{
  Self(plugin)->ExpectAudio("start_processing");
  return true;
}

void StopProcessing(const clap_plugin* plugin)
{
  Self(plugin)->ExpectAudio("stop_processing");
}

void Reset(const clap_plugin* plugin)
{
  Self(plugin)->ExpectAudio("reset");
}

void OnMainThread(const clap_plugin* plugin)
{
  Self(plugin)->ExpectMain("on_main_thread");
  Self(plugin)->Log(CLAP_LOG_INFO, "main thread callback");
}

uint32_t FactoryCount(const clap_plugin_factory*)
{
  return 1;
}

const clap_plugin_descriptor* FactoryDescriptor(const clap_plugin_factory*, uint32_t index)
{
  return index == 0 ? &gDescriptor : nullptr;
}

const clap_plugin* FactoryCreate(const clap_plugin_factory*, const clap_host* host, const char* id)
{
  // Refuses any id but the probe's, and any host whose CLAP version is not compatible.
  if (!host || !id || std::strcmp(id, kProbeId) != 0 || !clap_version_is_compatible(host->clap_version))
    return nullptr;
  // Value-initialized; plugin_data is set to p below, so Self finds it again.
  Probe* p = new Probe{};
  p->host = host;
  // Follows the field order of clap_plugin: descriptor, plugin_data, then the callbacks.
  p->plugin = {&gDescriptor,   p,     Init,    Destroy,      Activate,    Deactivate, StartProcessing,
               StopProcessing, Reset, Process, GetExtension, OnMainThread};
  return &p->plugin;
}

const clap_plugin_factory gFactory = {FactoryCount, FactoryDescriptor, FactoryCreate};

bool EntryInit(const char* path)
{
  // A null or empty path is refused and does not count as an init.
  if (!path || !*path) return false;
  std::lock_guard<std::mutex> lock(gEntryMutex);
  ++gInitCount;
  return true;
}

void EntryDeinit()
{
  std::lock_guard<std::mutex> lock(gEntryMutex);
  // Extra deinit calls are ignored, so the count never goes below zero.
  if (gInitCount > 0) --gInitCount;
}

const void* EntryFactory(const char* id)
{
  std::lock_guard<std::mutex> lock(gEntryMutex);
  // The factory is returned only between a successful init and its matching deinit, and only for
  // the plugin factory id.
  return gInitCount > 0 && id && std::strcmp(id, CLAP_PLUGIN_FACTORY_ID) == 0 ? &gFactory : nullptr;
}

} // namespace

// The exported symbol a host looks up when it loads the library.
extern "C" CLAP_EXPORT const clap_plugin_entry clap_entry = {CLAP_VERSION_INIT, EntryInit, EntryDeinit,
                                                             EntryFactory};
