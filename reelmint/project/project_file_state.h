#pragma once
// What a project remembers of its file on disk: the file it last read or
// wrote, by normalized path, size and content hash. A save compares the file
// with it to refuse overwriting a file that changed meanwhile.

#include <cstdint>
#include <filesystem>

namespace rmt::project {

struct ProjectFileState {
  std::filesystem::path path;  // normalized
  uint64_t size = 0;           // bytes
  uint64_t contentHash = 0;    // 64-bit FNV-1a of the bytes
  bool known = false;          // false: nothing is known, the rest is empty

  bool operator==(const ProjectFileState&) const = default;
};

}  // namespace rmt::project
