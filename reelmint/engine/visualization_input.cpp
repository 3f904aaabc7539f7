#include "reelmint/engine/visualization_input.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <span>
#include <vector>

#include "reelmint/project/gradient.h"
#include "zo/audio/band_layout.h"
#include "zo/audio/feature_sampling.h"
#include "zo/audio/feature_track.h"
#include "zo/core/gradient_ramp.h"

namespace rmt::engine {

namespace {

using zo::audio::FeatureSample;
using zo::audio::FeatureSampleRequest;
using zo::audio::FeatureTrack;
using zo::audio::kFeatureBands;

constexpr double kTwoPi = 2.0 * std::numbers::pi;
// One feature row at 12 kHz: the spacing of the time-smoothing samples.
constexpr double kSmoothingStep = 0.042666666666666665;
constexpr double kHistorySeconds = 1.6;
constexpr int32_t kMaxBands = 512;
constexpr int32_t kMaxWaveSpans = 4096;

float Clamp01(double x) {
  if (!(x > 0)) return 0.0f;
  if (x >= 1) return 1.0f;
  return static_cast<float>(x);
}

int32_t BandCount(const rmt::project::VisualizationSettings& settings) {
  return std::clamp(settings.bands, 1, kMaxBands);
}

// Resample the 64 feature bands to the plate's layout, smooth across bands,
// scale by the gain and clamp.
class BandPipeline {
 public:
  BandPipeline(const rmt::project::VisualizationSettings& settings, double gain)
      : count_(static_cast<size_t>(BandCount(settings))),
        target_{static_cast<uint32_t>(count_), static_cast<float>(settings.lowFrequency),
                static_cast<float>(settings.highFrequency)},
        smoothing_(static_cast<float>(settings.smoothing)),
        gain_(gain),
        scratch_(count_) {}

  void Run(std::span<const float> features, float* out) {
    std::span<float> values(out, count_);
    std::fill(values.begin(), values.end(), 0.0f);
    zo::audio::ResampleBands(features, zo::audio::FeatureBandLayout(), target_, values);
    std::fill(scratch_.begin(), scratch_.end(), 0.0f);
    zo::audio::SmoothBands(values, smoothing_, scratch_);
    for (float& v : values) v = Clamp01(static_cast<double>(v) * gain_);
  }

  std::vector<float> Run(std::span<const float> features) {
    std::vector<float> out(count_);
    Run(features, out.data());
    return out;
  }

