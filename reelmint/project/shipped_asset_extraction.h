#pragma once
// The steps of the shipped-asset extraction, over an asset source and
// application folders that the caller provides, so that they can run against
// any table and any folder (the public functions in shipped_graphic_assets.h
// run them once per process over the compiled table).
//
// Writes under the extracted root never go through a symbolic link: a folder
// on the way that is a link (or not a folder) makes the write fail, and a
// link at a file's own place is replaced by the file, not written through.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "reelmint/assets/compiled_assets.h"

namespace zo::platform {
struct AppPaths;
}

namespace rmt::project::detail {

inline constexpr std::string_view kFillerAssetPath = "fillers/en-US.txt";

// A table of assets and the block holding their bytes.
struct ShippedAssetSource {
  std::span<const rmt::assets::CompiledAssetEntry> entries;
  std::span<const unsigned char> block;
};

// The compiled table and block of this build.
ShippedAssetSource CompiledShippedAssets();

// The shipped path list: every font and sound entry of the source
// ("graphic-fonts/…", "graphic-sounds/…"), in table order.
std::vector<std::string_view> ShippedPaths(const ShippedAssetSource& source);

// `base` joined with the "/"-separated `relative`, or nothing when the
// relative path is empty, contains "..", begins with "/" or "\", or holds an
// empty segment. One trailing "/" adds nothing.
std::optional<std::filesystem::path> JoinRelative(const std::filesystem::path& base, std::string_view relative);

// The data directory joined with "shipped".
std::filesystem::path ExtractedRoot(const zo::platform::AppPaths& paths);

// The entry's bytes when it is in the source, not empty, and inside the block.
std::optional<std::span<const unsigned char>> UsableEntryBytes(const ShippedAssetSource& source,
                                                               std::string_view relativePath);

// Creates the destination's missing parent folders (never through a link
// below `root`; `root` itself is created when missing), then publishes
// `bytes` over `destination` atomically. True on success.
bool WriteFileAtomically(const std::filesystem::path& root, const std::filesystem::path& destination,
                         std::span<const unsigned char> bytes);

// The stamp: "kelo-shipped-v1", the number of shipped paths, the paths, then
// the SHA-256 of every entry of the source in table order (so that a change
// to any font, sound or the filler list changes it), each line ended by "\n".
std::string StampText(const ShippedAssetSource& source);

// One extraction run over the source, under the process's shipped-asset lock:
// nothing when every shipped path is a regular file in the resources folder;
// otherwise, when the stamp on disk matches, only the assets whose extracted
// copy is missing (or of the wrong size) are written again; when it does not,
// every asset is written and, when all writes succeeded, the stamp.
void RunShippedAssetExtraction(const zo::platform::AppPaths& paths, const ShippedAssetSource& source);

// The location of `relativePath` as ShippedGraphicAssetPath answers it, for
// given folders: the resources copy, else the extracted copy, else the
// resources location; empty when the path is refused.
std::filesystem::path LocateShippedAsset(const zo::platform::AppPaths& paths, std::string_view relativePath);

}  // namespace rmt::project::detail
