// Preset discovery: a factory of providers. The host gives each provider an indexer, the provider
// declares its file types, locations and sound packs in init(), and the host then asks it for the
// metadata of each location, which the provider reports through a metadata receiver.
#pragma once

#include "clap/abi.h"
#include "clap/timestamp.h"
#include "clap/universal-plugin-id.h"
#include "clap/version.h"

// A factory is asked for by this text; the COMPAT text below uses the same records, so code that
// accepts either gets identical layouts.
inline constexpr char CLAP_PRESET_DISCOVERY_FACTORY_ID[] = "clap.preset-discovery-factory/2";
// Earlier draft id with the same records.
inline constexpr char CLAP_PRESET_DISCOVERY_FACTORY_ID_COMPAT[] = "clap.preset-discovery-factory/draft-2";

// Location kinds. For a location inside the plug-in, the location text is null.
inline constexpr uint32_t CLAP_PRESET_DISCOVERY_LOCATION_FILE = 0;
// get_metadata receives this kind together with the location text, so a provider must check kind
// before it treats location as a path.
inline constexpr uint32_t CLAP_PRESET_DISCOVERY_LOCATION_PLUGIN = 1;

// Flags of locations, sound packs and presets.
inline constexpr uint32_t CLAP_PRESET_DISCOVERY_IS_FACTORY_CONTENT = 1u << 0;
inline constexpr uint32_t CLAP_PRESET_DISCOVERY_IS_USER_CONTENT = 1u << 1;
inline constexpr uint32_t CLAP_PRESET_DISCOVERY_IS_DEMO_CONTENT = 1u << 2;
// Bits combine with OR: for example, a favourite factory preset carries 1 | 8 = 9.
inline constexpr uint32_t CLAP_PRESET_DISCOVERY_IS_FAVORITE = 1u << 3;

// Filled by the host; the provider calls it from get_metadata() only.
struct clap_preset_discovery_metadata_receiver
{
  // The host's own pointer; each call gets the receiver back, so the host reaches its state
  // through this field.
  void* receiver_data;
  // Reports a failure while reading a location, with the OS error code and a message.
  void(CLAP_ABI* on_error)(const clap_preset_discovery_metadata_receiver* receiver, int32_t os_error,
                           const char* error_message);
  // Starts a preset; answers false when the provider should stop.
  bool(CLAP_ABI* begin_preset)(const clap_preset_discovery_metadata_receiver* receiver, const char* name,
                               const char* load_key);
  // The calls from here to the end of the record describe the preset most recently started by
  // begin_preset, so they must follow it.
  void(CLAP_ABI* add_plugin_id)(const clap_preset_discovery_metadata_receiver* receiver,
                                const clap_universal_plugin_id_t* plugin_id);
  void(CLAP_ABI* set_soundpack_id)(const clap_preset_discovery_metadata_receiver* receiver,
                                   const char* soundpack_id);
  void(CLAP_ABI* set_flags)(const clap_preset_discovery_metadata_receiver* receiver, uint32_t flags);
  void(CLAP_ABI* add_creator)(const clap_preset_discovery_metadata_receiver* receiver, const char* creator);
  void(CLAP_ABI* set_description)(const clap_preset_discovery_metadata_receiver* receiver,
                                  const char* description);
  // Both values are seconds since the Unix epoch; pass CLAP_TIMESTAMP_UNKNOWN (0) for a time that
  // is not known.
  void(CLAP_ABI* set_timestamps)(const clap_preset_discovery_metadata_receiver* receiver,
                                 clap_timestamp creation_time, clap_timestamp modification_time);
  void(CLAP_ABI* add_feature)(const clap_preset_discovery_metadata_receiver* receiver, const char* feature);
  void(CLAP_ABI* add_extra_info)(const clap_preset_discovery_metadata_receiver* receiver, const char* key,
                                 const char* value);
};
using clap_preset_discovery_metadata_receiver_t = clap_preset_discovery_metadata_receiver;

// Declared through the indexer's declare_filetype to say which files the provider can read.
struct clap_preset_discovery_filetype
{
  const char* name;
  const char* description;    // may be null
  // For example "wav", not ".wav".
  const char* file_extension; // without the dot; empty or null: any file
};
using clap_preset_discovery_filetype_t = clap_preset_discovery_filetype;

// Declared through declare_location; the host later passes kind and location back to get_metadata.
struct clap_preset_discovery_location
{
  uint32_t flags;
  const char* name;
  // FILE (0) pairs with a path in location; PLUGIN (1) pairs with null.
  uint32_t kind;        // CLAP_PRESET_DISCOVERY_LOCATION_*
  const char* location; // a path for files, null inside the plug-in
};
using clap_preset_discovery_location_t = clap_preset_discovery_location;

