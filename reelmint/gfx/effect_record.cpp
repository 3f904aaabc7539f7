// Packing of effect entries into GPU effect records.

#include "reelmint/gfx/effect_record.h"

#include <cstring>

#include "reelmint/gfx/composite_field_rules.h"
#include "reelmint/gfx/composite_request.h"

namespace rmt::gfx {
namespace {

std::int32_t StopCount(std::int32_t count) {
  if (count <= 0) return 0;
  return count < CompositeGradient::kMaxStops ? count : CompositeGradient::kMaxStops;
}

}  // namespace

void FillEffectRecord(const CompositeEffect& effect, std::uint32_t type, shaders::compositor::MetalEffect* record) {
  std::memset(record, 0, sizeof *record);
  record->header[0] = type;
  static_assert(sizeof record->parameters == sizeof effect.parameters);
  std::memcpy(record->parameters, effect.parameters.data(), sizeof record->parameters);
  if (effect.kind != effect_kind::kOverlay && effect.kind != effect_kind::kBackdrop) return;

  const CompositeGradient& g = effect.gradient;
  const std::int32_t colorStops = StopCount(g.colorStopCount);
  const std::int32_t opacityStops = StopCount(g.opacityStopCount);
  float (&h)[3][4] = record->gradient;
  h[0][0] = static_cast<float>(g.shape);
  h[0][1] = static_cast<float>(g.repeat);
  h[0][2] = g.reverse ? 1.0f : 0.0f;
  h[0][3] = g.dither ? 1.0f : 0.0f;
  h[1][0] = g.angle;
  h[1][1] = g.centerX;
  h[1][2] = g.centerY;
  h[1][3] = g.scale;
  h[2][0] = g.aspect;
  h[2][1] = static_cast<float>(colorStops);
  h[2][2] = static_cast<float>(opacityStops);
  h[2][3] = static_cast<float>(g.interpolationSpace);
  for (std::int32_t i = 0; i < colorStops; ++i) {
    const auto& stop = g.colorStops[static_cast<std::size_t>(i)];
    float* first = record->colorStops[2 * i];
    float* second = record->colorStops[2 * i + 1];
    first[0] = stop.offset;
    first[1] = stop.c0;
    first[2] = stop.c1;
    first[3] = stop.c2;
    second[0] = stop.midpoint;
    second[1] = static_cast<float>(stop.interpolation);
  }
  for (std::int32_t i = 0; i < opacityStops; ++i) {
    const auto& stop = g.opacityStops[static_cast<std::size_t>(i)];
    float* v = record->opacityStops[i];
    v[0] = stop.offset;
    v[1] = stop.alpha;
    v[2] = stop.midpoint;
    v[3] = static_cast<float>(stop.interpolation);
  }
}

}  // namespace rmt::gfx
