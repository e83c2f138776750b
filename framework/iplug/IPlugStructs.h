#pragma once

// Records shared by the framework's plug-in side: the configuration, the instance information, the byte
// chunk used for state, preset slots and channel records.

#include <cstdint>
#include <cstring>
#include <type_traits>
#include <vector>

#include "iplug/wdl.h"

struct clap_plugin_descriptor;
struct clap_host;

namespace iplug
{
// Compiled-in configuration of a plug-in, handed to the framework's constructor.
struct Config
{
  int nParams = 0;
  int nPresets = 0;
  const char* channelIOStr = "";
  const char* pluginName = "";
  const char* productName = "";
  const char* mfrName = "";
  int vendorVersion = 0;
  int uniqueID = 0;
  int mfrID = 0;
  int latency = 0;
  bool plugDoesMidiIn = false;
  bool plugDoesMidiOut = false;
  bool plugDoesMPE = false;
  bool plugDoesChunks = false;
  int plugType = 0;
  bool plugHasUI = false;
  int plugWidth = 0;
  int plugHeight = 0;
  int plugMinWidth = 0;
  int plugMaxWidth = 0;
  int plugMinHeight = 0;
  int plugMaxHeight = 0;
  bool plugHostResize = false;
  const char* bundleID = "";
  const char* appGroupID = "";
};

// What the host hands to a new instance: its descriptor, the host record, and whether the instance runs
// without timer or editor.
struct InstanceInfo
{
  const clap_plugin_descriptor* mDesc;
  const clap_host* mHost;
  bool mHeadless;
};

enum ERoute
{
  kInput = 0,
  kOutput = 1
};

// One audio channel of a route.
struct IChannelData
{
  bool mConnected = false;
};

// One channel layout: inputs and outputs of the main bus.
struct IOConfig
{
  int nIn = 0;
  int nOut = 0;
};

// Growable byte chunk. Values are appended and read in little-endian order; reads answer the position after
// the value, or -1 when the chunk does not hold enough bytes.
class IByteChunk
{
public:
  // Answers the new size, or -1 when nothing was appended.
  int PutBytes(const void* data, int size);
  // Copies size bytes from startPos; answers startPos + size, or -1.
  int GetBytes(void* dst, int size, int startPos) const;

  template <typename T> int Put(const T* value)
  {
    static_assert(std::is_arithmetic<T>::value, "only plain numbers have a defined byte order");
    uint8_t bytes[sizeof(T)];
    std::memcpy(bytes, value, sizeof(T));
    ToLittleEndian(bytes, sizeof(T));
    return PutBytes(bytes, sizeof(T));
  }

  template <typename T> int Get(T* value, int startPos) const
  {
    static_assert(std::is_arithmetic<T>::value, "only plain numbers have a defined byte order");
    uint8_t bytes[sizeof(T)];
    const int pos = GetBytes(bytes, sizeof(T), startPos);
    if (pos < 0) return -1;
    ToLittleEndian(bytes, sizeof(T));
    std::memcpy(value, bytes, sizeof(T));
    return pos;
  }

  int Size() const { return static_cast<int>(mBytes.size()); }
  const uint8_t* GetData() const { return mBytes.data(); }
  uint8_t* GetData() { return mBytes.data(); }
  void Clear() { mBytes.clear(); }
  // Answers the new size; added bytes are zero.
  int Resize(int newSize);

private:
  static void ToLittleEndian(uint8_t* bytes, size_t n)
  {
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
    for (size_t i = 0; i < n / 2; ++i)
    {
      const uint8_t t = bytes[i];
      bytes[i] = bytes[n - 1 - i];
      bytes[n - 1 - i] = t;
    }
#else
    (void)bytes;
    (void)n;
#endif
  }

  std::vector<uint8_t> mBytes;
};

// One preset slot: a name and a saved state, usable only when initialised.
struct IPreset
{
  bool mInitialized = false;
  WDL_String mName{"empty"};
  IByteChunk mChunk;
};
} // namespace iplug
