#pragma once
// The project document: the one JSON object a project file holds. Its top
// level (version, editor stamp, name, active sequence, caption styles and
// bins) is written and read here; media items, sequences and graphic
// definitions go through their object codecs.
//
// Writer and reader are plain functions over values, safe on any thread. The
// reader builds a new project that nobody sees until it is handed out.

#include <cstdint>
#include <filesystem>
#include <string>

#include "zo/platform/json.h"

namespace rmt::project {

class Project;

inline constexpr int64_t kProjectDocumentVersion = 15;

// Which editor wrote a document.
struct EditorStamp {
  std::string build;    // "editorBuild", YYYY-MM-DDTHH:MM:SS
  std::string product;  // "editorProduct"
  int64_t buildNumber = 0;
  std::string version;  // "editorVersion"

  bool operator==(const EditorStamp&) const = default;
};

struct ProjectLoadReport;

// YYYY-MM-DDTHH:MM:SS from the compiler's date text ("Dec  3 2026") and time
// text ("23:17:13"); empty when either cannot be read or is out of range.
std::string FormatEditorBuildTimestamp(std::string_view dateText, std::string_view timeText);
std::string CurrentEditorBuildTimestamp();
int64_t CurrentEditorBuildNumber();
std::string CurrentEditorVersion();
// True when the product is exactly "reelmint" and the build number is above
// the current one.
bool SavedByNewerEditor(std::string_view product, int64_t buildNumber, int64_t currentBuildNumber);

EditorStamp EditorStampFromDocument(const zo::platform::Json& document);
void RecordEditorStamp(const EditorStamp& stamp, ProjectLoadReport* report);

// The document of a project snapshot; media items are written relative to
// the project's own path.
zo::platform::Json ProjectJson(const Project& project);
zo::platform::Json ProjectToJson(const Project& project);

// Reads a document into a new project whose path is `path`; `project` is
// replaced only on success. Every out-value may be null.
bool ReadProjectJson(const zo::platform::Json& document, const std::filesystem::path& path, Project* project,
                     std::string* error, int32_t* correctedClipCount, int32_t* trimmedClipCount,
                     int32_t* fileVersion, bool* migrated, bool* smartTitleAudioRemoved, EditorStamp* stamp);

}  // namespace rmt::project
