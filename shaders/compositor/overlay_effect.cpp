// The overlay record: a generated pattern coloured by the record's gradient
// ramp and blended onto the picture. It changes colour, never coverage.

#include <cmath>

#include "shaders/compositor/color_math.h"
#include "shaders/compositor/effect_families.h"
#include "shaders/compositor/effect_math.h"
#include "shaders/compositor/family_pixels.h"
#include "shaders/compositor/layer_read.h"
#include "shaders/compositor/overlay_generators.h"
#include "shaders/compositor/overlay_ramp.h"

namespace shaders::compositor {

using namespace fx;

namespace {

float Slot(const MetalEffect& e, int n) { return e.parameters[n / 4][n % 4]; }

}  // namespace

void OverlayRecord(const MetalEffect& e, const FamilyInputs& in, std::uint32_t count, const Float2* uv,
                   Float4* px) {
  const std::uint32_t variant = SlotIndex(Slot(e, kOverlaySlotVariant), kOverlayVariantCount - 1);
  const std::uint32_t mode = SaturatingUint(Slot(e, kOverlaySlotBlendMode));
  const float opacity = Sat(Slot(e, kOverlaySlotOpacity) / 100.0f);
  const std::uint32_t source = SlotIndex(Slot(e, kOverlaySlotRampSource), 2);
  const float frameSeed = Slot(e, kOverlaySlotFrameSeed);
  const float phase = Slot(e, kOverlaySlotPhase);
  const bool dither = e.gradient[0][3] > 0.5f;
  const bool gamma =
      in.layer != nullptr && in.layer->constants != nullptr && in.layer->constants->blendInGamma != 0;
  const float aspect = in.size.x / in.size.y;
  ForEachFamilyPixel(count, px, FamilyMix(e), [&](std::uint32_t i, Float4& s, Float4) {
    const EffectRgb picture{s.r, s.g, s.b};
    const OverlayGeneration g =
        OverlayGenerate(in.film, e, variant, uv[i], picture, in.size, frameSeed, phase);
    float raw;
    if (source == 1) {
      raw = SrgbEncode(Luma709(s.r, s.g, s.b));
    } else if (source == 2) {
      raw = g.value;
    } else {
      raw = OverlayPositionCoordinate(e, uv[i], aspect);
    }
    const OverlayRampSample ramp = OverlaySampleRamp(e, raw);
    float overlay[3] = {ramp.colour.r + g.tint.r, ramp.colour.g + g.tint.g, ramp.colour.b + g.tint.b};
    // A keyed hole gets no overlay: the layer's own alpha scales it.
    const float alpha = ramp.alpha * g.coverage * opacity * Sat(s.a);
    if (dither) {
      const float n =
          (CreativeHash21(uv[i].x * in.size.x + frameSeed, uv[i].y * in.size.y + frameSeed) - 0.5f) / 255.0f;
      for (float& c : overlay) c += n;
    }
    float* channel[3] = {&s.r, &s.g, &s.b};
    for (int c = 0; c < 3; ++c) {
      const float base = Max(*channel[c], 0.0f);
      const float result = gamma ? SrgbDecode(Sat(BlendColor(overlay[c], SrgbEncode(base), mode)))
                                 : BlendColor(SrgbDecode(overlay[c]), base, mode);
      *channel[c] = Lerp(*channel[c], result, alpha);
    }
  });
}

}  // namespace shaders::compositor
