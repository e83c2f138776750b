/*
 * Wraps cairo and FreeType for drawing labels and marks onto image or vector surfaces. The
 * constructors for surfaces, contexts and patterns check cairo's status and throw
 * std::runtime_error. FontSet caches one cairo face per font file on its own FreeType library.
 * TextWidth, CapHeight and DrawText select the font through SelectFont and apply tracking through
 * EffectiveTracking, snapping to whole pixels only when the target is an image surface. The
 * remaining helpers build colours, paths and a command-line option map.
 */
#include "Drawing.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <utility>

namespace qfdraw
{

namespace
{

// cairo reports failure through the status of the object it returns rather than a null pointer, so
// each new surface is checked.
void CheckSurface(cairo_surface_t* surface, const std::string& what)
{
  const cairo_status_t status = cairo_surface_status(surface);
  if (status != CAIRO_STATUS_SUCCESS) throw std::runtime_error(what + ": " + cairo_status_to_string(status));
}

// Only image surfaces are treated as pixel grids; every other target takes the vector branches.
bool IsImage(cairo_t* cr)
{
  return cairo_surface_get_type(cairo_get_target(cr)) == CAIRO_SURFACE_TYPE_IMAGE;
}

// Bitmaps get light hinting and whole-pixel advances for crisp small labels; vector output keeps the
// font's own outlines and metrics.
void SelectFont(cairo_t* cr, const TextStyle& style)
{
  cairo_font_options_t* options = cairo_font_options_create();
  if (IsImage(cr))
  {
    cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
    cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_SLIGHT);
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_ON);
  }
  else
  {
    cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
  }
  // The context keeps its own copy of the options, so the local object is destroyed straight away.
  cairo_set_font_options(cr, options);
  cairo_font_options_destroy(options);
  cairo_set_font_face(cr, style.face);
  cairo_set_font_size(cr, style.size);
}

// Glyphs on bitmaps land on whole pixels; a fractional tracking would round into uneven gaps.
double EffectiveTracking(cairo_t* cr, const TextStyle& style)
{
  // Converts the tracking to device pixels using the horizontal scale, rounds it and converts
  // back: 0.3 at scale 2 is 0.6 pixels, which rounds to 1 and is returned as 0.5.
  if (!IsImage(cr)) return style.tracking;
  double unitX = 1.0, unitY = 0.0;
  cairo_user_to_device_distance(cr, &unitX, &unitY);
  return std::round(style.tracking * unitX) / unitX;
}

// Only its address matters; it tags the FT_Face stored on each cairo face.
const cairo_user_data_key_t kFreeTypeFaceKey{};

// Runs when cairo frees the font face, which can be after FontSet has dropped its reference, so
// the FT_Face lives as long as cairo uses it.
void ReleaseFreeTypeFace(void* face)
{
  FT_Done_Face(static_cast<FT_Face>(face));
}

} // namespace

Surface NewImage(int width, int height)
{
  Surface surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height));
  CheckSurface(surface.get(),
               "cannot create a " + std::to_string(width) + " x " + std::to_string(height) + " image");
  return surface;
}

Context NewContext(cairo_surface_t* surface)
{
  Context context(cairo_create(surface));
  if (cairo_status(context.get()) != CAIRO_STATUS_SUCCESS)
    throw std::runtime_error(std::string("cannot draw: ") +
                             cairo_status_to_string(cairo_status(context.get())));
  return context;
}

Surface LoadPng(const std::string& path)
{
  Surface surface(cairo_image_surface_create_from_png(path.c_str()));
  CheckSurface(surface.get(), "cannot read " + path);
  return surface;
}

void WritePng(cairo_surface_t* surface, const std::string& path)
{
  // Flushing makes sure drawing still pending in cairo reaches the pixels before they are saved.
  cairo_surface_flush(surface);
  const cairo_status_t status = cairo_surface_write_to_png(surface, path.c_str());
  if (status != CAIRO_STATUS_SUCCESS)
    throw std::runtime_error("cannot write " + path + ": " + cairo_status_to_string(status));
}

Pattern LinearGradient(double x0, double y0, double x1, double y1)
{
  return Pattern(cairo_pattern_create_linear(x0, y0, x1, y1));
}

Pattern RadialGradient(double cx, double cy, double r0, double r1)
{
  // Both circles share the centre, so the gradient runs outward from r0 to r1.
  return Pattern(cairo_pattern_create_radial(cx, cy, r0, cx, cy, r1));
}

