// Events exchanged in process() and params flush(). Every event starts with clap_event_header; `size` is
// the size of the whole event record, `time` the sample offset within the block.
#pragma once

#include "clap/abi.h"
#include "clap/fixedpoint.h"
#include "clap/id.h"

// The header sits at offset 0 of every event record, so a pointer to any event can be read as a
// header to learn its type, space and size before the full record is used.
struct clap_event_header
{
  // Bytes of the whole record, not of the header: 40 for a note and 56 for a parameter value, per
  // the pins below.
  uint32_t size;
  uint32_t time;
  uint16_t space_id;
  // A type number means something only together with space_id; the constants below are those of
  // the core space.
  uint16_t type;
  uint32_t flags;
};
using clap_event_header_t = clap_event_header;

// Event types of the core space; other spaces are identified through the event-registry extension.
inline constexpr uint16_t CLAP_CORE_EVENT_SPACE_ID = 0;

// clap_event_header::flags
inline constexpr uint32_t CLAP_EVENT_IS_LIVE = 1u << 0;
// Flags are separate bits, so both can be set at once, giving 3.
inline constexpr uint32_t CLAP_EVENT_DONT_RECORD = 1u << 1;

// clap_event_header::type in the core space
inline constexpr uint16_t CLAP_EVENT_NOTE_ON = 0;
inline constexpr uint16_t CLAP_EVENT_NOTE_OFF = 1;
// Choke and end share the note record with on and off; only type tells them apart.
inline constexpr uint16_t CLAP_EVENT_NOTE_CHOKE = 2;
inline constexpr uint16_t CLAP_EVENT_NOTE_END = 3;
inline constexpr uint16_t CLAP_EVENT_NOTE_EXPRESSION = 4;
// Value and mod events share every field up to the last, a plain value in one and an amount in the
// other.
inline constexpr uint16_t CLAP_EVENT_PARAM_VALUE = 5;
inline constexpr uint16_t CLAP_EVENT_PARAM_MOD = 6;
inline constexpr uint16_t CLAP_EVENT_PARAM_GESTURE_BEGIN = 7;
inline constexpr uint16_t CLAP_EVENT_PARAM_GESTURE_END = 8;
inline constexpr uint16_t CLAP_EVENT_TRANSPORT = 9;
// The three MIDI kinds give port_index as uint16_t, so they have no -1 wildcard, unlike the note
// and parameter events.
inline constexpr uint16_t CLAP_EVENT_MIDI = 10;
inline constexpr uint16_t CLAP_EVENT_MIDI_SYSEX = 11;
inline constexpr uint16_t CLAP_EVENT_MIDI2 = 12;

// Note on/off/choke/end. -1 in note_id, port_index, channel or key is a wildcard.
struct clap_event_note
{
  clap_event_header_t header;
  int32_t note_id;
  int16_t port_index;
  int16_t channel;
  int16_t key;
  // velocity is at 32: key ends at 26, so six padding bytes align the double to 8.
  double velocity;
};
using clap_event_note_t = clap_event_note;

using clap_note_expression = int32_t;
// Ids are plain int32_t values, which keeps expression_id at 4 bytes, at offset 16.
inline constexpr clap_note_expression CLAP_NOTE_EXPRESSION_VOLUME = 0;
inline constexpr clap_note_expression CLAP_NOTE_EXPRESSION_PAN = 1;
inline constexpr clap_note_expression CLAP_NOTE_EXPRESSION_TUNING = 2;
inline constexpr clap_note_expression CLAP_NOTE_EXPRESSION_VIBRATO = 3;
inline constexpr clap_note_expression CLAP_NOTE_EXPRESSION_EXPRESSION = 4;
inline constexpr clap_note_expression CLAP_NOTE_EXPRESSION_BRIGHTNESS = 5;
inline constexpr clap_note_expression CLAP_NOTE_EXPRESSION_PRESSURE = 6;

