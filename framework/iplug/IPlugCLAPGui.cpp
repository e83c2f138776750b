// The CLAP gui and posix-fd-support extensions of IPlugCLAP: the editor embedded in the host's X11 window.
//
// Opening follows the host's calls: create makes the editor object (and connects to the display), set_parent
// opens its window in the host's window and lays it out, show and hide open and close it again. The
// connection's file descriptor goes to the host's main loop (posix-fd-support); the instance's 20 ms timer
// (the host's, or a timerfd in that loop) also services the editor and paces its frames. Every call answers
// false instead of failing the host.

#include <cmath>
#include <cstring>

#include "igraphics/IGraphics.h"
#include "iplug/IPlugCLAP.h"

namespace iplug
{
namespace
{
bool IsX11Api(const char* api)
{
  return api && std::strcmp(api, CLAP_WINDOW_API_X11) == 0;
}

uint32_t PixelSize(int units, double scale)
{
  const double px = std::round(units * scale);
  return px < 1.0 ? 1u : static_cast<uint32_t>(px);
}

template <class F> auto Guarded(F&& f, decltype(f()) fallback) -> decltype(f())
{
  try
  {
    return f();
  }
  catch (...)
  {
    return fallback;
  }
}
} // namespace

const clap_plugin_gui* IPlugCLAP::GuiExtension()
{
  static const clap_plugin_gui gui = {
      GuiIsApiSupported, GuiGetPreferredApi, GuiCreate,         GuiDestroy,    GuiSetScale,
      GuiGetSizeCb,      GuiCanResize,       GuiGetResizeHints, GuiAdjustSize, GuiSetSize,
      GuiSetParent,      GuiSetTransient,    GuiSuggestTitle,   GuiShow,       GuiHide};
  return &gui;
}

const clap_plugin_posix_fd_support* IPlugCLAP::PosixFdExtension()
{
  static const clap_plugin_posix_fd_support fd = {PosixFdOnFd};
  return &fd;
}

void IPlugCLAP::LogToHost(clap_log_severity severity, const char* message) const
{
  if (mHost && mHostLog && mHostLog->log && message) mHostLog->log(mHost, severity, message);
}

void IPlugCLAP::LogFromUI(const char* message)
{
  LogToHost(CLAP_LOG_WARNING, message);
}

bool IPlugCLAP::EditorResizeFromUI(int pixelWidth, int pixelHeight)
{
  // Without the host's gui extension nobody can be asked: the editor's own window follows.
  if (!mHost || !mHostGui || !mHostGui->request_resize) return true;
  if (pixelWidth < 1 || pixelHeight < 1) return false;
  return mHostGui->request_resize(mHost, static_cast<uint32_t>(pixelWidth),
                                  static_cast<uint32_t>(pixelHeight));
}

bool IPlugCLAP::GuiGetSize(uint32_t& width, uint32_t& height) const
{
  if (!mGuiCreated) return false;
  if (const igraphics::IGraphics* ui = GetUI())
  {
    width = static_cast<uint32_t>(ui->WindowWidth());
    height = static_cast<uint32_t>(ui->WindowHeight());
    return true;
  }
  // Hidden: the size it will open at again.
  const double scale = (HadEditor() ? LastEditorScale() : 1.0) * (mGuiHostScale > 0.0 ? mGuiHostScale : 1.0);
  width = PixelSize(HadEditor() ? LastEditorWidth() : GetEditorWidth(), scale);
  height = PixelSize(HadEditor() ? LastEditorHeight() : GetEditorHeight(), scale);
  return true;
}

// ---------------------------------------------------------------------------------------------------------
// Opening and closing

bool IPlugCLAP::DoGuiCreate()
{
  if (!OffersEditor() || mGuiCreated || !mInitialized) return false;
  // The host may not have called back since init (or never does): the editor needs the tick now.
  StartInstanceTimer();
  // The editor draws on the instance's tick: without the host's timer or a timerfd in its main loop (not
  // offered, or refused) it would never draw.
  if (!InstanceTimerRunning())
  {
    LogToHost(CLAP_LOG_ERROR, "The editor needs the host's timer-support or posix-fd-support.");
    return false;
  }
  if (!CreateEditor(true))
  {
    LogToHost(CLAP_LOG_ERROR, "The editor cannot open: no X display.");
    return false;
  }
  if (mGuiHostScale > 0.0) GetUI()->SetScreenScale(static_cast<float>(mGuiHostScale));
  mGuiCreated = true;
  mGuiParent = 0;
  mGuiShown = false;
  mGuiBroken = false;
  return true;
}

void IPlugCLAP::DoGuiDestroy()
{
  if (!mGuiCreated) return;
  CloseEditorWindow();
  mGuiCreated = false;
  mGuiParent = 0;
  mGuiShown = false;
}

bool IPlugCLAP::OpenEditorWindow()
{
  if (!GetUI() || mGuiParent == 0) return false;
  if (!AttachEditor(static_cast<uintptr_t>(mGuiParent)))
  {
    LogToHost(CLAP_LOG_ERROR, "The editor's window could not be created in the host's window.");
    return false;
  }
  RegisterEditorFd();
  mGuiShown = true;
  return true;
}

void IPlugCLAP::CloseEditorWindow()
{
  UnregisterEditorFd();
  CloseEditor();
  mGuiShown = false;
}

bool IPlugCLAP::DoGuiSetParent(clap_xwnd window)
{
  if (!mGuiCreated || mGuiBroken || window == 0) return false;
  if (!GetUI() && !CreateEditor(true)) return false;
  if (mGuiHostScale > 0.0) GetUI()->SetScreenScale(static_cast<float>(mGuiHostScale));
  mGuiParent = window;
  return OpenEditorWindow();
}

bool IPlugCLAP::DoGuiShow()
{
  if (!mGuiCreated || mGuiBroken) return false;
  if (GetUI() && mGuiShown)
  {
    GetUI()->ShowWindow(true);
    return true;
  }
  if (mGuiParent == 0) return false;
  // Shown again after hiding: a new editor, opened as at the first time.
  if (!GetUI())
  {
    if (!CreateEditor(true)) return false;
    if (mGuiHostScale > 0.0) GetUI()->SetScreenScale(static_cast<float>(mGuiHostScale));
  }
  return OpenEditorWindow();
}

bool IPlugCLAP::DoGuiHide()
{
  if (!mGuiCreated) return false;
  CloseEditorWindow();
  return true;
}

void IPlugCLAP::RegisterEditorFd()
{
  if (mGuiFd >= 0 || !GetUI() || !mHost || !mHostPosixFd || !mHostPosixFd->register_fd) return;
  const int fd = GetUI()->GetPlatformFD();
  if (fd >= 0 && mHostPosixFd->register_fd(mHost, fd, CLAP_POSIX_FD_READ)) mGuiFd = fd;
}

void IPlugCLAP::UnregisterEditorFd()
{
  if (mGuiFd < 0) return;
  if (mHost && mHostPosixFd && mHostPosixFd->unregister_fd) mHostPosixFd->unregister_fd(mHost, mGuiFd);
  mGuiFd = -1;
}

void IPlugCLAP::ServiceEditor(bool frameTick)
{
  igraphics::IGraphics* ui = GetUI();
  if (!ui || !ui->WindowIsOpen()) return;
  if (frameTick)
    ui->OnFrameTimer();
  else
    ui->OnPlatformEvents();
  if (!ui->PlatformWindowLost()) return;
  // The window went away without the host asking (killed, destroyed with the host's window, or the display
  // went): the editor closes, the audio and the parameters carry on. The host hears of it once, last, since
  // it may destroy the editor and make a new one from inside that call.
  CloseEditorWindow();
  if (mGuiBroken) return;
  mGuiBroken = true;
  if (mHost && mHostGui && mHostGui->closed) mHostGui->closed(mHost, true);
}

// ---------------------------------------------------------------------------------------------------------
// Entry points

bool IPlugCLAP::GuiIsApiSupported(const clap_plugin* plugin, const char* api, bool isFloating)
{
  const IPlugCLAP* self = From(plugin);
  return self && self->OffersEditor() && IsX11Api(api) && !isFloating;
}

bool IPlugCLAP::GuiGetPreferredApi(const clap_plugin* plugin, const char** api, bool* isFloating)
{
  const IPlugCLAP* self = From(plugin);
  if (!self || !self->OffersEditor() || !api || !isFloating) return false;
  *api = CLAP_WINDOW_API_X11;
  *isFloating = false;
  return true;
}

bool IPlugCLAP::GuiCreate(const clap_plugin* plugin, const char* api, bool isFloating)
{
  IPlugCLAP* self = From(plugin);
  if (!self || !IsX11Api(api) || isFloating) return false;
  return Guarded([&] { return self->DoGuiCreate(); }, false);
}

void IPlugCLAP::GuiDestroy(const clap_plugin* plugin)
{
  IPlugCLAP* self = From(plugin);
  if (!self) return;
  try
  {
    self->DoGuiDestroy();
  }
  catch (...)
  {
  }
}

bool IPlugCLAP::GuiSetScale(const clap_plugin* plugin, double scale)
{
  IPlugCLAP* self = From(plugin);
  if (!self || !self->OffersEditor() || !std::isfinite(scale) || scale <= 0.0) return false;
  // Some hosts give the scale in percent.
  if (scale >= 50.0) scale /= 100.0;
  scale = std::fmin(std::fmax(scale, kMinScreenScale), kMaxScreenScale);
  self->mGuiHostScale = scale;
  if (igraphics::IGraphics* ui = self->GetUI())
    return Guarded(
        [&]
        {
          ui->SetScreenScale(static_cast<float>(scale));
          return true;
        },
        false);
  return true;
}

bool IPlugCLAP::GuiGetSizeCb(const clap_plugin* plugin, uint32_t* width, uint32_t* height)
{
  const IPlugCLAP* self = From(plugin);
  if (!self || !width || !height) return false;
  uint32_t w = 0;
  uint32_t h = 0;
  if (!self->GuiGetSize(w, h)) return false;
  *width = w;
  *height = h;
  return true;
}

bool IPlugCLAP::GuiCanResize(const clap_plugin* plugin)
{
  (void)plugin;
  // The user resizes the editor from its corner; the host's window follows through request_resize.
  return false;
}

bool IPlugCLAP::GuiGetResizeHints(const clap_plugin* plugin, clap_gui_resize_hints_t* hints)
{
  const IPlugCLAP* self = From(plugin);
  if (!self || !self->OffersEditor() || !hints) return false;
  hints->can_resize_horizontally = false;
  hints->can_resize_vertically = false;
  hints->preserve_aspect_ratio = true;
  hints->aspect_ratio_width = static_cast<uint32_t>(self->GetEditorWidth());
  hints->aspect_ratio_height = static_cast<uint32_t>(self->GetEditorHeight());
  return true;
}

bool IPlugCLAP::GuiAdjustSize(const clap_plugin* plugin, uint32_t* width, uint32_t* height)
{
  (void)plugin;
  (void)width;
  (void)height;
  return false;
}

bool IPlugCLAP::GuiSetSize(const clap_plugin* plugin, uint32_t width, uint32_t height)
{
  // The host cannot size the editor; it may only confirm the size the editor has.
  const IPlugCLAP* self = From(plugin);
  uint32_t w = 0;
  uint32_t h = 0;
  return self && self->GuiGetSize(w, h) && w == width && h == height;
}

bool IPlugCLAP::GuiSetParent(const clap_plugin* plugin, const clap_window_t* window)
{
  IPlugCLAP* self = From(plugin);
  if (!self || !window || !IsX11Api(window->api)) return false;
  return Guarded([&] { return self->DoGuiSetParent(window->x11); }, false);
}

bool IPlugCLAP::GuiSetTransient(const clap_plugin* plugin, const clap_window_t* window)
{
  (void)plugin;
  (void)window;
  // For floating windows only; the editor is embedded.
  return false;
}

void IPlugCLAP::GuiSuggestTitle(const clap_plugin* plugin, const char* title)
{
  (void)plugin;
  (void)title;
}

bool IPlugCLAP::GuiShow(const clap_plugin* plugin)
{
  IPlugCLAP* self = From(plugin);
  if (!self) return false;
  return Guarded([&] { return self->DoGuiShow(); }, false);
}

bool IPlugCLAP::GuiHide(const clap_plugin* plugin)
{
  IPlugCLAP* self = From(plugin);
  if (!self) return false;
  return Guarded([&] { return self->DoGuiHide(); }, false);
}

void IPlugCLAP::PosixFdOnFd(const clap_plugin* plugin, int fd, clap_posix_fd_flags_t flags)
{
  (void)flags;
  IPlugCLAP* self = From(plugin);
  if (!self || fd < 0) return;
  try
  {
    // A call without an expiry (some hosts poll every descriptor) is no tick: the period stays 20 ms.
    if (fd == self->mTimerFd)
    {
      if (self->DrainTimerFd()) self->InstanceTick();
    }
    else if (fd == self->mGuiFd)
      self->ServiceEditor(false);
  }
  catch (...)
  {
  }
}
} // namespace iplug
