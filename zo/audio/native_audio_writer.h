#pragma once
// NativeAudioWriter: writes interleaved float audio into an uncompressed WAV
// or AIFF file.
//
// The destination is never written directly: samples go into a staging file
// beside it, the header sizes are patched at the end, and only then is the
// file published over the destination, the previous file kept as its backup
// copy. Until then a partial output is never visible at the destination, and
// an unfinished staging file is removed by Close and by destruction.
//
// Calling order: Open, any number of WriteFrames, then Finish (or
// FinishStaged and a commit by the caller), then Close or destruction. Every
// failure returns false and leaves a full sentence in LastError(). One thread
// at a time; no locks.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string>

#include "zo/audio/native_audio_format.h"

namespace zo::audio {

class NativeAudioWriter {
 public:
  NativeAudioWriter();
  ~NativeAudioWriter();
  NativeAudioWriter(const NativeAudioWriter&) = delete;
  NativeAudioWriter& operator=(const NativeAudioWriter&) = delete;

  // Validates the format (WAV: integer 8/16/24/32 or float 32/64 bits; AIFF:
  // integer only; 1 to 768000 Hz; 1 to 64 channels), creates the destination's
  // folder, opens a new staging file and writes the header with the extra
  // chunks (structural ids are skipped).
  bool Open(const std::filesystem::path& destination, const NativeAudioFormat& format,
            std::span<const NativeAudioChunk> extraChunks = {});

  // Converts and appends `frames` interleaved frames. Refuses, writing
  // nothing, a block that would take the file past its 32-bit size fields.
  bool WriteFrames(const float* samples, uint32_t frames);

  // Completes the staging file (pad byte, sizes) and hands its path over; the
  // caller then owns and commits it.
  bool FinishStaged(std::filesystem::path* stagingPath);

  // FinishStaged, then publishes over the destination with a durable backup
  // of an existing destination.
  bool Finish();

  // Closes, removes an unfinished staging file and resets all state,
  // including LastError().
  void Close();

  bool IsOpen() const;
  uint64_t FramesWritten() const;
  const std::string& LastError() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace zo::audio
