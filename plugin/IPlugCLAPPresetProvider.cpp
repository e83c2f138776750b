/*
 * Lists an IPlug plug-in's factory presets to a CLAP preset-discovery indexer. Init builds one
 * plug-in instance against a host that offers no extensions, records the name and an index-string
 * load key for each initialized preset, destroys the instance, and declares the factory location
 * if any preset was found. GetMetadata later replays the recorded list to the host's receiver and
 * refuses until Init has succeeded. The C callbacks find the object through provider_data, and
 * Destroy deletes it, so the object must come from new.
 */
#include "plugin/IPlugCLAPPresetProvider.h"

#include <memory>

namespace iplug
{
namespace
{
// The host given to the temporary instance offers no extension and ignores every request.
const void* StandaloneHostGetExtension(const clap_host*, const char*)
{
  return nullptr;
}
void StandaloneHostRequest(const clap_host*) {}

const clap_host kStandaloneHost = {CLAP_VERSION,
                                   nullptr,
                                   "Preset discovery",
                                   "",
                                   "",
                                   "1.0.0",
                                   StandaloneHostGetExtension,
                                   StandaloneHostRequest,
                                   StandaloneHostRequest,
                                   StandaloneHostRequest};

// A plug-in location has a null location string, and DoGetMetadata accepts only that pairing.
const clap_preset_discovery_location kFactoryLocation = {CLAP_PRESET_DISCOVERY_IS_FACTORY_CONTENT,
                                                         "Factory Presets",
                                                         CLAP_PRESET_DISCOVERY_LOCATION_PLUGIN, nullptr};
} // namespace

// mProvider carries this as its data, so the object must stay at the address it was built at.
IPlugCLAPPresetProvider::IPlugCLAPPresetProvider(const clap_preset_discovery_provider_descriptor* desc,
                                                 const clap_preset_discovery_indexer* indexer,
                                                 const clap_plugin_descriptor* pluginDesc,
                                                 MakeInstanceFunc makeInstance)
    : mProvider{desc, this, Init, Destroy, GetMetadata, GetExtension}, mIndexer(indexer),
      mPluginDesc(pluginDesc), mMakeInstance(makeInstance)
{
}

// A null provider gives null, so each callback then returns false or deletes nothing.
IPlugCLAPPresetProvider* IPlugCLAPPresetProvider::FromProvider(const clap_preset_discovery_provider* provider)
{
  return provider ? static_cast<IPlugCLAPPresetProvider*>(provider->provider_data) : nullptr;
}

bool IPlugCLAPPresetProvider::Init(const clap_preset_discovery_provider* provider)
{
  IPlugCLAPPresetProvider* self = FromProvider(provider);
  return self && self->DoInit();
}

bool IPlugCLAPPresetProvider::DoInit()
{
  // A later Init returns true without rebuilding the list.
  if (mInitDone) return true;

  // A local copy of the host, so the instance must not outlive this call; it is released before
  // returning.
  const clap_host host = kStandaloneHost;
  std::unique_ptr<IPluginBase> instance;
  try
  {
    if (mMakeInstance) instance.reset(mMakeInstance(InstanceInfo{mPluginDesc, &host, true}));
    if (!instance) return false;

    mPresetList.clear();
    for (int i = 0; i < instance->NPresets(); ++i)
    {
      const IPreset* preset = instance->GetPreset(i);
      if (preset && preset->mInitialized)
        mPresetList.push_back(Preset{instance->GetPresetName(i), std::to_string(i)});
    }
    instance.reset();

    // With no presets, no location is declared, but Init still succeeds.
    if (!mPresetList.empty() && !mIndexer->declare_location(mIndexer, &kFactoryLocation)) return false;
  }
  catch (...)
  {
    // Any exception leaves mInitDone false, so a later Init tries again.
    return false;
  }

  mInitDone = true;
  return true;
}

void IPlugCLAPPresetProvider::Destroy(const clap_preset_discovery_provider* provider)
{
  delete FromProvider(provider);
}

bool IPlugCLAPPresetProvider::GetMetadata(const clap_preset_discovery_provider* provider,
                                          uint32_t location_kind, const char* location,
                                          const clap_preset_discovery_metadata_receiver* receiver)
{
  const IPlugCLAPPresetProvider* self = FromProvider(provider);
  return self && self->DoGetMetadata(location_kind, location, receiver);
}

bool IPlugCLAPPresetProvider::DoGetMetadata(uint32_t location_kind, const char* location,
                                            const clap_preset_discovery_metadata_receiver* receiver) const
{
  // Refuses a receiver without the two callbacks it needs, any location other than the plug-in
  // itself, and any call before Init has succeeded.
  if (!receiver || location || location_kind != CLAP_PRESET_DISCOVERY_LOCATION_PLUGIN || !mInitDone ||
      !receiver->begin_preset || !receiver->add_plugin_id)
    return false;

  // Without a descriptor the id is an empty string.
  const clap_universal_plugin_id pluginId = {"clap", mPluginDesc ? mPluginDesc->id : ""};
  for (const Preset& preset : mPresetList)
  {
    // A receiver that refuses a preset stops the listing, and the call returns false.
    if (!receiver->begin_preset(receiver, preset.name.c_str(), preset.loadKey.c_str())) return false;
    receiver->add_plugin_id(receiver, &pluginId);
    if (receiver->set_flags) receiver->set_flags(receiver, CLAP_PRESET_DISCOVERY_IS_FACTORY_CONTENT);
  }
  return true;
}

const void* IPlugCLAPPresetProvider::GetExtension(const clap_preset_discovery_provider*, const char*)
{
  return nullptr;
}
} // namespace iplug
