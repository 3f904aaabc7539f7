#include "reelmint/project/project.h"
#include "reelmint/project/project_file.h"
#include "zo/platform/staging_paths.h"

namespace rmt::project {
namespace {

constexpr const char* kUnreadable = "The project file could not be read.";

// What the document reader hands out besides the project.
struct ReadOutcome {
  int32_t corrected = 0;
  int32_t trimmed = 0;
  int32_t version = 0;
  bool migrated = false;
  bool smartTitleAudioRemoved = false;
  EditorStamp stamp;
};

// One attempt on one file.
bool TryLoad(const std::filesystem::path& path, Project* project, std::string* error, ReadOutcome* outcome) {
  std::string bytes;
  if (!ReadProjectFileBytes(path, &bytes)) {
    *error = kUnreadable;
    return false;
  }
  zo::platform::Json document;
  std::string parseError;
  if (!zo::platform::Json::Parse(bytes, &document, &parseError)) {
    *error = parseError.empty() ? kUnreadable : parseError;
    return false;
  }
  if (!ReadProjectJson(document, path, project, error, &outcome->corrected, &outcome->trimmed, &outcome->version,
                       &outcome->migrated, &outcome->smartTitleAudioRemoved, &outcome->stamp)) {
    return false;
  }
  project->SetFileState({NormalizedProjectFilePath(path), bytes.size(), Fnv1a64(bytes), true});
  return true;
}

void FillReport(const ReadOutcome& outcome, ProjectLoadReport* report) {
  report->smartTitleAudioRemoved = outcome.smartTitleAudioRemoved;
  report->correctedClipCount = outcome.corrected;
  report->fileVersion = outcome.version;
  report->migrated = outcome.migrated;
  report->trimmedClipCount = outcome.trimmed;
  RecordEditorStamp(outcome.stamp, report);
}

}  // namespace

bool LoadProject(const std::filesystem::path& path, Project* project, ProjectLoadReport* report,
                 std::string* error) {
  if (project == nullptr || path.empty()) {
    if (error != nullptr) *error = "A project path and destination are required.";
    return false;
  }
  Project primary;
  ReadOutcome outcome;
  std::string primaryError;
  if (TryLoad(path, &primary, &primaryError, &outcome)) {
    if (outcome.corrected > 0 || outcome.migrated) primary.SetModified(true);
    if (report != nullptr) {
      ProjectLoadReport fresh;
      fresh.loadedPath = path;
      FillReport(outcome, &fresh);
      *report = std::move(fresh);
    }
    if (error != nullptr) error->clear();
    *project = std::move(primary);
    return true;
  }

  const std::filesystem::path backupPath = zo::platform::BackupPathFor(path);
  Project backup;
  ReadOutcome backupOutcome;
  std::string backupError;
  if (!TryLoad(backupPath, &backup, &backupError, &backupOutcome)) {
    if (error != nullptr) *error = "Primary project: " + primaryError + " Backup: " + backupError;
    return false;
  }
  backup.SetPath(path);
  backup.SetFileState(ObserveProjectFile(path));
  backup.SetModified(true);
  if (report != nullptr) {
    ProjectLoadReport fresh;
    fresh.usedBackup = true;
    fresh.loadedPath = backupPath;
    fresh.primaryError = primaryError;
    FillReport(backupOutcome, &fresh);
    *report = std::move(fresh);
  }
  if (error != nullptr) error->clear();
  *project = std::move(backup);
  return true;
}

}  // namespace rmt::project
