// Writes the user manual as a PDF.
//   qf-manual-gen --out QuorvexFilter_manual.pdf --font-dir DIR --editor-picture EDITOR.png
#include "Typesetter.h"

#include <cstdio>
#include <exception>
#include <map>
#include <stdexcept>
#include <string>

namespace
{

// Sends the manual to the typesetter top to bottom, so the order of calls here is the order on the
// page: a title block, the introduction and the editor picture, then sections that each open with
// Heading and continue with paragraphs, bullets, code lines or the one table. Text between double
// asterisks is handed over unchanged, and Typesetter decides how it looks.
void WriteManual(qfmanual::Typesetter& page, const std::string& editorPicture)
{
  page.Title("Quorvex Filter", "User manual, version 4.1.2", "KESTWINDE AUDIO");

  page.Paragraph(
      "Quorvex Filter is a resonant filter for mono and stereo tracks, made as a CLAP plug-in for Linux. At "
      "its "
      "heart is a four-stage ladder low-pass with resonance feedback; two band-pass shapes add a high-pass "
      "behind "
      "the ladder. Cutoff and resonance glide to every new value sample by sample, so sweeps stay smooth "
      "whether "
      "they come from the knobs, from host automation or from a MIDI controller. An optional brick-wall soft "
      "limiter keeps the output at or below -0.1 dBFS.");
  page.Picture(editorPicture, 232.0, "The editor, with the panel labels shown.");

  page.Heading("Installation");
  page.Paragraph("On Debian 12 or a similar Linux system, run this from the top folder of the source code:");
  page.Code("bash tools/run.sh");
  page.Paragraph(
      "The command installs the packages the build needs, builds the plug-in and installs "
      "**QuorvexFilter.clap** "
      "together with this manual into **~/.clap**, the folder in which Linux CLAP hosts look for plug-ins. "
      "Let "
      "your host scan for new plug-ins, then insert Quorvex Filter on a mono or a stereo track. The plug-in "
      "reports no latency, so it needs no delay compensation.");

  page.Heading("The controls");
  page.Bullet(
      "**Filter shape** (the knob at the left) chooses low pass, band pass wide or band pass narrow. The "
      "knob "
      "clicks between its three positions: drag it up or down and it jumps to the next position once you are "
      "half way there; each turn of the mouse wheel moves it one position; a double-click returns it to its "
      "default, low pass. Shift-click opens a menu of the three shapes.");
  // The default of 18000 Hz is the top of the range. That matches EditorState's default cutoff of
  // 1.0, so a composed editor picture with default values shows this knob at its end stop.
  page.Bullet(
      "**Cutoff** (the large knob) sets the cutoff frequency from 10 Hz to 18000 Hz. Drag up to raise it and "
      "down to lower it; hold Shift or Ctrl while you drag for ten times finer steps. While you hold the "
      "knob, its "
      "value is shown over it. Double-click for the default, 18000 Hz. Shift-click opens a field in which "
      "you "
      "type a value, for example 2500.");
  // The default of 0.35 is the value that EditorState stores as the knob position 0.59, because
  // sqrt(0.35) is about 0.59 on the square-law curve.
  page.Bullet(
      "**Resonance** sets the height of the peak at the cutoff, from 0 to 1, and is handled like Cutoff; its "
      "default is 0.35. Towards 1 the filter rings strongly at the cutoff frequency.");
  page.Bullet("**Limit** (the slide switch) turns the brick-wall soft limiter on or off; it is on by "
              "default. While on, "
              "the limiter keeps the output at or below -0.1 dBFS. The **red lamp** beside the switch lights "
              "up while "
              "the limiter is working: the brighter, the harder it works. Shift-click the switch for a menu "
              "of off and "
              "on.");
  page.Bullet("**Output meter**: the needle follows the envelope of the output signal, resting at the left "
              "in silence "
              "and reaching the right at full scale.");
  page.Bullet("**LABELS** shows or hides the panel labels (the shape names and the names of the controls). "
              "Its small lamp "
              "is lit while the labels are shown. The choice is saved with your project.");
  page.Bullet("**MANUAL** opens this manual. When the manual cannot be found beside the plug-in, the maker's "
              "web site, "
              "https://www.kestwindeaudio.com, opens instead.");

  page.Heading("The three shapes");
  page.Bullet("**Low pass**: the four-stage ladder low-pass alone. Everything above the cutoff is rolled off "
              "steeply, "
              "and resonance lifts a peak at the cutoff.");
  page.Bullet("**Band pass wide**: the ladder followed by a high-pass at 0.25 times the cutoff, with a "
              "make-up gain of 4 "
              "(about 12 dB). It passes a broad band, from about a quarter of the cutoff up to the cutoff.");
  page.Bullet(
      "**Band pass narrow**: the ladder followed by a high-pass at 0.75 times the cutoff, with a make-up "
      "gain of "
      "8 (about 18 dB). It passes a narrow band, from about three quarters of the cutoff up to the cutoff: "
      "nasal, telephone-like sounds.");

  page.Heading("MIDI control");
  page.Paragraph("Three MIDI controllers move the filter, on every MIDI channel:");
  // The table has a header row and then one row per controller. The second argument holds one
  // fraction per column, and they add up to 1 (0.14 + 0.17 + 0.69). The CC 111 bands split the 128
  // controller values into 43, 42 and 43 values.
  page.Table({{"Controller", "Moves", "Values"},
              {"CC 74", "Cutoff", "0 to 127 sweep the cutoff from 10 Hz to 18000 Hz"},
              {"CC 71", "Resonance", "0 to 127 sweep the resonance from 0 to 1"},
              {"CC 111", "Filter shape", "0-42 low pass, 43-84 band pass wide, 85-127 band pass narrow"}},
             {0.14, 0.17, 0.69});
  page.Paragraph(
      "A controller takes effect at its own position within the audio block, the host is told of the new "
      "value "
      "and an open editor follows. Every incoming MIDI message, notes included, is passed through to the "
      "plug-in's MIDI output, so Quorvex Filter can sit in a MIDI chain in front of an instrument.");

  page.Heading("Scaling the editor");
  page.Paragraph(
      "Drag the small triangle in the bottom-right corner of the editor to make the whole editor larger or "
      "smaller. While you drag, a badge beside the handle shows the size the editor will snap to. When you "
      "let "
      "go, it snaps to the nearest of 100, 125, 150, 175 or 200 %. Hold **Shift** while you let go to keep "
      "the "
      "size you dragged to, anywhere between 50 and 400 %. Double-click the handle to return to 100 %.");
  page.Paragraph(
      "The size is remembered: when an editor closes, its scale is written to the file below, and the next "
      "editor that opens, in any project, starts at that size. The file holds a single number, where 1 means "
      "100 %; delete it to start again at 100 %.");
  // The path is only printed here as text. Nothing in this tool reads or writes that file.
  page.Code("$HOME/Library/Application Support/Kestwinde Audio/Preferences/QuorvexFilter-display-scale.txt");

  page.Heading("Good to know");
  page.Bullet("Mono and stereo: one input to one output, or two inputs to two outputs.");
  page.Bullet("No latency: the plug-in reports a latency of 0 samples and no tail.");
  page.Bullet("Cutoff and resonance glide sample by sample towards every new value, from the knobs, from "
              "automation and "
              "from MIDI alike, so fast moves do not click.");
  page.Bullet("The host can automate filter shape, cutoff, resonance and the limit switch. The LABELS choice "
              "is stored "
              "with the project but is not automated.");
}

} // namespace

