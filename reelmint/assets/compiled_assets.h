#pragma once
// The files compiled into the program: font faces, sound effects and the
// filler-word list, as one read-only byte block with a table of contents.
//
// The entries' bytes lie back to back in table order: the first starts at
// offset 0 and the block is exactly as long as all files together. Each
// entry's digest is the SHA-256 of its bytes, computed by the build from the
// files it embedded. Table and block are constant data of the program; any
// thread may read them.

#include <cstdint>
#include <span>
#include <string_view>

namespace rmt::assets {

struct CompiledAssetEntry {
  std::string_view relativePath;  // "/"-separated, UTF-8
  std::uint32_t offset = 0;       // into CompiledAssetBlock()
  std::uint32_t size = 0;
  std::string_view sha256;        // 64 lower-case hexadecimal digits
};

// Every entry, in table order: the 48 font faces, the 30 sounds, then
// "fillers/en-US.txt".
std::span<const CompiledAssetEntry> CompiledAssetTable();

// The bytes of all entries together.
std::span<const unsigned char> CompiledAssetBlock();

// The first entry whose relative path equals `relativePath` byte for byte, or
// null.
const CompiledAssetEntry* FindCompiledAsset(std::string_view relativePath);

}  // namespace rmt::assets