// Declared through declare_soundpack; its id is the text a preset names with set_soundpack_id.
struct clap_preset_discovery_soundpack
{
  uint32_t flags;
  const char* id;
  const char* name;
  const char* description;
  const char* homepage_url;
  const char* vendor;
  const char* image_path;
  // 0 (CLAP_TIMESTAMP_UNKNOWN) when no release time is known.
  clap_timestamp release_timestamp;
};
using clap_preset_discovery_soundpack_t = clap_preset_discovery_soundpack;

// Returned by the factory's get_descriptor; its id is the text that create expects as provider_id.
struct clap_preset_discovery_provider_descriptor
{
  // Can be checked with clap_version_is_compatible before the provider is used.
  clap_version_t clap_version;
  const char* id;
  const char* name;
  const char* vendor; // may be null
};
using clap_preset_discovery_provider_descriptor_t = clap_preset_discovery_provider_descriptor;

// Made by the factory's create from an indexer; init must run before get_metadata, and destroy
// ends its life.
struct clap_preset_discovery_provider
{
  const clap_preset_discovery_provider_descriptor_t* desc;
  void* provider_data; // the provider's own
  bool(CLAP_ABI* init)(const clap_preset_discovery_provider* provider);
  void(CLAP_ABI* destroy)(const clap_preset_discovery_provider* provider);
  // location_kind and location are one pair declared earlier through declare_location; results go
  // only to metadata_receiver, and the bool reports success.
  bool(CLAP_ABI* get_metadata)(const clap_preset_discovery_provider* provider, uint32_t location_kind,
                               const char* location,
                               const clap_preset_discovery_metadata_receiver_t* metadata_receiver);
  // Same lookup pattern as the host's get_extension, keyed by text.
  const void*(CLAP_ABI* get_extension)(const clap_preset_discovery_provider* provider,
                                       const char* extension_id);
};
using clap_preset_discovery_provider_t = clap_preset_discovery_provider;

// Filled by the host and handed to the factory's create().
struct clap_preset_discovery_indexer
{
  // Lets the provider check the indexer's interface version with clap_version_is_compatible.
  clap_version_t clap_version;
  const char* name;
  const char* vendor;
  const char* url;
  const char* version;
  // The host's own pointer, reached through the indexer argument of each call.
  void* indexer_data;
  // Called by the provider while it declares what it can read; the bool reports whether the
  // indexer accepted it.
  bool(CLAP_ABI* declare_filetype)(const clap_preset_discovery_indexer* indexer,
                                   const clap_preset_discovery_filetype_t* filetype);
  bool(CLAP_ABI* declare_location)(const clap_preset_discovery_indexer* indexer,
                                   const clap_preset_discovery_location_t* location);
  bool(CLAP_ABI* declare_soundpack)(const clap_preset_discovery_indexer* indexer,
                                    const clap_preset_discovery_soundpack_t* soundpack);
  const void*(CLAP_ABI* get_extension)(const clap_preset_discovery_indexer* indexer,
                                       const char* extension_id);
};
using clap_preset_discovery_indexer_t = clap_preset_discovery_indexer;

// Entries are indexed 0 to count()-1 through get_descriptor; create takes a descriptor's id and
// the host's indexer.
struct clap_preset_discovery_factory
{
  uint32_t(CLAP_ABI* count)(const clap_preset_discovery_factory* factory);
  const clap_preset_discovery_provider_descriptor_t*(CLAP_ABI* get_descriptor)(
      const clap_preset_discovery_factory* factory, uint32_t index);
  const clap_preset_discovery_provider_t*(CLAP_ABI* create)(const clap_preset_discovery_factory* factory,
                                                            const clap_preset_discovery_indexer_t* indexer,
                                                            const char* provider_id);
};
using clap_preset_discovery_factory_t = clap_preset_discovery_factory;

CLAP_PIN_RECORD(clap_preset_discovery_metadata_receiver);
// 88 is eleven 8-byte members: receiver_data, then ten function pointers at 8 through 80.
CLAP_PIN_SIZE(clap_preset_discovery_metadata_receiver, 88);
CLAP_PIN_OFFSET(clap_preset_discovery_metadata_receiver, on_error, 8);
CLAP_PIN_OFFSET(clap_preset_discovery_metadata_receiver, begin_preset, 16);
CLAP_PIN_OFFSET(clap_preset_discovery_metadata_receiver, add_plugin_id, 24);
CLAP_PIN_OFFSET(clap_preset_discovery_metadata_receiver, set_soundpack_id, 32);
CLAP_PIN_OFFSET(clap_preset_discovery_metadata_receiver, set_flags, 40);
CLAP_PIN_OFFSET(clap_preset_discovery_metadata_receiver, add_creator, 48);
CLAP_PIN_OFFSET(clap_preset_discovery_metadata_receiver, set_description, 56);
CLAP_PIN_OFFSET(clap_preset_discovery_metadata_receiver, set_timestamps, 64);
CLAP_PIN_OFFSET(clap_preset_discovery_metadata_receiver, add_feature, 72);
CLAP_PIN_OFFSET(clap_preset_discovery_metadata_receiver, add_extra_info, 80);

