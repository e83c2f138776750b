#include "igraphics/IGraphicsLinux.h"

#include "igraphics/X11/IGraphicsX11View.h"

namespace iplug
{
namespace igraphics
{
IGraphicsLinux::IGraphicsLinux(IGEditorDelegate& dlg, int w, int h, int fps, float scale)
    : IGraphics(dlg, w, h, fps, scale)
{
}

IGraphicsLinux::~IGraphicsLinux()
{
  // The window goes while this object is still whole.
  CloseWindow();
}

std::unique_ptr<IPlatformView> IGraphicsLinux::CreatePlatformView(std::string& error)
{
  return X11View::Connect(*this, error);
}
} // namespace igraphics
} // namespace iplug
