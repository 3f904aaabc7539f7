#pragma once
// Reading and writing image files for the interface and for automation.
//
// Readable formats: PNG and JPEG only, recognised by their first bytes
// whatever the file is called. Anything else (GIF, TIFF, HEIF, WebP, BMP, ...)
// decodes to an empty image. Only the first image of a file is read, and
// orientation metadata is not applied.
//
// Decoded pixels are one 32-bit word per pixel, rows of `width` words top row
// first with no padding; in memory each pixel is B, G, R, A, sRGB-encoded,
// with premultiplied alpha. Colour is brought to sRGB on the way in: an
// embedded ICC profile (PNG iCCP, JPEG APP2 "ICC_PROFILE") is converted, and
// a PNG without one has its gamma (gAMA) honoured. 16-bit PNG samples are
// scaled to 8 bits; palette, grey and transparency-key PNGs are expanded;
// interlaced PNGs are read whole. CMYK and YCCK JPEGs are converted to RGB,
// through their embedded CMYK profile when they carry one (samples stored
// inverted, as Adobe applications write them).
//
// Every failure gives an empty DecodedImage (no pixels, 0 x 0) or false;
// nothing is logged. A truncated or malformed file is refused, except that a
// JPEG whose scan data ends early decodes with its missing rows left grey.
// Images larger than ImagePixelLimit() are refused before any pixel memory is
// allocated.
//
// Every function may be called from any thread.

#include <cstdint>
#include <filesystem>
#include <vector>

namespace zo::ui {

// A decoded picture; empty (no pixels, 0 x 0) for every failure.
struct DecodedImage {
  std::vector<std::uint32_t> pixels;  // width * height words, B G R A in memory, premultiplied, sRGB
  std::int32_t width = 0;
  std::int32_t height = 0;
};

// Output format of EncodeImageBytes. Any value other than Jpeg encodes PNG.
enum class ImageEncodeFormat : int { Png = 0, Jpeg = 1 };

// The highest pixel limit that can be set: width * 4 * height of an accepted
// image always fits a signed 32-bit int.
inline constexpr std::uint64_t kMaxImagePixelLimit = 0x7FFFFFFFu / 4u;

// The pixel limit in force until SetImagePixelLimit changes it (2^28, a
// 16,384 x 16,384 picture, 1 GiB decoded).
inline constexpr std::uint64_t kDefaultImagePixelLimit = std::uint64_t{1} << 28;

// Sets the largest width * height that the decoders accept, process-wide.
// Values are clamped to 1 ... kMaxImagePixelLimit.
void SetImagePixelLimit(std::uint64_t pixels);

// The largest width * height that the decoders accept.
std::uint64_t ImagePixelLimit();

// Decodes the first image of a PNG or JPEG file. An empty path, a missing or
// unreadable file, or any other format gives an empty result.
DecodedImage LoadImageFile(const std::filesystem::path& path);

// Decodes the first image of PNG or JPEG bytes in memory. Null bytes or a
// count of 0 give an empty result.
DecodedImage DecodeImageBytes(const void* bytes, unsigned long count);

// Encodes BGRA pixels (8 bits per channel, memory order B, G, R, A, sRGB) as
// PNG or JPEG into `out`. `premultiplied` tells whether the input alpha is
// premultiplied (else straight). PNG keeps alpha (stored straight, as PNG
// requires); JPEG has none, so the picture is flattened onto black.
// `jpegQuality` is clamped to 1 ... 100. Empties `out` first; returns true
// with the bytes in `out`, or false with `out` empty (null pixels, a
// non-positive size, bytesPerRow < width * 4, or an encoder failure).
bool EncodeImageBytes(const void* pixels, int width, int height, int bytesPerRow, bool premultiplied,
                      ImageEncodeFormat format, int jpegQuality, std::vector<unsigned char>& out);

// Writes BGRA pixels (rows of width * 4 bytes) as an sRGB PNG file. The file
// is written beside the path and then moved over it, so the path holds either
// its previous content or the complete new PNG. False for a non-positive
// size, null pixels, an empty path or a failed write.
bool SavePngFile(const std::filesystem::path& path, const void* pixels, int width, int height,
                 bool premultiplied);

}  // namespace zo::ui
