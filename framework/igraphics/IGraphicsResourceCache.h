#pragma once

// Decoded pictures and fonts of the bundle's resources, shared by every editor of the process.
//
// Pictures are decoded once and freed when no editor holds them; the double-resolution variant
// "<name>@2x.png" is decoded the first time an editor draws at a scale that uses it. Font faces are kept for
// the life of the process: Cairo may hold a face in its font caches after the last editor let it go, so a
// face is never released (and nothing of ours is called back when Cairo lets go of it).

#include <memory>
#include <mutex>
#include <string>

#include "igraphics/IGraphicsStructs.h"

typedef struct _cairo_surface cairo_surface_t;
typedef struct _cairo_font_face cairo_font_face_t;

namespace iplug
{
namespace igraphics
{
class APIBitmap
{
public:
  APIBitmap(cairo_surface_t* surface1x, std::string name2x, std::string bundleID, std::string subPath);
  ~APIBitmap();
  APIBitmap(const APIBitmap&) = delete;
  APIBitmap& operator=(const APIBitmap&) = delete;

  // Size in editor units (the picture at scale 1 has one pixel per unit).
  int Width() const { return mWidth; }
  int Height() const { return mHeight; }

  // The picture for drawing at this many pixels per editor unit: the double-resolution one from 1.5 on
  // when the bundle has it. resolution tells its pixels per unit (1 or 2).
  cairo_surface_t* SurfaceFor(float pixelsPerUnit, int& resolution) const;
  bool Has2x() const;

  static constexpr float k2xThreshold = 1.5f;

private:
  cairo_surface_t* mSurface1x;
  int mWidth;
  int mHeight;
  std::string mName2x;
  std::string mBundleID;
  std::string mSubPath;
  mutable std::mutex mMutex;
  mutable cairo_surface_t* mSurface2x = nullptr;
  mutable bool m2xTried = false;
};

// The decoded picture of a PNG resource, shared while anyone holds it; null when not found or not a PNG.
std::shared_ptr<const APIBitmap> LoadAPIBitmap(const char* name, const char* bundleID, const char* subPath);

// A PNG from memory as a Cairo image surface (ARGB32); null when the data are no PNG.
cairo_surface_t* DecodePNG(const uint8_t* data, size_t size);

// The Cairo face of a TrueType resource; null when not found or not a font. Kept for the process's life.
cairo_font_face_t* LoadFontFace(const char* fileName, const char* bundleID, const char* subPath);
} // namespace igraphics
} // namespace iplug
