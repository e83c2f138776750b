/*
 * Runs an editor on cairo. It keeps the attached controls and sends pointer and key events to
 * them, or to the value prompt while one is open. A press on a control is captured, and the host
 * gestures for its bound parameters begin with the press and end when the capture ends. Values
 * move from a control to the delegate and back to other controls on the same parameter through
 * UpdatePeers. Drawing repaints only the dirty areas into a back buffer at the total scale, then
 * hands the painted and exposed pixel areas to the platform view. Resize may ask the host and
 * undoes itself on refusal, and a draw scale left in mPendingDrawScale waits for the pointer's
 * release.
 */
#include "igraphics/IGraphics.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "igraphics/IGraphicsEditorDelegate.h"
#include "igraphics/IGraphicsOpenURL.h"
#include "igraphics/IGraphicsPrompt.h"
#include "igraphics/IGraphicsResourceCache.h"
#include "igraphics/IPlatformView.h"
#include "iplug/IParam.h"

namespace iplug
{
namespace igraphics
{
// A loaded font: the id it is found by, compared as an exact string in FindFont, and its cairo
// face.
struct IGraphics::FontEntry
{
  std::string id;
  cairo_font_face_t* face;
};

namespace
{
// A null blend, and any method not listed here, draws with OVER, cairo's normal painting.
cairo_operator_t CairoOperator(const IBlend* blend)
{
  switch (blend ? blend->mMethod : EBlend::Default)
  {
  case EBlend::SrcIn:
    return CAIRO_OPERATOR_IN;
  case EBlend::SrcOut:
    return CAIRO_OPERATOR_OUT;
  case EBlend::SrcAtop:
    return CAIRO_OPERATOR_ATOP;
  case EBlend::DstOver:
    return CAIRO_OPERATOR_DEST_OVER;
  case EBlend::DstIn:
    return CAIRO_OPERATOR_DEST_IN;
  case EBlend::DstOut:
    return CAIRO_OPERATOR_DEST_OUT;
  case EBlend::DstAtop:
    return CAIRO_OPERATOR_DEST_ATOP;
  case EBlend::Add:
    return CAIRO_OPERATOR_ADD;
  case EBlend::XOR:
    return CAIRO_OPERATOR_XOR;
  default:
    return CAIRO_OPERATOR_OVER;
  }
}

// NaN or infinity gives the fallback. Any other value is clamped to kMinScale..kMaxScale, so a
// scale of 0 becomes kMinScale.
float ClampScale(float scale, float fallback)
{
  if (!std::isfinite(scale)) return fallback;
  return std::clamp(scale, IGraphics::kMinScale, IGraphics::kMaxScale);
}

void RoundedRectPath(cairo_t* cr, const IRECT& r, float radius)
{
  // The radius is limited to half the shorter side. Example: 40 x 10 with radius 8 gives 5, which
  // makes round ends. A radius of 0 or less draws a plain rectangle.
  const double rad = std::max(0.0, std::min<double>(radius, 0.5 * std::min(r.W(), r.H())));
  if (rad <= 0.0)
  {
    cairo_rectangle(cr, r.L, r.T, r.W(), r.H());
    return;
  }
  const double pi = 3.14159265358979323846;
  // A new sub-path, so the first arc is not joined by a line to a point left over from an earlier
  // path.
  cairo_new_sub_path(cr);
  // Four quarter arcs in turn: top-right, bottom-right, bottom-left, top-left. Cairo joins each
  // arc to the previous one with a straight edge, and close_path adds the last edge.
  cairo_arc(cr, r.R - rad, r.T + rad, rad, -0.5 * pi, 0.0);
  cairo_arc(cr, r.R - rad, r.B - rad, rad, 0.0, 0.5 * pi);
  cairo_arc(cr, r.L + rad, r.B - rad, rad, 0.5 * pi, pi);
  cairo_arc(cr, r.L + rad, r.T + rad, rad, pi, 1.5 * pi);
  cairo_close_path(cr);
}
} // namespace

// Width and height are at least 1, a frame rate of 0 or less becomes 60, and an invalid scale
// becomes 1. mFrames is built from the corrected rate, so mFPS must be declared before it.
IGraphics::IGraphics(IGEditorDelegate& dlg, int w, int h, int fps, float scale)
    : mDelegate(dlg), mWidth(std::max(1, w)), mHeight(std::max(1, h)), mFPS(fps > 0 ? fps : 60),
      mDrawScale(ClampScale(scale, 1.f)), mFrames(mFPS)
{
}

IGraphics::~IGraphics()
{
  // The controls go with the editor, and the delegate may be going too (its parameters first): a press
  // still held ends its gestures without taking values back.
  EndCapture(false);
  CloseWindow();
  RemoveAllControls();
  ReleaseBackBuffer();
}

// Pixel size is the logical size times the total scale, rounded, and at least 1. Example: 300 at a
// total scale of 1.5 gives 450.
int IGraphics::WindowWidth() const
{
  return std::max(1, static_cast<int>(std::lround(mWidth * GetTotalScale())));
}

int IGraphics::WindowHeight() const
{
  return std::max(1, static_cast<int>(std::lround(mHeight * GetTotalScale())));
}

// ---------------------------------------------------------------------------------------------------------
// Size and scale

void IGraphics::Resize(int w, int h, float scale, bool needsPlatformResize)
{
  // An invalid scale keeps the current one, and sizes below 1 become 1.
  scale = ClampScale(scale, mDrawScale);
  w = std::max(1, w);
  h = std::max(1, h);
  // With nothing changed, the held press, the host and the buffer are left untouched.
  if (w == mWidth && h == mHeight && scale == mDrawScale) return;
  // Outside a drag-resize, a held press ends here: its gestures end and its values are taken back.
  // During a drag-resize the press is left for its release.
  if (!mResizingInProcess) ReleaseMouseCapture();

  const int oldW = mWidth;
  const int oldH = mHeight;
  const float oldScale = mDrawScale;
  mWidth = w;
  mHeight = h;
  mDrawScale = scale;
  if (mView && needsPlatformResize)
  {
    // The host decides about its window: a refusal leaves the editor as it was.
    if (!mDelegate.EditorResizeFromUI(WindowWidth(), WindowHeight()))
    {
      mWidth = oldW;
      mHeight = oldH;
      mDrawScale = oldScale;
      return;
    }
  }
  // The buffer is dropped, so the next draw creates one at the new pixel size and marks every
  // control dirty.
  if (mView) mView->SetPixelSize(WindowWidth(), WindowHeight());
  ReleaseBackBuffer();
  for (auto& c : mControls)
    c->OnResize();
  SetAllControlsDirty();
}

void IGraphics::SetScreenScale(float scale)
{
  // Zero, negative and non-finite scales are ignored, and others are kept in 0.25 to 8.
  // ConnectPlatform uses the same range.
  if (!std::isfinite(scale) || scale <= 0.f) return;
  scale = std::clamp(scale, 0.25f, 8.f);
  if (scale == mScreenScale) return;
  mScreenScale = scale;
  if (mView)
  {
    mView->OnScreenScaleChanged();
    mView->SetPixelSize(WindowWidth(), WindowHeight());
  }
  ReleaseBackBuffer();
  SetAllControlsDirty();
}

void IGraphics::EndDragResize()
{
  mResizingInProcess = false;
  // OnRescale runs only in the scale mode, once at the end. OnResize already ran at each step
  // inside Resize.
  if (mResizerMode == EUIResizerMode::Scale)
  {
    for (auto& c : mControls)
      c->OnRescale();
    SetAllControlsDirty();
  }
}

// Width and height stay as they are; only the draw scale follows the pointer, and the host is
// asked each step.
void IGraphics::OnDragResize(float x, float y)
{
  if (mResizerMode != EUIResizerMode::Scale) return;
  float scale = mDrawScale;
  // An axis whose press coordinate is 0 or less cannot give a ratio. It is set to kMaxScale, so
  // min picks the other axis.
  const bool useX = mMouseDownX > 0.f;
  const bool useY = mMouseDownY > 0.f;
  if (!useX && !useY) return;
  const float sx = useX ? x * mDrawScale / mMouseDownX : kMaxScale;
  const float sy = useY ? y * mDrawScale / mMouseDownY : kMaxScale;
  // Example: press at (200, 100) at scale 1, pointer now at (300, 120). sx = 1.5 and sy = 1.2, so
  // the scale becomes 1.2, the smaller ratio, and the editor still fits.
  scale = std::min(sx, sy);
  Resize(mWidth, mHeight, scale, true);
}

void IGraphics::ApplyPendingDrawScale(bool askHost)
{
  // Written as a negated test so that NaN, zero and negative values all count as nothing pending.
  // The pending value is cleared before it is applied.
  if (!(mPendingDrawScale > 0.f)) return;
  const float scale = mPendingDrawScale;
  mPendingDrawScale = 0.f;
  // The Start and End calls bracket the change as a one-step drag-resize. Resize then keeps any
  // press, and in the scale mode the controls get OnRescale.
  StartDragResize();
  Resize(mWidth, mHeight, scale, askHost);
  EndDragResize();
}

// ---------------------------------------------------------------------------------------------------------
// Controls

IControl* IGraphics::AttachControl(IControl* control, int tag, const char* group)
{
  // Controls are drawn in attach order and hit-tested in reverse, so the last one attached is on
  // top.
  if (!control) return nullptr;
  // The control gets its editor, delegate, tag and group before OnAttached, so it can use them
  // there.
  control->SetAttached(this, &mDelegate, tag, group);
  mControls.emplace_back(control);
  control->OnAttached();
  return control;
}

IControl* IGraphics::GetControl(int idx) const
{
  return idx >= 0 && idx < NControls() ? mControls[static_cast<size_t>(idx)].get() : nullptr;
}

IControl* IGraphics::GetControlWithTag(int tag) const
{
  // kNoTag never matches. When tags repeat, the first control attached wins.
  if (tag == kNoTag) return nullptr;
  for (const auto& c : mControls)
  {
    if (c->GetTag() == tag) return c.get();
  }
  return nullptr;
}

void IGraphics::RemoveAllControls()
{
  // The prompt closes without committing. The press is released and the hover pointer is cleared
  // before the controls go, so neither refers to a removed control.
  mPrompt.reset();
  ReleaseMouseCapture();
  mMouseOverControl = nullptr;
  mControls.clear();
}

void IGraphics::SetAllControlsDirty()
{
  for (auto& c : mControls)
    c->SetDirty(false);
  if (mPrompt) mPromptDirty = true;
}

void IGraphics::UpdatePeers(IControl* caller, int callerValIdx)
{
  if (!caller) return;
  // The value is read from the caller's own slot. Every other control bound to the parameter
  // receives it as a value from the plug-in.
  const int paramIdx = caller->GetParamIdx(callerValIdx);
  if (paramIdx == kNoParameter) return;
  const double value = caller->GetValue(callerValIdx);
  ForControlWithParam(paramIdx,
                      [&](IControl& c, int valIdx)
                      {
                        // The caller is skipped as a whole, so a second slot of the caller bound
                        // to the same parameter is not updated here.
                        if (&c != caller) c.SetValueFromDelegate(value, valIdx);
                      });
}

void IGraphics::ForControlWithParam(int paramIdx, const std::function<void(IControl&, int)>& func)
{
  // Every matching slot is visited, so one control with two slots on the parameter is called
  // twice.
  if (paramIdx == kNoParameter) return;
  for (auto& c : mControls)
  {
    for (int v = 0; v < c->NVals(); ++v)
    {
      if (c->GetParamIdx(v) == paramIdx) func(*c, v);
    }
  }
}

// ---------------------------------------------------------------------------------------------------------
// Pointer events

IControl* IGraphics::GetMouseControl(float x, float y) const
{
  for (auto it = mControls.rbegin(); it != mControls.rend(); ++it)
  {
    IControl& c = **it;
    // Hidden controls and controls that ignore the mouse let the press fall through to the
    // controls below them.
    if (c.IsHidden() || c.GetIgnoreMouse()) continue;
    if (c.IsHit(x, y)) return &c;
  }
  return nullptr;
}

void IGraphics::ReleaseMouseCapture()
{
  // The normal end of a press: gestures end and the control shows what the parameters hold now.
  EndCapture(true);
}

void IGraphics::EndCapture(bool takeParamValues)
{
  IControl* c = mCapturedControl;
  // The capture is cleared before any work, so a nested release finds nothing and ends no gesture
  // twice.
  mCapturedControl = nullptr;
  if (!c) return;
  // A press that ends without its release (a resize, a closing editor) still ends its host gestures.
  for (int v = 0; v < c->NVals(); ++v)
  {
    const int paramIdx = c->GetParamIdx(v);
    if (paramIdx != kNoParameter) mDelegate.EndInformHostOfParamChangeFromUI(paramIdx);
  }
  // The cursor returns even if the control never hid it; HideMouseCursor does nothing when it is
  // already shown.
  HideMouseCursor(false);
  if (!takeParamValues) return;
  // Values from the plug-in were ignored while the control was held; it ends showing what the parameters
  // hold now.
  for (int v = 0; v < c->NVals(); ++v)
  {
    // Unbound slots keep their value. A bound slot gets its parameter's normalised value through
    // the same path as values from the plug-in.
    if (const IParam* param = c->GetParam(v)) c->SetValueFromDelegate(param->GetNormalized(), v);
  }
}

void IGraphics::OnMouseDown(const std::vector<IMouseInfo>& points, bool continuesClickRun)
{
  // A press of a fast run of clicks after the one that opened the prompt, chose from it or closed it lands
  // where that one did, on a menu item the user has not seen or on the control the closed prompt hid.
  mLastPressLeftOut = continuesClickRun && mClickRunLeftOut;
  if (mLastPressLeftOut) return;
  // Only a single-point press is recorded: as the origin for OnDragResize and as the position
  // EndLostDrag releases at.
  if (points.size() == 1)
  {
    mMouseDownX = points[0].x;
    mMouseDownY = points[0].y;
    mLastMouse = points[0];
  }
  const bool promptWasOpen = mPrompt != nullptr;
  for (const IMouseInfo& info : points)
    DoMouseDown(info);
  // The next press of a fast run is left out when this one opened or closed the prompt.
  mClickRunLeftOut = promptWasOpen != (mPrompt != nullptr);
}

void IGraphics::DoMouseDown(const IMouseInfo& info)
{
  // While the prompt is open, every press goes to it and no control sees it.
  if (mPrompt)
  {
    PressOnPrompt(info.x, info.y);
    return;
  }
  IControl* c = GetMouseControl(info.x, info.y);
  if (!c) return;

  const int valIdx = c->GetValIdxForPos(info.x, info.y);
  // A position with no slot (-1) falls back to slot 0 for the right-press test.
  const int paramIdx = c->GetParamIdx(valIdx >= 0 ? valIdx : 0);
  if (info.ms.R && paramIdx != kNoParameter)
  {
    // The parameter's context menu; this editor offers none.
    ReleaseMouseCapture();
    return;
  }

  // Any earlier press ends first, so each control's Begin and End calls stay paired.
  ReleaseMouseCapture();
  mCapturedControl = c;
  // One gesture is begun for each bound slot. EndCapture ends exactly these when the capture ends.
  for (int v = 0; v < c->NVals(); ++v)
  {
    const int p = c->GetParamIdx(v);
    if (p != kNoParameter) mDelegate.BeginInformHostOfParamChangeFromUI(p);
  }
  c->OnMouseDown(info.x, info.y, info.ms);
}

void IGraphics::OnMouseUp(const std::vector<IMouseInfo>& points)
{
  if (points.size() == 1) mLastMouse = points[0];
  ReleasePointers(points, true);
  // After the release, the hover state follows a mouse pointer to wherever it came up; touches
  // leave hover unchanged.
  if (points.size() == 1 && !points[0].ms.IsTouch()) OnMouseOver(points[0].x, points[0].y, points[0].ms);
}

void IGraphics::EndLostDrag(bool windowGoing)
{
  // With neither a captured press nor a drag-resize, there is nothing to end.
  if (!mCapturedControl && !mResizingInProcess) return;
  // The release is replayed at the last known position with no movement. During a drag-resize it
  // carries the last Shift state seen.
  IMouseInfo info = mLastMouse;
  info.dX = 0.f;
  info.dY = 0.f;
  if (mResizingInProcess) info.ms.S = mDragResizeShiftHeld;
  // When the window is going, a pending scale is applied without asking the host for a new window
  // size.
  ReleasePointers({info}, !windowGoing);
}

void IGraphics::ReleasePointers(const std::vector<IMouseInfo>& points, bool askHost)
{
  for (const IMouseInfo& info : points)
  {
    IControl* c = mCapturedControl;
    if (!c) continue;
    c->OnMouseUp(info.x, info.y, info.ms);
    // The release may have closed or rebuilt nothing; the capture ends here with its gestures.
    if (mCapturedControl == c) ReleaseMouseCapture();
  }

  // A drag-resize ends with its release, and then any scale set during it is applied.
  if (mResizingInProcess)
  {
    EndDragResize();
    mDragResizeShiftHeld = false;
  }
  ApplyPendingDrawScale(askHost);
}

void IGraphics::OnMouseDrag(const std::vector<IMouseInfo>& points)
{
  if (points.size() == 1) mLastMouse = points[0];
  // While resizing, a single pointer drives only the scale; the captured control gets no drag.
  if (mResizingInProcess && points.size() == 1)
  {
    // Controls draw the Shift record (the corner handle hides its badge): a change is redrawn also when
    // this step leaves the scale as it was.
    if (points[0].ms.S != mDragResizeShiftHeld) SetAllControlsDirty();
    mDragResizeShiftHeld = points[0].ms.S;
    OnDragResize(points[0].x, points[0].y);
    return;
  }
  IControl* c = mCapturedControl;
  if (!c) return;
  for (const IMouseInfo& info : points)
  {
    // Steps that did not move are not passed on, so OnMouseDrag always has some delta.
    if (info.dX != 0.f || info.dY != 0.f) c->OnMouseDrag(info.x, info.y, info.dX, info.dY, info.ms);
  }
}

// Returns true when the double click was used, false when it landed on no control.
bool IGraphics::OnMouseDblClick(float x, float y, const IMouseMod& mod)
{
  // The second press of a run of clicks: left out as OnMouseDown leaves out one that continues a run.
  mLastPressLeftOut = mClickRunLeftOut;
  if (mLastPressLeftOut) return true;
  if (mPrompt)
  {
    PressOnPrompt(x, y);
    // The run is left out from here on when this press closed the prompt.
    mClickRunLeftOut = !mPrompt;
    return true;
  }
  IControl* c = GetMouseControl(x, y);
  if (!c) return false;
  // For such controls the double click is a fresh press, with capture and gestures, not a run
  // continuation.
  if (c->GetMouseDblAsSingleClick())
  {
    IMouseInfo info;
    info.x = x;
    info.y = y;
    info.ms = mod;
    OnMouseDown({info});
    return true;
  }
  // OnMouseDblClick runs without a capture or gestures of its own. Any press still captured then
  // ends, and its values are taken back.
  c->OnMouseDblClick(x, y, mod);
  ReleaseMouseCapture();
  return true;
}

void IGraphics::OnMouseWheel(float x, float y, const IMouseMod& mod, float d)
{
  // While the prompt is open, the wheel does nothing. Otherwise it reaches the topmost hit control
  // without capture or gestures.
  if (mPrompt) return;
  if (IControl* c = GetMouseControl(x, y)) c->OnMouseWheel(x, y, mod, d);
}

bool IGraphics::OnMouseOver(float x, float y, const IMouseMod& mod)
{
  // The prompt's hover is updated even when hover tracking is off for controls.
  if (mPrompt && mPrompt->OnMouseOver(x, y)) mPromptDirty = true;
  if (!mMouseOverEnabled) return false;
  IControl* c = GetMouseControl(x, y);
  if (c != mMouseOverControl)
  {
    IControl* left = mMouseOverControl;
    // The new control is recorded before the old one's OnMouseOut, so code run there sees the
    // current hover state.
    mMouseOverControl = c;
    if (left) left->OnMouseOut();
  }
  if (c) c->OnMouseOver(x, y, mod);
  return c != nullptr;
}

void IGraphics::OnMouseOut()
{
  // The point (-1, -1) lies outside the editor and clears the prompt's hover.
  if (mPrompt && mPrompt->OnMouseOver(-1.f, -1.f)) mPromptDirty = true;
  IControl* left = mMouseOverControl;
  mMouseOverControl = nullptr;
  if (left) left->OnMouseOut();
}

bool IGraphics::OnKeyDown(const IKeyPress& key)
{
  // Keys are used only by an open prompt. Returning true tells the platform the key was consumed.
  if (!mPrompt) return false;
  const IPrompt::EResult result = mPrompt->OnKeyDown(key);
  mPromptDirty = true;
  // Commit sets the value; any other result except None closes the prompt without one.
  if (result != IPrompt::EResult::None) ClosePrompt(result == IPrompt::EResult::Commit);
  return true;
}

void IGraphics::PressOnPrompt(float x, float y)
{
  // Callers check that mPrompt is set before calling this.
  const IPrompt::EResult result = mPrompt->OnMouseDown(x, y);
  if (result != IPrompt::EResult::None) ClosePrompt(result == IPrompt::EResult::Commit);
}

ECursor IGraphics::SetMouseCursor(ECursor cursor)
{
  const ECursor previous = mCursor;
  mCursor = cursor;
  // The cursor is kept even without a view, so OpenWindow can apply it later.
  if (mView) mView->SetCursor(cursor);
  return previous;
}

void IGraphics::HideMouseCursor(bool hide)
{
  if (mCursorHidden == hide) return;
  mCursorHidden = hide;
  if (mView) mView->HideCursor(hide);
}

// ---------------------------------------------------------------------------------------------------------
// The prompt

void IGraphics::PromptUserInput(IControl& control, const IRECT& bounds, int valIdx)
{
  // An unbound slot gets no prompt. An open prompt is cancelled first, so at most one exists.
  if (!control.GetParam(valIdx)) return;
  if (mPrompt) ClosePrompt(false);
  mPrompt = std::make_unique<IPrompt>(*this, control, bounds, valIdx);
  mPromptDirty = true;
  if (!mView) return;
  mView->SetWantsKeys(true);
  // Key events are wanted for both prompt kinds, but only text entry takes keyboard focus.
  if (mPrompt->GetKind() == IPrompt::EKind::TextEntry) mView->TakeKeyboardFocus();
}

void IGraphics::CancelPrompt()
{
  if (mPrompt) ClosePrompt(false);
}

void IGraphics::ClosePrompt(bool commit)
{
  // mPrompt is empty before the value is set, so code run by SetValueFromUserInput sees no open
  // prompt.
  std::unique_ptr<IPrompt> prompt = std::move(mPrompt);
  // The closed prompt's area is kept, so the next IsDirty repaints what it covered.
  mLastPromptRect = prompt->GetDrawRECT();
  mPromptDirty = true;
  if (mView)
  {
    if (prompt->GetKind() == IPrompt::EKind::TextEntry) mView->ReleaseKeyboardFocus();
    mView->SetWantsKeys(false);
  }
  double normalized = 0.0;
  // Without commit, or when the prompt yields no value, the control is left as it was.
  if (commit && prompt->GetCommitValue(normalized))
    prompt->GetControl().SetValueFromUserInput(normalized, prompt->GetValIdx());
}

// ---------------------------------------------------------------------------------------------------------
// Dirty areas and drawing

bool IGraphics::IsDirty(IRECTList& rects) const
{
  const IRECT editor(0.f, 0.f, static_cast<float>(mWidth), static_cast<float>(mHeight));
  const int before = rects.Size();
  for (const auto& c : mControls)
  {
    // Control areas are clipped to the editor, so a control hanging past an edge adds only its
    // visible part.
    if (c->IsDirty()) rects.Add(c->GetRECT().Intersect(editor));
  }
  if (mPromptDirty)
  {
    // Both areas are padded by 1, matching the padded test in Draw.
    if (mLastPromptRect.HasArea()) rects.Add(mLastPromptRect.GetPadded(1.f).Intersect(editor));
    if (mPrompt) rects.Add(mPrompt->GetDrawRECT().GetPadded(1.f).Intersect(editor));
  }
  // True only when this call added an area. Areas already in the list do not count.
  return rects.Size() > before;
}

cairo_surface_t* IGraphics::GetBackBuffer()
{
  if (!mBackBuffer)
  {
    // Created lazily at the window's pixel size. On failure, null is returned and the next call
    // tries again.
    mBackBuffer = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, WindowWidth(), WindowHeight());
    if (cairo_surface_status(mBackBuffer) != CAIRO_STATUS_SUCCESS)
    {
      cairo_surface_destroy(mBackBuffer);
      mBackBuffer = nullptr;
      return nullptr;
    }
    // A new buffer holds nothing yet.
    SetAllControlsDirty();
  }
  return mBackBuffer;
}

void IGraphics::ReleaseBackBuffer()
{
  if (mBackBuffer) cairo_surface_destroy(mBackBuffer);
  mBackBuffer = nullptr;
}

// Dirty areas in editor units are scaled to pixels, aligned and clipped to the window. Each area
// is cleared to opaque black, then every visible control touching it is redrawn in attach order,
// with the prompt last. Example: at total scale 2, (10, 10, 20, 20) becomes pixels (20, 20, 40,
// 40).
void IGraphics::Draw(const IRECTList& rects, IRECTList* painted)
{
  cairo_surface_t* buffer = GetBackBuffer();
  if (!buffer) return;
  cairo_t* cr = cairo_create(buffer);
  mContext = cr;
  const float scale = GetTotalScale();
  const IRECT window(0.f, 0.f, static_cast<float>(WindowWidth()), static_cast<float>(WindowHeight()));

  IRECTList pixelRects;
  for (const IRECT& r : rects)
    pixelRects.Add(r.GetScaled(scale).GetPixelAligned().Intersect(window));

  for (const IRECT& px : pixelRects)
  {
    if (!px.HasArea()) continue;
    // Only areas with pixels are reported, so PresentPainted sends nothing for empty ones.
    if (painted) painted->Add(px);
    cairo_save(cr);
    cairo_rectangle(cr, px.L, px.T, px.W(), px.H());
    cairo_clip(cr);
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_set_source_rgba(cr, 0, 0, 0, 1);
    cairo_paint(cr);
    cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
    cairo_scale(cr, scale, scale);
    // The area is turned back into editor units to test which controls it touches.
    const IRECT area = px.GetScaled(1.f / scale);
    for (auto& c : mControls)
    {
      if (!c->IsHidden() && c->GetRECT().Intersects(area)) DrawControl(*c);
    }
    if (mPrompt && mPrompt->GetDrawRECT().GetPadded(1.f).Intersects(area)) mPrompt->Draw(*this);
    cairo_restore(cr);
  }

  mContext = nullptr;
  cairo_destroy(cr);
  cairo_surface_flush(buffer);
  // Every control's dirty flag is cleared here, including controls outside the areas drawn.
  for (auto& c : mControls)
    c->ClearDirty();
  mPromptDirty = false;
  mLastPromptRect = IRECT();
}

// Each control is clipped to its own rectangle, and the highlight mark is drawn over it.
void IGraphics::DrawControl(IControl& control)
{
  cairo_save(mContext);
  const IRECT& r = control.GetRECT();
  cairo_rectangle(mContext, r.L, r.T, r.W(), r.H());
  cairo_clip(mContext);
  control.Draw(*this);
  control.DrawPTHighlight(*this);
  cairo_restore(mContext);
}

bool IGraphics::DrawDirty(IRECTList* painted)
{
  IRECTList rects;
  if (!IsDirty(rects)) return false;
  Draw(rects, painted);
  return true;
}

// Everything is redrawn first, so the file holds the whole editor. Returns false with no path, no
// buffer, or a failed write.
bool IGraphics::WriteToPNG(const char* path)
{
  if (!path) return false;
  SetAllControlsDirty();
  DrawDirty();
  cairo_surface_t* buffer = GetBackBuffer();
  return buffer && cairo_surface_write_to_png(buffer, path) == CAIRO_STATUS_SUCCESS;
}

void IGraphics::SetSourceColor(const IColor& color, const IBlend* blend)
{
  // Alpha is scaled by the blend weight. Example: A of 255 with weight 0.5 gives 0.5.
  cairo_set_source_rgba(mContext, color.R / 255.0, color.G / 255.0, color.B / 255.0,
                        color.A / 255.0 * BlendWeight(blend));
  cairo_set_operator(mContext, CairoOperator(blend));
}

// BeginShape and EndShape must pair. The save and restore keep the source, operator and line width
// set by one shape from reaching the next.
void IGraphics::BeginShape()
{
  cairo_save(mContext);
  cairo_new_path(mContext);
}

void IGraphics::EndShape()
{
  cairo_restore(mContext);
}

void IGraphics::DrawBitmap(const IBitmap& bitmap, const IRECT& bounds, int frame, const IBlend* blend)
{
  const APIBitmap* image = bitmap.GetAPIBitmap();
  if (!mContext || !image) return;
  int resolution = 1;
  // SurfaceFor also returns the image's pixels per editor unit. Source offsets are multiplied by
  // it, and drawing is scaled down by it.
  cairo_surface_t* surface = image->SurfaceFor(GetTotalScale(), resolution);
  if (!surface) return;

  const int n = std::max(1, bitmap.N());
  // Frames count from 1. Out-of-range numbers are clamped to the first or last frame.
  frame = std::clamp(frame, 1, n);
  const int fw = bitmap.FW();
  const int fh = bitmap.FH();
  if (fw <= 0 || fh <= 0) return;
  // Example: a horizontal strip with frames 40 wide gives frame 3 a source x of 80.
  const int srcX = bitmap.GetFramesAreHorizontal() ? (frame - 1) * fw : 0;
  const int srcY = bitmap.GetFramesAreHorizontal() ? 0 : (frame - 1) * fh;

  // The frame as a surface of its own: at fractional scales the filter must not reach the neighbouring
  // frames.
  cairo_surface_t* sub = cairo_surface_create_for_rectangle(surface, srcX * resolution, srcY * resolution,
                                                            fw * resolution, fh * resolution);
  cairo_save(mContext);
  // The drawn area is at most one frame, placed at the bounds' top-left, so a larger rectangle
  // does not stretch the frame.
  cairo_rectangle(mContext, bounds.L, bounds.T, std::min<float>(bounds.W(), static_cast<float>(fw)),
                  std::min<float>(bounds.H(), static_cast<float>(fh)));
  cairo_clip(mContext);
  cairo_translate(mContext, bounds.L, bounds.T);
  cairo_scale(mContext, 1.0 / resolution, 1.0 / resolution);
  cairo_set_source_surface(mContext, sub, 0, 0);
  // PAD repeats the edge pixels, so filtering at the frame's border does not fade into
  // transparency.
  cairo_pattern_set_extend(cairo_get_source(mContext), CAIRO_EXTEND_PAD);
  cairo_pattern_set_filter(cairo_get_source(mContext), CAIRO_FILTER_GOOD);
  cairo_set_operator(mContext, CairoOperator(blend));
  cairo_paint_with_alpha(mContext, BlendWeight(blend));
  cairo_restore(mContext);
  cairo_surface_destroy(sub);
}

// PushClip must be paired with PopClip. Both do nothing outside Draw.
void IGraphics::PushClip(const IRECT& bounds)
{
  if (!mContext) return;
  cairo_save(mContext);
  cairo_new_path(mContext);
  cairo_rectangle(mContext, bounds.L, bounds.T, bounds.W(), bounds.H());
  cairo_clip(mContext);
}

void IGraphics::PopClip()
{
  if (mContext) cairo_restore(mContext);
}

void IGraphics::FillRect(const IColor& color, const IRECT& bounds, const IBlend* blend)
{
  if (!mContext) return;
  BeginShape();
  cairo_rectangle(mContext, bounds.L, bounds.T, bounds.W(), bounds.H());
  SetSourceColor(color, blend);
  cairo_fill(mContext);
  EndShape();
}

void IGraphics::DrawRect(const IColor& color, const IRECT& bounds, const IBlend* blend, float thickness)
{
  if (!mContext) return;
  BeginShape();
  // The outline lies inside the rectangle, so that a clip to the rectangle keeps all of it.
  const float h = 0.5f * thickness;
  // Example: thickness 2 moves each edge of the path in by 1.
  cairo_rectangle(mContext, bounds.L + h, bounds.T + h, bounds.W() - thickness, bounds.H() - thickness);
  SetSourceColor(color, blend);
  cairo_set_line_width(mContext, thickness);
  cairo_stroke(mContext);
  EndShape();
}

void IGraphics::FillRoundRect(const IColor& color, const IRECT& bounds, float cornerRadius,
                              const IBlend* blend)
{
  if (!mContext) return;
  BeginShape();
  RoundedRectPath(mContext, bounds, cornerRadius);
  SetSourceColor(color, blend);
  cairo_fill(mContext);
  EndShape();
}

void IGraphics::DrawRoundRect(const IColor& color, const IRECT& bounds, float cornerRadius,
                              const IBlend* blend, float thickness)
{
  if (!mContext) return;
  BeginShape();
  const float h = 0.5f * thickness;
  // Inset by half the stroke, with the radius reduced by the same amount, so the outer edge keeps
  // the requested radius.
  RoundedRectPath(mContext, bounds.GetPadded(-h), std::max(0.f, cornerRadius - h));
  SetSourceColor(color, blend);
  cairo_set_line_width(mContext, thickness);
  cairo_stroke(mContext);
  EndShape();
}

void IGraphics::FillCircle(const IColor& color, float cx, float cy, float r, const IBlend* blend)
{
  if (!mContext) return;
  BeginShape();
  // A negative radius draws nothing.
  cairo_arc(mContext, cx, cy, std::max(0.f, r), 0.0, 2.0 * 3.14159265358979323846);
  SetSourceColor(color, blend);
  cairo_fill(mContext);
  EndShape();
}

void IGraphics::FillTriangle(const IColor& color, float x1, float y1, float x2, float y2, float x3, float y3,
                             const IBlend* blend)
{
  if (!mContext) return;
  BeginShape();
  cairo_move_to(mContext, x1, y1);
  cairo_line_to(mContext, x2, y2);
  cairo_line_to(mContext, x3, y3);
  cairo_close_path(mContext);
  SetSourceColor(color, blend);
  cairo_fill(mContext);
  EndShape();
}

void IGraphics::DrawLine(const IColor& color, float x1, float y1, float x2, float y2, const IBlend* blend,
                         float thickness)
{
  if (!mContext) return;
  BeginShape();
  cairo_move_to(mContext, x1, y1);
  cairo_line_to(mContext, x2, y2);
  SetSourceColor(color, blend);
  cairo_set_line_width(mContext, thickness);
  cairo_stroke(mContext);
  EndShape();
}

namespace
{
void ApplyFont(cairo_t* cr, cairo_font_face_t* face, float size)
{
  cairo_set_font_face(cr, face);
  cairo_set_font_size(cr, size);
  cairo_font_options_t* options = cairo_font_options_create();
  cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
  cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_SLIGHT);
  // Metric hinting is off, so text widths are not rounded to whole pixels and follow the size
  // smoothly.
  cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
  cairo_set_font_options(cr, options);
  cairo_font_options_destroy(options);
}
} // namespace

