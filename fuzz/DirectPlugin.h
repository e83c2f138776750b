// A Quorvex Filter instance made through the plug-in's own entry and factory, linked into this program, and
// served by the project's test host record. Gives the CLAP record for raw calls and the class for looking
// inside.
#pragma once

#include "HostContext.h"
#include "clap/all.h"
#include "plugin/quorvex_filter.h"

#include <cstdlib>

namespace qftest
{

class DirectPlugin
{
public:
  explicit DirectPlugin(bool init = true)
  {
    static const bool sEntryReady = clap_entry.init("/direct/QuorvexFilter.clap");
    if (!sEntryReady) std::abort();
    const auto* factory =
        static_cast<const clap_plugin_factory*>(clap_entry.get_factory(CLAP_PLUGIN_FACTORY_ID));
    const clap_plugin_descriptor* desc = factory ? factory->get_plugin_descriptor(factory, 0) : nullptr;
    mClap = desc ? factory->create_plugin(factory, mHost.Record(), desc->id) : nullptr;
    if (!mClap) std::abort();
    mHost.AttachPlugin(mClap);
    if (init && !mClap->init(mClap)) std::abort();
  }

  ~DirectPlugin()
  {
    mHost.AttachPlugin(nullptr);
    mClap->destroy(mClap);
  }

  DirectPlugin(const DirectPlugin&) = delete;
  DirectPlugin& operator=(const DirectPlugin&) = delete;

  const clap_plugin* Clap() const { return mClap; }
  QuorvexFilter& Plug() const
  {
    return *dynamic_cast<QuorvexFilter*>(static_cast<iplug::IPlugCLAP*>(mClap->plugin_data));
  }
  qfhost::HostContext& Host() { return mHost; }

  template <class T> const T* Ext(const char* id) const
  {
    return static_cast<const T*>(mClap->get_extension(mClap, id));
  }

  // Main-thread activation followed by start_processing (on the calling thread).
  bool Start(double sampleRate, uint32_t maxFrames)
  {
    return mClap->activate(mClap, sampleRate, 1, maxFrames) && mClap->start_processing(mClap);
  }

private:
  qfhost::HostContext mHost;
  const clap_plugin* mClap = nullptr;
};

} // namespace qftest
