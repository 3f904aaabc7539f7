// libFuzzer target for the parsers of outside audio files: the WAV/AIFF
// reader (NativeAudioReader) and the peak cache reader (ReadPeakFile). Each
// input is opened by both, as a file, and an opened audio file is read to its
// end and sought around in.
//
// Not part of the CMake build (the file name escapes the benchmark glob).
// Build and run from the repository root:
//
//   clang++ -std=c++20 -g -O1 -fsanitize=fuzzer,address,undefined -I. \
//     bench/fuzz_wav_aiff_reader.cc zo/audio/*.cpp zo/platform/*.cpp zo/core/*.cpp \
//     $(pkg-config --cflags --libs gio-2.0 libpulse) -o /tmp/fuzz_wav_aiff_reader
//   mkdir -p /tmp/fuzz-corpus && /tmp/fuzz_wav_aiff_reader -max_total_time=120 -max_len=4096 /tmp/fuzz-corpus
//
// Seed the corpus with a few small WAV, AIFF and AIFF-C files (for example
// made with sox) for quicker coverage.

#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "zo/audio/native_audio_reader.h"
#include "zo/audio/peak_cache_file.h"

namespace {

// The input lives in an anonymous memory file, reached by path.
int InputFile() {
  static const int fd = ::memfd_create("fuzz-input", 0);
  return fd;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const int fd = InputFile();
  if (fd < 0 || ::ftruncate(fd, 0) != 0) return 0;
  if (size > 0 && ::pwrite(fd, data, size, 0) != static_cast<ssize_t>(size)) return 0;
  const std::string path = "/proc/self/fd/" + std::to_string(fd);

  zo::audio::NativeAudioReader reader;
  if (reader.Open(path)) {
    const uint32_t channels = reader.Format().channels;
    std::vector<float> block(256 * static_cast<std::size_t>(channels));
    while (reader.ReadFrames(block.data(), 256) > 0) {
    }
    const uint64_t frames = reader.FrameCount();
    reader.SeekFrame(frames / 2);
    reader.ReadFrames(block.data(), 256);
    reader.SeekFrame(frames + 1);
    reader.SeekFrame(frames);
    reader.ReadFrames(block.data(), 1);
  }
  (void)zo::audio::ReadPeakFile(path);
  return 0;
}