void IGraphics::DrawText(const IText& text, const char* str, const IRECT& bounds, const IBlend* blend)
{
  // A null or empty string, or an unknown font, draws nothing.
  if (!mContext || !str || !str[0]) return;
  FontEntry* font = FindFont(text.mFont);
  if (!font) return;

  cairo_save(mContext);
  ApplyFont(mContext, font->face, text.mSize);
  cairo_text_extents_t te;
  cairo_text_extents(mContext, str, &te);
  cairo_font_extents_t fe;
  cairo_font_extents(mContext, &fe);
  // Vertical centring on the height of capitals and figures, so that labels and numbers sit in the middle.
  cairo_text_extents_t cap;
  cairo_text_extents(mContext, "H", &cap);
  const double capHeight = -cap.y_bearing;

  double x = bounds.L;
  // Example: bounds 0 to 100 with an advance of 40: Center gives x 30, Far gives x 60.
  if (text.mAlign == EAlign::Center) x = bounds.MW() - 0.5 * te.x_advance;
  if (text.mAlign == EAlign::Far) x = bounds.R - te.x_advance;
  // The baseline is the middle plus half the height of "H". Example: middle 50 and cap height 10
  // give baseline 55.
  double y = bounds.MH() + 0.5 * capHeight;
  if (text.mVAlign == EVAlign::Top) y = bounds.T + fe.ascent;
  if (text.mVAlign == EVAlign::Bottom) y = bounds.B - fe.descent;

  // Rotation is in degrees about the bounds' centre, applied after the position is computed.
  if (text.mAngle != 0.f)
  {
    cairo_translate(mContext, bounds.MW(), bounds.MH());
    cairo_rotate(mContext, text.mAngle * 3.14159265358979323846 / 180.0);
    cairo_translate(mContext, -bounds.MW(), -bounds.MH());
  }
  SetSourceColor(text.mFGColor, blend);
  cairo_move_to(mContext, x, y);
  cairo_show_text(mContext, str);
  cairo_restore(mContext);
}

