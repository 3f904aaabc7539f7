#pragma once
// Whole-folder services: measuring, trimming and emptying the flat folders
// that hold derived files (filmstrips, peaks, covers, probe results, ...), and
// the rules that keep a media scan out of trash, index and metadata folders
// and out of other programs' libraries and bundles.
//
// A cache folder is flat: only its direct entries that are regular files
// (links followed) count; subfolders are never entered. A file belongs to a
// cache when its extension equals the filter exactly (case-sensitive, with
// the leading full stop; an empty filter takes every regular file) and the
// selection callback, when given, accepts its path.
//
// Nothing here throws or reports a file-system error: an unreadable folder
// measures as empty, and a listing or status error ends a collection early
// with what was found so far. The functions keep no state and may run on any
// thread; callbacks run synchronously on the calling thread, once per
// considered file.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string_view>
#include <utility>

namespace zo::platform {

// Accepts (true) or rejects a file by its path.
using CachePathFilter = std::function<bool(const std::filesystem::path&)>;
// Asked before every entry; true stops the run.
using CacheCancelCheck = std::function<bool()>;

// Total bytes and number of the cache's files. `select` and `cancel` may be
// empty.
std::pair<std::uint64_t, std::uint64_t> MeasureCacheDirectory(const std::filesystem::path& folder,
                                                              std::wstring_view extension,
                                                              const CachePathFilter& select,
                                                              const CacheCancelCheck& cancel);

// Removes the oldest files (by modification time) until the cache's bytes are
// at or below `limit`, passing over files `is_protected` answers true for and
// files that cannot be removed. A limit of 0 means no limit. Returns the
// bytes of the cache's files that remain.
std::uint64_t SweepCacheDirectory(const std::filesystem::path& folder, std::uint64_t limit,
                                  std::wstring_view extension, const CachePathFilter& select,
                                  const CachePathFilter& is_protected);

// Removes the cache's files in listing order until done or cancelled;
// returns the bytes removed.
std::uint64_t ClearCacheDirectory(const std::filesystem::path& folder, std::wstring_view extension,
                                  const CachePathFilter& select, const CacheCancelCheck& cancel);

// True when a media scan must not enter the folder. Decided from the path
// alone (nothing is read from disk): trash, index and network-storage
// metadata folders, bundles of other media libraries and of applications by
// name, and this system's pseudo-file-system, temporary, cache and trash
// folders by absolute path.
bool IsMediaScanExcludedDirectory(const std::filesystem::path& folder);

// True when `file`, found by a scan of `root`, lies inside an excluded folder.
// Folders are tested from the file's parent upwards, stopping at the root
// (compared without regard to ASCII case and never itself tested); a file
// outside the root has all its ancestors tested.
bool MediaScanExcludesPath(const std::filesystem::path& root, const std::filesystem::path& file);

}  // namespace zo::platform
