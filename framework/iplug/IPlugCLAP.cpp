/*
 * Adapts the plug-in to the CLAP plug-in ABI: static callbacks in the clap_plugin table and the
 * extension structs recover the instance with From and forward to Do methods, catching exceptions
 * at that boundary. Activation allocates double buffers per channel; each process call is cut into
 * chunks of at most that size, and the chunk's input events are handled before the audio is copied
 * between the host's 32- or 64-bit buffers and the plug-in's. Notifications for the host go two
 * ways: from the audio context into mValuesFromAudio, and from the main thread into
 * mNotificationsFromMain with a flush request. Both are drained into the host's output events by
 * process or flush. MIDI output is queued in offset order and pushed at the end of the call, and a
 * main-thread tick from a host timer or a timerfd runs OnTimer and the editor.
 */
#include "iplug/IPlugCLAP.h"

#include "iplug/IPlugDenormals.h"

#include <sys/timerfd.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <new>

namespace iplug
{
namespace
{
const char* const kUnknownPresetMsg = "Unknown factory preset";

void CopyText(char* dst, size_t size, const char* src)
{
  // A null or empty destination is left untouched; a null source copies as an empty text.
  if (!dst || size == 0) return;
  // The copy is truncated to size - 1 characters and always terminated: size 4 and "abcdef" give
  // "abc".
  std::strncpy(dst, src ? src : "", size - 1);
  dst[size - 1] = '\0';
}

double Clamp01(double v)
{
  return v < 0.0 ? 0.0 : (v > 1.0 ? 1.0 : v);
}

// A slot index written in decimal digits only, without sign or leading zeros.
bool ParseLoadKey(const char* key, int& idx)
{
  if (!key || key[0] == '\0') return false;
  const size_t len = std::strlen(key);
  // Nine digits at most keeps v at or below 999999999, so it cannot overflow an int. A leading
  // zero is refused ("07"), but "0" alone passes.
  if (len > 9 || (len > 1 && key[0] == '0')) return false;
  int v = 0;
  for (size_t i = 0; i < len; ++i)
  {
    if (key[i] < '0' || key[i] > '9') return false;
    v = v * 10 + (key[i] - '0');
  }
  idx = v;
  return true;
}

// Buffer of one channel as the host hands it: 64-bit if present, else 32-bit, else none.
struct HostChannel
{
  float* f32 = nullptr;
  double* f64 = nullptr;
  bool Connected() const { return f32 || f64; }
};

HostChannel ChannelOf(const clap_audio_buffer* buf, int c)
{
  HostChannel ch;
  // A missing buffer or an out-of-range channel comes back as a channel with no data.
  if (!buf || c < 0 || static_cast<uint32_t>(c) >= buf->channel_count) return ch;
  if (buf->data64) ch.f64 = buf->data64[c];
  // Both pointers may be set; readers prefer f64 and writers fill both.
  if (buf->data32) ch.f32 = buf->data32[c];
  return ch;
}

// An event's offset in the chunk of the process call that starts at chunkStart: clamped to the chunk.
int OffsetInChunk(uint32_t time, uint32_t chunkStart, uint32_t chunkFrames)
{
  // An event before the chunk falls on frame 0 and a later one on the chunk's last frame:
  // chunkStart 256, 128 frames and time 500 give rel 244, clamped to 127.
  const uint32_t rel = time > chunkStart ? time - chunkStart : 0;
  // A chunk of zero frames, as flush passes, gives offset 0.
  return static_cast<int>(chunkFrames > 0 ? std::min(rel, chunkFrames - 1) : 0);
}
} // namespace

// Marks the calling thread as the audio context for one process, flush or reset call.
class IPlugCLAP::AudioContextScope
{
public:
  // The context is claimed on construction, and the result is kept so the destructor only releases
  // a claim it actually made.
  explicit AudioContextScope(IPlugCLAP& plug) : mPlug(plug), mEntered(plug.TryEnterAudioContext()) {}
  ~AudioContextScope()
  {
    // The release happens when the scope ends, on every return path of the caller.
    if (mEntered) mPlug.LeaveAudioContext();
  }
  bool Entered() const { return mEntered; }

private:
  IPlugCLAP& mPlug;
  bool mEntered;
};

IPlugCLAP::IPlugCLAP(const InstanceInfo& info, const Config& config)
    : IPlugAPIBase(config), IPlugProcessor(config), mDesc(info.mDesc), mHost(info.mHost),
      mHeadless(info.mHeadless), mValuesFromAudio(config.nParams)
{
  mClapPlugin.desc = mDesc;
  // plugin_data points back at this instance; From depends on it.
  mClapPlugin.plugin_data = this;
  mClapPlugin.init = ClapInit;
  mClapPlugin.destroy = ClapDestroy;
  mClapPlugin.activate = ClapActivate;
  mClapPlugin.deactivate = ClapDeactivate;
  mClapPlugin.start_processing = ClapStartProcessing;
  mClapPlugin.stop_processing = ClapStopProcessing;
  mClapPlugin.reset = ClapReset;
  mClapPlugin.process = ClapProcess;
  mClapPlugin.get_extension = ClapGetExtension;
  mClapPlugin.on_main_thread = ClapOnMainThread;

  // The host may be absent here; DoInit then refuses.
  if (mHost)
  {
    mHostName.Set(mHost->name);
    mHostVersion.Set(mHost->version);
  }

  // The widest layout is selected by default (stereo for "1-1 2-2").
  int best = 0;
  // The layout with the most channels in and out wins, and a tie keeps the earlier one: "1-1 2-2"
  // gives totals 2 and 4, so index 1.
  for (int i = 1; i < NIOConfigs(); ++i)
  {
    if (GetIOConfig(i)->nIn + GetIOConfig(i)->nOut > GetIOConfig(best)->nIn + GetIOConfig(best)->nOut)
      best = i;
  }
  mCurrentIOConfig.store(best, std::memory_order_release);

  // Channel vectors are sized for the largest channel count in each direction, so any layout fits;
  // their frames are allocated in DoActivate.
  for (int r = 0; r < 2; ++r)
  {
    const ERoute route = static_cast<ERoute>(r);
    mBuffers[r].resize(static_cast<size_t>(MaxNChannels(route)));
    mBufferPtrs[r].assign(static_cast<size_t>(MaxNChannels(route)), nullptr);
  }
  // The MIDI output buffer has a fixed capacity; QueueMidiOut pushes it to the host when it is
  // full.
  mMidiOut.resize(static_cast<size_t>(kMidiOutBufferSize));
}

IPlugCLAP::~IPlugCLAP() = default;

IPlugCLAP* IPlugCLAP::From(const clap_plugin* plugin)
{
  // Beyond a non-null plugin_data, the pointer must lead back to this instance's own clap_plugin,
  // or it is refused.
  if (!plugin || !plugin->plugin_data) return nullptr;
  IPlugCLAP* self = static_cast<IPlugCLAP*>(plugin->plugin_data);
  // A plugin struct that is not the instance's own table gives null, and every callback then does
  // nothing or reports failure.
  return &self->mClapPlugin == plugin ? self : nullptr;
}

int IPlugCLAP::ConfigInputs() const
{
  const IOConfig* io = CurrentIOConfig();
  // The count is capped at the allocated channel count, so indexes into mBuffers stay in range.
  return io ? std::min(io->nIn, MaxNChannels(kInput)) : 0;
}

int IPlugCLAP::ConfigOutputs() const
{
  const IOConfig* io = CurrentIOConfig();
  return io ? std::min(io->nOut, MaxNChannels(kOutput)) : 0;
}

double IPlugCLAP::ToExposed(const IParam& param, double value)
{
  // IsExposedNormalized decides whether the host sees 0 to 1 or the parameter's own units; values
  // in units are constrained either way.
  return IsExposedNormalized(param) ? param.ToNormalized(value) : param.Constrain(value);
}

double IPlugCLAP::FromExposed(const IParam& param, double exposed)
{
  // A host value outside 0 to 1 is clamped before the shape maps it; values in units are clamped
  // and snapped.
  return IsExposedNormalized(param) ? param.FromNormalized(Clamp01(exposed)) : param.Constrain(exposed);
}

// ---------------------------------------------------------------------------------------------------------
// clap_plugin

bool IPlugCLAP::ClapInit(const clap_plugin* plugin)
{
  IPlugCLAP* self = From(plugin);
  try
  {
    // An exception is turned into a failed init and never crosses the C boundary.
    return self && self->DoInit();
  }
  catch (...)
  {
    return false;
  }
}

bool IPlugCLAP::DoInit()
{
  // Init fails when it was already done or when there is no host.
  if (mInitialized || !mHost) return false;

  if (mHost->get_extension)
  {
    mHostParams = static_cast<const clap_host_params*>(mHost->get_extension(mHost, CLAP_EXT_PARAMS));
    mHostTimer =
        static_cast<const clap_host_timer_support*>(mHost->get_extension(mHost, CLAP_EXT_TIMER_SUPPORT));
    mHostPresetLoad =
        static_cast<const clap_host_preset_load*>(mHost->get_extension(mHost, CLAP_EXT_PRESET_LOAD));
    if (!mHostPresetLoad)
      mHostPresetLoad =
          static_cast<const clap_host_preset_load*>(mHost->get_extension(mHost, CLAP_EXT_PRESET_LOAD_COMPAT));
    mHostGui = static_cast<const clap_host_gui*>(mHost->get_extension(mHost, CLAP_EXT_GUI));
    mHostPosixFd = static_cast<const clap_host_posix_fd_support*>(
        mHost->get_extension(mHost, CLAP_EXT_POSIX_FD_SUPPORT));
    mHostLog = static_cast<const clap_host_log*>(mHost->get_extension(mHost, CLAP_EXT_LOG));
  }

  // The flag is set first because StartInstanceTimer, reached through request_callback, refuses to
  // run before init.
  mInitialized = true;
  // The timer is registered on the host's next main-thread callback, not here: some hosts read the
  // plug-in's timer-support only after init returns and refuse (or abort on) a registration inside it.
  if (!mHeadless && mHost->request_callback) mHost->request_callback(mHost);
  return true;
}

void IPlugCLAP::StartInstanceTimer()
{
  // The timer is started only once, and never for a headless instance.
  if (!mInitialized || mHeadless || !mHost || InstanceTimerRunning()) return;
  // A host timer is used only if it can also be unregistered, so StopInstanceTimer can always undo
  // it.
  if (mHostTimer && mHostTimer->register_timer && mHostTimer->unregister_timer)
  {
    clap_id id = CLAP_INVALID_ID;
    // A registration that reports success but gives no valid id is treated as failed.
    if (mHostTimer->register_timer(mHost, kTimerPeriodMs, &id) && id != CLAP_INVALID_ID)
    {
      mTimerId = id;
      mTimerRegistered = true;
      return;
    }
  }
  // The timerfd is the fallback, used only when the host takes file descriptors; if it also fails,
  // the instance runs without a tick.
  if (HostOffersFds() && !StartTimerFd())
    LogToHost(CLAP_LOG_WARNING, "The instance timer could not be added to the host's main loop.");
}

bool IPlugCLAP::StartTimerFd()
{
  // The descriptor is non-blocking, so DrainTimerFd stops once nothing is left to read.
  const int fd = ::timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC);
  if (fd < 0) return false;
  itimerspec period{};
  // The first expiry comes after one period and then repeats at that period. Only tv_nsec is set,
  // so the period must be under one second.
  period.it_interval.tv_nsec = static_cast<long>(kTimerPeriodMs) * 1000000L;
  period.it_value = period.it_interval;
  // On failure the descriptor is closed, and mTimerFd stays -1.
  if (::timerfd_settime(fd, 0, &period, nullptr) != 0 ||
      !mHostPosixFd->register_fd(mHost, fd, CLAP_POSIX_FD_READ))
  {
    ::close(fd);
    return false;
  }
  mTimerFd = fd;
  return true;
}

