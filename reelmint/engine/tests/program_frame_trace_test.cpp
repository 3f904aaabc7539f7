#include "reelmint/engine/program_frame_trace.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <atomic>
#include <fstream>
#include <sstream>

#include "reelmint/engine/program_frame_queue.h"
#include "reelmint/engine/tests/ffmpeg_oracle.h"
#include "reelmint/engine/tests/scripted_plan_renderer.h"
#include "reelmint/project/sequence.h"

namespace rmt::engine {
namespace {

using testing::FakeDevice;
using testing::RenderScript;
using testing::ScriptedPlanRenderer;

std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

size_t CountLines(const std::string& text) {
  return static_cast<size_t>(std::count(text.begin(), text.end(), '\n'));
}

TEST(ProgramFrameTraceRowTest, ColumnsInOrder) {
  ProgramFrameTraceRow row;
  row.sequence = 3;
  row.ticks = -5;
  row.width = 1920;
  row.height = 1080;
  row.layers = 2;
  row.player = true;
  row.preview = true;
  row.openUs = 10;
  row.totalUs = 99;
  row.graphicRasters = 4;
  row.shapeCounters[0] = 7;
  row.shapeCounters[10] = 8;
  row.maskUs = 6;
  row.seeks = 1;
  row.decodedFrames = 12;
  EXPECT_EQ(FormatProgramFrameTraceRow(row),
            "3,-5,1920,1080,2,1,0,1,10,0,0,0,0,0,0,0,99,4,0,7,0,0,0,0,0,0,0,0,0,8,0,0,6,1,12");
  const std::string header = kProgramFrameTraceHeader;
  EXPECT_EQ(std::count(header.begin(), header.end(), ','), 34);
}

TEST(ProgramFrameTraceTest, ReplacesAFileButNeverWritesThroughALink) {
  testing::ScratchDir scratch;
  const std::filesystem::path victim = scratch.path() / "victim.txt";
  std::ofstream(victim) << "keep";
  std::ofstream(scratch.path() / "program-1.csv") << "stale contents\nmore\nand more\n";
  std::filesystem::create_symlink(victim, scratch.path() / "program-0.csv");
  ResetProgramFrameTraceNumberingForTesting();
  {
    ProgramFrameTrace linked(scratch.path());
    linked.Write({});
    ProgramFrameTrace existing(scratch.path());
    existing.Write({});
  }
  EXPECT_EQ(ReadFile(victim), "keep");
  EXPECT_FALSE(std::filesystem::is_symlink(scratch.path() / "program-0.csv"));
  EXPECT_EQ(CountLines(ReadFile(scratch.path() / "program-0.csv")), 2u);
  const std::string replaced = ReadFile(scratch.path() / "program-1.csv");
  EXPECT_EQ(CountLines(replaced), 2u);
  EXPECT_EQ(replaced.rfind(kProgramFrameTraceHeader, 0), 0u);
}

TEST(ProgramFrameTraceTest, RowLimitAndUnopenableDirectory) {
  testing::ScratchDir scratch;
  ResetProgramFrameTraceNumberingForTesting();
  {
    ProgramFrameTrace trace(scratch.path(), 2);
    for (int i = 0; i < 5; ++i) trace.Write({});
    EXPECT_EQ(trace.Rows(), 2u);
  }
  EXPECT_EQ(CountLines(ReadFile(scratch.path() / "program-0.csv")), 3u) << "header and two rows";

  ProgramFrameTrace missing(scratch.path() / "absent", 2);
  missing.Write({});
  missing.Write({});
  EXPECT_EQ(missing.Rows(), 0u);
  EXPECT_FALSE(std::filesystem::exists(scratch.path() / "absent"));
  // The failed open took number 1 and is not retried: the next trace gets 2.
  ProgramFrameTrace next(scratch.path());
  next.Write({});
  EXPECT_TRUE(std::filesystem::exists(scratch.path() / "program-2.csv"));

  ProgramFrameTrace off(std::nullopt);
  off.Write({});
  EXPECT_FALSE(off.Enabled());
  EXPECT_EQ(off.Rows(), 0u);
}

// Sets REELMINT_PROGRAM_TRACE_DIR (or unsets it) for the scope.
class ScopedTraceDirectory {
 public:
  explicit ScopedTraceDirectory(const std::filesystem::path* dir) {
    if (dir) {
      setenv("REELMINT_PROGRAM_TRACE_DIR", dir->c_str(), 1);
    } else {
      unsetenv("REELMINT_PROGRAM_TRACE_DIR");
    }
  }
  ~ScopedTraceDirectory() { unsetenv("REELMINT_PROGRAM_TRACE_DIR"); }
};

struct TracedQueue {
  std::shared_ptr<RenderScript> script = std::make_shared<RenderScript>();
  std::unique_ptr<ProgramFrameQueue> queue;
  project::Project project;
  uint64_t sequenceId = 0;
  std::atomic<bool> noCancel{false};

