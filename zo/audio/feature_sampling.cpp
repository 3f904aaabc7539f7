#include "zo/audio/feature_sampling.h"

#include <algorithm>
#include <cmath>

namespace zo::audio {

namespace {

constexpr float kByte = 1.0f / 255.0f;

// Row count of a track whose arrays can be read safely; 0 otherwise, so that
// an inconsistent track samples as an empty one instead of reading past its
// arrays.
size_t ReadableRows(const FeatureTrack& track) {
  if (track.channelCount != 1 && track.channelCount != 2) return 0;
  const size_t rows = track.RowCount();
  if (track.bands.size() < rows * track.channelCount * kFeatureBands || track.peaks.size() < rows ||
      track.onsets.size() < rows || track.wave.size() < rows * 2 * kFeatureWaveSegments) {
    return 0;
  }
  return rows;
}

// floor/ceil of a double as an index, kept inside [-1, limit] so that huge or
// non-finite values cannot overflow the conversion.
int64_t ClampedIndex(double value, int64_t limit) {
  if (!(value > -1.0)) return -1;
  if (!(value < static_cast<double>(limit))) return limit;
  return static_cast<int64_t>(value);
}

}  // namespace

BandLayout FeatureBandLayout() { return BandLayout{kFeatureBands, 30.0f, 16000.0f}; }

bool SampleFeatureBands(const FeatureTrack& track, double seconds, std::span<float> out) {
  const size_t rows = ReadableRows(track);
  if (rows == 0 || out.size() != kFeatureBands) return false;
  const double p = track.RowAt(seconds);
  const uint32_t channels = track.channelCount;
  size_t a = 0, b = 0;
  double fraction = 0.0;
  if (!(p > 0)) {
    a = b = 0;
  } else if (p >= static_cast<double>(rows - 1)) {
    a = b = rows - 1;
  } else {
    a = static_cast<size_t>(std::floor(p));
    b = a + 1;
    fraction = p - static_cast<double>(a);
  }
  for (uint32_t band = 0; band < kFeatureBands; ++band) {
    double sum = 0.0;
    for (uint32_t c = 0; c < channels; ++c) {
      const double x = track.bands[(a * channels + c) * kFeatureBands + band] * kByte;
      const double y = track.bands[(b * channels + c) * kFeatureBands + band] * kByte;
      sum += x + (y - x) * fraction;
    }
    out[band] = static_cast<float>(sum / channels);
  }
  return true;
}

bool SampleFeatureWave(const FeatureTrack& track, double startSeconds, double spanSeconds,
                       std::span<WaveSpan> out) {
  const size_t rows = ReadableRows(track);
  if (rows == 0 || track.sampleRate == 0 || !(spanSeconds > 0) || out.empty()) return false;
  const double segment = double{kFeatureRowFrames / kFeatureWaveSegments} / track.sampleRate;
  const auto segments = static_cast<int64_t>(rows * kFeatureWaveSegments);
  for (size_t i = 0; i < out.size(); ++i) {
    const double t = startSeconds + static_cast<double>(i) * spanSeconds;
    int64_t first = ClampedIndex(std::floor(t / segment), segments);
    int64_t last = ClampedIndex(std::ceil((t + spanSeconds) / segment) - 1.0, segments);
    last = std::max(last, first);
    first = std::max<int64_t>(first, 0);
    last = std::min(last, segments - 1);
    if (first > last) {
      out[i] = {};
      continue;
    }
    int8_t lo = 127, hi = -127;
    for (int64_t s = first; s <= last; ++s) {
      lo = std::min(lo, track.wave[static_cast<size_t>(s) * 2]);
      hi = std::max(hi, track.wave[static_cast<size_t>(s) * 2 + 1]);
    }
    out[i] = {lo / 127.0f, hi / 127.0f};
  }
  return true;
}

FeatureSample SampleFeatures(const FeatureTrack& track, const FeatureSampleRequest& request) {
  FeatureSample sample;
  const size_t rows = ReadableRows(track);
  if (rows == 0 || track.sampleRate == 0 || !std::isfinite(request.time)) return sample;
  sample.valid = true;
  const uint32_t channels = track.channelCount;
  sample.channelCount = channels;

  const double rowSeconds = track.SecondsPerRow();
  const double b = request.time / rowSeconds;
  const double A = request.aheadSeconds / rowSeconds;
  const double H = request.behindSeconds / rowSeconds;
  const auto rowLimit = static_cast<int64_t>(rows);
  const int64_t first = std::max<int64_t>(ClampedIndex(std::floor(b - H), rowLimit), 0);
  const int64_t last = std::min(ClampedIndex(std::ceil(b + A), rowLimit), rowLimit - 1);
  for (int64_t t = first; t <= last; ++t) {
    const double row = static_cast<double>(t);
    double w = 0.0;
    if (row <= b) {
      w = H > 0 ? 1.0 - (b - row) / H : (row == b ? 1.0 : 0.0);
    } else {
      w = A > 0 ? 1.0 - (row - b) / A : 0.0;
    }
    if (!(w > 0)) continue;
    const auto weight = static_cast<float>(w);
    const size_t r = static_cast<size_t>(t);
    const uint8_t* bands = &track.bands[r * channels * kFeatureBands];
    for (uint32_t band = 0; band < kFeatureBands; ++band) {
      float sum = 0;
      for (uint32_t c = 0; c < channels; ++c) sum += bands[c * kFeatureBands + band] * kByte;
      sample.bands[band] = std::max(sample.bands[band], weight * (sum / static_cast<float>(channels)));
      if (request.perChannelBands) {
        for (uint32_t c = 0; c < channels; ++c) {
          float& v = sample.channelBands[c][band];
          v = std::max(v, weight * (bands[c * kFeatureBands + band] * kByte));
        }
      }
    }
    for (uint32_t c = 0; c < channels; ++c) {
      sample.channelRms[c] = std::max(sample.channelRms[c], weight * (track.rms[r * channels + c] * kByte));
    }
    sample.peak = std::max(sample.peak, weight * (track.peaks[r] * kByte));
    sample.onset = std::max(sample.onset, weight * (track.onsets[r] / 65535.0f));
  }
  sample.rms = std::max(sample.channelRms[0], sample.channelRms[1]);

  const BandLayout layout = FeatureBandLayout();
  const double lowEdge = layout.PositionOf(250.0);
  const double midEdge = layout.PositionOf(4000.0);
  float sums[3] = {0, 0, 0};
  int counts[3] = {0, 0, 0};
  for (uint32_t band = 0; band < kFeatureBands; ++band) {
    const double centre = band + 0.5;
    const int group = centre < lowEdge ? 0 : (centre < midEdge ? 1 : 2);
    sums[group] += sample.bands[band];
    ++counts[group];
  }
  sample.low = counts[0] == 0 ? 0.0f : sums[0] / static_cast<float>(counts[0]);
  sample.mid = counts[1] == 0 ? 0.0f : sums[1] / static_cast<float>(counts[1]);
  sample.high = counts[2] == 0 ? 0.0f : sums[2] / static_cast<float>(counts[2]);

  sample.beat = BeatContextAt(request.beatGrid != nullptr ? *request.beatGrid : track.beatGrid, request.time);
  return sample;
}

BeatContext BeatContextAt(const FeatureBeatGrid& grid, double seconds) {
  BeatContext context;
  if (!(grid.tempo > 0) || !(grid.confidence >= 0.3) || !std::isfinite(seconds) || grid.beats.size() < 2) {
    return context;
  }
  const double period = 60.0 / grid.tempo;
  if (!(period > 0)) return context;
  context.valid = true;
  const auto next = std::upper_bound(grid.beats.begin(), grid.beats.end(), seconds);
  if (next == grid.beats.begin()) {
    context.index = -1;
    context.sinceSeconds = 0;
    context.untilSeconds = *next - seconds;
    const double ratio = context.untilSeconds / period;
    context.phase = ratio >= 1.0 ? 0.0 : 1.0 - ratio;
    return context;
  }
  const auto at = next - 1;
  context.index = at - grid.beats.begin();
  context.sinceSeconds = seconds - *at;
  context.untilSeconds =
      next != grid.beats.end() ? *next - seconds : std::max(period - context.sinceSeconds, 0.0);
  const double sum = context.sinceSeconds + context.untilSeconds;
  context.phase = sum > 0 ? std::min(context.sinceSeconds / sum, 1.0) : 0.0;
  return context;
}

}  // namespace zo::audio
