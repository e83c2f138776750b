// The bodies of the fuzz targets, shared by the libFuzzer programs and by the tests that replay the committed
// corpus. Each takes any bytes; when the plug-in breaks one of its promises the body prints what and aborts.
#pragma once

#include <cstddef>
#include <cstdint>

namespace qffuzz
{

// State loading through a host stream whose chunk sizes, errors and bogus answers the bytes choose.
void FuzzStateLoad(const uint8_t* data, size_t size);
// Blocks with input event lists built from the bytes: any types, sizes, offsets, ports, ids and values.
void FuzzProcessEvents(const uint8_t* data, size_t size);
// Parameter text to value (and back) for any text, parameter id and buffer capacity.
void FuzzParamText(const uint8_t* data, size_t size);
// The bytes as the display-scale file in a temporary home folder, read back and saved again.
void FuzzDisplayScale(const uint8_t* data, size_t size);

} // namespace qffuzz
