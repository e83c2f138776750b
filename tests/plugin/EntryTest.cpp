// The bundle's entry record, plug-in factory and preset-discovery factory, called directly as a host's
// scanner calls them. The bundle's entry state lives as long as the library stays loaded, so every test
// starts and ends with the entry counted down to zero.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

#include "HostContext.h"
#include "PresetRecorders.h"
#include "clap/all.h"

namespace
{
using qftest::RecordingIndexer;
using qftest::RecordingReceiver;

// Each test loads the built bundle itself and talks to its clap_entry the way a host's scanner
// does.
class Entry : public ::testing::Test
{
protected:
  void SetUp() override
  {
    // RTLD_NOW resolves every symbol at load, so an unresolved symbol fails here; RTLD_LOCAL keeps
    // the bundle's symbols out of the global namespace.
    mHandle = dlopen(mPath.c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(mHandle, nullptr) << dlerror();
    // clap_entry is a data symbol, the entry record itself, so the address is cast straight to the
    // record type.
    mEntry = static_cast<const clap_plugin_entry*>(dlsym(mHandle, "clap_entry"));
    ASSERT_NE(mEntry, nullptr);
    // A test that failed midway can leave the shared entry count above zero, so each test first
    // counts it down.
    CountDownToZero();
  }

  void TearDown() override
  {
    // After a failed SetUp these may still be null.
    if (mEntry) CountDownToZero();
    if (mHandle) dlclose(mHandle);
  }

  // Extra deinits are ignored, so this leaves the entry uninitialised whatever came before.
  void CountDownToZero()
  {
    // Sixteen is more than the two outstanding inits any test here reaches.
    for (int i = 0; i < 16; ++i)
      mEntry->deinit();
  }

  // The plug-in factory is handed out only while the entry is initialised, which makes it a probe
  // for the entry state.
  bool Initialised() const { return mEntry->get_factory(CLAP_PLUGIN_FACTORY_ID) != nullptr; }

  const clap_plugin_factory* PluginFactory() const
  {
    return static_cast<const clap_plugin_factory*>(mEntry->get_factory(CLAP_PLUGIN_FACTORY_ID));
  }
  const clap_preset_discovery_factory* PresetFactory() const
  {
    return static_cast<const clap_preset_discovery_factory*>(
        mEntry->get_factory(CLAP_PRESET_DISCOVERY_FACTORY_ID));
  }

  // QF_PLUGIN_BUNDLE is a path supplied by the build.
  const std::string mPath = QF_PLUGIN_BUNDLE;
  void* mHandle = nullptr;
  const clap_plugin_entry* mEntry = nullptr;
};

// The entry announces CLAP 1.2.10.
TEST_F(Entry, AnnouncesClapVersion)
{
  EXPECT_EQ(mEntry->clap_version.major, 1u);
  EXPECT_EQ(mEntry->clap_version.minor, 2u);
  EXPECT_EQ(mEntry->clap_version.revision, 10u);
}

// Null and empty paths are refused and do not count up; a real path then succeeds.
TEST_F(Entry, InitRefusesAMissingPath)
{
  EXPECT_FALSE(mEntry->init(nullptr));
  EXPECT_FALSE(mEntry->init(""));
  EXPECT_FALSE(Initialised());
  EXPECT_TRUE(mEntry->init(mPath.c_str()));
  EXPECT_TRUE(Initialised());
}

// The same path twice brings the count to two. The factory pointer taken here stays callable
// across deinits and answers according to the count: a descriptor at one, null at zero.
TEST_F(Entry, SamePathCountsUpAndEachDeinitCountsDown)
{
  ASSERT_TRUE(mEntry->init(mPath.c_str()));
  ASSERT_TRUE(mEntry->init(mPath.c_str()));
  const clap_plugin_factory* factory = PluginFactory();
  ASSERT_NE(factory, nullptr);
  mEntry->deinit();
  EXPECT_NE(factory->get_plugin_descriptor(factory, 0), nullptr);
  mEntry->deinit();
  EXPECT_EQ(factory->get_plugin_descriptor(factory, 0), nullptr);
  EXPECT_FALSE(Initialised());
}

// While initialised, init accepts only the very same path string; one extra or missing character,
// a change of case, a trailing slash, another folder, an empty string or null are each refused.
TEST_F(Entry, AnotherPathIsRefusedWhileInitialised)
{
  ASSERT_TRUE(mEntry->init(mPath.c_str()));
  const clap_plugin_factory* factory = PluginFactory();
  const clap_plugin_descriptor* desc = factory->get_plugin_descriptor(factory, 0);
  // A copy of the path in upper case, to show the comparison is case-sensitive.
  std::string upper = mPath;
  std::transform(upper.begin(), upper.end(), upper.begin(), [](unsigned char c) { return std::toupper(c); });
  const std::vector<std::string> others = {
      mPath + "x", mPath.substr(0, mPath.size() - 1), upper, mPath + "/", "/elsewhere/QuorvexFilter.clap", "",
  };
  for (const std::string& other : others)
    EXPECT_FALSE(mEntry->init(other.c_str())) << other;
  EXPECT_FALSE(mEntry->init(nullptr));

  // The first init's descriptor stands, and instances are still made from it.
  EXPECT_EQ(factory->get_plugin_descriptor(factory, 0), desc);
  qfhost::HostContext host;
  const clap_plugin* plugin = factory->create_plugin(factory, host.Record(), desc->id);
  ASSERT_NE(plugin, nullptr);
  EXPECT_EQ(plugin->desc, desc);
  plugin->destroy(plugin);

  // The count stayed 1: one deinit ends it.
  mEntry->deinit();
  EXPECT_FALSE(Initialised());
}

// After the last deinit another path is accepted and gives descriptor values equal to the first,
// while the first path is then refused because a different one is initialised.
TEST_F(Entry, ANewPathAfterTheLastDeinitGetsTheSameDescriptorValues)
{
  struct Values
  {
    std::string id, name, vendor, url, manualUrl, supportUrl, version, description;
    std::vector<std::string> features;
    bool operator==(const Values& o) const
    {
      return id == o.id && name == o.name && vendor == o.vendor && url == o.url && manualUrl == o.manualUrl &&
             supportUrl == o.supportUrl && version == o.version && description == o.description &&
             features == o.features;
    }
  };
  // The fields are copied into strings so that values, not pointers, are compared across the
  // deinit.
  const auto read = [this]
  {
    const clap_plugin_factory* factory = PluginFactory();
    const clap_plugin_descriptor* d = factory->get_plugin_descriptor(factory, 0);
    EXPECT_EQ(d->clap_version.major, 1u);
    EXPECT_EQ(d->clap_version.minor, 2u);
    EXPECT_EQ(d->clap_version.revision, 10u);
    Values v{d->id,          d->name,    d->vendor,      d->url, d->manual_url,
             d->support_url, d->version, d->description, {}};
    // The feature list ends at a null pointer.
    for (const char* const* f = d->features; *f; ++f)
      v.features.push_back(*f);
    return v;
  };
  ASSERT_TRUE(mEntry->init(mPath.c_str()));
  const Values first = read();
  mEntry->deinit();
  ASSERT_TRUE(mEntry->init("/elsewhere/QuorvexFilter.clap"));
  EXPECT_TRUE(read() == first);
  EXPECT_FALSE(mEntry->init(mPath.c_str()));
  // The support URL equals the main URL, and the manual URL is empty.
  EXPECT_EQ(first.supportUrl, first.url);
  EXPECT_EQ(first.manualUrl, "");
  EXPECT_FALSE(first.id.empty());
}

// Factories are looked up by exact identifier; the preset-discovery factory also answers to its
// draft-2 alias.
TEST_F(Entry, FactoriesAreFoundByTheirExactIds)
{
  EXPECT_EQ(PluginFactory(), nullptr) << "before init";
  ASSERT_TRUE(mEntry->init(mPath.c_str()));
  const void* plugin = mEntry->get_factory("clap.plugin-factory");
  const void* presets = mEntry->get_factory("clap.preset-discovery-factory/2");
  ASSERT_NE(plugin, nullptr);
  ASSERT_NE(presets, nullptr);
  EXPECT_NE(plugin, presets);
  EXPECT_EQ(mEntry->get_factory("clap.preset-discovery-factory/draft-2"), presets);

  // Near misses, each refused: a trailing space, a suffix, other case, truncation, wrong version
  // suffixes and an unrelated factory identifier.
  const std::vector<const char*> wrong = {
      nullptr,
      "",
      "clap.plugin-factory ",
      "clap.plugin-factory.x",
      "CLAP.plugin-factory",
      "clap.plugin-factor",
      "clap.plugin-factory/2",
      "clap.preset-discovery-factory",
      "clap.preset-discovery-factory/1",
      "clap.preset-discovery-factory/draft-1",
      "Clap.preset-discovery-factory/2",
      "clap.plugin-invalidation-factory/1",
  };
  for (const char* id : wrong)
    EXPECT_EQ(mEntry->get_factory(id), nullptr) << (id ? id : "(null)");
}

// The plug-in factory lists one plug-in; any index other than 0, up to UINT32_MAX, has no
// descriptor.
TEST_F(Entry, PluginFactoryAnswersAccordingToTheEntryState)
{
  ASSERT_TRUE(mEntry->init(mPath.c_str()));
  const clap_plugin_factory* factory = PluginFactory();
  ASSERT_NE(factory, nullptr);
  EXPECT_EQ(factory->get_plugin_count(factory), 1u);
  EXPECT_NE(factory->get_plugin_descriptor(factory, 0), nullptr);
  EXPECT_EQ(factory->get_plugin_descriptor(factory, 1), nullptr);
  EXPECT_EQ(factory->get_plugin_descriptor(factory, UINT32_MAX), nullptr);
  const std::string id = factory->get_plugin_descriptor(factory, 0)->id;
  mEntry->deinit();

  // Uninitialised: the count stays 1, everything else is gone.
  qfhost::HostContext host;
  // After deinit the count still reports 1, but there is no descriptor and no instance is created.
  EXPECT_EQ(factory->get_plugin_count(factory), 1u);
  EXPECT_EQ(factory->get_plugin_descriptor(factory, 0), nullptr);
  EXPECT_EQ(factory->create_plugin(factory, host.Record(), id.c_str()), nullptr);
}

// create_plugin refuses a null host, a host of CLAP major version 0 and any id that does not match
// the descriptor's exactly.
TEST_F(Entry, CreatePluginChecksHostAndId)
{
  ASSERT_TRUE(mEntry->init(mPath.c_str()));
  const clap_plugin_factory* factory = PluginFactory();
  const clap_plugin_descriptor* desc = factory->get_plugin_descriptor(factory, 0);
  const std::string id = desc->id;
  std::string upper = id;
  std::transform(upper.begin(), upper.end(), upper.begin(), [](unsigned char c) { return std::toupper(c); });

  qfhost::HostContext host;
  qfhost::HostContext oldHost;
  // A host that declares CLAP 0.2.10, to test the refusal of major version 0.
  oldHost.SetClapVersion({0, 2, 10});
  struct Case
  {
    const char* name;
    const clap_host* host;
    std::string id;
    // nullId passes a real null pointer, which the std::string id cannot hold.
    bool nullId;
  };
  const std::vector<Case> refused = {
      {"null host", nullptr, id, false},
      {"null id", host.Record(), "", true},
      {"major version 0", oldHost.Record(), id, false},
      {"empty id", host.Record(), "", false},
      {"longer id", host.Record(), id + "x", false},
      {"shorter id", host.Record(), id.substr(0, id.size() - 1), false},
      {"other case", host.Record(), upper, false},
      {"leading space", host.Record(), " " + id, false},
  };
  for (const Case& c : refused)
    EXPECT_EQ(factory->create_plugin(factory, c.host, c.nullId ? nullptr : c.id.c_str()), nullptr) << c.name;

  const clap_plugin* plugin = factory->create_plugin(factory, host.Record(), id.c_str());
  ASSERT_NE(plugin, nullptr);
  EXPECT_EQ(plugin->desc, desc);
  plugin->destroy(plugin);
}

// The provider descriptor is served even without init, but creating a provider needs init and a
// usable indexer.
TEST_F(Entry, PresetProviderDescriptorWithoutInitAndRefusedCreation)
{
  ASSERT_TRUE(mEntry->init(mPath.c_str()));
  const clap_preset_discovery_factory* factory = PresetFactory();
  ASSERT_NE(factory, nullptr);
  const clap_plugin_factory* plugins = PluginFactory();
  const std::string pluginId = plugins->get_plugin_descriptor(plugins, 0)->id;
  mEntry->deinit();

  EXPECT_EQ(factory->count(factory), 1u);
  const clap_preset_discovery_provider_descriptor* d = factory->get_descriptor(factory, 0);
  ASSERT_NE(d, nullptr);
  // The provider's id is the plug-in's id.
  EXPECT_EQ(d->id, pluginId);
  EXPECT_STREQ(d->name, "Quorvex Filter Factory Presets");
  EXPECT_STREQ(d->vendor, "Kestwinde Audio");
  EXPECT_EQ(d->clap_version.major, 1u);
  EXPECT_EQ(d->clap_version.minor, 2u);
  EXPECT_EQ(d->clap_version.revision, 10u);
  EXPECT_EQ(factory->get_descriptor(factory, 1), nullptr);

  RecordingIndexer indexer;
  // Refused because the entry was deinitialised above.
  EXPECT_EQ(factory->create(factory, indexer.Get(), pluginId.c_str()), nullptr) << "before init";

  ASSERT_TRUE(mEntry->init(mPath.c_str()));
  RecordingIndexer noLocation;
  // An indexer without declare_location is refused, since the provider would have nothing to call.
  noLocation.Record().declare_location = nullptr;
  RecordingIndexer oldIndexer;
  oldIndexer.Record().clap_version = {0, 2, 10};
  struct Case
  {
    const char* name;
    const clap_preset_discovery_indexer* indexer;
    const char* id;
  };
  // Kept in named strings so that their c_str pointers stay valid throughout the loop below.
  const std::string longer = pluginId + "x";
  const std::string shorter = pluginId.substr(0, pluginId.size() - 1);
  const std::vector<Case> refused = {
      {"null indexer", nullptr, pluginId.c_str()},
      {"no declare_location", noLocation.Get(), pluginId.c_str()},
      {"major version 0", oldIndexer.Get(), pluginId.c_str()},
      {"null id", indexer.Get(), nullptr},
      {"empty id", indexer.Get(), ""},
      {"longer id", indexer.Get(), longer.c_str()},
      {"shorter id", indexer.Get(), shorter.c_str()},
  };
  for (const Case& c : refused)
    EXPECT_EQ(factory->create(factory, c.indexer, c.id), nullptr) << c.name;
  // No refused create called back into the indexer.
  EXPECT_TRUE(indexer.calls.empty());
}

// This product's class initialises none of its preset slots: nothing to declare, nothing to report.
TEST_F(Entry, PresetProviderOfThisProductDeclaresNothing)
{
  // This product declares no locations and reports no presets, yet every call on the provider
  // still checks its arguments.
  ASSERT_TRUE(mEntry->init(mPath.c_str()));
  const clap_preset_discovery_factory* factory = PresetFactory();
  const clap_preset_discovery_provider_descriptor* d = factory->get_descriptor(factory, 0);
  RecordingIndexer indexer;
  const clap_preset_discovery_provider* provider = factory->create(factory, indexer.Get(), d->id);
  ASSERT_NE(provider, nullptr);
  EXPECT_EQ(provider->desc, d);
  // No extension is offered, whatever the id, including null.
  EXPECT_EQ(provider->get_extension(provider, CLAP_PRESET_DISCOVERY_FACTORY_ID), nullptr);
  EXPECT_EQ(provider->get_extension(provider, nullptr), nullptr);

  RecordingReceiver early;
  // get_metadata fails before the provider is initialised.
  EXPECT_FALSE(provider->get_metadata(provider, CLAP_PRESET_DISCOVERY_LOCATION_PLUGIN, nullptr, early.Get()));

  // init refuses a null provider; on the provider it succeeds, and again on a second call.
  EXPECT_FALSE(provider->init(nullptr));
  EXPECT_TRUE(provider->init(provider));
  EXPECT_TRUE(provider->init(provider));
  EXPECT_TRUE(indexer.calls.empty());

  RecordingReceiver receiver;
  // The plug-in location with no path succeeds and reports nothing.
  EXPECT_TRUE(
      provider->get_metadata(provider, CLAP_PRESET_DISCOVERY_LOCATION_PLUGIN, nullptr, receiver.Get()));
  // Any other location kind, or a plug-in location given a path, fails.
  EXPECT_FALSE(
      provider->get_metadata(provider, CLAP_PRESET_DISCOVERY_LOCATION_FILE, nullptr, receiver.Get()));
  EXPECT_FALSE(provider->get_metadata(provider, CLAP_PRESET_DISCOVERY_LOCATION_PLUGIN, "/x", receiver.Get()));
  RecordingReceiver noBegin;
  noBegin.Record().begin_preset = nullptr;
  EXPECT_FALSE(
      provider->get_metadata(provider, CLAP_PRESET_DISCOVERY_LOCATION_PLUGIN, nullptr, noBegin.Get()));
  RecordingReceiver noPluginId;
  noPluginId.Record().add_plugin_id = nullptr;
  EXPECT_FALSE(
      provider->get_metadata(provider, CLAP_PRESET_DISCOVERY_LOCATION_PLUGIN, nullptr, noPluginId.Get()));
  // A null receiver, a receiver without begin_preset or add_plugin_id, or an all-null receiver
  // each fail.
  EXPECT_FALSE(provider->get_metadata(provider, CLAP_PRESET_DISCOVERY_LOCATION_PLUGIN, nullptr, nullptr));
  const clap_preset_discovery_metadata_receiver hollow{};
  EXPECT_FALSE(provider->get_metadata(provider, CLAP_PRESET_DISCOVERY_LOCATION_PLUGIN, nullptr, &hollow));
  EXPECT_TRUE(receiver.calls.empty());
  EXPECT_TRUE(early.calls.empty());
  // destroy is read into a local so that the second call does not read from the provider;
  // destroy(nullptr) is made first and must not crash.
  const auto destroy = provider->destroy;
  destroy(nullptr);
  destroy(provider);
}
} // namespace
