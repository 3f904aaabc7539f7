// PNG through libpng.
//
// Reading uses libpng's row interface, because it gives what the simplified
// png_image reader cannot: the embedded ICC profile, and the choice not to
// apply gAMA when that profile is present (the profile then governs). libpng
// expands palettes, low-bit grey and transparency keys, scales 16-bit samples
// to 8 bits with rounding and de-interlaces.
//
// libpng reports errors by longjmp. Every function that sets a jump point
// below holds only trivially destructible locals, and every C++ object
// (pixel storage, row table, the profile copy) lives in a caller that no
// longjmp passes through; the libpng structures are freed by a guard in that
// caller on every path.
//
// Writing uses the simplified png_image writer, which tags 8-bit output sRGB.

#include <png.h>

#include <csetjmp>
#include <cstring>
#include <memory>

#include "zo/ui/image_file_internal.h"

namespace zo::ui::detail {
namespace {

struct MemorySource {
  const unsigned char* data;
  std::size_t size;
  std::size_t offset;
};

void ReadFromMemory(png_structp png, png_bytep out, png_size_t length) {
  auto* source = static_cast<MemorySource*>(png_get_io_ptr(png));
  if (length > source->size - source->offset) png_error(png, "truncated");
  std::memcpy(out, source->data + source->offset, length);
  source->offset += length;
}

[[noreturn]] void OnError(png_structp png, png_const_charp) { png_longjmp(png, 1); }

void OnWarning(png_structp, png_const_charp) {}

class ReadGuard {
 public:
  ReadGuard() {
    png_ = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, OnError, OnWarning);
    if (png_ != nullptr) info_ = png_create_info_struct(png_);
  }
  ~ReadGuard() {
    if (png_ != nullptr) png_destroy_read_struct(&png_, info_ != nullptr ? &info_ : nullptr, nullptr);
  }
  ReadGuard(const ReadGuard&) = delete;
  ReadGuard& operator=(const ReadGuard&) = delete;
  png_structp png() const { return png_; }
  png_infop info() const { return info_; }
  bool valid() const { return png_ != nullptr && info_ != nullptr; }

 private:
  png_structp png_ = nullptr;
  png_infop info_ = nullptr;
};

bool ReadHeader(png_structp png, png_infop info) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_read_info(png, info);
  return true;
}

// Asks for 8-bit B, G, R, A rows (straight alpha, 0xFF where the file has
// none) and checks that libpng will deliver exactly that.
bool RequestBgra(png_structp png, png_infop info, bool applyGamma, png_fixed_point fileGamma,
                 png_uint_32 width) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_set_expand(png);
  png_set_scale_16(png);
  png_set_gray_to_rgb(png);
  png_set_bgr(png);
  png_set_add_alpha(png, 0xFF, PNG_FILLER_AFTER);
  png_set_interlace_handling(png);
  if (applyGamma) png_set_gamma_fixed(png, PNG_DEFAULT_sRGB, fileGamma);
  png_read_update_info(png, info);
  return png_get_bit_depth(png, info) == 8 && png_get_channels(png, info) == 4 &&
         png_get_rowbytes(png, info) == static_cast<png_size_t>(width) * 4u;
}

bool ReadRows(png_structp png, png_bytepp rows) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_read_image(png, rows);
  return true;
}

}  // namespace

DecodedImage DecodePng(const unsigned char* bytes, std::size_t count) {
  ReadGuard reader;
  if (!reader.valid()) return {};
  png_structp png = reader.png();
  png_infop info = reader.info();
  MemorySource source{bytes, count, 0};
  png_set_read_fn(png, &source, ReadFromMemory);
  // The pixel limit decides what is too large, not libpng's default limits.
  png_set_user_limits(png, 0x7FFFFFFFu, 0x7FFFFFFFu);
  if (!ReadHeader(png, info)) return {};

  const png_uint_32 width = png_get_image_width(png, info);
  const png_uint_32 height = png_get_image_height(png, info);
  if (!ImageSizeAccepted(width, height)) return {};
  const bool hasAlpha = (png_get_color_type(png, info) & PNG_COLOR_MASK_ALPHA) != 0 ||
                        png_get_valid(png, info, PNG_INFO_tRNS) != 0;

  std::vector<unsigned char> profile;
  png_charp profileName = nullptr;
  int compression = 0;
  png_bytep profileData = nullptr;
  png_uint_32 profileSize = 0;
  if (png_get_iCCP(png, info, &profileName, &compression, &profileData, &profileSize) != 0 &&
      profileData != nullptr && profileSize > 0) {
    profile.assign(profileData, profileData + profileSize);
  }
  // Without gAMA (or sRGB, which libpng reports as gAMA 1/2.2) the file is sRGB.
  png_fixed_point fileGamma = 45455;  // 1/2.2 in libpng's fixed point
  png_get_gAMA_fixed(png, info, &fileGamma);
  if (!RequestBgra(png, info, profile.empty(), fileGamma, width)) return {};

  DecodedImage image;
  image.pixels.resize(static_cast<std::size_t>(width) * height);
  std::vector<png_bytep> rows(height);
  for (png_uint_32 y = 0; y < height; ++y) {
    rows[y] = reinterpret_cast<png_bytep>(image.pixels.data() + static_cast<std::size_t>(y) * width);
  }
  if (!ReadRows(png, rows.data())) return {};

  if (!profile.empty()) ConvertProfiledPixelsToSrgb(profile, image.pixels.data(), image.pixels.size());
  if (hasAlpha) PremultiplyPixels(image.pixels.data(), image.pixels.size());
  image.width = static_cast<std::int32_t>(width);
  image.height = static_cast<std::int32_t>(height);
  return image;
}

namespace {

png_image DescribeBgra(int width, int height) {
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(width);
  image.height = static_cast<png_uint_32>(height);
  image.format = PNG_FORMAT_BGRA;
  return image;
}

}  // namespace

bool EncodePng(const unsigned char* straight, int width, int height, std::vector<unsigned char>& out) {
  png_image image = DescribeBgra(width, height);
  // One pass into a buffer of the largest possible size; only the written
  // bytes are kept.
  png_alloc_size_t size = PNG_IMAGE_PNG_SIZE_MAX(image);
  std::unique_ptr<unsigned char[]> buffer(new unsigned char[size]);
  const int written = png_image_write_to_memory(&image, buffer.get(), &size, 0, straight,
                                                static_cast<png_int_32>(width) * 4, nullptr);
  png_image_free(&image);
  if (written == 0 || size == 0) return false;
  out.assign(buffer.get(), buffer.get() + size);
  return true;
}

bool WritePngFile(const std::filesystem::path& file, const unsigned char* straight, int width, int height) {
  png_image image = DescribeBgra(width, height);
  // png_image_write_to_file checks the flush and close, and removes the file
  // after a failure.
  const int written =
      png_image_write_to_file(&image, file.c_str(), 0, straight, static_cast<png_int_32>(width) * 4, nullptr);
  png_image_free(&image);
  return written != 0;
}

}  // namespace zo::ui::detail
