#pragma once
// The files the editor ships for motion graphics and text clean-up: font
// faces under "graphic-fonts/", sounds under "graphic-sounds/" and the
// filler-word list "fillers/en-US.txt". They are compiled into the program;
// callers ask for one by relative path and get a path on disk: the copy in
// the application's resources folder when it is there, else the copy this
// code extracts, at most once per process, into "shipped" under the data
// directory (with a ".stamp" file recording what was extracted).
//
// Any thread may call these functions. Concurrent first callers wait for the
// one-time extraction to finish, so nobody sees a half-extracted tree.

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace rmt::project {

// Where the asset at `relativePath` can be read, running the one-time
// extraction first. Empty when the application folders cannot be resolved or
// the relative path is refused (empty, holding "..", starting with a slash or
// backslash, or with an empty segment). When the asset is neither in the
// resources folder nor extracted, the resources location (which does not
// exist). Nothing is cached between calls.
std::filesystem::path ShippedGraphicAssetPath(std::string_view relativePath);

// Runs the one-time extraction if it has not run in this process.
void EnsureShippedGraphicAssets();

// ShippedGraphicAssetPath("fillers/en-US.txt").
std::filesystem::path ShippedFillerVocabularyPath();

// A copy of the compiled bytes of the entry whose relative path equals
// `relativePath` byte for byte; empty when there is none, or it is empty, or
// it does not lie inside the compiled block.
std::vector<std::uint8_t> LoadCompiledShippedAsset(std::string_view relativePath);

// The atomic writer the extraction uses (parent folders created, staged file
// published over `file`); true on success.
bool WriteShippedAssetBytesForTest(const std::filesystem::path& file, const std::vector<std::uint8_t>& bytes);

// The text of the stamp file this build writes after a complete extraction.
std::string ShippedAssetStampForTest();

}  // namespace rmt::project
