// Colour conversion of decoded pixels to sRGB through Little CMS.
//
// Transforms work on chunks through a small scratch buffer, so no second copy
// of a large picture is ever made. A profile that Little CMS cannot read, or
// whose colour space does not match the pixels, leaves them as they are: such
// files are shown as if they were sRGB, which is what an untagged file is.

#include <lcms2.h>

#include <algorithm>
#include <array>
#include <cstring>

#include "zo/ui/image_file_internal.h"

namespace zo::ui::detail {
namespace {

constexpr std::size_t kChunkPixels = 4096;

class Profile {
 public:
  explicit Profile(cmsHPROFILE handle) : handle_(handle) {}
  ~Profile() {
    if (handle_ != nullptr) cmsCloseProfile(handle_);
  }
  Profile(const Profile&) = delete;
  Profile& operator=(const Profile&) = delete;
  cmsHPROFILE get() const { return handle_; }

 private:
  cmsHPROFILE handle_;
};

class Transform {
 public:
  explicit Transform(cmsHTRANSFORM handle) : handle_(handle) {}
  ~Transform() {
    if (handle_ != nullptr) cmsDeleteTransform(handle_);
  }
  Transform(const Transform&) = delete;
  Transform& operator=(const Transform&) = delete;
  cmsHTRANSFORM get() const { return handle_; }

 private:
  cmsHTRANSFORM handle_;
};

cmsHPROFILE OpenEmbedded(const std::vector<unsigned char>& profile) {
  if (profile.empty() || profile.size() > 0xFFFFFFFFu) return nullptr;
  return cmsOpenProfileFromMem(profile.data(), static_cast<cmsUInt32Number>(profile.size()));
}

Transform MakeTransform(const Profile& source, cmsUInt32Number inputFormat, cmsUInt32Number outputFormat,
                        cmsUInt32Number flags) {
  const Profile srgb(cmsCreate_sRGBProfile());
  if (source.get() == nullptr || srgb.get() == nullptr) return Transform(nullptr);
  return Transform(
      cmsCreateTransform(source.get(), inputFormat, srgb.get(), outputFormat, INTENT_PERCEPTUAL, flags));
}

bool ConvertRgb(const Profile& source, std::uint32_t* pixels, std::size_t count) {
  const Transform transform = MakeTransform(source, TYPE_BGRA_8, TYPE_BGRA_8, cmsFLAGS_COPY_ALPHA);
  if (transform.get() == nullptr) return false;
  std::array<std::uint32_t, kChunkPixels> scratch;
  for (std::size_t start = 0; start < count; start += kChunkPixels) {
    const std::size_t n = std::min(kChunkPixels, count - start);
    cmsDoTransform(transform.get(), pixels + start, scratch.data(), static_cast<cmsUInt32Number>(n));
    std::memcpy(pixels + start, scratch.data(), n * sizeof(std::uint32_t));
  }
  return true;
}

// Grey has 256 possible inputs: convert them once and map every pixel.
bool ConvertGray(const Profile& source, std::uint32_t* pixels, std::size_t count) {
  const Transform transform = MakeTransform(source, TYPE_GRAY_8, TYPE_BGR_8, 0);
  if (transform.get() == nullptr) return false;
  std::array<unsigned char, 256> levels;
  for (unsigned i = 0; i < 256; ++i) levels[i] = static_cast<unsigned char>(i);
  std::array<unsigned char, 256 * 3> bgr;
  cmsDoTransform(transform.get(), levels.data(), bgr.data(), 256);
  std::array<std::uint32_t, 256> map;
  for (unsigned i = 0; i < 256; ++i) {
    map[i] = (std::uint32_t{bgr[i * 3 + 2]} << 16) | (std::uint32_t{bgr[i * 3 + 1]} << 8) | bgr[i * 3];
  }
  for (std::size_t i = 0; i < count; ++i) {
    const std::uint32_t p = pixels[i];
    pixels[i] = (p & 0xFF000000u) | map[(p >> 8) & 0xFFu];
  }
  return true;
}

bool ConvertCmykThroughProfile(const Profile& source, std::uint32_t* pixels, std::size_t count) {
  const Transform transform = MakeTransform(source, TYPE_CMYK_8_REV, TYPE_BGR_8, 0);
  if (transform.get() == nullptr) return false;
  std::array<unsigned char, kChunkPixels * 3> scratch;
  for (std::size_t start = 0; start < count; start += kChunkPixels) {
    const std::size_t n = std::min(kChunkPixels, count - start);
    cmsDoTransform(transform.get(), pixels + start, scratch.data(), static_cast<cmsUInt32Number>(n));
    for (std::size_t i = 0; i < n; ++i) {
      const unsigned char* bgr = scratch.data() + i * 3;
      pixels[start + i] = 0xFF000000u | (std::uint32_t{bgr[2]} << 16) | (std::uint32_t{bgr[1]} << 8) | bgr[0];
    }
  }
  return true;
}

}  // namespace

bool ConvertProfiledPixelsToSrgb(const std::vector<unsigned char>& profile, std::uint32_t* pixels,
                                 std::size_t count) {
  const Profile source(OpenEmbedded(profile));
  if (source.get() == nullptr) return false;
  switch (cmsGetColorSpace(source.get())) {
    case cmsSigRgbData:
      return ConvertRgb(source, pixels, count);
    case cmsSigGrayData:
      return ConvertGray(source, pixels, count);
    default:
      return false;
  }
}

void ConvertInvertedCmykToSrgb(const std::vector<unsigned char>& profile, std::uint32_t* pixels,
                               std::size_t count) {
  const Profile source(OpenEmbedded(profile));
  if (source.get() != nullptr && cmsGetColorSpace(source.get()) == cmsSigCmykData &&
      ConvertCmykThroughProfile(source, pixels, count)) {
    return;
  }
  for (std::size_t i = 0; i < count; ++i) {
    unsigned char* p = reinterpret_cast<unsigned char*>(pixels + i);
    const unsigned c = p[0], m = p[1], y = p[2], k = p[3];
    p[0] = static_cast<unsigned char>(MulDiv255(y, k));
    p[1] = static_cast<unsigned char>(MulDiv255(m, k));
    p[2] = static_cast<unsigned char>(MulDiv255(c, k));
    p[3] = 255;
  }
}

}  // namespace zo::ui::detail
