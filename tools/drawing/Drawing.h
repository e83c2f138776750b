// Small owning wrappers and text helpers on top of Cairo and FreeType, for the programs that draw the
// editor's bitmaps and the user manual.
#pragma once

#include <cairo.h>
#include <cairo-ft.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <map>
#include <memory>
#include <string>

namespace qfdraw
{

struct SurfaceCloser
{
  void operator()(cairo_surface_t* surface) const { cairo_surface_destroy(surface); }
};
struct ContextCloser
{
  void operator()(cairo_t* context) const { cairo_destroy(context); }
};
struct PatternCloser
{
  void operator()(cairo_pattern_t* pattern) const { cairo_pattern_destroy(pattern); }
};
using Surface = std::unique_ptr<cairo_surface_t, SurfaceCloser>;
using Context = std::unique_ptr<cairo_t, ContextCloser>;
using Pattern = std::unique_ptr<cairo_pattern_t, PatternCloser>;

// A transparent ARGB image; throws std::runtime_error when Cairo cannot make it.
Surface NewImage(int width, int height);
Context NewContext(cairo_surface_t* surface);
Surface LoadPng(const std::string& path);
void WritePng(cairo_surface_t* surface, const std::string& path);

Pattern LinearGradient(double x0, double y0, double x1, double y1);
Pattern RadialGradient(double cx, double cy, double r0, double r1);

struct Colour
{
  double r = 0.0;
  double g = 0.0;
  double b = 0.0;
  double a = 1.0;
};

// 0xRRGGBB with an opacity.
Colour Hex(unsigned rgb, double alpha = 1.0);
Colour WithAlpha(Colour colour, double alpha);
void SetColour(cairo_t* cr, const Colour& colour);
void AddStop(cairo_pattern_t* pattern, double offset, const Colour& colour);

// The Roboto faces found in one folder, loaded on first use and kept until the set goes.
class FontSet
{
public:
  explicit FontSet(std::string folder);
  ~FontSet();
  FontSet(const FontSet&) = delete;
  FontSet& operator=(const FontSet&) = delete;

  // Throws std::runtime_error naming the file when it is missing or unreadable.
  cairo_font_face_t* Face(const std::string& fileName);

private:
  std::string mFolder;
  FT_Library mLibrary = nullptr;
  std::map<std::string, cairo_font_face_t*> mFaces;
};

// The generators' command line: "--name value" pairs. Throws std::invalid_argument on anything else.
std::map<std::string, std::string> ParseOptions(int argc, char** argv);

struct TextStyle
{
  cairo_font_face_t* face = nullptr;
  double size = 10.0;
  double tracking = 0.0; // extra advance after every glyph but the last, in user units
};

enum class Align
{
  Left,
  Centre,
  Right
};

double TextWidth(cairo_t* cr, const TextStyle& style, const std::string& text);
// Height of a capital letter above the baseline.
double CapHeight(cairo_t* cr, const TextStyle& style);
// On image surfaces the start point is snapped to whole device pixels, so the glyphs land on the pixel grid
// at every scale. The text stays extractable on PDF surfaces.
void DrawText(cairo_t* cr, const TextStyle& style, const std::string& text, double x, double baseline,
              Align align = Align::Left);

// Point on a circle; the angle runs clockwise in degrees from twelve o'clock.
void PolarPoint(double cx, double cy, double angleDegrees, double radius, double& x, double& y);
void RoundedRectangle(cairo_t* cr, double x, double y, double width, double height, double radius);

// The product's mark, a resonant low-pass response, stroked in the current source colour.
void StrokeFilterMark(cairo_t* cr, double left, double baseline, double width, double height,
                      double lineWidth);

} // namespace qfdraw
