#pragma once
// What identifies a file's content on disk, for writers and caches that must
// learn whether a file is still the same file. Compared field by field; a
// field recorded as zero is treated by its users as not recorded.

#include <cstdint>
#include <filesystem>
#include <string>

namespace zo::platform {

struct FileIdentity {
  std::int64_t device = 0;      // device number of the volume holding the file
  std::int64_t size = 0;        // bytes
  std::wstring fileId;          // inode number, lowercase hexadecimal, no leading zeros
  std::int64_t modifiedNs = 0;  // modification time, ns since 1970-01-01 UTC
  std::int64_t changedNs = 0;   // status-change time, same unit
  bool present = false;         // true exactly when fileId is not empty
};

// The identity of the file at `path` (links followed). A path whose status
// cannot be read, or that reports a negative size, gives the empty identity
// (every field zero or empty, present false).
FileIdentity ReadFileIdentity(const std::filesystem::path& path);

// Builds an identity from raw status facts; used by the platform half.
FileIdentity MakeFileIdentity(std::int64_t device, std::uint64_t inode, std::int64_t size,
                              std::int64_t modified_s, std::int64_t modified_ns, std::int64_t changed_s,
                              std::int64_t changed_ns);

// Whether the file now described by `identity` (with `current_file_number`,
// its inode number) is acceptable as a file recorded earlier. Every recorded
// value may be 0 for "not recorded".
// - An identity that is not present matches only a recorded size equal to
//   its size, with neither volume nor file number recorded.
// - A different size never matches.
// - A different file (another volume or file number) matches on its size.
// - The same file must keep its modification time; a changed status-change
//   time is accepted only when volume, file number and size were all
//   recorded (a rename or a permission change), not on a partial record.
bool MatchesRecordedFileIdentityCompact(const FileIdentity& identity, std::uint64_t current_file_number,
                                        std::uint64_t recorded_volume, std::uint64_t recorded_file_number,
                                        std::uint64_t recorded_size, std::int64_t recorded_modified_ns,
                                        std::int64_t recorded_changed_ns);

}  // namespace zo::platform
