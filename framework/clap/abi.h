// Common ground of the CLAP interface: export and calling-convention markers, text buffer sizes and the
// helpers that pin record layouts at compile time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>

#if defined(_WIN32)
#define CLAP_EXPORT __declspec(dllexport)
#define CLAP_ABI __cdecl
#else
#define CLAP_EXPORT __attribute__((visibility("default")))
#define CLAP_ABI
#endif

// Fixed text buffers inside records that the plug-in fills in.
inline constexpr std::size_t CLAP_NAME_SIZE = 256;
inline constexpr std::size_t CLAP_PATH_SIZE = 1024;

// Layout pins: the numbers below are those of a 64-bit target with natural alignment (x86-64 Linux).
#if defined(__LP64__) || defined(_WIN64)
#define CLAP_PIN_LAYOUT 1
#else
#define CLAP_PIN_LAYOUT 0
#endif

#define CLAP_PIN_RECORD(type)                                                                                \
  static_assert(std::is_standard_layout<type>::value && std::is_trivial<type>::value,                        \
                #type " must stay a plain C record")

#if CLAP_PIN_LAYOUT
#define CLAP_PIN_SIZE(type, bytes) static_assert(sizeof(type) == (bytes), "size of " #type)
#define CLAP_PIN_ALIGN(type, bytes) static_assert(alignof(type) == (bytes), "alignment of " #type)
#define CLAP_PIN_OFFSET(type, field, bytes) static_assert(offsetof(type, field) == (bytes), #type "::" #field)
#else
#define CLAP_PIN_SIZE(type, bytes) static_assert(true, "")
#define CLAP_PIN_ALIGN(type, bytes) static_assert(true, "")
#define CLAP_PIN_OFFSET(type, field, bytes) static_assert(true, "")
#endif
