// Helpers for tests that load the built bundle: its path, a plug-in made straight through the factory (for
// calls a careful host would never make), and host-side blocks of audio.
#pragma once

#include "Blocks.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace qfrel
{

inline std::string BundlePath()
{
  const char* fromEnv = std::getenv("QF_QUORVEX_CLAP");
  return fromEnv && *fromEnv ? fromEnv : QF_QUORVEX_CLAP;
}

class BundleTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    ASSERT_TRUE(std::filesystem::exists(BundlePath())) << "no plug-in bundle at " << BundlePath();
    mLibrary = qfhost::ClapLibrary::Load(BundlePath());
  }

  std::shared_ptr<qfhost::ClapLibrary> mLibrary;
};

// A plug-in created through the bundle's factory and driven by raw calls only. Destroyed in whatever state
// the test left it, unless the test destroyed it itself.
class RawPlugin
{
public:
  explicit RawPlugin(const qfhost::ClapLibrary& library, bool init = true)
  {
    const clap_plugin_factory* factory = library.PluginFactory();
    const clap_plugin_descriptor* desc = library.FindDescriptor("");
    mPlugin = factory->create_plugin(factory, mHost.Record(), desc->id);
    if (!mPlugin) throw qfhost::HostError("create_plugin failed");
    mHost.AttachPlugin(mPlugin);
    if (init && !mPlugin->init(mPlugin)) throw qfhost::HostError("init failed");
  }

  ~RawPlugin() { Destroy(); }

  RawPlugin(const RawPlugin&) = delete;
  RawPlugin& operator=(const RawPlugin&) = delete;

  const clap_plugin* operator->() const { return mPlugin; }
  const clap_plugin* Get() const { return mPlugin; }
  qfhost::HostContext& Host() { return mHost; }

  template <class T> const T* Ext(const char* id) const
  {
    return static_cast<const T*>(mPlugin->get_extension(mPlugin, id));
  }

  void Destroy()
  {
    if (!mPlugin) return;
    mHost.AttachPlugin(nullptr);
    mPlugin->destroy(mPlugin);
    mPlugin = nullptr;
  }

private:
  qfhost::HostContext mHost;
  const clap_plugin* mPlugin = nullptr;
};

} // namespace qfrel
