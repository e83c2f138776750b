// The preset provider with a plug-in class that initialises preset slots 0 and 2 (slot 1 stays empty).
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "PresetRecorders.h"
#include "iplug/IPlugCLAP.h"
#include "plugin/IPlugCLAPPresetProvider.h"

namespace
{
using namespace qftest;
using iplug::IPlugCLAPPresetProvider;

// One parameter, three preset slots, and a mono 1-1 channel layout.
iplug::Config SlotPlugConfig()
{
  iplug::Config c;
  c.nParams = 1;
  c.nPresets = 3;
  c.channelIOStr = "1-1";
  c.pluginName = "Slot Test";
  return c;
}

// What the make-instance function saw and made.
struct Made
{
  // calls counts every invocation of MakeSlotPlug, including failed ones. living goes up in the
  // constructor and down in the destructor, so TearDown's check shows every instance was
  // destroyed.
  int calls = 0;
  int living = 0;
  bool headless = false;
  std::string hostName;
  std::string hostVersion;
  const clap_plugin_descriptor* desc = nullptr;
  // mode selects whether MakeSlotPlug returns an instance, returns nullptr or throws.
  enum
  {
    kMake,
    kNull,
    kThrow
  } mode = kMake;
};
// A global is used because MakeSlotPlug is a plain function pointer with no context argument;
// SetUp resets it for each test.
Made gMade;

class SlotPresetsPlug : public iplug::Plugin
{
public:
  // The constructor records what the provider supplied (headless flag, host name and version,
  // descriptor) so the tests can check it.
  explicit SlotPresetsPlug(const iplug::InstanceInfo& info) : Plugin(info, SlotPlugConfig())
  {
    GetParam(0)->InitDouble("gain", 0.5, 0.0, 1.0, 0.01);
    InitSlot(0, "Warm");
    InitSlot(2, "Bright");
    ++gMade.living;
    gMade.headless = IsHeadless();
    gMade.hostName = GetHostName();
    gMade.hostVersion = GetHostVersion();
    gMade.desc = GetClapPlugin()->desc;
  }
  ~SlotPresetsPlug() override { --gMade.living; }

private:
  // Marks the slot initialised, names it and saves the current state (gain 0.5) as its chunk. Slot
  // 1 is never passed here, so it stays uninitialised and is left out of the report.
  void InitSlot(int idx, const char* name)
  {
    iplug::IPreset* preset = GetPreset(idx);
    preset->mInitialized = true;
    preset->mName.Set(name);
    SaveState(preset->mChunk);
  }
};

// The throw happens before any allocation, so a throwing call leaves no instance for living to
// count.
iplug::IPluginBase* MakeSlotPlug(const iplug::InstanceInfo& info)
{
  ++gMade.calls;
  if (gMade.mode == Made::kNull) return nullptr;
  if (gMade.mode == Made::kThrow) throw std::runtime_error("no instance");
  return new SlotPresetsPlug(info);
}

const clap_plugin_descriptor kPluginDesc = {CLAP_VERSION, "test.slots", "Slot Test", "", "",
                                            "",           "",           "1.0",       "", nullptr};
const clap_preset_discovery_provider_descriptor kProviderDesc = {CLAP_VERSION, "test.slots", "Slot presets",
                                                                 ""};

class SlotPresetProvider : public ::testing::Test
{
protected:
  // The test keeps only the CLAP provider struct that GetProvider returns and releases it through
  // its destroy callback in TearDown.
  void SetUp() override
  {
    gMade = Made{};
    mProvider = (new IPlugCLAPPresetProvider(&kProviderDesc, mIndexer.Get(), &kPluginDesc, MakeSlotPlug))
                    ->GetProvider();
  }
  void TearDown() override
  {
    mProvider->destroy(mProvider);
    EXPECT_EQ(gMade.living, 0);
  }

  bool Init() { return mProvider->init(mProvider); }
  // Kind 1 with a null location is CLAP_PRESET_DISCOVERY_LOCATION_PLUGIN, the one request the
  // provider answers.
  bool Metadata(const clap_preset_discovery_metadata_receiver* r, uint32_t kind = 1,
                const char* location = nullptr)
  {
    return mProvider->get_metadata(mProvider, kind, location, r);
  }

