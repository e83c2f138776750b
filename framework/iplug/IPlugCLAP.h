#pragma once

#include <atomic>
#include <cstdint>
#include <vector>

#include "clap/all.h"
#include "iplug/IPlugAPIBase.h"
#include "iplug/IPlugParamHandOver.h"
#include "iplug/IPlugProcessor.h"

namespace iplug
{
// The plug-in as a CLAP plug-in: owns the clap_plugin record that the host calls and implements its entry
// points and extensions (params, state, audio-ports, audio-ports-config, note-ports, latency, tail,
// preset-load, timer-support). Every entry point checks its preconditions and answers false, null or
// CLAP_PROCESS_ERROR instead of trusting the host.
//
// Threads: process, reset, start/stop_processing and flush while active run on the audio thread and never
// allocate, lock or wait; everything else runs on the main thread. Process, reset and flush run with
// subnormal numbers flushed to zero (ScopedFlushDenormals) and give the host back its own control word.
class IPlugCLAP : public IPlugAPIBase, public IPlugProcessor
{
public:
  IPlugCLAP(const InstanceInfo& info, const Config& config);
  ~IPlugCLAP() override;

  const clap_plugin* GetClapPlugin() const { return &mClapPlugin; }
  const clap_host* GetClapHost() const { return mHost; }
  const char* GetHostName() const { return mHostName.Get(); }
  const char* GetHostVersion() const { return mHostVersion.Get(); }
  bool IsHeadless() const { return mHeadless; }
  bool IsActive() const { return mActive.load(std::memory_order_acquire); }
  bool IsProcessing() const { return mProcessing.load(std::memory_order_acquire); }
  // The selected audio-ports configuration (an index into the channel layouts).
  int GetCurrentIOConfig() const { return mCurrentIOConfig.load(std::memory_order_acquire); }

  // From the audio context: the newest value of each parameter is sent with the call's output events, at
  // time 0 unless the call's MIDI went out early (SendMidiMsg), and not at all when a host value of that
  // parameter came after it in the call. From the main thread (user edits): queued, in order, for the next
  // process or flush; a flush is requested when the host is not processing. Waiting values of a parameter
  // merge into the newest; gesture marks are never lost. Gestures come from the editor only: in the audio
  // context they are ignored.
  void InformHostOfParamChange(int paramIdx, double normalizedValue, bool dontRecord = false) override;
  void BeginInformHostOfParamChange(int paramIdx) override;
  void EndInformHostOfParamChange(int paramIdx) override;

  // Inside a process call only: sent to the host at the message's offset, clamped to the call, in time order
  // (messages of one offset in the order sent). However many a call sends, none is dropped. The call's
  // parameter notifications go before its MIDI, unless the call sends more than kMidiOutBufferSize messages:
  // then the notifications and messages waiting at that point go out early, and later notifications follow
  // those messages, at the time the output has reached. False when the plug-in sends no MIDI or the call is
  // made elsewhere.
  bool SendMidiMsg(const IMidiMsg& msg) override;
  bool SendSysEx(const ISysEx& msg) override;

  // Parameters the host sees normalised (0 to 1) are the continuous ones; stepped ones (switches, lists)
  // are exposed in their own units.
  static bool IsExposedNormalized(const IParam& param) { return !param.GetStepped(); }
  static double ToExposed(const IParam& param, double value);
  static double FromExposed(const IParam& param, double exposed);

  static constexpr uint32_t kTimerPeriodMs = 20;
  // Largest block handed to ProcessBlock; larger host blocks are processed in pieces.
  static constexpr uint32_t kMaxBlockFrames = 8192;
  // Activation refuses rates outside this range: below it the filters cannot be tuned stably.
  static constexpr double kMinSampleRate = 1000.0;
  static constexpr double kMaxSampleRate = 10000000.0;
  // Largest state a host may load.
  static constexpr int kMaxStateBytes = 1 << 20;
  // Host scales of the screen outside this range are taken as its ends.
  static constexpr double kMinScreenScale = 0.5;
  static constexpr double kMaxScreenScale = 4.0;

  // The editor's window system: embedded X11 windows only.
  bool GuiCreated() const { return mGuiCreated; }
  // The editor's window size in physical pixels (editor size x draw scale x screen scale); also while the
  // editor is hidden (then its last size).
  bool GuiGetSize(uint32_t& width, uint32_t& height) const;

  // The editor asks the host for a window of this size (main thread).
  bool EditorResizeFromUI(int pixelWidth, int pixelHeight) override;
  void LogFromUI(const char* message) override;
  // A message for the host's log, when the host keeps one.
  void LogToHost(clap_log_severity severity, const char* message) const;
  // Outgoing MIDI waits in a buffer of this many messages until the call's end; a call that sends more has
  // its parameter notifications and the waiting messages pushed early, to keep the buffer fixed.
  static constexpr int kMidiOutBufferSize = 1024;

private:
  class AudioContextScope;

