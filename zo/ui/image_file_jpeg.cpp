// JPEG through the TurboJPEG interface of libjpeg-turbo.
//
// Before decoding, the marker segments up to the first scan are walked here:
// the frame header gives the size and component count (TurboJPEG's own header
// call refuses files whose chroma sampling it has no name for, which decode
// fine), and APP2 "ICC_PROFILE" segments give the embedded profile, which may
// be split over several segments. TurboJPEG then decodes the whole file; it
// never writes beyond the width, height and pitch it is given, and it reports
// errors by return value.

#include <turbojpeg.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>

#include "zo/ui/image_file_internal.h"

namespace zo::ui::detail {
namespace {

// A progressive file with more scans than this is refused rather than
// decoded for minutes.
constexpr int kDecodeFlags = TJFLAG_LIMITSCANS;

struct JpegLayout {
  bool hasFrame = false;
  unsigned width = 0;
  unsigned height = 0;
  unsigned components = 0;
  std::vector<unsigned char> profile;
};

bool IsFrameMarker(unsigned marker) {
  // SOF0 ... SOF15 except DHT (C4), JPG (C8) and DAC (CC).
  return marker >= 0xC0u && marker <= 0xCFu && marker != 0xC4u && marker != 0xC8u && marker != 0xCCu;
}

unsigned BigEndian16(const unsigned char* p) { return (unsigned{p[0]} << 8) | p[1]; }

struct ProfilePiece {
  const unsigned char* data = nullptr;
  std::size_t size = 0;
};

// Joins the profile pieces; leaves `profile` empty when they are not one
// complete numbered set (as libjpeg's own reader does).
void JoinProfile(const std::array<ProfilePiece, 256>& pieces, unsigned expected, bool consistent,
                 std::vector<unsigned char>& profile) {
  if (!consistent || expected == 0) return;
  std::size_t total = 0;
  for (unsigned i = 1; i <= expected; ++i) {
    if (pieces[i].data == nullptr) return;
    total += pieces[i].size;
  }
  profile.reserve(total);
  for (unsigned i = 1; i <= expected; ++i) {
    profile.insert(profile.end(), pieces[i].data, pieces[i].data + pieces[i].size);
  }
}

JpegLayout ReadLayout(const unsigned char* bytes, std::size_t count) {
  static constexpr unsigned char kIccTag[] = "ICC_PROFILE";  // 12 bytes with its NUL
  JpegLayout layout;
  std::array<ProfilePiece, 256> pieces{};
  unsigned expected = 0;
  bool consistent = true;

  std::size_t pos = 2;  // after SOI
  while (pos < count) {
    // Like libjpeg, step over stray bytes before a marker and over fill bytes.
    while (pos < count && bytes[pos] != 0xFFu) ++pos;
    while (pos < count && bytes[pos] == 0xFFu) ++pos;
    if (pos >= count) break;
    const unsigned marker = bytes[pos++];
    if (marker == 0xDAu || marker == 0xD9u) break;                          // first scan, or end of image
    if (marker == 0x01u || (marker >= 0xD0u && marker <= 0xD7u)) continue;  // no length
    if (count - pos < 2) break;
    const std::size_t length = BigEndian16(bytes + pos);
    if (length < 2 || length > count - pos) break;
    const unsigned char* body = bytes + pos + 2;
    const std::size_t bodySize = length - 2;
    pos += length;

    if (IsFrameMarker(marker) && !layout.hasFrame && bodySize >= 6) {
      layout.hasFrame = true;
      layout.height = BigEndian16(body + 1);
      layout.width = BigEndian16(body + 3);
      layout.components = body[5];
    } else if (marker == 0xE2u && bodySize >= 14 && std::memcmp(body, kIccTag, sizeof kIccTag) == 0) {
      const unsigned sequence = body[12];
      const unsigned total = body[13];
      if (expected == 0) expected = total;
      if (total != expected || sequence == 0 || sequence > total || pieces[sequence].data != nullptr) {
        consistent = false;
      } else {
        pieces[sequence] = ProfilePiece{body + 14, bodySize - 14};
      }
    }
  }
  JoinProfile(pieces, expected, consistent, layout.profile);
  return layout;
}

class Handle {
 public:
  explicit Handle(tjhandle handle) : handle_(handle) {}
  ~Handle() {
    if (handle_ != nullptr) tjDestroy(handle_);
  }
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;
  tjhandle get() const { return handle_; }

 private:
  tjhandle handle_;
};

}  // namespace

DecodedImage DecodeJpeg(const unsigned char* bytes, std::size_t count) {
  const JpegLayout layout = ReadLayout(bytes, count);
  if (!layout.hasFrame || !ImageSizeAccepted(layout.width, layout.height)) return {};
  // Grey and YCbCr/RGB decode straight to BGRA; CMYK and YCCK only to CMYK.
  const bool cmyk = layout.components == 4;
  if (layout.components != 1 && layout.components != 3 && !cmyk) return {};

  const Handle decoder(tjInitDecompress());
  if (decoder.get() == nullptr) return {};
  DecodedImage image;
  image.pixels.resize(static_cast<std::size_t>(layout.width) * layout.height);
  const int width = static_cast<int>(layout.width);
  const int height = static_cast<int>(layout.height);
  const int result = tjDecompress2(decoder.get(), bytes, static_cast<unsigned long>(count),
                                   reinterpret_cast<unsigned char*>(image.pixels.data()), width, width * 4,
                                   height, cmyk ? TJPF_CMYK : TJPF_BGRA, kDecodeFlags);
  // A warning (such as scan data ending early) still leaves a whole picture.
  if (result != 0 && tjGetErrorCode(decoder.get()) != TJERR_WARNING) return {};

  if (cmyk) {
    ConvertInvertedCmykToSrgb(layout.profile, image.pixels.data(), image.pixels.size());
  } else if (!layout.profile.empty()) {
    ConvertProfiledPixelsToSrgb(layout.profile, image.pixels.data(), image.pixels.size());
  }
  image.width = width;
  image.height = height;
  return image;
}

bool EncodeJpeg(const unsigned char* flattened, int width, int height, int bytesPerRow, int quality,
                std::vector<unsigned char>& out) {
  const Handle encoder(tjInitCompress());
  if (encoder.get() == nullptr) return false;
  unsigned char* jpeg = nullptr;
  unsigned long size = 0;
  // Full-resolution chroma at high quality, where its loss would show.
  const int subsampling = quality >= 90 ? TJSAMP_444 : TJSAMP_420;
  const int result = tjCompress2(encoder.get(), flattened, width, bytesPerRow, height, TJPF_BGRX, &jpeg,
                                 &size, subsampling, quality, TJFLAG_ACCURATEDCT);
  const std::unique_ptr<unsigned char, void (*)(unsigned char*)> owned(jpeg, tjFree);
  if (result != 0 || jpeg == nullptr || size == 0) return false;
  out.assign(jpeg, jpeg + size);
  return true;
}

}  // namespace zo::ui::detail
