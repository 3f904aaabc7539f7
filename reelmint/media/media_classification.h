#pragma once
// Cheap tests that decide what a file is before anything opens it with
// FFmpeg: the open panels' extension lists, the kind of a path and the
// degrees of an EXIF orientation.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace rmt::media {

enum class MediaFileKind : uint8_t {
  Unsupported = 0,  // not a media file
  Video = 1,        // video container, animated image or motion graphic
  Audio = 2,
  StillImage = 3,
  Font = 4,
};

// The 56 extensions ("." included, lower case) the open panels offer: the 28
// media extensions followed by the 28 still-image extensions. Built once.
const std::vector<std::wstring>& SupportedMediaExtensions();
// The 28 still-image extensions. Built once.
const std::vector<std::wstring>& SupportedStillImageExtensions();

// The kind of `path` by its extension, case-insensitively; a ".json" file is
// `Video` only when it holds a Lottie animation (its first 8 KiB are read).
MediaFileKind ClassifyMediaFile(const std::filesystem::path& path);

// ".lottie", or a ".json" file that is a zipped dotLottie or whose first
// 8 KiB hold both the "layers" and "fr" keys.
bool IsLottiePath(const std::filesystem::path& path);
// By extension only; the content is not read.
bool IsSvgPath(const std::filesystem::path& path);
bool IsAnimatedGifPath(const std::filesystem::path& path);
bool IsFontPath(const std::filesystem::path& path);
bool IsStillImagePath(const std::filesystem::path& path);

// Clockwise degrees of an EXIF orientation (1..8); mirroring is ignored and
// any other value gives 0.
int RotationForExifOrientation(int orientation);

namespace detail {
// The extension of `path` with its dot, ASCII lower-cased; empty when the
// name has none (a hidden-file name such as ".mp4" has none).
std::wstring LowerExtension(const std::filesystem::path& path);
}  // namespace detail

}  // namespace rmt::media
