// The layer kernels: "compositeLayerWithEffects", "compositeLayerBackdropOnly"
// and "compositeLayerBackdropOnlyPresenting" place a layer, run its last
// effect segment and composite it over the previous working surface;
// "compositeSimplePlate" composites a plain layer in place over its box;
// "effectSegmentPass" runs one segment in the layer's own pixel space.

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "shaders/compositor/kernel_entries.h"
#include "shaders/compositor/layer_placement.h"
#include "shaders/compositor/effect_walk.h"
#include "shaders/compositor/layer_read.h"
#include "shaders/compositor/texel_io.h"

namespace shaders::compositor::detail {
namespace {

const KernelTexture* Bound(const KernelArguments& arguments, std::size_t index) {
  const KernelTexture& t = arguments.textures[index];
  return Usable(t) ? &t : nullptr;
}

KernelTexture View(const KernelArguments& arguments, std::size_t index) {
  const KernelTexture& t = arguments.textures[index];
  return Usable(t) ? t : KernelTexture{};
}

// The walk's view of a kernel's bindings: the source pair from `sourceSlot`,
// the stamp, four particle plates, the held plate and seven pyramid levels
// from `stampSlot`, and the records at buffer 1, limited to what it holds.
EffectWalkInputs WalkInputs(const KernelArguments& arguments, std::size_t sourceSlot, std::size_t stampSlot,
                            std::size_t filmSlot, MathMode mode) {
  EffectWalkInputs in;
  in.constants = KernelConstants<LayerConstants>(arguments, 0);
  in.mode = mode;
  EffectWalkTextures& t = in.textures;
  t.source = View(arguments, sourceSlot);
  t.adjacent = View(arguments, sourceSlot + 1);
  t.stamp = View(arguments, stampSlot);
  for (std::size_t i = 0; i < t.particlePlates.size(); ++i) t.particlePlates[i] = View(arguments, stampSlot + 1 + i);
  t.heldBackdrop = View(arguments, stampSlot + 5);
  for (std::size_t i = 0; i < t.pyramid.size(); ++i) t.pyramid[i] = View(arguments, stampSlot + 6 + i);
  t.film = View(arguments, filmSlot);
  const KernelBuffer& buffer = arguments.buffers[1];
  const std::size_t available = buffer.bytes != nullptr ? buffer.length / sizeof(MetalEffect) : 0;
  in.effects = available != 0 ? static_cast<const MetalEffect*>(buffer.bytes) : nullptr;
  const std::uint32_t wanted = in.constants->effectCount;
  in.recordCount = wanted < available ? wanted : static_cast<std::uint32_t>(available);
  return in;
}

// The grid clipped to the constants' size and to the written texture.
KernelTile Clip(const KernelTile& tile, std::uint32_t width, std::uint32_t height, const KernelTexture& written) {
  KernelTile t = tile;
  const std::uint32_t w = width < written.width ? width : written.width;
  const std::uint32_t h = height < written.height ? height : written.height;
  if (t.x1 > w) t.x1 = w;
  if (t.y1 > h) t.y1 = h;
  return t;
}

Float4 Load(const KernelTexture& t, std::uint32_t x, std::uint32_t y) {
  float v[4];
  LoadTexel(t, x, y, v);
  return {v[0], v[1], v[2], v[3]};
}

void Store(const KernelTexture& t, std::uint32_t x, std::uint32_t y, Float4 value) {
  const float v[4] = {value.r, value.g, value.b, value.a};
  StoreTexel(t, x, y, v);
}

// ---- Layer kernel ----------------------------------------------------------

constexpr std::size_t kPrevious = 0, kSource = 1, kOutput = 3, kStamp = 4, kMask = 17, kFilm = 18, kPresented = 19;

template <bool kPresenting>
bool ValidateLayer(const KernelArguments& arguments, std::string* error) {
  const LayerConstants* c = KernelConstants<LayerConstants>(arguments, 0);
  if (c == nullptr) {
    *error = "The layer kernel needs its layer constants.";
    return false;
  }
  if (!Usable(arguments.textures[kOutput])) {
    *error = "The layer kernel needs a writable working surface.";
    return false;
  }
  if (c->destinationClear == 0 && !Usable(arguments.textures[kPrevious])) {
    *error = "The layer kernel needs the previous working surface.";
    return false;
  }
  if (c->solidLayer == 0 && !Usable(arguments.textures[kSource])) {
    *error = "The layer kernel needs a source picture.";
    return false;
  }
  if (c->sourceSize[0] == 0 || c->sourceSize[1] == 0 || c->outputSize[0] == 0 || c->outputSize[1] == 0) {
    *error = "The layer kernel needs non-empty sizes.";
    return false;
  }
  if constexpr (kPresenting) {
    if (!Usable(arguments.textures[kPresented]) || KernelConstants<PresentConstants>(arguments, 2) == nullptr) {
      *error = "The presenting layer kernel needs the output surface and its present constants.";
      return false;
    }
  }
  return true;
}

Float4 MaskedWalk(const EffectWalkInputs& in, const KernelTexture* mask, Float2 position, bool backdropOnly) {
  Float4 sample = backdropOnly ? ApplyLayerEffectsBackdropOnly(in, position) : ApplyLayerEffects(in, position);
  if (in.constants->alphaMaskEnabled != 0 && mask != nullptr) {
    const float coverage = AlphaMaskCoverage(*mask, position);
    sample = {sample.r * coverage, sample.g * coverage, sample.b * coverage, sample.a * coverage};
  }
  return sample;
}

// One output pixel of the layer kernel; false where the destination stays.
template <MathMode M, bool kBackdropOnly>
bool ShadeLayerPixel(const EffectWalkInputs& in, const KernelTexture* mask, const BlendColorOps& ops,
                     Float4 bandColor, std::uint32_t x, std::uint32_t y, Float4 destination, Float4* out) {
  const LayerConstants& c = *in.constants;
  const Float2 outputSize{static_cast<float>(c.outputSize[0]), static_cast<float>(c.outputSize[1])};
  const Float2 uv{(static_cast<float>(x) + 0.5f) / outputSize.x, (static_cast<float>(y) + 0.5f) / outputSize.y};
  const RevealResult reveal = EvaluateReveal(c.revealMode, c.revealProgress, uv, outputSize);
  if (!reveal.shown) return false;
  const Projection projection =
      ProjectTransition(c.revealMode, c.revealProgress, uv,
                        {c.revealParams[0], c.revealParams[1], c.revealParams[2], c.revealParams[3]},
                        c.revealVariant);
  if (!projection.visible) return false;

  LayerPixelInput pixel;
  pixel.destination = destination;
  if (c.solidLayer == 1) {
    pixel.sample = MaskedWalk(in, mask, uv, kBackdropOnly);
  } else {
    const LayerPlacement placement = PlaceLayerPoint(c, projection.position);
    const Float2 step = LayerSourceStep(c, projection.smear);
    const bool smearing = step.x * step.x + step.y * step.y > 0.000000001f;
    const Float4 background{c.background[0], c.background[1], c.background[2], c.background[3]};
    pixel.pictureCoverage = placement.border.picture;
    if (!smearing && !placement.inside) {
      pixel.pictureCoverage = 0.0f;
      const bool borderVisible = c.borderEnabled != 0 && (placement.border.band > 0.0f || placement.border.shadow > 0.0f);
      if (!(background.a > 0.0f) && !borderVisible) return false;
      if (background.a > 0.0f) pixel.pictureCoverage = 1.0f;
      pixel.sample = background;
    } else if (!smearing) {
      pixel.sample = MaskedWalk(in, mask, placement.sourcePosition, kBackdropOnly);
    } else {
      // The unwrapped position the placement started from.
      Float2 local = placement.local;
      if (c.borderEnabled != 0) local = InsetBorderPoint(LayerBorderSettings(c), LayerPictureRect(c), local);
      const Float2 raw{(local.x * c.inverseScale[0] + c.anchor[0]) / static_cast<float>(c.sourceSize[0]),
                       (local.y * c.inverseScale[1] + c.anchor[1]) / static_cast<float>(c.sourceSize[1])};
      Float4 sum{};
      for (int k = 0; k <= 6; ++k) {
        const float t = static_cast<float>(k) / 6.0f - 0.5f;
        Float2 mapped;
        Float4 tap = background;
        if (LayerSourceInside(c, {raw.x + step.x * t, raw.y + step.y * t}, &mapped)) {
          tap = MaskedWalk(in, mask, mapped, kBackdropOnly);
        }
        sum = {sum.r + tap.r, sum.g + tap.g, sum.b + tap.b, sum.a + tap.a};
      }
      pixel.sample = {sum.r / 7.0f, sum.g / 7.0f, sum.b / 7.0f, sum.a / 7.0f};
    }
    pixel.borderEnabled = c.borderEnabled != 0;
    pixel.borderShadowInside = c.borderShadowInside != 0;
    pixel.border = placement.border;
  }
  pixel.bandColor = bandColor;
  pixel.opacity = c.opacity;
  pixel.glow = reveal.glow;
  if (reveal.glow > 0.0f && c.revealMode >= kRevealCreativeFirst && c.revealMode <= kRevealCreativeLast) {
    pixel.glowHue = CreativeGlowColor(c.revealMode - kRevealCreativeFirst, c.revealProgress);
  }
  pixel.shade = projection.shade;
  pixel.blendMode = c.blendMode;
  pixel.blendInGamma = c.blendInGamma != 0;
  pixel.outputTransfer = c.outputTransfer;
  return CompositeLayerPixel(pixel, ops, out);
}

template <MathMode M, bool kBackdropOnly, bool kPresenting>
void RunLayer(const KernelArguments& arguments, const KernelTile& whole) {
  const EffectWalkInputs in = WalkInputs(arguments, kSource, kStamp, kFilm, M);
  const LayerConstants& c = *in.constants;
  const KernelTexture& output = arguments.textures[kOutput];
  const KernelTexture* previous = Bound(arguments, kPrevious);
  const KernelTexture* mask = Bound(arguments, kMask);
  KernelTile tile = Clip(whole, c.outputSize[0], c.outputSize[1], output);
  const PresentConstants* present = nullptr;
  const KernelTexture* presented = nullptr;
  if constexpr (kPresenting) {
    present = KernelConstants<PresentConstants>(arguments, 2);
    presented = &arguments.textures[kPresented];
    tile = Clip(tile, presented->width, presented->height, *presented);
  }
  const BlendColorOps ops = LayerBlendOps(M);
  const Float4 bandColor = LayerBandColor(c, M);
  const bool samePrevious = previous != nullptr && previous->width == c.outputSize[0] &&
                            previous->height == c.outputSize[1];
  for (std::uint32_t y = tile.y0; y < tile.y1; ++y) {
    for (std::uint32_t x = tile.x0; x < tile.x1; ++x) {
      Float4 prior{};
      if (c.destinationClear == 0 && previous != nullptr) {
        if (samePrevious) {
          prior = Load(*previous, x, y);
        } else if (x < previous->width && y < previous->height) {
          prior = Load(*previous, x, y);  // sampled with clamp to zero
        }
      }
      const Float4 destination = LayerDestination(c, prior);
      Float4 result;
      if (!ShadeLayerPixel<M, kBackdropOnly>(in, mask, ops, bandColor, x, y, destination, &result)) {
        result = destination;
      }
      Store(output, x, y, result);
      if constexpr (kPresenting) {
        // Present what was stored: half precision, back to full.
        float stored[4];
        LoadTexel(output, x, y, stored);
        float encoded[4];
        PresentPixel<M>(stored, static_cast<float>(x), static_cast<float>(y), *present, encoded);
        StoreTexel(*presented, x, y, encoded);
      }
    }
  }
}

// ---- Simple plate ----------------------------------------------------------

bool ValidateSimplePlate(const KernelArguments& arguments, std::string* error) {
  const LayerConstants* c = KernelConstants<LayerConstants>(arguments, 0);
  if (c == nullptr || arguments.buffers[1].bytes == nullptr || arguments.buffers[1].length < 8) {
    *error = "compositeSimplePlate needs its layer constants and origin.";
    return false;
  }
  if (!Usable(arguments.textures[0]) || !Usable(arguments.textures[1])) {
    *error = "compositeSimplePlate needs a destination and a source picture.";
    return false;
  }
  if (c->sourceSize[0] == 0 || c->sourceSize[1] == 0 || c->outputSize[0] == 0 || c->outputSize[1] == 0) {
    *error = "compositeSimplePlate needs non-empty sizes.";
    return false;
  }
  return true;
}

template <MathMode M>
void RunSimplePlate(const KernelArguments& arguments, const KernelTile& tile) {
  const LayerConstants& c = *KernelConstants<LayerConstants>(arguments, 0);
  std::uint32_t origin[2];
  std::memcpy(origin, arguments.buffers[1].bytes, sizeof origin);
  const KernelTexture& destination = arguments.textures[0];
  LayerSource in;
  in.constants = &c;
  in.source = arguments.textures[1];
  in.adjacent = View(arguments, 2);
  in.mode = M;
  const std::uint32_t width = c.outputSize[0] < destination.width ? c.outputSize[0] : destination.width;
  const std::uint32_t height = c.outputSize[1] < destination.height ? c.outputSize[1] : destination.height;
  const float outW = static_cast<float>(c.outputSize[0]), outH = static_cast<float>(c.outputSize[1]);
  for (std::uint32_t gy = tile.y0; gy < tile.y1; ++gy) {
    const std::uint64_t y = std::uint64_t{origin[1]} + gy;
    if (y >= height) break;
    for (std::uint32_t gx = tile.x0; gx < tile.x1; ++gx) {
      const std::uint64_t x = std::uint64_t{origin[0]} + gx;
      if (x >= width) break;
      const LayerPlacement placement = PlaceLayerPoint(
          c, {(static_cast<float>(x) + 0.5f) / outW, (static_cast<float>(y) + 0.5f) / outH});
      if (!placement.inside) continue;
      const Float4 read = ReadLayerLinear(in, placement.sourcePosition, true);
      const auto px = static_cast<std::uint32_t>(x), py = static_cast<std::uint32_t>(y);
      Float4 previous = Load(destination, px, py);
      if (CompositeSimplePlatePixel(read, c.opacity, &previous)) Store(destination, px, py, previous);
    }
  }
}

// ---- Effect segment pass ---------------------------------------------------

bool ValidateSegment(const KernelArguments& arguments, std::string* error) {
  const LayerConstants* c = KernelConstants<LayerConstants>(arguments, 0);
  if (c == nullptr) {
    *error = "effectSegmentPass needs its layer constants.";
    return false;
  }
  if (!Usable(arguments.textures[2])) {
    *error = "effectSegmentPass needs a writable output.";
    return false;
  }
  if (c->solidLayer == 0 && !Usable(arguments.textures[0])) {
    *error = "effectSegmentPass needs a source picture.";
    return false;
  }
  if (c->sourceSize[0] == 0 || c->sourceSize[1] == 0 || c->outputSize[0] == 0 || c->outputSize[1] == 0) {
    *error = "effectSegmentPass needs non-empty sizes.";
    return false;
  }
  return true;
}

template <MathMode M>
void RunSegment(const KernelArguments& arguments, const KernelTile& whole) {
  const EffectWalkInputs in = WalkInputs(arguments, 0, 3, 16, M);
  const LayerConstants& c = *in.constants;
  const KernelTexture& output = arguments.textures[2];
  const KernelTile tile = Clip(whole, c.outputSize[0], c.outputSize[1], output);
  const float w = static_cast<float>(c.outputSize[0]), h = static_cast<float>(c.outputSize[1]);
  Float2 uv[kEffectWalkSpan];
  Float4 out[kEffectWalkSpan];
  for (std::uint32_t y = tile.y0; y < tile.y1; ++y) {
    for (std::uint32_t x0 = tile.x0; x0 < tile.x1; x0 += kEffectWalkSpan) {
      const std::uint32_t count = std::min(kEffectWalkSpan, tile.x1 - x0);
      for (std::uint32_t i = 0; i < count; ++i) {
        uv[i] = {(static_cast<float>(x0 + i) + 0.5f) / w, (static_cast<float>(y) + 0.5f) / h};
      }
      ApplyLayerEffectsSpan(in, false, uv, count, out);
      for (std::uint32_t i = 0; i < count; ++i) Store(output, x0 + i, y, out[i]);
    }
  }
}

}  // namespace

const KernelEntry& LayerKernelEntry(LayerKernel kernel, MathMode mode) {
  using F = MathMode;
  static const KernelEntry entries[2][3] = {
      {
          {"compositeLayerWithEffects", &ValidateLayer<false>, &RunLayer<F::kFast, false, false>},
          {"compositeLayerBackdropOnly", &ValidateLayer<false>, &RunLayer<F::kFast, true, false>},
          {"compositeLayerBackdropOnlyPresenting", &ValidateLayer<true>, &RunLayer<F::kFast, true, true>},
      },
      {
          {"compositeLayerWithEffects", &ValidateLayer<false>, &RunLayer<F::kPrecise, false, false>},
          {"compositeLayerBackdropOnly", &ValidateLayer<false>, &RunLayer<F::kPrecise, true, false>},
          {"compositeLayerBackdropOnlyPresenting", &ValidateLayer<true>, &RunLayer<F::kPrecise, true, true>},
      },
  };
  return entries[mode == MathMode::kPrecise ? 1 : 0][static_cast<int>(kernel)];
}

const KernelEntry& SimplePlateEntry(MathMode mode) {
  static const KernelEntry fast{"compositeSimplePlate", &ValidateSimplePlate, &RunSimplePlate<MathMode::kFast>};
  static const KernelEntry precise{"compositeSimplePlate", &ValidateSimplePlate,
                                   &RunSimplePlate<MathMode::kPrecise>};
  return mode == MathMode::kPrecise ? precise : fast;
}

const KernelEntry& EffectSegmentEntry(MathMode mode) {
  static const KernelEntry fast{"effectSegmentPass", &ValidateSegment, &RunSegment<MathMode::kFast>};
  static const KernelEntry precise{"effectSegmentPass", &ValidateSegment, &RunSegment<MathMode::kPrecise>};
  return mode == MathMode::kPrecise ? precise : fast;
}

}  // namespace shaders::compositor::detail