  static IPlugCLAP* From(const clap_plugin* plugin);

  // clap_plugin
  static bool ClapInit(const clap_plugin* plugin);
  static void ClapDestroy(const clap_plugin* plugin);
  static bool ClapActivate(const clap_plugin* plugin, double sampleRate, uint32_t minFrames,
                           uint32_t maxFrames);
  static void ClapDeactivate(const clap_plugin* plugin);
  static bool ClapStartProcessing(const clap_plugin* plugin);
  static void ClapStopProcessing(const clap_plugin* plugin);
  static void ClapReset(const clap_plugin* plugin);
  static clap_process_status ClapProcess(const clap_plugin* plugin, const clap_process* process);
  static const void* ClapGetExtension(const clap_plugin* plugin, const char* id);
  static void ClapOnMainThread(const clap_plugin* plugin);

  // params
  static uint32_t ParamsCount(const clap_plugin* plugin);
  static bool ParamsGetInfo(const clap_plugin* plugin, uint32_t index, clap_param_info* info);
  static bool ParamsGetValue(const clap_plugin* plugin, clap_id id, double* value);
  static bool ParamsValueToText(const clap_plugin* plugin, clap_id id, double value, char* buf,
                                uint32_t size);
  static bool ParamsTextToValue(const clap_plugin* plugin, clap_id id, const char* text, double* value);
  static void ParamsFlush(const clap_plugin* plugin, const clap_input_events* in,
                          const clap_output_events* out);

  // state
  static bool StateSave(const clap_plugin* plugin, const clap_ostream* stream);
  static bool StateLoad(const clap_plugin* plugin, const clap_istream* stream);

  // audio-ports and audio-ports-config
  static uint32_t AudioPortsCount(const clap_plugin* plugin, bool isInput);
  static bool AudioPortsGet(const clap_plugin* plugin, uint32_t index, bool isInput,
                            clap_audio_port_info* info);
  static uint32_t AudioPortsConfigCount(const clap_plugin* plugin);
  static bool AudioPortsConfigGet(const clap_plugin* plugin, uint32_t index, clap_audio_ports_config* config);
  static bool AudioPortsConfigSelect(const clap_plugin* plugin, clap_id configId);

  // note-ports, latency, tail, preset-load, timer-support
  static uint32_t NotePortsCount(const clap_plugin* plugin, bool isInput);
  static bool NotePortsGet(const clap_plugin* plugin, uint32_t index, bool isInput,
                           clap_note_port_info* info);
  static uint32_t LatencyGet(const clap_plugin* plugin);
  static uint32_t TailGet(const clap_plugin* plugin);
  static bool PresetLoadFromLocation(const clap_plugin* plugin, uint32_t kind, const char* location,
                                     const char* loadKey);
  static void TimerOnTimer(const clap_plugin* plugin, clap_id timerId);
  static void PosixFdOnFd(const clap_plugin* plugin, int fd, clap_posix_fd_flags_t flags);

  // gui
  static bool GuiIsApiSupported(const clap_plugin* plugin, const char* api, bool isFloating);
  static bool GuiGetPreferredApi(const clap_plugin* plugin, const char** api, bool* isFloating);
  static bool GuiCreate(const clap_plugin* plugin, const char* api, bool isFloating);
  static void GuiDestroy(const clap_plugin* plugin);
  static bool GuiSetScale(const clap_plugin* plugin, double scale);
  static bool GuiGetSizeCb(const clap_plugin* plugin, uint32_t* width, uint32_t* height);
  static bool GuiCanResize(const clap_plugin* plugin);
  static bool GuiGetResizeHints(const clap_plugin* plugin, clap_gui_resize_hints_t* hints);
  static bool GuiAdjustSize(const clap_plugin* plugin, uint32_t* width, uint32_t* height);
  static bool GuiSetSize(const clap_plugin* plugin, uint32_t width, uint32_t height);
  static bool GuiSetParent(const clap_plugin* plugin, const clap_window_t* window);
  static bool GuiSetTransient(const clap_plugin* plugin, const clap_window_t* window);
  static void GuiSuggestTitle(const clap_plugin* plugin, const char* title);
  static bool GuiShow(const clap_plugin* plugin);
  static bool GuiHide(const clap_plugin* plugin);
  static const clap_plugin_gui* GuiExtension();
  static const clap_plugin_posix_fd_support* PosixFdExtension();

  bool DoGuiCreate();
  void DoGuiDestroy();
  bool DoGuiSetParent(clap_xwnd window);
  bool DoGuiShow();
  bool DoGuiHide();
  bool OpenEditorWindow();
  void CloseEditorWindow();
  void RegisterEditorFd();
  void UnregisterEditorFd();
  void ServiceEditor(bool frameTick);
  bool OffersEditor() const { return HasUI() && !mHeadless; }

