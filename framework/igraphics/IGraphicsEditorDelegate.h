#pragma once

// The plug-in as its editor sees it: the make-graphics and layout hooks, the opening and closing of the
// editor, and the values that go from the plug-in to the controls. Main thread only.

#include <cstdint>
#include <functional>
#include <memory>

#include "iplug/IPlugEditorDelegate.h"

namespace iplug
{
namespace igraphics
{
class IGraphics;

class IGEditorDelegate : public IEditorDelegate
{
public:
  IGEditorDelegate();
  ~IGEditorDelegate() override;

  // The open editor, or null.
  IGraphics* GetUI() const { return mGraphics.get(); }

  // Makes the editor; installed by the plug-in's constructor.
  std::function<IGraphics*()> mMakeGraphicsFunc;
  // Fills a new editor with its controls.
  std::function<void(IGraphics*)> mLayoutFunc;

  // Opening, in the two steps in which a host embeds an editor.
  // CreateEditor: the closing sequence (OnUIClose, with no editor yet), the make-graphics hook, then this
  // instance's last size and scale when its editor was open before. With connect, the editor also
  // connects to the window system; false (and no editor) when the hook gives none or no connection can
  // be made.
  bool CreateEditor(bool connect = true);
  // AttachEditor: opens the window in the host's parent window; the first time also runs the layout hook
  // and hands every parameter's value to the controls. A later call moves the window to another parent.
  bool AttachEditor(uintptr_t parentWindow);
  // Without a window (offscreen drawing): the layout and the values, as AttachEditor does.
  bool LayoutEditor();
  // Closing: a drag still held ends as its release would (a pending scale applied without asking the
  // host), then OnUIClose while the editor exists, then the editor's size and scale are remembered for
  // this instance, the window closed and the editor deleted. Nothing without an editor.
  void CloseEditor();

  // Whether this instance's editor was open before, and the size and scale it had when it closed.
  bool HadEditor() const { return mHadEditor; }
  int LastEditorWidth() const { return mLastWidth; }
  int LastEditorHeight() const { return mLastHeight; }
  float LastEditorScale() const { return mLastScale; }

  // Every control bound to the parameter takes the value (the normalised value when normalized).
  void SendParameterValueFromDelegate(int paramIdx, double value, bool normalized) override;
  // Hands every parameter's value to the controls.
  void SendAllParameterValuesToUI();

  // The editor asks for a window of this many physical pixels (it rescaled itself); false when the host
  // refuses, and the editor then keeps its size.
  virtual bool EditorResizeFromUI(int pixelWidth, int pixelHeight)
  {
    (void)pixelWidth;
    (void)pixelHeight;
    return true;
  }
  // A message of the editor's platform layer for the host's log.
  virtual void LogFromUI(const char* message) { (void)message; }

private:
  std::unique_ptr<IGraphics> mGraphics;
  bool mLayoutDone = false;
  bool mHadEditor = false;
  int mLastWidth = 0;
  int mLastHeight = 0;
  float mLastScale = 1.f;
};
} // namespace igraphics
} // namespace iplug
