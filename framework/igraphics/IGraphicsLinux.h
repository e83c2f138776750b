#pragma once

// The editor on Linux: an X11 child window inside the host's window, through XCB (X11/), drawn with Cairo.

#include "igraphics/IGraphics.h"

namespace iplug
{
namespace igraphics
{
class IGraphicsLinux : public IGraphics
{
public:
  IGraphicsLinux(IGEditorDelegate& dlg, int w, int h, int fps, float scale);
  ~IGraphicsLinux() override;

protected:
  std::unique_ptr<IPlatformView> CreatePlatformView(std::string& error) override;
};
} // namespace igraphics
} // namespace iplug
