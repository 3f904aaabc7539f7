#include "reelmint/engine/layer_effect_stack.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstddef>
#include <utility>

#include "reelmint/engine/overlay_effect_builders.h"
#include "reelmint/engine/path_stores.h"
#include "reelmint/engine/program_frame_plan.h"
#include "reelmint/media/stabilization_correction.h"
#include "reelmint/project/clip.h"
#include "reelmint/project/effect.h"
#include "reelmint/project/effect_catalog.h"
#include "reelmint/project/effect_commands.h"
#include "reelmint/project/effect_domain.h"
#include "reelmint/project/media_item.h"
#include "reelmint/project/post_effect.h"

namespace rmt::engine {
namespace {

constexpr int32_t kTransform = 0;
constexpr int32_t kStabilize = 8;
constexpr int32_t kTimecode = 12;
constexpr int32_t kLook = 18;
constexpr int32_t kMusicVisualization = 40;
constexpr int32_t kAperture = 123;
constexpr int32_t kAnalogTv = 124;
constexpr int32_t kCaptions = 125;
constexpr int32_t kAnalogFinish = 172;
constexpr int32_t kReceiver = 173;
constexpr int32_t kChromaticZoom = 174;
constexpr int32_t kPictureTube = 175;
constexpr int32_t kSwirlBokeh = 176;
constexpr int32_t kPlacementUnit = 3;

int32_t TypeOf(const project::Effect& effect) { return static_cast<int32_t>(effect.type); }

float F(double value) { return static_cast<float>(value); }

void Slots(const project::Effect& effect, long long ticks, gfx::CompositeEffect& entry,
           std::initializer_list<const wchar_t*> names) {
  std::size_t slot = 0;
  for (const wchar_t* name : names) entry.parameters[slot++] = F(effect.Evaluate(name, ticks));
}

bool GeneratesPlate(const project::Effect& effect) {
  const int32_t type = TypeOf(effect);
  return effect.enabled && (type == kMusicVisualization || type == kCaptions);
}

// The timecode box of a frame: corner 0..5 (top left, centre, right, then
// the bottom row), text height a percentage of the frame height.
struct TimecodeBox {
  double left = 0;
  double top = 0;
  double width = 0;
  double height = 0;
};

TimecodeBox LayoutTimecode(int32_t width, int32_t height, long long corner, double size) {
  corner = std::clamp(corner, 0LL, 5LL);
  const double text = std::max(height, 1) * std::fmax(2.0, std::fmin(size, 20.0)) / 100.0;
  TimecodeBox box;
  box.height = text * 1.55 + text * 0.35;
  box.width = text * 7.4 + 2.0 * 0.35 * text;
  const double margin = 0.025 * std::min(width, height);
  box.top = corner >= 3 ? height - box.height - margin : margin;
  switch (corner % 3) {
    case 0:
      box.left = margin;
      break;
    case 1:
      box.left = (width - box.width) / 2.0;
      break;
    default:
      box.left = width - box.width - margin;
      break;
  }
  box.left = std::max(box.left, 0.0);
  box.top = std::max(box.top, 0.0);
  return box;
}

long long RoundHalfAway(double value) {
  if (!std::isfinite(value)) return 0;
  return static_cast<long long>(std::clamp(std::round(value), -1e15, 1e15));
}

// The program's own source: the correction path from the process-wide path
// store, sampled at the source time.
std::pair<float, float> PathStoreCorrection(const project::MediaItem& item, double smoothness, long long sourceTicks,
                                            double strength) {
  const StabilizationPath path = StabilizationPathStore::Instance().Resolve(item.id, *item.stabilization, smoothness);
  if (path == nullptr) return {0.0f, 0.0f};
  return media::SampleStabilizationCorrection(*path, item.frameRate, sourceTicks, strength);
}

std::atomic<StabilizationCorrectionSource> gCorrectionSource{&PathStoreCorrection};

std::pair<float, float> StabilizationOffset(const project::MediaItem* item, long long sourceTicks,
                                            double strength, double smoothness) {
  if (item == nullptr || !item->stabilization.has_value()) return {0.0f, 0.0f};
  const project::MediaStabilization& analysis = *item->stabilization;
  if (analysis.samples == nullptr || analysis.samples->empty() || analysis.IsStaleFor(*item))
    return {0.0f, 0.0f};
  const StabilizationCorrectionSource source = gCorrectionSource.load(std::memory_order_acquire);
  if (source == nullptr) return {0.0f, 0.0f};
  return source(*item, smoothness / 100.0, sourceTicks, strength / 100.0);
}

gfx::CompositeEffect BuildStabilize(const project::Effect& effect, const project::MediaItem* item,
                                    long long sourceTicks, int32_t width, int32_t height, long long ticks) {
  gfx::CompositeEffect entry = DefaultCompositeEffect();
  entry.kind = 0;
  const double zoom = effect.Evaluate(L"Zoom", ticks);
  const double strength = effect.Evaluate(L"Strength", ticks);
  const double smoothness = effect.Evaluate(L"Smoothness", ticks);
  const auto [dx, dy] = StabilizationOffset(item, sourceTicks, strength, smoothness);
  entry.parameters[0] = F(static_cast<double>(dx) * width);
  entry.parameters[1] = F(static_cast<double>(dy) * height);
  entry.parameters[2] = F(zoom);
  entry.parameters[3] = 0.0f;
  entry.parameters[4] = 100.0f;
  return entry;
}

// Replaces the list's first look in place, or appends the look.
void PlaceOverride(std::vector<project::Effect>& effects, const project::Effect& override) {
  if (TypeOf(override) == kLook) {
    for (project::Effect& effect : effects) {
      if (TypeOf(effect) == kLook) {
        effect = override;
        return;
      }
    }
  }
  effects.push_back(override);
}

}  // namespace

void SetStabilizationCorrectionSource(StabilizationCorrectionSource source) {
  gCorrectionSource.store(source, std::memory_order_release);
}

gfx::CompositeEffect DefaultCompositeEffect() {
  gfx::CompositeEffect entry;
  entry.kind = 2;
  entry.parameters[gfx::CompositeEffect::kMixSlot] = 100.0f;
  return entry;
}

void WriteKeyerPreviewSlots(const project::Effect& effect, long long effectTicks,
                            EffectPreviewFlags previewFlags, gfx::CompositeEffect* compositeEffect) {
  if (compositeEffect == nullptr) return;
  compositeEffect->parameters[4] = F(effect.Evaluate(L"Choke", effectTicks));
  compositeEffect->parameters[5] =
      previewFlags.honorPreviewView ? F(effect.Evaluate(L"View", effectTicks)) : 0.0f;
}

std::vector<gfx::CompositeEffect> BuildLayerEffects(
    const project::Clip& clip, const project::MediaItem* mediaItem, long long sourceTicks, int32_t layerWidth,
    int32_t layerHeight, long long effectTicks, long long programTicks, const project::Effect* overrideEffect,
    EffectPreviewFlags previewFlags) {
  std::vector<project::Effect> withOverride;
  const std::vector<project::Effect>* list = &clip.effects;
  if (overrideEffect != nullptr) {
    withOverride = clip.effects;
    PlaceOverride(withOverride, *overrideEffect);
    list = &withOverride;
  }
  const std::vector<project::Effect>& effects = *list;

  // Only the first enabled timecode of the list is drawn.
  std::size_t firstTimecode = effects.size();
  for (std::size_t i = 0; i < effects.size(); ++i) {
    if (effects[i].enabled && TypeOf(effects[i]) == kTimecode) {
      firstTimecode = i;
      break;
    }
  }

  std::vector<gfx::CompositeEffect> out;
  std::size_t platesAhead = 0;
  for (std::size_t i = 0; i < effects.size(); ++i) {
    const project::Effect& effect = effects[i];
    const std::size_t plateIndex = platesAhead;
    if (GeneratesPlate(effect)) ++platesAhead;

    const int32_t type = TypeOf(effect);
    if (!effect.enabled || project::DomainOf(effect.type)) continue;
    if (effect.id != 0 && effect.id == previewFlags.hiddenEffectId) continue;
    if (project::ProgramUnitOf(effect.type) == kPlacementUnit && type != kAperture) continue;

    const long long t = effectTicks;
    gfx::CompositeEffect entry = DefaultCompositeEffect();
    if (project::IsCreativeEffect(effect.type)) {
      entry = BuildCreativeEffect(effect, t, programTicks);
    } else if (project::IsOverlayEffect(effect.type)) {
      entry = BuildOverlayEffect(effect, t, programTicks, clip.id);
    } else if (project::IsTapeEffect(effect.type)) {
      entry = BuildTapeEffect(effect, t, programTicks);
    } else if (project::IsPostEffect(effect.type)) {
      entry = BuildPostFxEffect(effect, t, programTicks);
    } else if (project::IsLensEffect(effect.type)) {
      entry = BuildLensEffect(effect, t);
    } else {
      switch (type) {
        case kTransform:
          entry.kind = 0;
          Slots(effect, t, entry, {L"Position X", L"Position Y", L"Scale", L"Rotation", L"Opacity"});
          break;
        case 1:
          entry.kind = 1;
          Slots(effect, t, entry, {L"Radius", L"Extend Edges"});
          break;
        case 2:
          entry.kind = 2;
          Slots(effect, t, entry, {L"Brightness", L"Contrast"});
          break;
        case 3:
          entry.kind = 3;
          Slots(effect, t, entry, {L"Exposure", L"Contrast", L"Saturation", L"Temperature", L"Tint"});
          break;
        case 4:
          entry.kind = 4;
          Slots(effect, t, entry, {L"Threshold", L"Softness"});
          WriteKeyerPreviewSlots(effect, t, previewFlags, &entry);
          break;
        case 5:
          entry.kind = 5;
          Slots(effect, t, entry, {L"Hue", L"Tolerance", L"Softness", L"Despill"});
          WriteKeyerPreviewSlots(effect, t, previewFlags, &entry);
          break;
        case 6:
          entry.kind = 6;
          Slots(effect, t, entry, {L"Distance", L"Direction", L"Softness", L"Opacity"});
          break;
        case 7:
          entry.kind = 7;
          Slots(effect, t, entry, {L"Amount"});
          break;
        case kStabilize:
          entry = BuildStabilize(effect, mediaItem, sourceTicks, layerWidth, layerHeight, t);
          break;
        case kTimecode: {
          if (i != firstTimecode) continue;
          const TimecodeBox box =
              LayoutTimecode(layerWidth, layerHeight, RoundHalfAway(effect.Evaluate(L"Position", t)),
                             effect.Evaluate(L"Size", t));
          entry.kind = 12;
          entry.parameters[0] = F(box.left);
          entry.parameters[1] = F(box.top);
          entry.parameters[2] = F(box.width);
          entry.parameters[3] = F(box.height);
          entry.parameters[4] = F(effect.Evaluate(L"Opacity", t));
          break;
        }
        case kLook:
          entry = BuildLookEffect(effect, t, clip.id, programTicks);
          break;
        case kMusicVisualization:
        case kCaptions:
          if (plateIndex >= static_cast<std::size_t>(gfx::CompositeLayer::kMaxGeneratedPlates)) continue;
          entry.kind = 13;
          entry.parameters[0] = F(static_cast<double>(plateIndex));
          entry.parameters[1] = 0.0f;
          break;
        case kAperture:
          entry = BuildApertureEffect(effect, t);
          break;
        case kAnalogTv:
          entry = BuildAnalogTvEffect(effect, t, programTicks);
          break;
        case kAnalogFinish:
          entry = BuildFilmEmulationEffect(effect, t, t);
          break;
        case kReceiver:
          entry = BuildReceiverEffect(effect, t, programTicks);
          break;
        case kChromaticZoom:
          entry = BuildChromaticZoomEffect(effect, t, programTicks);
          break;
        case kPictureTube:
          entry = BuildPictureTubeEffect(effect, t, programTicks);
          break;
        case kSwirlBokeh:
          entry = BuildSwirlBokehEffect(effect, t);
          break;
        default:
          // Time effects, generators, placement, cutout and unknown types are
          // handled elsewhere or not at all.
          continue;
      }
    }

    if (effect.Find(L"Mix") != nullptr) {
      const double mix = effect.Evaluate(L"Mix", t);
      entry.parameters[gfx::CompositeEffect::kMixSlot] = F(std::fmax(0.0, std::fmin(mix, 100.0)));
    }
    out.push_back(entry);
  }
  return out;
}

}  // namespace rmt::engine