struct clap_event_note_expression
{
  clap_event_header_t header;
  clap_note_expression expression_id;
  int32_t note_id;
  int16_t port_index;
  int16_t channel;
  int16_t key;
  // key ends at 30, so two padding bytes put value at 32.
  double value;
};
using clap_event_note_expression_t = clap_event_note_expression;

// A parameter's new plain value. cookie is the one from clap_param_info (may be null).
struct clap_event_param_value
{
  clap_event_header_t header;
  clap_id param_id;
  // A pointer, pinned at 24 and so 8-aligned on 64-bit targets.
  void* cookie;
  int32_t note_id;
  int16_t port_index;
  int16_t channel;
  int16_t key;
  double value;
};
using clap_event_param_value_t = clap_event_param_value;

struct clap_event_param_mod
{
  clap_event_header_t header;
  clap_id param_id;
  void* cookie;
  int32_t note_id;
  int16_t port_index;
  int16_t channel;
  int16_t key;
  // amount sits at 48, where clap_event_param_value keeps value, and both records are 56 bytes.
  double amount;
};
using clap_event_param_mod_t = clap_event_param_mod;

// CLAP_EVENT_PARAM_GESTURE_BEGIN / _END
struct clap_event_param_gesture
{
  clap_event_header_t header;
  // Only the id follows the header, giving 20 bytes with 4-byte alignment.
  clap_id param_id;
};
using clap_event_param_gesture_t = clap_event_param_gesture;

// clap_event_transport::flags
inline constexpr uint32_t CLAP_TRANSPORT_HAS_TEMPO = 1u << 0;
// Bits of one mask: a transport with HAS_TEMPO and IS_PLAYING set has flags 1 | 16 = 17.
inline constexpr uint32_t CLAP_TRANSPORT_HAS_BEATS_TIMELINE = 1u << 1;
inline constexpr uint32_t CLAP_TRANSPORT_HAS_SECONDS_TIMELINE = 1u << 2;
inline constexpr uint32_t CLAP_TRANSPORT_HAS_TIME_SIGNATURE = 1u << 3;
inline constexpr uint32_t CLAP_TRANSPORT_IS_PLAYING = 1u << 4;
inline constexpr uint32_t CLAP_TRANSPORT_IS_RECORDING = 1u << 5;
inline constexpr uint32_t CLAP_TRANSPORT_IS_LOOP_ACTIVE = 1u << 6;
inline constexpr uint32_t CLAP_TRANSPORT_IS_WITHIN_PRE_ROLL = 1u << 7;

struct clap_event_transport
{
  clap_event_header_t header;
  uint32_t flags;
  // Starts at 24, leaving bytes 20 to 23 after flags unused.
  clap_beattime song_pos_beats;
  // song_pos_seconds at 32 shows each time position takes 8 bytes; the loop bounds and bar_start
  // step on by 8 up to 88.
  clap_sectime song_pos_seconds;
  double tempo;     // beats per minute
  double tempo_inc; // tempo change per sample
  clap_beattime loop_start_beats;
  clap_beattime loop_end_beats;
  clap_sectime loop_start_seconds;
  clap_sectime loop_end_seconds;
  clap_beattime bar_start;
  // bar_number at 96 and the signature halves at 100 and 102 fill the record to exactly 104 bytes.
  int32_t bar_number;
  uint16_t tsig_num;
  // A 6/8 signature is tsig_num 6 and tsig_denom 8.
  uint16_t tsig_denom;
};
using clap_event_transport_t = clap_event_transport;

// A three-byte MIDI 1.0 message.
struct clap_event_midi
{
  clap_event_header_t header;
  uint16_t port_index;
  // data starts at 18, right after port_index; it ends at 21 and three padding bytes round the
  // record to 24.
  uint8_t data[3];
};
using clap_event_midi_t = clap_event_midi;

