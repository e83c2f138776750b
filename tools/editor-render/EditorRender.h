// The Quorvex Filter editor drawn without a display: the plug-in class with the given parameter values, its
// editor made and laid out as when a host opens it, at a draw scale, with the lamp and the needle showing
// the given meter values. Used by tests (against screenshots of the real window), by the user manual's
// picture and by the qf-editor-render command.
#pragma once

#include <string>
#include <utility>
#include <vector>

typedef struct _cairo_surface cairo_surface_t;

namespace qfrender
{
struct EditorPicture
{
  float scale = 1.f;
  // Parameter values as the plug-in displays them, by parameter name ("cutoff frequency" = "2500").
  std::vector<std::pair<std::string, std::string>> params;
  double limiterActivity = 0.0;
  double outputEnvelope = 0.0;
};

// The picture, physical pixels = editor units x scale; null when a parameter or value is unknown (error
// says which). The caller destroys the surface.
cairo_surface_t* RenderEditor(const EditorPicture& picture, std::string& error);
} // namespace qfrender