// Returns the advance at the text size in editor units. The draw scale plays no part, and a null,
// empty or unknown input gives 0.
float IGraphics::MeasureText(const IText& text, const char* str)
{
  if (!str || !str[0]) return 0.f;
  FontEntry* font = FindFont(text.mFont);
  if (!font) return 0.f;
  // Measuring needs a context; outside Draw a scratch one on a tiny surface does.
  cairo_surface_t* scratch = nullptr;
  cairo_t* cr = mContext;
  if (!cr)
  {
    scratch = cairo_image_surface_create(CAIRO_FORMAT_A8, 1, 1);
    cr = cairo_create(scratch);
  }
  cairo_save(cr);
  ApplyFont(cr, font->face, text.mSize);
  cairo_text_extents_t te;
  cairo_text_extents(cr, str, &te);
  cairo_restore(cr);
  if (scratch)
  {
    cairo_destroy(cr);
    cairo_surface_destroy(scratch);
  }
  return static_cast<float>(te.x_advance);
}

// ---------------------------------------------------------------------------------------------------------
// Resources

IGraphics::FontEntry* IGraphics::FindFont(const char* fontID) const
{
  if (!fontID) return nullptr;
  for (const auto& f : mFonts)
  {
    // Linear search by exact id; the first font loaded with an id is found.
    if (f->id == fontID) return f.get();
  }
  return nullptr;
}

