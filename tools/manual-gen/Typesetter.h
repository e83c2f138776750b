// A small page layout for the user manual: A4 pages with a title block, headings, wrapped paragraphs,
// bullets, code lines, a picture and a simple table, written to a PDF through Cairo.
// Paragraph text may mark bold words with "**".
#pragma once

#include "Drawing.h"

#include <string>
#include <vector>

namespace qfmanual
{

class Typesetter
{
public:
  Typesetter(const std::string& pdfPath, qfdraw::FontSet& fonts, std::string footer);
  ~Typesetter();
  Typesetter(const Typesetter&) = delete;
  Typesetter& operator=(const Typesetter&) = delete;

  void Title(const std::string& title, const std::string& subtitle, const std::string& byline);
  void Heading(const std::string& text);
  void Paragraph(const std::string& markup);
  void Bullet(const std::string& markup);
  void Code(const std::string& text);
  // The picture is drawn `width` points wide, centred, with its caption below.
  void Picture(const std::string& pngPath, double width, const std::string& caption);
  // The first row is the header; widths are fractions of the text column.
  void Table(const std::vector<std::vector<std::string>>& rows, const std::vector<double>& widths);
  void PageBreak();
  // Ends the last page and closes the file; throws when Cairo reports an error.
  void Finish();
  int PageCount() const { return mPage; }

private:
  struct Word
  {
    std::string text;
    bool bold;
    double width;
    bool spaceBefore;
  };
  using Line = std::vector<Word>;

  const qfdraw::TextStyle& StyleOf(bool bold) const { return bold ? mBold : mBody; }
  std::vector<Line> Wrap(const std::string& markup, double width, const qfdraw::TextStyle& regular,
                         const qfdraw::TextStyle& bold);
  void DrawLine(const Line& line, double x, double baseline, const qfdraw::TextStyle& regular,
                const qfdraw::TextStyle& bold);
  void WrappedBlock(const std::string& markup, double indent, bool bullet);
  void EnsureRoom(double height);
  void StartPage();
  void EndPage();

  qfdraw::Surface mSurface;
  qfdraw::Context mContext;
  qfdraw::FontSet& mFonts;
  std::string mFooter;
  qfdraw::TextStyle mBody;
  qfdraw::TextStyle mBold;
  int mPage = 0;
  bool mPageOpen = false;
  bool mFinished = false;
  double mY = 0.0;
};

} // namespace qfmanual
