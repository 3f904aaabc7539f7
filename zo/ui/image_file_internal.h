#pragma once
// The codec halves behind image_file.h. Pixels handled here are BGRA words as
// image_file.h describes them; "straight" buffers hold the same layout before
// alpha is premultiplied.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <vector>

#include "zo/ui/image_file.h"

namespace zo::ui::detail {

// True when a width x height picture may be decoded: both at least 1 and the
// pixel count within ImagePixelLimit(). Checked in 64 bits before anything
// is allocated.
bool ImageSizeAccepted(std::uint64_t width, std::uint64_t height);

// Decoders of one format each; `count` bytes at `bytes` are the whole file.
DecodedImage DecodePng(const unsigned char* bytes, std::size_t count);
DecodedImage DecodeJpeg(const unsigned char* bytes, std::size_t count);

// Tightly packed straight-alpha BGRA rows (width * 4 bytes each) to PNG.
bool EncodePng(const unsigned char* straight, int width, int height, std::vector<unsigned char>& out);
bool WritePngFile(const std::filesystem::path& file, const unsigned char* straight, int width, int height);

// BGRA rows whose colour is already flattened onto black (premultiplied) to
// JPEG; the alpha bytes are ignored.
bool EncodeJpeg(const unsigned char* flattened, int width, int height, int bytesPerRow, int quality,
                std::vector<unsigned char>& out);

// round(a * b / 255) for bytes, exact.
inline unsigned MulDiv255(unsigned a, unsigned b) {
  const unsigned t = a * b + 128u;
  return (t + (t >> 8)) >> 8;
}

// Premultiplies straight BGRA words in place.
void PremultiplyPixels(std::uint32_t* pixels, std::size_t count);

// Converts one row of `width` BGRA pixels between premultiplied and straight
// alpha. Colour above its alpha (not a valid premultiplied value) saturates.
void UnpremultiplyRow(const unsigned char* premultiplied, unsigned char* straight, int width);
void PremultiplyRow(const unsigned char* straight, unsigned char* premultiplied, int width);

// Converts straight BGRA pixels in place from the colour space of an embedded
// ICC profile (RGB or grey; grey pixels have equal R, G and B) to sRGB.
// Alpha is kept. Does nothing, returning false, when the profile cannot be
// read or does not describe RGB or grey.
bool ConvertProfiledPixelsToSrgb(const std::vector<unsigned char>& profile, std::uint32_t* pixels,
                                 std::size_t count);

// Converts pixels holding inverted CMYK bytes (C, M, Y, K in memory, 255 = no
// ink, as Adobe applications store them) in place to opaque sRGB BGRA:
// through `profile` when it is a readable CMYK profile, else by the plain
// formula R = C * K / 255 (and likewise G from M, B from Y).
void ConvertInvertedCmykToSrgb(const std::vector<unsigned char>& profile, std::uint32_t* pixels,
                               std::size_t count);

}  // namespace zo::ui::detail
