// The user manual: a real PDF of a few pages whose text tells the facts a user looks for.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

namespace
{

// Standard output of a command, or an empty text when it could not run.
std::string CommandOutput(const std::string& command)
{
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
  if (!pipe) return {};
  std::string output;
  char buffer[4096];
  size_t got = 0;
  while ((got = fread(buffer, 1, sizeof buffer, pipe.get())) > 0)
    output.append(buffer, got);
  return output;
}

// Extracted text with every run of white space made one space, so that phrases can span line breaks.
std::string ManualText()
{
  const std::string raw = CommandOutput(std::string("pdftotext '") + QF_MANUAL_FILE + "' - 2>/dev/null");
  std::string text;
  bool space = false;
  for (char c : raw)
  {
    if (c == ' ' || c == '\n' || c == '\t' || c == '\f' || c == '\r')
      space = true;
    else
    {
      if (space && !text.empty()) text += ' ';
      space = false;
      text += c;
    }
  }
  return text;
}

TEST(Manual, IsACompletePdf)
{
  std::ifstream file(QF_MANUAL_FILE, std::ios::binary);
  ASSERT_TRUE(file.good());
  const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  EXPECT_EQ(bytes.compare(0, 5, "%PDF-"), 0);
  EXPECT_NE(bytes.find("%%EOF", bytes.size() > 64 ? bytes.size() - 64 : 0), std::string::npos);
}

TEST(Manual, HasTwoToFourPagesWithTheEditorPicture)
{
  const std::string info = CommandOutput(std::string("pdfinfo '") + QF_MANUAL_FILE + "' 2>/dev/null");
  const size_t at = info.find("Pages:");
  ASSERT_NE(at, std::string::npos) << "pdfinfo (poppler-utils) could not read the manual";
  const int pages = std::stoi(info.substr(at + 6));
  EXPECT_GE(pages, 2);
  EXPECT_LE(pages, 4);

  // The editor picture goes in at its full resolution.
  const std::string images =
      CommandOutput(std::string("pdfimages -list '") + QF_MANUAL_FILE + "' 2>/dev/null");
  EXPECT_NE(images.find("548   700"), std::string::npos) << images;
}

// One extraction for all phrases; each missing phrase is reported by name.
TEST(Manual, TextTellsWhatAUserLooksFor)
{
  const std::string text = ManualText();
  ASSERT_FALSE(text.empty()) << "pdftotext (poppler-utils) found no text";
  const char* const phrases[] = {
      "Quorvex Filter",
      "Kestwinde",
      "low pass",
      "band pass wide",
      "band pass narrow",
      "10 Hz to 18000 Hz",
      "18000 Hz",
      "0.35",
      "Shift",
      "Ctrl",
      "ten times finer",
      "Double-click",
      "-0.1 dBFS",
      "red lamp",
      "envelope",
      "LABELS",
      "MANUAL",
      "https://www.kestwindeaudio.com",
      "0.25 times the cutoff",
      "0.75 times the cutoff",
      "make-up gain of 4",
      "make-up gain of 8",
      "CC 74",
      "CC 71",
      "CC 111",
      "0-42 low pass, 43-84 band pass wide, 85-127 band pass narrow",
      "every MIDI channel",
      "passed through",
      "100, 125, 150, 175 or 200 %",
      "between 50 and 400 %",
      "$HOME/Library/Application Support/Kestwinde Audio/Preferences/QuorvexFilter-display-scale.txt",
      "bash tools/run.sh",
      "~/.clap",
      "mono",
      "stereo",
      "latency"};
  for (const char* phrase : phrases)
    EXPECT_NE(text.find(phrase), std::string::npos) << "missing: " << phrase;
}

} // namespace
