#pragma once
// The file operations of the program frame trace, behind a thin seam.

#include <filesystem>
#include <string_view>

namespace rmt::engine::detail {

/// Creates a fresh trace file at `path` for writing and returns its
/// descriptor, or -1. A file or link already of that name is removed first;
/// the new file is created exclusively and links are never followed, so the
/// trace cannot write through a link planted in the directory.
int CreateProgramFrameTraceFile(const std::filesystem::path& path);

/// Writes all of `text`; false on any error.
bool WriteProgramFrameTraceFile(int fd, std::string_view text);

void CloseProgramFrameTraceFile(int fd);

}  // namespace rmt::engine::detail