bool IGraphics::LoadFont(const char* fontID, const char* fileName)
{
  if (!fontID || !fontID[0]) return false;
  // An id already loaded returns true without reading the file, even when the file name differs.
  if (FindFont(fontID)) return true;
  cairo_font_face_t* face = LoadFontFace(fileName, GetBundleID(), GetSharedResourcesSubPath());
  if (!face) return false;
  mFonts.push_back(std::make_unique<FontEntry>(FontEntry{fontID, face}));
  return true;
}

bool IGraphics::HasFont(const char* fontID) const
{
  return FindFont(fontID) != nullptr;
}

const char* IGraphics::GetDefaultFontID() const
{
  // The first loaded font, or an empty string before any is loaded.
  return mFonts.empty() ? "" : mFonts.front()->id.c_str();
}

IBitmap IGraphics::LoadBitmap(const char* name, int nStates, bool framesAreHorizontal, int targetScale)
{
  (void)targetScale;
  // targetScale plays no part. A failed load returns a default IBitmap, and a frame count below 1
  // becomes 1.
  std::shared_ptr<const APIBitmap> image = LoadAPIBitmap(name, GetBundleID(), GetSharedResourcesSubPath());
  if (!image) return IBitmap();
  return IBitmap(std::move(image), std::max(1, nStates), framesAreHorizontal, name);
}

