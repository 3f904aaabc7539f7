#pragma once
// The file form of a colour description: five members named after a prefix
// ("colorMatrix", "colorRange", "colorTransfer", "colorPrimaries",
// "colorBitDepth" for the prefix "color").

#include "zo/platform/json.h"

namespace rmt::project {

struct ColorInfo;

// Sets the five members; a bit depth of 0 is written as 8.
void WriteColorInfo(zo::platform::Json& object, const char* prefix, const ColorInfo& info);
// Reads the five members over `info`: an unrecognised token leaves its field
// as it was; the bit depth (default: the current one, 8 when 0) is clamped to
// 1..16.
void ReadColorInfo(const zo::platform::Json& object, const char* prefix, ColorInfo& info);

}  // namespace rmt::project
