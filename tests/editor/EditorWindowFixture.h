// The fixture of the editor window tests: the built plug-in loaded by the project's host, its editor
// embedded in a host window of a private X server, a temporary HOME and a fake desktop opener.
#pragma once

#include "XServerEnvironment.h"

#include "ClapHost.h"
#include "EditorHost.h"
#include "EditorRender.h"

#include <cairo.h>
#include <gtest/gtest.h>

#include <dirent.h>
#include <unistd.h>

#include <climits>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <thread>

namespace editor_e2e
{
namespace fs = std::filesystem;
using qfhost::ClapInstance;
using qfhost::ClapLibrary;
using qfhost::EditorHost;
using qfhost::EditorOptions;

inline constexpr clap_id kLabels = 0;
inline constexpr clap_id kShape = 1;
inline constexpr clap_id kCutoff = 2;
inline constexpr clap_id kResonance = 3;
inline constexpr clap_id kLimit = 4;

inline std::string ScreenshotDir()
{
  const fs::path dir = fs::path(QF_TEST_OUTPUT_DIR) / "editor-screenshots";
  fs::create_directories(dir);
  return dir.string();
}

// What each open file descriptor of this process refers to.
inline std::vector<std::string> OpenDescriptors()
{
  std::vector<std::string> targets;
  DIR* d = ::opendir("/proc/self/fd");
  while (dirent* e = ::readdir(d))
  {
    if (e->d_name[0] == '.') continue;
    char target[PATH_MAX] = {};
    const std::string link = std::string("/proc/self/fd/") + e->d_name;
    if (::readlink(link.c_str(), target, sizeof(target) - 1) > 0) targets.push_back(target);
  }
  ::closedir(d);
  return targets;
}

// Largest difference of one colour channel between two pictures over the pixels that count.
inline int MaxChannelDifferenceWhere(cairo_surface_t* a, cairo_surface_t* b, int w, int h,
                                     const std::function<bool(int x, int y)>& counts)
{
  cairo_surface_flush(a);
  cairo_surface_flush(b);
  int worst = 0;
  for (int y = 0; y < h; ++y)
  {
    const auto* ra = reinterpret_cast<const uint32_t*>(cairo_image_surface_get_data(a) +
                                                       y * cairo_image_surface_get_stride(a));
    const auto* rb = reinterpret_cast<const uint32_t*>(cairo_image_surface_get_data(b) +
                                                       y * cairo_image_surface_get_stride(b));
    for (int x = 0; x < w; ++x)
    {
      if (!counts(x, y)) continue;
      for (int shift = 0; shift < 24; shift += 8)
        worst = std::max(worst, std::abs(int((ra[x] >> shift) & 0xFF) - int((rb[x] >> shift) & 0xFF)));
    }
  }
  return worst;
}

// The same over two whole pictures of the same size.
inline int MaxChannelDifference(cairo_surface_t* a, cairo_surface_t* b, int w, int h)
{
  return MaxChannelDifferenceWhere(a, b, w, h, [](int, int) { return true; });
}

// Pixels from (left, top) up to (right, bottom), which are not included.
struct PixelArea
{
  int left = 0, top = 0, right = 0, bottom = 0;
  bool Contains(int x, int y) const { return x >= left && x < right && y >= top && y < bottom; }
};

// A HOME, a PATH with a fake desktop opener, and the plug-in loaded from the build (or a copy).
class EditorWindow : public ::testing::Test
{
protected:
  void SetUp() override
  {
    char templ[] = "/tmp/qf-editor-e2e-XXXXXX";
    ASSERT_NE(::mkdtemp(templ), nullptr);
    mRoot = templ;
    fs::create_directories(mRoot / "home");
    fs::create_directories(mRoot / "bin");
    ::setenv("HOME", (mRoot / "home").c_str(), 1);
    std::ofstream opener(mRoot / "bin" / "xdg-open");
    opener << "#!/bin/sh\nprintf '%s\\n' \"$@\" > '" << (mRoot / "opened.tmp").string() << "'\nmv '"
           << (mRoot / "opened.tmp").string() << "' '" << (mRoot / "opened").string() << "'\n";
    opener.close();
    fs::permissions(mRoot / "bin" / "xdg-open", fs::perms::owner_all);
    const char* path = std::getenv("PATH");
    ::setenv("PATH", ((mRoot / "bin").string() + ":" + (path ? path : "")).c_str(), 1);
  }

  void TearDown() override
  {
    mHost.reset();
    mInstance.reset();
    mLibrary.reset();
    fs::remove_all(mRoot);
  }

  // Loads the plug-in (from bundlePath, else the build's), activates it and makes the host window (in
  // mHostParent). A host and instance loaded before go first, the host window before the instance it serves.
  void Load(const std::string& bundlePath = QF_PLUGIN_BUNDLE, qfhost::InstanceOptions options = {})
  {
    mHost.reset();
    mInstance.reset();
    mLibrary = ClapLibrary::Load(bundlePath);
    mInstance = std::make_unique<ClapInstance>(mLibrary, "", options);
    ASSERT_TRUE(mInstance->Activate(48000.0, 1, 512));
    mHost = std::make_unique<EditorHost>(*mInstance, mHostParent);
  }

