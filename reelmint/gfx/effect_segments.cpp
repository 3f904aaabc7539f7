// Segments of a layer's effect stack and the packing of their records.

#include "reelmint/gfx/effect_segments.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "reelmint/gfx/composite_field_rules.h"
#include "reelmint/gfx/effect_record.h"
#include "reelmint/gfx/surface_rules.h"
#include "shaders/compositor/compositor_constants.h"

namespace rmt::gfx {
namespace {

using shaders::compositor::MetalEffect;
constexpr std::size_t kRecordBytes = sizeof(MetalEffect);
constexpr std::uint32_t kMaxRecords = shaders::compositor::kMaxEffectRecords;
constexpr int kLookPyramidSlot = 90;

float MixFraction(const CompositeEffect& effect) {
  return Clamped(effect.parameters[CompositeEffect::kMixSlot] / 100.0f, 0.0f, 1.0f);
}

bool CutsBeforeItself(const CompositeEffect& effect) {
  const std::uint32_t c = effect.kind;
  if (c == 6 || c == 7 || c == effect_kind::kLook || c == 9 || c == effect_kind::kTape || c == 16) return true;
  if (c >= effect_kind::kPostProcessingFirst && c <= effect_kind::kPostProcessingLast) return true;
  if ((c == effect_kind::kLumaKey || c == effect_kind::kChromaKey) && effect.parameters[4] != 0.0f) return true;
  return c == effect_kind::kBackdrop && BackdropStartsSegment(effect);
}

bool IsStylisedPass(std::uint32_t kind) { return kind >= 48 && kind <= effect_kind::kSwirlBokeh; }

StylisedPass StylisedPassOf(std::uint32_t kind) {
  switch (kind) {
    case 48: return StylisedPass::kAnalogTv;
    case 49: return StylisedPass::kAnalogFinish;
    case 50: return StylisedPass::kReceiver;
    case 51: return StylisedPass::kChromaticZoom;
    case 52: return StylisedPass::kPictureTube;
    case 53: return StylisedPass::kSwirlBokeh;
    default: return StylisedPass::kNone;
  }
}

template <typename T>
void Put(std::uint8_t* block, std::size_t offset, T value) {
  std::memcpy(block + offset, &value, sizeof value);
}

void FillPassConstants(const CompositeEffect& effect, const CompositeLayer& layer, EffectSegment* segment) {
  std::uint8_t* block = segment->passConstants.data();
  std::memset(block, 0, kStylisedPassConstantBytes);
  Put(block, 8, MixFraction(effect));
  static_assert(16 + sizeof effect.parameters == kStylisedPassConstantBytes);
  std::memcpy(block + 16, effect.parameters.data(), sizeof effect.parameters);
  if (effect.kind == 49) {
    // Analog Finish decodes the film response from the layer's own encoding.
    Put(block, 16 + 24 * 4, static_cast<float>(TransferCode(layer.sourceTransfer)));
    Put(block, 16 + 25 * 4, static_cast<float>(PrimariesCode(layer.sourcePrimaries)));
  }
}

float* Slots(MetalEffect* record) { return &record->parameters[0][0]; }

}  // namespace

std::uint32_t BackdropPlateDivisor(const CompositeEffect& effect, std::uint32_t width, std::uint32_t height) {
  const float resolutionSlot = effect.parameters[11];
  if (std::isfinite(resolutionSlot)) {
    switch (BackdropPlateResolution(effect)) {
      case 1: return 1;
      case 2: return 2;
      case 3: return 4;
      default: break;
    }
  }
  const bool small = width <= 1920 && height <= 1080;
  if (!std::isfinite(effect.parameters[0])) return small ? 1 : 2;
  const std::int32_t style = BackdropStyle(effect);
  if (style > 23) return 1;
  const std::int32_t tier = style / 8;  // 0..7, 8..15, 16..23
  if (tier == 1) return 1;
  if (tier == 0) return small ? 1 : 2;
  return small ? 2 : 4;
}

void FillParticleConstants(const CompositeEffect& effect, std::uint32_t width, std::uint32_t height,
                           std::span<std::uint8_t, kParticleConstantBytes> block) {
  std::memset(block.data(), 0, block.size());
  const std::uint32_t meta[4] = {
      static_cast<std::uint32_t>(ParticleCount(effect)),
      static_cast<std::uint32_t>(NonNegative(effect.particleEmission)),
      static_cast<std::uint32_t>(NonNegative(effect.particleEmitterShape)),
      static_cast<std::uint32_t>(NonNegative(effect.particleSpriteShape)),
  };
  std::memcpy(block.data(), meta, sizeof meta);
  const auto& v = effect.particleValues;
  const float vectors[10][4] = {
      {static_cast<float>(width), static_cast<float>(height), v[0], v[1]},
      {v[2], v[3], v[8], v[9]},
      {v[4], v[5], v[6], v[7]},
      {v[10], v[11], v[12], v[13]},
      {v[14], v[15], v[16], v[17]},
      {v[18], v[19], v[20], v[21]},
      {v[22], v[23], v[24], v[25]},
      {v[26], v[27], v[28], v[29]},
      {v[30], v[31], v[32], v[33]},
      {v[34], v[35], v[36], 0.0f},
  };
  std::memcpy(block.data() + 16, vectors, sizeof vectors);
  static_assert(16 + sizeof vectors + sizeof effect.particleRamp == kParticleConstantBytes);
  std::memcpy(block.data() + 16 + sizeof vectors, effect.particleRamp.data(), sizeof effect.particleRamp);
}

std::uint64_t EffectRecordWriter::StartGroup(std::uint32_t records) {
  const std::uint64_t start = shaders::compositor::AlignConstantBytes(bytes_.size());
  bytes_.resize(start + kRecordBytes * records, 0);
  return start;
}

bool EffectRecordWriter::ReservePass() {
  if (records_ >= kMaxRecords) return false;
  ++records_;
  return true;
}

SegmentStatus EffectRecordWriter::BuildSegment(std::span<const CompositeEffect> effects, std::uint32_t width,
                                               std::uint32_t height, CompositeBlendSpace space,
                                               BackdropPlateSource& plates, EffectSegment* segment) {
  *segment = EffectSegment{};
  width = std::max<std::uint32_t>(width, 1);
  height = std::max<std::uint32_t>(height, 1);
  if (effects.size() > kMaxRecords - records_) return SegmentStatus::kRecordLimit;
  const auto n = static_cast<std::uint32_t>(effects.size());
  const std::uint64_t start = StartGroup(n);

  for (const CompositeEffect& effect : effects) {
    if (effect.kind == effect_kind::kParticles) segment->hasParticles = true;
    if (effect.kind != effect_kind::kTransform && effect.kind != effect_kind::kBackdrop) segment->backdropOnly = false;
  }

  bool plateOwned = false;
  for (std::uint32_t i = 0; i < n; ++i) {
    const CompositeEffect& effect = effects[i];
    const std::uint64_t offset = start + kRecordBytes * i;
    auto* record = reinterpret_cast<MetalEffect*>(bytes_.data() + offset);
    const bool particles = effect.kind == effect_kind::kParticles;
    FillEffectRecord(effect, particles ? effect_kind::kParticlePlate : effect.kind, record);
    float* slots = Slots(record);

    switch (effect.kind) {
      case effect_kind::kBackdrop: {
        const std::uint32_t divisor = BackdropPlateDivisor(effect, width, height);
        record->header[1] = divisor;
        if (plateOwned) break;  // a later Backdrop is drawn inline by the shader
        plateOwned = true;
        record->header[2] = 1;
        record->header[3] = BlendsInGamma(space) ? 1 : 0;
        const std::array<std::uint32_t, 2> plate{PlateSide(width, divisor), PlateSide(height, divisor)};
        LeasedBackdropPlate leased;
        if (BackdropIsHeld(effect)) {
          leased = plates.AcquireHeld(effect, plate[0], plate[1], space);
          if (leased.texture == nullptr) return SegmentStatus::kPlateFailed;
          segment->heldEntry = leased.held;
          segment->drawPlate = !leased.alreadyDrawn;
          segment->heldPlateDrawn = !leased.alreadyDrawn;
        } else {
          leased = plates.AcquireAnimated(plate[0], plate[1], divisor);
          if (leased.texture == nullptr) return SegmentStatus::kPlateFailed;
          segment->drawPlate = true;
        }
        segment->plateTexture = std::move(leased.texture);
        segment->plateSize = plate;
        segment->plateRecordOffset = offset;
        segment->heldOverlayStyle = BackdropIsLineArtOverlay(effect);
        break;
      }
      case effect_kind::kParticles: {
        segment->particleBlend = NonNegative(effect.particleBlend);
        slots[0] = 0.0f;  // plate 0: the particle render
        slots[1] = static_cast<float>(segment->particleBlend);
        FillParticleConstants(effect, width, height, segment->particleConstants);
        segment->particleInstances = static_cast<std::uint32_t>(ParticleCount(effect));
        break;
      }
      case effect_kind::kParticlePlate:
        // The particle render takes plate place 0, so generated plates move up.
        if (segment->hasParticles) slots[0] = std::min(std::round(slots[0]), 2.0f) + 1.0f;
        break;
      case effect_kind::kLook:
        if (i == 0 && slots[kLookPyramidSlot] != 0.0f) {
          segment->needsLookPyramid = true;
        } else if (i != 0) {
          slots[kLookPyramidSlot] = 0.0f;
        }
        break;
      case effect_kind::kLensFlare:
      case effect_kind::kLightShafts: {
        if (i != 0 || !(slots[0] > 0.0f) || !(slots[CompositeEffect::kMixSlot] > 0.0f)) break;
        const bool shafts = effect.kind == effect_kind::kLightShafts;
        if (shafts && !(slots[3] > 0.0f)) break;
        const float threshold = (shafts ? slots[4] : slots[1]) / 100.0f;
        if (threshold >= 0.0f) {
          segment->needsLookPyramid = true;
          segment->pyramidThreshold = threshold;
        }
        break;
      }
      default:
        break;
    }
  }
  records_ += n;
  segment->recordOffset = start;
  segment->recordCount = static_cast<std::int32_t>(n);
  return SegmentStatus::kOk;
}

bool EffectRecordWriter::AppendOutputRecord(const CompositeEffect& effect, std::uint32_t type,
                                            OutputRecord* record) {
  if (records_ >= kMaxRecords) return false;
  const std::uint64_t start = StartGroup(1);
  auto* written = reinterpret_cast<MetalEffect*>(bytes_.data() + start);
  FillEffectRecord(effect, type, written);
  ++records_;
  record->offset = start;
  record->needsLookPyramid = type == effect_kind::kLook && effect.parameters[kLookPyramidSlot] != 0.0f;
  return true;
}

SegmentStatus CutLayerSegments(const CompositeLayer& layer, CompositeBlendSpace space, EffectRecordWriter& writer,
                               BackdropPlateSource& plates, std::vector<EffectSegment>* segments) {
  std::vector<CompositeEffect> withoutAperture;
  std::span<const CompositeEffect> list(layer.effects);
  const bool hasAperture = std::any_of(layer.effects.begin(), layer.effects.end(),
                                       [](const CompositeEffect& e) { return e.kind == effect_kind::kAperture; });
  if (hasAperture) {
    // The Aperture warps the placed layer, not its pixels: it is not a record.
    for (const CompositeEffect& effect : layer.effects) {
      if (effect.kind != effect_kind::kAperture) withoutAperture.push_back(effect);
    }
    list = withoutAperture;
  }
  const auto w = static_cast<std::uint32_t>(std::max(layer.sourceWidth, 1));
  const auto h = static_cast<std::uint32_t>(std::max(layer.sourceHeight, 1));
  const std::size_t firstSegment = segments->size();

  // Builds [from, to) as the next segment; null with `*status` on failure.
  SegmentStatus status = SegmentStatus::kOk;
  auto close = [&](std::size_t from, std::size_t to) -> EffectSegment* {
    EffectSegment segment;
    status = writer.BuildSegment(list.subspan(from, to - from), w, h, space, plates, &segment);
    if (status != SegmentStatus::kOk) return nullptr;
    segments->push_back(std::move(segment));
    return &segments->back();
  };

  std::size_t s = 0;
  for (std::size_t k = 0; k < list.size(); ++k) {
    const CompositeEffect& effect = list[k];
    const std::uint32_t c = effect.kind;
    const bool pending = k > s;
    const bool passFollows = c == effect_kind::kGaussianBlur || IsStylisedPass(c);
    bool cut = passFollows;
    if (pending) {
      const std::uint32_t previous = list[k - 1].kind;
      cut = cut || c == effect_kind::kTransform || previous == effect_kind::kTransform ||
            previous == effect_kind::kParticlePlate || CutsBeforeItself(effect);
    }
    if (!cut) continue;
    EffectSegment* segment = close(s, k);
    if (segment == nullptr) return status;
    if (passFollows) {
      if (!writer.ReservePass()) return SegmentStatus::kRecordLimit;
      if (c == effect_kind::kGaussianBlur) {
        segment->blur = true;
        segment->blurRadius = effect.parameters[0];
        segment->blurTransparentOutside = effect.parameters[1] >= 0.5f;
        segment->blurMix = MixFraction(effect);
      } else {
        segment->stylised = StylisedPassOf(c);
        FillPassConstants(effect, layer, segment);
      }
      s = k + 1;
    } else {
      s = k;
    }
  }
  if (s < list.size() && list.back().kind == effect_kind::kParticlePlate) {
    if (close(s, list.size()) == nullptr) return status;
    s = list.size();
  }
  if (close(s, list.size()) == nullptr) return status;

  EffectSegment& first = (*segments)[firstSegment];
  if (layer.solid && first.needsLookPyramid) {
    // A colour fill has no picture to build a pyramid from.
    first.needsLookPyramid = false;
    writer.ClearSlot(first.recordOffset, kLookPyramidSlot);
  }
  return SegmentStatus::kOk;
}

void EffectRecordWriter::ClearSlot(std::uint64_t recordOffset, int slot) {
  if (recordOffset + kRecordBytes > bytes_.size()) return;
  Slots(reinterpret_cast<MetalEffect*>(bytes_.data() + recordOffset))[slot] = 0.0f;
}

bool AppendOutputRecords(const CompositeRequest& request, EffectRecordWriter& writer, OutputRecords* records) {
  *records = OutputRecords{};
  EffectRecordWriter::OutputRecord written;
  if (request.toneMapEnabled) {
    CompositeEffect toneMap;
    toneMap.kind = effect_kind::kToneMapping;
    toneMap.parameters[0] = request.toneMapExposure;
    toneMap.parameters[1] = request.toneMapHighlightSaturation;
    toneMap.parameters[2] = request.toneMapKnee;
    toneMap.parameters[3] = static_cast<float>(request.toneMapMethod);
    if (!writer.AppendOutputRecord(toneMap, effect_kind::kToneMapping, &written)) return false;
    records->toneMap = true;
    records->toneMapOffset = written.offset;
  }
  if (request.outputLookEnabled) {
    if (!writer.AppendOutputRecord(request.outputLook, effect_kind::kLook, &written)) return false;
    records->look = true;
    records->lookOffset = written.offset;
    records->lookNeedsPyramid = written.needsLookPyramid;
  }
  if (request.sdrConformEnabled) {
    CompositeEffect conform;
    conform.kind = effect_kind::kSdrConform;
    conform.parameters[0] = request.sdrConformBrightness;
    conform.parameters[1] = request.sdrConformContrast;
    conform.parameters[2] = request.sdrConformSoftKnee;
    if (!writer.AppendOutputRecord(conform, effect_kind::kSdrConform, &written)) return false;
    records->sdrConform = true;
    records->sdrConformOffset = written.offset;
  }
  return true;
}

}  // namespace rmt::gfx
