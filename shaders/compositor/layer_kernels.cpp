// The layer kernels: "compositeLayerWithEffects", "compositeLayerBackdropOnly"
// and "compositeLayerBackdropOnlyPresenting" place a layer, run its last
// effect segment and composite it over the previous working surface;
// "compositeSimplePlate" composites a plain layer in place over its box;
// "effectSegmentPass" runs one segment in the layer's own pixel space.

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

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

// How the first half of a layer pixel ended.
enum class PixelStep {
  kKeep,      // the destination stays
  kReady,     // the sample is known
  kNeedsWalk  // the sample is the masked walk at `walkAt`
};

// The layer pixel up to its sample: reveal, projection, placement, and the
// sample itself unless it is one walk at a point (left for the span walk).
template <MathMode M, bool kBackdropOnly>
PixelStep PrepareLayerPixel(const EffectWalkInputs& in, const KernelTexture* mask, Float4 bandColor,
                            LayerPlacer* placer, Float2 stillStep, std::uint32_t x, std::uint32_t y,
                            Float4 destination, LayerPixelInput* pixelOut, Float2* walkAt) {
  const LayerConstants& c = *in.constants;
  const Float2 outputSize{static_cast<float>(c.outputSize[0]), static_cast<float>(c.outputSize[1])};
  const Float2 uv{(static_cast<float>(x) + 0.5f) / outputSize.x, (static_cast<float>(y) + 0.5f) / outputSize.y};
  // Without a reveal every pixel shows, and only the 3D-like modes project
  // (the others read at uv itself, unshaded, without smear).
  RevealResult reveal;
  if (c.revealMode != kRevealNone) {
    reveal = EvaluateReveal(c.revealMode, c.revealProgress, uv, outputSize);
    if (!reveal.shown) return PixelStep::kKeep;
  }
  Projection projection;
  projection.position = uv;
  if (c.revealMode >= kRevealBoxOut && c.revealMode <= kRevealKineticIn) {
    projection = ProjectTransition(c.revealMode, c.revealProgress, uv,
                                   {c.revealParams[0], c.revealParams[1], c.revealParams[2], c.revealParams[3]},
                                   c.revealVariant);
    if (!projection.visible) return PixelStep::kKeep;
  }

  LayerPixelInput& pixel = *pixelOut;
  pixel = LayerPixelInput{};
  pixel.destination = destination;
  PixelStep step = PixelStep::kReady;
  if (c.solidLayer == 1) {
    *walkAt = uv;
    step = PixelStep::kNeedsWalk;
  } else {
    const LayerPlacement placement = placer->Place(projection.position);
    const bool moving = c.revealMode == kRevealKineticOut || c.revealMode == kRevealKineticIn;
    const Float2 sourceStep = moving ? LayerSourceStep(c, projection.smear) : stillStep;
    const bool smearing = sourceStep.x * sourceStep.x + sourceStep.y * sourceStep.y > 0.000000001f;
    const Float4 background{c.background[0], c.background[1], c.background[2], c.background[3]};
    pixel.pictureCoverage = placement.border.picture;
    if (!smearing && !placement.inside) {
      pixel.pictureCoverage = 0.0f;
      const bool borderVisible = c.borderEnabled != 0 && (placement.border.band > 0.0f || placement.border.shadow > 0.0f);
      if (!(background.a > 0.0f) && !borderVisible) return PixelStep::kKeep;
      if (background.a > 0.0f) pixel.pictureCoverage = 1.0f;
      pixel.sample = background;
    } else if (!smearing) {
      *walkAt = placement.sourcePosition;
      step = PixelStep::kNeedsWalk;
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
        if (LayerSourceInside(c, {raw.x + sourceStep.x * t, raw.y + sourceStep.y * t}, &mapped)) {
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
  return step;
}

// True when the effect walk of a layer is its picture read alone: no
// geometry record moves the read, and nothing the walk runs (for a
// backdrop-only walk, no Backdrop) changes the read value.
bool WalkIsPlainRead(const EffectWalkInputs& in, bool backdropOnly) {
  const std::uint32_t records =
      in.effects == nullptr ? 0 : (in.constants->effectCount < in.recordCount ? in.constants->effectCount : in.recordCount);
  for (std::uint32_t r = 0; r < records; ++r) {
    const std::uint32_t kind = in.effects[r].header[0];
    if (kind == kEffectTransform) return false;
    if (backdropOnly ? kind == kEffectBackdrop : kind != kEffectGaussianBlur) return false;
  }
  return true;
}

// The layer kernel over a span of one row: destinations loaded as a run,
// every pixel placed, the walk run once over the points that need it, then
// each pixel composited and the run stored (and presented).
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
  const Float4 bandColor = LayerBandColor(c, M);
  LayerPlacer placer(c);
  // The source step of a pixel without smear, the same for every pixel.
  const Float2 stillStep = LayerSourceStep(c, {});
  const bool readsPrevious = c.destinationClear == 0 && previous != nullptr;
  const bool samePrevious = previous != nullptr && previous->width == c.outputSize[0] &&
                            previous->height == c.outputSize[1];
  const bool masked = c.alphaMaskEnabled != 0 && mask != nullptr;
  constexpr std::uint32_t kSpan = kEffectWalkSpan;
  float rows[4 * kSpan];
  LayerPixelInput pixels[kSpan];
  PixelStep steps[kSpan];
  Float2 walkAt[kSpan];
  Float2 points[kSpan];
  Float4 samples[kSpan];
  Float4 results[kSpan];
  bool keep[kSpan];
  // Unrotated, without reveal, Border, UV transform, smear or effects, a
  // pixel's source column depends on its column alone and its source row on
  // its row alone (up to the sign of a zero, which no read tells apart): the
  // placement and the read positions are taken once per column of the tile
  // and once per row, and the picture is read as a grid.
  const LayerSource layer{in.textures.source, in.textures.adjacent, in.constants, in.mode};
  const bool stillSmears = stillStep.x * stillStep.x + stillStep.y * stillStep.y > 0.000000001f;
  const bool grid = c.revealMode == kRevealNone && c.solidLayer == 0 && c.rotationSinCos[0] == 0.0f &&
                    c.borderEnabled == 0 && c.uvEnabled == 0 && !stillSmears && tile.x0 < tile.x1 &&
                    WalkIsPlainRead(in, kBackdropOnly) && LayerReadsAsGrid(layer);
  const Float2 outputSize{static_cast<float>(c.outputSize[0]), static_cast<float>(c.outputSize[1])};
  const bool bicubic = c.sampleKernel == 1;
  std::vector<LayerGridAxis> columnAxes;
  std::vector<float> columnX;        // each column's source x
  std::vector<std::uint8_t> columnIn;  // inside the crop across
  LayerPixelInput base;
  if (grid) {
    const std::uint32_t width = tile.x1 - tile.x0;
    columnAxes.resize(width);
    columnX.resize(width);
    columnIn.resize(width);
    const float firstV = (static_cast<float>(tile.y0) + 0.5f) / outputSize.y;
    for (std::uint32_t i = 0; i < width; ++i) {
      const float u = (static_cast<float>(tile.x0 + i) + 0.5f) / outputSize.x;
      const float x = placer.Place({u, firstV}).sourcePosition.x;
      columnX[i] = x;
      columnIn[i] = x >= c.crop[0] && x <= 1.0f - c.crop[2];
      if (columnIn[i] != 0) columnAxes[i] = PlaceLayerGridAxis(x, layer.source.width, bicubic);
    }
    // What every pixel of the layer shares, as the per-pixel preparation
    // sets it.
    const LayerPlacement centre = placer.Place({(static_cast<float>(tile.x0) + 0.5f) / outputSize.x, firstV});
    base.borderEnabled = false;
    base.borderShadowInside = c.borderShadowInside != 0;
    base.border = centre.border;
    base.bandColor = bandColor;
    base.opacity = c.opacity;
    base.blendMode = c.blendMode;
    base.blendInGamma = c.blendInGamma != 0;
    base.outputTransfer = c.outputTransfer;
  }
  const Float4 background{c.background[0], c.background[1], c.background[2], c.background[3]};
  for (std::uint32_t y = tile.y0; y < tile.y1; ++y) {
    float rowY = 0.0f;
    bool rowIn = false;
    LayerGridAxis rowAxis;
    if (grid) {
      const float v = (static_cast<float>(y) + 0.5f) / outputSize.y;
      rowY = placer.Place({(static_cast<float>(tile.x0) + 0.5f) / outputSize.x, v}).sourcePosition.y;
      rowIn = rowY >= c.crop[1] && rowY <= 1.0f - c.crop[3];
      if (rowIn) rowAxis = PlaceLayerGridAxis(rowY, layer.source.height, bicubic);
    }
    for (std::uint32_t x0 = tile.x0; x0 < tile.x1; x0 += kSpan) {
      const std::uint32_t count = std::min(kSpan, tile.x1 - x0);
      if (readsPrevious && samePrevious) {
        LoadTexelRow(*previous, x0, y, count, rows);
      } else {
        std::fill(rows, rows + 4 * count, 0.0f);
        if (readsPrevious && y < previous->height) {
          // Sampled with clamp to zero.
          const std::uint32_t inside = x0 >= previous->width ? 0 : std::min(count, previous->width - x0);
          LoadTexelRow(*previous, x0, y, inside, rows);
        }
      }
      if (grid) {
        const std::uint32_t column0 = x0 - tile.x0;
        for (std::uint32_t i = 0; i < count; ++i) {
          const Float4 prior{rows[4 * i], rows[4 * i + 1], rows[4 * i + 2], rows[4 * i + 3]};
          pixels[i] = base;
          pixels[i].destination = LayerDestination(c, prior);
          keep[i] = false;
          if (rowIn && columnIn[column0 + i] != 0) continue;
          // Off the picture: the background where it shows, else nothing.
          pixels[i].pictureCoverage = 0.0f;
          if (!(background.a > 0.0f)) {
            keep[i] = true;
          } else {
            pixels[i].pictureCoverage = 1.0f;
            pixels[i].sample = background;
          }
        }
        // Each run of columns on the picture is read as one grid row.
        for (std::uint32_t i = 0; rowIn && i < count;) {
          if (columnIn[column0 + i] == 0) {
            ++i;
            continue;
          }
          std::uint32_t end = i + 1;
          while (end < count && columnIn[column0 + end] != 0) ++end;
          ReadLayerLinearGrid(layer, &columnAxes[column0 + i], end - i, rowAxis, samples + i);
          for (std::uint32_t k = i; k < end; ++k) {
            Float4 sample = samples[k];
            if (masked) {
              const float coverage = AlphaMaskCoverage(*mask, {columnX[column0 + k], rowY});
              sample = {sample.r * coverage, sample.g * coverage, sample.b * coverage, sample.a * coverage};
            }
            pixels[k].sample = sample;
          }
          i = end;
        }
      }
      std::uint32_t walks = 0;
      for (std::uint32_t i = 0; !grid && i < count; ++i) {
        const Float4 prior{rows[4 * i], rows[4 * i + 1], rows[4 * i + 2], rows[4 * i + 3]};
        const Float4 destination = LayerDestination(c, prior);
        pixels[i].destination = destination;
        steps[i] = PrepareLayerPixel<M, kBackdropOnly>(in, mask, bandColor, &placer, stillStep, x0 + i, y,
                                                       destination, &pixels[i], &walkAt[i]);
        if (steps[i] == PixelStep::kNeedsWalk) points[walks++] = walkAt[i];
      }
      if (walks != 0) ApplyLayerEffectsSpan(in, kBackdropOnly, points, walks, samples);
      std::uint32_t next = 0;
      for (std::uint32_t i = 0; !grid && i < count; ++i) {
        keep[i] = steps[i] == PixelStep::kKeep;
        if (steps[i] == PixelStep::kNeedsWalk) {
          Float4 sample = samples[next++];
          if (masked) {
            const float coverage = AlphaMaskCoverage(*mask, walkAt[i]);
            sample = {sample.r * coverage, sample.g * coverage, sample.b * coverage, sample.a * coverage};
          }
          pixels[i].sample = sample;
        }
      }
      CompositeLayerRun(pixels, keep, count, M, results);
      for (std::uint32_t i = 0; i < count; ++i) {
        rows[4 * i] = results[i].r;
        rows[4 * i + 1] = results[i].g;
        rows[4 * i + 2] = results[i].b;
        rows[4 * i + 3] = results[i].a;
      }
      StoreTexelRow(output, x0, y, count, rows);
      if constexpr (kPresenting) {
        // Present what was stored: half precision, back to full.
        LoadTexelRow(output, x0, y, count, rows);
        PresentRow<M>(rows, x0, y, count, *present, rows);
        StoreTexelRow(*presented, x0, y, count, rows);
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
  LayerPlacer placer(c);
  // Per row: the pixels inside the layer are placed, read as one run and
  // composited; only pixels that change are stored.
  constexpr std::uint32_t kSpan = kEffectWalkSpan;
  std::uint32_t columns[kSpan];
  Float2 points[kSpan];
  Float4 reads[kSpan];
  float row[4 * kSpan];
  bool changed[kSpan];
  std::uint32_t offsets[kSpan];
  // Without rotation a pixel's source column depends on its column alone and
  // its source row on its row alone (up to the sign of a zero, which no read
  // tells apart): the placement and the read positions are taken once per
  // column and once per row of the tile.
  if (c.rotationSinCos[0] == 0.0f && c.borderEnabled == 0 && c.uvEnabled == 0 && LayerReadsAsGrid(in) &&
      tile.x1 - tile.x0 <= kSpan && tile.y0 < tile.y1) {
    const std::uint64_t firstY = std::uint64_t{origin[1]} + tile.y0;
    if (firstY >= height) return;
    const float rowV = (static_cast<float>(firstY) + 0.5f) / outH;
    LayerGridAxis axes[kSpan];
    std::uint32_t m = 0;
    float firstU = 0.0f;
    for (std::uint32_t gx = tile.x0; gx < tile.x1; ++gx) {
      const std::uint64_t x = std::uint64_t{origin[0]} + gx;
      if (x >= width) break;
      const float u = (static_cast<float>(x) + 0.5f) / outW;
      if (gx == tile.x0) firstU = u;
      const Float2 source = placer.Place({u, rowV}).sourcePosition;
      if (!(source.x >= c.crop[0] && source.x <= 1.0f - c.crop[2])) continue;
      columns[m] = static_cast<std::uint32_t>(x);
      axes[m++] = PlaceLayerGridAxis(source.x, in.source.width, c.sampleKernel == 1);
    }
    if (m == 0) return;
    const std::uint32_t first = columns[0], run = columns[m - 1] - first + 1;
    for (std::uint32_t k = 0; k < m; ++k) offsets[k] = columns[k] - first;
    for (std::uint32_t gy = tile.y0; gy < tile.y1; ++gy) {
      const std::uint64_t y = std::uint64_t{origin[1]} + gy;
      if (y >= height) break;
      const auto py = static_cast<std::uint32_t>(y);
      const Float2 source = placer.Place({firstU, (static_cast<float>(y) + 0.5f) / outH}).sourcePosition;
      if (!(source.y >= c.crop[1] && source.y <= 1.0f - c.crop[3])) continue;
      ReadLayerLinearGrid(in, axes, m, PlaceLayerGridAxis(source.y, in.source.height, c.sampleKernel == 1), reads);
      LoadTexelRow(destination, first, py, run, row);
      const std::uint32_t written = CompositeSimplePlateRun(reads, c.opacity, offsets, m, row, changed);
      if (written == run) {
        StoreTexelRow(destination, first, py, run, row);
      } else {
        for (std::uint32_t k = 0; k < m; ++k) {
          if (changed[k]) StoreTexel(destination, columns[k], py, row + 4 * (columns[k] - first));
        }
      }
    }
    return;
  }
  for (std::uint32_t gy = tile.y0; gy < tile.y1; ++gy) {
    const std::uint64_t y = std::uint64_t{origin[1]} + gy;
    if (y >= height) break;
    const auto py = static_cast<std::uint32_t>(y);
    for (std::uint32_t gx0 = tile.x0; gx0 < tile.x1; gx0 += kSpan) {
      const std::uint32_t gx1 = std::min(tile.x1, gx0 + kSpan);
      std::uint32_t m = 0;
      for (std::uint32_t gx = gx0; gx < gx1; ++gx) {
        const std::uint64_t x = std::uint64_t{origin[0]} + gx;
        if (x >= width) break;
        const LayerPlacement placement =
            placer.Place({(static_cast<float>(x) + 0.5f) / outW, (static_cast<float>(y) + 0.5f) / outH});
        if (!placement.inside) continue;
        columns[m] = static_cast<std::uint32_t>(x);
        points[m++] = placement.sourcePosition;
      }
      if (m == 0) continue;
      ReadLayerLinearSpan(in, points, m, true, reads);
      // The placed columns lie within one run of the row: loaded at once,
      // and stored at once when every pixel of the run changed.
      const std::uint32_t first = columns[0], run = columns[m - 1] - first + 1;
      LoadTexelRow(destination, first, py, run, row);
      for (std::uint32_t k = 0; k < m; ++k) offsets[k] = columns[k] - first;
      const std::uint32_t written = CompositeSimplePlateRun(reads, c.opacity, offsets, m, row, changed);
      if (written == run) {
        StoreTexelRow(destination, first, py, run, row);
      } else {
        for (std::uint32_t k = 0; k < m; ++k) {
          if (changed[k]) StoreTexel(destination, columns[k], py, row + 4 * (columns[k] - first));
        }
      }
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
  float row[4 * kEffectWalkSpan];
  // Without records (the linear ingest) the walk is the layer read alone,
  // which a byte source answers a row at a time, its columns placed once.
  const bool readOnly = in.effects == nullptr || c.effectCount == 0 || in.recordCount == 0;
  const LayerSource layer{in.textures.source, in.textures.adjacent, in.constants, in.mode};
  for (std::uint32_t x0 = tile.x0; readOnly && x0 < tile.x1; x0 += kEffectWalkSpan) {
    const std::uint32_t count = std::min(kEffectWalkSpan, tile.x1 - x0);
    std::int32_t columns[kEffectWalkSpan];
    if (!PlanLayerRowColumns(layer, x0, count, w, columns)) break;
    for (std::uint32_t y = tile.y0; y < tile.y1; ++y) {
      ReadLayerLinearRow(layer, columns, x0, y, count, w, h, row);
      StoreTexelRow(output, x0, y, count, row);
    }
    if (x0 + count >= tile.x1) return;
  }
  for (std::uint32_t y = tile.y0; y < tile.y1; ++y) {
    for (std::uint32_t x0 = tile.x0; x0 < tile.x1; x0 += kEffectWalkSpan) {
      const std::uint32_t count = std::min(kEffectWalkSpan, tile.x1 - x0);
      for (std::uint32_t i = 0; i < count; ++i) {
        uv[i] = {(static_cast<float>(x0 + i) + 0.5f) / w, (static_cast<float>(y) + 0.5f) / h};
      }
      ApplyLayerEffectsSpan(in, false, uv, count, out);
      for (std::uint32_t i = 0; i < count; ++i) {
        row[4 * i] = out[i].r;
        row[4 * i + 1] = out[i].g;
        row[4 * i + 2] = out[i].b;
        row[4 * i + 3] = out[i].a;
      }
      StoreTexelRow(output, x0, y, count, row);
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