void IPlugCLAP::StopInstanceTimer()
{
  // The host timer and the timerfd are each undone only if they were started.
  if (mTimerRegistered)
  {
    mHostTimer->unregister_timer(mHost, mTimerId);
    mTimerRegistered = false;
    mTimerId = CLAP_INVALID_ID;
  }
  if (mTimerFd >= 0)
  {
    // The host stops watching the descriptor before it is closed.
    mHostPosixFd->unregister_fd(mHost, mTimerFd);
    ::close(mTimerFd);
    mTimerFd = -1;
  }
}

bool IPlugCLAP::DrainTimerFd()
{
  // Each successful read clears the pending expiries, and an interrupted read is retried. The
  // result tells whether at least one expiry was read before the descriptor ran dry.
  bool expired = false;
  uint64_t expirations = 0;
  while (true)
  {
    const ssize_t got = ::read(mTimerFd, &expirations, sizeof(expirations));
    if (got == static_cast<ssize_t>(sizeof(expirations)))
      expired = true;
    else if (got < 0 && errno == EINTR)
      continue;
    else
      return expired;
  }
}

void IPlugCLAP::InstanceTick()
{
  // Queued values reach the editor and OnIdle runs before the editor is serviced.
  OnTimer();
  ServiceEditor(true);
}