// The buffer belongs to the sender and is valid for the event's lifetime only.
struct clap_event_midi_sysex
{
  clap_event_header_t header;
  uint16_t port_index;
  // At 24 after six padding bytes; size follows at 32 and four tail bytes round the record to 40.
  const uint8_t* buffer;
  uint32_t size;
};
using clap_event_midi_sysex_t = clap_event_midi_sysex;

// One MIDI 2.0 universal packet.
struct clap_event_midi2
{
  clap_event_header_t header;
  uint16_t port_index;
  // At 20 after two padding bytes; four 4-byte words end at 36, the full size.
  uint32_t data[4];
};
using clap_event_midi2_t = clap_event_midi2;

// Events handed to the plug-in, sorted by time. get() answers null for an index out of range.
struct clap_input_events
{
  // Each function receives the list itself, which is how it reaches ctx.
  void* ctx;
  uint32_t(CLAP_ABI* size)(const clap_input_events* list);
  // The returned pointer is to a header; its type and size tell which full record it begins.
  const clap_event_header_t*(CLAP_ABI* get)(const clap_input_events* list, uint32_t index);
};
using clap_input_events_t = clap_input_events;

// Events the plug-in sends; the host copies them. try_push answers false when the event was not taken.
struct clap_output_events
{
  void* ctx;
  bool(CLAP_ABI* try_push)(const clap_output_events* list, const clap_event_header_t* event);
};
using clap_output_events_t = clap_output_events;

// On targets other than 64-bit, the size, alignment and offset pins below compile to nothing and
// only the plain-record check remains.
CLAP_PIN_RECORD(clap_event_header);
CLAP_PIN_SIZE(clap_event_header, 16);
CLAP_PIN_ALIGN(clap_event_header, 4);
CLAP_PIN_OFFSET(clap_event_header, time, 4);
CLAP_PIN_OFFSET(clap_event_header, space_id, 8);
CLAP_PIN_OFFSET(clap_event_header, type, 10);
CLAP_PIN_OFFSET(clap_event_header, flags, 12);

CLAP_PIN_RECORD(clap_event_note);
CLAP_PIN_SIZE(clap_event_note, 40);
CLAP_PIN_ALIGN(clap_event_note, 8);
CLAP_PIN_OFFSET(clap_event_note, note_id, 16);
CLAP_PIN_OFFSET(clap_event_note, port_index, 20);
CLAP_PIN_OFFSET(clap_event_note, channel, 22);
CLAP_PIN_OFFSET(clap_event_note, key, 24);
CLAP_PIN_OFFSET(clap_event_note, velocity, 32);

CLAP_PIN_RECORD(clap_event_note_expression);
CLAP_PIN_SIZE(clap_event_note_expression, 40);
CLAP_PIN_ALIGN(clap_event_note_expression, 8);
CLAP_PIN_OFFSET(clap_event_note_expression, expression_id, 16);
CLAP_PIN_OFFSET(clap_event_note_expression, note_id, 20);
CLAP_PIN_OFFSET(clap_event_note_expression, port_index, 24);
CLAP_PIN_OFFSET(clap_event_note_expression, channel, 26);
CLAP_PIN_OFFSET(clap_event_note_expression, key, 28);
CLAP_PIN_OFFSET(clap_event_note_expression, value, 32);

CLAP_PIN_RECORD(clap_event_param_value);
CLAP_PIN_SIZE(clap_event_param_value, 56);
CLAP_PIN_ALIGN(clap_event_param_value, 8);
CLAP_PIN_OFFSET(clap_event_param_value, param_id, 16);
CLAP_PIN_OFFSET(clap_event_param_value, cookie, 24);
CLAP_PIN_OFFSET(clap_event_param_value, note_id, 32);
CLAP_PIN_OFFSET(clap_event_param_value, port_index, 36);
CLAP_PIN_OFFSET(clap_event_param_value, channel, 38);
CLAP_PIN_OFFSET(clap_event_param_value, key, 40);
CLAP_PIN_OFFSET(clap_event_param_value, value, 48);

