/*
 * Lays out the manual top to bottom on A4 PDF pages, with mY as the running vertical position in
 * points. Each block calls EnsureRoom before drawing: it opens the first page lazily, and it ends
 * the page and starts a new one when the block would cross kTextBottom. EndPage draws the footer
 * rule, footer text and page number, then emits the page. Paragraphs, bullets and table cells go
 * through Wrap, which turns "**" markup into weighted words filled greedily into lines, and then
 * through DrawLine. Finish must be called to learn of drawing or writing errors.
 */
#include "Typesetter.h"

#include <cairo-pdf.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <utility>

namespace qfmanual
{

using namespace qfdraw;

namespace
{

// A4 in points.
constexpr double kPageWidth = 595.28;
constexpr double kPageHeight = 841.89;
constexpr double kMarginLeft = 66.0;
constexpr double kMarginRight = 66.0;
constexpr double kMarginTop = 64.0;
// Leaves 72 points at the foot, where the footer rule and text sit.
constexpr double kTextBottom = kPageHeight - 72.0;
// 595.28 − 66 − 66 = 463.28 points.
constexpr double kColumnWidth = kPageWidth - kMarginLeft - kMarginRight;

constexpr double kBodySize = 10.0;
// Distance between baselines; a line's baseline sits kBodySize below mY.
constexpr double kLeading = 14.6;
constexpr double kParagraphGap = 6.0;
constexpr double kBulletIndent = 13.0;

const Colour kText = Hex(0x23262b);
const Colour kTextDim = Hex(0x6b717b);
const Colour kAccent = Hex(0xe8891e);
const Colour kBand = Hex(0x2b3038);
const Colour kRule = Hex(0xd5d9de);
const Colour kTint = Hex(0xf0f2f4);

} // namespace

// A failed cairo_pdf_surface_create returns an error surface rather than null, so failure shows
// only through the status check. The Face calls throw when a font file is missing.
Typesetter::Typesetter(const std::string& pdfPath, FontSet& fonts, std::string footer)
    : mSurface(cairo_pdf_surface_create(pdfPath.c_str(), kPageWidth, kPageHeight)), mFonts(fonts),
      mFooter(std::move(footer))
{
  if (cairo_surface_status(mSurface.get()) != CAIRO_STATUS_SUCCESS)
    throw std::runtime_error("cannot create " + pdfPath);
  cairo_pdf_surface_set_metadata(mSurface.get(), CAIRO_PDF_METADATA_TITLE, "Quorvex Filter - User manual");
  cairo_pdf_surface_set_metadata(mSurface.get(), CAIRO_PDF_METADATA_AUTHOR, "Kestwinde Audio");
  mContext = NewContext(mSurface.get());
  mBody = TextStyle{mFonts.Face("Roboto-Regular.ttf"), kBodySize, 0.0};
  mBold = TextStyle{mFonts.Face("Roboto-Medium.ttf"), kBodySize, 0.0};
}

// Errors are ignored here. After Finish the context is already gone, and finishing a finished
// surface does nothing.
Typesetter::~Typesetter()
{
  // Finish() reports errors; here the file is only closed.
  mContext.reset();
  if (mSurface) cairo_surface_finish(mSurface.get());
}

// Only resets the counters; Cairo begins the next page by itself after cairo_show_page. Pages are
// numbered from 1.
void Typesetter::StartPage()
{
  ++mPage;
  mPageOpen = true;
  mY = kMarginTop;
}

void Typesetter::EndPage()
{
  cairo_t* cr = mContext.get();
  const TextStyle footer{mFonts.Face("Roboto-Regular.ttf"), 8.0, 0.0};
  const double baseline = kPageHeight - 40.0;
  cairo_rectangle(cr, kMarginLeft, baseline - 14.0, kColumnWidth, 0.6);
  SetColour(cr, kRule);
  cairo_fill(cr);
  SetColour(cr, kTextDim);
  DrawText(cr, footer, mFooter, kMarginLeft, baseline);
  DrawText(cr, footer, std::to_string(mPage), kPageWidth - kMarginRight, baseline, Align::Right);
  cairo_show_page(cr);
  mPageOpen = false;
}

// A block taller than a whole page still starts on a fresh page and then runs past the bottom.
void Typesetter::EnsureRoom(double height)
{
  if (!mPageOpen)
    StartPage();
  else if (mY + height > kTextBottom)
  {
    EndPage();
    StartPage();
  }
}

// Only ends the page; the next block opens the following one, so two breaks in a row give no blank
// page.
void Typesetter::PageBreak()
{
  if (mPageOpen) EndPage();
}

void Typesetter::Title(const std::string& title, const std::string& subtitle, const std::string& byline)
{
  // kPageHeight never fits below any open position, so the title always starts a new page.
  EnsureRoom(kPageHeight);
  cairo_t* cr = mContext.get();
  // A dark band like the editor's header, across the top of the first page.
  const double bandHeight = 150.0;
  cairo_rectangle(cr, 0.0, 0.0, kPageWidth, bandHeight);
  SetColour(cr, kBand);
  cairo_fill(cr);
  cairo_rectangle(cr, 0.0, bandHeight, kPageWidth, 3.0);
  SetColour(cr, kAccent);
  cairo_fill(cr);

  const TextStyle titleStyle{mFonts.Face("Roboto-Light.ttf"), 32.0, 0.5};
  const TextStyle subtitleStyle{mFonts.Face("Roboto-Regular.ttf"), 12.0, 0.0};
  const TextStyle bylineStyle{mFonts.Face("Roboto-Medium.ttf"), 8.5, 2.2};
  SetColour(cr, kAccent);
  StrokeFilterMark(cr, kMarginLeft, 78.0, 44.0, 24.0, 2.4);
  SetColour(cr, Hex(0xf2f4f6));
  DrawText(cr, titleStyle, title, kMarginLeft + 58.0, 78.0);
  SetColour(cr, Hex(0xc3c8cf));
  DrawText(cr, subtitleStyle, subtitle, kMarginLeft + 58.0, 100.0);
  SetColour(cr, Hex(0x8f96a0));
  DrawText(cr, bylineStyle, byline, kMarginLeft + 58.0, 124.0);
  // Body text starts 36 points below the band, at 186.
  mY = bandHeight + 36.0;
}

void Typesetter::Heading(const std::string& text)
{
  const TextStyle style{mFonts.Face("Roboto-Medium.ttf"), 14.0, 0.2};
  // Keep a heading together with the first lines that follow it.
  EnsureRoom(20.0 + 3.0 * kLeading);
  // Adds 12 points above the heading unless it opens a page, where mY is still kMarginTop.
  if (mY > kMarginTop + 1.0) mY += 12.0;
  cairo_t* cr = mContext.get();
  const double baseline = mY + 14.0;
  cairo_rectangle(cr, kMarginLeft - 12.0, baseline - 10.5, 3.5, 11.0);
  SetColour(cr, kAccent);
  cairo_fill(cr);
  SetColour(cr, Hex(0x1d2228));
  DrawText(cr, style, text, kMarginLeft, baseline);
  mY = baseline + 9.0;
}

std::vector<Typesetter::Line> Typesetter::Wrap(const std::string& markup, double width,
                                               const TextStyle& regular, const TextStyle& bold)
{
  cairo_t* cr = mContext.get();
  // Split into words, remembering the weight and whether a space came before each.
  struct Token
  {
    std::string text;
    bool bold;
    bool spaceBefore;
  };
  std::vector<Token> tokens;
  bool isBold = false;
  bool pendingSpace = false;
  std::string current;
  auto flush = [&]()
  {
    if (!current.empty())
    {
      tokens.push_back(Token{current, isBold, pendingSpace});
      current.clear();
      pendingSpace = false;
    }
  };
  for (size_t i = 0; i < markup.size(); ++i)
  {
    // "**" toggles the weight and the second '*' is skipped. A lone '*' is kept as text, and an
    // unclosed "**" leaves the rest bold.
    if (markup.compare(i, 2, "**") == 0)
    {
      flush();
      isBold = !isBold;
      ++i;
    }
    else if (markup[i] == ' ')
    {
      flush();
      // Runs of spaces collapse into one pending space. A "**" with no space next to it joins
      // words: "**Cut**off" gives bold "Cut" and regular "off" with no space between.
      pendingSpace = true;
    }
    else
      current += markup[i];
  }
  flush();

  // Starts with one empty line, so empty markup still yields one line, which WrappedBlock turns
  // into one blank line of leading.
  std::vector<Line> lines(1);
  double x = 0.0;
  for (const Token& token : tokens)
  {
    const TextStyle& style = token.bold ? bold : regular;
    const double wordWidth = TextWidth(cr, style, token.text);
    const double space = token.spaceBefore ? TextWidth(cr, style, " ") : 0.0;
    // A break needs at least one word on the line, so a word wider than width sits alone and
    // overflows. The space is measured in the incoming word's weight.
    if (!lines.back().empty() && x + space + wordWidth > width)
    {
      lines.emplace_back();
      x = 0.0;
    }
    const bool lineStart = lines.back().empty();
    // A space before the first word of a line is dropped, both in the word and in the advance.
    lines.back().push_back(Word{token.text, token.bold, wordWidth, token.spaceBefore && !lineStart});
    x += (lineStart ? 0.0 : space) + wordWidth;
  }
  return lines;
}

void Typesetter::DrawLine(const Line& line, double x, double baseline, const TextStyle& regular,
                          const TextStyle& bold)
{
  cairo_t* cr = mContext.get();
  SetColour(cr, kText);
  size_t i = 0;
  while (i < line.size())
  {
    // Words of one weight go out as one string, so that text extraction sees ordinary spaces.
    const bool runBold = line[i].bold;
    const TextStyle& style = runBold ? bold : regular;
    // The space between runs advances x in the new run's style, and the run's width is measured as
    // a whole string, so positions match what was drawn.
    if (line[i].spaceBefore) x += TextWidth(cr, style, " ");
    std::string run = line[i].text;
    ++i;
    while (i < line.size() && line[i].bold == runBold)
    {
      if (line[i].spaceBefore) run += ' ';
      run += line[i].text;
      ++i;
    }
    DrawText(cr, style, run, x, baseline);
    x += TextWidth(cr, style, run);
  }
}

void Typesetter::WrappedBlock(const std::string& markup, double indent, bool bullet)
{
  const std::vector<Line> lines = Wrap(markup, kColumnWidth - indent, mBody, mBold);
  for (size_t i = 0; i < lines.size(); ++i)
  {
    // Each line checks its own room, so a paragraph can split across pages.
    EnsureRoom(kLeading);
    const double baseline = mY + kBodySize;
    if (bullet && i == 0)
    {
      cairo_t* cr = mContext.get();
      cairo_new_path(cr);
      // The dot is centred 3.4 points above the baseline in the margin, while the text starts 13
      // points in.
      cairo_arc(cr, kMarginLeft + 3.5, baseline - kBodySize * 0.34, 1.9, 0.0, 2.0 * M_PI);
      SetColour(cr, kAccent);
      cairo_fill(cr);
    }
    DrawLine(lines[i], kMarginLeft + indent, baseline, mBody, mBold);
    mY += kLeading;
  }
  // 3 points after a bullet line and 6 after a paragraph, so bullets in a list stay close
  // together.
  mY += bullet ? kParagraphGap * 0.5 : kParagraphGap;
}

void Typesetter::Paragraph(const std::string& markup)
{
  WrappedBlock(markup, 0.0, false);
}

void Typesetter::Bullet(const std::string& markup)
{
  WrappedBlock(markup, kBulletIndent, true);
}

void Typesetter::Code(const std::string& text)
{
  cairo_t* cr = mContext.get();
  // Shrinks to keep a long path on one line.
  TextStyle style{mFonts.Face("Roboto-Regular.ttf"), 9.5, 0.0};
  const double padding = 10.0;
  // Steps down from 9.5 in 0.25 steps until the text fits the padded column, but never below 6.
  // Text still too wide at 6 overflows the box.
  while (style.size > 6.0 && TextWidth(cr, style, text) > kColumnWidth - 2.0 * padding)
    style.size -= 0.25;
  const double height = style.size + 12.0;
  EnsureRoom(height + kParagraphGap);
  cairo_rectangle(cr, kMarginLeft, mY, kColumnWidth, height);
  SetColour(cr, kTint);
  cairo_fill(cr);
  cairo_rectangle(cr, kMarginLeft, mY, 2.5, height);
  SetColour(cr, kAccent);
  cairo_fill(cr);
  SetColour(cr, Hex(0x1d2228));
  // Centres the line vertically; 0.36 × size roughly puts the middle of the lowercase letters at
  // the box's middle.
  DrawText(cr, style, text, kMarginLeft + padding, mY + height / 2.0 + style.size * 0.36);
  mY += height + kParagraphGap + 2.0;
}

void Typesetter::Picture(const std::string& pngPath, double width, const std::string& caption)
{
  Surface image = LoadPng(pngPath);
  const double imageWidth = cairo_image_surface_get_width(image.get());
  const double imageHeight = cairo_image_surface_get_height(image.get());
  if (imageWidth <= 0.0 || imageHeight <= 0.0) throw std::runtime_error("empty picture " + pngPath);
  // An 800-pixel-wide image drawn 400 points wide gets scale 0.5, and its height is halved the
  // same way.
  const double scale = width / imageWidth;
  const double height = imageHeight * scale;
  // The 30 points reserve room for the caption, so the picture and caption stay on one page.
  EnsureRoom(height + 30.0);
  cairo_t* cr = mContext.get();
  const double left = kMarginLeft + (kColumnWidth - width) / 2.0;
  // A soft drop shadow under the picture.
  for (int i = 4; i >= 1; --i)
  {
    // Four translucent rounded rectangles, each 5% black and larger as i grows, overlap most near
    // the picture, so the shadow darkens toward it. The image is painted over them.
    RoundedRectangle(cr, left - i * 0.6, mY + 1.5 - i * 0.3, width + i * 1.2, height + i * 1.2, 1.0 + i);
    SetColour(cr, Hex(0x000000, 0.05));
    cairo_fill(cr);
  }
  // Save and restore keep the translate and scale from reaching the caption and later blocks.
  cairo_save(cr);
  cairo_translate(cr, left, mY);
  cairo_scale(cr, scale, scale);
  cairo_set_source_surface(cr, image.get(), 0.0, 0.0);
  cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
  cairo_paint(cr);
  cairo_restore(cr);
  mY += height + 16.0;
  const TextStyle captionStyle{mFonts.Face("Roboto-Italic.ttf"), 8.5, 0.0};
  SetColour(cr, kTextDim);
  DrawText(cr, captionStyle, caption, kMarginLeft + kColumnWidth / 2.0, mY, Align::Centre);
  mY += 14.0;
}

void Typesetter::Table(const std::vector<std::vector<std::string>>& rows, const std::vector<double>& widths)
{
  cairo_t* cr = mContext.get();
  const double padding = 6.0;
  for (size_t r = 0; r < rows.size(); ++r)
  {
    const bool header = r == 0;
    std::vector<std::vector<Line>> cells;
    size_t lineCount = 1;
    // Cells beyond the widths list are dropped. The header text is wrapped in "**" so it wraps and
    // draws bold.
    for (size_t c = 0; c < rows[r].size() && c < widths.size(); ++c)
    {
      const std::string markup = header ? "**" + rows[r][c] + "**" : rows[r][c];
      cells.push_back(Wrap(markup, widths[c] * kColumnWidth - 2.0 * padding, mBody, mBold));
      lineCount = std::max(lineCount, cells.back().size());
    }
    // One leading gap less the final line's spare space, plus padding: two lines give 2 × 14.6 +
    // 12 − 4.6 + 2 = 38.6 points.
    const double height = lineCount * kLeading + 2.0 * padding - (kLeading - kBodySize) + 2.0;
    // A row is never split, and the header is not repeated on a new page.
    EnsureRoom(height);
    if (header)
    {
      cairo_rectangle(cr, kMarginLeft, mY, kColumnWidth, height);
      SetColour(cr, kTint);
      cairo_fill(cr);
    }
    double x = kMarginLeft;
    for (size_t c = 0; c < cells.size(); ++c)
    {
      for (size_t l = 0; l < cells[c].size(); ++l)
        DrawLine(cells[c][l], x + padding, mY + padding + kBodySize + l * kLeading, mBody, mBold);
      x += widths[c] * kColumnWidth;
    }
    mY += height;
    // The rule lies inside the bottom of the row: 0.8 points under the header, 0.5 under other
    // rows.
    cairo_rectangle(cr, kMarginLeft, mY - (header ? 0.8 : 0.5), kColumnWidth, header ? 0.8 : 0.5);
    SetColour(cr, header ? Hex(0x9aa1ab) : kRule);
    cairo_fill(cr);
  }
  mY += kParagraphGap + 4.0;
}

void Typesetter::Finish()
{
  // Repeated calls return without checking again.
  if (mFinished) return;
  if (mPageOpen) EndPage();
  // The context status is read before the context is reset.
  const cairo_status_t drawing = cairo_status(mContext.get());
  mContext.reset();
  cairo_surface_finish(mSurface.get());
  const cairo_status_t writing = cairo_surface_status(mSurface.get());
  // Set before throwing, so a failed Finish is not retried.
  mFinished = true;
  if (drawing != CAIRO_STATUS_SUCCESS)
    throw std::runtime_error(std::string("typesetting failed: ") + cairo_status_to_string(drawing));
  if (writing != CAIRO_STATUS_SUCCESS)
    throw std::runtime_error(std::string("writing the PDF failed: ") + cairo_status_to_string(writing));
}

} // namespace qfmanual