  RecordingIndexer mIndexer;
  const clap_preset_discovery_provider* mProvider = nullptr;
};

// The expected receiver log covers slots 0 and 2 only. Flag 1 is
// CLAP_PRESET_DISCOVERY_IS_FACTORY_CONTENT.
const std::vector<std::string> kBothPresets = {
    "begin_preset Warm 0",   "add_plugin_id clap test.slots", "set_flags 1",
    "begin_preset Bright 2", "add_plugin_id clap test.slots", "set_flags 1",
};

// Init makes exactly one instance, reads its presets and destroys it before returning, which is
// why living is already 0.
TEST_F(SlotPresetProvider, InitDeclaresOneLocationAndReportsInitialisedSlots)
{
  EXPECT_EQ(mProvider->desc, &kProviderDesc);
  EXPECT_EQ(mProvider->get_extension(mProvider, "clap.preset-discovery-factory/2"), nullptr);
  ASSERT_TRUE(Init());
  EXPECT_EQ(gMade.calls, 1);
  EXPECT_EQ(gMade.living, 0);
  EXPECT_TRUE(gMade.headless);
  EXPECT_EQ(gMade.hostName, "Preset discovery");
  EXPECT_EQ(gMade.hostVersion, "1.0.0");
  EXPECT_EQ(gMade.desc, &kPluginDesc);

  ASSERT_EQ(mIndexer.calls, std::vector<std::string>{"declare_location"});
  const clap_preset_discovery_location& loc = mIndexer.locations[0];
  EXPECT_EQ(loc.flags, CLAP_PRESET_DISCOVERY_IS_FACTORY_CONTENT);
  EXPECT_EQ(mIndexer.locationNames[0], "Factory Presets");
  EXPECT_EQ(loc.kind, CLAP_PRESET_DISCOVERY_LOCATION_PLUGIN);
  EXPECT_EQ(loc.location, nullptr);

  RecordingReceiver receiver;
  EXPECT_TRUE(Metadata(receiver.Get()));
  EXPECT_EQ(receiver.calls, kBothPresets);

  // A second Init answers at once: no instance, no second location.
  EXPECT_TRUE(Init());
  EXPECT_EQ(gMade.calls, 1);
  EXPECT_EQ(mIndexer.calls.size(), 1u);
}

// Every refusal happens before any receiver callback, so all three logs stay empty.
TEST_F(SlotPresetProvider, MetadataIsRefusedForWrongRequestsAndIncompleteReceivers)
{
  RecordingReceiver receiver;
  EXPECT_FALSE(Metadata(receiver.Get())) << "before Init";
  ASSERT_TRUE(Init());

  EXPECT_FALSE(Metadata(nullptr));
  EXPECT_FALSE(Metadata(receiver.Get(), CLAP_PRESET_DISCOVERY_LOCATION_FILE));
  EXPECT_FALSE(Metadata(receiver.Get(), 1, "/some/where"));
  // An empty string is refused just like a real path; only a null location is accepted.
  EXPECT_FALSE(Metadata(receiver.Get(), 1, ""));
  RecordingReceiver noBegin;
  noBegin.Record().begin_preset = nullptr;
  EXPECT_FALSE(Metadata(noBegin.Get()));
  RecordingReceiver noPluginId;
  noPluginId.Record().add_plugin_id = nullptr;
  EXPECT_FALSE(Metadata(noPluginId.Get()));
  EXPECT_TRUE(receiver.calls.empty());
  EXPECT_TRUE(noBegin.calls.empty());
  EXPECT_TRUE(noPluginId.calls.empty());
}

// set_flags is optional: without it each preset gets only begin_preset and add_plugin_id.
TEST_F(SlotPresetProvider, ReceiverWithoutFlagsGetsEveryPreset)
{
  ASSERT_TRUE(Init());
  RecordingReceiver receiver;
  receiver.Record().set_flags = nullptr;
  EXPECT_TRUE(Metadata(receiver.Get()));
  EXPECT_EQ(receiver.calls,
            (std::vector<std::string>{"begin_preset Warm 0", "add_plugin_id clap test.slots",
                                      "begin_preset Bright 2", "add_plugin_id clap test.slots"}));
}

// The receiver refuses its second begin_preset, so Bright gets no plugin id and Metadata returns
// false.
TEST_F(SlotPresetProvider, RefusedSecondPresetEndsTheReportAfterTheFirst)
{
  ASSERT_TRUE(Init());
  RecordingReceiver receiver;
  receiver.acceptPresets = 1;
  EXPECT_FALSE(Metadata(receiver.Get()));
  EXPECT_EQ(receiver.calls, (std::vector<std::string>{"begin_preset Warm 0", "add_plugin_id clap test.slots",
                                                      "set_flags 1", "begin_preset Bright 2"}));
}

// A refused location makes Init fail and Metadata refuse. The next Init makes a new instance
// (calls reaches 2) and declares the location again.
TEST_F(SlotPresetProvider, RefusedLocationFailsInitAndTheNextInitStartsOver)
{
  mIndexer.refuseLocation = true;
  EXPECT_FALSE(Init());
  EXPECT_EQ(gMade.calls, 1);
  RecordingReceiver receiver;
  EXPECT_FALSE(Metadata(receiver.Get()));

  mIndexer.refuseLocation = false;
  EXPECT_TRUE(Init());
  EXPECT_EQ(gMade.calls, 2);
  EXPECT_EQ(mIndexer.calls, (std::vector<std::string>{"declare_location", "declare_location"}));
  EXPECT_TRUE(Metadata(receiver.Get()));
  EXPECT_EQ(receiver.calls, kBothPresets); // the list was built anew, not appended to
}

// Both nullptr and a throw make Init fail before any location is declared. The third call, with a
// real instance, succeeds and reports both presets.
TEST_F(SlotPresetProvider, FailedInstanceFailsInitUntilOneIsMade)
{
  for (auto mode : {Made::kNull, Made::kThrow})
  {
    gMade.mode = mode;
    EXPECT_FALSE(Init());
    EXPECT_TRUE(mIndexer.calls.empty());
    RecordingReceiver receiver;
    EXPECT_FALSE(Metadata(receiver.Get()));
  }
  gMade.mode = Made::kMake;
  EXPECT_TRUE(Init());
  EXPECT_EQ(gMade.calls, 3);
  RecordingReceiver receiver;
  EXPECT_TRUE(Metadata(receiver.Get()));
  EXPECT_EQ(receiver.calls, kBothPresets);
}
} // namespace
