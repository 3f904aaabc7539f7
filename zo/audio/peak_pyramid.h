#pragma once
// Peak pyramids: for several bin sizes (strides, in frames) the minimum,
// maximum and RMS of the samples of every bin and channel, the summary that
// waveform views draw at any zoom.
//
// Invariants of a valid pyramid (ValidPyramid): sample rate 1 to 768000;
// 1 to 64 channels; 1 to 32 levels with strictly increasing strides, the
// first at least 1; every level holds exactly channels x ceil(frameCount /
// stride) bins, stored bin by bin and within a bin channel by channel; every
// value is finite with min <= max and rms >= 0.
//
// A pyramid is a plain value; once built it may be shared read-only between
// threads. An accumulator belongs to one thread; its snapshots are copies.

#include <array>
#include <cstdint>
#include <span>
#include <vector>

namespace zo::audio {

struct PeakBin {
  float min = 0.0f;
  float max = 0.0f;
  float rms = 0.0f;
};

struct PeakLevel {
  uint32_t framesPerBin = 0;
  std::vector<PeakBin> bins;  // index = bin x channels + channel
};

struct PeakPyramid {
  uint32_t sampleRate = 0;
  uint32_t channels = 0;
  uint64_t frameCount = 0;
  std::vector<PeakLevel> levels;  // finest first
  bool complete = false;          // false for a snapshot taken during a scan

  // True when there are no channels, no levels or no bins in the first level.
  bool Empty() const;
  // Bins per channel of a level; 0 for a level that does not exist.
  uint64_t BinCount(std::size_t level) const;
  // The stride of a level (clamped to the last); 0 without levels.
  double FramesPerBin(std::size_t level) const;
  // stride / sample rate of a level (clamped); 0 without levels or rate.
  double SecondsPerBin(std::size_t level) const;
  // The coarsest level whose stride does not exceed `framesPerPixel`; 0 when
  // it is below the finest stride or not a number.
  std::size_t LevelFor(double framesPerPixel) const;
  // frame / stride at a level (clamped); 0 without levels.
  uint64_t BinForFrame(uint64_t frame, std::size_t level) const;
  // The bin, or null when the level, bin or channel is out of range.
  const PeakBin* At(std::size_t level, uint64_t bin, uint32_t channel) const;
  // The bin holding `frame`, or null when the frame is not below the frame
  // count or the level or channel is out of range.
  const PeakBin* AtFrame(uint64_t frame, std::size_t level, uint32_t channel) const;
};

inline constexpr uint32_t kMaxPeakLevels = 32;
inline constexpr std::array<uint32_t, 3> kDefaultPeakStrides = {256, 4096, 65536};

// The invariants above.
bool ValidPyramid(const PeakPyramid& pyramid);

// Builds a pyramid incrementally from interleaved samples; a snapshot may be
// taken at any time.
class PeakAccumulator {
 public:
  // The rate and channels are raised to at least 1. One level per stride that
  // is nonzero and greater than every stride taken before it; with none, a
  // single level of stride 1.
  PeakAccumulator(uint32_t sampleRate, uint32_t channels, std::span<const uint32_t> strides);

  // Folds `frames` frames into every level. Infinite and not-a-number samples
  // count as 0. Nothing for a null pointer or 0 frames.
  void AppendInterleaved(const float* samples, uint64_t frames);

  // Everything so far; a level's open bin becomes a partial last bin.
  PeakPyramid Snapshot(bool complete) const;

  struct LevelState {
    uint32_t stride = 1;
    uint32_t filled = 0;  // frames in the open bin
    std::vector<float> min;
    std::vector<float> max;
    std::vector<double> sumSquares;
    std::vector<PeakBin> bins;  // finished bins
  };

 private:
  void FoldSegment(LevelState& level, const float* samples, uint32_t frames) const;

  uint32_t sampleRate_;
  uint32_t channels_;
  uint64_t framesAppended_ = 0;
  std::vector<LevelState> levels_;
};

// A complete pyramid of a whole buffer. When the strides form a chain (each
// nonzero, greater than and a multiple of the one before) only the finest
// level reads the samples and each coarser one is derived from the level
// before it; otherwise every stride is accumulated from the samples.
PeakPyramid BuildPeakPyramid(const float* samples, uint64_t frames, uint32_t sampleRate, uint32_t channels,
                             std::span<const uint32_t> strides);

}  // namespace zo::audio
