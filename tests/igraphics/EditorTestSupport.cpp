/*
 * Builds PNG images in memory, registers them as named embedded resources for bitmap loading, and
 * reads single pixels from cairo image surfaces. Registration copies each name and byte buffer
 * into one static store guarded by a mutex, and the registered entries point straight into that
 * store, so it must outlive every load.
 */
#include "EditorTestSupport.h"

#include <cstring>
#include <deque>
#include <mutex>

namespace editor_test
{
namespace
{
cairo_status_t AppendBytes(void* closure, const unsigned char* data, unsigned int length)
{
  // cairo's write callback: appends each chunk to the vector and always reports success.
  auto* out = static_cast<std::vector<uint8_t>*>(closure);
  out->insert(out->end(), data, data + length);
  return CAIRO_STATUS_SUCCESS;
}

struct Store
{
  std::mutex mutex;
  // Deques keep existing elements in place on push_back, so the name and data pointers handed to
  // earlier entries stay valid.
  std::deque<std::pair<std::string, std::vector<uint8_t>>> files;
  std::deque<EmbeddedResource> entries;
};

Store& GetStore()
{
  static Store store;
  return store;
}
} // namespace

std::vector<uint8_t> MakeFramesPNG(int frameW, int frameH, const std::vector<uint32_t>& frameColors)
{
  const int n = static_cast<int>(frameColors.size());
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, frameW, frameH * n);
  cairo_t* cr = cairo_create(s);
  for (int i = 0; i < n; ++i)
  {
    const uint32_t c = frameColors[static_cast<size_t>(i)];
    // Unpacks ARGB into cairo's red, green, blue and alpha arguments, each scaled to 0..1.
    cairo_set_source_rgba(cr, ((c >> 16) & 0xFF) / 255.0, ((c >> 8) & 0xFF) / 255.0, (c & 0xFF) / 255.0,
                          ((c >> 24) & 0xFF) / 255.0);
    // SOURCE writes the colour and its alpha as they are, instead of blending over what is already
    // there.
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_rectangle(cr, 0, i * frameH, frameW, frameH);
    cairo_fill(cr);
  }
  cairo_destroy(cr);
  std::vector<uint8_t> png;
  cairo_surface_write_to_png_stream(s, AppendBytes, &png);
  cairo_surface_destroy(s);
  return png;
}

void RegisterPNG(const std::string& name, std::vector<uint8_t> png)
{
  Store& store = GetStore();
  std::lock_guard<std::mutex> lock(store.mutex);
  store.files.emplace_back(name, std::move(png));
  const auto& file = store.files.back();
  store.entries.push_back({file.first.c_str(), file.second.data(), file.second.size()});
  RegisterEmbeddedResources(&store.entries.back(), 1);
}

uint32_t PixelAt(cairo_surface_t* s, int x, int y)
{
  // Flushes pending drawing before the raw bytes are read; rows are stride bytes apart, and each
  // ARGB32 pixel is one native 4-byte word.
  cairo_surface_flush(s);
  const uint8_t* row = cairo_image_surface_get_data(s) + y * cairo_image_surface_get_stride(s);
  uint32_t p;
  std::memcpy(&p, row + 4 * x, 4);
  return p;
}
} // namespace editor_test
