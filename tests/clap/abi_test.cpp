// The interface texts and numbers that travel between host and plug-in. Record layouts are pinned by
// static_assert in the headers themselves; this file checks the values a compiler cannot see as wrong.
#include "clap/all.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace
{

// Each row pairs the text a header macro expands to with the same text written out by hand, so a
// renamed or mistyped macro shows up as a mismatch instead of a host and plug-in silently failing
// to find each other.
struct IdCase
{
  // What the included headers define; compared by characters, not by pointer.
  const char* declared;
  // The literal text the macro has to equal.
  const char* published;
};

// Every identifier is checked twice: its characters must match, and no two macros may expand to
// the same text, since a host that looked up one extension by a shared text could be handed the
// other.
TEST(ClapAbi, IdentifierTextsAreThePublishedOnes)
{
  // Preset discovery, audio-ports-config-info and preset-load appear in both their current and
  // their compat spelling, so a plug-in can answer a host that still asks with the older text.
  const IdCase cases[] = {
      {CLAP_PLUGIN_FACTORY_ID, "clap.plugin-factory"},
      {CLAP_PRESET_DISCOVERY_FACTORY_ID, "clap.preset-discovery-factory/2"},
      {CLAP_PRESET_DISCOVERY_FACTORY_ID_COMPAT, "clap.preset-discovery-factory/draft-2"},
      {CLAP_EXT_PARAMS, "clap.params"},
      {CLAP_EXT_STATE, "clap.state"},
      {CLAP_EXT_AUDIO_PORTS, "clap.audio-ports"},
      {CLAP_EXT_AUDIO_PORTS_CONFIG, "clap.audio-ports-config"},
      {CLAP_EXT_AUDIO_PORTS_CONFIG_INFO, "clap.audio-ports-config-info/1"},
      {CLAP_EXT_AUDIO_PORTS_CONFIG_INFO_COMPAT, "clap.audio-ports-config-info/draft-0"},
      {CLAP_EXT_NOTE_PORTS, "clap.note-ports"},
      {CLAP_EXT_LATENCY, "clap.latency"},
      {CLAP_EXT_TAIL, "clap.tail"},
      {CLAP_EXT_PRESET_LOAD, "clap.preset-load/2"},
      {CLAP_EXT_PRESET_LOAD_COMPAT, "clap.preset-load.draft/2"},
      {CLAP_EXT_GUI, "clap.gui"},
      {CLAP_EXT_TIMER_SUPPORT, "clap.timer-support"},
      {CLAP_EXT_POSIX_FD_SUPPORT, "clap.posix-fd-support"},
      {CLAP_EXT_LOG, "clap.log"},
      {CLAP_EXT_THREAD_CHECK, "clap.thread-check"},
      {CLAP_EXT_RENDER, "clap.render"},
      {CLAP_PORT_MONO, "mono"},
      {CLAP_PORT_STEREO, "stereo"},
      {CLAP_WINDOW_API_X11, "x11"},
      {CLAP_WINDOW_API_COCOA, "cocoa"},
      {CLAP_WINDOW_API_WIN32, "win32"},
      {CLAP_WINDOW_API_WAYLAND, "wayland"},
      {CLAP_ENTRY_SYMBOL, "clap_entry"},
  };
  // std::set::insert reports false in .second when the text was already present, which is how a
  // duplicate is detected here.
  std::set<std::string> seen;
  for (const IdCase& c : cases)
  {
    // EXPECT_STREQ compares the contents of the two C strings.
    EXPECT_STREQ(c.declared, c.published);
    EXPECT_TRUE(seen.insert(c.declared).second) << "declared twice: " << c.declared;
  }
}

// The version triple is pinned exactly, then the helper functions are checked at their edges with
// hand-built versions.
TEST(ClapAbi, VersionIsOnePointTwoPointTen)
{
  EXPECT_EQ(CLAP_VERSION.major, 1u);
  EXPECT_EQ(CLAP_VERSION.minor, 2u);
  EXPECT_EQ(CLAP_VERSION.revision, 10u);
  EXPECT_TRUE(clap_version_is_compatible(CLAP_VERSION));
  // A version with major 0 must be reported as not compatible, even though its minor and revision
  // are high.
  EXPECT_FALSE(clap_version_is_compatible(clap_version_t{0, 9, 9}));
  // clap_version_lt orders by major, then minor, then revision: 1.2.9 is below 1.2.10 because 9 <
  // 10, a version is never below itself, and 1.3.0 is not below 1.2.10.
  EXPECT_TRUE(clap_version_lt(clap_version_t{1, 2, 9}, CLAP_VERSION));
  EXPECT_FALSE(clap_version_lt(CLAP_VERSION, CLAP_VERSION));
  EXPECT_FALSE(clap_version_lt(clap_version_t{1, 3, 0}, CLAP_VERSION));
}

// One event type, flag bit or enum value that crosses the host/plug-in boundary as a raw number.
struct NumberCase
{
  // Shown in the failure message, since two bare numbers alone would not say which row failed.
  const char* name;
  // Widened to uint64_t so 16-bit event types, 32-bit flag masks and enum values all fit one
  // column; the enum rows are cast explicitly to get there.
  uint64_t declared;
  uint64_t published;
};

// A renumbered constant still compiles and links, so only this comparison catches it. The flag
// rows are written as shifts, which pins the bit position rather than just the value, e.g.
// modulatable is bit 10 and enum is bit 16.
TEST(ClapAbi, NumbersAreThePublishedOnes)
{
  // The beat time row pins the fixed-point factor 1 << 31 that beat positions are scaled by.
  const NumberCase cases[] = {
      {"event note on", CLAP_EVENT_NOTE_ON, 0},
      {"event note off", CLAP_EVENT_NOTE_OFF, 1},
      {"event note choke", CLAP_EVENT_NOTE_CHOKE, 2},
      {"event note end", CLAP_EVENT_NOTE_END, 3},
      {"event note expression", CLAP_EVENT_NOTE_EXPRESSION, 4},
      {"event param value", CLAP_EVENT_PARAM_VALUE, 5},
      {"event param mod", CLAP_EVENT_PARAM_MOD, 6},
      {"event gesture begin", CLAP_EVENT_PARAM_GESTURE_BEGIN, 7},
      {"event gesture end", CLAP_EVENT_PARAM_GESTURE_END, 8},
      {"event transport", CLAP_EVENT_TRANSPORT, 9},
      {"event midi", CLAP_EVENT_MIDI, 10},
      {"event midi sysex", CLAP_EVENT_MIDI_SYSEX, 11},
      {"event midi2", CLAP_EVENT_MIDI2, 12},
      {"core space", CLAP_CORE_EVENT_SPACE_ID, 0},
      {"event is live", CLAP_EVENT_IS_LIVE, 1},
      {"event don't record", CLAP_EVENT_DONT_RECORD, 2},
      {"invalid id", CLAP_INVALID_ID, 0xFFFFFFFFu},
      {"name size", CLAP_NAME_SIZE, 256},
      {"path size", CLAP_PATH_SIZE, 1024},
      {"beat time factor", uint64_t(CLAP_BEATTIME_FACTOR), uint64_t(1) << 31},
      {"process error", uint64_t(CLAP_PROCESS_ERROR), 0},
      {"process continue", uint64_t(CLAP_PROCESS_CONTINUE), 1},
      {"process continue if not quiet", uint64_t(CLAP_PROCESS_CONTINUE_IF_NOT_QUIET), 2},
      {"process tail", uint64_t(CLAP_PROCESS_TAIL), 3},
      {"process sleep", uint64_t(CLAP_PROCESS_SLEEP), 4},
      {"param stepped", CLAP_PARAM_IS_STEPPED, 1u << 0},
      {"param periodic", CLAP_PARAM_IS_PERIODIC, 1u << 1},
      {"param hidden", CLAP_PARAM_IS_HIDDEN, 1u << 2},
      {"param readonly", CLAP_PARAM_IS_READONLY, 1u << 3},
      {"param bypass", CLAP_PARAM_IS_BYPASS, 1u << 4},
      {"param automatable", CLAP_PARAM_IS_AUTOMATABLE, 1u << 5},
      {"param modulatable", CLAP_PARAM_IS_MODULATABLE, 1u << 10},
      {"param modulatable per port", CLAP_PARAM_IS_MODULATABLE_PER_PORT, 1u << 14},
      {"param requires process", CLAP_PARAM_REQUIRES_PROCESS, 1u << 15},
      {"param enum", CLAP_PARAM_IS_ENUM, 1u << 16},
      {"rescan values", CLAP_PARAM_RESCAN_VALUES, 1},
      {"rescan text", CLAP_PARAM_RESCAN_TEXT, 2},
      {"rescan info", CLAP_PARAM_RESCAN_INFO, 4},
      {"rescan all", CLAP_PARAM_RESCAN_ALL, 8},
      {"clear all", CLAP_PARAM_CLEAR_ALL, 1},
      {"clear automations", CLAP_PARAM_CLEAR_AUTOMATIONS, 2},
      {"clear modulations", CLAP_PARAM_CLEAR_MODULATIONS, 4},
      {"audio port main", CLAP_AUDIO_PORT_IS_MAIN, 1},
      {"audio port 64 bits", CLAP_AUDIO_PORT_SUPPORTS_64BITS, 2},
      {"audio port prefers 64 bits", CLAP_AUDIO_PORT_PREFERS_64BITS, 4},
      {"audio port common size", CLAP_AUDIO_PORT_REQUIRES_COMMON_SAMPLE_SIZE, 8},
      {"audio ports rescan list", CLAP_AUDIO_PORTS_RESCAN_LIST, 32},
      {"dialect clap", CLAP_NOTE_DIALECT_CLAP, 1},
      {"dialect midi", CLAP_NOTE_DIALECT_MIDI, 2},
      {"dialect mpe", CLAP_NOTE_DIALECT_MIDI_MPE, 4},
      {"dialect midi2", CLAP_NOTE_DIALECT_MIDI2, 8},
      {"note ports rescan all", CLAP_NOTE_PORTS_RESCAN_ALL, 1},
      {"note ports rescan names", CLAP_NOTE_PORTS_RESCAN_NAMES, 2},
      {"location file", CLAP_PRESET_DISCOVERY_LOCATION_FILE, 0},
      {"location plugin", CLAP_PRESET_DISCOVERY_LOCATION_PLUGIN, 1},
      {"factory content", CLAP_PRESET_DISCOVERY_IS_FACTORY_CONTENT, 1},
      {"user content", CLAP_PRESET_DISCOVERY_IS_USER_CONTENT, 2},
      {"demo content", CLAP_PRESET_DISCOVERY_IS_DEMO_CONTENT, 4},
      {"favorite", CLAP_PRESET_DISCOVERY_IS_FAVORITE, 8},
      {"fd read", CLAP_POSIX_FD_READ, 1},
      {"fd write", CLAP_POSIX_FD_WRITE, 2},
      {"fd error", CLAP_POSIX_FD_ERROR, 4},
      {"log debug", uint64_t(CLAP_LOG_DEBUG), 0},
      {"log error", uint64_t(CLAP_LOG_ERROR), 3},
      {"log plugin misbehaving", uint64_t(CLAP_LOG_PLUGIN_MISBEHAVING), 6},
      {"transport playing", CLAP_TRANSPORT_IS_PLAYING, 16},
      {"transport pre-roll", CLAP_TRANSPORT_IS_WITHIN_PRE_ROLL, 128},
      {"render offline", uint64_t(CLAP_RENDER_OFFLINE), 1},
      {"expression pressure", uint64_t(CLAP_NOTE_EXPRESSION_PRESSURE), 6},
  };
  // Streaming the row name into the failure message identifies which constant drifted.
  for (const NumberCase& c : cases)
    EXPECT_EQ(c.declared, c.published) << c.name;
}

} // namespace
