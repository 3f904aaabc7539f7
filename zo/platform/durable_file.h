#pragma once
// Durable and atomic replacement of files.
//
// New content is written completely under a staging name beside the
// destination, flushed to stable storage, the previous file optionally copied
// to a backup, the staging file renamed over the destination, and the
// destination's folder flushed so the rename survives a power cut. Readers
// see the complete old file or the complete new one, never a mixture.
//
// Files this code creates beside user files (staging, backup, recovery and
// copies) are created exclusively and never through a symbolic link, and a
// replaced file keeps the permission bits of the file it replaces.
//
// No function throws for a file-system error. Any thread may call any
// function. The guarded writer takes an in-process lock and a cross-process
// lock per destination, never waits for either, and publishes only when the
// destination did not change while the new content was written.

#include <filesystem>
#include <functional>
#include <string>
#include <system_error>

namespace zo::platform {

// The outcome of a guarded write. The values are fixed: callers map them to
// their own messages.
enum class AtomicFileWriteResult : int {
  Ok = 0,                      // the new content is in place
  InvalidDestination = 1,      // empty destination, no writer, or no usable staging path
  DestinationUnavailable = 2,  // the destination's current state could not be read
  WriteFailed = 3,             // the writer returned false or threw
  DestinationBusy = 4,         // another write to the destination holds a lock
  DestinationChanged = 5,      // the destination changed between the start and publication
  ReplaceFailed = 6,           // the staging file was complete but could not replace the destination
};

// Flushes the file to stable storage.
bool FlushFile(const std::filesystem::path& file);

// Flushes a folder's entries (renames, creations) to stable storage.
bool FlushDirectoryChanges(const std::filesystem::path& folder);

// Copies `source` to `destination` and flushes both the copy and its folder;
// missing parent folders are created. An existing destination entry is
// replaced by a newly created file (never written through a link). Durable
// once it returns true, but not atomic: after a failure the destination may
// be partly written.
bool CopyFileDurable(const std::filesystem::path& source, const std::filesystem::path& destination);

// Renames without replacing: fails when anything is at `destination`.
// `error` (may be null) is cleared, and receives the system error on failure.
bool MoveFileNoReplace(const std::filesystem::path& source, const std::filesystem::path& destination,
                       std::error_code* error);

// Flushes `source` (a regular file, not a link), gives it the destination's
// permission bits, renames it over `destination` and flushes the folder.
// Never replaces a folder; on failure `source` stays in place.
bool ReplaceFileDurable(const std::filesystem::path& source, const std::filesystem::path& destination);

// True when both are readable regular files of the same size and bytes. A
// file that cannot be read compares unequal.
bool FilesEqual(const std::filesystem::path& a, const std::filesystem::path& b);

// True when `candidate` is a staging file of `destination`: in the same
// folder, named stem + ".tmp-" + one or more lowercase hex digits + extension.
// Names are compared as bytes.
bool IsStagingPathFor(const std::filesystem::path& candidate, const std::filesystem::path& destination);

// Removes the destination's left-over staging files; returns how many are
// gone (removed, or vanished meanwhile).
unsigned RemoveStagingFilesFor(const std::filesystem::path& destination);

// Runs `callback` while holding the destination's in-process lock and its
// cross-process publish lock. False, without running it, when either lock is
// taken or the publish lock cannot be had. An exception from the callback
// passes through after both locks are released.
bool WithExclusivePathLock(const std::filesystem::path& path, const std::function<void()>& callback);

// The guarded write: `writer` fills the staging path it is given; the result
// is published over `destination` only when nothing else holds its locks and
// the destination is unchanged since the write started. A writer that throws
// counts as failed. The staging file is gone afterwards whatever the outcome.
AtomicFileWriteResult CreateFileAtomicallyDetailed(
    const std::filesystem::path& destination,
    const std::function<bool(const std::filesystem::path&)>& writer);
bool CreateFileAtomically(const std::filesystem::path& destination,
                          const std::function<bool(const std::filesystem::path&)>& writer);
bool CopyFileAtomically(const std::filesystem::path& source, const std::filesystem::path& destination);

// Publishes a prepared staging file over `destination`, first copying the
// previous content to `backup` when there is one. Content equal to the
// destination's is not published again (the staging file is removed and the
// destination left as it is). The staging file is gone afterwards.
bool CommitFile(const std::filesystem::path& staging, const std::filesystem::path& destination,
                const std::filesystem::path& backup);

// Writes `bytes` to a staging file and commits it with BackupPathFor's backup.
// Takes no locks: the last writer wins.
bool CommitTextFile(const std::filesystem::path& destination, const std::string& bytes);

// Puts a copy of `source` (typically a backup) in place of `destination`
// through a recovery file beside it.
bool RestoreFile(const std::filesystem::path& source, const std::filesystem::path& destination);

}  // namespace zo::platform
