/*
 * Connects a plug-in library's preset-discovery factory to recording callbacks. The PresetProvider
 * constructor fills an indexer whose indexer_data is the object, creates the provider and checks
 * its functions. Init lets the provider declare locations, filetypes and soundpacks, which are
 * kept in the object. Metadata builds a fresh receiver for each call, and its receiver_data points
 * at a ReceiverState on the stack, so every receiver call lands in the MetadataResult that is
 * returned. The indexer holds a pointer to the object, so copying is deleted.
 */
#include "PresetDiscovery.h"

#include "HostError.h"

namespace qfhost
{

namespace
{

// Lives on Metadata's stack only while get_metadata runs; begun counts the accepted begin_preset
// calls and is checked against options.acceptPresets.
struct ReceiverState
{
  MetadataResult* result;
  ReceiverOptions options;
  uint32_t begun = 0;
};

ReceiverState* StateOf(const clap_preset_discovery_metadata_receiver* receiver)
{
  return receiver ? static_cast<ReceiverState*>(receiver->receiver_data) : nullptr;
}

// Records a call that belongs to the current preset; calls before any preset are noted as errors.
DiscoveredPreset* Current(const clap_preset_discovery_metadata_receiver* receiver, const char* what)
{
  // A null receiver or receiver_data is ignored without recording anything.
  ReceiverState* state = StateOf(receiver);
  if (!state) return nullptr;
  if (state->result->presets.empty())
  {
    // The error names the call, for example "set_flags before begin_preset".
    state->result->errors.push_back(std::string(what) + " before begin_preset");
    return nullptr;
  }
  return &state->result->presets.back();
}

void Other(const clap_preset_discovery_metadata_receiver* receiver, const char* what)
{
  // Only the call's name is kept, not its arguments.
  if (DiscoveredPreset* preset = Current(receiver, what)) preset->otherCalls.emplace_back(what);
}

} // namespace

PresetProvider::PresetProvider(std::shared_ptr<ClapLibrary> library, const std::string& providerId)
    : mLibrary(std::move(library))
{
  const clap_preset_discovery_factory* factory = mLibrary ? mLibrary->PresetDiscoveryFactory() : nullptr;
  if (!factory || !factory->create) throw HostError("the plug-in library has no preset-discovery factory");

  mIndexer.clap_version = CLAP_VERSION;
  mIndexer.name = "qf-clap-host";
  mIndexer.vendor = "Quorvex Filter test tools";
  mIndexer.url = "";
  mIndexer.version = "1.0.0";
  mIndexer.indexer_data = this;
  // Counts the declaration and answers true whenever the indexer resolves to an object; the
  // filetype itself is not kept.
  mIndexer.declare_filetype =
      [](const clap_preset_discovery_indexer* indexer, const clap_preset_discovery_filetype*)
  {
    PresetProvider* self = From(indexer);
    return self && ++self->mFiletypes;
  };
  mIndexer.declare_location =
      [](const clap_preset_discovery_indexer* indexer, const clap_preset_discovery_location* location)
  {
    PresetProvider* self = From(indexer);
    // When SetRefuseLocations(true) has been called, the location is refused and nothing is
    // recorded.
    if (!self || !location || self->mRefuseLocations) return false;
    DiscoveredLocation l;
    l.flags = location->flags;
    l.name = location->name ? location->name : "";
    l.kind = location->kind;
    // Set only for a non-null location, so an absent location stays distinct from an empty string.
    if (location->location) l.location = location->location;
    self->mLocations.push_back(l);
    return true;
  };
  mIndexer.declare_soundpack =
      [](const clap_preset_discovery_indexer* indexer, const clap_preset_discovery_soundpack*)
  {
    PresetProvider* self = From(indexer);
    return self && ++self->mSoundpacks;
  };
  // The indexer offers no extensions to the provider.
  mIndexer.get_extension = [](const clap_preset_discovery_indexer*, const char*) -> const void*
  { return nullptr; };

  mProvider = factory->create(factory, &mIndexer, providerId.c_str());
  if (!mProvider) throw HostError("preset-discovery factory create failed for " + providerId);
  // If a function is missing, the provider is destroyed here when it can be, because a destructor
  // does not run for a constructor that throws.
  if (!mProvider->init || !mProvider->destroy || !mProvider->get_metadata)
  {
    if (mProvider->destroy) mProvider->destroy(mProvider);
    mProvider = nullptr;
    throw HostError("preset provider " + providerId + " has a null function");
  }
}

PresetProvider::~PresetProvider()
{
  if (mProvider) mProvider->destroy(mProvider);
}

PresetProvider* PresetProvider::From(const clap_preset_discovery_indexer* indexer)
{
  return indexer ? static_cast<PresetProvider*>(indexer->indexer_data) : nullptr;
}

bool PresetProvider::Init()
{
  // Relies on the constructor having checked that init is non-null.
  return mProvider->init(mProvider);
}

MetadataResult PresetProvider::Metadata(uint32_t locationKind, const char* location, ReceiverOptions options)
{
  MetadataResult result;
  ReceiverState state{&result, options};
  // Zero-initialised so that set_flags stays null when options.withSetFlags is false.
  clap_preset_discovery_metadata_receiver receiver{};
  receiver.receiver_data = &state;
  receiver.on_error = [](const clap_preset_discovery_metadata_receiver* r, int32_t osError, const char* msg)
  {
    if (ReceiverState* s = StateOf(r))
      s->result->errors.push_back((msg ? std::string(msg) : "(no message)") + " [os error " +
                                  std::to_string(osError) + "]");
  };
  receiver.begin_preset =
      [](const clap_preset_discovery_metadata_receiver* r, const char* name, const char* loadKey)
  {
    ReceiverState* s = StateOf(r);
    // Example: with acceptPresets 2, the third begin_preset answers false, and any later metadata
    // calls are still recorded on the second preset.
    if (!s || s->begun >= s->options.acceptPresets) return false;
    ++s->begun;
    DiscoveredPreset preset;
    preset.name = name ? name : "";
    if (loadKey) preset.loadKey = loadKey;
    s->result->presets.push_back(preset);
    return true;
  };
  receiver.add_plugin_id =
      [](const clap_preset_discovery_metadata_receiver* r, const clap_universal_plugin_id* id)
  {
    if (DiscoveredPreset* preset = Current(r, "add_plugin_id"))
      preset->pluginIds.emplace_back(id && id->abi ? id->abi : "", id && id->id ? id->id : "");
  };
  receiver.set_soundpack_id = [](const clap_preset_discovery_metadata_receiver* r, const char*)
  { Other(r, "set_soundpack_id"); };
  if (options.withSetFlags)
    receiver.set_flags = [](const clap_preset_discovery_metadata_receiver* r, uint32_t flags)
    {
      if (DiscoveredPreset* preset = Current(r, "set_flags")) preset->flags = flags;
    };
  receiver.add_creator = [](const clap_preset_discovery_metadata_receiver* r, const char*)
  { Other(r, "add_creator"); };
  receiver.set_description = [](const clap_preset_discovery_metadata_receiver* r, const char*)
  { Other(r, "set_description"); };
  receiver.set_timestamps = [](const clap_preset_discovery_metadata_receiver* r, clap_timestamp,
                               clap_timestamp) { Other(r, "set_timestamps"); };
  receiver.add_feature = [](const clap_preset_discovery_metadata_receiver* r, const char*)
  { Other(r, "add_feature"); };
  receiver.add_extra_info = [](const clap_preset_discovery_metadata_receiver* r, const char*, const char*)
  { Other(r, "add_extra_info"); };

  // The provider's return value is kept as answer; presets and errors collected before it are kept
  // as well.
  result.answer = mProvider->get_metadata(mProvider, locationKind, location, &receiver);
  return result;
}

std::vector<const clap_preset_discovery_provider_descriptor*>
PresetProvider::Descriptors(const ClapLibrary& library)
{
  std::vector<const clap_preset_discovery_provider_descriptor*> result;
  const clap_preset_discovery_factory* factory = library.PresetDiscoveryFactory();
  // A factory without count or get_descriptor yields an empty list; a null descriptor at an index
  // is skipped.
  if (!factory || !factory->count || !factory->get_descriptor) return result;
  const uint32_t count = factory->count(factory);
  for (uint32_t i = 0; i < count; ++i)
    if (const auto* desc = factory->get_descriptor(factory, i)) result.push_back(desc);
  return result;
}

} // namespace qfhost
