#include "zo/audio/peak_pyramid.h"

#include <algorithm>
#include <bit>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <limits>

#include "zo/audio/native_audio_format.h"

namespace zo::audio {
namespace {

constexpr float kInf = std::numeric_limits<float>::infinity();

// Infinite and not-a-number samples count as silence.
inline float Finite(float v) { return std::fabs(v) <= FLT_MAX ? v : 0.0f; }

// Short vectors of the compiler (GCC and Clang), so the lane loop below
// compiles to packed minimum, maximum, conversion and multiply-add.
using F4 = float __attribute__((vector_size(16)));
using I4 = int32_t __attribute__((vector_size(16)));
using D2 = double __attribute__((vector_size(16)));

inline F4 FiniteLanes(F4 v) {
  const I4 bits = std::bit_cast<I4>(v);
  const I4 keep = std::bit_cast<F4>(bits & 0x7FFFFFFF) <= FLT_MAX;  // false for infinities and not-a-number
  return std::bit_cast<F4>(bits & keep);
}

uint64_t CeilDiv(uint64_t a, uint64_t b) { return a / b + (a % b != 0 ? 1 : 0); }

const PeakLevel* ClampedLevel(const PeakPyramid& p, std::size_t level) {
  if (p.levels.empty()) return nullptr;
  return &p.levels[std::min(level, p.levels.size() - 1)];
}

bool IsChain(std::span<const uint32_t> strides) {
  if (strides.empty() || strides[0] == 0) return false;
  for (std::size_t i = 1; i < strides.size(); ++i) {
    if (strides[i] <= strides[i - 1] || strides[i] % strides[i - 1] != 0) return false;
  }
  return true;
}

// The next level of a chain from the level before it: k source bins per bin,
// RMS weighted by the frames each source bin covers.
PeakLevel DeriveLevel(const PeakLevel& previous, uint32_t stride, uint32_t channels, uint64_t frames) {
  const uint64_t k = stride / previous.framesPerBin;
  const uint64_t previous_bins = previous.bins.size() / channels;
  const uint64_t bins = CeilDiv(previous_bins, k);
  PeakLevel level;
  level.framesPerBin = stride;
  level.bins.resize(bins * channels);
  const uint64_t p = previous.framesPerBin;
  for (uint64_t b = 0; b < bins; ++b) {
    const uint64_t first = b * k;
    const uint64_t last = std::min((b + 1) * k, previous_bins);
    for (uint32_t c = 0; c < channels; ++c) {
      float mn = kInf;
      float mx = -kInf;
      double weighted = 0.0;
      double covered = 0.0;
      for (uint64_t i = first; i < last; ++i) {
        const PeakBin& src = previous.bins[i * channels + c];
        const double n = static_cast<double>(std::min(p, frames - p * i));
        mn = std::min(mn, src.min);
        mx = std::max(mx, src.max);
        weighted += static_cast<double>(src.rms) * src.rms * n;
        covered += n;
      }
      PeakBin& out = level.bins[b * channels + c];
      out.min = mn;
      out.max = mx;
      out.rms = covered > 0.0 ? static_cast<float>(std::sqrt(weighted / covered)) : 0.0f;
    }
  }
  return level;
}

}  // namespace

// ---- PeakPyramid -------------------------------------------------------------

bool PeakPyramid::Empty() const { return channels == 0 || levels.empty() || levels[0].bins.empty(); }

uint64_t PeakPyramid::BinCount(std::size_t level) const {
  if (channels == 0 || level >= levels.size()) return 0;
  return levels[level].bins.size() / channels;
}

double PeakPyramid::FramesPerBin(std::size_t level) const {
  const PeakLevel* l = ClampedLevel(*this, level);
  return l != nullptr ? static_cast<double>(l->framesPerBin) : 0.0;
}

double PeakPyramid::SecondsPerBin(std::size_t level) const {
  const PeakLevel* l = ClampedLevel(*this, level);
  if (l == nullptr || sampleRate == 0) return 0.0;
  return static_cast<double>(l->framesPerBin) / sampleRate;
}

std::size_t PeakPyramid::LevelFor(double framesPerPixel) const {
  std::size_t found = 0;
  if (std::isnan(framesPerPixel)) return 0;
  for (std::size_t i = 0; i < levels.size(); ++i) {
    if (static_cast<double>(levels[i].framesPerBin) <= framesPerPixel) found = i;
  }
  return found;
}

uint64_t PeakPyramid::BinForFrame(uint64_t frame, std::size_t level) const {
  const PeakLevel* l = ClampedLevel(*this, level);
  if (l == nullptr || l->framesPerBin == 0) return 0;
  return frame / l->framesPerBin;
}

const PeakBin* PeakPyramid::At(std::size_t level, uint64_t bin, uint32_t channel) const {
  if (level >= levels.size() || channel >= channels) return nullptr;
  const std::vector<PeakBin>& bins = levels[level].bins;
  if (bin >= bins.size() / channels) return nullptr;
  return &bins[bin * channels + channel];
}

const PeakBin* PeakPyramid::AtFrame(uint64_t frame, std::size_t level, uint32_t channel) const {
  if (frame >= frameCount || level >= levels.size() || levels[level].framesPerBin == 0) return nullptr;
  return At(level, frame / levels[level].framesPerBin, channel);
}

bool ValidPyramid(const PeakPyramid& p) {
  if (p.sampleRate < 1 || p.sampleRate > kMaxNativeAudioSampleRate) return false;
  if (p.channels < 1 || p.channels > kMaxNativeAudioChannels) return false;
  if (p.levels.empty() || p.levels.size() > kMaxPeakLevels) return false;
  uint32_t previous = 0;
  for (const PeakLevel& level : p.levels) {
    if (level.framesPerBin <= previous) return false;
    previous = level.framesPerBin;
    if (level.bins.size() / p.channels != CeilDiv(p.frameCount, level.framesPerBin) ||
        level.bins.size() % p.channels != 0) {
      return false;
    }
    for (const PeakBin& bin : level.bins) {
      if (!std::isfinite(bin.min) || !std::isfinite(bin.max) || !std::isfinite(bin.rms)) return false;
      if (!(bin.min <= bin.max) || !(bin.rms >= 0.0f)) return false;
    }
  }
  return true;
}

// ---- PeakAccumulator ---------------------------------------------------------

PeakAccumulator::PeakAccumulator(uint32_t sampleRate, uint32_t channels, std::span<const uint32_t> strides)
    : sampleRate_(std::max<uint32_t>(sampleRate, 1)), channels_(std::max<uint32_t>(channels, 1)) {
  uint32_t largest = 0;
  std::vector<uint32_t> taken;
  for (uint32_t stride : strides) {
    if (stride == 0 || stride <= largest) continue;
    taken.push_back(stride);
    largest = stride;
  }
  if (taken.empty()) taken.push_back(1);
  for (uint32_t stride : taken) {
    LevelState level;
    level.stride = stride;
    level.min.assign(channels_, kInf);
    level.max.assign(channels_, -kInf);
    level.sumSquares.assign(channels_, 0.0);
    levels_.push_back(std::move(level));
  }
}

void PeakAccumulator::FoldSegment(LevelState& level, const float* samples, uint32_t frames) const {
  const uint32_t channels = channels_;
  const std::size_t total = static_cast<std::size_t>(frames) * channels;
  if (8 % channels == 0) {
    // Eight lanes over the interleaved run, as two 4-float vectors; lane j
    // carries channel j % channels, so the lanes fold back per channel at
    // the end. Squares are summed in double, two lanes per vector.
    F4 mn_a = F4{} + kInf, mn_b = mn_a;
    F4 mx_a = F4{} - kInf, mx_b = mx_a;
    D2 sq0{}, sq1{}, sq2{}, sq3{};
    std::size_t i = 0;
    for (; i + 8 <= total; i += 8) {
      F4 a;
      F4 b;
      std::memcpy(&a, samples + i, sizeof a);
      std::memcpy(&b, samples + i + 4, sizeof b);
      a = FiniteLanes(a);
      b = FiniteLanes(b);
      mn_a = a < mn_a ? a : mn_a;
      mn_b = b < mn_b ? b : mn_b;
      mx_a = a > mx_a ? a : mx_a;
      mx_b = b > mx_b ? b : mx_b;
      const D2 a01 = __builtin_convertvector(__builtin_shufflevector(a, a, 0, 1), D2);
      const D2 a23 = __builtin_convertvector(__builtin_shufflevector(a, a, 2, 3), D2);
      const D2 b01 = __builtin_convertvector(__builtin_shufflevector(b, b, 0, 1), D2);
      const D2 b23 = __builtin_convertvector(__builtin_shufflevector(b, b, 2, 3), D2);
      sq0 += a01 * a01;
      sq1 += a23 * a23;
      sq2 += b01 * b01;
      sq3 += b23 * b23;
    }
    float mn[8];
    float mx[8];
    double sq[8];
    std::memcpy(mn, &mn_a, 16);
    std::memcpy(mn + 4, &mn_b, 16);
    std::memcpy(mx, &mx_a, 16);
    std::memcpy(mx + 4, &mx_b, 16);
    std::memcpy(sq, &sq0, 16);
    std::memcpy(sq + 2, &sq1, 16);
    std::memcpy(sq + 4, &sq2, 16);
    std::memcpy(sq + 6, &sq3, 16);
    for (; i < total; ++i) {
      const std::size_t j = i % 8;
      const float v = Finite(samples[i]);
      mn[j] = v < mn[j] ? v : mn[j];
      mx[j] = v > mx[j] ? v : mx[j];
      sq[j] += static_cast<double>(v) * v;
    }
    for (std::size_t j = 0; j < 8; ++j) {
      const uint32_t c = static_cast<uint32_t>(j % channels);
      level.min[c] = std::min(level.min[c], mn[j]);
      level.max[c] = std::max(level.max[c], mx[j]);
      level.sumSquares[c] += sq[j];
    }
  } else {
    for (std::size_t f = 0; f < frames; ++f) {
      const float* frame = samples + f * channels;
      for (uint32_t c = 0; c < channels; ++c) {
        const float v = Finite(frame[c]);
        level.min[c] = std::min(level.min[c], v);
        level.max[c] = std::max(level.max[c], v);
        level.sumSquares[c] += static_cast<double>(v) * v;
      }
    }
  }
  level.filled += frames;
}

void PeakAccumulator::AppendInterleaved(const float* samples, uint64_t frames) {
  if (samples == nullptr || frames == 0) return;
  for (LevelState& level : levels_) {
    uint64_t done = 0;
    while (done < frames) {
      const uint32_t take =
          static_cast<uint32_t>(std::min<uint64_t>(level.stride - level.filled, frames - done));
      FoldSegment(level, samples + done * channels_, take);
      done += take;
      if (level.filled == level.stride) {
        for (uint32_t c = 0; c < channels_; ++c) {
          level.bins.push_back({level.min[c], level.max[c],
                                static_cast<float>(std::sqrt(level.sumSquares[c] / level.stride))});
          level.min[c] = kInf;
          level.max[c] = -kInf;
          level.sumSquares[c] = 0.0;
        }
        level.filled = 0;
      }
    }
  }
  framesAppended_ += frames;
}

PeakPyramid PeakAccumulator::Snapshot(bool complete) const {
  PeakPyramid p;
  p.sampleRate = sampleRate_;
  p.channels = channels_;
  p.frameCount = framesAppended_;
  p.complete = complete;
  p.levels.reserve(levels_.size());
  for (const LevelState& state : levels_) {
    PeakLevel level;
    level.framesPerBin = state.stride;
    level.bins.reserve(state.bins.size() + (state.filled > 0 ? channels_ : 0));
    level.bins.assign(state.bins.begin(), state.bins.end());
    if (state.filled > 0) {
      for (uint32_t c = 0; c < channels_; ++c) {
        level.bins.push_back({state.min[c], state.max[c],
                              static_cast<float>(std::sqrt(state.sumSquares[c] / state.filled))});
      }
    }
    p.levels.push_back(std::move(level));
  }
  return p;
}

// ---- BuildPeakPyramid --------------------------------------------------------

PeakPyramid BuildPeakPyramid(const float* samples, uint64_t frames, uint32_t sampleRate, uint32_t channels,
                             std::span<const uint32_t> strides) {
  if (!IsChain(strides)) {
    PeakAccumulator accumulator(sampleRate, channels, strides);
    accumulator.AppendInterleaved(samples, frames);
    return accumulator.Snapshot(true);
  }
  PeakAccumulator finest(sampleRate, channels, strides.first(1));
  finest.AppendInterleaved(samples, frames);
  PeakPyramid pyramid = finest.Snapshot(true);
  for (std::size_t i = 1; i < strides.size(); ++i) {
    pyramid.levels.push_back(DeriveLevel(pyramid.levels.back(), strides[i], pyramid.channels, pyramid.frameCount));
  }
  return pyramid;
}

}  // namespace zo::audio
