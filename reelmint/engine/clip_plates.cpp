#include "reelmint/engine/clip_plates.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "reelmint/engine/render_worker.h"
#include "reelmint/project/effect.h"
#include "reelmint/project/effect_commands.h"
#include "reelmint/project/effect_domain.h"
#include "reelmint/project/video_effect_cost.h"
#include "zo/platform/path_text.h"

namespace rmt::engine {

namespace {

constexpr uint64_t kPlateBudget = 67'108'864;  // 64 MiB
constexpr uint64_t kPlateMaximumIdle = 120;
constexpr int32_t kPlacementUnit = 3;

void Combine(uint64_t& h, uint64_t v) { h ^= v + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2); }
void Combine(uint64_t& h, long long v) { Combine(h, static_cast<uint64_t>(v)); }
void Combine(uint64_t& h, int32_t v) { Combine(h, static_cast<uint64_t>(static_cast<int64_t>(v))); }
void Combine(uint64_t& h, bool v) { Combine(h, static_cast<uint64_t>(v ? 1 : 0)); }
void Combine(uint64_t& h, double v) {
  uint64_t bits = 0;
  std::memcpy(&bits, &v, sizeof bits);
  Combine(h, bits);
}
template <typename Enum>
void CombineEnum(uint64_t& h, Enum v) {
  Combine(h, static_cast<int32_t>(v));
}
void Combine(uint64_t& h, const std::wstring& text) {
  Combine(h, static_cast<uint64_t>(text.size()));
  for (const wchar_t c : text) Combine(h, static_cast<uint64_t>(static_cast<uint32_t>(c)));
}

long long ClipLocalTime(const project::Clip& clip, long long planTime) {
  return std::clamp<long long>(planTime - clip.timelineStart, 0,
                               std::max<long long>(clip.timelineDuration, 0));
}

bool IsPixelEffectAt(const project::Effect& effect, long long time) {
  return effect.enabled && !project::DomainOf(effect.type) &&
         project::ProgramUnitOf(effect.type) != kPlacementUnit &&
         !project::IsVideoEffectIdentityAt(effect, time);
}

bool HasPlateablePixelEffect(const project::Clip& clip, long long time) {
  return std::any_of(clip.effects.begin(), clip.effects.end(),
                     [&](const project::Effect& effect) { return IsPixelEffectAt(effect, time); });
}

bool GradientKeyed(const project::Gradient& g) {
  const auto keyed = [](const zo::Curve& curve) { return !curve.keys.empty(); };
  if (keyed(g.angle) || keyed(g.centerX) || keyed(g.centerY) || keyed(g.scale) || keyed(g.aspect))
    return true;
  for (const project::GradientColorStop& s : g.colorStops) {
    if (keyed(s.offset) || keyed(s.red) || keyed(s.green) || keyed(s.blue) || keyed(s.midpoint)) return true;
  }
  for (const project::GradientOpacityStop& s : g.opacityStops) {
    if (keyed(s.offset) || keyed(s.alpha) || keyed(s.midpoint)) return true;
  }
  return false;
}

bool ChangesOverTime(const project::Effect& effect, long long time) {
  if (project::VideoEffectRendersFromTimelineTime(effect, time)) return true;
  return std::any_of(effect.params.begin(), effect.params.end(), [](const project::EffectParam& param) {
    return !param.value.keys.empty() ||
           (param.kind == project::EffectParamKind::Gradient && GradientKeyed(param.gradient));
  });
}

// Every field of the gradient that reaches the picture, curves at `time`.
void MixGradientAt(uint64_t& h, const project::Gradient& g, long long time) {
  CombineEnum(h, g.shape);
  CombineEnum(h, g.repeat);
  CombineEnum(h, g.space);
  Combine(h, g.reverse);
  Combine(h, g.dither);
  for (const zo::Curve* curve : {&g.angle, &g.centerX, &g.centerY, &g.scale, &g.aspect}) {
    Combine(h, curve->Evaluate(time));
  }
  Combine(h, static_cast<uint64_t>(g.colorStops.size()));
  for (const project::GradientColorStop& s : g.colorStops) {
    for (const zo::Curve* curve : {&s.offset, &s.red, &s.green, &s.blue, &s.midpoint}) {
      Combine(h, curve->Evaluate(time));
    }
    CombineEnum(h, s.interpolation);
  }
  Combine(h, static_cast<uint64_t>(g.opacityStops.size()));
  for (const project::GradientOpacityStop& s : g.opacityStops) {
    for (const zo::Curve* curve : {&s.offset, &s.alpha, &s.midpoint}) Combine(h, curve->Evaluate(time));
    CombineEnum(h, s.interpolation);
  }
}

void MixEffectAt(uint64_t& h, const project::Effect& effect, long long time) {
  Combine(h, effect.id);
  CombineEnum(h, effect.type);
  Combine(h, effect.enabled);
  Combine(h, static_cast<uint64_t>(effect.params.size()));
  for (const project::EffectParam& param : effect.params) {
    Combine(h, param.name);
    CombineEnum(h, param.kind);
    Combine(h, param.reference);
    Combine(h, param.referenceScope);
    Combine(h, param.text);
    Combine(h, param.value.Evaluate(time));
    if (param.kind == project::EffectParamKind::Gradient) MixGradientAt(h, param.gradient, time);
  }
}

project::MediaAlphaMode AlphaModeOf(const project::MediaItem& media) {
  return media.interpretation.alpha != project::MediaAlphaMode::Source ? media.interpretation.alpha
                                                                       : media.alphaMode;
}

}  // namespace

