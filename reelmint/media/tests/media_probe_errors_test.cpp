#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "reelmint/media/media_probe.h"
#include "reelmint/media/tests/test_media.h"

namespace rmt::media {
namespace {

namespace fs = std::filesystem;

// Probes `path` in a child process that has dropped to the unprivileged
// user, and answers the probe's error sentence.
std::string ProbeAsNobody(const fs::path& path) {
  int fds[2];
  if (pipe(fds) != 0) return "pipe failed";
  const pid_t child = fork();
  if (child == 0) {
    close(fds[0]);
    std::string sentence = "could not drop privileges";
    if (setgid(65534) == 0 && setuid(65534) == 0) sentence = ProbeMedia(path).error;
    const ssize_t written = write(fds[1], sentence.data(), sentence.size());
    _exit(written < 0 ? 1 : 0);
  }
  close(fds[1]);
  std::string out;
  char buffer[512];
  for (ssize_t n; (n = read(fds[0], buffer, sizeof(buffer))) > 0;) out.append(buffer, static_cast<std::size_t>(n));
  close(fds[0]);
  int status = 0;
  waitpid(child, &status, 0);
  return out;
}

TEST(MediaProbeErrors, SentencesFollowFFmpegErrorCodes) {
  RMT_REQUIRE_TEST_MEDIA(dir);
  const fs::path folder = dir / "probe-errors";
  fs::create_directories(folder);
  // Junk in a media file's name: FFmpeg's "invalid data" code.
  std::ofstream(folder / "junk.mp4") << std::string(4096, 'j');
  EXPECT_EQ(ProbeMedia(folder / "junk.mp4").error.rfind("The media file is damaged or incomplete.", 0), 0u)
      << ProbeMedia(folder / "junk.mp4").error;

  if (geteuid() != 0) GTEST_SKIP() << "dropping privileges needs root";
  const fs::path locked = folder / "locked.mp4";
  fs::copy_file(dir / "h264.mp4", locked, fs::copy_options::overwrite_existing);
  fs::permissions(locked, fs::perms::owner_read | fs::perms::owner_write);
  const std::string sentence = ProbeAsNobody(locked);
  EXPECT_EQ(sentence.rfind("Reelmint cannot read this file. Check its permissions", 0), 0u) << sentence;
}

}  // namespace
}  // namespace rmt::media
