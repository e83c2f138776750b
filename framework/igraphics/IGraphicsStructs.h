#pragma once

// The editor's value types: rectangles, colours, text styles, blends, bitmaps and pointer records. Positions
// and sizes are in editor units (the editor's picture at scale 1) unless a name says pixels.

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "iplug/wdl.h"

namespace iplug
{
namespace igraphics
{
constexpr int kNoParameter = -1;
constexpr int kNoValIdx = -1;
constexpr int kNoTag = -1;

enum class EDirection
{
  Vertical = 0,
  Horizontal = 1
};

// Pointer shapes; the numbers are part of the interface (5 is the diagonal resize cursor).
enum class ECursor
{
  ARROW = 0,
  IBEAM,
  WAIT,
  CROSS,
  UPARROW,
  SIZENWSE,
  SIZENESW,
  SIZEWE,
  SIZENS,
  SIZEALL,
  INO,
  HAND,
  APPSTARTING,
  HELP
};

// How a drawing combines with what lies beneath; 8 adds the colours.
enum class EBlend
{
  SrcOver = 0,
  SrcIn,
  SrcOut,
  SrcAtop,
  DstOver,
  DstIn,
  DstOut,
  DstAtop,
  Add,
  XOR,
  Default = SrcOver
};

struct IBlend
{
  EBlend mMethod = EBlend::Default;
  float mWeight = 1.f;

  IBlend() = default;
  IBlend(EBlend method, float weight = 1.f) : mMethod(method), mWeight(std::clamp(weight, 0.f, 1.f)) {}
};

inline float BlendWeight(const IBlend* blend)
{
  return blend ? blend->mWeight : 1.f;
}

// Colour with alpha, each 0 to 255.
struct IColor
{
  int A = 255;
  int R = 0;
  int G = 0;
  int B = 0;

  constexpr IColor() = default;
  constexpr IColor(int a, int r, int g, int b) : A(a), R(r), G(g), B(b) {}
  bool operator==(const IColor& o) const { return A == o.A && R == o.R && G == o.G && B == o.B; }
  bool operator!=(const IColor& o) const { return !(*this == o); }
};

constexpr IColor COLOR_TRANSPARENT(0, 0, 0, 0);
constexpr IColor COLOR_TRANSLUCENT(10, 0, 0, 0);
constexpr IColor COLOR_BLACK(255, 0, 0, 0);
constexpr IColor COLOR_WHITE(255, 255, 255, 255);
constexpr IColor COLOR_GRAY(255, 127, 127, 127);
constexpr IColor COLOR_RED(255, 255, 0, 0);
constexpr IColor DEFAULT_TEXTENTRY_BGCOLOR = COLOR_WHITE;
constexpr IColor DEFAULT_TEXTENTRY_FGCOLOR = COLOR_BLACK;
// The mark drawn on a control whose parameter the host highlights.
constexpr IColor DEFAULT_PT_HIGHLIGHT_COLOR(255, 255, 255, 0);

enum class EAlign
{
  Near = 0,
  Center,
  Far
};

enum class EVAlign
{
  Top = 0,
  Middle,
  Bottom
};

// Style of a text: font (by the id given to IGraphics::LoadFont), size in editor units, colour, placement in
// its rectangle, and the colours of a text field opened for it.
struct IText
{
  float mSize = 14.f;
  IColor mFGColor = COLOR_BLACK;
  char mFont[64] = "";
  EAlign mAlign = EAlign::Center;
  EVAlign mVAlign = EVAlign::Middle;
  float mAngle = 0.f;
  IColor mTextEntryBGColor = DEFAULT_TEXTENTRY_BGCOLOR;
  IColor mTextEntryFGColor = DEFAULT_TEXTENTRY_FGCOLOR;

  IText() = default;
  IText(float size, const IColor& color, const char* fontID = nullptr, EAlign align = EAlign::Center,
        EVAlign valign = EVAlign::Middle, float angle = 0.f,
        const IColor& textEntryBGColor = DEFAULT_TEXTENTRY_BGCOLOR,
        const IColor& textEntryFGColor = DEFAULT_TEXTENTRY_FGCOLOR);

  IText WithSize(float size) const
  {
    IText t = *this;
    t.mSize = size;
    return t;
  }
};

class IBitmap;

struct IRECT
{
  float L = 0.f;
  float T = 0.f;
  float R = 0.f;
  float B = 0.f;

  constexpr IRECT() = default;
  constexpr IRECT(float l, float t, float r, float b) : L(l), T(t), R(r), B(b) {}
  // At (x, y) with the size of one frame of the bitmap.
  IRECT(float x, float y, const IBitmap& bitmap);

  float W() const { return R - L; }
  float H() const { return B - T; }
  float MW() const { return 0.5f * (L + R); }
  float MH() const { return 0.5f * (T + B); }
  bool Empty() const { return L == 0.f && T == 0.f && R == 0.f && B == 0.f; }
  bool HasArea() const { return R > L && B > T; }