 private:
  size_t count_;
  zo::audio::BandLayout target_;
  float smoothing_;
  double gain_;
  std::vector<float> scratch_;
};

void FillRestingBands(const rmt::project::VisualizationSettings& settings, double seconds, double shift,
                      int32_t count, double sensitivity, std::vector<float>& out, std::vector<float>& scratch) {
  out.assign(static_cast<size_t>(count), 0.0f);
  const double e = kTwoPi * seconds;
  const double sway = 1.3 * std::sin(0.07 * e);
  const double swell = 0.6 + 0.4 * std::sin(0.11 * e + 1.1);
  for (int32_t i = 0; i < count; ++i) {
    const double p = count == 1 ? 0.0 : static_cast<double>(i) / (count - 1);
    const double o = shift + p;
    const double tilt = 0.18 + 0.82 * std::exp(-2.1 * o);
    const double v = std::sin(kTwoPi * (1.35 * o - 0.19 * seconds) + sway);
    const double w = std::sin(kTwoPi * (4.7 * o + 0.13 * seconds));
    const double z = std::sin(kTwoPi * (9.0 * o - 0.37 * seconds));
    const double value = swell * tilt * 0.46 *
                         (0.24 + 0.42 * (0.5 + 0.5 * v) + 0.2 * (0.5 + 0.5 * w) + 0.14 * (0.5 + 0.5 * z)) *
                         sensitivity;
    out[static_cast<size_t>(i)] = Clamp01(value);
  }
  scratch.assign(static_cast<size_t>(count), 0.0f);
  zo::audio::SmoothBands(out, static_cast<float>(settings.smoothing), scratch);
}

// The waveform count and playhead for the "Scroll" style; 0 spans otherwise.
int32_t WaveSpanCount(const VisualizationSampleRequest& request) {
  if (static_cast<int32_t>(request.settings.style) != 2 || request.waveSpans <= 0) return 0;
  return std::min(request.waveSpans, kMaxWaveSpans);
}

void SetWavePlayhead(rmt::gfx::VisualizationInput& input, int32_t spans, double& spanSeconds) {
  // Halves round away from zero.
  input.wavePlayhead = static_cast<int32_t>(std::lround(input.settings.playhead * (spans - 1)));
  spanSeconds = std::max(input.settings.window, 0.05) / spans;
}

void FillFromTrack(const FeatureTrack& track, const VisualizationSampleRequest& request,
                   rmt::gfx::VisualizationInput& input) {
  const auto& settings = request.settings;
  const double t = request.audioSeconds + settings.offset;
  const bool perChannel = settings.NeedsPerChannel();
  FeatureSampleRequest sampling{t, static_cast<float>(settings.attack), static_cast<float>(settings.release),
                                perChannel, request.beatGrid};
  FeatureSample s = zo::audio::SampleFeatures(track, sampling);

  // The statistics are single precision; so is the threshold.
  const double norm = track.bandReference > 0.05f ? track.bandReference
                      : track.bandPeak > 0.05f    ? track.bandPeak
                                                  : 1.0;
  const double gain = settings.sensitivity / norm;

  const auto blendBands = [&](const FeatureSample& other, double amount) {
    for (uint32_t b = 0; b < kFeatureBands; ++b) {
      s.bands[b] += static_cast<float>((other.bands[b] - s.bands[b]) * amount);
      for (int c = 0; c < 2; ++c) {
        s.channelBands[c][b] += static_cast<float>((other.channelBands[c][b] - s.channelBands[c][b]) * amount);
      }
    }
  };

  if (settings.timeSmoothing > 0.0005) {
    const int n = std::clamp(static_cast<int>(std::ceil(settings.timeSmoothing * 3.0 / kSmoothingStep)), 1, 12);
    std::array<double, kFeatureBands> bands{};
    std::array<std::array<double, kFeatureBands>, 2> channelBands{};
    double weights = 0.0;
    for (int i = 0; i < n; ++i) {
      const double w = std::exp(-i * kSmoothingStep / settings.timeSmoothing);
      FeatureSample other;
      if (i > 0) {
        FeatureSampleRequest earlier = sampling;
        earlier.time = t - i * kSmoothingStep;
        other = zo::audio::SampleFeatures(track, earlier);
      }
      const FeatureSample& sample = i == 0 ? s : other;
      for (uint32_t b = 0; b < kFeatureBands; ++b) {
        bands[b] += w * sample.bands[b];
        for (int c = 0; c < 2; ++c) channelBands[c][b] += w * sample.channelBands[c][b];
      }
      weights += w;
    }
    for (uint32_t b = 0; b < kFeatureBands; ++b) {
      s.bands[b] = static_cast<float>(bands[b] / weights);
      for (int c = 0; c < 2; ++c) s.channelBands[c][b] = static_cast<float>(channelBands[c][b] / weights);
    }
  }

  if (settings.frequencyBlend > 0) {
    FeatureSampleRequest earlier = sampling;
    earlier.time = t - 0.08;
    blendBands(zo::audio::SampleFeatures(track, earlier), settings.frequencyBlend);
  }

  BandPipeline pipeline(settings, gain);
  input.bands = pipeline.Run(s.bands);
  if (perChannel && s.channelCount > 1) {
    input.leftBands = pipeline.Run(s.channelBands[0]);
    input.rightBands = pipeline.Run(s.channelBands[1]);
  }
  if (settings.peakHold) {
    const FeatureSample p = zo::audio::SampleFeatures(
        track, FeatureSampleRequest{t, 0.0f, static_cast<float>(settings.peakFall), false, request.beatGrid});
    input.peakBands = pipeline.Run(p.bands);
  }

  input.level = Clamp01(gain * s.rms);
  input.loudness = Clamp01(gain * s.peak);
  input.low = Clamp01(gain * s.low);
  input.mid = Clamp01(gain * s.mid);
  input.high = Clamp01(gain * s.high);
  input.onset = Clamp01(s.onset);

  // Beats: the sample's context, then counted in strides of the cooldown.
  input.beat = s.beat.valid && s.beat.index >= 0;
  input.beatPhase = s.beat.phase;
  input.sinceBeat = s.beat.sinceSeconds;
  input.untilBeat = s.beat.untilSeconds;
  input.beatIndex = s.beat.index;
  const zo::audio::FeatureBeatGrid& grid = request.beatGrid != nullptr ? *request.beatGrid : track.beatGrid;
  double period = input.beatPeriod;
  if (grid.tempo > 0) {
    period = 60.0 / grid.tempo;
    input.beatPeriod = period;
  }
  const int64_t stride =
      period > 0 ? std::max<int64_t>(static_cast<int64_t>(std::ceil(settings.beatCooldown / period)), 1) : 1;
  const int64_t b = s.beat.index;
  if (b >= 0 && s.beat.valid) {
    const int64_t a = stride * (b / stride);
    const auto beats = static_cast<int64_t>(grid.beats.size());
    if (a < beats) {
      input.beatIndex = a;
      input.sinceBeat = t - grid.beats[static_cast<size_t>(a)];
      input.beatPhase = input.sinceBeat / period;
      input.untilBeat = std::max(period * static_cast<double>(stride) - input.sinceBeat, 0.0);
    }
    for (int m = 0; m < 4; ++m) {
      const int64_t j = a - m * stride;
      if (j < 0) break;
      if (j >= beats) continue;
      const double age = t - grid.beats[static_cast<size_t>(j)];
      if (age < 0) continue;
      input.recentBeatAges.push_back(static_cast<float>(age));
      input.recentBeatIndices.push_back(j);
    }
  }

  if (const int32_t rows = settings.HistoryRows(); rows > 0) {
    const size_t n = static_cast<size_t>(BandCount(settings));
    input.history.assign(static_cast<size_t>(rows) * n, 0.0f);
    std::array<float, kFeatureBands> bands{};
    for (int32_t i = 0; i < rows; ++i) {
      if (zo::audio::SampleFeatureBands(track, t - i * kHistorySeconds / rows, bands)) {
        pipeline.Run(bands, input.history.data() + static_cast<size_t>(i) * n);
      }
    }
  }

  if (const int32_t spans = WaveSpanCount(request); spans > 0) {
    double d = 0;
    SetWavePlayhead(input, spans, d);
    input.wave.assign(static_cast<size_t>(spans), zo::audio::WaveSpan{});
    if (zo::audio::SampleFeatureWave(track, t - input.wavePlayhead * d, d, input.wave)) {
      const auto scale = [&](float v) {
        return static_cast<float>(std::clamp(v * settings.sensitivity, -1.0, 1.0));
      };
      for (zo::audio::WaveSpan& span : input.wave) span = {scale(span.minimum), scale(span.maximum)};
    } else {
      std::fill(input.wave.begin(), input.wave.end(), zo::audio::WaveSpan{});
    }
  }
}

double MeanWhere(const std::vector<float>& bands, double from, double to) {
  const size_t n = bands.size();
  double sum = 0.0;
  int count = 0;
  for (size_t i = 0; i < n; ++i) {
    const double p = static_cast<double>(i) / static_cast<double>(n - 1);
    if (p >= from && p <= to) {
      sum += bands[i];
      ++count;
    }
  }
  return count == 0 ? 0.0 : sum / count;
}

void FillResting(const VisualizationSampleRequest& request, rmt::gfx::VisualizationInput& input) {
  const auto& settings = request.settings;
  input.resting = true;
  const double tau = request.animationSeconds * settings.speed;
  const int32_t n = BandCount(settings);
  const double k = settings.sensitivity;
  std::vector<float> scratch;
  FillRestingBands(settings, tau, 0.0, n, k, input.bands, scratch);
  if (settings.NeedsPerChannel()) {
    FillRestingBands(settings, tau, -0.12, n, k, input.leftBands, scratch);
    FillRestingBands(settings, tau, 0.12, n, k, input.rightBands, scratch);
  }
  if (settings.peakHold) {
    input.peakBands.assign(static_cast<size_t>(n), 0.0f);
    std::vector<float> earlier;
    const double fall = std::max(settings.peakFall, 0.05);
    for (int m = 0; m <= 8; ++m) {
      FillRestingBands(settings, tau - settings.speed * fall * m / 8.0, 0.0, n, k, earlier, scratch);
      for (size_t i = 0; i < earlier.size(); ++i) input.peakBands[i] = std::max(input.peakBands[i], earlier[i]);
    }
  }

  if (n == 1) {
    input.low = Clamp01(input.bands[0] * 1.15);
    input.mid = 0;
    input.high = 0;
    input.level = Clamp01(input.bands[0] * 1.25);
  } else {
    input.low = Clamp01(1.15 * MeanWhere(input.bands, -1.0, 0.18));
    input.mid = Clamp01(MeanWhere(input.bands, 0.18, 0.55));
    input.high = Clamp01(1.2 * MeanWhere(input.bands, 0.55, 1.0));
    input.level = Clamp01(1.25 * MeanWhere(input.bands, -1.0, 2.0));
  }
  input.loudness = Clamp01(input.level * 1.4);

  if (const int32_t rows = settings.HistoryRows(); rows > 0) {
    input.history.assign(static_cast<size_t>(rows) * static_cast<size_t>(n), 0.0f);
    std::vector<float> row;
    for (int32_t i = 0; i < rows; ++i) {
      FillRestingBands(settings, tau - settings.speed * (kHistorySeconds / rows) * i, 0.0, n, k, row, scratch);
      std::copy(row.begin(), row.end(), input.history.begin() + static_cast<ptrdiff_t>(i) * n);
    }
  }

  if (const int32_t spans = WaveSpanCount(request); spans > 0) {
    double d = 0;
    SetWavePlayhead(input, spans, d);
    input.wave.resize(static_cast<size_t>(spans));
    for (int32_t j = 0; j < spans; ++j) {
      const double x = kTwoPi * (request.animationSeconds * settings.speed + d * (j - input.wavePlayhead));
      const double a = std::sin(0.071 * x);
      const double b = std::sin(0.23 * x + 1.4 * a);
      const double c = std::sin(3.1 * x);
      const double amplitude =
          std::clamp(settings.sensitivity * (0.55 + 0.45 * c) * (0.09 + 0.15 * (0.5 + 0.5 * b)), -1.0, 1.0);
      input.wave[static_cast<size_t>(j)] = {static_cast<float>(-amplitude), static_cast<float>(amplitude)};
    }
  }
}

}  // namespace

rmt::gfx::VisualizationRamp BakeVisualizationRamp(const rmt::project::Gradient& gradient, long long ticks) {
  const zo::color::GradientRamp ramp = rmt::project::EvaluateGradient(gradient, ticks);
  if (ramp.colorStops.empty() && ramp.opacityStops.empty()) return rmt::gfx::VisualizationRamp::Neutral();
  rmt::gfx::VisualizationRamp baked;
  for (int i = 0; i < 256; ++i) {
    const double u = zo::color::NormalizeGradientCoordinate(ramp, i / 255.0);
    const zo::color::GradientSample c = zo::color::SampleGradientRamp(ramp, u);
    baked.entries[static_cast<size_t>(i)] = {static_cast<float>(c.red), static_cast<float>(c.green),
                                             static_cast<float>(c.blue), static_cast<float>(c.alpha)};
  }
  return baked;
}

rmt::gfx::VisualizationInput BuildVisualizationInput(const zo::audio::FeatureTrack* track,
                                                     const VisualizationSampleRequest& request,
                                                     const rmt::gfx::VisualizationRamp& ramp) {
  rmt::gfx::VisualizationInput input;
  input.settings = request.settings;
  input.animationSeconds = request.animationSeconds;
  input.ramp = ramp;
  if (track != nullptr && track->channelCount >= 1 && track->RowCount() >= 1) {
    FillFromTrack(*track, request, input);
  } else {
    FillResting(request, input);
  }
  return input;
}

}  // namespace rmt::engine