void IPlugCLAP::ClapDestroy(const clap_plugin* plugin)
{
  IPlugCLAP* self = From(plugin);
  if (!self) return;
  try
  {
    self->DoDestroy();
  }
  catch (...)
  {
  }
  // The instance is deleted even when DoDestroy throws.
  delete self;
}

void IPlugCLAP::DoDestroy()
{
  // A remaining editor goes first: its controls and hooks use the instance.
  DoGuiDestroy();
  // The order is editor, then deactivation, then the timer.
  if (IsActive()) DoDeactivate();
  StopInstanceTimer();
}

bool IPlugCLAP::ClapActivate(const clap_plugin* plugin, double sampleRate, uint32_t minFrames,
                             uint32_t maxFrames)
{
  (void)minFrames;
  IPlugCLAP* self = From(plugin);
  try
  {
    return self && self->DoActivate(sampleRate, maxFrames);
  }
  catch (...)
  {
    return false;
  }
}

bool IPlugCLAP::DoActivate(double sampleRate, uint32_t maxFrames)
{
  // Activation needs init and must not already be active.
  if (!mInitialized || IsActive()) return false;
  // A NaN, infinite or out-of-bounds sample rate, or zero frames, is refused before anything
  // changes.
  if (!std::isfinite(sampleRate) || sampleRate < kMinSampleRate || sampleRate > kMaxSampleRate ||
      maxFrames < 1)
    return false;

  // Host blocks longer than kMaxBlockFrames are processed in chunks by DoProcess.
  const uint32_t frames = std::min(maxFrames, kMaxBlockFrames);
  try
  {
    for (auto& route : mBuffers)
    {
      for (auto& channel : route)
        channel.assign(frames, 0.0);
    }
  }
  catch (const std::bad_alloc&)
  {
    // An allocation failure returns before the sample rate, block size and active flag change.
    return false;
  }
  // The raw pointers are refreshed after assign, because assign can move the data.
  for (int r = 0; r < 2; ++r)
  {
    for (size_t c = 0; c < mBuffers[r].size(); ++c)
      mBufferPtrs[r][c] = mBuffers[r][c].data();
  }
  mBufferFrames = frames;

  SetSampleRate(sampleRate);
  SetBlockSize(static_cast<int>(frames));

  // Each parameter gets OnParamChange so the processing sees the current values at the new sample
  // rate.
  for (int i = 0; i < NParams(); ++i)
    OnParamChange(i);
  OnReset();
  OnActivate(true);

  // Processing stays off until start_processing, and the active flag is published last.
  mProcessing.store(false, std::memory_order_release);
  mActive.store(true, std::memory_order_release);
  return true;
}

void IPlugCLAP::ClapDeactivate(const clap_plugin* plugin)
{
  IPlugCLAP* self = From(plugin);
  if (self && self->IsActive()) self->DoDeactivate();
}

void IPlugCLAP::DoDeactivate()
{
  mProcessing.store(false, std::memory_order_release);
  mActive.store(false, std::memory_order_release);
  OnActivate(false);
}

bool IPlugCLAP::ClapStartProcessing(const clap_plugin* plugin)
{
  IPlugCLAP* self = From(plugin);
  // Processing starts only once and only while active.
  if (!self || !self->IsActive() || self->IsProcessing()) return false;
  self->mProcessing.store(true, std::memory_order_release);
  return true;
}

void IPlugCLAP::ClapStopProcessing(const clap_plugin* plugin)
{
  IPlugCLAP* self = From(plugin);
  if (self && self->IsActive()) self->mProcessing.store(false, std::memory_order_release);
}

void IPlugCLAP::ClapReset(const clap_plugin* plugin)
{
  IPlugCLAP* self = From(plugin);
  if (!self || !self->IsActive()) return;
  // Denormals are flushed before the audio context is entered; reset is skipped while another
  // thread holds the context.
  const ScopedFlushDenormals flushDenormals;
  AudioContextScope scope(*self);
  if (!scope.Entered()) return;
  self->OnReset();
}

clap_process_status IPlugCLAP::ClapProcess(const clap_plugin* plugin, const clap_process* process)
{
  IPlugCLAP* self = From(plugin);
  // Processing needs activation, start_processing and allocated buffers.
  if (!self || !process || !self->IsActive() || !self->IsProcessing() || self->mBufferFrames == 0)
    return CLAP_PROCESS_ERROR;
  const ScopedFlushDenormals flushDenormals;
  AudioContextScope scope(*self);
  if (!scope.Entered())
  {
    // Another thread is inside a flush: give the host silence rather than wait.
    self->SilenceHostOutputs(*process);
    return CLAP_PROCESS_CONTINUE;
  }
  return self->DoProcess(*process);
}

void IPlugCLAP::ClapOnMainThread(const clap_plugin* plugin)
{
  IPlugCLAP* self = From(plugin);
  if (!self) return;
  try
  {
    self->StartInstanceTimer();
  }
  catch (...)
  {
  }
}