bool IGraphics::OpenURL(const char* url, const char* windowTitle, const char* confirmMsg,
                        const char* errMsgOnFailure)
{
  (void)windowTitle;
  (void)confirmMsg;
  (void)errMsgOnFailure;
  // Only the URL is used; the title and messages are not.
  return LaunchDesktopOpener(url);
}

// ---------------------------------------------------------------------------------------------------------
// The platform window

std::unique_ptr<IPlatformView> IGraphics::CreatePlatformView(std::string& error)
{
  // As written here there is no view, so ConnectPlatform and OpenWindow fail with this message.
  error = "this editor has no platform window";
  return nullptr;
}

bool IGraphics::ConnectPlatform(std::string* error)
{
  // Once connected, the view stays until CloseWindow.
  if (mView) return true;
  std::string why;
  mView = CreatePlatformView(why);
  if (!mView)
  {
    if (error) *error = why;
    return false;
  }
  const float systemScale = mView->GetSystemScale();
  // The system scale is taken only while the screen scale is still 1, in the range SetScreenScale
  // uses.
  if (systemScale > 0.f && mScreenScale == 1.f) mScreenScale = std::clamp(systemScale, 0.25f, 8.f);
  return true;
}

bool IGraphics::OpenWindow(uintptr_t parent)
{
  if (!ConnectPlatform()) return false;
  mView->SetPixelSize(WindowWidth(), WindowHeight());
  // Set before Attach, so a prompt already open receives keys at once.
  mView->SetWantsKeys(mPrompt != nullptr);
  // On failure the view is kept. A later call reconnects nothing and tries Attach again.
  if (!mView->Attach(parent)) return false;
  mView->SetCursor(mCursor);
  // A newly attached window shows nothing until everything is drawn.
  SetAllControlsDirty();
  return true;
}