  TracedQueue() {
    queue = std::make_unique<ProgramFrameQueue>(ProgramFrameQueue::SpeedProbe{},
                                                std::make_unique<ScriptedPlanRenderer>(script));
    queue->Configure(FakeDevice(), nullptr, ProgramFrameWorkload::Interactive);
    sequenceId =
        project.CreateSequence(L"S", {25, 1}, 640, 360, 48000, project::SequenceKind::Timeline, 0).Id();
  }
  void Serve(long long ticks, bool playing) {
    ProgramPlaybackHint hint;
    hint.playing = playing;
    const uint64_t id =
        queue->RequestProjectFrame(project, sequenceId, ticks, 1, false, std::nullopt, {}, 1, false, true,
                                   hint, nullptr, false, 0, std::nullopt, 0, std::nullopt);
    ASSERT_TRUE(queue->WaitForCompleted(id, noCancel));
  }
};

TEST(ProgramFrameTraceQueueTest, WorkersTraceOnlyPlayingFramesInFilesNumberedByFirstUse) {
  testing::ScratchDir scratch;
  ResetProgramFrameTraceNumberingForTesting();
  uint64_t sequenceId = 0;
  {
    ScopedTraceDirectory env(&scratch.path());
    TracedQueue stills;  // made first, but never plays
    TracedQueue player;
    TracedQueue second;
    stills.Serve(0, false);
    player.Serve(40, true);
    player.Serve(80, false);
    player.Serve(120, true);
    second.Serve(7, true);
    {
      std::lock_guard lock(player.script->mutex);
      EXPECT_TRUE(player.script->calls.front().traceTimes);
    }
    sequenceId = player.sequenceId;
    stills.queue.reset();
    player.queue.reset();
    second.queue.reset();
  }
  const std::string first = ReadFile(scratch.path() / "program-0.csv");
  std::stringstream lines(first);
  std::string header;
  std::string row;
  std::getline(lines, header);
  EXPECT_EQ(header, kProgramFrameTraceHeader);
  std::vector<std::string> rows;
  while (std::getline(lines, row)) rows.push_back(row);
  ASSERT_EQ(rows.size(), 2u) << first;
  // Nothing decoded: no open, decode or convert time, hardware 1, and no
  // seeks or decoded frames at the end.
  const std::string prefix = std::to_string(sequenceId);
  EXPECT_EQ(rows[0].rfind(prefix + ",40,640,360,0,0,1,0,0,0,0,0,", 0), 0u) << rows[0];
  EXPECT_TRUE(rows[0].ends_with(",0,0")) << rows[0];
  EXPECT_EQ(rows[1].rfind(prefix + ",120,", 0), 0u) << rows[1];
  EXPECT_EQ(std::count(rows[0].begin(), rows[0].end(), ','), 34);
  EXPECT_EQ(CountLines(ReadFile(scratch.path() / "program-1.csv")), 2u);
  EXPECT_FALSE(std::filesystem::exists(scratch.path() / "program-2.csv"));
}

TEST(ProgramFrameTraceQueueTest, WithoutTheVariableNothingIsMeasuredOrWritten) {
  testing::ScratchDir scratch;
  {
    ScopedTraceDirectory env(nullptr);
    TracedQueue player;
    player.Serve(40, true);
    std::lock_guard lock(player.script->mutex);
    EXPECT_FALSE(player.script->calls.front().traceTimes);
  }
  {
    const std::filesystem::path missing = scratch.path() / "absent";
    ScopedTraceDirectory env(&missing);
    TracedQueue player;
    player.Serve(40, true);  // rendering goes on
  }
  EXPECT_TRUE(std::filesystem::is_empty(scratch.path()));
}

}  // namespace
}  // namespace rmt::engine
