#pragma once
// Project files on disk: which paths are project files, how a file is read
// and fingerprinted, and the save and load entry points with their report.
//
// SaveProject and LoadProject may run on any thread; they touch only the
// values passed in and the files. The application runs them one at a time
// on its project I/O thread, each on its own copy of the project.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "reelmint/project/project_document_json.h"
#include "reelmint/project/project_file_state.h"

namespace rmt::project {

class Project;

// Loading refuses files above this size: a project document is text, and a
// file this large is not one this editor wrote.
inline constexpr uint64_t kMaxProjectFileBytes = uint64_t{1} << 30;

// What a load did, for the application to tell the user.
struct ProjectLoadReport {
  bool smartTitleAudioRemoved = false;
  bool usedBackup = false;
  std::filesystem::path loadedPath;  // the file actually read
  std::string primaryError;          // when usedBackup: why the primary failed
  int32_t correctedClipCount = 0;
  int32_t fileVersion = 0;
  bool migrated = false;
  int32_t trimmedClipCount = 0;
  EditorStamp editorStamp;
  bool savedByNewerEditor = false;
};

// True when the extension, lowered ASCII letter by letter, is ".reelmint"
// or ".keloproj".
bool IsProjectPath(const std::filesystem::path& path);

// 64-bit FNV-1a over the bytes.
uint64_t Fnv1a64(std::string_view bytes);

// The weakly canonical path; when that fails or is empty, the absolute,
// lexically normal path.
std::filesystem::path NormalizedProjectFilePath(const std::filesystem::path& path);

// Reads the whole file as bytes. False when it cannot be opened or read, is
// not a regular file, or holds more than kMaxProjectFileBytes.
bool ReadProjectFileBytes(const std::filesystem::path& path, std::string* bytes);

// {normalized path, size, FNV-1a of the bytes, known} of a readable file;
// the unknown state otherwise.
ProjectFileState ObserveProjectFile(const std::filesystem::path& path);

// Writes the project to `path` under the save lock, refusing to overwrite a
// file that changed since the project last read or wrote it, and keeps the
// previous content as the ".bak" copy beside it. On success the project
// takes the path, the file's name and the new file state and is no longer
// modified. `warning` (cleared first) is set only when the file was saved
// but no backup copy exists. Both texts may be null.
bool SaveProject(Project& project, const std::filesystem::path& path, std::string* error, std::string* warning);

// Loads `path`, or its ".bak" copy when the file itself cannot be used.
// `project` is replaced only on success; `report` (may be null) is written
// only on success; `error` may be null.
bool LoadProject(const std::filesystem::path& path, Project* project, ProjectLoadReport* report,
                 std::string* error);

}  // namespace rmt::project