Colour Hex(unsigned rgb, double alpha)
{
  // Maps 0xRRGGBB to components in 0..1: 0xFF8000 gives 1, about 0.502 and 0.
  return Colour{((rgb >> 16) & 0xFF) / 255.0, ((rgb >> 8) & 0xFF) / 255.0, (rgb & 0xFF) / 255.0, alpha};
}

Colour WithAlpha(Colour colour, double alpha)
{
  colour.a = alpha;
  return colour;
}

void SetColour(cairo_t* cr, const Colour& colour)
{
  cairo_set_source_rgba(cr, colour.r, colour.g, colour.b, colour.a);
}

void AddStop(cairo_pattern_t* pattern, double offset, const Colour& colour)
{
  cairo_pattern_add_color_stop_rgba(pattern, offset, colour.r, colour.g, colour.b, colour.a);
}

// The FreeType library belongs to this object and must outlive every face loaded from it.
FontSet::FontSet(std::string folder) : mFolder(std::move(folder))
{
  if (FT_Init_FreeType(&mLibrary) != 0) throw std::runtime_error("cannot start FreeType");
}

FontSet::~FontSet()
{
  // Drops this set's reference to each face; cairo may still hold others.
  for (auto& entry : mFaces)
    cairo_font_face_destroy(entry.second);
  mFaces.clear();
  // Cairo keeps fonts in global caches; emptying them lets every FreeType face go before the library.
  cairo_debug_reset_static_data();
  FT_Done_FreeType(mLibrary);
}

cairo_font_face_t* FontSet::Face(const std::string& fileName)
{
  // Faces are cached by file name, so repeated calls return the same pointer and the file is
  // loaded only once.
  const auto found = mFaces.find(fileName);
  if (found != mFaces.end()) return found->second;

  const std::string path = mFolder + "/" + fileName;
  FT_Face ftFace = nullptr;
  if (FT_New_Face(mLibrary, path.c_str(), 0, &ftFace) != 0)
    throw std::runtime_error("cannot load the font " + path +
                             " (Debian package fonts-roboto-unhinted, see tools/install-deps.sh)");
  // Face index 0 takes the first face in the file.
  cairo_font_face_t* face = cairo_ft_font_face_create_for_ft_face(ftFace, 0);
  if (cairo_font_face_set_user_data(face, &kFreeTypeFaceKey, ftFace, ReleaseFreeTypeFace) !=
      CAIRO_STATUS_SUCCESS)
  {
    cairo_font_face_destroy(face);
    FT_Done_Face(ftFace);
    throw std::runtime_error("cannot use the font " + path);
  }
  mFaces.emplace(fileName, face);
  return face;
}

double TextWidth(cairo_t* cr, const TextStyle& style, const std::string& text)
{
  // Empty text returns early, because text.size() - 1 would wrap below zero.
  if (text.empty()) return 0.0;
  cairo_save(cr);
  SelectFont(cr, style);
  cairo_text_extents_t extents;
  // Tracking adds only between glyphs, so "ABC" with tracking 1 gives its advance plus 2.
  cairo_text_extents(cr, text.c_str(), &extents);
  cairo_restore(cr);
  // Tracking counts glyphs; the labels are ASCII, so bytes are glyphs.
  return extents.x_advance + EffectiveTracking(cr, style) * static_cast<double>(text.size() - 1);
}

double CapHeight(cairo_t* cr, const TextStyle& style)
{
  cairo_save(cr);
  SelectFont(cr, style);
  cairo_text_extents_t extents;
  cairo_text_extents(cr, "H", &extents);
  cairo_restore(cr);
  // The y_bearing of "H" is negative above the baseline, so its negation is the cap height in user
  // units.
  return -extents.y_bearing;
}

