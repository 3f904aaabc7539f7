#include "reelmint/project/project_file.h"

#include <system_error>

#include "zo/core/text.h"
#include "zo/platform/durable_file_ops.h"
#include "zo/platform/path_utils.h"

namespace rmt::project {

bool IsProjectPath(const std::filesystem::path& path) {
  const std::string extension = path.extension().native();
  std::string lowered;
  lowered.reserve(extension.size());
  for (char c : extension) lowered.push_back(static_cast<char>(zo::AsciiToLower(static_cast<unsigned char>(c))));
  return lowered == ".reelmint" || lowered == ".keloproj";
}

uint64_t Fnv1a64(std::string_view bytes) {
  uint64_t hash = 14695981039346656037ull;
  for (unsigned char byte : bytes) {
    hash ^= byte;
    hash *= 1099511628211ull;
  }
  return hash;
}

std::filesystem::path NormalizedProjectFilePath(const std::filesystem::path& path) {
  std::error_code error;
  std::filesystem::path canonical = std::filesystem::weakly_canonical(path, error);
  if (!error && !canonical.empty()) return canonical;
  return zo::platform::NormalizePathLexically(path);
}

bool ReadProjectFileBytes(const std::filesystem::path& path, std::string* bytes) {
  if (bytes == nullptr || path.empty()) return false;
  zo::platform::FileOps& ops = zo::platform::ActiveFileOps();
  const int fd = ops.OpenForRead(path, true);
  if (fd < 0) return false;
  std::string data;
  const zo::platform::FileStatus status = ops.Status(path, true);
  bool ok = status.kind == zo::platform::FileKind::Regular &&
            static_cast<uint64_t>(status.size) <= kMaxProjectFileBytes;
  if (ok) data.reserve(static_cast<size_t>(status.size));
  char buffer[1 << 16];
  while (ok) {
    const long long n = ops.Read(fd, buffer, sizeof buffer);
    if (n < 0) ok = false;
    if (n <= 0) break;
    if (data.size() + static_cast<uint64_t>(n) > kMaxProjectFileBytes) ok = false;  // grew while read
    else data.append(buffer, static_cast<size_t>(n));
  }
  ops.Close(fd);
  if (!ok) return false;
  *bytes = std::move(data);
  return true;
}

ProjectFileState ObserveProjectFile(const std::filesystem::path& path) {
  std::string bytes;
  if (!ReadProjectFileBytes(path, &bytes)) return {};
  return {NormalizedProjectFilePath(path), bytes.size(), Fnv1a64(bytes), true};
}

}  // namespace rmt::project
