// The passes of one layer: particle source, source checks, Slow Shutter,
// layer constants, linear ingest, ordered segments, the last segment's work
// and the placement by the simple plate, general or Aperture route.

#include <algorithm>
#include <cmath>
#include <cstring>

#include "reelmint/gfx/composite_field_rules.h"
#include "reelmint/gfx/composite_frame.h"
#include "reelmint/gfx/compositor_pass_seams.h"
#include "shaders/compositor/color_math.h"
#include "zo/platform/soft_gpu_commands.h"
#include "zo/platform/soft_gpu_resources.h"
#include "zo/ui/graphics_device.h"

namespace rmt::gfx {
namespace {

using shaders::compositor::LayerConstants;

constexpr std::size_t kNoSlot = 99;

float SrgbToLinear(float v) {
  return shaders::compositor::TransferToLinear<shaders::compositor::MathMode::kPrecise>(v, 0);
}

LayerConstants FillLayerConstants(const CompositeFrame& frame, const CompositeLayer& layer,
                                  const EffectSegment& last, bool sourceLinear, bool adjacentPresent) {
  const CompositeRequest& request = frame.request;
  LayerConstants c{};
  const std::int32_t w = layer.sourceWidth, h = layer.sourceHeight;
  c.outputSize[0] = frame.Width();
  c.outputSize[1] = frame.Height();
  c.sourceSize[0] = static_cast<std::uint32_t>(std::max(w, 1));
  c.sourceSize[1] = static_cast<std::uint32_t>(std::max(h, 1));
  c.position[0] = layer.position[0];
  c.position[1] = layer.position[1];
  c.anchor[0] = layer.anchor[0];
  c.anchor[1] = layer.anchor[1];
  c.inverseScale[0] = 1.0f / ScaleMagnitude(layer.scale[0]);
  c.inverseScale[1] = 1.0f / ScaleMagnitude(layer.scale[1]);
  c.rotationSinCos[0] = std::sin(layer.rotation * 0.017453292f);
  c.rotationSinCos[1] = std::cos(layer.rotation * 0.017453292f);
  for (int i = 0; i < 4; ++i) c.crop[i] = CropFraction(layer.crop[static_cast<std::size_t>(i)]);
  c.opacity = LayerOpacity(layer);
  c.blendMode = static_cast<std::uint32_t>(layer.blendMode);
  c.revealMode = static_cast<std::uint32_t>(layer.revealMode);
  c.revealProgress = RevealProgress(layer);
  c.solidLayer = !layer.solid ? 0 : (w < 1 || h < 1 ? 1 : 2);
  for (int i = 0; i < 4; ++i) c.solidColor[i] = layer.solidColor[static_cast<std::size_t>(i)];
  c.sourcePremultiplied = sourceLinear ? 1 : (layer.sourcePremultiplied ? 1 : 0);
  c.sourceTransfer = sourceLinear ? 3 : TransferCode(layer.sourceTransfer);
  c.sourcePrimaries = PrimariesCode(layer.sourcePrimaries);
  c.outputTransfer = TransferCode(request.outputTransfer);
  c.outputPrimaries = PrimariesCode(request.outputPrimaries);
  c.blendInGamma = BlendsInGamma(request.blendSpace) ? 1 : 0;
  c.frameBlend = layer.frameBlendWeight > 0.0f && adjacentPresent ? 1 : 0;
  c.frameBlendWeight = layer.frameBlendWeight;
  c.effectCount = static_cast<std::uint32_t>(last.recordCount);
  c.ignoreSourceAlpha = layer.ignoreSourceAlpha ? 1 : 0;
  c.sourceFieldOrder = layer.sourceFieldOrder;
  const std::int32_t base = request.highQualityScaling ? 2 : 1;
  switch (LayerResampling(layer)) {
    case 2: c.sampleKernel = 3; break;
    case 1: c.sampleKernel = static_cast<std::uint32_t>(base); break;
    default: {
      const float sx = ScaleMagnitude(layer.scale[0]), sy = ScaleMagnitude(layer.scale[1]);
      const bool plain = std::min(sx, sy) >= 0.85f && std::max(sx, sy) <= 1.15f;
      c.sampleKernel = plain ? 0 : static_cast<std::uint32_t>(base);
    }
  }
  const float backgroundOpacity = Clamped(layer.backgroundOpacity, 0.0f, 1.0f);
  for (int i = 0; i < 3; ++i) c.background[i] = SrgbToLinear(layer.background[static_cast<std::size_t>(i)]) * backgroundOpacity;
  c.background[3] = backgroundOpacity;
  c.revealParams[0] = layer.revealAmount;
  c.revealParams[1] = layer.revealDirection;
  c.revealParams[3] = Clamped(layer.revealMotionBlur, 0.0f, 1.0f);
  c.revealVariant = static_cast<std::uint32_t>(std::max(layer.revealVariant, 0));
  c.uvEnabled = layer.uvEnabled ? 1 : 0;
  c.uvWrap = static_cast<std::uint32_t>(layer.uvWrap);
  c.alphaMaskEnabled = layer.alphaMask != nullptr ? 1 : 0;
  c.uvOffsetTile[0] = layer.uvOffset[0];
  c.uvOffsetTile[1] = layer.uvOffset[1];
  c.uvOffsetTile[2] = layer.uvTile[0];
  c.uvOffsetTile[3] = layer.uvTile[1];
  c.uvRotationSinCos[0] = std::sin(layer.uvRotation * 0.017453292f);
  c.uvRotationSinCos[1] = std::cos(layer.uvRotation * 0.017453292f);
  const float aspectW = static_cast<float>(std::max(w, 1)) * std::fabs(layer.scale[0]);
  const float aspectH = static_cast<float>(std::max(h, 1)) * std::fabs(layer.scale[1]);
  c.uvAspect = aspectW > 0.0001f && aspectH > 0.0001f ? aspectW / aspectH : 1.0f;
  if (layer.borderEnabled) {
    c.borderEnabled = 1;
    c.borderInset = layer.borderInset ? 1 : 0;
    c.borderShadowInside = layer.borderShadowInside ? 1 : 0;
    c.borderThickness = std::max(layer.borderThickness, 0.0f);
    c.borderRadius = std::max(layer.borderRadius, 0.0f);
    c.borderFeather = std::max(layer.borderFeather, 0.0f);
    c.borderOffset = layer.borderOffset;
    c.borderOpacity = Clamped(layer.borderOpacity, 0.0f, 1.0f);
    c.borderColorR = layer.borderColor[0];
    c.borderColorG = layer.borderColor[1];
    c.borderColorB = layer.borderColor[2];
    c.borderShadowBlur = std::max(layer.borderShadowBlur, 0.0f);
    c.borderShadowSpread = layer.borderShadowSpread;
    c.borderShadowOpacity = Clamped(layer.borderShadowOpacity, 0.0f, 1.0f);
    const float d = std::max(layer.borderShadowDistance, 0.0f);
    const float angle = (layer.borderShadowAngle - layer.rotation) * 0.017453292f;
    c.borderShadowOffsetX = d * std::cos(angle);
    c.borderShadowOffsetY = d * std::sin(angle);
  }
  return c;
}

// Binds the four particle plates from `first` on: the particle render first
// when the segment has Particles, then the generated plates that exist.
void BindParticlePlates(const CompositeFrame& frame, const CompositeLayer& layer, const EffectSegment& segment,
                        std::size_t first, ComputePass* pass) {
  const std::int32_t generated = GeneratedPlateCount(layer);
  std::size_t slot = first;
  if (segment.hasParticles) pass->textures[slot++] = frame.slot->scratch;
  for (std::int32_t plate = 0; slot < first + 4; ++plate, ++slot) {
    if (plate < generated) {
      pass->textures[slot] = RetainTexture(layer.generatedPlates[static_cast<std::size_t>(plate)].texture);
    }
  }
}

void BindLevels(const CompositorSlot::EffectSurfaces* set, std::size_t first, ComputePass* pass) {
  if (set == nullptr) return;
  for (std::size_t i = 0; i < set->levels.size(); ++i) pass->textures[first + i] = set->levels[i];
}

GpuTexture FilmTexture(const CompositeFrame& frame) {
  return frame.impl.filmTexture != nullptr ? RetainTexture(frame.impl.filmTexture->NativeTexture()) : nullptr;
}

// Draws a segment's Backdrop plate when this frame must.
bool DrawPlate(CompositeFrame& frame, const EffectSegment& segment) {
  if (!segment.drawPlate) return true;
  ComputePass pass;
  pass.pipeline = frame.impl.PlatePipelineState(segment.heldOverlayStyle);
  if (pass.pipeline == nullptr) return false;
  pass.textures[0] = segment.plateTexture;
  pass.buffers[0] = {frame.slot->effectBuffer, segment.plateRecordOffset, nullptr, 0};
  pass.buffers[1] = {nullptr, 0, segment.plateSize.data(), sizeof segment.plateSize};
  pass.width = segment.plateSize[0];
  pass.height = segment.plateSize[1];
  if (!EncodeComputePass(*frame.commandBuffer, pass)) return false;
  if (segment.heldEntry != nullptr) {
    segment.heldEntry->ready->store(true, std::memory_order_release);
    frame.heldDrawn.push_back(segment.heldEntry->ready);
  }
  return true;
}

bool SlowShutter(CompositeFrame& frame, const CompositeLayer& layer, GpuTexture* source, bool* sourceLinear) {
  const std::int32_t w = layer.sourceWidth, h = layer.sourceHeight;
  std::vector<GpuTexture> samples;
  for (std::int32_t i = 0; i < TemporalSampleCount(layer); ++i) {
    GpuTexture t = RetainTexture(layer.temporalSamples[static_cast<std::size_t>(i)].texture);
    if (t == nullptr) continue;
    if (TemporalSampleUsable(layer, i, static_cast<std::int32_t>(t->Width()), static_cast<std::int32_t>(t->Height()))) {
      samples.push_back(std::move(t));
    }
  }
  const auto c = static_cast<std::uint32_t>(samples.size());
  if (c == 0) return true;
  auto& impl = frame.impl;
  if (!impl.EnsureShutterTextures(w, h)) return false;
  const auto& s = impl.ShutterTextures();
  ShutterMixSettings settings;
  settings.width = static_cast<std::uint32_t>(w);
  settings.height = static_cast<std::uint32_t>(h);
  settings.extraPremultiplied = layer.sourcePremultiplied;
  settings.extraTransfer = TransferCode(layer.sourceTransfer);
  settings.extraPrimaries = PrimariesCode(layer.sourcePrimaries);
  settings.extraIgnoreAlpha = layer.ignoreSourceAlpha;
  auto& cb = *frame.commandBuffer;
  int current = 0;
  if (!EncodeShutterMixPass(impl, frame.commandBuffer, s[0], samples[0], s[0], settings)) return false;
  for (std::uint32_t k = 1; k < c; ++k) {
    settings.weight = 1.0f / static_cast<float>(k + 1);
    if (!EncodeShutterMixPass(impl, frame.commandBuffer, s[current], samples[k], s[1 - current], settings)) return false;
    current = 1 - current;
  }
  const float glow = Clamped(layer.shutterGlow, 0.0f, 1.0f);
  if (c > 1 && glow > 0.0001f) {
    ShutterMixSettings g = settings;
    g.extraLinear = true;
    g.weight = 0.0f;
    g.glowGain = 1.0f + glow * static_cast<float>(c - 1);
    if (!EncodeShutterMixPass(impl, frame.commandBuffer, s[current], s[current], s[1 - current], g)) return false;
    current = 1 - current;
  }
  const float b = std::max(layer.shutterBlend, 0.0f);
  if (!(b > 1.0f || b >= 0.999f)) {
    ShutterMixSettings own = settings;
    own.weight = 1.0f;
    if (!EncodeShutterMixPass(impl, frame.commandBuffer, s[2], *source, s[2], own)) return false;
    ShutterMixSettings mix = settings;
    mix.extraLinear = true;
    mix.weight = b;
    if (!EncodeShutterMixPass(impl, frame.commandBuffer, s[2], s[current], s[1 - current], mix)) return false;
    current = 1 - current;
  }
  *source = s[current];
  *sourceLinear = true;
  return true;
}

}  // namespace

GpuTexture RetainTexture(void* handle) { return zo::platform::SoftGpuRetain<zo::platform::SoftGpuTexture>(handle); }

bool EncodeCompositeLayer(CompositeFrame& frame, std::size_t index) {
  const CompositeLayer& layer = frame.request.layers[index];
  const std::vector<EffectSegment>& segments = frame.segments[index];
  const EffectSegment& last = segments.back();
  auto& impl = frame.impl;
  auto& cb = *frame.commandBuffer;
  const std::int32_t w = layer.sourceWidth, h = layer.sourceHeight;
  const auto lw = static_cast<std::uint32_t>(std::max(w, 1)), lh = static_cast<std::uint32_t>(std::max(h, 1));

  // 1. Particle source.
  if (last.hasParticles && !EncodeParticleSource(impl, frame.commandBuffer, last, frame.slot->scratch)) {
    return frame.Fail("Metal could not encode the Particle source.");
  }

  // 2. Source.
  GpuTexture source;
  if (layer.adjustment) {
    if (!frame.PendingClear()) return false;
    source = frame.Current();
    if (source == nullptr || w < 1 || h < 1) return frame.Fail("An adjustment layer has no composite to grade.");
  } else if (!layer.solid) {
    source = RetainTexture(layer.source);
    if (source == nullptr || w < 1 || h < 1) {
      return frame.Fail("A compositor layer is not a completed Metal RGB surface.");
    }
  }
  GpuTexture adjacent = RetainTexture(layer.adjacent);
  bool sourceLinear = false;

  // 3. Slow Shutter.
  if (!layer.adjustment && !layer.solid && source != nullptr && TemporalSampleCount(layer) > 0) {
    if (!SlowShutter(frame, layer, &source, &sourceLinear)) return false;
  }

  // 4. Layer constants.
  LayerConstants constants = FillLayerConstants(frame, layer, last, sourceLinear, adjacent != nullptr);
  const GpuTexture stamp = RetainTexture(layer.stamp.texture);
  const GpuTexture film = FilmTexture(frame);
  const std::uint32_t outputPrimaries = PrimariesCode(frame.request.outputPrimaries);
  auto markLinear = [&](LayerConstants& c) {
    c.sourcePremultiplied = 1;
    c.sourceTransfer = 3;
    c.sourcePrimaries = outputPrimaries;
    c.frameBlend = 0;
    c.sourceFieldOrder = 0;
    c.ignoreSourceAlpha = 0;
  };

  // 5. Linear ingest.
  CompositorSlot::EffectSurfaces* set = nullptr;
  if (!layer.solid && !layer.adjustment && !sourceLinear) {
    set = impl.AcquireEffectSurfaces(*frame.slot, lw, lh);
    if (set == nullptr) return frame.Fail("Metal could not encode the linear ingest pass.");
    LayerConstants ingest = constants;
    ingest.outputSize[0] = ingest.sourceSize[0] = lw;
    ingest.outputSize[1] = ingest.sourceSize[1] = lh;
    ingest.inverseScale[0] = ingest.inverseScale[1] = 1.0f;
    ingest.sampleKernel = 0;
    ingest.solidLayer = 0;
    ingest.effectCount = 0;
    ComputePass pass;
    pass.pipeline = impl.Pipeline(CompositorPipeline::kSegment);
    pass.textures[0] = source;
    pass.textures[1] = adjacent;
    pass.textures[2] = set->full[0];
    pass.buffers[0] = {nullptr, 0, &ingest, sizeof ingest};
    pass.buffers[1] = {frame.slot->effectBuffer, 0, nullptr, 0};
    pass.width = lw;
    pass.height = lh;
    if (pass.pipeline == nullptr || !EncodeComputePass(cb, pass)) {
      return frame.Fail("Metal could not encode the linear ingest pass.");
    }
    source = set->full[0];
    adjacent = nullptr;
    markLinear(constants);
    sourceLinear = true;
  }

  // 6. Ordered segments.
  if (segments.size() >= 2) {
    if (set == nullptr) {
      set = impl.AcquireEffectSurfaces(*frame.slot, lw, lh);
      if (set == nullptr) return false;
    }
    for (std::size_t i = 0; i + 1 < segments.size(); ++i) {
      const EffectSegment& segment = segments[i];
      const GpuTexture destination = source == set->full[0] ? set->full[1] : set->full[0];
      if (segment.hasParticles && !EncodeParticleSource(impl, frame.commandBuffer, segment, frame.slot->scratch)) {
        return frame.Fail("Metal could not encode an ordered Particle segment.");
      }
      if (!DrawPlate(frame, segment)) return frame.Fail("Metal could not encode an ordered Backdrop segment.");
      LayerConstants sc = constants;
      sc.outputSize[0] = sc.sourceSize[0] = lw;
      sc.outputSize[1] = sc.sourceSize[1] = lh;
      sc.inverseScale[0] = sc.inverseScale[1] = 1.0f;
      sc.sampleKernel = 0;
      sc.effectCount = static_cast<std::uint32_t>(segment.recordCount);
      if (i != 0) sc.solidLayer = 0;
      if (sourceLinear) {
        sc.sourcePremultiplied = 1;
        sc.sourceTransfer = 3;
      }
      if (i != 0) sc.frameBlend = 0;
      if (segment.needsLookPyramid &&
          !EncodeLookPyramidPass(impl, frame.commandBuffer, *set, source, i == 0 ? adjacent : nullptr, sc, true,
                                 segment.pyramidThreshold)) {
        return false;
      }
      ComputePass pass;
      pass.pipeline = impl.Pipeline(CompositorPipeline::kSegment);
      pass.textures[0] = source;
      if (i == 0) pass.textures[1] = adjacent;
      pass.textures[2] = destination;
      pass.textures[3] = stamp;
      BindParticlePlates(frame, layer, segment, 4, &pass);
      pass.textures[8] = segment.plateTexture;
      if (segment.needsLookPyramid) BindLevels(set, 9, &pass);
      pass.textures[16] = film;
      pass.buffers[0] = {nullptr, 0, &sc, sizeof sc};
      pass.buffers[1] = {frame.slot->effectBuffer, segment.recordOffset, nullptr, 0};
      pass.width = lw;
      pass.height = lh;
      if (pass.pipeline == nullptr || !EncodeComputePass(cb, pass)) {
        return frame.Fail("Metal could not encode an ordered effect segment.");
      }
      source = destination;
      sourceLinear = true;
      adjacent = nullptr;
      const GpuTexture other = source == set->full[0] ? set->full[1] : set->full[0];
      if (segment.blur) {
        if (!EncodeGaussianBlurPass(impl, frame.commandBuffer, *set, source, other, segment.blurRadius,
                                    segment.blurTransparentOutside, segment.blurMix)) {
          return false;
        }
        source = other;
      } else if (segment.stylised != StylisedPass::kNone) {
        if (!EncodeStylisedSegmentPass(impl, frame.commandBuffer, segment, lw, lh, source, other)) return false;
        source = other;
      }
    }
    constants.solidLayer = 0;
    markLinear(constants);
    constants.effectCount = static_cast<std::uint32_t>(last.recordCount);
  }

  // 7. The last segment's plate, particles and pyramid.
  if (!DrawPlate(frame, last)) return frame.Fail("Metal could not encode the held Backdrop plate.");
  if (segments.size() >= 2 && last.hasParticles && !EncodeParticleSource(impl, frame.commandBuffer, last, frame.slot->scratch)) {
    return frame.Fail("Metal could not restore the final Particle segment.");
  }
  CompositorSlot::EffectSurfaces* pyramid = nullptr;
  if (last.needsLookPyramid) {
    pyramid = impl.AcquireEffectSurfaces(*frame.slot, lw, lh);
    if (pyramid == nullptr ||
        !EncodeLookPyramidPass(impl, frame.commandBuffer, *pyramid, source, adjacent, constants, true, last.pyramidThreshold)) {
      return frame.Fail("Metal could not encode the Look blur pyramid.");
    }
  }

  // 9. Placement.
  const CompositeEffect* aperture = nullptr;
  for (const CompositeEffect& effect : layer.effects) {
    if (effect.kind == effect_kind::kAperture) aperture = &effect;
  }
  const std::uint32_t W = frame.Width(), H = frame.Height();
  const bool simple = impl.Pipeline(CompositorPipeline::kSimplePlate) != nullptr && aperture == nullptr &&
                      constants.solidLayer == 0 && constants.effectCount == 0 && constants.blendMode == 0 &&
                      constants.blendInGamma == 0 && constants.revealMode == 0 && constants.borderEnabled == 0 &&
                      constants.uvEnabled == 0 && constants.alphaMaskEnabled == 0 && constants.background[3] == 0 &&
                      constants.inverseScale[0] != 0 && constants.inverseScale[1] != 0;
  if (simple) {
    const float xs[2] = {constants.crop[0] * static_cast<float>(lw), (1 - constants.crop[2]) * static_cast<float>(lw)};
    const float ys[2] = {constants.crop[1] * static_cast<float>(lh), (1 - constants.crop[3]) * static_cast<float>(lh)};
    const float sn = constants.rotationSinCos[0], cs = constants.rotationSinCos[1];
    float minX = INFINITY, minY = INFINITY, maxX = -INFINITY, maxY = -INFINITY;
    for (float x : xs) {
      for (float y : ys) {
        const float lx = (x - constants.anchor[0]) / constants.inverseScale[0];
        const float ly = (y - constants.anchor[1]) / constants.inverseScale[1];
        const float ox = constants.position[0] + (cs * lx - sn * ly);
        const float oy = constants.position[1] + (sn * lx + cs * ly);
        minX = std::min(minX, ox);
        minY = std::min(minY, oy);
        maxX = std::max(maxX, ox);
        maxY = std::max(maxY, oy);
      }
    }
    minX = std::min(minX, static_cast<float>(W));
    minY = std::min(minY, static_cast<float>(H));
    maxX = std::max(maxX, 0.0f);
    maxY = std::max(maxY, 0.0f);
    if (std::isfinite(minX) && std::isfinite(minY) && std::isfinite(maxX) && std::isfinite(maxY)) {
      const float x0 = std::floor(std::max(minX - 1.0f, 0.0f)), x1 = std::ceil(std::min(maxX + 1.0f, static_cast<float>(W)));
      const float y0 = std::floor(std::max(minY - 1.0f, 0.0f)), y1 = std::ceil(std::min(maxY + 1.0f, static_cast<float>(H)));
      if (x0 < x1 && y0 < y1) {
        if (!frame.PendingClear()) return false;
        const std::uint32_t origin[2] = {static_cast<std::uint32_t>(x0), static_cast<std::uint32_t>(y0)};
        ComputePass pass;
        pass.pipeline = impl.Pipeline(CompositorPipeline::kSimplePlate);
        pass.textures[0] = frame.Current();
        pass.textures[1] = source;
        pass.textures[2] = adjacent;
        pass.buffers[0] = {nullptr, 0, &constants, sizeof constants};
        pass.buffers[1] = {nullptr, 0, origin, sizeof origin};
        pass.width = static_cast<std::uint32_t>(x1 - x0);
        pass.height = static_cast<std::uint32_t>(y1 - y0);
        if (!EncodeComputePass(cb, pass)) return frame.Fail("Metal could not encode the compositor layer pass.");
      }
      return true;
    }
  }

  GpuTexture placement;
  if (aperture != nullptr) {
    placement = EnsureAperturePlacement(impl, W, H);
    if (placement == nullptr || !impl.EnsureZeroDestination(W, H)) return false;
    if (!frame.PendingClear()) return false;
  }

  // General route.
  constants.destinationClear = !frame.nothingDrawn ? 0 : (frame.request.transparentBackground ? 1 : 2);
  if (constants.destinationClear == 2 && !impl.EnsureZeroDestination(W, H)) return false;
  const bool lastLayer = index + 1 == frame.request.layers.size();
  ComputePipeline pipeline;
  bool presenting = false;
  if (aperture == nullptr && impl.options.fusedPresent && lastLayer &&
      (!frame.OutputEffectsExist() || frame.outputApplied)) {
    pipeline = impl.LayerPipelineState(last.backdropOnly, true);
    presenting = pipeline != nullptr;
  }
  if (!presenting) pipeline = impl.LayerPipelineState(last.backdropOnly, false);
  shaders::compositor::PresentConstants present{};
  ComputePass pass;
  pass.pipeline = pipeline;
  pass.textures[0] = aperture != nullptr || frame.nothingDrawn ? impl.zeroDestination : frame.Current();
  pass.textures[1] = source;
  pass.textures[2] = adjacent;
  pass.textures[3] = frame.Other();
  pass.textures[4] = stamp;
  BindParticlePlates(frame, layer, last, 5, &pass);
  pass.textures[9] = last.plateTexture;
  BindLevels(pyramid, 10, &pass);
  pass.textures[17] = RetainTexture(layer.alphaMask);
  pass.textures[18] = film;
  pass.buffers[0] = {nullptr, 0, &constants, sizeof constants};
  pass.buffers[1] = {frame.slot->effectBuffer, last.recordOffset, nullptr, 0};
  if (presenting) {
    present = PresentConstantsFor(frame.request);
    pass.textures[19] = frame.slot->output;
    pass.buffers[2] = {nullptr, 0, &present, sizeof present};
  }
  pass.width = W;
  pass.height = H;
  if (pipeline == nullptr || !EncodeComputePass(cb, pass)) {
    return frame.Fail("Metal could not encode the compositor layer pass.");
  }
  if (aperture == nullptr) {
    frame.Swap();
    frame.nothingDrawn = false;
    frame.presentedByLast = presenting;
    return true;
  }

  // Aperture placement: the layer alone, warped, then blended over the frame.
  if (!EncodeAperturePass(impl, frame.commandBuffer, *aperture, W, H, frame.Other(), placement)) {
    return frame.Fail("Metal could not encode the Aperture placement pass.");
  }
  LayerConstants over{};
  over.outputSize[0] = over.sourceSize[0] = W;
  over.outputSize[1] = over.sourceSize[1] = H;
  over.position[0] = over.anchor[0] = static_cast<float>(W) / 2;
  over.position[1] = over.anchor[1] = static_cast<float>(H) / 2;
  over.inverseScale[0] = over.inverseScale[1] = 1.0f;
  over.rotationSinCos[1] = 1.0f;
  over.opacity = 1.0f;
  over.blendMode = constants.blendMode;
  over.sourcePremultiplied = 1;
  over.sourceTransfer = 3;
  over.outputTransfer = constants.outputTransfer;
  over.outputPrimaries = constants.outputPrimaries;
  over.blendInGamma = constants.blendInGamma;
  ComputePass blend;
  blend.pipeline = impl.Pipeline(CompositorPipeline::kGeneralLayer);
  blend.textures[0] = frame.Current();
  blend.textures[1] = placement;
  blend.textures[3] = frame.Other();
  blend.buffers[0] = {nullptr, 0, &over, sizeof over};
  blend.buffers[1] = {frame.slot->effectBuffer, 0, nullptr, 0};
  blend.width = W;
  blend.height = H;
  if (blend.pipeline == nullptr || !EncodeComputePass(cb, blend)) {
    return frame.Fail("Metal could not encode the Aperture composite pass.");
  }
  frame.Swap();
  frame.nothingDrawn = false;
  return true;
}

}  // namespace rmt::gfx
