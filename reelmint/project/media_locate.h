#pragma once
// Finding a project's media file after the project folder moved: the
// recorded path first, then the path recorded relative to the project file,
// then the file's name beside the project file and in the usual media
// folders next to it and one level up.
//
// A relative path that leads out of the project folder, or a file name that
// holds a separator or is "." or "..", is not followed: a project file
// cannot steer the search to arbitrary places. Any thread; nothing cached.

#include <filesystem>

namespace rmt::project {

struct MediaItem;

// Folders looked in beside the project file, in this order.
inline constexpr const char* kNearbyMediaFolders[] = {"media", "footage", "sources", "video", "audio"};

// The first candidate that is a regular file (a link to one counts), made
// lexically normal; an empty path when none is.
std::filesystem::path LocateProjectMedia(const MediaItem& item, const std::filesystem::path& projectFilePath);
std::filesystem::path LocateProjectMediaImpl(const MediaItem& item, const std::filesystem::path& projectFilePath);

// False for an empty candidate and one that is not a regular file; else sets
// `found` to the candidate made lexically normal.
bool TryMediaCandidate(const std::filesystem::path& candidate, std::filesystem::path* found);

}  // namespace rmt::project
