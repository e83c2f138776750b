// 8-bit ARGB colour.
#pragma once

#include "clap/abi.h"

struct clap_color
{
  // Alpha comes first, at offset 0, before the colour channels.
  uint8_t alpha;
  uint8_t red;
  uint8_t green;
  uint8_t blue;
};
using clap_color_t = clap_color;

// Alpha 0 is fully transparent in ARGB, whatever the colour channels hold.
inline constexpr clap_color_t CLAP_COLOR_TRANSPARENT = {0, 0, 0, 0};

CLAP_PIN_RECORD(clap_color);
CLAP_PIN_SIZE(clap_color, 4);
CLAP_PIN_OFFSET(clap_color, red, 1);
CLAP_PIN_OFFSET(clap_color, blue, 3);
