#include "reelmint/project/media_locate.h"

#include <system_error>

#include "reelmint/project/media_item.h"
#include "zo/core/text.h"
#include "zo/platform/durable_file_ops.h"

namespace rmt::project {
namespace {

// True when `name` is one plain file name: no separator, not "." or "..".
bool IsPlainFileName(const std::filesystem::path& name) {
  const std::string& text = name.native();
  return !text.empty() && text != "." && text != ".." && text.find('/') == std::string::npos;
}

// True when `candidate` (lexically normal) lies inside `folder`.
bool IsInside(const std::filesystem::path& candidate, const std::filesystem::path& folder) {
  const std::filesystem::path relative = candidate.lexically_relative(folder.lexically_normal());
  if (relative.empty()) return false;
  const auto first = relative.begin();
  return first != relative.end() && first->native() != "..";
}

}  // namespace

bool TryMediaCandidate(const std::filesystem::path& candidate, std::filesystem::path* found) {
  if (candidate.empty()) return false;
  const zo::platform::FileStatus status = zo::platform::ActiveFileOps().Status(candidate, true);
  if (status.kind != zo::platform::FileKind::Regular) return false;
  *found = candidate.lexically_normal();
  return true;
}

std::filesystem::path LocateProjectMediaImpl(const MediaItem& item, const std::filesystem::path& projectFilePath) {
  std::filesystem::path found;
  if (TryMediaCandidate(item.path, &found)) return found;
  const std::filesystem::path folder = projectFilePath.parent_path();
  if (!item.relativePath.empty() && !folder.empty()) {
    // Only a path that stays inside the project folder is followed.
    const std::filesystem::path candidate = (folder / item.relativePath).lexically_normal();
    if (!item.relativePath.is_absolute() && IsInside(candidate, folder) && TryMediaCandidate(candidate, &found)) {
      return found;
    }
  }
  std::filesystem::path name;
  if (!item.fileName.empty()) name = zo::PathFromUtf8(zo::ToUtf8(item.fileName));
  else if (!item.path.empty()) name = item.path.filename();
  else if (!item.relativePath.empty()) name = item.relativePath.filename();
  if (!IsPlainFileName(name) || folder.empty()) return {};
  if (TryMediaCandidate(folder / name, &found)) return found;
  for (const char* sub : kNearbyMediaFolders) {
    if (TryMediaCandidate(folder / sub / name, &found)) return found;
  }
  const std::filesystem::path parent = folder.parent_path();
  if (!parent.empty() && parent != folder) {
    for (const char* sub : kNearbyMediaFolders) {
      if (TryMediaCandidate(parent / sub / name, &found)) return found;
    }
  }
  return {};
}

std::filesystem::path LocateProjectMedia(const MediaItem& item, const std::filesystem::path& projectFilePath) {
  return LocateProjectMediaImpl(item, projectFilePath);
}

}  // namespace rmt::project