const void* IPlugCLAP::ClapGetExtension(const clap_plugin* plugin, const char* id)
{
  // These tables are static and shared by every instance; each callback finds its instance through
  // From.
  static const clap_plugin_params params = {ParamsCount,       ParamsGetInfo,     ParamsGetValue,
                                            ParamsValueToText, ParamsTextToValue, ParamsFlush};
  static const clap_plugin_state state = {StateSave, StateLoad};
  static const clap_plugin_audio_ports audioPorts = {AudioPortsCount, AudioPortsGet};
  static const clap_plugin_audio_ports_config audioPortsConfig = {AudioPortsConfigCount, AudioPortsConfigGet,
                                                                  AudioPortsConfigSelect};
  static const clap_plugin_note_ports notePorts = {NotePortsCount, NotePortsGet};
  static const clap_plugin_latency latency = {LatencyGet};
  static const clap_plugin_tail tail = {TailGet};
  static const clap_plugin_preset_load presetLoad = {PresetLoadFromLocation};
  static const clap_plugin_timer_support timer = {TimerOnTimer};

  // Every extension query first checks that the pointer is a live instance.
  if (!From(plugin) || !id) return nullptr;
  if (std::strcmp(id, CLAP_EXT_PARAMS) == 0) return &params;
  if (std::strcmp(id, CLAP_EXT_STATE) == 0) return &state;
  if (std::strcmp(id, CLAP_EXT_AUDIO_PORTS) == 0) return &audioPorts;
  if (std::strcmp(id, CLAP_EXT_AUDIO_PORTS_CONFIG) == 0) return &audioPortsConfig;
  if (std::strcmp(id, CLAP_EXT_NOTE_PORTS) == 0) return &notePorts;
  if (std::strcmp(id, CLAP_EXT_LATENCY) == 0) return &latency;
  if (std::strcmp(id, CLAP_EXT_TAIL) == 0) return &tail;
  if (std::strcmp(id, CLAP_EXT_PRESET_LOAD) == 0 || std::strcmp(id, CLAP_EXT_PRESET_LOAD_COMPAT) == 0)
    return &presetLoad;
  if (std::strcmp(id, CLAP_EXT_TIMER_SUPPORT) == 0) return &timer;
  // The instance timer may live in the host's main loop as a file descriptor, with or without an editor.
  if (!From(plugin)->IsHeadless() && std::strcmp(id, CLAP_EXT_POSIX_FD_SUPPORT) == 0)
    return PosixFdExtension();
  if (From(plugin)->OffersEditor() && std::strcmp(id, CLAP_EXT_GUI) == 0) return GuiExtension();
  return nullptr;
}

// ---------------------------------------------------------------------------------------------------------
// The road of one audio block

clap_process_status IPlugCLAP::DoProcess(const clap_process& process)
{
  // Only the first input and output port are used.
  const clap_audio_buffer* in =
      process.audio_inputs && process.audio_inputs_count > 0 ? &process.audio_inputs[0] : nullptr;
  clap_audio_buffer* out =
      process.audio_outputs && process.audio_outputs_count > 0 ? &process.audio_outputs[0] : nullptr;

  const clap_input_events* events = process.in_events;
  // A missing event list or callback counts as no events.
  const uint32_t nEvents = events && events->size && events->get ? events->size(events) : 0;
  uint32_t nextEvent = 0;

  // Connections are worked out again on each call from the current layout and the buffers the host
  // gave.
  SetConnections(in, out);

  const uint32_t frames = process.frames_count;
  // These fields let SendMidiMsg, SendSysEx and PushOutputEvents work out times within this call.
  mInProcessCall = true;
  mCallOutEvents = process.out_events;
  mCallFrames = frames;
  mCallPushedTime = 0;
  mMidiOutCount = 0;
  uint32_t start = 0;
  // The do-while runs at least once, so a call with zero frames still handles its events in one
  // last, empty chunk. With 1000 frames and 512-frame buffers the chunks are 0 to 512 and 512 to
  // 1000.
  do
  {
    const uint32_t len = std::min(frames - start, mBufferFrames);
    const bool last = start + len >= frames;
    mChunkStart = start;

    // The chunk's events, in the host's order; the last chunk takes whatever is left.
    while (nextEvent < nEvents)
    {
      const clap_event_header* header = events->get(events, nextEvent);
      // An event at or after the chunk's end waits for a later chunk, while the last chunk takes
      // every remaining event, even one timed past the call.
      if (header && !last && header->time >= start + len) break;
      if (header) HandleInputEvent(*header, start, len, true);
      ++nextEvent;
    }

    if (len > 0)
    {
      ReadInputs(in, start, len);
      // Outputs start silent, so a block that writes nothing outputs zeros.
      for (size_t c = 0; c < mBufferPtrs[kOutput].size(); ++c)
        std::fill(mBufferPtrs[kOutput][c], mBufferPtrs[kOutput][c] + len, 0.0);
      ProcessBlock(mBufferPtrs[kInput].data(), mBufferPtrs[kOutput].data(), static_cast<int>(len));
      WriteOutputs(out, start, len);
    }
    start += len;
  } while (start < frames);
  mChunkStart = 0;
  // No block plays the events of an empty call: the plug-in takes them as they are.
  if (frames == 0) OnEventsWithoutBlock();

  // Every output channel is reported as non-constant.
  if (out) out->constant_mask = 0;

  // Parameter values and MIDI queued during the chunks go out once, after all audio is written.
  PushOutputEvents();
  mInProcessCall = false;
  mCallOutEvents = nullptr;
  return CLAP_PROCESS_CONTINUE;
}

void IPlugCLAP::HandleInputEvent(const clap_event_header& header, uint32_t chunkStart, uint32_t chunkFrames,
                                 bool withMidi)
{
  // Events outside the core space are ignored.
  if (header.space_id != CLAP_CORE_EVENT_SPACE_ID) return;

  switch (header.type)
  {
  case CLAP_EVENT_PARAM_VALUE:
    // The size is checked before the header is read as the larger event.
    if (header.size >= sizeof(clap_event_param_value))
      HandleParamValue(reinterpret_cast<const clap_event_param_value&>(header));
    break;
  case CLAP_EVENT_MIDI:
  {
    // MIDI is handled only when withMidi is set: process passes true and flush passes false.
    if (!withMidi || !DoesMIDIIn() || header.size < sizeof(clap_event_midi)) return;
    const auto& midi = reinterpret_cast<const clap_event_midi&>(header);
    // Only port 0 is taken, and the first byte must have its top bit set.
    if (midi.port_index != 0 || (midi.data[0] & 0x80) == 0) return;
    // The bytes as they came: a plug-in passes a message on unchanged, and one with a data byte of 0x80 or
    // more is no valid message to act on (IMidiMsg::StatusMsg), not another one.
    const int offset = OffsetInChunk(header.time, chunkStart, chunkFrames);
    ProcessMidiMsg(IMidiMsg(offset, midi.data[0], midi.data[1], midi.data[2]));
    break;
  }
  case CLAP_EVENT_MIDI_SYSEX:
  {
    if (!withMidi || !DoesMIDIIn() || header.size < sizeof(clap_event_midi_sysex)) return;
    const auto& sysex = reinterpret_cast<const clap_event_midi_sysex&>(header);
    // Empty, null and oversized buffers are refused; the upper bound keeps the cast to int in
    // range.
    if (sysex.port_index != 0 || !sysex.buffer || sysex.size == 0 || sysex.size > INT32_MAX) return;
    ProcessSysEx(ISysEx(OffsetInChunk(header.time, chunkStart, chunkFrames), sysex.buffer,
                        static_cast<int>(sysex.size)));
    break;
  }
  default:
    break;
  }
}

