#include "igraphics/IGraphicsEditorDelegate.h"

#include "igraphics/IGraphics.h"
#include "iplug/IParam.h"

namespace iplug
{
namespace igraphics
{
IGEditorDelegate::IGEditorDelegate() = default;

IGEditorDelegate::~IGEditorDelegate()
{
  // The editor's controls call back into the plug-in; they go before the plug-in's own parts do.
  mGraphics.reset();
}

bool IGEditorDelegate::CreateEditor(bool connect)
{
  CloseEditor();
  // The closing sequence also runs at the start of every opening (with no editor, nothing is saved).
  OnUIClose();
  if (!mMakeGraphicsFunc) return false;
  mGraphics.reset(mMakeGraphicsFunc());
  if (!mGraphics) return false;
  if (mHadEditor) mGraphics->Resize(mLastWidth, mLastHeight, mLastScale, false);
  if (connect && !mGraphics->ConnectPlatform())
  {
    mGraphics.reset();
    return false;
  }
  mLayoutDone = false;
  return true;
}

bool IGEditorDelegate::AttachEditor(uintptr_t parentWindow)
{
  if (!mGraphics || !mGraphics->OpenWindow(parentWindow)) return false;
  return mLayoutDone || LayoutEditor();
}

bool IGEditorDelegate::LayoutEditor()
{
  if (!mGraphics) return false;
  if (!mLayoutDone)
  {
    mLayoutDone = true;
    OnUIOpen();
    if (mLayoutFunc) mLayoutFunc(mGraphics.get());
    SendAllParameterValuesToUI();
  }
  return true;
}

void IGEditorDelegate::CloseEditor()
{
  if (!mGraphics) return;
  // A drag the closing cuts short ends as its release would, so that the scale saved is the one it ends on.
  mGraphics->EndLostDrag(true);
  OnUIClose();
  mHadEditor = true;
  mLastWidth = mGraphics->Width();
  mLastHeight = mGraphics->Height();
  mLastScale = mGraphics->GetDrawScale();
  mGraphics->CloseWindow();
  mGraphics.reset();
  mLayoutDone = false;
}

void IGEditorDelegate::SendParameterValueFromDelegate(int paramIdx, double value, bool normalized)
{
  if (!mGraphics) return;
  const IParam* param = GetParam(paramIdx);
  if (!param) return;
  const double v = normalized ? value : param->ToNormalized(value);
  mGraphics->ForControlWithParam(paramIdx,
                                 [v](IControl& c, int valIdx) { c.SetValueFromDelegate(v, valIdx); });
}

void IGEditorDelegate::SendAllParameterValuesToUI()
{
  for (int i = 0; i < NParams(); ++i)
  {
    if (const IParam* param = GetParam(i)) SendParameterValueFromDelegate(i, param->GetNormalized(), true);
  }
}
} // namespace igraphics
} // namespace iplug