  bool DoInit();
  void DoDestroy();
  // The instance's 20 ms tick (main thread only): the host's timer when it offers timer-support, else a
  // timerfd in its main loop (posix-fd-support). Starting is idempotent; a failed start is tried again at
  // the next main-thread callback or gui create.
  void StartInstanceTimer();
  bool StartTimerFd();
  void StopInstanceTimer();
  bool InstanceTimerRunning() const { return mTimerRegistered || mTimerFd >= 0; }
  bool HostOffersFds() const
  {
    return mHostPosixFd && mHostPosixFd->register_fd && mHostPosixFd->unregister_fd;
  }
  // Reads the timerfd until it is empty; true when it had expired since the last read.
  bool DrainTimerFd();
  // One tick: the values for the editor, OnIdle, then the editor's frame.
  void InstanceTick();
  bool DoActivate(double sampleRate, uint32_t maxFrames);
  void DoDeactivate();
  clap_process_status DoProcess(const clap_process& process);
  void DoFlush(const clap_input_events* in, const clap_output_events* out);
  bool DoStateSave(const clap_ostream& stream) const;
  bool DoStateLoad(const clap_istream& stream);
  bool DoPresetLoad(uint32_t kind, const char* location, const char* loadKey);

  // Audio context
  void HandleInputEvent(const clap_event_header& header, uint32_t chunkStart, uint32_t chunkFrames,
                        bool withMidi);
  void HandleParamValue(const clap_event_param_value& event);
  void SetConnections(const clap_audio_buffer* in, const clap_audio_buffer* out);
  void ReadInputs(const clap_audio_buffer* in, uint32_t start, uint32_t frames);
  void WriteOutputs(clap_audio_buffer* out, uint32_t start, uint32_t frames);
  void SilenceHostOutputs(const clap_process& process);
  // One outgoing MIDI or system-exclusive message, its offset from the start of the process call.
  struct MidiOut
  {
    int offset = 0;
    IMidiMsg msg;
    const uint8_t* sysex = nullptr;
    uint32_t sysexSize = 0;
  };
  // An offset in the current chunk as an offset in the process call.
  int CallOffset(int offsetInChunk) const;
  void QueueMidiOut(const MidiOut& event);
  // Pushes the waiting parameter notifications, then the waiting MIDI, never earlier than what this call
  // pushed before.
  void PushOutputEvents();
  void PushParamEvents(const clap_output_events* out, uint32_t time);

  void QueueHostEvent(const ParamNotification& notification);
  void RequestFlushIfIdle();
  void AfterRestore();
  const IOConfig* CurrentIOConfig() const { return GetIOConfig(GetCurrentIOConfig()); }
  int ConfigInputs() const;
  int ConfigOutputs() const;

  clap_plugin mClapPlugin;
  const clap_plugin_descriptor* mDesc;
  const clap_host* mHost;
  bool mHeadless;
  WDL_String mHostName;
  WDL_String mHostVersion;

  const clap_host_params* mHostParams = nullptr;
  const clap_host_timer_support* mHostTimer = nullptr;
  const clap_host_preset_load* mHostPresetLoad = nullptr;
  const clap_host_gui* mHostGui = nullptr;
  const clap_host_posix_fd_support* mHostPosixFd = nullptr;
  const clap_host_log* mHostLog = nullptr;

  // The editor as the host sees it: created (until destroyed), the host's window, whether it is shown,
  // the host's screen scale (0 until the host gives one), the connection's file descriptor in the host's
  // main loop, and whether the window was lost (the host was told so, once, and is to destroy the editor).
  bool mGuiCreated = false;
  clap_xwnd mGuiParent = 0;
  bool mGuiShown = false;
  double mGuiHostScale = 0.0;
  int mGuiFd = -1;
  bool mGuiBroken = false;

  bool mInitialized = false;
  bool mTimerRegistered = false;
  clap_id mTimerId = CLAP_INVALID_ID;
  int mTimerFd = -1;
  std::atomic<bool> mActive{false};
  std::atomic<bool> mProcessing{false};
  std::atomic<int> mCurrentIOConfig{0};

  // Double buffers per channel record, sized at activation.
  std::vector<std::vector<double>> mBuffers[2];
  std::vector<double*> mBufferPtrs[2];
  uint32_t mBufferFrames = 0;
  uint32_t mChunkStart = 0;

  // Host notifications: user edits from the main thread, and the newest values the audio context set.
  ParamNotificationQueue mNotificationsFromMain;
  LatestParamValues mValuesFromAudio;
  // Outgoing MIDI of the current process call, sorted by offset, and where the call's output stands: its
  // list, its frames and the time of the last event pushed so far.
  std::vector<MidiOut> mMidiOut;
  size_t mMidiOutCount = 0;
  const clap_output_events* mCallOutEvents = nullptr;
  uint32_t mCallFrames = 0;
  uint32_t mCallPushedTime = 0;
  bool mInProcessCall = false;
};

// The class plug-ins derive from.
class Plugin : public IPlugCLAP
{
public:
  using IPlugCLAP::IPlugCLAP;
};
} // namespace iplug
