/*
 * Finds a resource's bytes by file name, preferring an override file in a named sub-folder beside
 * the loaded plug-in and otherwise an embedded table registered at load time. Registered tables
 * sit in one process-wide registry behind a mutex, which RegisterEmbeddedResources fills and
 * FindEmbeddedResource searches. LoadResource asks LocateResource where the name lives.
 * LocateResource uses PluginPath to find the plug-in's folder. LoadResource then either reads the
 * file into bytes it owns or points at the embedded data.
 */
#include "iplug/IPlugPaths.h"

#include <dlfcn.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>

namespace iplug
{
namespace
{
// Tables are kept as pointer and count pairs, newest first.
struct Registry
{
  std::mutex mutex;
  std::vector<std::pair<const EmbeddedResource*, size_t>> tables;
};

Registry& GetRegistry()
{
  // A function-local static is built on first use, and C++ makes that first construction
  // thread-safe.
  static Registry registry;
  return registry;
}

// A plain file name: no folder part, not "." or "..", not empty.
bool IsPlainName(const char* name)
{
  if (!name || !name[0]) return false;
  if (std::strchr(name, '/')) return false;
  return std::strcmp(name, ".") != 0 && std::strcmp(name, "..") != 0;
}

bool IsRegularFile(const std::string& path)
{
  struct stat st;
  // stat follows links, so a missing path, a folder or a device gives false.
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// Resource files are small pictures and fonts; anything larger is not one of ours.
constexpr long kMaxResourceFileBytes = 64L * 1024 * 1024;

// Gets the size by seeking to the end and refuses files of unknown size or above 64 MiB; on any
// failure the answer is false.
bool ReadFile(const std::string& path, std::vector<uint8_t>& data)
{
  FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return false;
  bool ok = std::fseek(f, 0, SEEK_END) == 0;
  const long size = ok ? std::ftell(f) : -1;
  ok = ok && size >= 0 && size <= kMaxResourceFileBytes && std::fseek(f, 0, SEEK_SET) == 0;
  if (ok)
  {
    data.resize(static_cast<size_t>(size));
    // An empty file gives empty data and true without reading.
    ok = size == 0 || std::fread(data.data(), 1, data.size(), f) == data.size();
  }
  std::fclose(f);
  return ok;
}
} // namespace

void RegisterEmbeddedResources(const EmbeddedResource* table, size_t count)
{
  if (!table || count == 0) return;
  Registry& r = GetRegistry();
  std::lock_guard<std::mutex> lock(r.mutex);
  // Inserting at the front makes a later table hide an earlier one's names; registering the same
  // table twice keeps two entries.
  r.tables.insert(r.tables.begin(), {table, count});
}

const EmbeddedResource* FindEmbeddedResource(const char* name)
{
  if (!name) return nullptr;
  Registry& r = GetRegistry();
  std::lock_guard<std::mutex> lock(r.mutex);
  for (const auto& [table, count] : r.tables)
  {
    for (size_t i = 0; i < count; ++i)
    {
      // Entries with a null name are skipped, and the first match in the newest table wins.
      if (table[i].name && std::strcmp(table[i].name, name) == 0) return &table[i];
    }
  }
  return nullptr;
}

void PluginPath(WDL_String& path, const char* bundleID)
{
  path.Clear();
  if (!bundleID || !bundleID[0]) return;
  // The file that holds this code is the loaded plug-in.
  Dl_info info{};
  // Asking dladdr about this function's own address names the shared object that contains it.
  if (!dladdr(reinterpret_cast<void*>(&PluginPath), &info) || !info.dli_fname || !info.dli_fname[0]) return;
  std::string file = info.dli_fname;
  if (file[0] != '/')
  {
    // A relative name is resolved against the current directory; realpath's malloc'd buffer is
    // freed once copied.
    char* resolved = ::realpath(file.c_str(), nullptr);
    if (!resolved) return;
    file = resolved;
    std::free(resolved);
  }
  const size_t slash = file.rfind('/');
  if (slash == std::string::npos) return;
  // Keeps the trailing slash, e.g. "/usr/lib/clap/Q.clap" gives "/usr/lib/clap/".
  path.Set(file.substr(0, slash + 1).c_str());
}

EResourceLocation LocateResource(const char* fileName, WDL_String& result, const char* bundleID,
                                 const char* sharedResourcesSubPath)
{
  result.Clear();
  if (!IsPlainName(fileName)) return kNotFound;

  // The sub-folder must also be a plain name; otherwise the override check is skipped and only
  // embedded data is looked for.
  if (IsPlainName(sharedResourcesSubPath))
  {
    WDL_String folder;
    PluginPath(folder, bundleID);
    if (folder.GetLength() > 0)
    {
      // E.g. folder "/p/", sub-folder "res" and file "knob.png" give "/p/res/knob.png".
      const std::string candidate = std::string(folder.Get()) + sharedResourcesSubPath + "/" + fileName;
      if (IsRegularFile(candidate))
      {
        result.Set(candidate.c_str());
        return kAbsolutePath;
      }
    }
  }

  if (FindEmbeddedResource(fileName))
  {
    // For an embedded resource the result holds the name, not a path, so callers must look it up
    // again.
    result.Set(fileName);
    return kEmbedded;
  }
  return kNotFound;
}

bool LoadResource(const char* fileName, const char* bundleID, const char* sharedResourcesSubPath,
                  ResourceBytes& bytes)
{
  bytes = ResourceBytes();
  WDL_String where;
  switch (LocateResource(fileName, where, bundleID, sharedResourcesSubPath))
  {
  case kAbsolutePath:
    // The data pointer is set only after ReadFile has finished resizing the owned vector.
    if (!ReadFile(where.Get(), bytes.owned)) return false;
    bytes.data = bytes.owned.data();
    bytes.size = bytes.owned.size();
    return true;
  case kEmbedded:
  {
    // The name is looked up again here because LocateResource hands back only the name.
    const EmbeddedResource* r = FindEmbeddedResource(where.Get());
    if (!r) return false;
    bytes.data = r->data;
    bytes.size = r->size;
    return true;
  }
  default:
    return false;
  }
}
} // namespace iplug