  bool operator==(const IRECT& o) const { return L == o.L && T == o.T && R == o.R && B == o.B; }
  bool operator!=(const IRECT& o) const { return !(*this == o); }

  // The left and top edges belong to the rectangle, the right and bottom ones do not.
  bool Contains(float x, float y) const { return x >= L && x < R && y >= T && y < B; }
  bool Contains(const IRECT& o) const { return o.L >= L && o.R <= R && o.T >= T && o.B <= B; }
  bool Intersects(const IRECT& o) const { return o.L < R && o.R > L && o.T < B && o.B > T; }

  IRECT Intersect(const IRECT& o) const
  {
    if (!Intersects(o)) return IRECT();
    return IRECT(std::max(L, o.L), std::max(T, o.T), std::min(R, o.R), std::min(B, o.B));
  }
  IRECT Union(const IRECT& o) const
  {
    if (!HasArea()) return o;
    if (!o.HasArea()) return *this;
    return IRECT(std::min(L, o.L), std::min(T, o.T), std::max(R, o.R), std::max(B, o.B));
  }
  IRECT GetPadded(float pad) const { return IRECT(L - pad, T - pad, R + pad, B + pad); }
  IRECT GetPadded(float l, float t, float r, float b) const { return IRECT(L + l, T + t, R + r, B + b); }
  IRECT GetTranslated(float x, float y) const { return IRECT(L + x, T + y, R + x, B + y); }
  IRECT GetScaled(float s) const { return IRECT(L * s, T * s, R * s, B * s); }
  // The smallest rectangle of whole numbers that holds this one.
  IRECT GetPixelAligned() const { return IRECT(std::floor(L), std::floor(T), std::ceil(R), std::ceil(B)); }
  // A rectangle of w x h with the same centre.
  IRECT GetCentredInside(float w, float h) const
  {
    const float x = MW() - 0.5f * w;
    const float y = MH() - 0.5f * h;
    return IRECT(x, y, x + w, y + h);
  }
};

// A list of rectangles that merges rectangles which overlap, so that an area is drawn once.
class IRECTList
{
public:
  void Add(const IRECT& r);
  void Clear() { mRects.clear(); }
  int Size() const { return static_cast<int>(mRects.size()); }
  const IRECT& Get(int i) const { return mRects[static_cast<size_t>(i)]; }
  IRECT Bounds() const;
  std::vector<IRECT>::const_iterator begin() const { return mRects.begin(); }
  std::vector<IRECT>::const_iterator end() const { return mRects.end(); }

private:
  std::vector<IRECT> mRects;
};

// Modifier keys and buttons of one pointer event.
struct IMouseMod
{
  bool L = false;
  bool R = false;
  bool S = false;
  bool C = false;
  bool A = false;
  int touchID = 0;

  IMouseMod() = default;
  IMouseMod(bool l, bool r = false, bool s = false, bool c = false, bool a = false, int touch = 0)
      : L(l), R(r), S(s), C(c), A(a), touchID(touch)
  {
  }
  bool IsTouch() const { return touchID > 0; }
};

// One pointer of an event: its position, its movement since the last event and its modifiers.
struct IMouseInfo
{
  float x = 0.f;
  float y = 0.f;
  float dX = 0.f;
  float dY = 0.f;
  IMouseMod ms;
};

// A decoded picture, held by every IBitmap that refers to it: the picture at scale 1 and, when the bundle
// has one, at scale 2. Pixel data are Cairo image surfaces (premultiplied ARGB).
class APIBitmap;

// Handle of a picture made of frames of equal size, stacked or side by side. Copies share the picture.
class IBitmap
{
public:
  IBitmap() = default;
  IBitmap(std::shared_ptr<const APIBitmap> image, int nFrames, bool framesAreHorizontal, const char* name);

  // Size of the whole picture in editor units.
  int W() const { return mW; }
  int H() const { return mH; }
  // Size of one frame in editor units (integer division).
  int FW() const { return mFramesAreHorizontal && mN > 0 ? mW / mN : mW; }
  int FH() const { return !mFramesAreHorizontal && mN > 0 ? mH / mN : mH; }
  int N() const { return mN; }
  bool GetFramesAreHorizontal() const { return mFramesAreHorizontal; }
  const char* GetResourceName() const { return mName.Get(); }
  bool IsValid() const { return mImage != nullptr; }
  const APIBitmap* GetAPIBitmap() const { return mImage.get(); }

private:
  std::shared_ptr<const APIBitmap> mImage;
  int mW = 0;
  int mH = 0;
  int mN = 1;
  bool mFramesAreHorizontal = false;
  WDL_String mName;
};

inline IRECT::IRECT(float x, float y, const IBitmap& bitmap)
    : L(x), T(y), R(x + static_cast<float>(bitmap.FW())), B(y + static_cast<float>(bitmap.FH()))
{
}
} // namespace igraphics
} // namespace iplug
