#pragma once

// The editor: a picture of width x height editor units drawn at a draw scale (the editor's own, changed by
// drag-resize) times a screen scale (the host's), made of controls that it owns, draws in the order they
// were attached and feeds with pointer events. It paints into a back buffer at physical pixels; a platform
// view (the X11 window) shows that buffer and delivers the events. Without a view the editor still works
// and draws, which tests, benchmarks and the offscreen renderer use.
//
// Everything here runs on the main thread.

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "igraphics/IControl.h"
#include "igraphics/IGraphicsFrameSchedule.h"
#include "igraphics/IGraphicsStructs.h"

typedef struct _cairo cairo_t;
typedef struct _cairo_surface cairo_surface_t;

namespace iplug
{
namespace igraphics
{
class IGEditorDelegate;
class IPlatformView;
class IPrompt;
class IFontFace;

enum class EUIResizerMode
{
  Scale = 0,
  Size = 1
};

// Keys the text field understands besides text.
enum EVirtualKey
{
  kVK_NONE = 0,
  kVK_BACK,
  kVK_TAB,
  kVK_RETURN,
  kVK_ESCAPE,
  kVK_LEFT,
  kVK_RIGHT,
  kVK_UP,
  kVK_DOWN,
  kVK_HOME,
  kVK_END,
  kVK_DELETE
};

struct IKeyPress
{
  char utf8[8] = {};
  int VK = kVK_NONE;
  bool S = false;
  bool C = false;
  bool A = false;
};

class IGraphics
{
public:
  IGraphics(IGEditorDelegate& dlg, int w, int h, int fps = 0, float scale = 1.f);
  virtual ~IGraphics();

  IGraphics(const IGraphics&) = delete;
  IGraphics& operator=(const IGraphics&) = delete;

  IGEditorDelegate* GetDelegate() const { return &mDelegate; }

  // Identity: the bundle id names the plug-in bundle (iplug::PluginPath); the shared-resources sub-folder is
  // searched after the bundle's own resources.
  void SetBundleID(const char* id) { mBundleID.Set(id); }
  const char* GetBundleID() const { return mBundleID.Get(); }
  void SetAppGroupID(const char* id) { mAppGroupID.Set(id); }
  const char* GetAppGroupID() const { return mAppGroupID.Get(); }
  void SetSharedResourcesSubPath(const char* path) { mSharedResourcesSubPath.Set(path); }
  const char* GetSharedResourcesSubPath() const { return mSharedResourcesSubPath.Get(); }

  // ---- Size and scale
  int Width() const { return mWidth; }
  int Height() const { return mHeight; }
  int FPS() const { return mFPS; }
  float GetDrawScale() const { return mDrawScale; }
  float GetScreenScale() const { return mScreenScale; }
  float GetTotalScale() const { return mDrawScale * mScreenScale; }
  // The window's size in physical pixels.
  int WindowWidth() const;
  int WindowHeight() const;
  static constexpr float kMinScale = 0.5f;
  static constexpr float kMaxScale = 4.0f;
  float GetMinScale() const { return kMinScale; }
  float GetMaxScale() const { return kMaxScale; }
  EUIResizerMode GetResizerMode() const { return mResizerMode; }

  // Clamps the scale to 0.5 to 4.0; nothing when size and clamped scale equal the current ones. Otherwise
  // stores them (when the platform window must follow, the plug-in asks the host first and a refusal
  // changes nothing), resizes the window, calls every control's OnResize, marks every control dirty. Keeps
  // the mouse capture while a drag-resize runs, else releases it first.
  void Resize(int w, int h, float scale, bool needsPlatformResize = true);
  // The host's scale of the screen (1.0 is 100%); changes the window's pixel size, not the editor's. The
  // view hears of it, so that a drag that runs goes on from where it is.
  void SetScreenScale(float scale);

