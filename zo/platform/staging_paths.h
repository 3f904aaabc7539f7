#pragma once
// Where a durable write puts its staging file and its backup copy, and the
// platform's replace-or-move of one file over another.
//
// This platform has no application sandbox: staging files always lie beside
// their destination (stem + ".tmp-" + staging token + extension) and backups
// are the destination + ".bak". Safe on any thread.

#include <filesystem>

namespace zo::platform {

// The staging path of `destination`: /a/cut.json -> /a/cut.tmp-<token>.json,
// /a/README -> /a/README.tmp-<token>. The same for every call of a process;
// empty for an empty destination.
std::filesystem::path StagingPathFor(const std::filesystem::path& destination);

// A staging path beside `destination` in the same recognisable form
// (stem + ".tmp-" + lowercase hex digits + extension) that no other call of
// this process returns: the token followed by a process-wide counter.
std::filesystem::path UniqueStagingPathFor(const std::filesystem::path& destination);

// The backup path of `file`: the whole name + ".bak".
std::filesystem::path BackupPathFor(const std::filesystem::path& file);

// Puts `source` in the place of `destination` when a plain rename cannot:
// the bytes are copied to a new exclusive file beside the destination,
// flushed, and renamed over the destination (or, when none exists, moved to
// it without replacing), after which `source` is removed. False, with the
// destination untouched and nothing left behind, when any step before the
// final rename fails. Refuses sources that are not regular files and
// destinations that are folders.
bool NativeReplaceFile(const std::filesystem::path& source, const std::filesystem::path& destination);

}  // namespace zo::platform
