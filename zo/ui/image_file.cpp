// Image file entry points: format recognition, size limit, alpha handling
// around the encoders, and the atomic PNG write.

#include "zo/ui/image_file.h"

#include <algorithm>
#include <atomic>
#include <climits>
#include <cstring>
#include <fstream>
#include <new>
#include <system_error>

#include "zo/platform/durable_file.h"
#include "zo/ui/image_file_internal.h"

namespace zo::ui {
namespace {

std::atomic<std::uint64_t> gPixelLimit{kDefaultImagePixelLimit};

enum class FileFormat { Unknown, Png, Jpeg };

constexpr std::size_t kSignatureBytes = 8;

FileFormat RecogniseFormat(const unsigned char* bytes, std::size_t count) {
  static constexpr unsigned char kPng[kSignatureBytes] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  if (count >= sizeof kPng && std::memcmp(bytes, kPng, sizeof kPng) == 0) return FileFormat::Png;
  if (count >= 3 && bytes[0] == 0xFF && bytes[1] == 0xD8 && bytes[2] == 0xFF) return FileFormat::Jpeg;
  return FileFormat::Unknown;
}

DecodedImage Decode(const unsigned char* bytes, std::size_t count) {
  switch (RecogniseFormat(bytes, count)) {
    case FileFormat::Png:
      return detail::DecodePng(bytes, count);
    case FileFormat::Jpeg:
      return detail::DecodeJpeg(bytes, count);
    case FileFormat::Unknown:
      break;
  }
  return {};
}

// Reads a whole file, but only after its first bytes name a format we read,
// so that a large file of another kind is not loaded for nothing.
bool ReadImageFileBytes(const std::filesystem::path& path, std::vector<unsigned char>& bytes) {
  std::error_code ec;
  if (!std::filesystem::is_regular_file(path, ec)) return false;
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  unsigned char head[kSignatureBytes] = {};
  in.read(reinterpret_cast<char*>(head), sizeof head);
  const std::size_t headSize = static_cast<std::size_t>(in.gcount());
  if (RecogniseFormat(head, headSize) == FileFormat::Unknown) return false;
  bytes.assign(head, head + headSize);
  // Read the rest in one piece when the size is known; a file that grows or
  // shrinks meanwhile is still read to its end.
  const std::uintmax_t size = std::filesystem::file_size(path, ec);
  if (!ec && size > headSize) {
    bytes.resize(static_cast<std::size_t>(size));
    in.read(reinterpret_cast<char*>(bytes.data() + headSize), static_cast<std::streamsize>(size - headSize));
    bytes.resize(headSize + static_cast<std::size_t>(in.gcount()));
  }
  char block[1 << 16];
  while (in.read(block, sizeof block) || in.gcount() > 0) {
    bytes.insert(bytes.end(), block, block + in.gcount());
  }
  return !in.bad();
}

// The caller's rows as tightly packed straight-alpha BGRA: the caller's own
// memory when it already is, else a converted copy held in `storage`.
const unsigned char* StraightRows(const unsigned char* pixels, int width, int height, int bytesPerRow,
                                  bool premultiplied, std::vector<unsigned char>& storage) {
  const std::size_t rowBytes = static_cast<std::size_t>(width) * 4u;
  if (!premultiplied && static_cast<std::size_t>(bytesPerRow) == rowBytes) return pixels;
  storage.resize(rowBytes * static_cast<std::size_t>(height));
  for (int y = 0; y < height; ++y) {
    const unsigned char* source =
        pixels + static_cast<std::size_t>(y) * static_cast<std::size_t>(bytesPerRow);
    unsigned char* target = storage.data() + static_cast<std::size_t>(y) * rowBytes;
    if (premultiplied) {
      detail::UnpremultiplyRow(source, target, width);
    } else {
      std::memcpy(target, source, rowBytes);
    }
  }
  return storage.data();
}

bool Encode(const unsigned char* pixels, int width, int height, int bytesPerRow, bool premultiplied,
            ImageEncodeFormat format, int quality, std::vector<unsigned char>& out) {
  std::vector<unsigned char> storage;
  if (format != ImageEncodeFormat::Jpeg) {
    return detail::EncodePng(StraightRows(pixels, width, height, bytesPerRow, premultiplied, storage), width,
                             height, out);
  }
  quality = std::clamp(quality, 1, 100);
  if (premultiplied) return detail::EncodeJpeg(pixels, width, height, bytesPerRow, quality, out);
  // JPEG keeps no alpha: flatten straight colour onto black, as premultiplied
  // colour already is.
  const std::size_t rowBytes = static_cast<std::size_t>(width) * 4u;
  storage.resize(rowBytes * static_cast<std::size_t>(height));
  for (int y = 0; y < height; ++y) {
    detail::PremultiplyRow(pixels + static_cast<std::size_t>(y) * static_cast<std::size_t>(bytesPerRow),
                           storage.data() + static_cast<std::size_t>(y) * rowBytes, width);
  }
  return detail::EncodeJpeg(storage.data(), width, height, static_cast<int>(rowBytes), quality, out);
}

// width * 4 must fit an int, as every row pitch in the codecs is one.
bool UsableSize(int width, int height) { return width > 0 && height > 0 && width <= INT_MAX / 4; }

}  // namespace

namespace detail {

bool ImageSizeAccepted(std::uint64_t width, std::uint64_t height) {
  if (width == 0 || height == 0) return false;
  const std::uint64_t limit = ImagePixelLimit();
  // Each side is at most the limit, so the product cannot overflow.
  return width <= limit && height <= limit && width * height <= limit;
}

}  // namespace detail

void SetImagePixelLimit(std::uint64_t pixels) {
  gPixelLimit.store(std::clamp<std::uint64_t>(pixels, 1, kMaxImagePixelLimit), std::memory_order_relaxed);
}

std::uint64_t ImagePixelLimit() { return gPixelLimit.load(std::memory_order_relaxed); }

DecodedImage LoadImageFile(const std::filesystem::path& path) {
  if (path.empty()) return {};
  try {
    std::vector<unsigned char> bytes;
    if (!ReadImageFileBytes(path, bytes)) return {};
    return Decode(bytes.data(), bytes.size());
  } catch (const std::bad_alloc&) {
    return {};
  }
}

DecodedImage DecodeImageBytes(const void* bytes, unsigned long count) {
  if (bytes == nullptr || count == 0) return {};
  try {
    return Decode(static_cast<const unsigned char*>(bytes), count);
  } catch (const std::bad_alloc&) {
    return {};
  }
}

bool EncodeImageBytes(const void* pixels, int width, int height, int bytesPerRow, bool premultiplied,
                      ImageEncodeFormat format, int jpegQuality, std::vector<unsigned char>& out) {
  out.clear();
  if (pixels == nullptr || !UsableSize(width, height) || bytesPerRow < width * 4) return false;
  try {
    if (Encode(static_cast<const unsigned char*>(pixels), width, height, bytesPerRow, premultiplied, format,
               jpegQuality, out)) {
      return true;
    }
  } catch (const std::bad_alloc&) {
  }
  out.clear();
  return false;
}

bool SavePngFile(const std::filesystem::path& path, const void* pixels, int width, int height,
                 bool premultiplied) {
  if (pixels == nullptr || path.empty() || !UsableSize(width, height)) return false;
  try {
    std::vector<unsigned char> storage;
    const unsigned char* straight = StraightRows(static_cast<const unsigned char*>(pixels), width, height,
                                                 width * 4, premultiplied, storage);
    return platform::CreateFileAtomically(path, [&](const std::filesystem::path& staging) {
      return detail::WritePngFile(staging, straight, width, height);
    });
  } catch (const std::bad_alloc&) {
    return false;
  }
}

}  // namespace zo::ui
