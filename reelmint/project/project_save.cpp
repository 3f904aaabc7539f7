#include <system_error>

#include "reelmint/project/project.h"
#include "reelmint/project/project_file.h"
#include "reelmint/project/project_save_lease.h"
#include "zo/platform/durable_file.h"
#include "zo/platform/durable_file_ops.h"
#include "zo/platform/path_text.h"
#include "zo/platform/staging_paths.h"

namespace rmt::project {
namespace {

bool Fail(std::string* error, const char* sentence) {
  if (error != nullptr) *error = sentence;
  return false;
}

// The file's name without its last extension, as the project's name.
std::wstring NameFromPath(const std::filesystem::path& path) {
  return zo::platform::WideFromPathBytes(path.stem().native());
}

// Releases the lease on every way out of the save.
struct LeaseGuard {
  ProjectSaveLease lease;
  ~LeaseGuard() { ReleaseProjectSaveLease(lease); }
};

}  // namespace

bool SaveProject(Project& project, const std::filesystem::path& path, std::string* error, std::string* warning) {
  if (warning != nullptr) warning->clear();
  if (path.empty()) return Fail(error, "A project path is required.");
  if (!project.CheckInvariants()) return Fail(error, "The project violates model invariants.");

  const std::filesystem::path target = NormalizedProjectFilePath(path);
  LeaseGuard guard{AcquireProjectSaveLease(target)};
  if (guard.lease.opened && !guard.lease.locked) {
    return Fail(error, "Another Reelmint instance is saving this project. Try again.");
  }

  const ProjectFileState& remembered = project.Fields().fileState;
  if (remembered.known && remembered.path == target) {
    const ProjectFileState now = ObserveProjectFile(path);
    if (now.known && (now.path != remembered.path || now.size != remembered.size ||
                      now.contentHash != remembered.contentHash)) {
      return Fail(error,
                  "The project file changed on disk since it was opened or last saved. Use Save As... to "
                  "preserve both versions.");
    }
  }

  Project copy = project;
  copy.SetPath(path);
  copy.SetName(NameFromPath(path));
  const std::string text = ProjectJson(copy).Write(0);
  if (!zo::platform::CommitTextFile(path, text)) {
    return Fail(error, "The project file could not be written.");
  }

  project.SetPath(path);
  project.SetName(NameFromPath(path));
  project.SetFileState({target, text.size(), Fnv1a64(text), true});
  project.SetModified(false);
  if (error != nullptr) error->clear();

  const std::filesystem::path backup = zo::platform::BackupPathFor(path);
  const zo::platform::FileStatus status = zo::platform::ActiveFileOps().Status(backup, false);
  if (status.kind != zo::platform::FileKind::Regular && !zo::platform::CopyFileDurable(path, backup)) {
    if (warning != nullptr) *warning = "Saved, but no recovery backup could be written.";
  }
  return true;
}

}  // namespace rmt::project
