/*
 * Loads a CLAP shared library and hands out its factories. Load checks the path, opens it with
 * dlopen, finds clap_entry, checks its version and its three functions, and calls init with the
 * normalized absolute path. mEntry is stored only after init succeeds, so the destructor calls
 * deinit only for a library whose init returned true, and then closes the handle. Factory answers
 * null while no entry is stored. PluginFactory, Descriptors and FindDescriptor throw HostError
 * rather than return a factory or descriptor with null parts.
 */
#include "ClapLibrary.h"

#include "HostError.h"

#include <dlfcn.h>

#include <cstring>
#include <filesystem>

namespace qfhost
{

std::shared_ptr<ClapLibrary> ClapLibrary::Load(const std::string& path)
{
  namespace fs = std::filesystem;
  std::error_code ec;
  if (!fs::exists(path, ec)) throw HostError("plug-in file not found: " + path);
  if (fs::is_directory(path, ec)) throw HostError("plug-in path is a folder, not a shared library: " + path);

  std::shared_ptr<ClapLibrary> lib(new ClapLibrary());
  // If making the path absolute fails, ec is set and the path is used as given.
  lib->mPath = fs::absolute(path, ec).lexically_normal().string();
  if (ec) lib->mPath = path;

  // Clears any earlier error, so that dlerror after a failed dlopen reports this one.
  dlerror();
  // RTLD_NOW resolves every symbol here, so a missing one fails the load instead of a later call;
  // RTLD_LOCAL keeps the library's symbols out of the global namespace.
  lib->mHandle = dlopen(lib->mPath.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!lib->mHandle)
  {
    const char* why = dlerror();
    throw HostError("cannot load " + lib->mPath + ": " + (why ? why : "unknown error"));
  }
  lib->mEntry = static_cast<const clap_plugin_entry*>(dlsym(lib->mHandle, CLAP_ENTRY_SYMBOL));
  const clap_plugin_entry* entry = lib->mEntry;
  lib->mEntry = nullptr; // no deinit in the destructor until init succeeded
  if (!entry) throw HostError(lib->mPath + " exports no symbol " + CLAP_ENTRY_SYMBOL);
  if (!clap_version_is_compatible(entry->clap_version))
    throw HostError(lib->mPath + ": incompatible CLAP version " + std::to_string(entry->clap_version.major) +
                    "." + std::to_string(entry->clap_version.minor) + "." +
                    std::to_string(entry->clap_version.revision));
  // All three are later called without checks: init just below, deinit in the destructor,
  // get_factory in Factory.
  if (!entry->init || !entry->deinit || !entry->get_factory)
    throw HostError(lib->mPath + ": clap_entry has a null function");
  if (!entry->init(lib->mPath.c_str())) throw HostError(lib->mPath + ": clap_entry.init failed");
  lib->mEntry = entry;
  return lib;
}

ClapLibrary::~ClapLibrary()
{
  if (mEntry) mEntry->deinit();
  if (mHandle) dlclose(mHandle);
}

const void* ClapLibrary::Factory(const char* id) const
{
  return mEntry ? mEntry->get_factory(id) : nullptr;
}

const clap_plugin_factory* ClapLibrary::PluginFactory() const
{
  const auto* factory = static_cast<const clap_plugin_factory*>(Factory(CLAP_PLUGIN_FACTORY_ID));
  if (!factory) throw HostError(mPath + " has no plug-in factory");
  if (!factory->get_plugin_count || !factory->get_plugin_descriptor || !factory->create_plugin)
    throw HostError(mPath + ": the plug-in factory has a null function");
  return factory;
}

const clap_preset_discovery_factory* ClapLibrary::PresetDiscoveryFactory() const
{
  const void* factory = Factory(CLAP_PRESET_DISCOVERY_FACTORY_ID);
  if (!factory) factory = Factory(CLAP_PRESET_DISCOVERY_FACTORY_ID_COMPAT);
  return static_cast<const clap_preset_discovery_factory*>(factory);
}

std::vector<const clap_plugin_descriptor*> ClapLibrary::Descriptors() const
{
  const clap_plugin_factory* factory = PluginFactory();
  std::vector<const clap_plugin_descriptor*> result;
  const uint32_t count = factory->get_plugin_count(factory);
  for (uint32_t i = 0; i < count; ++i)
  {
    const clap_plugin_descriptor* desc = factory->get_plugin_descriptor(factory, i);
    // The whole list is refused when one entry is null or has no id, since FindDescriptor compares
    // against every id.
    if (!desc || !desc->id)
      throw HostError(mPath + ": plug-in descriptor " + std::to_string(i) + " is missing or has no id");
    result.push_back(desc);
  }
  return result;
}

const clap_plugin_descriptor* ClapLibrary::FindDescriptor(const std::string& id) const
{
  const auto all = Descriptors();
  if (all.empty()) throw HostError(mPath + " offers no plug-in");
  // An empty id takes the first descriptor the factory lists.
  if (id.empty()) return all.front();
  for (const clap_plugin_descriptor* desc : all)
    if (id == desc->id) return desc;
  throw HostError(mPath + " offers no plug-in with id " + id);
}

} // namespace qfhost
