/*
 * Builds, edits and draws a control's value prompt. The constructor chooses the kind. An enum or
 * bool parameter with display texts becomes a menu of those texts, sorted by value and placed
 * inside the editor. Any other gets a text field holding the parameter's display text, all
 * selected, so the first typed character replaces it. The editor passes presses, hovers and keys
 * to the On methods, which answer Commit or Cancel; on Commit, GetCommitValue turns the chosen
 * item or the typed text into a normalised value. Draw changes nothing but the text field's
 * scroll.
 */
#include "igraphics/IGraphicsPrompt.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "igraphics/IControl.h"
#include "igraphics/IGraphics.h"
#include "iplug/IParam.h"

namespace iplug
{
namespace igraphics
{
namespace
{
const IColor kMenuFill(240, 28, 30, 34);
const IColor kMenuFrame(255, 96, 100, 110);
const IColor kMenuText(255, 232, 234, 238);
const IColor kMenuHover(255, 52, 110, 190);
const IColor kCheckMark(255, 120, 190, 255);
const IColor kFieldFrame(255, 52, 110, 190);
const IColor kSelection(255, 170, 200, 240);

bool IsDigit(char c)
{
  return c >= '0' && c <= '9';
}

// The text with its comma read as a decimal point, where the comma cannot be a thousands separator: one
// comma, no point, and not one to three figures (not all zeros) before it with exactly three after it.
// "0,6", "1234,5" and "0,600" are decimals; "12,000" or "1,000 Hz" could be either and are refused.
bool ReadDecimalComma(const std::string& text, std::string& withPoint)
{
  // A second comma or any point rules the decimal reading out, so "1,234,5" and "1.234,5" are read
  // only as typed.
  const size_t comma = text.find(',');
  if (comma == std::string::npos || text.find(',', comma + 1) != std::string::npos ||
      text.find('.') != std::string::npos)
    return false;
  // Only the figures directly around the comma are counted; a sign or unit beyond them stays in
  // place, and only the comma itself changes.
  size_t wholeBegin = comma;
  while (wholeBegin > 0 && IsDigit(text[wholeBegin - 1]))
    --wholeBegin;
  size_t fractionEnd = comma + 1;
  while (fractionEnd < text.size() && IsDigit(text[fractionEnd]))
    ++fractionEnd;
  const size_t wholeFigures = comma - wholeBegin;
  // True when every figure before the comma is 0, or there is none, because find_first_not_of then
  // stops at the comma itself. So "0,600" is a decimal, while "12,000" (two figures, not zero,
  // three after) is refused.
  const bool wholeIsZero = text.find_first_not_of('0', wholeBegin) >= comma;
  const bool couldGroupThousands =
      wholeFigures >= 1 && wholeFigures <= 3 && !wholeIsZero && fractionEnd - comma - 1 == 3;
  if (couldGroupThousands) return false;
  withPoint = text;
  withPoint[comma] = '.';
  return true;
}

// Byte length of the UTF-8 sequence that ends before pos.
int PrevCharLength(const std::string& s, int pos)
{
  // Steps back over continuation bytes (10xxxxxx) to the lead byte. For a two-byte "é" with pos 2,
  // i moves from 1 to 0 and the result is 2; pos 0 gives 0.
  int i = pos - 1;
  while (i > 0 && (static_cast<unsigned char>(s[static_cast<size_t>(i)]) & 0xC0) == 0x80)
    --i;
  return pos - std::max(i, 0);
}

// Byte length of the UTF-8 sequence that starts at pos.
int NextCharLength(const std::string& s, int pos)
{
  int i = pos + 1;
  while (i < static_cast<int>(s.size()) &&
         (static_cast<unsigned char>(s[static_cast<size_t>(i)]) & 0xC0) == 0x80)
    ++i;
  return i - pos;
}

// Typed text longer than this is not a value of any parameter.
constexpr size_t kMaxTextBytes = 64;
} // namespace

IPrompt::IPrompt(IGraphics& g, IControl& control, const IRECT& bounds, int valIdx)
    : mControl(control), mValIdx(valIdx), mBounds(bounds), mDrawRECT(bounds), mKind(EKind::TextEntry)
{
  // The first font the editor loaded draws the prompt.
  std::strncpy(mFont, g.GetDefaultFontID(), sizeof(mFont) - 1);

  const IParam* param = control.GetParam(valIdx);
  // Only enum and bool parameters with display texts become menus; display texts on a parameter of
  // any other type still give a text field.
  const bool listLike = param && param->NDisplayTexts() > 0 &&
                        (param->Type() == IParam::kTypeEnum || param->Type() == IParam::kTypeBool);
  if (listLike)
  {
    mKind = EKind::Menu;
    for (int i = 0; i < param->NDisplayTexts(); ++i)
    {
      double v = 0.0;
      const char* text = param->GetDisplayTextAtIdx(i, &v);
      mItems.push_back({text, v});
      if (v == param->Value()) mChecked = i;
    }
    // Items are listed by ascending value, whatever order the texts were defined in. The checked
    // index is searched again afterwards because sorting moved the items. The compare is exact,
    // and with two items of equal value the later one is checked.
    std::sort(mItems.begin(), mItems.end(), [](const Item& a, const Item& b) { return a.value < b.value; });
    for (int i = 0; i < NItems(); ++i)
    {
      if (mItems[static_cast<size_t>(i)].value == param->Value()) mChecked = i;
    }
    float width = bounds.W();
    for (const Item& item : mItems)
      width = std::max(width, g.MeasureText(Style(kMenuText, EAlign::Near), item.text.c_str()) + 24.f);
    const float height = kItemHeight * static_cast<float>(NItems()) + 4.f;
    // Below the box's top-left corner, kept inside the editor.
    float left = std::min(bounds.L, static_cast<float>(g.Width()) - width);
    float top = std::min(bounds.T, static_cast<float>(g.Height()) - height);
    left = std::max(left, 0.f);
    top = std::max(top, 0.f);
    mDrawRECT = IRECT(left, top, left + width, top + height);
  }
  else if (param)
  {
    WDL_String display;
    param->GetDisplay(display, true);
    mText = display.Get();
    // The caret starts after the text. While all is selected, a typed character, Backspace or
    // Delete replaces the whole text.
    mCaret = static_cast<int>(mText.size());
  }
}

IText IPrompt::Style(const IColor& color, EAlign align) const
{
  return IText(kTextSize, color, mFont, align, EVAlign::Middle);
}

IRECT IPrompt::GetItemRECT(int i) const
{
  // Items start 2 units below the menu's top and are inset 1 unit on either side: item 3 of a menu
  // at T 100 spans 150 to 166.
  const float top = mDrawRECT.T + 2.f + kItemHeight * static_cast<float>(i);
  return IRECT(mDrawRECT.L + 1.f, top, mDrawRECT.R - 1.f, top + kItemHeight);
}

IPrompt::EResult IPrompt::OnMouseDown(float x, float y)
{
  // A press outside closes the prompt without a change. Inside a text field, a press does not move
  // the caret. In a menu, a press in the margin above or below the items chooses nothing.
  if (!mDrawRECT.Contains(x, y)) return EResult::Cancel;
  if (mKind == EKind::TextEntry) return EResult::None;
  for (int i = 0; i < NItems(); ++i)
  {
    if (GetItemRECT(i).Contains(x, y))
    {
      mChosen = i;
      return EResult::Commit;
    }
  }
  return EResult::None;
}

bool IPrompt::OnMouseOver(float x, float y)
{
  if (mKind != EKind::Menu) return false;
  int hover = -1;
  for (int i = 0; i < NItems(); ++i)
  {
    if (GetItemRECT(i).Contains(x, y)) hover = i;
  }
  // The caller can redraw only when the highlight moves; a pointer over no item gives -1.
  const bool changed = hover != mHover;
  mHover = hover;
  return changed;
}

IPrompt::EResult IPrompt::OnKeyDown(const IKeyPress& key)
{
  if (key.VK == kVK_ESCAPE) return EResult::Cancel;
  if (mKind == EKind::Menu)
  {
    if (NItems() == 0) return EResult::None;
    // With nothing highlighted, Down goes to the first item and Up to the last. Both stop at the
    // ends without wrapping, and Return chooses only a highlighted item.
    if (key.VK == kVK_DOWN) mHover = mHover < 0 ? 0 : std::min(mHover + 1, NItems() - 1);
    if (key.VK == kVK_UP) mHover = mHover < 0 ? NItems() - 1 : std::max(mHover - 1, 0);
    if (key.VK == kVK_RETURN && mHover >= 0)
    {
      mChosen = mHover;
      return EResult::Commit;
    }
    return EResult::None;
  }

  const int size = static_cast<int>(mText.size());
  switch (key.VK)
  {
  case kVK_RETURN:
    return EResult::Commit;
  case kVK_BACK:
    // Backspace and Delete remove one whole UTF-8 character, never part of one, so the text stays
    // valid UTF-8.
    if (mAllSelected)
    {
      mText.clear();
      mCaret = 0;
      mEdited = true;
    }
    else if (mCaret > 0)
    {
      const int n = PrevCharLength(mText, mCaret);
      mText.erase(static_cast<size_t>(mCaret - n), static_cast<size_t>(n));
      mCaret -= n;
      mEdited = true;
    }
    break;
  case kVK_DELETE:
    if (mAllSelected)
    {
      mText.clear();
      mCaret = 0;
      mEdited = true;
    }
    else if (mCaret < size)
    {
      mText.erase(static_cast<size_t>(mCaret), static_cast<size_t>(NextCharLength(mText, mCaret)));
      mEdited = true;
    }
    break;
  case kVK_LEFT:
    // While all is selected, Left and Right only drop the selection at the start or the end,
    // without a further step.
    mCaret = mAllSelected ? 0 : mCaret - (mCaret > 0 ? PrevCharLength(mText, mCaret) : 0);
    break;
  case kVK_RIGHT:
    mCaret = mAllSelected ? size : mCaret + (mCaret < size ? NextCharLength(mText, mCaret) : 0);
    break;
  case kVK_HOME:
    mCaret = 0;
    break;
  case kVK_END:
    mCaret = size;
    break;
  default:
  {
    const unsigned char first = static_cast<unsigned char>(key.utf8[0]);
    // Control characters, DEL and presses with key.C set add nothing. They return before the
    // selection is cleared, so it stays.
    if (first < 0x20 || first == 0x7F || key.C) return EResult::None;
    if (mAllSelected)
    {
      mText.clear();
      mCaret = 0;
    }
    const size_t len = strnlen(key.utf8, sizeof(key.utf8));
    if (mText.size() + len > kMaxTextBytes) return EResult::None;
    mText.insert(static_cast<size_t>(mCaret), key.utf8, len);
    mCaret += static_cast<int>(len);
    mEdited = true;
    break;
  }
  }
  // Every handled key ends the whole-text selection, even one that changed nothing.
  mAllSelected = false;
  return EResult::None;
}

bool IPrompt::GetCommitValue(double& normalized) const
{
  const IParam* param = mControl.GetParam(mValIdx);
  if (!param) return false;
  if (mKind == EKind::Menu)
  {
    if (mChosen < 0 || mChosen >= NItems()) return false;
    normalized = param->ToNormalized(mItems[static_cast<size_t>(mChosen)].value);
    return true;
  }
  // The text shown at opening is the value rounded for display; confirming it unedited keeps the value.
  if (!mEdited) return false;
  double value = 0.0;
  if (!param->StringToValue(mText.c_str(), value))
  {
    // Most European layouts type a decimal comma (a German keypad has no other decimal key).
    std::string withPoint;
    // The comma reading is tried only after the text as typed fails. A parameter whose own
    // text-to-value accepts a comma keeps its own reading.
    if (!ReadDecimalComma(mText, withPoint) || !param->StringToValue(withPoint.c_str(), value)) return false;
  }
  normalized = param->ToNormalized(value);
  // A value whose normalised form is not finite is refused, so inf or NaN is never sent.
  return std::isfinite(normalized);
}

void IPrompt::Draw(IGraphics& g) const
{
  if (mKind == EKind::Menu)
  {
    g.FillRoundRect(kMenuFill, mDrawRECT, 3.f);
    g.DrawRoundRect(kMenuFrame, mDrawRECT, 3.f);
    for (int i = 0; i < NItems(); ++i)
    {
      const IRECT r = GetItemRECT(i);
      if (i == mHover) g.FillRect(kMenuHover, r);
      if (i == mChecked) g.FillCircle(kCheckMark, r.L + 7.f, r.MH(), 2.5f);
      g.DrawText(Style(kMenuText, EAlign::Near), GetItemText(i), r.GetPadded(14.f, 0.f, -4.f, 0.f));
    }
    return;
  }

  g.FillRect(DEFAULT_TEXTENTRY_BGCOLOR, mDrawRECT);
  g.DrawRect(kFieldFrame, mDrawRECT);
  const IRECT inner = GetTextRECT();
  const IText style = Style(DEFAULT_TEXTENTRY_FGCOLOR, EAlign::Near);
  const float textW = g.MeasureText(style, mText.c_str());
  const float caretW = g.MeasureText(style, mText.substr(0, static_cast<size_t>(mCaret)).c_str());
  // A text wider than the field scrolls as little as keeps the caret in view, and leaves no room after its
  // end while it is wider than the field.
  float scroll = std::min(mScroll, std::max(0.f, textW - inner.W()));
  scroll = std::min(std::max(scroll, caretW - inner.W()), caretW);
  mScroll = std::max(0.f, scroll);
  const float left = inner.L - mScroll;
  // At least 1 unit wide, so an empty text still has a rectangle to draw in.
  const IRECT textRect(left, inner.T, left + std::max(textW, 1.f), inner.B);
  g.PushClip(inner);
  if (mAllSelected && !mText.empty())
    g.FillRect(kSelection, IRECT(textRect.L, inner.MH() - 6.f, textRect.R, inner.MH() + 6.f));
  g.DrawText(style, mText.c_str(), textRect);
  g.PopClip();
  // The caret shows when there is no selection highlight or the text is empty. It is drawn after
  // the clip is lifted.
  if (!mAllSelected || mText.empty())
  {
    const float caretX = left + caretW;
    g.DrawLine(DEFAULT_TEXTENTRY_FGCOLOR, caretX, inner.MH() - 6.f, caretX, inner.MH() + 6.f);
  }
}
} // namespace igraphics
} // namespace iplug
