#pragma once

// The editor's layout: the font, the bitmaps and the nine controls of the Quorvex Filter editor.

#include <functional>

namespace iplug
{
namespace igraphics
{
class IGraphics;
}
} // namespace iplug

namespace quorvex
{
// Control tags the plug-in's idle handler looks for.
constexpr int kLEDTag = 0;
constexpr int kNeedleTag = 1;
constexpr int kManualHotspotTag = 3;

// Fills a new editor; openManual runs when the manual hotspot is pressed.
void LayoutEditor(iplug::igraphics::IGraphics* g, std::function<void()> openManual);
} // namespace quorvex
