#include "reelmint/engine/layer_decoding.h"

#include <algorithm>
#include <chrono>

#include "reelmint/engine/layer_placement.h"
#include "reelmint/engine/program_frame_plan.h"
#include "reelmint/media/decoder_pool.h"
#include "reelmint/media/decoder_reuse.h"
#include "reelmint/media/frame_cache.h"
#include "reelmint/media/media_classification.h"
#include "reelmint/media/svg_raster.h"
#include "reelmint/media/svg_video_frame.h"
#include "reelmint/project/media_item.h"
#include "zo/core/tick_time.h"

namespace rmt::engine {

namespace {

constexpr long long kHalfSecond = 127'008'000'000LL;
constexpr long long kFourSeconds = 1'016'064'000'000LL;
constexpr long long kThirtieth = 8'467'200'000LL;
constexpr long long kTwentieth = 12'700'800'000LL;
constexpr long long kOneHour = 914'457'600'000'000LL;
constexpr int kWalkLimit = 600;
constexpr int64_t kPublishAfterNs = 8'000'000;

int64_t NowNs(const LayerDecodeRequest& request) {
  if (request.monotonicNs) return request.monotonicNs();
  return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

uint64_t ElapsedUs(int64_t fromNs, int64_t toNs) {
  return toNs > fromNs ? static_cast<uint64_t>((toNs - fromNs) / 1000) : 0;
}

bool Cancelled(const LayerDecodeRequest& request) { return request.cancel && request.cancel(); }

long long FrameEnd(const media::VideoFrame& frame) { return frame.timestamp + std::max<long long>(frame.duration, 1); }

bool Covers(const media::VideoFrame& frame, long long t) { return frame.timestamp <= t && t < FrameEnd(frame); }

long long ClipLocalTime(const ProgramVideoLayerPlan& layer, long long planTime) {
  const long long local = planTime - layer.clip.timelineStart;
  return std::clamp<long long>(local, 0, std::max<long long>(layer.clip.timelineDuration, 0));
}

void CloseDecoder(LayerDecoderState& state) {
  state.decoder.Close();
  state.path.clear();
  state.position = kNoDecodePosition;
  state.held.reset();
  state.identity = media::DecoderSourceIdentity{};
}

// Per-decode working values shared by the conversions and the walk.
class LayerDecodeRun {
 public:
  LayerDecodeRun(LayerDecoderState& state, const ProgramVideoLayerPlan& layer, const LayerDecodeRequest& request,
                 const std::filesystem::path& sourcePath, const media::DecoderSourceIdentity& identity,
                 uint64_t cutoutStamp)
      : state_(state), layer_(layer), request_(request), path_(sourcePath), identity_(identity), cutout_(cutoutStamp) {
    cacheUsable_ = request.frameCache != nullptr && request.cacheUse.lookup && request.frameCache->BudgetBytes() != 0;
    stores_ = cacheUsable_;
  }

  bool CacheUsable() const { return cacheUsable_; }
  bool Stores() const { return stores_; }
  uint64_t ConvertUs() const { return convertUs_; }
  uint64_t LastConvertUs() const { return lastConvertUs_; }

  media::FrameCache::SourceKey SourceKey(int32_t width, int32_t height) const {
    const PixelSize size = ConversionSize(width, height);
    const bool reduced = size.width > 0 && size.height > 0;
    return media::FrameCache::MakeSourceKey(path_, identity_, reduced ? size.width : width,
                                            reduced ? size.height : height, media::VideoSurfaceFormat::Bgra8,
                                            cutout_);
  }

  // Converts a decoded frame, storing the result while stores are on; a
  // refused store ends storing for the rest of this decode.
  std::optional<media::VideoFrame> Convert(const media::VideoFrame& frame, bool useTarget = true) {
    media::GpuVideoConverter::Target target;
    if (useTarget) {
      const PixelSize size = ConversionSize(frame.width, frame.height);
      target.width = size.width;
      target.height = size.height;
    }
    const int64_t start = NowNs(request_);
    std::optional<media::VideoFrame> out = state_.converter.Convert(frame, request_.finalQuality, target);
    lastConvertUs_ = ElapsedUs(start, NowNs(request_));
    convertUs_ += lastConvertUs_;
    if (request_.timings != nullptr) request_.timings->convertUs += lastConvertUs_;
    if (out && stores_ && useTarget) {
      stores_ = request_.frameCache->Put(SourceKey(frame.width, frame.height), *out, request_.device.get());
    }
    return out;
  }

  std::optional<media::VideoFrame> ConvertIntoHeld(const media::VideoFrame& frame) {
    state_.held = Convert(frame);
    return state_.held;
  }

 private:
  // (0, 0) when frames keep their own size.
  PixelSize ConversionSize(int32_t width, int32_t height) const {
    if (!request_.context.enabled) return {};
    const LayerConversionContext& c = request_.context;
    return LayerConversionTarget(layer_.clip.motion, layer_.media, width, height, c.canvasWidth, c.canvasHeight,
                                 c.renderWidth, c.renderHeight, ClipLocalTime(layer_, c.time), layer_.title,
                                 !layer_.title && !layer_.issue && !layer_.nestedPlan);
  }

  LayerDecoderState& state_;
  const ProgramVideoLayerPlan& layer_;
  const LayerDecodeRequest& request_;
  const std::filesystem::path& path_;
  const media::DecoderSourceIdentity& identity_;
  uint64_t cutout_ = 0;
  bool cacheUsable_ = false;
  bool stores_ = false;
  uint64_t convertUs_ = 0;
  uint64_t lastConvertUs_ = 0;
};

std::optional<media::VideoFrame> DecodeSvgStill(LayerDecoderState& state, const ProgramVideoLayerPlan& layer,
                                                const LayerDecodeRequest& request, LayerDecodeRun& run,
                                                const std::filesystem::path& path,
                                                const media::DecoderSourceIdentity& id, uint64_t cutout) {
  const project::MediaItem& media = layer.media;
  const LayerConversionContext& c = request.context;
  const int32_t baseWidth = c.enabled && c.canvasWidth > 0 ? c.canvasWidth : std::max(media.width, 1);
  const int32_t baseHeight = c.enabled && c.canvasHeight > 0 ? c.canvasHeight : std::max(media.height, 1);
  const int32_t outWidth = c.enabled && c.renderWidth > 0 ? c.renderWidth : baseWidth;
  const int32_t outHeight = c.enabled && c.renderHeight > 0 ? c.renderHeight : baseHeight;
  const PixelSize size = VectorRasterTarget(layer.clip.motion, media, baseWidth, baseHeight, outWidth, outHeight,
                                            ClipLocalTime(layer, c.time));
  media::FrameCache::SourceKey key = 0;
  if (run.CacheUsable()) {
    key = media::FrameCache::MakeSourceKey(path, id, size.width, size.height, media::VideoSurfaceFormat::Bgra8, cutout);
    if (std::optional<media::VideoFrame> hit = request.frameCache->Get(key, 0)) return hit;
  }
  const bool heldMatches = state.heldIsSvg && state.held && state.svgPath == path && state.svgIdentity == id &&
                           state.svgWidth == size.width && state.svgHeight == size.height &&
                           state.svgCutoutStamp == cutout;
  if (!heldMatches) {
    state.heldIsSvg = false;
    const media::SvgRaster raster = media::RasterizeSvgFile(path, size.width, size.height);
    if (!raster.Usable()) return std::nullopt;
    media::VideoFrame frame = media::MakeSvgVideoFrame(raster, media);
    frame.width = size.width;
    frame.height = size.height;
    std::optional<media::VideoFrame> converted = run.Convert(frame, false);
    if (!converted) return std::nullopt;
    const bool mediaSized = media.width > 0 && media.height > 0;
    converted->displayWidth = mediaSized ? media.width : size.width;
    converted->displayHeight = mediaSized ? media.height : size.height;
    state.held = std::move(converted);
    state.position = FrameEnd(*state.held);
    state.heldIsSvg = true;
    state.svgPath = path;
    state.svgIdentity = id;
    state.svgWidth = size.width;
    state.svgHeight = size.height;
    state.svgCutoutStamp = cutout;
  }
  if (run.CacheUsable()) {
    media::VideoFrame forAllTimes = *state.held;
    forAllTimes.timestamp = 0;
    forAllTimes.duration = kOneHour;
    request.frameCache->Put(key, forAllTimes, request.device.get());
  }
  return state.held;
}

// Decodes forward from the decoder's position to the frame covering `t`.
std::optional<media::VideoFrame> Walk(LayerDecoderState& state, const ProgramVideoLayerPlan& layer,
                                      const LayerDecodeRequest& request, LayerDecodeRun& run, long long t,
                                      long long frameDuration) {
  const long long sourceTime = layer.sourceTime;
  const int64_t walkStart = NowNs(request);
  std::optional<media::VideoFrame> previous;
  bool resought = false;
  bool provisional = request.policy != SeekWalkPolicy::Exact;
  int intermediates = 0;
  uint64_t intermediateUs = 0;
  int stalled = 0;
  const auto answerProvisionally = [&](std::optional<media::VideoFrame> frame) {
    if (frame && request.provisionalOut != nullptr) *request.provisionalOut = true;
    return frame;
  };

  // At final quality the walk goes on until it reaches the target or the
  // stream ends: an earlier frame must never be delivered as the exact one.
  for (int iteration = 1; request.finalQuality || iteration <= kWalkLimit; ++iteration) {
    if (Cancelled(request)) return std::nullopt;
    std::optional<media::VideoFrame> frame = state.decoder.DecodeNext();
    if (!frame) {
      if (!state.decoder.LastError().empty()) return std::nullopt;
      const long long slack = std::max<long long>(2 * frameDuration, kTwentieth);
      if (previous && sourceTime - FrameEnd(*previous) <= slack) return run.ConvertIntoHeld(*previous);
      if (state.held && sourceTime - FrameEnd(*state.held) <= slack) return state.held;
      return std::nullopt;
    }
    if (request.framesDecoded != nullptr) request.framesDecoded->fetch_add(1, std::memory_order_relaxed);
    if (request.timings != nullptr) ++request.timings->decodedFrames;
    state.lastWidth = frame->width;
    state.lastHeight = frame->height;
    state.position = FrameEnd(*frame);
    if (Cancelled(request)) return std::nullopt;

    // Without the cap, a source that repeats itself instead of moving on
    // would keep the walk going for ever: give up after as many frames.
    stalled = previous && frame->timestamp <= previous->timestamp ? stalled + 1 : 0;
    if (request.finalQuality && stalled >= kWalkLimit) return std::nullopt;
    if (frame->timestamp > t) {
      if (!previous && !resought) {
        if (request.timings != nullptr) ++request.timings->seeks;
        resought = true;
        const long long back = std::max<long long>(0, 2 * sourceTime - frame->timestamp - frameDuration);
        if (state.decoder.Seek(back)) {
          state.position = kNoDecodePosition;
          continue;
        }
      }
      if (previous) return run.ConvertIntoHeld(*previous);
      // Nothing earlier can be decoded: the stream starts after the target,
      // so its first frame is the best answer there is.
      return run.ConvertIntoHeld(*frame);
    }
    // A still's one picture stands for every time of the clip.
    if (Covers(*frame, t) || layer.media.stillImage) {
      if (Cancelled(request)) return std::nullopt;
      return run.ConvertIntoHeld(*frame);
    }

    previous = std::move(frame);
    if (provisional) {
      const bool publishNow = request.policy == SeekWalkPolicy::Answer ||
                              (request.policy == SeekWalkPolicy::Publish &&
                               NowNs(request) - walkStart >= kPublishAfterNs);
      if (publishNow) {
        run.ConvertIntoHeld(*previous);
        if (request.policy == SeekWalkPolicy::Publish && request.provisionalCallback && state.held) {
          request.provisionalCallback(*state.held);
          provisional = false;
        } else {
          return answerProvisionally(state.held);
        }
      }
    }
    if (!request.finalQuality && iteration == kWalkLimit) {
      // Out of patience: the nearest earlier frame, said to be provisional.
      return answerProvisionally(run.ConvertIntoHeld(*previous));
    }
    if (Cancelled(request)) return std::nullopt;
    if (run.Stores() && request.cacheUse.intermediates && frameDuration >= 1) {
      const long long remaining = (t - FrameEnd(*previous)) / frameDuration;
      const bool wanted = request.cacheUse.deepIntermediates
                              ? intermediates <= 23 && intermediateUs < 12'000 && remaining < 24
                              : intermediates <= 1 && intermediateUs <= 1'499 &&
                                    ElapsedUs(walkStart, NowNs(request)) < 8'000 && remaining <= 1;
      if (wanted) {
        run.Convert(*previous);
        ++intermediates;
        intermediateUs += run.LastConvertUs();
      }
    }
  }
  return std::nullopt;
}

project::MediaItem WithoutOptimizedMedia(project::MediaItem media) {
  media.optimizedState = project::OptimizedMediaState::NotRequested;
  media.optimizedPath.clear();
  media.softwareDecodeOnly = false;
  return media;
}

}  // namespace

long long NominalFrameDuration(const project::MediaItem& media) {
  const zo::Rational& interpreted = media.interpretation.frameRate;
  if (interpreted.num != 0 && interpreted.den != 0) return zo::FrameToTicks(1, interpreted);
  if (media.frameRate.num != 0 && media.frameRate.den != 0) return zo::FrameToTicks(1, media.frameRate);
  return kThirtieth;
}

const std::filesystem::path& LayerSourcePath(const ProgramVideoLayerPlan& layer) {
  const project::MediaItem& media = layer.media;
  if (media.optimizedState == project::OptimizedMediaState::Ready && !media.optimizedPath.empty()) {
    return media.optimizedPath;
  }
  return media.path;
}

long long LayerReuseTolerance(const project::MediaItem& media) {
  return std::max<long long>(8 * std::max<long long>(NominalFrameDuration(media), 1), kHalfSecond);
}

std::optional<media::VideoFrame> DecodeConfiguredLayer(LayerDecoderState& state, const ProgramVideoLayerPlan& layer,
                                                       const LayerDecodeRequest& request) {
  if (request.provisionalOut != nullptr) *request.provisionalOut = false;
  if (Cancelled(request)) return std::nullopt;
  const project::MediaItem& media = layer.media;

  // Cutout mattes are not applied on this platform yet, so every picture is
  // made for the stamp of no cutout.
  const uint64_t cutout = 0;
  if (cutout != state.cutoutStamp) {
    state.held.reset();
    state.cutoutStamp = cutout;
  }
  const std::filesystem::path path = LayerSourcePath(layer);
  const media::DecoderSourceIdentity id = media::DecoderSourceIdentity::FromMedia(media);
  LayerDecodeRun run(state, layer, request, path, id, cutout);

  if (media.stillImage && media::IsSvgPath(path)) return DecodeSvgStill(state, layer, request, run, path, id, cutout);

  state.heldIsSvg = false;
  if (!(state.decoder.IsOpen() && state.path == path && state.identity == id)) {
    CloseDecoder(state);
    state.lastWidth = 0;
    state.lastHeight = 0;
    const int64_t start = NowNs(request);
    const bool opened = state.decoder.Open(media, request.device, request.intermediateCache);
    if (request.timings != nullptr) {
      request.timings->openUs += ElapsedUs(start, NowNs(request));
      ++request.timings->decoderOpens;
    }
    if (!opened) return std::nullopt;
    state.path = path;
    state.identity = id;
    state.bitDepth = media.videoBitDepth;
  }
  if (Cancelled(request)) return std::nullopt;

  const int64_t decodeStart = NowNs(request);
  const auto finish = [&](std::optional<media::VideoFrame> result) {
    if (request.timings != nullptr) {
      const uint64_t elapsed = ElapsedUs(decodeStart, NowNs(request));
      request.timings->decodeUs += elapsed > run.ConvertUs() ? elapsed - run.ConvertUs() : 0;
    }
    return result;
  };

  const long long f = NominalFrameDuration(media);
  const long long t = layer.sourceTime + f / 8;
  if (state.held && (Covers(*state.held, t) || media.stillImage)) return finish(state.held);

  if (run.CacheUsable() && state.lastWidth >= 1 && state.lastHeight >= 1) {
    if (std::optional<media::VideoFrame> hit =
            request.frameCache->Get(run.SourceKey(state.lastWidth, state.lastHeight), t)) {
      return finish(hit);
    }
  }

  const long long oneFrame = std::max<long long>(f, 1);
  long long threshold = std::max<long long>(8 * oneFrame, kHalfSecond);
  if (request.forwardPlayback) {
    threshold = std::max(threshold, std::min(120 * std::min(oneFrame, kFourSeconds), kFourSeconds));
  }
  if (state.position == kNoDecodePosition || t < state.position || t - state.position > threshold) {
    if (request.timings != nullptr) ++request.timings->seeks;
    if (!state.decoder.Seek(layer.sourceTime)) {
      // Where the decoder now stands is unknown: the next decode seeks again.
      state.position = kNoDecodePosition;
      return finish(std::nullopt);
    }
    state.position = kNoDecodePosition;
    state.held.reset();
  }
  if (Cancelled(request)) return finish(std::nullopt);
  return finish(Walk(state, layer, request, run, t, f));
}

std::optional<media::VideoFrame> DecodeLayer(LayerDecoderState& state, const ProgramVideoLayerPlan& layer,
                                             const LayerDecodeRequest& request) {
  const project::MediaItem& media = layer.media;
  const bool optimized = media.optimizedState == project::OptimizedMediaState::Ready &&
                         !media.optimizedPath.empty() && !media.path.empty() && media.optimizedPath != media.path;
  if (optimized && state.originalFallback) {
    ProgramVideoLayerPlan original = layer;
    original.media = WithoutOptimizedMedia(layer.media);
    return DecodeConfiguredLayer(state, original, request);
  }
  std::optional<media::VideoFrame> frame = DecodeConfiguredLayer(state, layer, request);
  if (frame) return frame;
  if (Cancelled(request) || !optimized || state.originalFallback) return std::nullopt;
  CloseDecoder(state);
  state.originalFallback = true;
  ProgramVideoLayerPlan original = layer;
  original.media = WithoutOptimizedMedia(layer.media);
  return DecodeConfiguredLayer(state, original, request);
}

std::unique_ptr<LayerDecoderState> AcquireLayerDecoder(LayerDecoderMap& map, const ProgramVideoLayerPlan& layer,
                                                       const std::vector<uint64_t>& inUse, media::DecoderPool* pool,
                                                       const std::shared_ptr<zo::ui::GraphicsDevice>& device,
                                                       const std::shared_ptr<media::VideoSurfaceDevice>& surfaces,
                                                       LayerDecodeTimings* timings) {
  const std::filesystem::path& path = LayerSourcePath(layer);
  const media::DecoderSourceIdentity id = media::DecoderSourceIdentity::FromMedia(layer.media);
  const long long tolerance = LayerReuseTolerance(layer.media);

  std::vector<media::DecoderReuseCandidate> candidates;
  std::vector<uint64_t> keys;
  for (const auto& [key, state] : map) {
    if (!state || !state->decoder.IsOpen()) continue;
    media::DecoderReuseCandidate c;
    c.key = key;
    c.open = true;
    c.identityMatches = state->identity == id;
    c.inUse = std::find(inUse.begin(), inUse.end(), key) != inUse.end();
    c.path = &state->path;
    c.position = state->position;
    if (state->held) {
      c.heldStart = state->held->timestamp;
      c.heldEnd = FrameEnd(*state->held);
    }
    c.lastUsed = state->lastUsed;
    candidates.push_back(c);
    keys.push_back(key);
  }
  // Map order is arbitrary; sorting by key keeps the choice repeatable.
  std::vector<std::size_t> order(candidates.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return keys[a] < keys[b]; });
  std::vector<media::DecoderReuseCandidate> sorted;
  sorted.reserve(order.size());
  for (std::size_t i : order) sorted.push_back(candidates[i]);
  const int chosen = media::ChooseDecoderToReuse(sorted, path, layer.sourceTime, tolerance);
  if (chosen >= 0) {
    auto it = map.find(sorted[static_cast<std::size_t>(chosen)].key);
    std::unique_ptr<LayerDecoderState> state = std::move(it->second);
    map.erase(it);
    if (timings != nullptr) ++timings->decoderReuses;
    return state;
  }

  auto state = std::make_unique<LayerDecoderState>();
  state->converter.Configure(device, surfaces);
  if (pool != nullptr) {
    if (std::unique_ptr<media::ParkedDecoder> parked =
            pool->Acquire(path, layer.sourceTime, tolerance, device.get(), id)) {
      state->path = std::move(parked->path);
      state->identity = parked->identity;
      state->position = parked->position;
      state->held = std::move(parked->lastFrame);
      state->decoder = std::move(parked->decoder);
    }
  }
  return state;
}

void ParkLayerDecoder(LayerDecoderState& state, media::DecoderPool& pool, const zo::ui::GraphicsDevice* device) {
  auto parked = std::make_unique<media::ParkedDecoder>();
  parked->path = state.path;
  parked->identity = state.identity;
  parked->position = state.position;
  parked->lastFrame = state.held;
  parked->decoder = std::move(state.decoder);
  parked->device = device;
  parked->estimatedBytes = media::EstimateDecoderBytes(state.lastWidth, state.lastHeight, state.bitDepth);
  state.decoder = media::VideoDecoder();
  CloseDecoder(state);
  pool.Park(std::move(parked));
}

}  // namespace rmt::engine