CLAP_PIN_RECORD(clap_preset_discovery_filetype);
CLAP_PIN_SIZE(clap_preset_discovery_filetype, 24);
CLAP_PIN_OFFSET(clap_preset_discovery_filetype, description, 8);
CLAP_PIN_OFFSET(clap_preset_discovery_filetype, file_extension, 16);

CLAP_PIN_RECORD(clap_preset_discovery_location);
// flags (4 bytes) is padded to 8, so name is at 8, kind at 16 (padded again) and location at 24,
// giving 32.
CLAP_PIN_SIZE(clap_preset_discovery_location, 32);
CLAP_PIN_OFFSET(clap_preset_discovery_location, name, 8);
CLAP_PIN_OFFSET(clap_preset_discovery_location, kind, 16);
CLAP_PIN_OFFSET(clap_preset_discovery_location, location, 24);

CLAP_PIN_RECORD(clap_preset_discovery_soundpack);
// flags padded to 8, six text pointers at 8 through 48 and the 8-byte timestamp at 56 give 64.
CLAP_PIN_SIZE(clap_preset_discovery_soundpack, 64);
CLAP_PIN_OFFSET(clap_preset_discovery_soundpack, id, 8);
CLAP_PIN_OFFSET(clap_preset_discovery_soundpack, name, 16);
CLAP_PIN_OFFSET(clap_preset_discovery_soundpack, description, 24);
CLAP_PIN_OFFSET(clap_preset_discovery_soundpack, homepage_url, 32);
CLAP_PIN_OFFSET(clap_preset_discovery_soundpack, vendor, 40);
CLAP_PIN_OFFSET(clap_preset_discovery_soundpack, image_path, 48);
CLAP_PIN_OFFSET(clap_preset_discovery_soundpack, release_timestamp, 56);

CLAP_PIN_RECORD(clap_preset_discovery_provider_descriptor);
// The 12-byte clap_version is padded to 16, then three pointers at 16, 24 and 32 give 40.
CLAP_PIN_SIZE(clap_preset_discovery_provider_descriptor, 40);
CLAP_PIN_OFFSET(clap_preset_discovery_provider_descriptor, id, 16);
CLAP_PIN_OFFSET(clap_preset_discovery_provider_descriptor, name, 24);
CLAP_PIN_OFFSET(clap_preset_discovery_provider_descriptor, vendor, 32);

CLAP_PIN_RECORD(clap_preset_discovery_provider);
// Six 8-byte members, from desc at 0 to get_extension at 40, give 48.
CLAP_PIN_SIZE(clap_preset_discovery_provider, 48);
CLAP_PIN_OFFSET(clap_preset_discovery_provider, provider_data, 8);
CLAP_PIN_OFFSET(clap_preset_discovery_provider, init, 16);
CLAP_PIN_OFFSET(clap_preset_discovery_provider, destroy, 24);
CLAP_PIN_OFFSET(clap_preset_discovery_provider, get_metadata, 32);
CLAP_PIN_OFFSET(clap_preset_discovery_provider, get_extension, 40);

CLAP_PIN_RECORD(clap_preset_discovery_indexer);
// The version is padded to 16, four texts sit at 16 through 40, indexer_data at 48 and four
// function pointers at 56 through 80, giving 88.
CLAP_PIN_SIZE(clap_preset_discovery_indexer, 88);
CLAP_PIN_OFFSET(clap_preset_discovery_indexer, name, 16);
CLAP_PIN_OFFSET(clap_preset_discovery_indexer, vendor, 24);
CLAP_PIN_OFFSET(clap_preset_discovery_indexer, url, 32);
CLAP_PIN_OFFSET(clap_preset_discovery_indexer, version, 40);
CLAP_PIN_OFFSET(clap_preset_discovery_indexer, indexer_data, 48);
CLAP_PIN_OFFSET(clap_preset_discovery_indexer, declare_filetype, 56);
CLAP_PIN_OFFSET(clap_preset_discovery_indexer, declare_location, 64);
CLAP_PIN_OFFSET(clap_preset_discovery_indexer, declare_soundpack, 72);
CLAP_PIN_OFFSET(clap_preset_discovery_indexer, get_extension, 80);

CLAP_PIN_RECORD(clap_preset_discovery_factory);
// Three function pointers at 0, 8 and 16 give 24.
CLAP_PIN_SIZE(clap_preset_discovery_factory, 24);
CLAP_PIN_OFFSET(clap_preset_discovery_factory, get_descriptor, 8);
CLAP_PIN_OFFSET(clap_preset_discovery_factory, create, 16);
