// A preset-discovery indexer and metadata receiver, as a host's preset browser uses them: create a
// provider, init it (it declares locations), then read the presets of each location.
#pragma once

#include "ClapLibrary.h"

#include "clap/all.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace qfhost
{

struct DiscoveredLocation
{
  uint32_t flags = 0;
  std::string name;
  uint32_t kind = 0;
  std::optional<std::string> location;
};

struct DiscoveredPreset
{
  std::string name;
  std::optional<std::string> loadKey;
  std::vector<std::pair<std::string, std::string>> pluginIds; // {abi, id}
  std::optional<uint32_t> flags;
  std::vector<std::string> otherCalls; // receiver calls besides the above, by name
};

struct MetadataResult
{
  bool answer = false;
  std::vector<DiscoveredPreset> presets;
  std::vector<std::string> errors;
};

struct ReceiverOptions
{
  uint32_t acceptPresets = UINT32_MAX; // begin_preset answers false after this many
  bool withSetFlags = true;            // offer set_flags
};

class PresetProvider
{
public:
  // Throws HostError when the library has no preset-discovery factory or create answers null.
  PresetProvider(std::shared_ptr<ClapLibrary> library, const std::string& providerId);
  ~PresetProvider();
  PresetProvider(const PresetProvider&) = delete;
  PresetProvider& operator=(const PresetProvider&) = delete;

  const clap_preset_discovery_provider* Provider() const { return mProvider; }
  // Make declare_location answer false (to test a provider's handling of a refusing indexer).
  void SetRefuseLocations(bool refuse) { mRefuseLocations = refuse; }

  bool Init();
  const std::vector<DiscoveredLocation>& Locations() const { return mLocations; }
  uint32_t DeclaredFiletypes() const { return mFiletypes; }
  uint32_t DeclaredSoundpacks() const { return mSoundpacks; }

  MetadataResult Metadata(uint32_t locationKind, const char* location, ReceiverOptions options = {});

  // Provider descriptors offered by the library's preset-discovery factory (empty when it has none).
  static std::vector<const clap_preset_discovery_provider_descriptor*>
  Descriptors(const ClapLibrary& library);

private:
  static PresetProvider* From(const clap_preset_discovery_indexer* indexer);

  std::shared_ptr<ClapLibrary> mLibrary;
  clap_preset_discovery_indexer mIndexer{};
  const clap_preset_discovery_provider* mProvider = nullptr;
  std::vector<DiscoveredLocation> mLocations;
  uint32_t mFiletypes = 0;
  uint32_t mSoundpacks = 0;
  bool mRefuseLocations = false;
};

} // namespace qfhost
