#pragma once
// JSON files: reading one file, reading a file saved with a backup copy, and
// writing durably.
//
//   Json::ReadFile(path, out, error, cancel, maxBytes) -> bool
//     Reads and parses one file of at most maxBytes bytes. On success *out
//     holds the value and *error (when given) is cleared; on failure *out is
//     untouched, the file is closed and *error holds one of: "canceled",
//     "file not found" (also for a path holding a NUL, which can name no
//     file), "cannot open file", "file exceeds the read size limit",
//     "cannot read complete file", or the parser's message. The limit has no
//     default: every caller bounds what it is willing to hold in memory, and
//     files that come from outside the program must never be read unbounded.
//     A file of exactly maxBytes is read. cancel (may be empty) is asked
//     before reading, after every 8 KiB chunk and by the parser.
//
//   Json::ReadFileWithBackup(path, out, validator, cancel, maxBytes) -> Load
//     Reads a file that WriteFile saved with a backup copy (BackupPathFor),
//     falling back to the backup when the file is missing, damaged or
//     rejected by the validator (an empty validator accepts every value). A
//     file or backup that could not be used is first copied aside as
//     <name>.unreadable; an existing copy is kept, so the first bad version
//     survives. An accepted backup is restored over the file, but only once
//     the file's bad content is safe in its ".unreadable" copy (or the file
//     was missing). *out is replaced only for kFromFile and kFromBackup.
//
//   Json::WriteFile(path, value, indent) -> bool
//     Writes Write(indent) through a staging file and keeps the previous file
//     as the backup ReadFileWithBackup falls back to. False for a path
//     holding a NUL.
//
// All run on the calling thread and hold no locks; callers serialise their
// own access to a given file.

#include <string>

#include "zo/platform/json.h"

namespace zo::platform {

enum class Json::LoadOutcome : int {
  kNothing = 0,     // neither the file nor its backup exists (or no target was given)
  kFromFile = 1,    // the file was read and accepted
  kFromBackup = 2,  // the backup was read and accepted, and restored over the file
  kCanceled = 3,    // the cancel callback stopped the load
  kUnreadable = 4,  // file and/or backup exist but neither was usable; copies were kept aside
};

struct Json::Load {
  LoadOutcome outcome = LoadOutcome::kNothing;
  std::string fileError;    // why the file could not be used; empty when used or not tried
  std::string backupError;  // why the backup could not be used; empty when used or not tried
};

}  // namespace zo::platform
