// A loaded .clap file: dlopen, the exported clap_entry, entry->init with the file's path, and the
// factories. The last owner's release calls entry->deinit and closes the library.
#pragma once

#include "clap/all.h"

#include <memory>
#include <string>
#include <vector>

namespace qfhost
{

class ClapLibrary
{
public:
  // Throws HostError when the file cannot be loaded, has no clap_entry, has an incompatible version or
  // its init fails.
  static std::shared_ptr<ClapLibrary> Load(const std::string& path);
  ~ClapLibrary();
  ClapLibrary(const ClapLibrary&) = delete;
  ClapLibrary& operator=(const ClapLibrary&) = delete;

  // The absolute path handed to entry->init.
  const std::string& Path() const { return mPath; }
  const clap_plugin_entry* Entry() const { return mEntry; }
  const void* Factory(const char* id) const;
  // Throws HostError when the library has no plug-in factory.
  const clap_plugin_factory* PluginFactory() const;
  // The preset-discovery factory under its id or the compatible draft id; null when there is none.
  const clap_preset_discovery_factory* PresetDiscoveryFactory() const;

  std::vector<const clap_plugin_descriptor*> Descriptors() const;
  // The descriptor with this id, or the first one for an empty id; throws HostError when there is none.
  const clap_plugin_descriptor* FindDescriptor(const std::string& id) const;

private:
  ClapLibrary() = default;

  std::string mPath;
  void* mHandle = nullptr;
  const clap_plugin_entry* mEntry = nullptr;
};

} // namespace qfhost
