#include "reelmint/engine/slow_shutter_layer.h"

#include <algorithm>
#include <cmath>

#include "reelmint/media/frame_cache.h"
#include "reelmint/project/effect.h"
#include "reelmint/project/slow_shutter_timing.h"
#include "zo/core/tick_time.h"

namespace rmt::engine {

namespace {

constexpr project::EffectType kSlowShutterEffect{9};
constexpr int kMaxExposures = gfx::CompositeLayer::kMaxTemporalSamples;

long long ClipLocalTime(const project::Clip& clip, long long planTime) {
  return std::clamp<long long>(planTime - clip.timelineStart, 0,
                               std::max<long long>(clip.timelineDuration, 0));
}

float Fraction(double percent) {
  // NaN counts as 0.
  return percent > 0.0 ? static_cast<float>(std::min(percent / 100.0, 1.0)) : 0.0f;
}

// Rounded to the nearest integer (halves away from zero) and kept inside
// the int range; NaN counts as 0.
int RoundedIndex(double value) {
  if (!(value == value)) return 0;
  return static_cast<int>(std::clamp(std::round(value), -1.0e9, 1.0e9));
}

zo::Rational MediaFrameRate(const project::MediaItem& media) {
  const zo::Rational& interpreted = media.interpretation.frameRate;
  return interpreted.num != 0 && interpreted.den != 0 ? interpreted : media.frameRate;
}

void AddSample(gfx::CompositeLayer& composite, void* texture, const std::shared_ptr<void>& owner) {
  gfx::CompositeLayer::TemporalSample& sample =
      composite.temporalSamples[static_cast<size_t>(composite.temporalSampleCount)];
  sample.texture = texture;
  sample.owner = owner;
  ++composite.temporalSampleCount;
}

LayerDecoderState::ExposureSample ExposureOf(const media::VideoFrame& frame) {
  LayerDecoderState::ExposureSample sample;
  sample.start = frame.timestamp;
  sample.end = frame.timestamp + std::max<long long>(frame.duration, 1);
  sample.texture = frame.nativeSurface;
  sample.surface = frame.keepAlive;
  return sample;
}

}  // namespace

const project::Effect* SlowShutterOf(const ProgramVideoLayerPlan& layer) {
  if (layer.title || layer.graphic || layer.solid || layer.adjustment || layer.nestedPlan || layer.issue) {
    return nullptr;
  }
  if (layer.media.stillImage || layer.clip.freezeFrame) return nullptr;
  for (const project::Effect& effect : layer.clip.effects) {
    if (effect.enabled && effect.type == kSlowShutterEffect) return &effect;
  }
  return nullptr;
}

SlowShutterExposure PlanSlowShutter(const ProgramFramePlan& plan, const ProgramVideoLayerPlan& layer,
                                    const project::Effect& effect) {
  SlowShutterExposure out;
  const long long local = ClipLocalTime(layer.clip, plan.time);
  out.mix = Fraction(effect.Evaluate(L"Mix", local));
  out.glow = Fraction(effect.Evaluate(L"Glow", local));
  if (!(out.mix > 0.0001f)) return out;

  const zo::Rational rate = MediaFrameRate(layer.media);
  if (rate.num == 0 || rate.den == 0) return out;
  const int count =
      project::SlowShutterFrameCount(RoundedIndex(effect.Evaluate(L"Shutter", local)),
                                     static_cast<double>(rate.num) / static_cast<double>(rate.den));
  const bool hold = effect.Evaluate(L"Hold", local) >= 0.5;
  const long long frameDuration = zo::detail::MulDivRound(rate.den, zo::kTicksPerSecond, rate.num);
  const long long first = layer.clip.sourceIn;
  const long long last = layer.clip.sourceOut > first ? layer.clip.sourceOut - 1 : first;
  long long times[kMaxExposures] = {};
  const int n = project::CollectSlowShutterSampleTimes(layer.sourceTime, frameDuration, first, last, count,
                                                       hold, times, kMaxExposures);
  out.sampleTimes.assign(times, times + std::max(n, 0));
  return out;
}

ExposureOutcome CollectSlowShutterExposures(const ProgramVideoLayerPlan& layer,
                                            const std::vector<long long>& sampleTimes,
                                            const media::VideoFrame& frame, gfx::CompositeLayer& composite,
                                            LayerDecoderMap& exposureMap, const DecodedLayerRequest& request,
                                            const DecodedLayerServices& services,
                                            const LayerConversionContext& context,
                                            LayerDecodeTimings& timings) {
  ExposureOutcome out;
  std::unique_ptr<LayerDecoderState>& slot = exposureMap[layer.clip.id];
  if (!slot) {
    slot = std::make_unique<LayerDecoderState>();
    slot->converter.Configure(services.device, services.surfaces);
  }
  LayerDecoderState& state = *slot;
  state.key = layer.clip.id;
  state.lastUsed = request.frameSerial;

  // Cutout mattes are not applied on this platform, so exposures are made
  // for the stamp of no cutout, as the layer's own picture is.
  const uint64_t key = media::FrameCache::MakeSourceKey(LayerSourcePath(layer),
                                                        media::DecoderSourceIdentity::FromMedia(layer.media),
                                                        frame.width, frame.height, frame.surfaceFormat, 0);
  if (key != state.exposureKey) {
    state.exposureSamples.clear();
    state.exposureKey = key;
  }

  LayerDecodeRequest decode = BaseDecodeRequest(request, services, context, timings);

  const long long tolerance = NominalFrameDuration(layer.media) / 8;
  std::vector<LayerDecoderState::ExposureSample> used;
  for (const long long time : sampleTimes) {
    if (composite.temporalSampleCount >= kMaxExposures) break;
    if (time == layer.sourceTime) {
      used.push_back(ExposureOf(frame));
    } else {
      const auto stored =
          std::find_if(state.exposureSamples.begin(), state.exposureSamples.end(),
                       [&](const LayerDecoderState::ExposureSample& sample) {
                         return sample.start <= time + tolerance && time + tolerance < sample.end;
                       });
      if (stored != state.exposureSamples.end()) {
        used.push_back(*stored);
      } else {
        ProgramVideoLayerPlan at = layer;
        at.sourceTime = time;
        std::optional<media::VideoFrame> exposure = DecodeLayer(state, at, decode);
        if (services.superseded && services.superseded()) {
          out.superseded = true;
          return out;
        }
        if (!exposure || exposure->width != frame.width || exposure->height != frame.height ||
            exposure->nativeSurface == nullptr) {
          continue;
        }
        out.hardwareDecoded = out.hardwareDecoded && state.decoder.HardwareAccelerated();
        used.push_back(ExposureOf(*exposure));
      }
    }
    AddSample(composite, used.back().texture, used.back().surface);
  }
  state.exposureSamples = std::move(used);
  return out;
}

void RetireExposureDecoders(LayerDecoderMap& exposureMap, uint64_t serial) {
  for (auto it = exposureMap.begin(); it != exposureMap.end();) {
    it = it->second && it->second->lastUsed == serial ? std::next(it) : exposureMap.erase(it);
  }
}

}  // namespace rmt::engine
