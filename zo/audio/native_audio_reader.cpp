#include "zo/audio/native_audio_reader.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <fstream>
#include <functional>
#include <string_view>
#include <system_error>

#include "zo/audio/byte_order.h"
#include "zo/audio/ieee_extended.h"

namespace zo::audio {
namespace {

namespace fs = std::filesystem;

constexpr char kMissingOrShort[] = "The native audio file is missing or too short.";
constexpr char kHeaderNotRead[] = "The native audio header could not be read.";
constexpr char kUnsupported[] = "The WAV or AIFF structure or sample format is unsupported.";

constexpr uint32_t kMinFormatChunk = 16;
constexpr uint32_t kMaxFormatChunk = 4096;
constexpr uint32_t kMinCommonChunk = 18;
constexpr uint32_t kMinCommonChunkAifc = 22;
constexpr uint16_t kTagPcm = 1;
constexpr uint16_t kTagFloat = 3;
constexpr uint16_t kTagExtensible = 0xFFFE;

enum class SampleType {
  U8,     // unsigned 8-bit (WAV)
  S8,     // signed 8-bit (AIFF)
  S16,
  S24,
  S32,
  F32,
  F64,
};

bool IdIs(const std::array<char, 4>& id, std::string_view name) {
  return std::string_view(id.data(), 4) == name;
}

}  // namespace

struct NativeAudioReader::Impl {
  std::ifstream input;
  NativeAudioFormat format;
  uint64_t frameCount = 0;
  uint64_t position = 0;
  uint64_t dataOffset = 0;
  uint64_t dataBytes = 0;
  uint16_t bytesPerSample = 0;
  bool bigEndianSamples = false;
  bool unsignedBytes = false;
  std::vector<NativeAudioChunk> preservedChunks;
  std::vector<uint8_t> scratch;
  std::string lastError;

  // Parse-time state, not part of an open file's record.
  uint64_t fileSize = 0;
  uint64_t preservedBytes = 0;

  uint32_t FrameBytes() const { return static_cast<uint32_t>(format.channels) * bytesPerSample; }

  bool ReadAt(uint64_t offset, void* buffer, std::size_t size) {
    input.clear();
    input.seekg(static_cast<std::streamoff>(offset));
    if (!input) return false;
    input.read(static_cast<char*>(buffer), static_cast<std::streamsize>(size));
    return static_cast<std::size_t>(input.gcount()) == size && static_cast<bool>(input);
  }

  // Visits every chunk header from byte 12: the id, the declared size and the
  // offset of the chunk's data. A chunk whose padded end lies past the end of
  // the file fails the walk, as does a visitor that answers false. The one
  // exception is an odd-sized sound chunk that ends exactly at the end of the
  // file: common writers (sox among them) leave out that last pad byte.
  bool WalkChunks(bool big_endian_sizes, std::string_view sound_id,
                  const std::function<bool(const std::array<char, 4>&, uint32_t, uint64_t)>& visit) {
    if (fileSize < 20) return false;
    uint64_t pos = 12;
    while (fileSize - pos >= 8) {
      uint8_t header[8];
      if (!ReadAt(pos, header, 8)) return false;
      std::array<char, 4> id;
      std::memcpy(id.data(), header, 4);
      const uint32_t size = big_endian_sizes ? detail::LoadBE32(header + 4) : detail::LoadLE32(header + 4);
      uint64_t end = pos + 8 + size + (size & 1u);
      if (end > fileSize) {
        if (!IdIs(id, sound_id) || end - 1 != fileSize) return false;
        end = fileSize;  // the sound data's missing pad byte
      }
      if (!visit(id, size, pos + 8)) return false;
      pos = end;
    }
    return true;
  }

  // Keeps a chunk within the bounds on kept chunks; a chunk beyond them is
  // passed over. False only when a chunk that fits cannot be read.
  bool Preserve(const std::array<char, 4>& id, uint32_t size, uint64_t data_offset) {
    if (preservedChunks.size() >= kMaxPreservedChunks || size > kMaxPreservedChunkBytes - preservedBytes) {
      return true;
    }
    NativeAudioChunk chunk;
    chunk.id = id;
    chunk.data.resize(size);
    if (size > 0 && !ReadAt(data_offset, chunk.data.data(), size)) return false;
    preservedBytes += size;
    preservedChunks.push_back(std::move(chunk));
    return true;
  }

