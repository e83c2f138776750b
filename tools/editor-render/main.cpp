// qf-editor-render: writes a picture of the Quorvex Filter editor without a display.
//   qf-editor-render --out editor.png [--scale 1.0] [--param "name=value"]... [--limit 0..1] [--env 0..1]
#include "EditorRender.h"

#include <cairo.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace
{
// Exit code 2 marks a bad command line, apart from 1 for a failed render or write.
int Usage()
{
  std::fprintf(stderr, "usage: qf-editor-render --out FILE.png [--scale S] [--param NAME=VALUE]... "
                       "[--limit 0..1] [--env 0..1]\n");
  return 2;
}

// Accepts only when strtod consumed the whole string: "0.5" passes, "0.5x" and "" fail. No range
// is checked, so "--limit 3" is accepted.
bool ParseNumber(const char* text, double& value)
{
  char* end = nullptr;
  value = std::strtod(text, &end);
  return end != text && *end == '\0';
}
} // namespace

int main(int argc, char** argv)
{
  qfrender::EditorPicture picture;
  std::string out;
  for (int i = 1; i < argc; ++i)
  {
    const std::string arg = argv[i];
    // Every option takes a value, so an option in last place with nothing after it is a usage
    // error.
    if (i + 1 >= argc) return Usage();
    const char* value = argv[++i];
    double number = 0.0;
    // A known option whose value does not parse falls through to Usage. Repeated options overwrite
    // earlier ones, except --param, which accumulates.
    if (arg == "--out")
      out = value;
    else if (arg == "--scale" && ParseNumber(value, number))
      picture.scale = static_cast<float>(number);
    else if (arg == "--limit" && ParseNumber(value, number))
      picture.limiterActivity = number;
    else if (arg == "--env" && ParseNumber(value, number))
      picture.outputEnvelope = number;
    else if (arg == "--param" && std::strchr(value, '='))
    {
      const std::string p = value;
      // Splits at the first '=', so the value may contain '=': "mode=a=b" gives name "mode" and
      // value "a=b".
      picture.params.emplace_back(p.substr(0, p.find('=')), p.substr(p.find('=') + 1));
    }
    else
      return Usage();
  }
  if (out.empty()) return Usage();

  std::string error;
  cairo_surface_t* s = qfrender::RenderEditor(picture, error);
  if (!s)
  {
    std::fprintf(stderr, "qf-editor-render: %s\n", error.c_str());
    return 1;
  }
  // The surface is destroyed whether or not the write succeeded.
  const bool ok = cairo_surface_write_to_png(s, out.c_str()) == CAIRO_STATUS_SUCCESS;
  cairo_surface_destroy(s);
  if (!ok)
  {
    std::fprintf(stderr, "qf-editor-render: cannot write %s\n", out.c_str());
    return 1;
  }
  return 0;
}
