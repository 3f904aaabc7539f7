// ArchivePixel: "dvSplice" (style 0), "tapeHandoff" (1), "phosphorVeil" (2),
// "archiveGate" (3) and "projectorAdvance" (4). Every style starts from a
// smoothstep crossfade, with a 24-step frame phase and per-pixel noise on a
// 960 × 540 grid.
#include <cmath>

#include "shaders/transitions/transition_packages_basic.h"
#include "shaders/transitions/transition_prelude_editorial.h"

namespace shaders::transitions::detail {
namespace {

using namespace tr;

struct Archive {
  const TransitionContext* trc;
  EditorialLanes l;
  float phase;  // floor(24p)
  float noise;  // 0..1 per 960 × 540 cell and phase

  Float4 Cross(Float2 uv) const { return Mix(EditorialA(*trc, uv), EditorialB(*trc, uv), l.ease); }
};

// Style 0 lanes: Block Size, Chroma Loss, Block Offset.
Float4 DvSplice(const Archive& s, Float2 uv) {
  const TransitionConstants& c = s.trc->constants;
  const float blockSize = Max(EditorialPercent(c.params1.g), 0.05f);
  const float chromaLoss = EditorialPercent(c.params1.b);
  const float blockOffset = EditorialSignedPercent(c.params1.a);
  const Float2 blocks = Float2{45.0f, 34.0f} / blockSize;
  const Float2 cell = Floor(Sat(uv) * blocks);
  const float delay = EditorialHash(cell + c.seed * 31.0f) * 0.32f + uv.y * 0.18f;
  // Each block splices over as a whole once its delay has passed.
  const float reveal = Step(delay, s.l.p * 1.5f - 0.25f);
  const float damaged = Step(0.76f, EditorialHash(cell * 1.7f + s.phase + c.seed * 13.0f));
  const Float2 shifted = uv + Float2{damaged * s.l.amount * s.l.texture * 0.055f * blockOffset, 0.0f};
  auto spliced = [&](Float2 at) { return Mix(EditorialA(*s.trc, at), EditorialB(*s.trc, at), reveal); };
  Float4 result = spliced(shifted);
  // Chroma from a coarse grid under full-resolution luma.
  const Float2 grid{180.0f, 270.0f};
  const Float4 coarse = spliced((Floor(shifted * grid) + 0.5f) / grid);
  const float lift = TransitionLuma(result) - TransitionLuma(coarse);
  const Float4 lowChroma{coarse.r + lift, coarse.g + lift, coarse.b + lift, result.a};
  result = Mix(result, lowChroma, Sat(s.l.amount * s.l.softness * 0.25f * chromaLoss));
  result = EditorialAddLight(result, {1.0f, 1.0f, 1.0f, 0.0f}, (s.noise - 0.5f) * 0.05f * s.l.texture * s.l.amount);
  return EditorialClampColour(result);
}

// Style 1 lanes: Tracking Width, Tape Slip, Color Bleed.
Float4 TapeHandoff(const Archive& s, Float2 uv) {
  const TransitionConstants& c = s.trc->constants;
  const float trackingWidth = EditorialPercent(c.params1.g);
  const float slip = EditorialSignedPercent(c.params1.b);
  const float colourBleed = EditorialPercent(c.params1.a);
  const float centre = 1.5f * s.l.p - 0.25f;
  const float width = Max((0.025f + 0.065f * s.l.softness) * trackingWidth, 0.001f);
  const float band = 1.0f - Smoothstep(0.0f, width, std::fabs(uv.y - centre));
  const float shift = std::sin(210.0f * uv.y) * slip * band * s.l.amount * 0.03f;
  const Float2 at = uv + Float2{shift, 0.0f};
  const float bleed = 0.003f * s.l.amount * (1.0f + colourBleed);
  const Float4 mid = s.Cross(at);
  Float4 result{s.Cross(at + Float2{bleed, 0.0f}).r, mid.g, s.Cross(at - Float2{bleed, 0.0f}).b, mid.a};
  result = ScaleRgb(result, 1.0f - 0.18f * band * Sat(s.l.amount));
  result = EditorialAddLight(result, {1.0f, 0.85f, 0.65f, 0.0f}, band * s.l.glow * s.l.amount * 0.6f);
  return EditorialClampColour(
      EditorialAddLight(result, {1.0f, 1.0f, 1.0f, 0.0f}, (s.noise - 0.5f) * 0.04f * s.l.texture * s.l.amount));
}

// Style 2 lanes: Scanlines, Beam Width, Phosphor Bloom.
Float4 PhosphorVeil(const Archive& s, Float2 uv) {
  const TransitionConstants& c = s.trc->constants;
  const float scanlines = EditorialPercent(c.params1.g);
  const float beamWidth = EditorialPercent(c.params1.b);
  const float bloom = EditorialPercent(c.params1.a);
  const Float2 o{0.002f * s.l.amount * s.l.softness, 0.0f};
  Float4 result = (s.Cross(uv) * 2.0f + s.Cross(uv + o) + s.Cross(uv - o)) / 4.0f;
  const float scan = 0.5f + 0.5f * std::sin(uv.y * 480.0f * kTransitionPi);
  result = ScaleRgb(result, 1.0f - Sat(s.l.texture * scanlines * s.l.amount * 0.35f) * (1.0f - scan));
  const float width = Max((0.08f + 0.18f * s.l.softness) * beamWidth, 0.001f);
  const float beamAt = (uv.y - (1.4f * s.l.p - 0.2f)) / width;
  const float beam = std::exp(-beamAt * beamAt);
  result = EditorialAddLight(result, {0.68f, 0.85f, 1.0f, 0.0f}, beam * s.l.glow * bloom * s.l.amount);
  return EditorialClampColour(
      EditorialAddLight(result, {1.0f, 1.0f, 1.0f, 0.0f}, (s.noise - 0.5f) * 0.03f * s.l.texture * s.l.amount));
}

// Styles 3 and 4. Style 3 lanes: Gate Weave, Desaturation, Dust; style 4:
// Film Advance, Shutter, Gate Weave.
Float4 Film(const Archive& s, Float2 uv, bool projector) {
  const TransitionConstants& c = s.trc->constants;
  const float weaveLane = EditorialPercent(projector ? c.params1.a : c.params1.g);
  const float desaturation = projector ? 0.25f : 0.9f * EditorialPercent(c.params1.b);
  const float dust = projector ? 1.0f : EditorialPercent(c.params1.a);
  const float amount = s.l.amount;
  const float weave = std::sin(23.0f * s.l.p + c.seed) * std::sin(11.0f * s.l.p) * weaveLane * amount * 0.01f;
  Float2 uvA = uv + Float2{weave * 0.5f, weave};
  Float2 uvB = uvA;
  float shutter = 0.0f;
  if (projector) {
    const float advance = 0.065f * amount * EditorialSignedPercent(c.params1.g);
    uvA.y += advance;
    uvB.y -= advance;
    const float bar = 1.0f - Smoothstep(0.03f, 0.08f, std::fabs(uv.y - (1.5f * s.l.p - 0.25f)));
    shutter = bar * EditorialPercent(c.params1.b);
  }
  const float diagonal = s.l.p * 1.6f - 0.3f - uv.x + 0.04f * std::sin(11.0f * uv.y);
  const float t = Mix(s.l.ease, Smoothstep(-0.06f, 0.06f, diagonal), Sat(amount));
  Float4 result = Mix(EditorialA(*s.trc, uvA), EditorialB(*s.trc, uvB), t);
  result = EditorialDesaturate(result, Sat(desaturation * amount));
  // Dust flecks and three broken scratches that renew every five frames.
  const float fleck = Step(0.996f, s.noise) * dust;
  const float renew = std::floor(s.phase / 5.0f);
  const float pixelWidth = 1.5f / Max(c.outputWidth, 1.0f);
  float scratch = 0.0f;
  for (int k = 0; k < 3; ++k) {
    const float kk = static_cast<float>(k);
    const float x = EditorialHash(Float2{renew + c.seed * 7.0f, kk * 3.1f + 1.0f});
    const float broken = Step(0.35f, EditorialHash(Float2{std::floor(uv.y * 12.0f) + kk * 17.0f, renew}));
    scratch = Max(scratch, (1.0f - Smoothstep(0.0f, pixelWidth, std::fabs(uv.x - x))) * broken);
  }
  result = ScaleRgb(result, 1.0f - Sat((fleck + scratch * 0.6f) * s.l.texture * Sat(amount)));
  result = ScaleRgb(result, 1.0f - Sat(shutter * amount));
  const float sides = (1.0f - Smoothstep(0.0f, 0.12f, uv.x)) + (1.0f - Smoothstep(0.0f, 0.12f, 1.0f - uv.x));
  return EditorialAddLight(result, {1.0f, 0.48f, 0.16f, 0.0f}, sides * s.l.glow * amount * 0.5f);
}

}  // namespace

Float4 ArchivePixel(const TransitionContext& trc, Float2 position, Float2 uv) {
  Float4 endpoint;
  if (TransitionEndpoint(trc, position, uv, &endpoint)) return endpoint;
  Archive s;
  s.trc = &trc;
  s.l = ReadEditorialLanes(trc.constants);
  s.phase = std::floor(24.0f * s.l.p);
  s.noise = EditorialHash(Floor(Sat(uv) * Float2{960.0f, 540.0f}) + s.phase * 0.37f + trc.constants.seed * 53.0f);
  const float style = s.l.style;
  if (style >= 3.5f) return Film(s, uv, true);
  if (style >= 2.5f) return Film(s, uv, false);
  if (style >= 1.5f) return PhosphorVeil(s, uv);
  if (style >= 0.5f) return TapeHandoff(s, uv);
  return DvSplice(s, uv);
}

}  // namespace shaders::transitions::detail
