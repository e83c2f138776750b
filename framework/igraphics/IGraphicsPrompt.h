#pragma once

// The value prompt that a control opens for its parameter (IControl::PromptUserInput), drawn inside the
// editor over every control: a menu of the parameter's display texts, or a one-line text field whose text
// goes through the parameter's text-to-value (a decimal comma read as a point where it cannot be a thousands
// separator) and scrolls within the field to keep the caret in view. A choice or Enter commits; Escape or a
// press outside cancels; text that is no valid value, or the text shown at opening confirmed unedited,
// changes nothing.

#include <string>
#include <vector>

#include "igraphics/IGraphicsStructs.h"

namespace iplug
{
namespace igraphics
{
class IControl;
class IGraphics;
struct IKeyPress;

class IPrompt
{
public:
  enum class EKind
  {
    Menu,
    TextEntry
  };

  enum class EResult
  {
    None,
    Commit,
    Cancel
  };

  IPrompt(IGraphics& g, IControl& control, const IRECT& bounds, int valIdx);

  EKind GetKind() const { return mKind; }
  IControl& GetControl() const { return mControl; }
  int GetValIdx() const { return mValIdx; }
  // The box the control asked for, and the whole area the prompt draws in.
  const IRECT& GetBounds() const { return mBounds; }
  const IRECT& GetDrawRECT() const { return mDrawRECT; }

  int NItems() const { return static_cast<int>(mItems.size()); }
  const char* GetItemText(int i) const { return mItems[static_cast<size_t>(i)].text.c_str(); }
  IRECT GetItemRECT(int i) const;
  int GetCheckedItem() const { return mChecked; }
  int GetHoverItem() const { return mHover; }

  const std::string& GetText() const { return mText; }
  int GetCaret() const { return mCaret; }
  // Where the text field's text is drawn (and clipped): inside the frame, with a margin on either side.
  IRECT GetTextRECT() const { return mDrawRECT.GetPadded(3.f, 0.f, -3.f, 0.f); }
  bool IsAllSelected() const { return mAllSelected; }

  // A press (or double click) anywhere in the editor while the prompt is open.
  EResult OnMouseDown(float x, float y);
  // True when the highlighted item changed.
  bool OnMouseOver(float x, float y);
  EResult OnKeyDown(const IKeyPress& key);
  // The normalised value to send; false when the text is no valid value or was not edited.
  bool GetCommitValue(double& normalized) const;

  void Draw(IGraphics& g) const;

  static constexpr float kItemHeight = 16.f;
  static constexpr float kTextSize = 11.f;

private:
  struct Item
  {
    std::string text;
    double value;
  };

  IText Style(const IColor& color, EAlign align) const;

  IControl& mControl;
  int mValIdx;
  IRECT mBounds;
  IRECT mDrawRECT;
  EKind mKind;
  std::vector<Item> mItems;
  int mChecked = -1;
  int mHover = -1;
  int mChosen = -1;
  std::string mText;
  int mCaret = 0;
  bool mAllSelected = true;
  bool mEdited = false;
  // How far the text is moved left to keep the caret in view; follows the caret as the field is drawn.
  mutable float mScroll = 0.f;
  char mFont[64] = "";
};
} // namespace igraphics
} // namespace iplug
