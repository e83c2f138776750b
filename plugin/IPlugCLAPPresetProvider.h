/*
 * Bridges the CLAP preset-discovery C interface to a C++ object. The host receives the address of
 * the embedded mProvider. Each static entry point maps that address back to its object through
 * FromProvider, then forwards the call to the matching private Do method.
 */
#pragma once

#include <string>
#include <vector>

#include "clap/all.h"
#include "iplug/IPluginBase.h"

namespace iplug
{
// Offers the presets held in a plug-in's initialised preset slots to a host's preset indexer. The names are
// read from a temporary headless instance that lives only inside Init.
class IPlugCLAPPresetProvider
{
public:
  struct Preset
  {
    std::string name;
    std::string loadKey;
  };

  using MakeInstanceFunc = IPluginBase* (*)(const InstanceInfo& info);

  IPlugCLAPPresetProvider(const clap_preset_discovery_provider_descriptor* desc,
                          const clap_preset_discovery_indexer* indexer,
                          const clap_plugin_descriptor* pluginDesc, MakeInstanceFunc makeInstance);

  // Copying is deleted because the host keeps the address that GetProvider returns, and that
  // address must stay tied to this one object.
  IPlugCLAPPresetProvider(const IPlugCLAPPresetProvider&) = delete;
  IPlugCLAPPresetProvider& operator=(const IPlugCLAPPresetProvider&) = delete;

  const clap_preset_discovery_provider* GetProvider() const { return &mProvider; }

  static bool Init(const clap_preset_discovery_provider* provider);
  static void Destroy(const clap_preset_discovery_provider* provider);
  static bool GetMetadata(const clap_preset_discovery_provider* provider, uint32_t location_kind,
                          const char* location, const clap_preset_discovery_metadata_receiver* receiver);
  static const void* GetExtension(const clap_preset_discovery_provider* provider, const char* id);

  clap_preset_discovery_provider mProvider;
  const clap_preset_discovery_indexer* mIndexer;
  const clap_plugin_descriptor* mPluginDesc;
  // Builds the temporary instance. It returns the base type, so the provider needs no concrete
  // plug-in class.
  MakeInstanceFunc mMakeInstance;
  std::vector<Preset> mPresetList;
  bool mInitDone = false;

private:
  static IPlugCLAPPresetProvider* FromProvider(const clap_preset_discovery_provider* provider);
  bool DoInit();
  bool DoGetMetadata(uint32_t location_kind, const char* location,
                     const clap_preset_discovery_metadata_receiver* receiver) const;
};
} // namespace iplug
