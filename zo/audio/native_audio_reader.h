#pragma once
// NativeAudioReader: opens an uncompressed WAV (including the extensible
// format), AIFF or AIFF-C file, reports its format and length, and delivers
// its samples as interleaved 32-bit floats from any frame position.
//
// Every chunk that does not describe the audio is kept (id as stored, data
// without the pad byte, in file order) so that a file written later with
// NativeAudioWriter can carry it over. Kept chunks are bounded: at most
// kMaxPreservedChunks of them and kMaxPreservedChunkBytes of data in all; a
// chunk beyond either bound is skipped, not kept, and the file still opens.
//
// Chunks are padded to even lengths; only the sound data ("data", "SSND")
// may lack its pad byte, and only when it ends the file.
//
// Outside files are hostile input: every size is checked against the file's
// length before it is used, and nothing is allocated from a size the file
// merely claims. Failures return false with a full sentence in LastError().
// One thread at a time; no locks.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "zo/audio/native_audio_format.h"

namespace zo::audio {

inline constexpr std::size_t kMaxPreservedChunks = 1024;
inline constexpr uint64_t kMaxPreservedChunkBytes = 16ull << 20;

class NativeAudioReader {
 public:
  NativeAudioReader();
  ~NativeAudioReader();
  NativeAudioReader(const NativeAudioReader&) = delete;
  NativeAudioReader& operator=(const NativeAudioReader&) = delete;

  // Closes any previous file, then opens and parses `path`; on success the
  // read position is frame 0.
  bool Open(const std::filesystem::path& path);
  // Closes the file and resets all state, including LastError().
  void Close();

  bool IsOpen() const;
  const NativeAudioFormat& Format() const;
  uint64_t FrameCount() const;
  const std::vector<NativeAudioChunk>& PreservedChunks() const;

  // Moves the read position; the frame count itself (the end) is allowed.
  bool SeekFrame(uint64_t frame);
  // Reads up to `frames` frames (frames x channels floats, interleaved) from
  // the read position and advances it; returns the frames read, 0 at the end
  // or on a failed read (the position then stays).
  uint32_t ReadFrames(float* destination, uint32_t frames);

  const std::string& LastError() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace zo::audio