void IPlugCLAP::HandleParamValue(const clap_event_param_value& event)
{
  // Parameter ids are their indexes, so an id past NParams is ignored.
  IParam* param = event.param_id < static_cast<uint32_t>(NParams())
                      ? GetParam(static_cast<int>(event.param_id))
                      : nullptr;
  if (!param || !std::isfinite(event.value)) return;
  // The host's value is mapped back from exposed form and then clamped and snapped by Set.
  param->Set(FromExposed(*param, event.value));
  const int idx = static_cast<int>(event.param_id);
  // The host knows its own value: one the audio context set earlier in the call (a control change in an
  // earlier piece of a long block) is older, and telling it would leave the host on a value the parameter
  // no longer holds.
  mValuesFromAudio.Forget(idx);
  OnParamChange(idx);
  // In the audio context this waits for OnTimer to reach the editor.
  SendParameterValueFromAPI(idx, param->GetNormalized(), true);
}

void IPlugCLAP::SetConnections(const clap_audio_buffer* in, const clap_audio_buffer* out)
{
  const int nIn = ConfigInputs();
  const int nOut = ConfigOutputs();
  // A channel counts as connected only if the layout includes it and the host gave it a buffer.
  for (int c = 0; c < MaxNChannels(kInput); ++c)
    SetChannelConnections(kInput, c, 1, c < nIn && ChannelOf(in, c).Connected());
  for (int c = 0; c < MaxNChannels(kOutput); ++c)
    SetChannelConnections(kOutput, c, 1, c < nOut && ChannelOf(out, c).Connected());
}

void IPlugCLAP::ReadInputs(const clap_audio_buffer* in, uint32_t start, uint32_t frames)
{
  for (int c = 0; c < MaxNChannels(kInput); ++c)
  {
    double* dst = mBufferPtrs[kInput][static_cast<size_t>(c)];
    const HostChannel ch = IsChannelConnected(kInput, c) ? ChannelOf(in, c) : HostChannel();
    // 64-bit host data is preferred; an unconnected channel reads as silence.
    if (ch.f64)
      std::copy(ch.f64 + start, ch.f64 + start + frames, dst);
    else if (ch.f32)
      std::copy(ch.f32 + start, ch.f32 + start + frames, dst);
    else
      std::fill(dst, dst + frames, 0.0);
  }
}

void IPlugCLAP::WriteOutputs(clap_audio_buffer* out, uint32_t start, uint32_t frames)
{
  if (!out) return;
  // The loop follows the host's channels. A channel the plug-in does not drive is zeroed, and both
  // precisions are written when both are present.
  for (uint32_t c = 0; c < out->channel_count; ++c)
  {
    const HostChannel ch = ChannelOf(out, static_cast<int>(c));
    const bool ours = IsChannelConnected(kOutput, static_cast<int>(c));
    const double* src = ours ? mBufferPtrs[kOutput][c] : nullptr;
    if (ch.f64)
    {
      if (src)
        std::copy(src, src + frames, ch.f64 + start);
      else
        std::fill(ch.f64 + start, ch.f64 + start + frames, 0.0);
    }
    if (ch.f32)
    {
      if (src)
        ToHostFloats(src, ch.f32 + start, frames);
      else
        std::fill(ch.f32 + start, ch.f32 + start + frames, 0.0f);
    }
  }
}

void IPlugCLAP::SilenceHostOutputs(const clap_process& process)
{
  if (!process.audio_outputs) return;
  // Every output port is silenced, not just the first.
  for (uint32_t p = 0; p < process.audio_outputs_count; ++p)
  {
    const clap_audio_buffer& buf = process.audio_outputs[p];
    for (uint32_t c = 0; c < buf.channel_count; ++c)
    {
      const HostChannel ch = ChannelOf(&buf, static_cast<int>(c));
      if (ch.f64) std::fill(ch.f64, ch.f64 + process.frames_count, 0.0);
      if (ch.f32) std::fill(ch.f32, ch.f32 + process.frames_count, 0.0f);
    }
  }
}

void IPlugCLAP::PushParamEvents(const clap_output_events* out, uint32_t time)
{
  // Without try_push the queues are still drained, so nothing is left waiting.
  const bool canPush = out && out->try_push;
  const auto push = [&](const ParamNotification& n)
  {
    if (!canPush) return;
    if (n.kind == ParamNotification::kValue)
    {
      clap_event_param_value ev{};
      ev.header = {sizeof(ev), time, CLAP_CORE_EVENT_SPACE_ID, CLAP_EVENT_PARAM_VALUE, n.flags};
      ev.param_id = static_cast<clap_id>(n.idx);
      ev.cookie = nullptr;
      // -1 here means the value applies to every note, port, channel and key.
      ev.note_id = -1;
      ev.port_index = -1;
      ev.channel = -1;
      ev.key = -1;
      ev.value = n.value;
      out->try_push(out, &ev.header);
    }
    else
    {
      clap_event_param_gesture ev{};
      const uint16_t type = n.kind == ParamNotification::kGestureBegin ? CLAP_EVENT_PARAM_GESTURE_BEGIN
                                                                       : CLAP_EVENT_PARAM_GESTURE_END;
      ev.header = {sizeof(ev), time, CLAP_CORE_EVENT_SPACE_ID, type, n.flags};
      ev.param_id = static_cast<clap_id>(n.idx);
      out->try_push(out, &ev.header);
    }
  };
  // Main-thread notifications go out before values from the audio context, all at the same time.
  mNotificationsFromMain.Drain(push);
  mValuesFromAudio.Drain(
      [&](int idx, double value, uint32_t flags)
      {
        ParamNotification n;
        n.idx = idx;
        n.value = value;
        n.flags = flags;
        push(n);
      });
}

