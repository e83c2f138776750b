#pragma once

// Where the loaded plug-in lives and how its resources are found.
//
// Resources are embedded in the plug-in file at build time (the bundle stays one self-contained file) and
// registered at load time. For development a file of the same name in the folder "<subpath>" beside the
// plug-in file overrides the embedded one, subpath being the editor's shared-resources sub-folder.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "iplug/wdl.h"

namespace iplug
{
struct EmbeddedResource
{
  const char* name;
  const uint8_t* data;
  size_t size;
};

// Registers a table of embedded resources (kept by reference: it must live as long as the program or
// plug-in). Later registrations are searched first.
void RegisterEmbeddedResources(const EmbeddedResource* table, size_t count);
// The embedded resource of that name, or null.
const EmbeddedResource* FindEmbeddedResource(const char* name);

// Sets path to the folder that holds the loaded plug-in file, followed by "/"; leaves it empty when
// bundleID is empty or the folder cannot be found.
void PluginPath(WDL_String& path, const char* bundleID);

enum EResourceLocation
{
  kNotFound = 0,
  kAbsolutePath,
  kEmbedded
};

// Finds a resource by file name: an override file beside the plug-in (result: its path), else the
// embedded resource (result: its name). Names with a folder part or ".." are refused.
EResourceLocation LocateResource(const char* fileName, WDL_String& result, const char* bundleID,
                                 const char* sharedResourcesSubPath);
// A resource's bytes: the embedded data themselves, or a file's contents held here.
struct ResourceBytes
{
  const uint8_t* data = nullptr;
  size_t size = 0;
  std::vector<uint8_t> owned;
};

// The resource's bytes, wherever it was found; false when not found or unreadable.
bool LoadResource(const char* fileName, const char* bundleID, const char* sharedResourcesSubPath,
                  ResourceBytes& bytes);
} // namespace iplug
