/*
 * Builds the editor in one pass: it turns on mouse-over, loads the font and seven bitmaps, then
 * attaches the controls in drawing order. The background is attached first as the labels switch,
 * so the knobs, the limit toggle, the lamp, the needle and the hotspot draw over it. The resize
 * corner comes last. The lamp, the needle and the manual hotspot get the tags from the header so
 * the idle handler can find them; every other control gets kNoTag.
 */
#include "ui/QuorvexLayout.h"

#include "igraphics/IGraphics.h"
#include "ui/IBKestwindeControls.h"
#include "ui/IControlExt.h"
#include "ui/IRasterScaleCornerDragControl.h"
#include "ui/QuorvexControls.h"

using namespace iplug::igraphics;

namespace quorvex
{
namespace
{
// The only area where a press toggles the "labels" background, and the area that opens the manual.
const IRECT kLabelsHotspot(26.f, 102.f, 88.f, 121.f);
const IRECT kManualHotspot(186.f, 103.f, 244.f, 121.f);

// Parameter indices handed to the controls. The values count up from 0, so kCutoff is 2 and
// kBrickwallLimit is 4.
enum EParam
{
  kLabels = 0,
  kFilterShape,
  kCutoff,
  kResonance,
  kBrickwallLimit
};
} // namespace

void LayoutEditor(IGraphics* g, std::function<void()> openManual)
{
  g->EnableMouseOver(true);
  g->LoadFont("Roboto-Regular", "Roboto-Regular.ttf");
  const IRECT bounds(0.f, 0.f, static_cast<float>(g->Width()), static_cast<float>(g->Height()));

  // The second argument is the frame count. The background has two frames (labels off and on), the
  // big knobs have 136 and the needle strip has 87.
  const IBitmap bg = g->LoadBitmap("bg.png", 2, false, 0);
  const IBitmap shapeKnob = g->LoadBitmap("knob-3way-stack.png", 3, false, 0);
  const IBitmap resonanceKnob = g->LoadBitmap("knob-cap-stack.png", 136, false, 0);
  const IBitmap cutoffKnob = g->LoadBitmap("big-knob-stack.png", 136, false, 0);
  const IBitmap toggle = g->LoadBitmap("toggle-big-h.png", 2, false, 0);
  const IBitmap glow = g->LoadBitmap("glow_r.png", 1, false, 0);
  const IBitmap needle = g->LoadBitmap("small-VU.png", 87, false, 0);

  // The switch draws the whole background from the origin, so its drawn area covers the editor.
  // The target rectangle narrows presses to kLabelsHotspot, and this is the only control with its
  // prompt disabled.
  IControl* labels = g->AttachControl(new IBKestwindeSwitchControl(0.f, 0.f, bg, kLabels), kNoTag, "");
  labels->SetTargetRECT(kLabelsHotspot);
  labels->DisablePrompt(true);

  // Three detent positions, one for each frame of shapeKnob.
  g->AttachControl(
       new IBDetentKnobControl(53.f, 240.f, kFilterShape, 3, shapeKnob, EDirection::Vertical, 6.0), kNoTag,
       "")
      ->DisablePrompt(false);
  g->AttachControl(new IBKestwindeKnobControl(121.f, 237.f, cutoffKnob, kCutoff, EDirection::Vertical, 6.0),
                   kNoTag, "")
      ->DisablePrompt(false);
  g->AttachControl(
       new IBKestwindeKnobControl(195.f, 240.f, resonanceKnob, kResonance, EDirection::Vertical, 6.0), kNoTag,
       "")
      ->DisablePrompt(false);

  IControl* limit =
      g->AttachControl(new IBKestwindeSwitchControl(176.f, 188.f, toggle, kBrickwallLimit), kNoTag, "");
  // Four units larger than the drawn toggle on three sides; below, it reaches a whole bitmap height down.
  limit->SetTargetRECT(
      IRECT(172.f, 184.f, 180.f + static_cast<float>(toggle.W()), 192.f + static_cast<float>(toggle.H())));
  limit->DisablePrompt(false);

  g->AttachControl(new QuorvexLEDControl(198.f, 179.f, glow), kLEDTag, "");
  g->AttachControl(new QuorvexNeedleControl(108.f, 133.f, needle), kNeedleTag, "");
  g->AttachControl(new QuorvexManualHotspotControl(kManualHotspot, std::move(openManual)), kManualHotspotTag,
                   "");

  const IText badgeText(12.f, COLOR_WHITE, "Roboto-Regular", EAlign::Center, EVAlign::Middle, 0.f,
                        DEFAULT_TEXTENTRY_BGCOLOR, DEFAULT_TEXTENTRY_FGCOLOR);
  // Offers scales from 1.0 to 2.0 in steps of 0.25 over the full editor bounds.
  g->AttachControl(new IRasterScaleCornerDragControl(bounds, 20.f, {1.0f, 1.25f, 1.5f, 1.75f, 2.0f},
                                                     COLOR_TRANSLUCENT, COLOR_BLACK, COLOR_BLACK, badgeText),
                   kNoTag, "");
}
} // namespace quorvex
