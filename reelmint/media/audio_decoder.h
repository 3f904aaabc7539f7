#pragma once
// AudioDecoder: reads the audio of a media file through FFmpeg as
// interleaved 32-bit float samples at a rate and channel count the caller
// chooses, with sample-exact seeking in ticks. A cancel check is polled at
// every step, inside FFmpeg's blocking reads too; a check that answers true
// or throws cancels, and the exception never crosses FFmpeg. A canceled
// decoder has an empty LastError() and reads nothing until SetCancelCheck or
// a new Open.
//
// One thread at a time; the cancel check is called on that thread.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

namespace rmt::project {
struct MediaItem;
}

namespace rmt::media {

class IntermediateCache;

// Answers true to cancel; may be empty.
using AudioCancelCheck = std::function<bool()>;

class AudioDecoder {
 public:
  AudioDecoder();
  ~AudioDecoder();
  AudioDecoder(AudioDecoder&&) noexcept;
  AudioDecoder& operator=(AudioDecoder&&) noexcept;
  AudioDecoder(const AudioDecoder&) = delete;
  AudioDecoder& operator=(const AudioDecoder&) = delete;

  // Rates below 8,000 become 8,000, channel counts below 1 become 1. A stream
  // index below 0, out of range or not audio picks the best audio stream.
  bool Open(const std::filesystem::path& path, int streamIndex, int sampleRate, int channels,
            IntermediateCache* cache, AudioCancelCheck cancel);
  // Opens the item's optimized file when it is ready, else its own file.
  bool Open(const rmt::project::MediaItem& item, int streamIndex, int sampleRate, int channels,
            IntermediateCache* cache, AudioCancelCheck cancel);
  void Close();

  // Replaces the check and clears the canceled state and the error.
  void SetCancelCheck(AudioCancelCheck cancel);

  // The first samples read afterwards start exactly at `ticks` (negative
  // counts as 0) on the media's time line.
  bool Seek(int64_t ticks);
  // Interleaved frames written to `out`; short only at the end of the
  // stream, on failure or on cancellation.
  int64_t ReadFrames(float* out, int64_t frames);

  bool IsOpen() const;
  int OutputSampleRate() const;
  int OutputChannels() const;
  bool WasCanceled() const;
  const std::string& LastError() const;

  struct Impl;

 private:
  std::unique_ptr<Impl> impl_;
};

}  // namespace rmt::media