  bool ParseWav() {
    bool have_format = false;
    bool have_data = false;
    const bool walked = WalkChunks(false, "data", [&](const std::array<char, 4>& id, uint32_t size, uint64_t at) {
      if (IdIs(id, "fmt ")) {
        if (size < kMinFormatChunk || size > kMaxFormatChunk) return false;
        uint8_t fmt[kMaxFormatChunk];
        if (!ReadAt(at, fmt, size)) return false;
        uint16_t tag = detail::LoadLE16(fmt);
        const uint16_t channels = detail::LoadLE16(fmt + 2);
        const uint32_t rate = detail::LoadLE32(fmt + 4);
        const uint16_t block_align = detail::LoadLE16(fmt + 12);
        const uint16_t bits = detail::LoadLE16(fmt + 14);
        if (tag == kTagExtensible) {
          if (size < 40) return false;
          tag = detail::LoadLE16(fmt + 24);
        }
        if (channels < 1 || channels > kMaxNativeAudioChannels) return false;
        if (rate < 1 || rate > kMaxNativeAudioSampleRate) return false;
        if (tag == kTagPcm) {
          if (bits != 8 && bits != 16 && bits != 24 && bits != 32) return false;
        } else if (tag == kTagFloat) {
          if (bits != 32 && bits != 64) return false;
        } else {
          return false;
        }
        if (block_align != channels * (bits / 8)) return false;
        format.container = NativeAudioContainer::Wav;
        format.encoding = tag == kTagFloat ? NativeAudioSampleEncoding::Float : NativeAudioSampleEncoding::Integer;
        format.sampleRate = rate;
        format.channels = channels;
        format.bitsPerSample = bits;
        bytesPerSample = bits / 8;
        bigEndianSamples = false;
        unsignedBytes = tag == kTagPcm && bits == 8;
        have_format = true;
        return true;
      }
      if (IdIs(id, "data")) {
        dataOffset = at;
        dataBytes = size;
        have_data = true;
        return true;
      }
      if (IdIs(id, "ds64")) return true;
      return Preserve(id, size, at);
    });
    return walked && have_format && have_data && FinishLayout(0, false);
  }

  bool ParseAiff(bool aifc) {
    bool have_common = false;
    bool have_sound = false;
    uint32_t common_frames = 0;
    const bool walked = WalkChunks(true, "SSND", [&](const std::array<char, 4>& id, uint32_t size, uint64_t at) {
      if (IdIs(id, "COMM")) {
        if (size < (aifc ? kMinCommonChunkAifc : kMinCommonChunk) || size > kMaxFormatChunk) return false;
        uint8_t comm[kMaxFormatChunk];
        if (!ReadAt(at, comm, size)) return false;
        const uint16_t channels = detail::LoadBE16(comm);
        const uint32_t frames = detail::LoadBE32(comm + 2);
        uint16_t bits = detail::LoadBE16(comm + 6);
        const std::optional<uint32_t> rate = DecodeExtendedSampleRate(comm + 8);
        if (channels < 1 || channels > kMaxNativeAudioChannels || !rate) return false;
        bool big_endian = true;
        bool is_float = false;
        if (aifc) {
          const std::string_view compression(reinterpret_cast<const char*>(comm + 18), 4);
          if (compression == "NONE" || compression == "twos") {
          } else if (compression == "sowt") {
            big_endian = false;
          } else if (compression == "fl32" || compression == "FL32") {
            is_float = true;
            bits = 32;
          } else if (compression == "fl64" || compression == "FL64") {
            is_float = true;
            bits = 64;
          } else {
            return false;
          }
        }
        if (!is_float && bits != 8 && bits != 16 && bits != 24 && bits != 32) return false;
        format.container = NativeAudioContainer::Aiff;
        format.encoding = is_float ? NativeAudioSampleEncoding::Float : NativeAudioSampleEncoding::Integer;
        format.sampleRate = *rate;
        format.channels = channels;
        format.bitsPerSample = bits;
        bytesPerSample = bits / 8;
        bigEndianSamples = big_endian;
        unsignedBytes = false;
        common_frames = frames;
        have_common = true;
        return true;
      }
      if (IdIs(id, "SSND")) {
        if (size < 8) return false;
        uint8_t head[8];
        if (!ReadAt(at, head, 8)) return false;
        const uint64_t offset = detail::LoadBE32(head);
        if (offset + 8 > size) return false;
        dataOffset = at + 8 + offset;
        dataBytes = size - 8 - offset;
        have_sound = true;
        return true;
      }
      if (IdIs(id, "FVER")) return true;
      return Preserve(id, size, at);
    });
    return walked && have_common && have_sound && FinishLayout(common_frames, true);
  }

