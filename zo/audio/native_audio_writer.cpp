#include "zo/audio/native_audio_writer.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <system_error>
#include <vector>

#include "zo/audio/byte_order.h"
#include "zo/audio/ieee_extended.h"
#include "zo/audio/native_audio_limit.h"
#include "zo/platform/durable_file.h"
#include "zo/platform/durable_file_ops.h"
#include "zo/platform/path_utils.h"
#include "zo/platform/staging_paths.h"

namespace zo::audio {
namespace {

namespace fs = std::filesystem;

constexpr char kInvalidFormat[] = "The native audio output format is invalid.";
constexpr char kFolderNotCreated[] = "The audio output directory could not be created.";
constexpr char kHeaderNotWritten[] = "The native audio header could not be written.";
constexpr char kContainerLimit[] = "The native audio file exceeds the 32-bit container limit.";
constexpr char kSamplesNotWritten[] = "The native audio samples could not be written.";
constexpr char kStagingMissing[] = "The native audio staging destination is missing.";
constexpr char kNotFinalized[] = "The native audio header could not be finalized.";
constexpr char kNotCommitted[] = "The native audio file could not be committed.";

constexpr uint64_t kMaxChunkBytes = 0xFFFFFFFFu;
constexpr std::size_t kConvertBlockSamples = 4096;
constexpr uint8_t kPcmSubFormatTail[8] = {0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};

bool ValidFormat(const NativeAudioFormat& f) {
  if (f.sampleRate < 1 || f.sampleRate > kMaxNativeAudioSampleRate) return false;
  if (f.channels < 1 || f.channels > kMaxNativeAudioChannels) return false;
  if (f.container != NativeAudioContainer::Wav && f.container != NativeAudioContainer::Aiff) return false;
  switch (f.encoding) {
    case NativeAudioSampleEncoding::Integer:
      return f.bitsPerSample == 8 || f.bitsPerSample == 16 || f.bitsPerSample == 24 || f.bitsPerSample == 32;
    case NativeAudioSampleEncoding::Float:
      return f.container == NativeAudioContainer::Wav && (f.bitsPerSample == 32 || f.bitsPerSample == 64);
  }
  return false;
}

void WriteU32(std::ostream& out, uint32_t value, bool big_endian) {
  uint8_t bytes[4];
  big_endian ? detail::StoreBE32(bytes, value) : detail::StoreLE32(bytes, value);
  out.write(reinterpret_cast<const char*>(bytes), 4);
}

void WriteU16(std::ostream& out, uint16_t value, bool big_endian) {
  uint8_t bytes[2];
  big_endian ? detail::StoreBE16(bytes, value) : detail::StoreLE16(bytes, value);
  out.write(reinterpret_cast<const char*>(bytes), 2);
}

// One extra chunk: id, size, data and a zero pad byte after odd-sized data.
bool WriteChunk(std::ostream& out, const NativeAudioChunk& chunk, bool big_endian) {
  if (chunk.data.size() > kMaxChunkBytes) return false;
  out.write(chunk.id.data(), 4);
  WriteU32(out, static_cast<uint32_t>(chunk.data.size()), big_endian);
  if (!chunk.data.empty()) {
    out.write(reinterpret_cast<const char*>(chunk.data.data()), static_cast<std::streamsize>(chunk.data.size()));
  }
  if (chunk.data.size() % 2 != 0) out.put('\0');
  return static_cast<bool>(out);
}

uint64_t PaddedChunkBytes(const NativeAudioChunk& chunk) {
  const uint64_t size = chunk.data.size();
  return 8 + size + (size & 1);
}

// round(x * 2^(bits-1)), halves away from zero, within the signed range of
// `bits`; not-a-number is silence.
inline int32_t QuantizeSample(float sample, uint16_t bits) {
  if (std::isnan(sample)) return 0;
  const double scale = IntegerSampleScale(bits);
  const double x = std::clamp(static_cast<double>(sample), -1.0, 1.0);
  const double v = std::min(std::round(x * scale), scale - 1.0);
  return static_cast<int32_t>(static_cast<int64_t>(v));
}

}  // namespace

struct NativeAudioWriter::Impl {
  std::fstream file;
  fs::path destination;
  fs::path stagingPath;
  NativeAudioFormat format;
  uint64_t framesWritten = 0;
  std::streamoff sizeFieldPosition = 0;
  std::streamoff frameCountPosition = 0;
  std::streamoff dataStart = 0;
  bool bigEndian = false;
  bool finished = false;
  std::string lastError;
  // Not among the recorded fields of a file: the frame limit fixed by the
  // header and the block that samples are converted into.
  uint64_t frameLimit = 0;
  std::vector<uint8_t> convertBuffer;
};

NativeAudioWriter::NativeAudioWriter() : impl_(std::make_unique<Impl>()) {}

NativeAudioWriter::~NativeAudioWriter() { Close(); }

void NativeAudioWriter::Close() {
  if (impl_->file.is_open()) impl_->file.close();
  if (!impl_->finished && !impl_->stagingPath.empty()) platform::RemoveFile(impl_->stagingPath);
  impl_ = std::make_unique<Impl>();
}

bool NativeAudioWriter::IsOpen() const { return impl_->file.is_open(); }
uint64_t NativeAudioWriter::FramesWritten() const { return impl_->framesWritten; }
const std::string& NativeAudioWriter::LastError() const { return impl_->lastError; }

bool NativeAudioWriter::Open(const fs::path& destination, const NativeAudioFormat& format,
                             std::span<const NativeAudioChunk> extraChunks) {
  Close();
  Impl& s = *impl_;
  if (destination.empty() || !ValidFormat(format)) {
    s.lastError = kInvalidFormat;
    return false;
  }
  const fs::path folder = destination.parent_path();
  if (!folder.empty()) {
    std::error_code ec;
    fs::create_directories(folder, ec);
    if (ec || !fs::is_directory(folder, ec)) {
      s.lastError = kFolderNotCreated;
      return false;
    }
  }

  const bool wav = format.container == NativeAudioContainer::Wav;
  const uint32_t frame_bytes = static_cast<uint32_t>(format.bitsPerSample / 8) * format.channels;
  const bool extensible = wav && format.channels >= 3;
  uint64_t data_start = wav ? (extensible ? 68 : 44) : 54;
  for (const NativeAudioChunk& chunk : extraChunks) {
    if (StructuralChunk(format.container, chunk.id)) continue;
    if (chunk.data.size() > kMaxChunkBytes) {
      s.lastError = kHeaderNotWritten;
      return false;
    }
    data_start += PaddedChunkBytes(chunk);
  }
  // The header alone must leave the outer size field room for the samples.
  const uint64_t frame_limit = NativeAudioFrameLimit(format.container, data_start, frame_bytes);
  if (data_start - 8 > 0xFFFFFFFFu) {
    s.lastError = kContainerLimit;
    return false;
  }

  s.destination = destination;
  s.stagingPath = platform::UniqueStagingPathFor(destination);
  platform::RemoveFile(s.stagingPath);
  s.format = format;
  s.bigEndian = !wav;
  s.frameLimit = frame_limit;

  // The staging file is created new (never through a link), then filled
  // through the buffered stream. It stays private until it is published
  // over an existing destination, whose permission bits it then takes.
  platform::FileOps& ops = platform::ActiveFileOps();
  const platform::FileStatus existing = ops.Status(destination, /*follow_links=*/true);
  const int fd = ops.CreateExclusive(s.stagingPath, existing.kind == platform::FileKind::NotFound ? 0666 : 0600);
  if (fd >= 0) {
    ops.Close(fd);
    s.file.open(s.stagingPath, std::ios::in | std::ios::out | std::ios::binary | std::ios::trunc);
  }
  if (fd < 0 || !s.file.is_open()) {
    const fs::path shown = folder.empty() ? fs::path(".") : folder;
    std::string message = "The audio staging file could not be opened in " + shown.string() +
                          ". The folder must exist and be writable.";
    if (fd >= 0) platform::RemoveFile(s.stagingPath);
    impl_ = std::make_unique<Impl>();
    impl_->lastError = std::move(message);
    return false;
  }

  std::fstream& out = s.file;
  const bool be = s.bigEndian;
  bool chunks_ok = true;
  if (wav) {
    const bool is_float = format.encoding == NativeAudioSampleEncoding::Float;
    const uint16_t block_align = static_cast<uint16_t>(frame_bytes);
    out.write("RIFF", 4);
    WriteU32(out, 0, be);
    out.write("WAVEfmt ", 8);
    WriteU32(out, extensible ? 40 : 16, be);
    WriteU16(out, extensible ? 0xFFFE : (is_float ? 3 : 1), be);
    WriteU16(out, format.channels, be);
    WriteU32(out, format.sampleRate, be);
    WriteU32(out, block_align * format.sampleRate, be);
    WriteU16(out, block_align, be);
    WriteU16(out, format.bitsPerSample, be);
    if (extensible) {
      WriteU16(out, 22, be);
      WriteU16(out, format.bitsPerSample, be);
      WriteU32(out, StandardWaveChannelMask(format.channels), be);
      WriteU32(out, is_float ? 3 : 1, be);
      WriteU16(out, 0, be);
      WriteU16(out, 0x0010, be);
      out.write(reinterpret_cast<const char*>(kPcmSubFormatTail), 8);
    }
    for (const NativeAudioChunk& chunk : extraChunks) {
      if (!StructuralChunk(format.container, chunk.id)) chunks_ok = chunks_ok && WriteChunk(out, chunk, be);
    }
    out.write("data", 4);
    s.sizeFieldPosition = out.tellp();
    WriteU32(out, 0, be);
  } else {
    uint8_t rate[10];
    EncodeExtendedSampleRate(format.sampleRate, rate);
    out.write("FORM", 4);
    WriteU32(out, 0, be);
    out.write("AIFFCOMM", 8);
    WriteU32(out, 18, be);
    WriteU16(out, format.channels, be);
    s.frameCountPosition = out.tellp();
    WriteU32(out, 0, be);
    WriteU16(out, format.bitsPerSample, be);
    out.write(reinterpret_cast<const char*>(rate), 10);
    for (const NativeAudioChunk& chunk : extraChunks) {
      if (!StructuralChunk(format.container, chunk.id)) chunks_ok = chunks_ok && WriteChunk(out, chunk, be);
    }
    out.write("SSND", 4);
    s.sizeFieldPosition = out.tellp();
    WriteU32(out, 0, be);
    WriteU32(out, 0, be);  // offset
    WriteU32(out, 0, be);  // block size
  }
  s.dataStart = out.tellp();
  if (!chunks_ok || !out || s.dataStart != static_cast<std::streamoff>(data_start)) {
    Close();
    impl_->lastError = kHeaderNotWritten;
    return false;
  }
  return true;
}

bool NativeAudioWriter::WriteFrames(const float* samples, uint32_t frames) {
  Impl& s = *impl_;
  if (!s.file.is_open()) return frames == 0;
  if (frames == 0) return true;
  if (samples == nullptr) return false;
  if (frames > s.frameLimit || s.framesWritten > s.frameLimit - frames) {
    s.lastError = kContainerLimit;
    return false;
  }

  const uint16_t bits = s.format.bitsPerSample;
  const std::size_t width = bits / 8;
  const bool is_float = s.format.encoding == NativeAudioSampleEncoding::Float;
  const bool wav8 = bits == 8 && !s.bigEndian;
  s.convertBuffer.resize(kConvertBlockSamples * width);
  uint64_t remaining = static_cast<uint64_t>(frames) * s.format.channels;
  const float* in = samples;
  while (remaining > 0 && s.file) {
    const std::size_t n = static_cast<std::size_t>(std::min<uint64_t>(remaining, kConvertBlockSamples));
    uint8_t* out = s.convertBuffer.data();
    if (is_float && bits == 32) {
      for (std::size_t i = 0; i < n; ++i) detail::StoreLE32(out + 4 * i, detail::BitsFromFloat(in[i]));
    } else if (is_float) {
      for (std::size_t i = 0; i < n; ++i) {
        detail::StoreLE64(out + 8 * i, detail::BitsFromDouble(static_cast<double>(in[i])));
      }
    } else if (wav8) {
      for (std::size_t i = 0; i < n; ++i) out[i] = static_cast<uint8_t>(QuantizeSample(in[i], 8) + 128);
    } else {
      for (std::size_t i = 0; i < n; ++i) {
        const uint32_t v = static_cast<uint32_t>(QuantizeSample(in[i], bits));
        uint8_t* p = out + width * i;
        for (std::size_t b = 0; b < width; ++b) {
          const std::size_t shift = 8 * (s.bigEndian ? width - 1 - b : b);
          p[b] = static_cast<uint8_t>(v >> shift);
        }
      }
    }
    s.file.write(reinterpret_cast<const char*>(out), static_cast<std::streamsize>(n * width));
    in += n;
    remaining -= n;
  }
  if (!s.file) {
    s.lastError = kSamplesNotWritten;
    return false;
  }
  s.framesWritten += frames;
  return true;
}

bool NativeAudioWriter::FinishStaged(fs::path* stagingPath) {
  Impl& s = *impl_;
  if (stagingPath == nullptr) {
    s.lastError = kStagingMissing;
    return false;
  }
  if (!s.file.is_open()) return false;
  // A stream that failed earlier (a full disk, say) cannot be completed; say
  // so rather than blame the container's size.
  std::streamoff end = s.file ? static_cast<std::streamoff>(s.file.tellp()) : -1;
  if (!s.file || end < s.dataStart) {
    s.lastError = kNotFinalized;
    return false;
  }
  const uint64_t sample_bytes = static_cast<uint64_t>(end - s.dataStart);
  if (sample_bytes % 2 != 0) {
    s.file.put('\0');
    end += 1;
  }
  const uint64_t file_length = static_cast<uint64_t>(end);
  constexpr uint64_t k2To32 = uint64_t{1} << 32;
  if (file_length - 8 >= k2To32 || sample_bytes >= k2To32 || s.framesWritten >= k2To32 ||
      (s.bigEndian && sample_bytes + 8 >= k2To32)) {
    s.lastError = kContainerLimit;
    return false;
  }
  const bool be = s.bigEndian;
  s.file.seekp(4);
  WriteU32(s.file, static_cast<uint32_t>(file_length - 8), be);
  s.file.seekp(s.sizeFieldPosition);
  WriteU32(s.file, static_cast<uint32_t>(be ? sample_bytes + 8 : sample_bytes), be);
  if (be) {
    s.file.seekp(s.frameCountPosition);
    WriteU32(s.file, static_cast<uint32_t>(s.framesWritten), be);
  }
  s.file.flush();
  if (!s.file) {
    s.lastError = kNotFinalized;
    return false;
  }
  s.file.close();
  if (s.file.fail()) {
    s.lastError = kNotFinalized;
    return false;
  }
  *stagingPath = s.stagingPath;
  s.finished = true;
  return true;
}

bool NativeAudioWriter::Finish() {
  fs::path staging;
  if (!FinishStaged(&staging)) return false;
  Impl& s = *impl_;
  if (!platform::CommitFile(staging, s.destination, platform::BackupPathFor(s.destination))) {
    platform::RemoveFile(staging);
    s.lastError = kNotCommitted;
    return false;
  }
  return true;
}

}  // namespace zo::audio
