#include "reelmint/media/media_classification.h"

#include <algorithm>
#include <array>
#include <fstream>
#include <string_view>
#include <system_error>
#include <unordered_set>

#include "zo/core/text.h"
#include "zo/platform/path_text.h"

namespace rmt::media {
namespace {

constexpr std::array<const wchar_t*, 28> kMediaExtensions = {
    L".mp4", L".mov", L".mxf", L".mkv",  L".avi",    L".webm", L".mts",  L".m2ts", L".mpg", L".mpeg",
    L".wav", L".mp3", L".m4a", L".aac",  L".flac",   L".ogg",  L".opus", L".aif",  L".aiff", L".m4v",
    L".caf", L".ttf", L".otf", L".ttc",  L".otc",    L".json", L".lottie", L".gif"};

constexpr std::array<const wchar_t*, 28> kStillImageExtensions = {
    L".png", L".jpg", L".jpeg", L".jfif", L".jpe", L".jfi", L".tif", L".tiff", L".exr", L".bmp",
    L".heic", L".heif", L".svg", L".webp", L".tga", L".targa", L".dpx", L".jp2", L".j2k", L".ppm",
    L".pgm", L".pnm", L".pam", L".pbm", L".qoi", L".pcx", L".sgi", L".dds"};

constexpr std::array<std::wstring_view, 12> kVideoExtensions = {
    L".mp4", L".mov", L".mxf", L".mkv", L".avi", L".mts", L".mpg", L".m4v", L".gif", L".webm", L".m2ts", L".mpeg"};
constexpr std::array<std::wstring_view, 10> kAudioExtensions = {
    L".flac", L".opus", L".aiff", L".wav", L".mp3", L".m4a", L".aac", L".ogg", L".aif", L".caf"};
constexpr std::array<std::wstring_view, 4> kFontExtensions = {L".ttf", L".otf", L".ttc", L".otc"};

constexpr std::size_t kLottieSniffBytes = 8192;

template <std::size_t N>
bool OneOf(std::wstring_view ext, const std::array<std::wstring_view, N>& list) {
  for (std::wstring_view item : list) {
    if (ext == item) return true;
  }
  return false;
}

const std::unordered_set<std::wstring>& StillImageSet() {
  static const std::unordered_set<std::wstring> set(SupportedStillImageExtensions().begin(),
                                                     SupportedStillImageExtensions().end());
  return set;
}

bool LottieJsonContent(const std::filesystem::path& path) {
  if (path.empty()) return false;
  std::error_code ec;
  if (!std::filesystem::is_regular_file(path, ec) || ec) return false;
  const auto size = std::filesystem::file_size(path, ec);
  if (ec || size == 0) return false;
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::string bytes(static_cast<std::size_t>(std::min<std::uintmax_t>(size, kLottieSniffBytes)), '\0');
  in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  bytes.resize(static_cast<std::size_t>(in.gcount()));
  if (bytes.size() >= 4 && bytes[0] == 'P' && bytes[1] == 'K' && bytes[2] == 3 && bytes[3] == 4) return true;
  return bytes.find("\"layers\"") != std::string::npos && bytes.find("\"fr\"") != std::string::npos;
}

}  // namespace

namespace detail {

std::wstring LowerExtension(const std::filesystem::path& path) {
  // extension() already treats a leading-dot name (".mp4") as having none.
  std::wstring ext = zo::platform::WideFromPathBytes(path.extension().native());
  for (wchar_t& c : ext) c = zo::AsciiToLower(c);
  return ext;
}

}  // namespace detail

const std::vector<std::wstring>& SupportedMediaExtensions() {
  static const std::vector<std::wstring> list = [] {
    std::vector<std::wstring> all(kMediaExtensions.begin(), kMediaExtensions.end());
    all.insert(all.end(), kStillImageExtensions.begin(), kStillImageExtensions.end());
    return all;
  }();
  return list;
}

const std::vector<std::wstring>& SupportedStillImageExtensions() {
  static const std::vector<std::wstring> list(kStillImageExtensions.begin(), kStillImageExtensions.end());
  return list;
}

MediaFileKind ClassifyMediaFile(const std::filesystem::path& path) {
  const std::wstring ext = detail::LowerExtension(path);
  if (ext.empty()) return MediaFileKind::Unsupported;
  if (ext == L".lottie") return MediaFileKind::Video;
  if (OneOf(ext, kVideoExtensions)) return MediaFileKind::Video;
  if (ext == L".json" && IsLottiePath(path)) return MediaFileKind::Video;
  if (OneOf(ext, kAudioExtensions)) return MediaFileKind::Audio;
  if (StillImageSet().contains(ext)) return MediaFileKind::StillImage;
  if (OneOf(ext, kFontExtensions)) return MediaFileKind::Font;
  return MediaFileKind::Unsupported;
}

bool IsLottiePath(const std::filesystem::path& path) {
  const std::wstring ext = detail::LowerExtension(path);
  if (ext == L".lottie") return true;
  if (ext == L".json") return LottieJsonContent(path);
  return false;
}

bool IsSvgPath(const std::filesystem::path& path) { return detail::LowerExtension(path) == L".svg"; }

bool IsAnimatedGifPath(const std::filesystem::path& path) { return detail::LowerExtension(path) == L".gif"; }

bool IsFontPath(const std::filesystem::path& path) { return ClassifyMediaFile(path) == MediaFileKind::Font; }

bool IsStillImagePath(const std::filesystem::path& path) {
  return ClassifyMediaFile(path) == MediaFileKind::StillImage;
}

int RotationForExifOrientation(int orientation) {
  switch (orientation) {
    case 3:
    case 4:
      return 180;
    case 5:
    case 8:
      return 270;
    case 6:
    case 7:
      return 90;
    default:
      return 0;
  }
}

}  // namespace rmt::media
