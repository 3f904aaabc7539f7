// "clearWorking": fills its output with (0, 0, 0, clearAlpha).

#include <string>

#include "shaders/compositor/kernel_entries.h"
#include "shaders/compositor/texel_io.h"

namespace shaders::compositor::detail {
namespace {

bool Validate(const KernelArguments& arguments, std::string* error) {
  if (!Usable(arguments.textures[0])) {
    *error = "clearWorking needs a writable output texture.";
    return false;
  }
  if (KernelConstants<float>(arguments, 0) == nullptr) {
    *error = "clearWorking needs its clear alpha.";
    return false;
  }
  return true;
}

void Run(const KernelArguments& arguments, const KernelTile& tile) {
  const KernelTexture& output = arguments.textures[0];
  const float value[4] = {0.0f, 0.0f, 0.0f, *KernelConstants<float>(arguments, 0)};
  const std::uint32_t x1 = tile.x1 < output.width ? tile.x1 : output.width;
  const std::uint32_t y1 = tile.y1 < output.height ? tile.y1 : output.height;
  if (tile.x0 >= x1) return;
  for (std::uint32_t y = tile.y0; y < y1; ++y) {
    // Encode once, then copy the texel along the row.
    StoreTexel(output, tile.x0, y, value);
    const std::uint32_t bytes = TexelBytes(output.format);
    std::uint8_t* row = output.texels + std::size_t{y} * output.rowBytes;
    for (std::uint32_t x = tile.x0 + 1; x < x1; ++x) std::memcpy(row + std::size_t{x} * bytes, row + std::size_t{tile.x0} * bytes, bytes);
  }
}

}  // namespace

const KernelEntry& ClearWorkingEntry() {
  static const KernelEntry entry{"clearWorking", &Validate, &Run};
  return entry;
}

}  // namespace shaders::compositor::detail
