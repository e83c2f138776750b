/*
 * Implements the clap_host that the plug-in sees, recording each call the plug-in makes into a
 * HostCalls record under one mutex. Each callback goes through Record, which finds the HostContext
 * from host_data, notes a thread violation when a main-thread-only call comes from elsewhere, and
 * applies the change under the lock. Registered timers and file descriptors are only stored; the
 * host's loop drives them later through TickTimers, TickTimer, NotifyFd and RunPendingCallback,
 * which call into the plug-in without holding the lock. Extensions come from one static table, and
 * ids passed to HideExtension are answered with null.
 */
#include "HostContext.h"

#include <cstdio>
#include <cstring>

namespace qfhost
{

namespace
{

// Set by AudioRoleScope so that the current thread counts as the audio thread of one context
// without registering it through SetAudioThread.
thread_local const HostContext* tAudioScope = nullptr;

// Null becomes nullopt, so an absent string stays distinct from an empty one.
std::optional<std::string> Text(const char* s)
{
  return s ? std::optional<std::string>(s) : std::nullopt;
}

const char* SeverityName(clap_log_severity severity)
{
  switch (severity)
  {
  case CLAP_LOG_DEBUG:
    return "debug";
  case CLAP_LOG_INFO:
    return "info";
  case CLAP_LOG_WARNING:
    return "warning";
  case CLAP_LOG_ERROR:
    return "error";
  case CLAP_LOG_FATAL:
    return "fatal";
  case CLAP_LOG_HOST_MISBEHAVING:
    return "host misbehaving";
  case CLAP_LOG_PLUGIN_MISBEHAVING:
    return "plug-in misbehaving";
  default:
    return "unknown severity";
  }
}

} // namespace

// The main thread defaults to the thread that constructs the context.
HostContext::HostContext() : mMainThread(std::this_thread::get_id())
{
  mHost.clap_version = CLAP_VERSION;
  mHost.host_data = this;
  mHost.name = "qf-clap-host";
  mHost.vendor = "Quorvex Filter test tools";
  mHost.url = "";
  mHost.version = "1.0.0";
  mHost.get_extension = &HostContext::GetExtension;
  mHost.request_restart = &HostContext::RequestRestart;
  mHost.request_process = &HostContext::RequestProcess;
  mHost.request_callback = &HostContext::RequestCallback;
}

HostContext::~HostContext()
{
  mHost.host_data = nullptr;
}

void HostContext::HideExtension(const std::string& id)
{
  mHidden.insert(id);
}

void HostContext::SetMainThread(std::thread::id id)
{
  mMainThread = id;
}

void HostContext::SetAudioThread(std::optional<std::thread::id> id)
{
  mAudioThread = id;
}

bool HostContext::IsAudioThread() const
{
  // True inside an AudioRoleScope for this context, or on the thread registered with
  // SetAudioThread.
  return tAudioScope == this || (mAudioThread && *mAudioThread == std::this_thread::get_id());
}

bool HostContext::IsMainThread() const
{
  // The audio role takes precedence: the main thread inside an AudioRoleScope counts as audio, not
  // main.
  return !IsAudioThread() && std::this_thread::get_id() == mMainThread;
}

// Keeps the previous value so nested scopes restore it in reverse order.
HostContext::AudioRoleScope::AudioRoleScope(const HostContext& host) : mPrevious(tAudioScope)
{
  tAudioScope = &host;
}

HostContext::AudioRoleScope::~AudioRoleScope()
{
  tAudioScope = mPrevious;
}

// Returns a copy taken under the lock, so the caller can read it while other threads keep
// recording.
HostCalls HostContext::Calls() const
{
  std::lock_guard<std::mutex> lock(mMutex);
  return mCalls;
}

void HostContext::ClearCalls()
{
  std::lock_guard<std::mutex> lock(mMutex);
  mCalls = HostCalls{};
}

std::vector<HostTimer> HostContext::Timers() const
{
  std::lock_guard<std::mutex> lock(mMutex);
  return mTimers;
}

std::vector<HostFd> HostContext::Fds() const
{
  std::lock_guard<std::mutex> lock(mMutex);
  return mFds;
}

void HostContext::RunPendingCallback()
{
  // exchange clears the flag before calling, so a request_callback made from inside on_main_thread
  // sets it again and runs at the next call instead of being lost.
  if (mCallbackPending.exchange(false) && mPlugin && mPlugin->on_main_thread)
    mPlugin->on_main_thread(mPlugin);
}

// Only a registered fd reaches the plug-in. The lock is released before on_fd, because the plug-in
// may call register_fd or modify_fd from it, and those lock the same non-recursive mutex through
// Record.
bool HostContext::NotifyFd(int fd, clap_posix_fd_flags_t flags)
{
  bool known = false;
  {
    std::lock_guard<std::mutex> lock(mMutex);
    for (const HostFd& f : mFds)
      known = known || f.fd == fd;
  }
  if (!known || !mPlugin || !mPlugin->get_extension) return false;
  const auto* ext = static_cast<const clap_plugin_posix_fd_support*>(
      mPlugin->get_extension(mPlugin, CLAP_EXT_POSIX_FD_SUPPORT));
  if (!ext || !ext->on_fd) return false;
  ext->on_fd(mPlugin, fd, flags);
  return true;
}

void HostContext::SetGuiResizeHandler(std::function<bool(uint32_t, uint32_t)> handler)
{
  mGuiResizeHandler = std::move(handler);
}

void HostContext::TickTimers()
{
  // TickTimer checks each id again, so a timer that an earlier tick unregistered is skipped.
  for (const HostTimer& timer : Timers()) // a copy: the plug-in may (un)register while ticked
    TickTimer(timer.id);
}

// As with NotifyFd, the lock covers only the lookup, so on_timer may register or unregister
// timers.
bool HostContext::TickTimer(clap_id id)
{
  bool known = false;
  {
    std::lock_guard<std::mutex> lock(mMutex);
    for (const HostTimer& timer : mTimers)
      known = known || timer.id == id;
  }
  if (!known || !mPlugin || !mPlugin->get_extension) return false;
  const auto* ext =
      static_cast<const clap_plugin_timer_support*>(mPlugin->get_extension(mPlugin, CLAP_EXT_TIMER_SUPPORT));
  if (!ext || !ext->on_timer) return false;
  ext->on_timer(mPlugin, id);
  return true;
}

// Called inside Record with the mutex held. mRefuseAll refuses without recording anything;
// otherwise a refusal happens, and is recorded, only when refusing in init is enabled and init is
// under way.
bool HostContext::RefusedRegistration(const char* what)
{
  if (mRefuseAll) return true;
  if (!mRefuseInInit || !mInInit) return false;
  mCalls.refusedInInit.emplace_back(what);
  return true;
}

HostContext* HostContext::From(const clap_host* host)
{
  return host ? static_cast<HostContext*>(host->host_data) : nullptr;
}

// onMain is computed before taking the lock, since IsMainThread takes none. The lambda runs with
// the mutex held, so it must not call anything that locks it again.
template <class F> void HostContext::Record(const clap_host* host, const char* what, bool mainOnly, F&& f)
{
  HostContext* self = From(host);
  if (!self) return;
  const bool onMain = self->IsMainThread();
  std::lock_guard<std::mutex> lock(self->mMutex);
  if (mainOnly && !onMain) self->mCalls.threadViolations.emplace_back(what);
  f(*self, onMain);
}

void HostContext::RequestRestart(const clap_host* host)
{
  // request_restart, request_process and request_callback may come from any thread, so no
  // violation is recorded for them.
  Record(host, "request_restart", false, [](HostContext& h, bool) { ++h.mCalls.restartRequests; });
}

void HostContext::RequestProcess(const clap_host* host)
{
  Record(host, "request_process", false, [](HostContext& h, bool) { ++h.mCalls.processRequests; });
}

void HostContext::RequestCallback(const clap_host* host)
{
  Record(host, "request_callback", false,
         [](HostContext& h, bool)
         {
           ++h.mCalls.callbackRequests;
           // The request is only recorded here; RunPendingCallback later makes the on_main_thread
           // call on the host's loop.
           h.mCallbackPending = true;
         });
}

const void* HostContext::GetExtension(const clap_host* host, const char* id)
{
  // These tables are function-local statics shared by every HostContext; each callback finds its
  // own context through the clap_host it receives.
  static const clap_host_params params = {
      [](const clap_host* h, clap_param_rescan_flags flags)
      {
        Record(h, "params.rescan", true,
               [flags](HostContext& c, bool onMain) {
                 c.mCalls.paramRescans.push_back({flags, onMain});
               });
      },
      [](const clap_host* h, clap_id paramId, clap_param_clear_flags flags)
      {
        Record(h, "params.clear", true,
               [paramId, flags](HostContext& c, bool) {
                 c.mCalls.paramClears.push_back({paramId, flags});
               });
      },
      [](const clap_host* h) {
        Record(h, "params.request_flush", false, [](HostContext& c, bool) { ++c.mCalls.paramFlushRequests; });
      },
  };
  static const clap_host_state state = {
      [](const clap_host* h)
      { Record(h, "state.mark_dirty", true, [](HostContext& c, bool) { ++c.mCalls.stateDirtyMarks; }); },
  };
  static const clap_host_timer_support timers = {
      [](const clap_host* h, uint32_t periodMs, clap_id* timerId)
      {
        bool ok = false;
        Record(h, "timer_support.register_timer", true,
               [&](HostContext& c, bool)
               {
                 // A null timerId fails without an id being issued. Ids come from mNextTimerId and
                 // rise with each registration, so an unregistered id is not handed out again.
                 if (!timerId) return;
                 if (c.RefusedRegistration("timer_support.register_timer")) return;
                 *timerId = c.mNextTimerId++;
                 c.mTimers.push_back({*timerId, periodMs});
                 ok = true;
               });
        return ok;
      },
      [](const clap_host* h, clap_id timerId)
      {
        bool ok = false;
        Record(h, "timer_support.unregister_timer", true,
               [&](HostContext& c, bool)
               {
                 // Erases the first entry with the id; an unknown id returns false.
                 for (auto it = c.mTimers.begin(); it != c.mTimers.end(); ++it)
                   if (it->id == timerId)
                   {
                     c.mTimers.erase(it);
                     ok = true;
                     return;
                   }
               });
        return ok;
      },
  };
  static const clap_host_posix_fd_support fds = {
      [](const clap_host* h, int fd, clap_posix_fd_flags_t flags)
      {
        bool ok = false;
        Record(h, "posix_fd_support.register_fd", true,
               [&](HostContext& c, bool)
               {
                 if (c.RefusedRegistration("posix_fd_support.register_fd")) return;
                 // A second registration of the same fd returns false and keeps the stored flags.
                 for (const HostFd& known : c.mFds)
                   if (known.fd == fd) return;
                 c.mFds.push_back({fd, flags});
                 ok = fd >= 0;
               });
        return ok;
      },
      [](const clap_host* h, int fd, clap_posix_fd_flags_t flags)
      {
        bool ok = false;
        Record(h, "posix_fd_support.modify_fd", true,
               [&](HostContext& c, bool)
               {
                 // Updates the flags of the entry with this fd; an fd that was never registered
                 // returns false.
                 for (HostFd& known : c.mFds)
                   if (known.fd == fd)
                   {
                     known.flags = flags;
                     ok = true;
                   }
               });
        return ok;
      },
      [](const clap_host* h, int fd)
      {
        bool ok = false;
        Record(h, "posix_fd_support.unregister_fd", true,
               [&](HostContext& c, bool)
               {
                 for (auto it = c.mFds.begin(); it != c.mFds.end(); ++it)
                   if (it->fd == fd)
                   {
                     c.mFds.erase(it);
                     ok = true;
                     return;
                   }
               });
        return ok;
      },
  };
  static const clap_host_log log = {
      [](const clap_host* h, clap_log_severity severity, const char* msg)
      {
        Record(h, "log.log", false,
               [&](HostContext& c, bool)
               {
                 // A null message is stored as an empty string but echoed as "(null)".
                 c.mCalls.logs.push_back({severity, msg ? msg : ""});
                 if (c.mEchoLog)
                   std::fprintf(stderr, "[plug-in %s] %s\n", SeverityName(severity), msg ? msg : "(null)");
               });
      },
  };
  // The thread checks answer directly from the context and are not recorded.
  static const clap_host_thread_check threadCheck = {
      [](const clap_host* h)
      {
        const HostContext* c = From(h);
        return c && c->IsMainThread();
      },
      [](const clap_host* h)
      {
        const HostContext* c = From(h);
        return c && c->IsAudioThread();
      },
  };
  // The first callback, whether a rescan flag is supported, answers true for every flag.
  static const clap_host_audio_ports audioPorts = {
      [](const clap_host*, uint32_t) { return true; },
      [](const clap_host* h, uint32_t flags)
      {
        Record(h, "audio_ports.rescan", true,
               [flags](HostContext& c, bool) { c.mCalls.audioPortsRescans.push_back(flags); });
      },
  };
  static const clap_host_audio_ports_config audioPortsConfig = {
      [](const clap_host* h)
      {
        Record(h, "audio_ports_config.rescan", true,
               [](HostContext& c, bool) { ++c.mCalls.audioPortsConfigRescans; });
      },
  };
  static const clap_host_note_ports notePorts = {
      [](const clap_host*) -> uint32_t
      {
        // Every note dialect is reported as supported.
        return CLAP_NOTE_DIALECT_CLAP | CLAP_NOTE_DIALECT_MIDI | CLAP_NOTE_DIALECT_MIDI_MPE |
               CLAP_NOTE_DIALECT_MIDI2;
      },
      [](const clap_host* h, uint32_t flags)
      {
        Record(h, "note_ports.rescan", true,
               [flags](HostContext& c, bool) { c.mCalls.notePortsRescans.push_back(flags); });
      },
  };
  static const clap_host_latency latency = {
      [](const clap_host* h)
      { Record(h, "latency.changed", true, [](HostContext& c, bool) { ++c.mCalls.latencyChanges; }); },
  };
  // tail.changed is not main-thread-only, so it never adds a violation.
  static const clap_host_tail tail = {
      [](const clap_host* h)
      { Record(h, "tail.changed", false, [](HostContext& c, bool) { ++c.mCalls.tailChanges; }); },
  };
  static const clap_host_preset_load presetLoad = {
      [](const clap_host* h, uint32_t kind, const char* location, const char* key, int32_t osError,
         const char* msg)
      {
        Record(h, "preset_load.on_error", true,
               [&](HostContext& c, bool) {
                 // Text keeps a null location or key distinct from an empty one.
                 c.mCalls.presetErrors.push_back({kind, Text(location), Text(key), osError, msg ? msg : ""});
               });
      },
      [](const clap_host* h, uint32_t kind, const char* location, const char* key)
      {
        Record(h, "preset_load.loaded", true,
               [&](HostContext& c, bool) {
                 c.mCalls.presetLoads.push_back({kind, Text(location), Text(key), 0, ""});
               });
      },
  };
  static const clap_host_gui gui = {
      [](const clap_host* h) { Record(h, "gui.resize_hints_changed", true, [](HostContext&, bool) {}); },
      [](const clap_host* h, uint32_t width, uint32_t height)
      {
        // The request is recorded first, and the handler runs after Record has released the lock,
        // so it may call back into the plug-in, such as get_size. With no handler the answer is
        // true; a handler returning false, as with refuseResize, refuses the resize.
        Record(h, "gui.request_resize", true,
               [&](HostContext& c, bool) { c.mCalls.guiResizeRequests.emplace_back(width, height); });
        HostContext* self = From(h);
        return !self || !self->mGuiResizeHandler || self->mGuiResizeHandler(width, height);
      },
      [](const clap_host*) { return false; },
      [](const clap_host*) { return false; },
      [](const clap_host* h, bool wasDestroyed)
      {
        Record(h, "gui.closed", true,
               [&](HostContext& c, bool)
               {
                 ++c.mCalls.guiClosed;
                 c.mCalls.guiClosedWasDestroyed.push_back(wasDestroyed);
               });
      },
  };

  struct Offer
  {
    const char* id;
    const void* record;
  };
  // The same preset_load record is served for both the current id and its compat id.
  static const Offer offers[] = {
      {CLAP_EXT_PARAMS, &params},
      {CLAP_EXT_STATE, &state},
      {CLAP_EXT_TIMER_SUPPORT, &timers},
      {CLAP_EXT_POSIX_FD_SUPPORT, &fds},
      {CLAP_EXT_LOG, &log},
      {CLAP_EXT_THREAD_CHECK, &threadCheck},
      {CLAP_EXT_AUDIO_PORTS, &audioPorts},
      {CLAP_EXT_AUDIO_PORTS_CONFIG, &audioPortsConfig},
      {CLAP_EXT_NOTE_PORTS, &notePorts},
      {CLAP_EXT_LATENCY, &latency},
      {CLAP_EXT_TAIL, &tail},
      {CLAP_EXT_PRESET_LOAD, &presetLoad},
      {CLAP_EXT_PRESET_LOAD_COMPAT, &presetLoad},
      {CLAP_EXT_GUI, &gui},
  };

  HostContext* self = From(host);
  if (!self || !id) return nullptr;
  {
    std::lock_guard<std::mutex> lock(self->mMutex);
    // Logged before the hidden check, so queries for hidden ids still appear in extensionQueries.
    self->mCalls.extensionQueries.emplace_back(id);
  }
  // A hidden id answers null even though the table offers it.
  if (self->mHidden.count(id)) return nullptr;
  for (const Offer& offer : offers)
    if (std::strcmp(offer.id, id) == 0) return offer.record;
  return nullptr;
}

} // namespace qfhost
