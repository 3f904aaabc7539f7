#pragma once
// Small path services shared by the whole tree: lexical normalisation, the
// home folder and "~" expansion, typed-path resolution, name suffixes, the
// process-wide staging token and the names built from it, and two probes.
//
// Paths are byte strings (std::filesystem::path native form). Name fragments
// that arrive as wide text are converted with PathBytesFromWide, so a byte
// that travelled as U+DC00+b comes back as the same byte. Nothing here throws
// for a filesystem error; failures show only in the results. Every function is
// safe on any thread.

#include <filesystem>
#include <string>
#include <string_view>

namespace zo::platform {

// Absolute and lexically normal ("." dropped, "name/.." folded); relative
// paths are made absolute against the working directory when it can be read.
// Links are not resolved. Empty in, empty out.
std::filesystem::path NormalizePathLexically(const std::filesystem::path& path);

// $HOME when set and not empty, else the password database's home folder,
// else an empty path.
std::filesystem::path UserHomeDirectory();

// Expands "~" and "~/..." with UserHomeDirectory(); every other form
// (including "~name/...") comes back unchanged.
std::filesystem::path ExpandUserPath(const std::filesystem::path& path);

// Turns text typed into an address field into a lexically normal path: blanks
// and one pair of matching quotes are stripped, "~" is expanded and relative
// text is joined to `base` (when not empty). Empty when nothing remains.
std::filesystem::path ResolveTypedPath(std::wstring_view typed, const std::filesystem::path& base);

// Always false on this platform.
bool IsNetworkPath(const std::filesystem::path& path);

// The path's bytes with the suffix appended: a/b.json + ".bak" = a/b.json.bak.
std::filesystem::path PathWithSuffix(const std::filesystem::path& path, std::wstring_view suffix);

// The suffix inserted before the extension: dir/clip.mov + "-2" = dir/clip-2.mov;
// names without an extension (also ".profile") take it at the end.
std::filesystem::path PathWithStemSuffix(const std::filesystem::path& path, std::wstring_view suffix);

// Eight lowercase hexadecimal digits fixed for the life of the process (kept
// across fork); part of every staging, recovery, temporary and sibling name.
const std::wstring& StagingFileToken();

// Names (does not create) a folder for this process's temporary files:
// <private runtime folder>/<prefix>-<token>. An empty prefix becomes "zo".
std::filesystem::path ProcessUniqueTempDirectory(std::wstring_view prefix);

// Names (does not create) a new file beside `reference`:
// <stem>-<token>-<n><extension>, n counting calls from 1.
std::filesystem::path ProcessUniqueSiblingPath(const std::filesystem::path& reference, std::wstring_view stem,
                                               std::wstring_view extension);

// True when nothing is left at the path (removed, or nothing was there).
bool RemoveFile(const std::filesystem::path& path);

// True when a new file can be created in the folder (probed with a file that
// is created exclusively and removed again).
bool DirectoryAcceptsNewFiles(const std::filesystem::path& folder);

// True when the file can be opened for writing without changing it; a missing
// file counts as writable, a folder does not.
bool FileAcceptsWrites(const std::filesystem::path& file);

}  // namespace zo::platform
