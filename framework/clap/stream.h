// Byte streams for state. Both calls may move fewer bytes than asked; they answer the count moved,
// 0 at the end of an input stream, and -1 on error.
#pragma once

#include "clap/abi.h"

struct clap_istream
{
  void* ctx;
  int64_t(CLAP_ABI* read)(const clap_istream* stream, void* buffer, uint64_t size);
};
using clap_istream_t = clap_istream;

struct clap_ostream
{
  void* ctx;
  int64_t(CLAP_ABI* write)(const clap_ostream* stream, const void* buffer, uint64_t size);
};
using clap_ostream_t = clap_ostream;

CLAP_PIN_RECORD(clap_istream);
CLAP_PIN_SIZE(clap_istream, 16);
CLAP_PIN_OFFSET(clap_istream, read, 8);
CLAP_PIN_RECORD(clap_ostream);
CLAP_PIN_SIZE(clap_ostream, 16);
CLAP_PIN_OFFSET(clap_ostream, write, 8);
