/*
 * Loads PNG pictures and TrueType fonts from the bundle's resources and caches them for the whole
 * process. Both caches are keyed by "<location>|<path>", as LocateResource found the file, and
 * share one mutex. The picture map holds weak pointers, so a picture lives while a caller holds
 * its shared pointer and is decoded again when asked for after that. Each picture looks for its
 * "@2x" variant once, lazily, under its own mutex. Font faces and a copy of their font data are
 * never freed, and KeepForever keeps a leak checker from reporting the data.
 */
#include "igraphics/IGraphicsResourceCache.h"

#include <cairo-ft.h>
#include <cairo.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstring>
#include <map>
#include <vector>

#include "iplug/IPlugPaths.h"

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
// Either compiler's test for AddressSanitizer turns on the leak-checker call in KeepForever.
#define QF_HAVE_LSAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define QF_HAVE_LSAN 1
#endif
#ifdef QF_HAVE_LSAN
#include <sanitizer/lsan_interface.h>
#endif

namespace iplug
{
namespace igraphics
{
namespace
{
struct PNGReader
{
  const uint8_t* data;
  size_t size;
  size_t pos;
};

cairo_status_t ReadPNGBytes(void* closure, unsigned char* out, unsigned int length)
{
  auto* r = static_cast<PNGReader*>(closure);
  // Cairo asks for exactly length bytes, so too few remaining is a read error, not a short read.
  // The check compares against what remains, since pos never passes size.
  if (length > r->size - r->pos) return CAIRO_STATUS_READ_ERROR;
  std::memcpy(out, r->data + r->pos, length);
  r->pos += length;
  return CAIRO_STATUS_SUCCESS;
}

cairo_surface_t* LoadPNGResource(const std::string& name, const std::string& bundleID,
                                 const std::string& subPath)
{
  ResourceBytes bytes;
  if (!LoadResource(name.c_str(), bundleID.c_str(), subPath.c_str(), bytes)) return nullptr;
  return DecodePNG(bytes.data, bytes.size);
}

std::string Name2x(const std::string& name)
{
  const size_t dot = name.rfind('.');
  if (dot == std::string::npos) return name + "@2x";
  return name.substr(0, dot) + "@2x" + name.substr(dot);
}

std::mutex gCacheMutex;
// A freed picture's entry stays as an expired weak pointer until the same key is loaded again and
// overwrites it.
std::map<std::string, std::weak_ptr<const APIBitmap>> gBitmapCache;

// Faces and their font data live as long as the process (see the header).
struct FontCache
{
  FT_Library library = nullptr;
  std::map<std::string, cairo_font_face_t*> faces;
};

FontCache& GetFontCache()
{
  // Never destroyed: Cairo may still reference the faces while the process ends.
  static FontCache* cache = new FontCache();
  return *cache;
}

// With the leak checker, the object is marked as no leak; without it, nothing happens.
void KeepForever(const void* p)
{
#ifdef QF_HAVE_LSAN
  __lsan_ignore_object(p);
#else
  (void)p;
#endif
}
} // namespace

cairo_surface_t* DecodePNG(const uint8_t* data, size_t size)
{
  // A PNG starts with an 8-byte signature, so shorter data cannot be one.
  if (!data || size < 8) return nullptr;
  PNGReader reader{data, size, 0};
  cairo_surface_t* s = cairo_image_surface_create_from_png_stream(ReadPNGBytes, &reader);
  // On failure Cairo returns an error surface rather than null, so the status is checked and the
  // surface destroyed. A zero-sized picture is refused too.
  if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS || cairo_image_surface_get_width(s) <= 0 ||
      cairo_image_surface_get_height(s) <= 0)
  {
    cairo_surface_destroy(s);
    return nullptr;
  }
  return s;
}

// Takes ownership of surface1x, which the destructor destroys. Its size in pixels becomes the size
// in units.
APIBitmap::APIBitmap(cairo_surface_t* surface1x, std::string name2x, std::string bundleID,
                     std::string subPath)
    : mSurface1x(surface1x), mWidth(cairo_image_surface_get_width(surface1x)),
      mHeight(cairo_image_surface_get_height(surface1x)), mName2x(std::move(name2x)),
      mBundleID(std::move(bundleID)), mSubPath(std::move(subPath))
{
}

APIBitmap::~APIBitmap()
{
  cairo_surface_destroy(mSurface1x);
  if (mSurface2x) cairo_surface_destroy(mSurface2x);
}

bool APIBitmap::Has2x() const
{
  std::lock_guard<std::mutex> lock(mMutex);
  // The variant is tried only once, so a missing or wrongly sized one is not searched for again at
  // every draw. The mutex covers every editor that shares the picture.
  if (!m2xTried)
  {
    m2xTried = true;
    cairo_surface_t* s = LoadPNGResource(mName2x, mBundleID, mSubPath);
    // A variant that is not exactly twice the size would put the frames in the wrong places.
    if (s &&
        (cairo_image_surface_get_width(s) != 2 * mWidth || cairo_image_surface_get_height(s) != 2 * mHeight))
    {
      cairo_surface_destroy(s);
      s = nullptr;
    }
    mSurface2x = s;
  }
  return mSurface2x != nullptr;
}

cairo_surface_t* APIBitmap::SurfaceFor(float pixelsPerUnit, int& resolution) const
{
  // Has2x, and with it the variant's loading, runs only when the scale needs it. At 1.25 the 1x
  // picture is used; at 1.5 or 2, the variant if it exists.
  if (pixelsPerUnit >= k2xThreshold && Has2x())
  {
    resolution = 2;
    return mSurface2x;
  }
  resolution = 1;
  return mSurface1x;
}

std::shared_ptr<const APIBitmap> LoadAPIBitmap(const char* name, const char* bundleID, const char* subPath)
{
  if (!name || !name[0]) return nullptr;
  const std::string b = bundleID ? bundleID : "";
  const std::string p = subPath ? subPath : "";
  WDL_String where;
  const EResourceLocation location = LocateResource(name, where, b.c_str(), p.c_str());
  if (location == kNotFound) return nullptr;
  // The key joins the location kind and the found path, so two names that resolve to the same file
  // share one picture.
  const std::string key = std::to_string(location) + "|" + where.Get();

  // The lock is held through decoding, so two callers asking for the same picture at once decode
  // it only once.
  std::lock_guard<std::mutex> lock(gCacheMutex);
  auto it = gBitmapCache.find(key);
  if (it != gBitmapCache.end())
  {
    if (auto shared = it->second.lock()) return shared;
  }
  cairo_surface_t* s = LoadPNGResource(name, b, p);
  if (!s) return nullptr;
  auto bitmap = std::make_shared<const APIBitmap>(s, Name2x(name), b, p);
  gBitmapCache[key] = bitmap;
  return bitmap;
}

cairo_font_face_t* LoadFontFace(const char* fileName, const char* bundleID, const char* subPath)
{
  if (!fileName || !fileName[0]) return nullptr;
  WDL_String where;
  const EResourceLocation location = LocateResource(fileName, where, bundleID, subPath);
  if (location == kNotFound) return nullptr;
  const std::string key = std::to_string(location) + "|" + where.Get();

  std::lock_guard<std::mutex> lock(gCacheMutex);
  FontCache& cache = GetFontCache();
  auto it = cache.faces.find(key);
  // Only successes are cached: a font that fails to load is looked up and tried again at each
  // call.
  if (it != cache.faces.end()) return it->second;

  if (!cache.library && FT_Init_FreeType(&cache.library) != 0)
  {
    // A failed init leaves no library, so the next call tries again.
    cache.library = nullptr;
    return nullptr;
  }
  ResourceBytes bytes;
  if (!LoadResource(fileName, bundleID, subPath, bytes) || bytes.size == 0) return nullptr;
  // FreeType reads the font data while the face lives: a copy of our own, kept with the face.
  auto* data = new std::vector<uint8_t>(bytes.data, bytes.data + bytes.size);
  FT_Face face = nullptr;
  // Face index 0 is the first face in the file.
  if (FT_New_Memory_Face(cache.library, data->data(), static_cast<FT_Long>(data->size()), 0, &face) != 0)
  {
    delete data;
    return nullptr;
  }
  // Cairo does not take over the FreeType face, so the face and its data must outlive every use of
  // cairoFace; neither is freed after success.
  cairo_font_face_t* cairoFace = cairo_ft_font_face_create_for_ft_face(face, 0);
  if (cairo_font_face_status(cairoFace) != CAIRO_STATUS_SUCCESS)
  {
    cairo_font_face_destroy(cairoFace);
    FT_Done_Face(face);
    delete data;
    return nullptr;
  }
  KeepForever(data);
  KeepForever(data->data());
  cache.faces[key] = cairoFace;
  return cairoFace;
}
} // namespace igraphics
} // namespace iplug
