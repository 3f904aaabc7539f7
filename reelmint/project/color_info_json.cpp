#include "reelmint/project/color_info_json.h"

#include <algorithm>
#include <string>

#include "reelmint/project/color_description.h"

namespace rmt::project {

using zo::platform::Json;

void WriteColorInfo(Json& object, const char* prefix, const ColorInfo& info) {
  const std::string base = prefix != nullptr ? prefix : "";
  object.Set(base + "Matrix", ColorMatrixToken(info.matrix));
  object.Set(base + "Range", ColorRangeToken(info.range));
  object.Set(base + "Transfer", ColorTransferToken(info.transfer));
  object.Set(base + "Primaries", ColorPrimariesToken(info.primaries));
  object.Set(base + "BitDepth", static_cast<uint64_t>(info.bitDepth == 0 ? 8 : info.bitDepth));
}

void ReadColorInfo(const Json& object, const char* prefix, ColorInfo& info) {
  const std::string base = prefix != nullptr ? prefix : "";
  ParseColorMatrix(object[base + "Matrix"].AsString("auto").c_str(), info.matrix);
  ParseColorRange(object[base + "Range"].AsString("auto").c_str(), info.range);
  ParseColorTransfer(object[base + "Transfer"].AsString("auto").c_str(), info.transfer);
  ParseColorPrimaries(object[base + "Primaries"].AsString("auto").c_str(), info.primaries);
  const uint64_t current = info.bitDepth == 0 ? 8 : info.bitDepth;
  const uint64_t depth = object[base + "BitDepth"].AsUint(current);
  info.bitDepth = static_cast<uint8_t>(std::clamp<uint64_t>(depth, 1, 16));
}

}  // namespace rmt::project