bool ClipPlateEligible(const ProgramVideoLayerPlan& layer, const ProgramFramePlan& plan, bool finalQuality,
                       bool playing) {
  if (finalQuality) return false;
  const project::Clip& clip = layer.clip;
  if (playing && !layer.media.stillImage && !clip.freezeFrame) return false;
  if (plan.previewLook) return false;
  if (layer.role == ProgramLayerRole::Overlay || layer.title || layer.graphic || layer.backdrop ||
      layer.particle || layer.adjustment || layer.solid || layer.blank || layer.visualization ||
      layer.issue || layer.nestedPlan || clip.kind != project::ClipKind::Video) {
    return false;
  }
  const long long local = ClipLocalTime(clip, plan.time);
  if (playing) {
    for (const project::Effect& effect : clip.effects) {
      if (IsPixelEffectAt(effect, local) && ChangesOverTime(effect, local)) return false;
    }
  }
  return HasPlateablePixelEffect(clip, local);
}

ClipPlateKey MakeClipPlateKey(const ProgramVideoLayerPlan& layer, const ProgramFramePlan& plan, int32_t width,
                              int32_t height, TitlePictureSource* titles) {
  const project::MediaItem& media = layer.media;
  const project::Clip& clip = layer.clip;
  uint64_t f = 0;
  uint64_t s = 0;
  Combine(f, clip.id);
  Combine(s, clip.id);
  Combine(f, media.id);
  Combine(s, media.identityHigh);
  Combine(f, media.identityLow);
  Combine(s, media.fileSize);
  Combine(f, static_cast<long long>(media.sourceWriteStamp));
  Combine(s, static_cast<long long>(media.sourceChangeStamp));
  Combine(f, zo::platform::WideFromPathBytes(media.path.native()));
  CombineEnum(s, media.optimizedState);
  Combine(f, clip.sourceIn);
  Combine(s, clip.sourceOut);
  Combine(f, clip.rate.num);
  Combine(s, clip.rate.den);
  Combine(f, clip.reverse);
  Combine(s, clip.freezeFrame);
  Combine(f, clip.freezeSourceTick);
  Combine(s, width);
  Combine(f, height);
  CombineEnum(s, plan.blendSpace);
  CombineEnum(f, plan.outputTransfer);
  CombineEnum(s, plan.outputPrimaries);
  CombineEnum(f, media.color.transfer);
  CombineEnum(s, media.color.primaries);
  CombineEnum(f, AlphaModeOf(media));
  // The user's colour override changes the decoded picture as well.
  for (uint64_t* h : {&f, &s}) {
    CombineEnum(*h, media.colorOverride.matrix);
    CombineEnum(*h, media.colorOverride.range);
    CombineEnum(*h, media.colorOverride.transfer);
    CombineEnum(*h, media.colorOverride.primaries);
  }

  for (const CaptionEffectFrame& caption : layer.captionEffectFrames) {
    Combine(f, caption.effectId);
    Combine(s, caption.title.has_value());
    if (!caption.title) continue;
    const uint64_t t = titles != nullptr
                           ? titles->HashTitle(*caption.title, caption.frameWidth, caption.frameHeight,
                                               caption.time - caption.cueStart, caption.cueDuration,
                                               caption.spokenState.get())
                           : 0;
    Combine(f, t);
    Combine(s, t);
    Combine(s, caption.opacityPercent);
  }

  const long long local = ClipLocalTime(clip, plan.time);
  bool fromTimeline = false;
  for (const project::Effect& effect : clip.effects) {
    if (!IsPixelEffectAt(effect, local)) continue;
    MixEffectAt(f, effect, local);
    MixEffectAt(s, effect, local);
    fromTimeline = fromTimeline || project::VideoEffectRendersFromTimelineTime(effect, local);
  }
  if (fromTimeline) {
    Combine(f, plan.time);
    Combine(s, plan.time);
  }
  return {f, s};
}

