#pragma once
// How the compositor reads the fields of a composite request: codes outside
// their range, clamps, counts and the effect parameter slots it interprets
// itself. Producers may store anything; every rule here yields a value that
// is safe to index with or to convert (NaN and infinities included).

#include <cstdint>

#include "reelmint/gfx/composite_request.h"

namespace rmt::gfx {

/// Effect kinds the compositor schedules by name.
namespace effect_kind {
inline constexpr std::uint32_t kTransform = 0;
inline constexpr std::uint32_t kGaussianBlur = 1;
inline constexpr std::uint32_t kLumaKey = 4;
inline constexpr std::uint32_t kChromaKey = 5;
inline constexpr std::uint32_t kLook = 8;
inline constexpr std::uint32_t kOverlay = 10;
inline constexpr std::uint32_t kTape = 11;
inline constexpr std::uint32_t kStamp = 12;
inline constexpr std::uint32_t kParticlePlate = 13;
inline constexpr std::uint32_t kBackdrop = 14;
inline constexpr std::uint32_t kParticles = 15;
inline constexpr std::uint32_t kPostProcessingFirst = 17;
inline constexpr std::uint32_t kLensFlare = 29;
inline constexpr std::uint32_t kLightShafts = 30;
inline constexpr std::uint32_t kPostProcessingLast = 46;
inline constexpr std::uint32_t kAperture = 47;
inline constexpr std::uint32_t kSwirlBokeh = 53;
/// Record kinds built from the request's output fields, never stored in an effect.
inline constexpr std::uint32_t kToneMapping = 101;
inline constexpr std::uint32_t kSdrConform = 102;
}  // namespace effect_kind

/// Rounds to nearest (halves away from zero) and saturates into [low, high];
/// NaN gives `low`.
std::int32_t RoundClamped(float value, std::int32_t low, std::int32_t high);
/// Clamps into [low, high]; NaN gives `low`.
float Clamped(float value, float low, float high);

/// The transfer, primaries and blend-space codes as the kernels take them.
std::uint32_t TransferCode(CompositeTransfer transfer);
std::uint32_t PrimariesCode(CompositePrimaries primaries);
bool BlendsInGamma(CompositeBlendSpace space);
/// 8, 10 or 16 bits per channel for a requested output bit depth.
std::int32_t OutputDepth(std::int32_t requestedBits);

/// Layer resampling: 0 auto, 1 smooth, 2 sharp; anything else reads as auto.
std::int32_t LayerResampling(const CompositeLayer& layer);
/// The reveal progress the kernels get: clamped to 0..1 except for the
/// kinetic modes, which pass it through (a NaN reads as 0 in every mode).
float RevealProgress(const CompositeLayer& layer);
/// The magnitude of a scale component, at least 0.0001.
float ScaleMagnitude(float scale);
/// Layer opacity clamped to 0..1; a layer whose result is 0 is skipped.
float LayerOpacity(const CompositeLayer& layer);
/// A crop fraction clamped to 0..1.
float CropFraction(float crop);

/// Temporal samples Slow Shutter may read: the count clamped to 0..16.
std::int32_t TemporalSampleCount(const CompositeLayer& layer);
/// Whether sample `index` (below TemporalSampleCount) is used: present and of
/// exactly the source size.
bool TemporalSampleUsable(const CompositeLayer& layer, std::int32_t index, std::int32_t textureWidth,
                          std::int32_t textureHeight);
/// Generated plates: the count clamped to 0..4.
std::int32_t GeneratedPlateCount(const CompositeLayer& layer);

/// A solid layer with a source size below 1 either way covers the output.
bool SolidCoversOutput(const CompositeLayer& layer);

/// Overlay variant: slot 0 rounded and clamped to 0..23.
std::int32_t OverlayVariant(const CompositeEffect& effect);
/// Whether an Overlay or Tape effect reads the film texture (Overlay
/// variants 0 and 4, and a variant slot that is not finite).
bool EffectNeedsFilmTexture(const CompositeEffect& effect);
/// Particles: the count clamped to 0..4000.
std::int32_t ParticleCount(const CompositeEffect& effect);
/// A particle mode field with negative values read as 0.
std::int32_t NonNegative(std::int32_t value);
/// Whether a particle blend mode draws additively (Screen, Color Dodge, Add).
bool ParticleBlendIsAdditive(std::int32_t blend);
/// Backdrop plate resolution, slot 11 rounded and clamped: 0 automatic,
/// 1 full, 2 half, 3 quarter.
std::int32_t BackdropPlateResolution(const CompositeEffect& effect);
/// Backdrop style, slot 0 rounded and clamped to 0..82.
std::int32_t BackdropStyle(const CompositeEffect& effect);
/// Unrounded style 37..82 inclusive: the Backdrop starts a new segment.
bool BackdropStartsSegment(const CompositeEffect& effect);
/// Truncated style 24..29: drawn with the held-overlay plate kernel.
bool BackdropIsLineArtOverlay(const CompositeEffect& effect);
/// Slot 95 at least 0.5: the plate is drawn once and held.
bool BackdropIsHeld(const CompositeEffect& effect);

}  // namespace rmt::gfx