void DrawText(cairo_t* cr, const TextStyle& style, const std::string& text, double x, double baseline,
              Align align)
{
  if (text.empty()) return;
  // Alignment uses the tracked width, so centred and right-aligned text match what is drawn.
  const double width = TextWidth(cr, style, text);
  if (align == Align::Centre)
    x -= width / 2.0;
  else if (align == Align::Right)
    x -= width;

  cairo_save(cr);
  // On bitmaps the start point moves to the nearest whole device pixel and is then turned back
  // into user space.
  if (IsImage(cr))
  {
    cairo_user_to_device(cr, &x, &baseline);
    x = std::round(x);
    baseline = std::round(baseline);
    cairo_device_to_user(cr, &x, &baseline);
  }
  SelectFont(cr, style);
  cairo_scaled_font_t* font = cairo_get_scaled_font(cr);
  cairo_glyph_t* glyphs = nullptr;
  int glyphCount = 0;
  cairo_text_cluster_t* clusters = nullptr;
  int clusterCount = 0;
  cairo_text_cluster_flags_t clusterFlags{};
  const cairo_status_t status =
      cairo_scaled_font_text_to_glyphs(font, x, baseline, text.c_str(), static_cast<int>(text.size()),
                                       &glyphs, &glyphCount, &clusters, &clusterCount, &clusterFlags);
  if (status == CAIRO_STATUS_SUCCESS)
  {
    const double tracking = EffectiveTracking(cr, style);
    // Glyph i moves by i times the tracking, which matches the size - 1 gaps counted in TextWidth.
    for (int i = 0; i < glyphCount; ++i)
      glyphs[i].x += tracking * i;
    cairo_show_text_glyphs(cr, text.c_str(), static_cast<int>(text.size()), glyphs, glyphCount, clusters,
                           clusterCount, clusterFlags);
  }
  // Both buffers are freed on success and on failure alike; the free calls accept null.
  cairo_glyph_free(glyphs);
  cairo_text_cluster_free(clusters);
  cairo_restore(cr);
  // The throw comes after restore so that the context's save stack stays balanced.
  if (status != CAIRO_STATUS_SUCCESS) throw std::runtime_error("cannot lay out the text \"" + text + "\"");
}

void PolarPoint(double cx, double cy, double angleDegrees, double radius, double& x, double& y)
{
  // Angle 0 points up, and angles grow clockwise on a y-down surface: 90 degrees at radius 10
  // gives (cx + 10, cy).
  const double angle = angleDegrees * M_PI / 180.0;
  x = cx + radius * std::sin(angle);
  y = cy - radius * std::cos(angle);
}

void RoundedRectangle(cairo_t* cr, double x, double y, double width, double height, double radius)
{
  // A new sub-path keeps the shape from joining the current point. The corners go clockwise from
  // the top right and assume a radius of at most half the width and height.
  cairo_new_sub_path(cr);
  cairo_arc(cr, x + width - radius, y + radius, radius, -M_PI / 2.0, 0.0);
  cairo_arc(cr, x + width - radius, y + height - radius, radius, 0.0, M_PI / 2.0);
  cairo_arc(cr, x + radius, y + height - radius, radius, M_PI / 2.0, M_PI);
  cairo_arc(cr, x + radius, y + radius, radius, M_PI, 1.5 * M_PI);
  cairo_close_path(cr);
}

void StrokeFilterMark(cairo_t* cr, double left, double baseline, double width, double height,
                      double lineWidth)
{
  cairo_new_path(cr);
  // 65 points, from t = 0 to t = 1 inclusive.
  const int steps = 64;
  for (int i = 0; i <= steps; ++i)
  {
    const double t = static_cast<double>(i) / steps;
    // Flat pass band, a resonant peak at the corner, then the steep fall of the stop band.
    const double corner = 0.6;
    const double d = (t - corner) / 0.085;
    // A Gaussian bump of half height on a 0.5 floor gives 0.5 at t = 0 and 1.0 at t = 0.6.
    double level = 0.5 + 0.5 * std::exp(-d * d);
    // Past the corner, the cap 1 - ((t - 0.6)/0.38)^1.5 reaches 0 at t = 0.98. At t = 1 it is
    // about -0.08, which the next line lifts to 0.
    if (t > corner) level = std::min(level, 1.0 - std::pow((t - corner) / 0.38, 1.5));
    level = std::max(level, 0.0);
    const double x = left + t * width;
    const double y = baseline - level * height;
    if (i == 0)
      cairo_move_to(cr, x, y);
    else
      cairo_line_to(cr, x, y);
  }
  // The line settings stay local to this stroke, and cairo_stroke also clears the path.
  cairo_save(cr);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  cairo_set_line_width(cr, lineWidth);
  cairo_stroke(cr);
  cairo_restore(cr);
}

std::map<std::string, std::string> ParseOptions(int argc, char** argv)
{
  std::map<std::string, std::string> options;
  // Arguments are read in pairs from argv[1]. A key without -- or without a value throws, a
  // repeated key keeps its last value, and a value is taken as it is even when it starts with --.
  for (int i = 1; i < argc; i += 2)
  {
    const std::string key = argv[i];
    if (key.rfind("--", 0) != 0 || i + 1 >= argc)
      throw std::invalid_argument("expected --option value pairs, got \"" + key + "\"");
    options[key.substr(2)] = argv[i + 1];
  }
  return options;
}

} // namespace qfdraw