uint64_t ClipPlateCacheKey(const ClipPlateKey& key, long long sourceTime, int32_t width, int32_t height) {
  uint64_t h = 0;
  Combine(h, key.first);
  Combine(h, key.second);
  Combine(h, sourceTime);
  Combine(h, width);
  Combine(h, height);
  return h;
}

void ApplyPlatedSurface(gfx::CompositeLayer& layer, const gfx::CompositeSurface& surface,
                        gfx::CompositeTransfer transfer, gfx::CompositePrimaries primaries) {
  layer.source = surface.texture;
  layer.sourceOwner = surface.owner;
  layer.sourceWidth = surface.width;
  layer.sourceHeight = surface.height;
  layer.sourcePremultiplied = true;
  layer.sourceTransfer = transfer;
  layer.sourcePrimaries = primaries;
  layer.effects.clear();
  layer.temporalSamples = {};
  layer.temporalSampleCount = 0;
  layer.adjacent = nullptr;
  layer.adjacentOwner.reset();
  layer.frameBlendWeight = 0.0f;
}

gfx::CompositeRequest ClipPlateBakeRequest(const gfx::CompositeLayer& layer,
                                           const gfx::CompositeRequest& main) {
  gfx::CompositeRequest bake;
  bake.width = layer.sourceWidth;
  bake.height = layer.sourceHeight;
  bake.transparentBackground = true;
  bake.ditherSeed = main.ditherSeed;
  bake.outputTransfer = gfx::CompositeTransfer::kLinear;
  bake.outputPrimaries = gfx::CompositePrimaries::kBt709;
  bake.highQualityScaling = main.highQualityScaling;
  bake.outputBitDepth = 16;

  gfx::CompositeLayer copy = layer;
  const float w = static_cast<float>(layer.sourceWidth);
  const float h = static_cast<float>(layer.sourceHeight);
  copy.position = {w / 2, h / 2};
  copy.anchor = {w / 2, h / 2};
  copy.scale = {1.0f, 1.0f};
  copy.rotation = 0.0f;
  copy.crop = {0.0f, 0.0f, 0.0f, 0.0f};
  // The layer that shows the plate applies these itself; baked in as well
  // they would count twice (half opacity would show as a quarter).
  copy.opacity = 1.0f;
  copy.blendMode = 0;
  copy.revealMode = gfx::CompositeRevealMode::kNone;
  copy.revealProgress = 0.0f;
  copy.alphaMask = nullptr;
  copy.alphaMaskOwner.reset();
  copy.borderEnabled = false;
  copy.uvEnabled = false;
  copy.backgroundOpacity = 0.0f;
  bake.layers.push_back(std::move(copy));
  return bake;
}

ClipPlateSweep EvictClipPlates(ClipPlateMap& plates, uint64_t serial) {
  ClipPlateSweep sweep;
  bool idle = false;
  for (const auto& [key, plate] : plates) {
    sweep.bytes += plate.bytes;
    idle = idle || (plate.lastUsed < serial && serial - plate.lastUsed > kPlateMaximumIdle);
  }
  if (sweep.bytes > kPlateBudget || idle) {
    std::vector<TitleSurfaceCacheEntry> entries;
    entries.reserve(plates.size());
    for (const auto& [key, plate] : plates) entries.push_back({key, plate.lastUsed, plate.bytes});
    // Map order is arbitrary; key order keeps the choice repeatable.
    std::sort(entries.begin(), entries.end(),
              [](const TitleSurfaceCacheEntry& a, const TitleSurfaceCacheEntry& b) { return a.key < b.key; });
    for (const uint64_t key : TitleSurfaceCacheEvictions(entries, serial, kPlateBudget, kPlateMaximumIdle)) {
      const auto it = plates.find(key);
      if (it == plates.end()) continue;
      sweep.bytes -= it->second.bytes;
      plates.erase(it);
      ++sweep.evictions;
    }
  }
  sweep.entries = plates.size();
  return sweep;
}

}  // namespace rmt::engine