void IGraphics::CloseWindow()
{
  if (!mView) return;
  // The prompt is cancelled and the press released while the view still exists. Exposures pending
  // for the old window are dropped.
  CancelPrompt();
  ReleaseMouseCapture();
  mView.reset();
  mExposed.Clear();
}

void IGraphics::ShowWindow(bool show)
{
  if (mView) mView->SetVisible(show);
  if (show) SetAllControlsDirty();
}

int IGraphics::GetPlatformFD() const
{
  return mView ? mView->GetFD() : -1;
}

bool IGraphics::PlatformWindowLost() const
{
  return mView && mView->IsWindowLost();
}

void IGraphics::PresentPainted(const IRECTList& painted)
{
  if (!mView || !mBackBuffer) return;
  // Painted and exposed pixel areas go in one Present. Nothing is sent when both are empty.
  IRECTList all = painted;
  for (const IRECT& r : mExposed)
    all.Add(r);
  mExposed.Clear();
  if (all.Size() > 0) mView->Present(mBackBuffer, all);
}

void IGraphics::OnPlatformEvents()
{
  if (!mView) return;
  mView->ProcessEvents();
  // ProcessEvents can close the window, so mView is checked again before drawing.
  if (!mView || !mView->IsHealthy()) return;
  IRECTList painted;
  // Unlike OnFrameTimer, drawing here does not wait for the frame schedule.
  if (DrawDirty(&painted)) mFrames.FrameDrawn(FrameSchedule::Clock::now());
  PresentPainted(painted);
}

