#pragma once
// AudioTempoProcessor: changes the tempo of interleaved float audio without
// changing its pitch, through an FFmpeg filter graph of atempo stages.
// AudioTempoReader: feeds a clip's source through it in playing order.
//
// Runs on the render thread that owns the clip's decoder; no lock.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace rmt::media {
class AudioDecoder;
}  // namespace rmt::media

namespace rmt::project {
struct Clip;
enum class MediaAudioChannels : int32_t;
}  // namespace rmt::project

namespace rmt::engine {

// The atempo factors for a speed: 2s while above 2, 0.5s while below 0.5,
// then the remainder unless it is within 1e-7 of 1.
std::vector<double> TempoStageFactors(double speed);

class AudioTempoProcessor {
 public:
  AudioTempoProcessor();
  ~AudioTempoProcessor();
  AudioTempoProcessor(const AudioTempoProcessor&) = delete;
  AudioTempoProcessor& operator=(const AudioTempoProcessor&) = delete;

  bool Configure(int32_t sampleRate, int32_t channels, double speed, std::string& error);
  bool Matches(int32_t sampleRate, int32_t channels, double speed) const;
  bool Push(const float* frames, int64_t count, std::string& error);
  bool Finish(std::string& error);
  // Copies up to `maxFrames` stretched frames; returns the frames copied.
  int64_t Take(float* out, int64_t maxFrames);
  bool OutputFinished() const;
  int64_t PendingFrames() const;
  void Reset();

  struct Impl;

 private:
  std::unique_ptr<Impl> impl_;
};

class AudioTempoReader {
 public:
  AudioTempoReader();
  ~AudioTempoReader();

  // Fills `frames` frames starting at sequence sample `position`.
  bool Read(rmt::media::AudioDecoder& decoder, rmt::project::MediaAudioChannels channelUse,
            const rmt::project::Clip& clip, int32_t sampleRate, int32_t channels, int64_t position,
            int64_t frames, float* out, std::vector<float>& scratch, std::string& error);
  // Forgets the position and frees the graph.
  void Reset();

  // Restarts of the graph so far (for tests).
  int64_t Restarts() const { return restarts_; }

 private:
  AudioTempoProcessor processor_;
  int64_t nextPosition_ = -1;
  int64_t sourceStart_ = 0;
  int64_t sourceEnd_ = 0;
  int64_t cursor_ = 0;
  bool reverse_ = false;
  int64_t restarts_ = 0;
};

}  // namespace rmt::engine
