// Reading the generated PNGs pixel by pixel.
#pragma once

#include "Drawing.h"

#include <algorithm>
#include <cstdint>
#include <string>

namespace qftest
{

struct Pixel
{
  int a;
  int r; // premultiplied, as Cairo keeps them
  int g;
  int b;
  double Luma() const { return 0.2126 * r + 0.7152 * g + 0.0722 * b; }
};

class Image
{
public:
  explicit Image(const std::string& path) : mSurface(qfdraw::LoadPng(path))
  {
    cairo_surface_flush(mSurface.get());
  }

  int Width() const { return cairo_image_surface_get_width(mSurface.get()); }
  int Height() const { return cairo_image_surface_get_height(mSurface.get()); }

  Pixel At(int x, int y) const
  {
    const unsigned char* row =
        cairo_image_surface_get_data(mSurface.get()) + y * cairo_image_surface_get_stride(mSurface.get());
    const uint32_t value = reinterpret_cast<const uint32_t*>(row)[x];
    return Pixel{static_cast<int>(value >> 24), static_cast<int>((value >> 16) & 0xFF),
                 static_cast<int>((value >> 8) & 0xFF), static_cast<int>(value & 0xFF)};
  }

  // Average luma of a rectangle given by its left, top, right and bottom edges (right and bottom excluded).
  double MeanLuma(int left, int top, int right, int bottom) const
  {
    double sum = 0.0;
    for (int y = top; y < bottom; ++y)
      for (int x = left; x < right; ++x)
        sum += At(x, y).Luma();
    return sum / std::max(1, (right - left) * (bottom - top));
  }

private:
  qfdraw::Surface mSurface;
};

inline std::string ResourcePath(const std::string& name, int scale)
{
  return std::string(QF_RESOURCE_DIR) + "/" + name + (scale == 2 ? "@2x" : "") + ".png";
}

} // namespace qftest
