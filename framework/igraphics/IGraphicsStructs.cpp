/*
 * Out-of-line members of the editor's value types. The text style copies a font id into its fixed
 * buffer, and the rectangle list folds each added rectangle together with all it overlaps. The
 * bitmap handle reads its size from the shared picture.
 */
#include "igraphics/IGraphicsStructs.h"

#include <cstring>

#include "igraphics/IGraphicsResourceCache.h"

namespace iplug
{
namespace igraphics
{
IText::IText(float size, const IColor& color, const char* fontID, EAlign align, EVAlign valign, float angle,
             const IColor& textEntryBGColor, const IColor& textEntryFGColor)
    : mSize(size), mFGColor(color), mAlign(align), mVAlign(valign), mAngle(angle),
      mTextEntryBGColor(textEntryBGColor), mTextEntryFGColor(textEntryFGColor)
{
  // At most 63 characters are copied. The default member initialiser has already zeroed all 64
  // bytes, so the last byte stays a terminator. A null id keeps the empty font.
  if (fontID) std::strncpy(mFont, fontID, sizeof(mFont) - 1);
}

void IRECTList::Add(const IRECT& r)
{
  if (!r.HasArea()) return;
  IRECT merged = r;
  // Swallow every rectangle the new one overlaps, repeatedly, so that no area is listed twice.
  bool again = true;
  // After a merge the union may reach rectangles the scan already passed, so it restarts until a
  // full pass finds no overlap.
  while (again)
  {
    again = false;
    for (size_t i = 0; i < mRects.size(); ++i)
    {
      if (mRects[i].Intersects(merged))
      {
        merged = merged.Union(mRects[i]);
        mRects.erase(mRects.begin() + static_cast<std::ptrdiff_t>(i));
        again = true;
        break;
      }
    }
  }
  mRects.push_back(merged);
}

IRECT IRECTList::Bounds() const
{
  IRECT b;
  for (const IRECT& r : mRects)
    b = b.Union(r);
  return b;
}

IBitmap::IBitmap(std::shared_ptr<const APIBitmap> image, int nFrames, bool framesAreHorizontal,
                 const char* name)
    : mImage(std::move(image)), mN(nFrames > 0 ? nFrames : 1), mFramesAreHorizontal(framesAreHorizontal),
      mName(name ? name : "")
{
  // A null picture leaves the size at 0 x 0.
  if (mImage)
  {
    mW = mImage->Width();
    mH = mImage->Height();
  }
}
} // namespace igraphics
} // namespace iplug