  void OpenEditor(const EditorOptions& options = {})
  {
    Load();
    ASSERT_TRUE(mHost->Open(options));
  }

  // The events the plug-in has for the host, delivered through a parameter flush as a host does when asked.
  std::vector<std::string> Flush()
  {
    qfhost::InputEventList in;
    qfhost::OutputEventList out;
    mInstance->FlushParams(in, out);
    std::vector<std::string> events;
    for (std::size_t i = 0; i < out.Size(); ++i)
    {
      const clap_event_header* h = out.Get(i);
      if (h->type == CLAP_EVENT_PARAM_GESTURE_BEGIN)
        events.push_back("begin " +
                         std::to_string(reinterpret_cast<const clap_event_param_gesture*>(h)->param_id));
      if (h->type == CLAP_EVENT_PARAM_GESTURE_END)
        events.push_back("end " +
                         std::to_string(reinterpret_cast<const clap_event_param_gesture*>(h)->param_id));
      if (h->type == CLAP_EVENT_PARAM_VALUE)
        events.push_back("value " +
                         std::to_string(reinterpret_cast<const clap_event_param_value*>(h)->param_id));
    }
    return events;
  }

  std::string Text(clap_id id) { return *mInstance->ValueToText(id, *mInstance->ParamValue(id)); }

  // One block of silence with these events from the host.
  void ProcessWith(const std::function<void(qfhost::InputEventList&)>& addEvents, uint32_t frames = 64)
  {
    qfhost::AudioPortBuffer in(2, frames, qfhost::SampleSize::k32);
    qfhost::AudioPortBuffer out(2, frames, qfhost::SampleSize::k32);
    qfhost::InputEventList events;
    addEvents(events);
    mInstance->Process(frames, in, out, &events);
  }

  // Waits until the plug-in, the host's window and the editor's window all have this size (physical pixels).
  bool WaitForEditorSize(uint32_t width, uint32_t height)
  {
    const auto sized = [&]
    {
      const std::pair<int, int> window(static_cast<int>(width), static_cast<int>(height));
      return mHost->EditorSize() == std::make_pair(width, height) && mHost->HostWindowSize() == window &&
             mHost->EditorWindowSize() == window;
    };
    return mHost->PumpUntil(sized, 5000);
  }

  std::string Opened()
  {
    const fs::path record = mRoot / "opened";
    for (int i = 0; i < 300 && !fs::exists(record); ++i)
      mHost->Pump(10);
    std::ifstream in(record);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }

  // Sum of squares of a block of noise through the plug-in, stereo, 32-bit.
  double ProcessNoise()
  {
    qfhost::AudioPortBuffer in(2, 512, qfhost::SampleSize::k32);
    qfhost::AudioPortBuffer out(2, 512, qfhost::SampleSize::k32);
    uint64_t seed = 12345;
    for (uint32_t c = 0; c < 2; ++c)
      for (uint32_t i = 0; i < 512; ++i)
      {
        seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
        in.Set(c, i, 0.1 * (static_cast<double>(seed >> 11) * (2.0 / 9007199254740992.0) - 1.0));
      }
    double energy = 0.0;
    for (int b = 0; b < 20; ++b)
    {
      mInstance->Process(512, in, out);
      for (uint32_t i = 0; i < 512; ++i)
        energy += out.Get(0, i) * out.Get(0, i);
    }
    return energy;
  }

  // How far the editor on screen is from the offscreen picture (largest channel difference).
  int DistanceFrom(cairo_surface_t* expected, const std::string& screenshotName)
  {
    cairo_surface_t* shot = mHost->Screenshot();
    cairo_surface_write_to_png(shot, (ScreenshotDir() + "/" + screenshotName).c_str());
    const int distance = MaxChannelDifference(shot, expected, 274, 350);
    cairo_surface_destroy(shot);
    return distance;
  }

  // Runs the host's loop until the editor on screen is (or, with near false, is far from) the picture.
  bool Shows(const qfrender::EditorPicture& picture, const std::string& screenshotName, bool near = true)
  {
    std::string error;
    cairo_surface_t* expected = qfrender::RenderEditor(picture, error);
    EXPECT_NE(expected, nullptr) << error;
    if (!expected) return false;
    const bool shown = mHost->PumpUntil(
        [&]
        {
          const int distance = DistanceFrom(expected, screenshotName);
          return near ? distance <= 2 : distance > 40;
        },
        5000);
    cairo_surface_destroy(expected);
    return shown;
  }

  fs::path mRoot;
  // The window Load makes the host's window in, as a host's embedding widget in its main window; none: a
  // top-level window.
  xcb_window_t mHostParent = XCB_WINDOW_NONE;
  std::shared_ptr<ClapLibrary> mLibrary;
  std::unique_ptr<ClapInstance> mInstance;
  std::unique_ptr<EditorHost> mHost;
};

} // namespace editor_e2e