void IPlugCLAP::QueueMidiOut(const MidiOut& event)
{
  // A full buffer goes to the host now, with the notifications that must precede it.
  if (mMidiOutCount == mMidiOut.size()) PushOutputEvents();
  // Insertion keeps messages with equal offsets in the order they were sent.
  size_t i = mMidiOutCount++;
  // This is an insertion sort; the strict > keeps equal offsets in send order. Offsets 10 and 30
  // plus 20 give 10, 20, 30.
  while (i > 0 && mMidiOut[i - 1].offset > event.offset)
  {
    mMidiOut[i] = mMidiOut[i - 1];
    --i;
  }
  mMidiOut[i] = event;
}

void IPlugCLAP::PushOutputEvents()
{
  const clap_output_events* out = mCallOutEvents;
  // Parameter events go out first, at the last time already pushed, so they never come after a
  // later MIDI event.
  PushParamEvents(out, mCallPushedTime);
  const uint32_t lastFrame = mCallFrames > 0 ? mCallFrames - 1 : 0;
  const bool canPush = out && out->try_push;
  for (size_t i = 0; i < mMidiOutCount; ++i)
  {
    const MidiOut& m = mMidiOut[i];
    // Output lists are in time order: never before what this call already pushed.
    const uint32_t time =
        std::max(mCallPushedTime, std::min(static_cast<uint32_t>(std::max(m.offset, 0)), lastFrame));
    mCallPushedTime = time;
    // The time still advances when the host gives no list, so ordering stays consistent.
    if (!canPush) continue;
    if (m.sysex)
    {
      clap_event_midi_sysex ev{};
      ev.header = {sizeof(ev), time, CLAP_CORE_EVENT_SPACE_ID, CLAP_EVENT_MIDI_SYSEX, 0};
      ev.port_index = 0;
      ev.buffer = m.sysex;
      ev.size = m.sysexSize;
      out->try_push(out, &ev.header);
    }
    else
    {
      clap_event_midi ev{};
      ev.header = {sizeof(ev), time, CLAP_CORE_EVENT_SPACE_ID, CLAP_EVENT_MIDI, 0};
      ev.port_index = 0;
      ev.data[0] = m.msg.mStatus;
      ev.data[1] = m.msg.mData1;
      ev.data[2] = m.msg.mData2;
      out->try_push(out, &ev.header);
    }
  }
  // Events with sysex pointers are pushed before the count resets, while that data is still held
  // by the caller's ISysEx.
  mMidiOutCount = 0;
}

// ---------------------------------------------------------------------------------------------------------
// Host notifications and MIDI output

void IPlugCLAP::QueueHostEvent(const ParamNotification& notification)
{
  if (InAudioContext())
  {
    // In the audio context only values are kept, the newest per parameter; gesture begins and ends
    // are dropped there.
    if (notification.kind == ParamNotification::kValue)
      mValuesFromAudio.Store(notification.idx, notification.value, notification.flags);
  }
  else
  {
    mNotificationsFromMain.Push(notification);
    // A flush is requested so the host collects the notification without a process call.
    RequestFlushIfIdle();
  }
}

void IPlugCLAP::RequestFlushIfIdle()
{
  // While processing, the next process call pushes the queue anyway.
  if (IsProcessing()) return;
  if (mHost && mHostParams && mHostParams->request_flush) mHostParams->request_flush(mHost);
}

void IPlugCLAP::InformHostOfParamChange(int paramIdx, double normalizedValue, bool dontRecord)
{
  const IParam* param = GetParam(paramIdx);
  if (!param || std::isnan(normalizedValue)) return;
  ParamNotification n;
  n.idx = paramIdx;
  // A normalized value goes to the parameter's units and then to the exposed form the host uses.
  n.value = ToExposed(*param, param->FromNormalized(Clamp01(normalizedValue)));
  n.flags = dontRecord ? CLAP_EVENT_DONT_RECORD : 0;
  QueueHostEvent(n);
}

void IPlugCLAP::BeginInformHostOfParamChange(int paramIdx)
{
  if (!GetParam(paramIdx)) return;
  ParamNotification n;
  n.kind = ParamNotification::kGestureBegin;
  n.idx = paramIdx;
  QueueHostEvent(n);
}

void IPlugCLAP::EndInformHostOfParamChange(int paramIdx)
{
  if (!GetParam(paramIdx)) return;
  ParamNotification n;
  n.kind = ParamNotification::kGestureEnd;
  n.idx = paramIdx;
  QueueHostEvent(n);
}

int IPlugCLAP::CallOffset(int offsetInChunk) const
{
  // A chunk-relative offset becomes call-relative; a negative one counts as 0 and the sum
  // saturates at INT32_MAX.
  const long long offset = static_cast<long long>(std::max(offsetInChunk, 0)) + mChunkStart;
  return static_cast<int>(std::min<long long>(offset, INT32_MAX));
}

bool IPlugCLAP::SendMidiMsg(const IMidiMsg& msg)
{
  // MIDI output is accepted only inside a process call on the audio-context thread; elsewhere it
  // fails.
  if (!DoesMIDIOut() || !mInProcessCall || !InAudioContext()) return false;
  MidiOut event;
  event.offset = CallOffset(msg.mOffset);
  event.msg = msg;
  QueueMidiOut(event);
  return true;
}

bool IPlugCLAP::SendSysEx(const ISysEx& msg)
{
  // An empty, null or negative-size sysex is refused as well.
  if (!DoesMIDIOut() || !mInProcessCall || !InAudioContext() || !msg.mData || msg.mSize <= 0) return false;
  MidiOut event;
  event.offset = CallOffset(msg.mOffset);
  event.sysex = msg.mData;
  event.sysexSize = static_cast<uint32_t>(msg.mSize);
  QueueMidiOut(event);
  return true;
}

// ---------------------------------------------------------------------------------------------------------
// params

uint32_t IPlugCLAP::ParamsCount(const clap_plugin* plugin)
{
  const IPlugCLAP* self = From(plugin);
  return self ? static_cast<uint32_t>(self->NParams()) : 0;
}

