// "shutterMix".

#include "shaders/compositor/shutter_mix.h"

#include <cmath>
#include <string>

#include "shaders/compositor/blur_sampler.h"
#include "shaders/compositor/pass_kernel_entries.h"

namespace shaders::compositor::detail {
namespace {

bool Validate(const KernelArguments& arguments, std::string* error) {
  if (!Usable(arguments.textures[0]) || !Usable(arguments.textures[1]) || !Usable(arguments.textures[2])) {
    *error = "shutterMix needs an accumulation, an extra frame and an output texture.";
    return false;
  }
  if (KernelConstants<ShutterMixConstants>(arguments, 0) == nullptr) {
    *error = "shutterMix needs its mix constants.";
    return false;
  }
  return true;
}

template <MathMode M>
void Run(const KernelArguments& arguments, const KernelTile& tile) {
  const KernelTexture& accumulation = arguments.textures[0];
  const KernelTexture& extra = arguments.textures[1];
  const KernelTexture& output = arguments.textures[2];
  const ShutterMixConstants& k = *KernelConstants<ShutterMixConstants>(arguments, 0);
  std::uint32_t x1, y1;
  if (!ClipTile(tile, output.width < k.size[0] ? output.width : k.size[0],
                output.height < k.size[1] ? output.height : k.size[1], &x1, &y1)) {
    return;
  }
  const float w = static_cast<float>(k.size[0]), h = static_cast<float>(k.size[1]);
  const float weight = ClampUnit(k.weight);
  const float gain = FloorZero(k.glowGain);
  for (std::uint32_t y = tile.y0; y < y1; ++y) {
    const float v = (static_cast<float>(y) + 0.5f) / h;
    for (std::uint32_t x = tile.x0; x < x1; ++x) {
      const float u = (static_cast<float>(x) + 0.5f) / w;
      float a[4], e[4];
      SampleNearest(accumulation, u, v, a);
      SampleNearest(extra, u, v, e);
      if (k.extraIgnoreAlpha != 0) e[3] = 1.0f;
      if (k.extraLinear == 0) {
        const float alpha = e[3];
        float rgb[3] = {e[0], e[1], e[2]};
        if (k.extraPremultiplied != 0 && alpha > 0.00001f) {
          for (float& c : rgb) c /= alpha;
        }
        for (float& c : rgb) c = TransferToLinear<M>(ClampUnit(c), k.extraTransfer);
        PrimariesToWorking(rgb, k.extraPrimaries);
        const float clamped = ClampUnit(alpha);
        for (int i = 0; i < 3; ++i) e[i] = FloorZero(rgb[i]) * clamped;
        e[3] = clamped;
      }
      float out[4];
      for (int i = 0; i < 4; ++i) out[i] = MixExact(a[i], e[i], weight);
      for (int i = 0; i < 3; ++i) out[i] *= gain;
      StoreTexel(output, x, y, out);
    }
  }
}

}  // namespace

const KernelEntry& ShutterMixEntry(MathMode mode) {
  static const KernelEntry fast{"shutterMix", &Validate, &Run<MathMode::kFast>};
  static const KernelEntry precise{"shutterMix", &Validate, &Run<MathMode::kPrecise>};
  return mode == MathMode::kPrecise ? precise : fast;
}

}  // namespace shaders::compositor::detail
