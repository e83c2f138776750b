/*
 * Each recorder owns a CLAP callback table whose function pointers are captureless lambdas. Each
 * lambda finds its recorder again through the table's data pointer, which the constructor sets to
 * this, and appends a text entry to calls. Get hands the table to the code under test, and Record
 * gives writable access so a test can replace or clear a callback after construction. The
 * declare_location and begin_preset callbacks also read the public switches refuseLocation and
 * acceptPresets to pick their answer. A recorder must stay at one address while its table is in
 * use, because the table points back at it.
 */
#pragma once

// A preset indexer and a metadata receiver that record every call a provider makes, with switches to refuse
// a location or a preset and to leave functions out.

#include <cstdint>
#include <string>
#include <vector>

#include "clap/all.h"

namespace qftest
{
class RecordingIndexer
{
public:
  RecordingIndexer()
  {
    mIndexer.clap_version = CLAP_VERSION;
    mIndexer.name = "test indexer";
    mIndexer.vendor = "";
    mIndexer.url = "";
    mIndexer.version = "1.0";
    // A captureless lambda has no other way back to this object; Self reads the pointer again.
    mIndexer.indexer_data = this;
    mIndexer.declare_filetype =
        [](const clap_preset_discovery_indexer* i, const clap_preset_discovery_filetype*)
    {
      Self(i)->calls.push_back("declare_filetype");
      return true;
    };
    mIndexer.declare_location =
        [](const clap_preset_discovery_indexer* i, const clap_preset_discovery_location* location)
    {
      RecordingIndexer* self = Self(i);
      self->calls.push_back("declare_location");
      // A shallow copy of the struct: its string pointers still point into the provider's memory,
      // which is why the name is also copied into locationNames.
      self->locations.push_back(*location);
      // A null name is stored as "(null)", because a std::string cannot be built from a null
      // pointer.
      self->locationNames.push_back(location->name ? location->name : "(null)");
      // The call is recorded even when it is refused, so calls shows every attempt.
      return !self->refuseLocation;
    };
    mIndexer.declare_soundpack =
        [](const clap_preset_discovery_indexer* i, const clap_preset_discovery_soundpack*)
    {
      Self(i)->calls.push_back("declare_soundpack");
      return true;
    };
    // No extension is ever offered to the provider.
    mIndexer.get_extension = [](const clap_preset_discovery_indexer*, const char*) -> const void*
    { return nullptr; };
  }
  // A copy would keep a table whose data pointer still names the original object.
  RecordingIndexer(const RecordingIndexer&) = delete;
  RecordingIndexer& operator=(const RecordingIndexer&) = delete;

  const clap_preset_discovery_indexer* Get() const { return &mIndexer; }
  // Writable, so a test can overwrite or null a callback before handing out the table.
  clap_preset_discovery_indexer& Record() { return mIndexer; }

  bool refuseLocation = false;
  std::vector<std::string> calls;
  std::vector<clap_preset_discovery_location> locations;
  std::vector<std::string> locationNames;

private:
  static RecordingIndexer* Self(const clap_preset_discovery_indexer* i)
  {
    return static_cast<RecordingIndexer*>(i->indexer_data);
  }
  clap_preset_discovery_indexer mIndexer{};
};

class RecordingReceiver
{
public:
  RecordingReceiver()
  {
    mReceiver.receiver_data = this;
    mReceiver.on_error = [](const clap_preset_discovery_metadata_receiver* r, int32_t, const char*)
    { Self(r)->calls.push_back("on_error"); };
    mReceiver.begin_preset =
        [](const clap_preset_discovery_metadata_receiver* r, const char* name, const char* key)
    {
      RecordingReceiver* self = Self(r);
      // begun counts every call, refused ones too. With acceptPresets = 2, calls 1 and 2 see begun
      // 0 and 1 and accept, and call 3 sees 2 and answers false. The default UINT32_MAX accepts
      // every call until begun reaches it.
      const bool accept = self->begun < self->acceptPresets;
      ++self->begun;
      self->calls.push_back(std::string("begin_preset ") + (name ? name : "(null)") + " " +
                            (key ? key : "(null)"));
      return accept;
    };
    mReceiver.add_plugin_id =
        [](const clap_preset_discovery_metadata_receiver* r, const clap_universal_plugin_id* id)
    { Self(r)->calls.push_back(std::string("add_plugin_id ") + id->abi + " " + id->id); };
    mReceiver.set_soundpack_id = [](const clap_preset_discovery_metadata_receiver* r, const char*)
    { Self(r)->calls.push_back("set_soundpack_id"); };
    mReceiver.set_flags = [](const clap_preset_discovery_metadata_receiver* r, uint32_t flags)
    { Self(r)->calls.push_back("set_flags " + std::to_string(flags)); };
    mReceiver.add_creator = [](const clap_preset_discovery_metadata_receiver* r, const char*)
    { Self(r)->calls.push_back("add_creator"); };
    mReceiver.set_description = [](const clap_preset_discovery_metadata_receiver* r, const char*)
    { Self(r)->calls.push_back("set_description"); };
    mReceiver.set_timestamps = [](const clap_preset_discovery_metadata_receiver* r, clap_timestamp,
                                  clap_timestamp) { Self(r)->calls.push_back("set_timestamps"); };
    mReceiver.add_feature = [](const clap_preset_discovery_metadata_receiver* r, const char*)
    { Self(r)->calls.push_back("add_feature"); };
    mReceiver.add_extra_info = [](const clap_preset_discovery_metadata_receiver* r, const char*, const char*)
    { Self(r)->calls.push_back("add_extra_info"); };
  }
  RecordingReceiver(const RecordingReceiver&) = delete;
  RecordingReceiver& operator=(const RecordingReceiver&) = delete;

  const clap_preset_discovery_metadata_receiver* Get() const { return &mReceiver; }
  clap_preset_discovery_metadata_receiver& Record() { return mReceiver; }

  uint32_t acceptPresets = UINT32_MAX; // begin_preset answers false after this many
  // Never reset by the class, so the acceptPresets limit counts across the whole life of the
  // recorder.
  uint32_t begun = 0;
  std::vector<std::string> calls;

private:
  static RecordingReceiver* Self(const clap_preset_discovery_metadata_receiver* r)
  {
    return static_cast<RecordingReceiver*>(r->receiver_data);
  }
  // Value-initialised, so any member not assigned above stays null or zero.
  clap_preset_discovery_metadata_receiver mReceiver{};
};
} // namespace qftest