  bool FinishLayout(uint32_t declared_frames, bool check_declared) {
    const uint32_t frame_bytes = FrameBytes();
    if (frame_bytes == 0 || dataBytes % frame_bytes != 0) return false;
    frameCount = dataBytes / frame_bytes;
    if (check_declared && declared_frames != 0 && declared_frames != frameCount) return false;
    return true;
  }

  SampleType Type() const {
    if (format.encoding == NativeAudioSampleEncoding::Float) return bytesPerSample == 4 ? SampleType::F32 : SampleType::F64;
    switch (bytesPerSample) {
      case 1: return unsignedBytes ? SampleType::U8 : SampleType::S8;
      case 2: return SampleType::S16;
      case 3: return SampleType::S24;
      default: return SampleType::S32;
    }
  }
};

namespace {

// Straight per-type loops, one per byte order, so each can be vectorised.
template <bool BigEndian>
void ConvertSamples(SampleType type, const uint8_t* in, float* out, std::size_t count) {
  switch (type) {
    case SampleType::U8:
      for (std::size_t i = 0; i < count; ++i) out[i] = static_cast<float>(static_cast<int>(in[i]) - 128) * (1.0f / 128.0f);
      break;
    case SampleType::S8:
      for (std::size_t i = 0; i < count; ++i) out[i] = static_cast<float>(static_cast<int8_t>(in[i])) * (1.0f / 128.0f);
      break;
    case SampleType::S16:
      for (std::size_t i = 0; i < count; ++i) {
        const uint16_t raw = BigEndian ? detail::LoadBE16(in + 2 * i) : detail::LoadLE16(in + 2 * i);
        out[i] = static_cast<float>(static_cast<int16_t>(raw)) * (1.0f / 32768.0f);
      }
      break;
    case SampleType::S24:
      for (std::size_t i = 0; i < count; ++i) {
        const uint8_t* p = in + 3 * i;
        const uint32_t raw = BigEndian ? (uint32_t{p[0]} << 16) | (uint32_t{p[1]} << 8) | p[2]
                                       : uint32_t{p[0]} | (uint32_t{p[1]} << 8) | (uint32_t{p[2]} << 16);
        // Sign from bit 23: move it to bit 31, then shift back arithmetically.
        const int32_t value = static_cast<int32_t>(raw << 8) >> 8;
        out[i] = static_cast<float>(value) * (1.0f / 8388608.0f);
      }
      break;
    case SampleType::S32:
      for (std::size_t i = 0; i < count; ++i) {
        const uint32_t raw = BigEndian ? detail::LoadBE32(in + 4 * i) : detail::LoadLE32(in + 4 * i);
        out[i] = static_cast<float>(static_cast<int32_t>(raw)) * (1.0f / 2147483648.0f);
      }
      break;
    case SampleType::F32:
      for (std::size_t i = 0; i < count; ++i) {
        out[i] = detail::FloatFromBits(BigEndian ? detail::LoadBE32(in + 4 * i) : detail::LoadLE32(in + 4 * i));
      }
      break;
    case SampleType::F64:
      for (std::size_t i = 0; i < count; ++i) {
        out[i] = static_cast<float>(
            detail::DoubleFromBits(BigEndian ? detail::LoadBE64(in + 8 * i) : detail::LoadLE64(in + 8 * i)));
      }
      break;
  }
}

}  // namespace

NativeAudioReader::NativeAudioReader() : impl_(std::make_unique<Impl>()) {}
NativeAudioReader::~NativeAudioReader() = default;

void NativeAudioReader::Close() { impl_ = std::make_unique<Impl>(); }

bool NativeAudioReader::IsOpen() const { return impl_->input.is_open() && impl_->format.sampleRate != 0; }
const NativeAudioFormat& NativeAudioReader::Format() const { return impl_->format; }
uint64_t NativeAudioReader::FrameCount() const { return impl_->frameCount; }
const std::vector<NativeAudioChunk>& NativeAudioReader::PreservedChunks() const { return impl_->preservedChunks; }
const std::string& NativeAudioReader::LastError() const { return impl_->lastError; }

bool NativeAudioReader::Open(const fs::path& path) {
  Close();
  std::error_code ec;
  // file_size answers only for regular files, so a pipe or device is never opened.
  const uintmax_t size = fs::file_size(path, ec);
  if (ec || size < 12) {
    impl_->lastError = kMissingOrShort;
    return false;
  }
  Impl& s = *impl_;
  s.fileSize = size;
  s.input.open(path, std::ios::in | std::ios::binary);
  uint8_t head[12];
  if (!s.input.is_open() || !s.ReadAt(0, head, 12)) {
    Close();
    impl_->lastError = kHeaderNotRead;
    return false;
  }
  const std::string_view riff(reinterpret_cast<const char*>(head), 4);
  const std::string_view kind(reinterpret_cast<const char*>(head + 8), 4);
  bool parsed = false;
  if (riff == "RIFF" && kind == "WAVE") {
    parsed = s.ParseWav();
  } else if (riff == "FORM" && (kind == "AIFF" || kind == "AIFC")) {
    parsed = s.ParseAiff(kind == "AIFC");
  }
  if (!parsed) {
    Close();
    impl_->lastError = kUnsupported;
    return false;
  }
  s.input.clear();
  s.input.seekg(static_cast<std::streamoff>(s.dataOffset));
  if (!s.input.good()) {
    Close();
    return false;
  }
  return true;
}

bool NativeAudioReader::SeekFrame(uint64_t frame) {
  Impl& s = *impl_;
  if (!IsOpen() || frame > s.frameCount) return false;
  const uint64_t frame_bytes = s.FrameBytes();
  if (frame_bytes != 0 && frame > (UINT64_MAX - s.dataOffset) / frame_bytes) return false;
  s.input.clear();
  s.input.seekg(static_cast<std::streamoff>(s.dataOffset + frame * frame_bytes));
  if (!s.input) return false;
  s.position = frame;
  return true;
}

uint32_t NativeAudioReader::ReadFrames(float* destination, uint32_t frames) {
  Impl& s = *impl_;
  if (!IsOpen() || frames == 0 || destination == nullptr) return 0;
  const uint64_t n = std::min<uint64_t>(frames, s.frameCount - s.position);
  if (n == 0) return 0;
  const std::size_t bytes = static_cast<std::size_t>(n * s.FrameBytes());
  if (s.scratch.size() < bytes) s.scratch.resize(bytes);
  s.input.read(reinterpret_cast<char*>(s.scratch.data()), static_cast<std::streamsize>(bytes));
  if (!s.input || static_cast<std::size_t>(s.input.gcount()) != bytes) return 0;
  const std::size_t samples = static_cast<std::size_t>(n) * s.format.channels;
  if (s.bigEndianSamples) {
    ConvertSamples<true>(s.Type(), s.scratch.data(), destination, samples);
  } else {
    ConvertSamples<false>(s.Type(), s.scratch.data(), destination, samples);
  }
  s.position += n;
  return static_cast<uint32_t>(n);
}

}  // namespace zo::audio