  // ---- Drag-resize: a control starts it at a press; the drags that follow change the draw scale.
  bool GetResizingInProcess() const { return mResizingInProcess; }
  void StartDragResize()
  {
    mResizingInProcess = true;
    mDragResizeShiftHeld = false;
  }
  // Clears the resizing flag; in the scale mode every control's OnRescale, then every control dirty.
  void EndDragResize();
  // One step: new scale = min(x * scale / press x, y * scale / press y).
  void OnDragResize(float x, float y);
  // A scale that a control asks for while it handles a mouse-up; applied at the end of that mouse-up.
  // 0 (or less, or NaN) means none.
  float mPendingDrawScale = 0.f;
  // Shift at the last drag of the running drag-resize.
  bool mDragResizeShiftHeld = false;

  // ---- Controls
  // Takes ownership; the attach order is the drawing order.
  IControl* AttachControl(IControl* control, int tag = kNoTag, const char* group = "");
  int NControls() const { return static_cast<int>(mControls.size()); }
  IControl* GetControl(int idx) const;
  IControl* GetControlWithTag(int tag) const;
  void RemoveAllControls();
  void EnableMouseOver(bool enable) { mMouseOverEnabled = enable; }
  bool MouseOverEnabled() const { return mMouseOverEnabled; }
  void SetAllControlsDirty();
  // Other controls bound to the caller's parameter take its value.
  void UpdatePeers(IControl* caller, int callerValIdx);
  // Every control bound to paramIdx, with the value index that is bound.
  void ForControlWithParam(int paramIdx, const std::function<void(IControl&, int valIdx)>& func);

  // ---- Pointer events, in editor units
  // The press: hit test (last attached first, passing over hidden controls and those that ignore the
  // mouse), capture, gesture begin, OnMouseDown; a right press on a parameter-bound control goes to the
  // context menu instead. continuesClickRun: the press came within the double-click time and distance of
  // the press before it (the platform measures); once a press of such a run opened the prompt, chose from it
  // or closed it, the run's further presses reach nothing (LastPressLeftOut tells).
  void OnMouseDown(const std::vector<IMouseInfo>& points, bool continuesClickRun = false);
  // OnMouseUp of the captured control, gesture end, release; ends a drag-resize, then applies a pending
  // scale, then updates the hovering at the pointer.
  void OnMouseUp(const std::vector<IMouseInfo>& points);
  // A press that lost its pointer without a release (the window closing, hidden or gone) ends as its
  // release would: OnMouseUp of the captured control at the last pointer position with the Shift state
  // last recorded, then the end of a drag-resize and a pending scale. With windowGoing the pending scale
  // is applied without asking the host (its window is going away). Nothing when no press is held.
  void EndLostDrag(bool windowGoing);
  // One pointer during a drag-resize: records Shift (every control redrawn when it changed) and makes a
  // drag-resize step. Otherwise the captured controls' OnMouseDrag.
  void OnMouseDrag(const std::vector<IMouseInfo>& points);
  // A control that takes a double click as a press gets one more press; others get OnMouseDblClick and the
  // capture is released (no release follows). True when a control took it. While a prompt is open the double
  // click is a press on it. Its second press continues the run of clicks of its first: it reaches nothing
  // when a press of the run opened, chose from or closed the prompt.
  bool OnMouseDblClick(float x, float y, const IMouseMod& mod);
  // The last press was left out as one of a run of clicks (see OnMouseDown); its release is no one's.
  bool LastPressLeftOut() const { return mLastPressLeftOut; }
  void OnMouseWheel(float x, float y, const IMouseMod& mod, float d);
  // Hovering (only while mouse-over events are enabled): OnMouseOut of the control the pointer left,
  // OnMouseOver of the control under it. True when a control is under the pointer.
  bool OnMouseOver(float x, float y, const IMouseMod& mod);
  // The pointer left the editor.
  void OnMouseOut();
  // A key for the open text field; false when nothing took it.
  bool OnKeyDown(const IKeyPress& key);

  IControl* GetCapturedControl() const { return mCapturedControl; }
  bool ControlIsCaptured(const IControl* control) const { return control && mCapturedControl == control; }
  // Ends the capture: the host gestures of the control's parameters end, then the control takes their
  // current values, which it ignored while it was held (the host or MIDI may have moved them meanwhile).
  void ReleaseMouseCapture();
  IControl* GetMouseOverControl() const { return mMouseOverControl; }
  float GetMouseDownX() const { return mMouseDownX; }
  float GetMouseDownY() const { return mMouseDownY; }
  // The control a pointer at (x, y) would reach, or null.
  IControl* GetMouseControl(float x, float y) const;

