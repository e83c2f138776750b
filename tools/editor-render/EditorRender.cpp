/*
 * Builds the plug-in offscreen, applies each named parameter from its display text, makes and lays
 * out the editor, and resizes it to the requested scale. It then sets the lamp and needle display
 * values, draws every control into the back buffer and returns an ARGB copy of it. Parameters are
 * applied in the given order, and the first unknown name or unparsable text stops the render with
 * a message in error. The plug-in instance lives only inside RenderEditor, so the caller receives
 * and destroys the copy.
 */
#include "EditorRender.h"

#include <cairo.h>

#include <cstring>
#include <memory>

#include "igraphics/IGraphics.h"
#include "iplug/IPlugPaths.h"
#include "plugin/quorvex_filter.h"
#include "ui/QuorvexControls.h"
#include "ui/QuorvexLayout.h"

namespace qfrender
{
namespace
{
// Both arrays are static, so the descriptor pointer stays valid for as long as the instance holds
// it; the features list ends in nullptr as CLAP requires.
const clap_plugin_descriptor* RenderDescriptor()
{
  static const char* const features[] = {"audio-effect", nullptr};
  static const clap_plugin_descriptor desc = {
      CLAP_VERSION, "render.quorvex", "Quorvex Filter", "Kestwinde Audio", "", "", "", "4.1.2", "", features};
  return &desc;
}

// Linear search by display name; the first match wins, and nullptr means no parameter has that
// name.
iplug::IParam* FindParam(QuorvexFilter& plug, const std::string& name)
{
  for (int i = 0; i < plug.NParams(); ++i)
  {
    if (name == plug.GetParam(i)->GetName()) return plug.GetParam(i);
  }
  return nullptr;
}
} // namespace

cairo_surface_t* RenderEditor(const EditorPicture& picture, std::string& error)
{
  // Never initialised by a host: no timer, no window, and closing nothing saves a scale.
  auto plug = std::make_unique<QuorvexFilter>(iplug::InstanceInfo{RenderDescriptor(), nullptr, true});
  for (const auto& [name, text] : picture.params)
  {
    iplug::IParam* param = FindParam(*plug, name);
    double value = 0.0;
    if (!param)
    {
      error = "no parameter \"" + name + "\"";
      return nullptr;
    }
    if (!param->StringToValue(text.c_str(), value))
    {
      error = "\"" + text + "\" is no value of \"" + name + "\"";
      return nullptr;
    }
    param->Set(value);
  }
  WDL_String where;
  // Checks that the bitmaps are bundled before building the editor, so a missing resource gives a
  // readable message.
  if (iplug::LocateResource("bg.png", where, "", "") == iplug::kNotFound)
  {
    error = "the editor's resources are not in this program";
    return nullptr;
  }
  if (!plug->CreateEditor(false) || !plug->LayoutEditor())
  {
    error = "the editor could not be made";
    return nullptr;
  }
  iplug::igraphics::IGraphics* g = plug->GetUI();
  // Width and height stay in editor units and only the scale changes, so the back buffer becomes
  // width × scale by height × scale physical pixels.
  g->Resize(g->Width(), g->Height(), picture.scale, false);
  // When no control with the tag exists or it has another type, the cast yields null and the
  // picture shows that meter at its default.
  if (auto* led = dynamic_cast<QuorvexLEDControl*>(g->GetControlWithTag(quorvex::kLEDTag)))
    led->SetDisplayValue(picture.limiterActivity);
  if (auto* needle = dynamic_cast<QuorvexNeedleControl*>(g->GetControlWithTag(quorvex::kNeedleTag)))
    needle->SetDisplayValue(picture.outputEnvelope);
  // Marks every control dirty, so DrawDirty paints the whole editor rather than only the controls
  // that changed.
  g->SetAllControlsDirty();
  g->DrawDirty();
  cairo_surface_t* buffer = g->GetBackBuffer();
  if (!buffer)
  {
    error = "no picture";
    return nullptr;
  }
  // A copy that outlives the editor.
  const int w = cairo_image_surface_get_width(buffer);
  const int h = cairo_image_surface_get_height(buffer);
  cairo_surface_t* copy = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
  cairo_t* cr = cairo_create(copy);
  cairo_set_source_surface(cr, buffer, 0, 0);
  // SOURCE copies the pixels, alpha included, exactly instead of blending them.
  cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
  cairo_paint(cr);
  cairo_destroy(cr);
  return copy;
}
} // namespace qfrender
