#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

#include "reelmint/media/intermediate_cache_file.h"

namespace rmt::media::detail {

bool ReadCacheFilePrefix(const std::filesystem::path& path, uint8_t* destination, uint64_t bytes,
                         uint64_t chunkBytes) {
  if (chunkBytes == 0) return false;
  int fd = -1;
  do {
    fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return false;
  std::vector<uint8_t> scratch;
  if (destination == nullptr) scratch.resize(static_cast<size_t>(bytes < chunkBytes ? bytes : chunkBytes));
  uint64_t done = 0;
  bool ok = true;
  while (done < bytes) {
    const uint64_t want = bytes - done < chunkBytes ? bytes - done : chunkBytes;
    uint8_t* into = destination != nullptr ? destination + done : scratch.data();
    const ssize_t got = ::read(fd, into, static_cast<size_t>(want));
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) {  // an error, or the file ended before `bytes`
      ok = false;
      break;
    }
    done += static_cast<uint64_t>(got);
  }
  ::close(fd);
  return ok;
}

}  // namespace rmt::media::detail
