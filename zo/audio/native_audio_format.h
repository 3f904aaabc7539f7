#pragma once
// The records shared by the WAV/AIFF reader and writer and their callers: the
// format of a native audio file and one extra chunk carried from a file read
// to a file written, plus the few format facts both sides must agree on.
//
// Integer samples use one scale in both directions: a stored value v of b bits
// is the float v / 2^(b-1), and a float x is stored as round(x * 2^(b-1))
// clamped to the b-bit range. So any file of 8, 16 or 24 bits, and any 32-bit
// file whose samples fit a float's 24-bit significand, opens and saves again
// without a single sample changing.

#include <array>
#include <cstdint>
#include <vector>

namespace zo::audio {

enum class NativeAudioContainer : int32_t {
  Wav = 0,
  Aiff = 1,  // the reader reports AIFF-C as AIFF as well
};

enum class NativeAudioSampleEncoding : int32_t {
  Integer = 0,  // two's complement PCM (unsigned for 8-bit WAV)
  Float = 1,    // IEEE float
};

// Container, sample encoding, rate, channels and bits of a native audio file.
// Bits are 8, 16, 24 or 32 for integer samples and 32 or 64 for float.
struct NativeAudioFormat {
  NativeAudioContainer container = NativeAudioContainer::Wav;
  NativeAudioSampleEncoding encoding = NativeAudioSampleEncoding::Integer;
  uint32_t sampleRate = 0;
  uint16_t channels = 0;
  uint16_t bitsPerSample = 0;
};

// One chunk of a file that does not describe the audio itself: its id as
// stored and its data without a pad byte.
struct NativeAudioChunk {
  std::array<char, 4> id{};
  std::vector<uint8_t> data;
};

inline constexpr uint32_t kMaxNativeAudioSampleRate = 768000;
inline constexpr uint16_t kMaxNativeAudioChannels = 64;

// The speaker mask of the WAVE extensible format for a channel count; 0 for
// counts without a standard layout (0 and 9 or more).
uint32_t StandardWaveChannelMask(uint32_t channels);

// True for the chunk ids that describe the audio itself and are therefore
// never carried over: "fmt ", "data", "ds64" in WAV; "COMM", "SSND", "FVER"
// in AIFF.
bool StructuralChunk(NativeAudioContainer container, const std::array<char, 4>& id);

// 2^(bits-1) as a float: the integer scale of a sample width.
inline constexpr float IntegerSampleScale(uint16_t bits) {
  return bits == 8 ? 128.0f : bits == 16 ? 32768.0f : bits == 24 ? 8388608.0f : 2147483648.0f;
}

}  // namespace zo::audio
