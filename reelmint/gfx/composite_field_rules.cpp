// The compositor's reading rules for request fields.

#include "reelmint/gfx/composite_field_rules.h"

#include <cmath>

namespace rmt::gfx {

std::int32_t RoundClamped(float value, std::int32_t low, std::int32_t high) {
  if (std::isnan(value)) return low;
  // Compare before converting: a float beyond the int range must not be cast.
  const float rounded = std::round(value);
  if (rounded <= static_cast<float>(low)) return low;
  if (rounded >= static_cast<float>(high)) return high;
  return static_cast<std::int32_t>(rounded);
}

float Clamped(float value, float low, float high) {
  if (!(value > low)) return low;  // NaN too
  return value < high ? value : high;
}

std::uint32_t TransferCode(CompositeTransfer transfer) {
  const auto code = static_cast<std::int32_t>(transfer);
  return code >= 1 && code <= 5 ? static_cast<std::uint32_t>(code) : 0u;
}

std::uint32_t PrimariesCode(CompositePrimaries primaries) {
  const auto code = static_cast<std::int32_t>(primaries);
  return code >= 1 && code <= 3 ? static_cast<std::uint32_t>(code) : 0u;
}

bool BlendsInGamma(CompositeBlendSpace space) { return static_cast<std::int32_t>(space) == 1; }

std::int32_t OutputDepth(std::int32_t requestedBits) {
  if (requestedBits < 10) return 8;
  if (requestedBits < 16) return 10;
  return 16;
}

std::int32_t LayerResampling(const CompositeLayer& layer) {
  return layer.resampling == 1 || layer.resampling == 2 ? layer.resampling : 0;
}

float RevealProgress(const CompositeLayer& layer) {
  const auto mode = layer.revealMode;
  if (mode == CompositeRevealMode::kKineticOutgoing || mode == CompositeRevealMode::kKineticIncoming) {
    return std::isnan(layer.revealProgress) ? 0.0f : layer.revealProgress;
  }
  return Clamped(layer.revealProgress, 0.0f, 1.0f);
}

float ScaleMagnitude(float scale) {
  const float magnitude = std::fabs(scale);
  return magnitude >= 0.0001f ? magnitude : 0.0001f;  // NaN reads as the floor
}

float LayerOpacity(const CompositeLayer& layer) { return Clamped(layer.opacity, 0.0f, 1.0f); }

float CropFraction(float crop) { return Clamped(crop, 0.0f, 1.0f); }

std::int32_t TemporalSampleCount(const CompositeLayer& layer) {
  if (layer.temporalSampleCount <= 0) return 0;
  return layer.temporalSampleCount < CompositeLayer::kMaxTemporalSamples ? layer.temporalSampleCount
                                                                          : CompositeLayer::kMaxTemporalSamples;
}

bool TemporalSampleUsable(const CompositeLayer& layer, std::int32_t index, std::int32_t textureWidth,
                          std::int32_t textureHeight) {
  if (index < 0 || index >= TemporalSampleCount(layer)) return false;
  return layer.temporalSamples[static_cast<std::size_t>(index)].texture != nullptr &&
         textureWidth == layer.sourceWidth && textureHeight == layer.sourceHeight;
}

std::int32_t GeneratedPlateCount(const CompositeLayer& layer) {
  if (layer.generatedPlateCount <= 0) return 0;
  return layer.generatedPlateCount < CompositeLayer::kMaxGeneratedPlates ? layer.generatedPlateCount
                                                                          : CompositeLayer::kMaxGeneratedPlates;
}

bool SolidCoversOutput(const CompositeLayer& layer) {
  return layer.solid && (layer.sourceWidth < 1 || layer.sourceHeight < 1);
}

std::int32_t OverlayVariant(const CompositeEffect& effect) { return RoundClamped(effect.parameters[0], 0, 23); }

bool EffectNeedsFilmTexture(const CompositeEffect& effect) {
  if (effect.kind == effect_kind::kTape) return true;
  if (effect.kind != effect_kind::kOverlay) return false;
  if (!std::isfinite(effect.parameters[0])) return true;
  const std::int32_t variant = OverlayVariant(effect);
  return variant == 0 || variant == 4;
}

std::int32_t ParticleCount(const CompositeEffect& effect) {
  if (effect.particleCount <= 0) return 0;
  return effect.particleCount < 4000 ? effect.particleCount : 4000;
}

std::int32_t NonNegative(std::int32_t value) { return value < 0 ? 0 : value; }

bool ParticleBlendIsAdditive(std::int32_t blend) { return blend == 2 || blend == 6 || blend == 12; }

std::int32_t BackdropPlateResolution(const CompositeEffect& effect) {
  return RoundClamped(effect.parameters[11], 0, 3);
}

std::int32_t BackdropStyle(const CompositeEffect& effect) { return RoundClamped(effect.parameters[0], 0, 82); }

bool BackdropStartsSegment(const CompositeEffect& effect) {
  const float style = effect.parameters[0];
  return style >= 37.0f && style <= 82.0f;
}

bool BackdropIsLineArtOverlay(const CompositeEffect& effect) {
  const float style = effect.parameters[0];
  if (!(style >= 0.0f && style < 83.0f)) return false;
  const auto truncated = static_cast<std::int32_t>(style);
  return truncated >= 24 && truncated <= 29;
}

bool BackdropIsHeld(const CompositeEffect& effect) { return effect.parameters[95] >= 0.5f; }

}  // namespace rmt::gfx
