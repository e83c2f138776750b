// The host record handed to a plug-in, with the host extensions the test host offers. Every call the
// plug-in makes into the host is recorded, so tests can check what the plug-in asked for and on which
// thread role it asked.
#pragma once

#include "clap/all.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace qfhost
{

struct RecordedRescan
{
  uint32_t flags;
  bool onMainThread;
};

struct RecordedClear
{
  clap_id paramId;
  uint32_t flags;
};

struct RecordedLog
{
  clap_log_severity severity;
  std::string message;
};

struct RecordedPresetCall
{
  uint32_t locationKind;
  std::optional<std::string> location; // empty when the plug-in passed null
  std::optional<std::string> loadKey;
  int32_t osError;     // on_error only
  std::string message; // on_error only
};

struct HostTimer
{
  clap_id id;
  uint32_t periodMs;
};

struct HostFd
{
  int fd;
  clap_posix_fd_flags_t flags;
};

// Everything the plug-in called on the host since the last ClearCalls().
struct HostCalls
{
  std::vector<RecordedRescan> paramRescans;
  std::vector<RecordedClear> paramClears;
  uint32_t paramFlushRequests = 0;
  uint32_t restartRequests = 0;
  uint32_t processRequests = 0;
  uint32_t callbackRequests = 0;
  uint32_t stateDirtyMarks = 0;
  std::vector<uint32_t> audioPortsRescans;
  uint32_t audioPortsConfigRescans = 0;
  std::vector<uint32_t> notePortsRescans;
  uint32_t latencyChanges = 0;
  uint32_t tailChanges = 0;
  std::vector<RecordedLog> logs;
  std::vector<RecordedPresetCall> presetErrors;
  std::vector<RecordedPresetCall> presetLoads;
  std::vector<std::pair<uint32_t, uint32_t>> guiResizeRequests;
  uint32_t guiClosed = 0;
  // The was_destroyed argument of each gui.closed call, in order.
  std::vector<bool> guiClosedWasDestroyed;
  // Registrations refused because the plug-in's init was running (see SetRefuseRegistrationInInit).
  std::vector<std::string> refusedInInit;
  // Calls made on a thread role the interface does not allow, by name ("params.rescan", ...).
  std::vector<std::string> threadViolations;
  // Every extension id the plug-in asked for, in order.
  std::vector<std::string> extensionQueries;
};

class HostContext
{
public:
  HostContext();
  ~HostContext();
  HostContext(const HostContext&) = delete;
  HostContext& operator=(const HostContext&) = delete;

  const clap_host* Record() const { return &mHost; }
  // For tests of create_plugin's checks (a major version of 0, ...).
  void SetClapVersion(clap_version_t version) { mHost.clap_version = version; }
  // The host answers null for these extension ids.
  void HideExtension(const std::string& id);
  void SetEchoLog(bool echo) { mEchoLog = echo; }
  // Refuses register_timer and register_fd while the plug-in's init runs, as hosts do that read the
  // plug-in's timer-support and posix-fd-support only after init has returned.
  void SetRefuseRegistrationInInit(bool refuse) { mRefuseInInit = refuse; }
  // Refuses every register_timer and register_fd, while still offering both extensions.
  void SetRefuseRegistrations(bool refuse) { mRefuseAll = refuse; }
  // Marks the time the plug-in's init runs (ClapInstance::Init does).
  void SetPluginInInit(bool inInit) { mInInit = inInit; }

  // Thread roles. The main thread is the one that made the context unless set; the audio thread is the
  // one set here, or any thread inside an AudioRoleScope.
  void SetMainThread(std::thread::id id);
  void SetAudioThread(std::optional<std::thread::id> id);
  bool IsMainThread() const;
  bool IsAudioThread() const;

  class AudioRoleScope
  {
  public:
    explicit AudioRoleScope(const HostContext& host);
    ~AudioRoleScope();
    AudioRoleScope(const AudioRoleScope&) = delete;
    AudioRoleScope& operator=(const AudioRoleScope&) = delete;

  private:
    const HostContext* mPrevious;
  };

  // The plug-in that this host serves; timers and callbacks go to it.
  void AttachPlugin(const clap_plugin* plugin) { mPlugin = plugin; }

  HostCalls Calls() const;
  void ClearCalls();
  std::vector<HostTimer> Timers() const;
  std::vector<HostFd> Fds() const;
  bool CallbackPending() const { return mCallbackPending.load(); }

  // Main-thread duties of a host's event loop: on_main_thread when asked for, and timer ticks.
  void RunPendingCallback();
  void TickTimers();
  bool TickTimer(clap_id id);
  // Tells the plug-in that a registered file descriptor is ready; false when it is not registered.
  bool NotifyFd(int fd, clap_posix_fd_flags_t flags);

  // Answers the plug-in's gui.request_resize (after it is recorded); without one the answer is true.
  void SetGuiResizeHandler(std::function<bool(uint32_t width, uint32_t height)> handler);

private:
  static HostContext* From(const clap_host* host);
  // Under the lock: true when the registration is refused (and recorded when because the plug-in's init
  // runs).
  bool RefusedRegistration(const char* what);
  template <class F> static void Record(const clap_host* host, const char* what, bool mainOnly, F&& f);

  static const void* GetExtension(const clap_host* host, const char* id);
  static void RequestRestart(const clap_host* host);
  static void RequestProcess(const clap_host* host);
  static void RequestCallback(const clap_host* host);

  clap_host mHost;
  const clap_plugin* mPlugin = nullptr;
  std::set<std::string> mHidden;
  bool mEchoLog = false;
  bool mRefuseInInit = false;
  bool mRefuseAll = false;
  std::atomic<bool> mInInit{false};

  std::thread::id mMainThread;
  std::optional<std::thread::id> mAudioThread;

  mutable std::mutex mMutex;
  HostCalls mCalls;
  std::vector<HostTimer> mTimers;
  std::vector<HostFd> mFds;
  clap_id mNextTimerId = 1;
  std::atomic<bool> mCallbackPending{false};
  std::function<bool(uint32_t, uint32_t)> mGuiResizeHandler;
};

} // namespace qfhost