bool IPlugCLAP::ParamsGetInfo(const clap_plugin* plugin, uint32_t index, clap_param_info* info)
{
  const IPlugCLAP* self = From(plugin);
  // A bad index fails, so the GetParam dereference below is always in range.
  if (!self || !info || index >= static_cast<uint32_t>(self->NParams())) return false;
  const IParam& param = *self->GetParam(static_cast<int>(index));

  std::memset(info, 0, sizeof(*info));
  info->id = index;
  info->flags = CLAP_PARAM_REQUIRES_PROCESS;
  if (param.GetCanAutomate()) info->flags |= CLAP_PARAM_IS_AUTOMATABLE;
  // Parameters exposed in units are reported as stepped.
  if (!IsExposedNormalized(param)) info->flags |= CLAP_PARAM_IS_STEPPED;
  // A list with a text for every entry: hosts offer the texts as a menu.
  if (param.Type() == IParam::kTypeEnum && param.GetStepped()) info->flags |= CLAP_PARAM_IS_ENUM;
  info->cookie = nullptr;
  CopyText(info->name, sizeof(info->name), param.GetName());
  CopyText(info->module, sizeof(info->module), param.GetGroup());
  if (IsExposedNormalized(param))
  {
    info->min_value = 0.0;
    info->max_value = 1.0;
    // The default is given in the same form as min and max.
    info->default_value = param.GetDefault(true);
  }
  else
  {
    info->min_value = param.GetMin();
    info->max_value = param.GetMax();
    info->default_value = param.GetDefault(false);
  }
  return true;
}

bool IPlugCLAP::ParamsGetValue(const clap_plugin* plugin, clap_id id, double* value)
{
  const IPlugCLAP* self = From(plugin);
  if (!self || !value || id >= static_cast<uint32_t>(self->NParams())) return false;
  const IParam& param = *self->GetParam(static_cast<int>(id));
  *value = ToExposed(param, param.Value());
  return true;
}

bool IPlugCLAP::ParamsValueToText(const clap_plugin* plugin, clap_id id, double value, char* buf,
                                  uint32_t size)
{
  const IPlugCLAP* self = From(plugin);
  // NaN and infinities fail before any conversion.
  if (!self || !buf || size == 0 || id >= static_cast<uint32_t>(self->NParams()) || !std::isfinite(value))
    return false;
  try
  {
    const IParam& param = *self->GetParam(static_cast<int>(id));
    WDL_String text;
    // The host value goes back to units, and the label is appended unless a display text was used.
    param.GetDisplayWithLabel(FromExposed(param, value), false, text);
    CopyText(buf, size, text.Get());
    return true;
  }
  catch (...)
  {
    return false;
  }
}

bool IPlugCLAP::ParamsTextToValue(const clap_plugin* plugin, clap_id id, const char* text, double* value)
{
  const IPlugCLAP* self = From(plugin);
  if (!self || !text || !value || id >= static_cast<uint32_t>(self->NParams())) return false;
  try
  {
    const IParam& param = *self->GetParam(static_cast<int>(id));
    double v = 0.0;
    // Text that cannot be parsed fails and leaves *value untouched.
    if (!param.StringToValue(text, v)) return false;
    *value = ToExposed(param, v);
    return true;
  }
  catch (...)
  {
    return false;
  }
}

void IPlugCLAP::ParamsFlush(const clap_plugin* plugin, const clap_input_events* in,
                            const clap_output_events* out)
{
  IPlugCLAP* self = From(plugin);
  // Flush needs only init, not activation.
  if (!self || !self->mInitialized) return;
  const ScopedFlushDenormals flushDenormals;
  AudioContextScope scope(*self);
  // Flush is skipped when another thread holds the audio context.
  if (!scope.Entered()) return;
  self->DoFlush(in, out);
}

void IPlugCLAP::DoFlush(const clap_input_events* in, const clap_output_events* out)
{
  const uint32_t n = in && in->size && in->get ? in->size(in) : 0;
  for (uint32_t i = 0; i < n; ++i)
  {
    const clap_event_header* header = in->get(in, i);
    // Zero offsets and no MIDI: flush handles only parameter events.
    if (header) HandleInputEvent(*header, 0, 0, false);
  }
  // All queued notifications go out at time 0.
  PushParamEvents(out, 0);
}

// ---------------------------------------------------------------------------------------------------------
// state

bool IPlugCLAP::StateSave(const clap_plugin* plugin, const clap_ostream* stream)
{
  const IPlugCLAP* self = From(plugin);
  try
  {
    return self && stream && stream->write && self->DoStateSave(*stream);
  }
  catch (...)
  {
    return false;
  }
}

bool IPlugCLAP::DoStateSave(const clap_ostream& stream) const
{
  IByteChunk chunk;
  if (!SaveState(chunk)) return false;
  const uint8_t* data = chunk.GetData();
  uint64_t remaining = static_cast<uint64_t>(chunk.Size());
  while (remaining > 0)
  {
    const int64_t written = stream.write(&stream, data, remaining);
    // Partial writes are looped; a write of zero, a negative count or more than asked fails.
    if (written <= 0 || static_cast<uint64_t>(written) > remaining) return false;
    data += written;
    remaining -= static_cast<uint64_t>(written);
  }
  return true;
}

bool IPlugCLAP::StateLoad(const clap_plugin* plugin, const clap_istream* stream)
{
  IPlugCLAP* self = From(plugin);
  try
  {
    return self && stream && stream->read && self->DoStateLoad(*stream);
  }
  catch (...)
  {
    return false;
  }
}

bool IPlugCLAP::DoStateLoad(const clap_istream& stream)
{
  IByteChunk chunk;
  uint8_t buf[4096];
  while (true)
  {
    const int64_t got = stream.read(&stream, buf, sizeof(buf));
    if (got == 0) break;
    // A read error, an impossible count or a total over kMaxStateBytes fails before the restore.
    if (got < 0 || got > static_cast<int64_t>(sizeof(buf)) || chunk.Size() + got > kMaxStateBytes)
      return false;
    chunk.PutBytes(buf, static_cast<int>(got));
  }
  if (!RestoreState(chunk)) return false;
  // The host is told to rescan only after a successful restore.
  AfterRestore();
  return true;
}

void IPlugCLAP::AfterRestore()
{
  // Values and texts are rescanned because restored parameters change both.
  if (mHost && mHostParams && mHostParams->rescan)
    mHostParams->rescan(mHost, CLAP_PARAM_RESCAN_VALUES | CLAP_PARAM_RESCAN_TEXT);
}

// ---------------------------------------------------------------------------------------------------------
// audio-ports and audio-ports-config

uint32_t IPlugCLAP::AudioPortsCount(const clap_plugin* plugin, bool isInput)
{
  const IPlugCLAP* self = From(plugin);
  if (!self) return 0;
  // Each direction has at most one port, present when the current layout has channels.
  return (isInput ? self->ConfigInputs() : self->ConfigOutputs()) > 0 ? 1 : 0;
}

