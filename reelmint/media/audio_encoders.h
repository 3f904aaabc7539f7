#pragma once
// Audio encoding with FFmpeg. AttachedAudioEncoder adds one audio stream to an
// output file that somebody else owns and encodes interleaved 32-bit float
// blocks into it; AudioEncoder writes a whole audio-only file through one,
// into a staging file that replaces the destination only when everything
// succeeded. Each object is used by one thread at a time.
//
// The input is always taken at the settings' sample rate. When the encoder
// cannot run at that rate (below 8000 Hz, or a rate the encoder does not
// list, as with Opus), the sound is resampled to the nearest rate it accepts.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "reelmint/media/encoding_settings.h"

struct AVCodec;
struct AVFormatContext;

namespace rmt::media {

struct AudioEncoderSettings {
  std::filesystem::path path;  // AudioEncoder only
  ExportAudioCodec audioCodec = ExportAudioCodec::Aac;
  ExportContainer container = ExportContainer::Wave;  // AudioEncoder only
  int32_t sampleRate = 48000;  // Hz of the input
  int32_t channels = 2;
  int64_t audioBitRate = 320'000;
};

namespace detail {

/// The rate an encoder runs at for a wanted rate: at least 8000 Hz, and one
/// of the encoder's listed rates when it lists any (the smallest listed rate
/// at or above the wanted one, else the largest).
int EncoderSampleRate(const AVCodec* encoder, int wanted);

class AttachedAudioEncoder {
 public:
  AttachedAudioEncoder();
  ~AttachedAudioEncoder();
  AttachedAudioEncoder(const AttachedAudioEncoder&) = delete;
  AttachedAudioEncoder& operator=(const AttachedAudioEncoder&) = delete;

  /// Adds the stream to `output` (before its header is written).
  bool Open(AVFormatContext* output, const AudioEncoderSettings& settings);
  /// Forgets everything; the stream stays in the file.
  void Close();
  /// Between a successful Open and Finish.
  bool IsOpen() const;
  /// `samples` holds `frames` × channels interleaved values; null only with 0 frames.
  bool WriteSamples(const float* samples, int64_t frames);
  /// Encodes what is pending and flushes the codec.
  bool Finish();

  const std::wstring& EncoderName() const { return name_; }
  const std::string& LastError() const { return error_; }
  /// The rate the codec runs at (0 when closed).
  int EncodedSampleRate() const;
  /// Converted sample frames waiting for a full block.
  int64_t PendingFrames() const;

 private:
  struct State;
  bool Fail(std::string sentence);
  bool EncodeBlock(int frames);
  bool Drain();

  std::unique_ptr<State> state_;
  std::wstring name_;
  std::string error_;
};

}  // namespace detail

class AudioEncoder {
 public:
  AudioEncoder();
  ~AudioEncoder();
  AudioEncoder(const AudioEncoder&) = delete;
  AudioEncoder& operator=(const AudioEncoder&) = delete;

  bool Open(const AudioEncoderSettings& settings);
  bool WriteSamples(const float* samples, int64_t frames);
  /// True when the finished file is in place at the destination.
  bool Finish();
  /// Discards an unfinished export (its staging file is removed).
  void Close();

  bool IsOpen() const;
  const std::wstring& EncoderName() const;
  const std::string& LastError() const { return error_; }

 private:
  bool Fail(std::string sentence);

  AVFormatContext* output_ = nullptr;
  detail::AttachedAudioEncoder audio_;
  AudioEncoderSettings settings_;
  std::filesystem::path staging_;
  bool headerWritten_ = false;
  bool committed_ = false;
  std::string error_;
};

}  // namespace rmt::media
