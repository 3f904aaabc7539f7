#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "reelmint/engine/program_frame_trace_file.h"

namespace rmt::engine::detail {

int CreateProgramFrameTraceFile(const std::filesystem::path& path) {
  if (::unlink(path.c_str()) != 0 && errno != ENOENT) return -1;
  int fd = -1;
  do {
    fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
  } while (fd < 0 && errno == EINTR);
  return fd;
}

bool WriteProgramFrameTraceFile(int fd, std::string_view text) {
  while (!text.empty()) {
    const ssize_t written = ::write(fd, text.data(), text.size());
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return false;
    text.remove_prefix(static_cast<size_t>(written));
  }
  return true;
}

void CloseProgramFrameTraceFile(int fd) {
  if (fd >= 0) ::close(fd);
}

}  // namespace rmt::engine::detail