bool IPlugCLAP::AudioPortsGet(const clap_plugin* plugin, uint32_t index, bool isInput,
                              clap_audio_port_info* info)
{
  const IPlugCLAP* self = From(plugin);
  if (!self || !info || index >= AudioPortsCount(plugin, isInput)) return false;
  const int channels = isInput ? self->ConfigInputs() : self->ConfigOutputs();
  std::memset(info, 0, sizeof(*info));
  info->id = 0;
  CopyText(info->name, sizeof(info->name), isInput ? "Audio Input" : "Audio Output");
  info->flags = CLAP_AUDIO_PORT_IS_MAIN | CLAP_AUDIO_PORT_SUPPORTS_64BITS;
  info->channel_count = static_cast<uint32_t>(channels);
  info->port_type = channels == 1 ? CLAP_PORT_MONO : (channels == 2 ? CLAP_PORT_STEREO : nullptr);
  // In-place pairing is offered only when input and output channel counts match.
  info->in_place_pair = self->ConfigInputs() == self->ConfigOutputs() ? 0 : CLAP_INVALID_ID;
  return true;
}

uint32_t IPlugCLAP::AudioPortsConfigCount(const clap_plugin* plugin)
{
  const IPlugCLAP* self = From(plugin);
  return self ? static_cast<uint32_t>(self->NIOConfigs()) : 0;
}

bool IPlugCLAP::AudioPortsConfigGet(const clap_plugin* plugin, uint32_t index,
                                    clap_audio_ports_config* config)
{
  const IPlugCLAP* self = From(plugin);
  if (!self || !config || index >= static_cast<uint32_t>(self->NIOConfigs())) return false;
  const IOConfig& io = *self->GetIOConfig(static_cast<int>(index));
  const auto portType = [](int n) { return n == 1 ? CLAP_PORT_MONO : (n == 2 ? CLAP_PORT_STEREO : nullptr); };

  std::memset(config, 0, sizeof(*config));
  config->id = index;
  // Named as the channel-IO text names the layout: "1-1", "2-2".
  WDL_String name;
  // The name joins the input and output counts, for example "2-2".
  name.SetFormatted(64, "%d-%d", io.nIn, io.nOut);
  CopyText(config->name, sizeof(config->name), name.Get());
  config->input_port_count = io.nIn > 0 ? 1 : 0;
  config->output_port_count = io.nOut > 0 ? 1 : 0;
  config->has_main_input = io.nIn > 0;
  config->main_input_channel_count = static_cast<uint32_t>(io.nIn);
  config->main_input_port_type = portType(io.nIn);
  config->has_main_output = io.nOut > 0;
  config->main_output_channel_count = static_cast<uint32_t>(io.nOut);
  config->main_output_port_type = portType(io.nOut);
  return true;
}

bool IPlugCLAP::AudioPortsConfigSelect(const clap_plugin* plugin, clap_id configId)
{
  IPlugCLAP* self = From(plugin);
  // The layout can change only while inactive, so the buffers never see a mid-flight change.
  if (!self || self->IsActive() || configId >= static_cast<uint32_t>(self->NIOConfigs())) return false;
  self->mCurrentIOConfig.store(static_cast<int>(configId), std::memory_order_release);
  return true;
}

// ---------------------------------------------------------------------------------------------------------
// note-ports, latency, tail, preset-load, timer-support

uint32_t IPlugCLAP::NotePortsCount(const clap_plugin* plugin, bool isInput)
{
  const IPlugCLAP* self = From(plugin);
  if (!self) return 0;
  // One note port per direction when that MIDI direction is supported.
  return (isInput ? self->DoesMIDIIn() : self->DoesMIDIOut()) ? 1 : 0;
}

bool IPlugCLAP::NotePortsGet(const clap_plugin* plugin, uint32_t index, bool isInput,
                             clap_note_port_info* info)
{
  // Index checks go through NotePortsCount, which also rejects an unknown instance.
  if (!info || index >= NotePortsCount(plugin, isInput)) return false;
  std::memset(info, 0, sizeof(*info));
  info->id = 0;
  info->supported_dialects = CLAP_NOTE_DIALECT_MIDI;
  info->preferred_dialect = CLAP_NOTE_DIALECT_MIDI;
  CopyText(info->name, sizeof(info->name), isInput ? "MIDI Input" : "MIDI Output");
  return true;
}

uint32_t IPlugCLAP::LatencyGet(const clap_plugin* plugin)
{
  const IPlugCLAP* self = From(plugin);
  return self ? static_cast<uint32_t>(self->GetLatency()) : 0;
}

uint32_t IPlugCLAP::TailGet(const clap_plugin* plugin)
{
  (void)plugin;
  // No tail is reported.
  return 0;
}

bool IPlugCLAP::PresetLoadFromLocation(const clap_plugin* plugin, uint32_t kind, const char* location,
                                       const char* loadKey)
{
  IPlugCLAP* self = From(plugin);
  try
  {
    return self && self->DoPresetLoad(kind, location, loadKey);
  }
  catch (...)
  {
    return false;
  }
}

bool IPlugCLAP::DoPresetLoad(uint32_t kind, const char* location, const char* loadKey)
{
  int idx = -1;
  // Only plug-in-location presets with a null location and a plain decimal key load: key "3"
  // restores preset 3.
  if (kind != CLAP_PRESET_DISCOVERY_LOCATION_PLUGIN || location || !ParseLoadKey(loadKey, idx) ||
      !RestorePreset(idx))
  {
    if (mHost && mHostPresetLoad && mHostPresetLoad->on_error)
      mHostPresetLoad->on_error(mHost, kind, location, loadKey, 0, kUnknownPresetMsg);
    return false;
  }
  AfterRestore();
  if (mHost && mHostPresetLoad && mHostPresetLoad->loaded)
    mHostPresetLoad->loaded(mHost, kind, location, loadKey);
  return true;
}

void IPlugCLAP::TimerOnTimer(const clap_plugin* plugin, clap_id timerId)
{
  IPlugCLAP* self = From(plugin);
  // Ticks from another timer id, or after unregistering, are ignored.
  if (!self || !self->mTimerRegistered || timerId != self->mTimerId) return;
  try
  {
    self->InstanceTick();
  }
  catch (...)
  {
  }
}
} // namespace iplug