// Exits with 2 when a required option is missing, 1 on any std::exception and 0 when the finished
// PDF has been moved into place.
int main(int argc, char** argv)
{
  try
  {
    // The options are looked up without their leading dashes, as "out", "font-dir" and
    // "editor-picture".
    const std::map<std::string, std::string> options = qfdraw::ParseOptions(argc, argv);
    // All three options are checked before any file is created. A usage error therefore touches
    // nothing on disk, and its exit status 2 stays apart from the 1 used for failures during a
    // run.
    if (!options.count("out") || !options.count("font-dir") || !options.count("editor-picture"))
    {
      std::fputs("usage: qf-manual-gen --out MANUAL.pdf --font-dir DIR --editor-picture EDITOR.png\n",
                 stderr);
      return 2;
    }
    // Written beside the target and renamed at the end, so that a failed run leaves no half manual behind.
    const std::string out = options.at("out");
    // For example, --out manual.pdf is first written as manual.pdf.part.
    const std::string part = out + ".part";
    // The inner try exists only to delete the partial file on every kind of failure, std or not,
    // before the exception goes on unchanged.
    try
    {
      // fonts is declared before page, so it is built first and destroyed last. It therefore
      // outlives the typesetter it is passed to.
      qfdraw::FontSet fonts(options.at("font-dir"));
      qfmanual::Typesetter page(part, fonts, "Quorvex Filter  |  User manual");
      WriteManual(page, options.at("editor-picture"));
      // Finish runs inside the try, so a failure while finishing still removes the partial file.
      // Leaving the block destroys page and fonts before the rename below runs.
      page.Finish();
    }
    catch (...)
    {
      // The result of std::remove is ignored, so the exception reported is always the one that
      // caused the failure.
      std::remove(part.c_str());
      throw;
    }
    // On POSIX systems rename replaces an existing file at out, so a previous manual stays until
    // the new one is complete.
    if (std::rename(part.c_str(), out.c_str()) != 0) throw std::runtime_error("cannot write " + out);
  }
  catch (const std::exception& error)
  {
    // Every failure is reported as a single stderr line that starts with the tool's name.
    std::fprintf(stderr, "qf-manual-gen: %s\n", error.what());
    return 1;
  }
  return 0;
}
