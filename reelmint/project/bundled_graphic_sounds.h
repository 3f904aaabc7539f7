#pragma once
// The thirty built-in sound effects, their lookup, the mapping of a built-in
// sound to its shipped file, the sound recommended for a Smart Transition
// package, and the resolution of a graphic's sound to a playable file.
//
// The table is built once, on first use, and read-only afterwards: any thread
// may read it. Resolution keeps no cache and asks the file system each time;
// its first call may run the one-time extraction of the shipped assets.

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "reelmint/project/graphic_sound_asset.h"

namespace rmt::project {

// The thirty rows, in table order.
const std::vector<GraphicSoundAsset>& BundledGraphicSounds();

// The row whose id equals `id` byte for byte (case-sensitive), or null.
const GraphicSoundAsset* FindBundledGraphicSound(std::string_view id);

// For "bundled://sounds/<rest>": ShippedGraphicAssetPath("graphic-sounds/<rest>").
// Any other asset path gives an empty path. Does not check that the file exists.
std::filesystem::path GraphicSoundFilePath(std::string_view assetPath);

// The id of the built-in sound recommended for a Smart Transition package;
// never empty.
std::string RecommendedTransitionSound(std::string_view packageId);

// Resolves `sound` to a playable file; `packageName` (the display name of the
// graphic, move or transition that wants it) only appears in the message.
GraphicSoundResolution ResolveGraphicSound(std::wstring_view packageName, const GraphicSoundAsset& sound);

}  // namespace rmt::project