  // Sets the pointer's shape and answers the one in force before.
  virtual ECursor SetMouseCursor(ECursor cursor);
  ECursor GetMouseCursor() const { return mCursor; }
  void HideMouseCursor(bool hide);
  bool IsCursorHidden() const { return mCursorHidden; }

  // ---- The value prompt (a menu or a text field drawn inside the editor)
  void PromptUserInput(IControl& control, const IRECT& bounds, int valIdx);
  bool IsPromptOpen() const { return mPrompt != nullptr; }
  const IPrompt* GetPrompt() const { return mPrompt.get(); }
  // Closes the prompt without a value.
  void CancelPrompt();

  // ---- Dirty areas and drawing
  // Adds the drawing rectangles of the controls marked for redraw (and of the prompt) to rects. False
  // when nothing is dirty.
  bool IsDirty(IRECTList& rects) const;
  // Draws the controls that meet each rectangle, in order, each clipped to its own rectangle, into the
  // back buffer, and clears the dirty marks. The painted areas, in physical pixels, are added to painted.
  void Draw(const IRECTList& rects, IRECTList* painted = nullptr);
  // Everything dirty, drawn now. False when nothing was dirty: then nothing is drawn.
  bool DrawDirty(IRECTList* painted = nullptr);
  // The back buffer (created on first use at the window's pixel size).
  cairo_surface_t* GetBackBuffer();
  // The whole editor drawn now and written to a PNG file; false when it could not be written.
  bool WriteToPNG(const char* path);

  // Drawing operations; they draw while Draw runs (virtual, so that tests can record them). Rectangles and
  // sizes in editor units.
  virtual void DrawBitmap(const IBitmap& bitmap, const IRECT& bounds, int frame = 1,
                          const IBlend* blend = nullptr);
  // What is drawn between the two stays inside bounds (and inside any clip pushed before); they come in
  // pairs within one element's drawing.
  virtual void PushClip(const IRECT& bounds);
  virtual void PopClip();
  virtual void FillRect(const IColor& color, const IRECT& bounds, const IBlend* blend = nullptr);
  virtual void DrawRect(const IColor& color, const IRECT& bounds, const IBlend* blend = nullptr,
                        float thickness = 1.f);
  virtual void FillRoundRect(const IColor& color, const IRECT& bounds, float cornerRadius = 5.f,
                             const IBlend* blend = nullptr);
  virtual void DrawRoundRect(const IColor& color, const IRECT& bounds, float cornerRadius = 5.f,
                             const IBlend* blend = nullptr, float thickness = 1.f);
  virtual void FillCircle(const IColor& color, float cx, float cy, float r, const IBlend* blend = nullptr);
  virtual void FillTriangle(const IColor& color, float x1, float y1, float x2, float y2, float x3, float y3,
                            const IBlend* blend = nullptr);
  virtual void DrawLine(const IColor& color, float x1, float y1, float x2, float y2,
                        const IBlend* blend = nullptr, float thickness = 1.f);
  // The text placed in bounds by the style's alignment; nothing when the style's font is not loaded.
  virtual void DrawText(const IText& text, const char* str, const IRECT& bounds,
                        const IBlend* blend = nullptr);
  // The width of a text in editor units (0 when its font is not loaded).
  virtual float MeasureText(const IText& text, const char* str);

  // ---- Resources
  // Loads a font from the bundle's resources under an id; false when it cannot be found or read.
  bool LoadFont(const char* fontID, const char* fileName);
  bool HasFont(const char* fontID) const;
  // The id of the first font loaded, or "".
  const char* GetDefaultFontID() const;
  // Loads a bitmap by resource name (and its double-resolution variant "<name>@2x.png" when there is
  // one, drawn at draw scales of 1.5 and above); an invalid bitmap when it cannot be found or decoded.
  IBitmap LoadBitmap(const char* name, int nStates = 1, bool framesAreHorizontal = false,
                     int targetScale = 0);