CLAP_PIN_RECORD(clap_event_param_mod);
CLAP_PIN_SIZE(clap_event_param_mod, 56);
CLAP_PIN_ALIGN(clap_event_param_mod, 8);
CLAP_PIN_OFFSET(clap_event_param_mod, param_id, 16);
CLAP_PIN_OFFSET(clap_event_param_mod, cookie, 24);
CLAP_PIN_OFFSET(clap_event_param_mod, note_id, 32);
CLAP_PIN_OFFSET(clap_event_param_mod, key, 40);
CLAP_PIN_OFFSET(clap_event_param_mod, amount, 48);

CLAP_PIN_RECORD(clap_event_param_gesture);
CLAP_PIN_SIZE(clap_event_param_gesture, 20);
CLAP_PIN_ALIGN(clap_event_param_gesture, 4);
CLAP_PIN_OFFSET(clap_event_param_gesture, param_id, 16);

CLAP_PIN_RECORD(clap_event_transport);
CLAP_PIN_SIZE(clap_event_transport, 104);
CLAP_PIN_ALIGN(clap_event_transport, 8);
CLAP_PIN_OFFSET(clap_event_transport, flags, 16);
CLAP_PIN_OFFSET(clap_event_transport, song_pos_beats, 24);
CLAP_PIN_OFFSET(clap_event_transport, song_pos_seconds, 32);
CLAP_PIN_OFFSET(clap_event_transport, tempo, 40);
CLAP_PIN_OFFSET(clap_event_transport, tempo_inc, 48);
CLAP_PIN_OFFSET(clap_event_transport, loop_start_beats, 56);
CLAP_PIN_OFFSET(clap_event_transport, loop_end_beats, 64);
CLAP_PIN_OFFSET(clap_event_transport, loop_start_seconds, 72);
CLAP_PIN_OFFSET(clap_event_transport, loop_end_seconds, 80);
CLAP_PIN_OFFSET(clap_event_transport, bar_start, 88);
CLAP_PIN_OFFSET(clap_event_transport, bar_number, 96);
CLAP_PIN_OFFSET(clap_event_transport, tsig_num, 100);
CLAP_PIN_OFFSET(clap_event_transport, tsig_denom, 102);

CLAP_PIN_RECORD(clap_event_midi);
CLAP_PIN_SIZE(clap_event_midi, 24);
CLAP_PIN_ALIGN(clap_event_midi, 4);
CLAP_PIN_OFFSET(clap_event_midi, port_index, 16);
// An offset of 18 is fine for data because a uint8_t array needs no alignment.
CLAP_PIN_OFFSET(clap_event_midi, data, 18);

CLAP_PIN_RECORD(clap_event_midi_sysex);
CLAP_PIN_SIZE(clap_event_midi_sysex, 40);
CLAP_PIN_OFFSET(clap_event_midi_sysex, port_index, 16);
CLAP_PIN_OFFSET(clap_event_midi_sysex, buffer, 24);
CLAP_PIN_OFFSET(clap_event_midi_sysex, size, 32);

CLAP_PIN_RECORD(clap_event_midi2);
CLAP_PIN_SIZE(clap_event_midi2, 36);
CLAP_PIN_OFFSET(clap_event_midi2, port_index, 16);
CLAP_PIN_OFFSET(clap_event_midi2, data, 20);

CLAP_PIN_RECORD(clap_input_events);
// Three 8-byte members: ctx and the two function pointers.
CLAP_PIN_SIZE(clap_input_events, 24);
CLAP_PIN_OFFSET(clap_input_events, size, 8);
CLAP_PIN_OFFSET(clap_input_events, get, 16);

CLAP_PIN_RECORD(clap_output_events);
CLAP_PIN_SIZE(clap_output_events, 16);
CLAP_PIN_OFFSET(clap_output_events, try_push, 8);