void IGraphics::OnFrameTimer()
{
  // Openers are reaped even with no window open.
  ReapDesktopOpeners();
  if (!mView) return;
  mView->ProcessEvents();
  if (!mView || !mView->IsHealthy()) return;
  const auto now = FrameSchedule::Clock::now();
  IRECTList painted;
  // Drawing waits for the schedule, but exposed areas are still presented from the buffer in
  // between.
  if (mFrames.IsDue(now) && DrawDirty(&painted)) mFrames.FrameDrawn(now);
  PresentPainted(painted);
}

void IGraphics::OnPlatformExpose(const IRECT& pixelRect)
{
  // Before any draw there is nothing to copy, so the expose becomes a full redraw.
  if (!mBackBuffer)
  {
    // Nothing drawn yet: the next draw paints everything and presents it.
    SetAllControlsDirty();
    return;
  }
  // Exposures are kept in pixels, clipped to the window, and sent at the next PresentPainted.
  mExposed.Add(pixelRect.Intersect(
      IRECT(0.f, 0.f, static_cast<float>(WindowWidth()), static_cast<float>(WindowHeight()))));
}

void IGraphics::OnPlatformWindowResized(int pixelW, int pixelH)
{
  (void)pixelW;
  (void)pixelH;
  // The editor keeps its own size; what the window shows anew is painted again from the back buffer.
  mExposed.Add(IRECT(0.f, 0.f, static_cast<float>(WindowWidth()), static_cast<float>(WindowHeight())));
}
} // namespace igraphics
} // namespace iplug
