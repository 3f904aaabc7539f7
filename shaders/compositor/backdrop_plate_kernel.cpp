// The held Backdrop plate kernels: one straight (clamped display colour,
// alpha) texel per plate pixel, drawn once and cached by the composite pass.
// Bindings: texture 0 the plate (written), buffer 0 the effect record,
// buffer 1 the plate size as two unsigned integers.

#include <algorithm>
#include <cstring>
#include <string>

#include "shaders/compositor/backdrop_fields.h"
#include "shaders/compositor/backdrop_surfaces.h"
#include "shaders/compositor/effect_math.h"
#include "shaders/compositor/kernel_entries.h"
#include "shaders/compositor/texel_io.h"

namespace shaders::compositor::detail {
namespace {

constexpr std::uint32_t kLineArtFirst = 24, kLineArtLast = 29;

bool ValidatePlate(const KernelArguments& arguments, std::string* error) {
  if (KernelConstants<MetalEffect>(arguments, 0) == nullptr || arguments.buffers[1].bytes == nullptr ||
      arguments.buffers[1].length < 8) {
    *error = "The Backdrop plate kernel needs its effect record and plate size.";
    return false;
  }
  if (!Usable(arguments.textures[0])) {
    *error = "The Backdrop plate kernel needs a plate to draw into.";
    return false;
  }
  return true;
}

template <bool kLineArtOnly>
void RunPlate(const KernelArguments& arguments, const KernelTile& tile) {
  MetalEffect record = *KernelConstants<MetalEffect>(arguments, 0);
  std::uint32_t size[2];
  std::memcpy(size, arguments.buffers[1].bytes, sizeof size);
  const KernelTexture& plate = arguments.textures[0];
  if constexpr (kLineArtOnly) {
    // This kernel draws the line-art family only.
    const float v = record.parameters[0][0];
    record.parameters[0][0] =
        std::clamp(v == v ? v : 0.0f, static_cast<float>(kLineArtFirst), static_cast<float>(kLineArtLast));
  }
  const std::uint32_t w = std::min(size[0], plate.width), h = std::min(size[1], plate.height);
  if (size[0] == 0 || size[1] == 0) return;
  const Float2 extent{static_cast<float>(size[0]), static_cast<float>(size[1])};
  for (std::uint32_t y = tile.y0; y < std::min(tile.y1, h); ++y) {
    for (std::uint32_t x = tile.x0; x < std::min(tile.x1, w); ++x) {
      const Float2 uv{(static_cast<float>(x) + 0.5f) / extent.x, (static_cast<float>(y) + 0.5f) / extent.y};
      const BackdropSample s =
          kLineArtOnly ? BackdropContribution(record, uv, 1.0f, extent) : BackdropPlateSample(record, uv, extent);
      const float texel[4] = {fx::Sat(s.colour.r), fx::Sat(s.colour.g), fx::Sat(s.colour.b), s.alpha};
      StoreTexel(plate, x, y, texel);
    }
  }
}

}  // namespace

const KernelEntry& HeldBackdropPlateEntry(bool lineArtOnly) {
  static const KernelEntry backdrop{"renderHeldBackdrop", &ValidatePlate, &RunPlate<false>};
  static const KernelEntry overlay{"renderHeldOverlay", &ValidatePlate, &RunPlate<true>};
  return lineArtOnly ? overlay : backdrop;
}

}  // namespace shaders::compositor::detail
