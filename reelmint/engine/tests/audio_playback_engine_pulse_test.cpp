// The playback engine on the real sound server: it plays into a null sink of
// its own and survives that sink being unloaded mid-stream.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "reelmint/engine/audio_plan.h"
#include "reelmint/engine/audio_playback_engine.h"
#include "zo/audio/audio_device.h"
#include "zo/audio/tests/pulse_test_server.h"
#include "zo/core/tick_time.h"

extern char** environ;

namespace rmt::engine {
namespace {

using zo::audio::testing::PulseTestServer;

// Runs a program (no shell) with output discarded; true when it exits with 0.
bool RunProgram(std::vector<std::string> args) {
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  const int rc = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) return false;
  int status = 0;
  return waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Waits for the real server and the engine's worker, bounded so that a hang
// fails the test instead of stalling it.
template <typename Condition>
bool WaitFor(Condition condition, std::chrono::seconds limit = std::chrono::seconds(5)) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (!condition()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return true;
}

class ScratchFolder {
 public:
  ScratchFolder() {
    const char* base = getenv("TMPDIR");
    std::string pattern = std::string(base != nullptr && *base != '\0' ? base : "/tmp") + "/rmt-playback-XXXXXX";
    if (mkdtemp(pattern.data()) != nullptr) path_ = pattern;
  }
  ~ScratchFolder() {
    std::error_code ec;
    if (!path_.empty()) std::filesystem::remove_all(path_, ec);
  }
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

TEST(AudioPlaybackEnginePulseTest, UnpluggedOutputEndsTheSessionWithADeviceError) {
  PulseTestServer server;
  ASSERT_TRUE(server.Ready()) << "no sound server to test against";
  ScratchFolder scratch;
  ASSERT_FALSE(scratch.path().empty());
  const std::filesystem::path tone = scratch.path() / "tone.wav";
  ASSERT_TRUE(RunProgram({"ffmpeg", "-nostdin", "-hide_banner", "-v", "error", "-y", "-f", "lavfi", "-i",
                   "sine=frequency=440:sample_rate=48000:duration=5", "-ac", "2", tone.string()}));

  uint32_t module = 0;
  const std::string sink = server.AddNullSink("engine", "EnginePlayback", &module);
  ASSERT_FALSE(sink.empty());
  ASSERT_TRUE(server.StartRecording(sink));

  rmt::project::MediaItem media;
  media.id = 1;
  media.path = tone;
  media.duration = 5 * zo::kTicksPerSecond;
  media.audioStreams = 1;
  AudioSequencePlan plan{48000, 2, 5 * zo::kTicksPerSecond, {}, {}};
  AudioClipPlan clip;
  clip.media = media;
  clip.clip.id = 1;
  clip.clip.kind = rmt::project::ClipKind::Audio;
  clip.clip.streamIndex = -1;
  clip.clip.timelineDuration = 5 * zo::kTicksPerSecond;
  clip.clip.sourceOut = 5 * zo::kTicksPerSecond;
  plan.clips.push_back(clip);

  AudioPlaybackEngine engine;
  engine.SetPreferredDevice(sink);
  engine.Start(plan, 0);
  ASSERT_TRUE(WaitFor([&] { return engine.Running(); })) << engine.TakeError().value_or("no error");
  ASSERT_NE(engine.ActiveOutput(), nullptr);
  EXPECT_EQ(engine.ActiveOutput()->id, sink);
  EXPECT_TRUE(WaitFor([&] { return engine.PositionTicks() > zo::kTicksPerSecond / 10; }));

  ASSERT_TRUE(RunProgram({"pactl", "unload-module", std::to_string(module)}));
  ASSERT_TRUE(WaitFor([&] { return engine.Idle(); }));
  EXPECT_FALSE(engine.Running());
  bool fromDevice = false;
  const auto error = engine.TakeError(&fromDevice);
  ASSERT_TRUE(error.has_value());
  EXPECT_TRUE(fromDevice);
  EXPECT_TRUE(error->ends_with(" Reconnect the device and press Play to try again.")) << *error;

  // Asking for the vanished output again fails cleanly.
  engine.Start(plan, 0);
  ASSERT_TRUE(WaitFor([&] { return engine.Idle(); }));
  EXPECT_FALSE(engine.Running());
  const auto again = engine.TakeError(&fromDevice);
  ASSERT_TRUE(again.has_value());
  EXPECT_FALSE(fromDevice);
}

}  // namespace
}  // namespace rmt::engine