  // Opens a web address (a text containing "http") or a file path with the desktop's opener, started with
  // an argument vector and not waited for. False when no opener could be started.
  bool OpenURL(const char* url, const char* windowTitle = nullptr, const char* confirmMsg = nullptr,
               const char* errMsgOnFailure = nullptr);

  // ---- The platform window
  // Connects to the window system (without a window yet); false when there is none to connect to.
  bool ConnectPlatform(std::string* error = nullptr);
  // Creates the window inside the host's parent window (or moves it there), connecting first when
  // needed; false when that fails.
  bool OpenWindow(uintptr_t parent);
  void CloseWindow();
  bool WindowIsOpen() const { return mView != nullptr; }
  void ShowWindow(bool show);
  // The connection's file descriptor for the host's main loop, or -1.
  int GetPlatformFD() const;
  // Drains the window's events; what they made dirty is drawn at once, so the editor answers input
  // without waiting for the next frame.
  void OnPlatformEvents();
  // The editor's frame tick: events, then a redraw of what is dirty when a frame is due.
  void OnFrameTimer();
  // True once the window went away without being closed here (destroyed from outside, or its connection
  // broke): the plug-in then closes the editor and tells the host.
  bool PlatformWindowLost() const;
  IPlatformView* GetPlatformView() const { return mView.get(); }

  // Platform view callbacks.
  void OnPlatformExpose(const IRECT& pixelRect);
  void OnPlatformWindowResized(int pixelW, int pixelH);

protected:
  // The window of this kind of editor; null here (no platform window).
  virtual std::unique_ptr<IPlatformView> CreatePlatformView(std::string& error);

private:
  struct FontEntry;

  void DoMouseDown(const IMouseInfo& info);
  // The release of these pointers up to the pending scale, which asks the host for its window when askHost.
  void ReleasePointers(const std::vector<IMouseInfo>& points, bool askHost);
  void EndCapture(bool takeParamValues);
  void ApplyPendingDrawScale(bool askHost);
  void ReleaseBackBuffer();
  void PresentPainted(const IRECTList& painted);
  void DrawControl(IControl& control);
  void SetSourceColor(const IColor& color, const IBlend* blend);
  void BeginShape();
  void EndShape();
  FontEntry* FindFont(const char* fontID) const;
  // A press while the prompt is open: a choice, or a cancel when outside it.
  void PressOnPrompt(float x, float y);
  void ClosePrompt(bool commit);

  IGEditorDelegate& mDelegate;
  int mWidth;
  int mHeight;
  int mFPS;
  float mDrawScale;
  float mScreenScale = 1.f;
  EUIResizerMode mResizerMode = EUIResizerMode::Scale;
  bool mResizingInProcess = false;

  WDL_String mBundleID;
  WDL_String mAppGroupID;
  WDL_String mSharedResourcesSubPath;

  std::vector<std::unique_ptr<IControl>> mControls;
  IControl* mCapturedControl = nullptr;
  IControl* mMouseOverControl = nullptr;
  bool mMouseOverEnabled = false;
  float mMouseDownX = 0.f;
  float mMouseDownY = 0.f;
  // The pointer of the last press, drag or release (one pointer), for a press that ends without release.
  IMouseInfo mLastMouse;
  ECursor mCursor = ECursor::ARROW;
  bool mCursorHidden = false;

  std::unique_ptr<IPrompt> mPrompt;
  // A press of the current run of clicks opened the prompt, chose from it or closed it; the last press was
  // left out for that.
  bool mClickRunLeftOut = false;
  bool mLastPressLeftOut = false;
  bool mPromptDirty = false;
  IRECT mLastPromptRect;

  std::vector<std::unique_ptr<FontEntry>> mFonts;

  cairo_surface_t* mBackBuffer = nullptr;
  cairo_t* mContext = nullptr; // while Draw runs
  IRECTList mExposed;          // pixel areas the window lost, repainted from the back buffer

  std::unique_ptr<IPlatformView> mView;
  FrameSchedule mFrames;
};

// Made by the plug-in: the editor object for a delegate with its size, frame rate and scale.
IGraphics* MakeGraphics(IGEditorDelegate& dlg, int width, int height, int fps = 0, float scale = 1.f);
} // namespace igraphics
} // namespace iplug
