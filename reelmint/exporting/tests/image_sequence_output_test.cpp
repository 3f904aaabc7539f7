#include "reelmint/exporting/image_sequence_output.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "reelmint/exporting/tests/scratch_dir.h"
#include "zo/platform/durable_file_ops.h"
#include "zo/platform/path_utils.h"

namespace rmt::exporting {
namespace {

namespace fs = std::filesystem;
using rmt::media::ExportContainer;
using rmt::media::ExportVideoCodec;

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void WriteFile(const fs::path& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

// Expands a file pattern as an image-sequence writer does: "%%" is one '%',
// "%0Nd" the zero-padded number.
fs::path Expand(const std::string& pattern, int64_t number) {
  std::string out;
  for (size_t i = 0; i < pattern.size(); ++i) {
    if (pattern[i] != '%') {
      out += pattern[i];
    } else if (pattern[i + 1] == '%') {
      out += '%';
      ++i;
    } else {
      size_t end = pattern.find('d', i);
      const int width = std::atoi(pattern.substr(i + 1, end - i - 1).c_str());
      std::string digits = std::to_string(number);
      if (static_cast<int>(digits.size()) < width) digits.insert(0, width - digits.size(), '0');
      out += digits;
      i = end;
    }
  }
  return out;
}

// A render that writes `count` frames "new <n>" through the pattern.
ImageSequenceRender FakeRender(int64_t count, std::vector<fs::path>* patterns = nullptr) {
  return [=](const fs::path& pattern, int32_t start) {
    if (patterns != nullptr) patterns->push_back(pattern);
    for (int64_t i = 0; i < count; ++i) WriteFile(Expand(pattern.native(), start + i), "new " + std::to_string(i));
    return true;
  };
}

// Forwards to the system but refuses every rename onto one path.
class RefusedRenameOps final : public zo::platform::FileOps {
 public:
  explicit RefusedRenameOps(fs::path refused) : refused_(std::move(refused)) {}
  int CreateExclusive(const fs::path& p, unsigned mode) override { return real().CreateExclusive(p, mode); }
  int OpenForRead(const fs::path& p, bool follow) override { return real().OpenForRead(p, follow); }
  int Write(int fd, const void* d, std::size_t n) override { return real().Write(fd, d, n); }
  long long Read(int fd, void* b, std::size_t n) override { return real().Read(fd, b, n); }
  int CopyData(int from, int to) override { return real().CopyData(from, to); }
  int SetPermissions(int fd, unsigned mode) override { return real().SetPermissions(fd, mode); }
  int SyncFile(int fd) override { return real().SyncFile(fd); }
  int SyncFolder(const fs::path& f) override { return real().SyncFolder(f); }
  int Close(int fd) override { return real().Close(fd); }
  zo::platform::FileStatus Status(const fs::path& p, bool follow) override { return real().Status(p, follow); }
  int Rename(const fs::path& a, const fs::path& b) override { return b == refused_ ? EIO : real().Rename(a, b); }
  int RenameNoReplace(const fs::path& a, const fs::path& b) override {
    return b == refused_ ? EIO : real().RenameNoReplace(a, b);
  }
  zo::platform::PublishLockAttempt TryPublishLock(std::string_view n) override { return real().TryPublishLock(n); }
  void ReleasePublishLock(int fd) override { real().ReleasePublishLock(fd); }

 private:
  static zo::platform::FileOps& real() { return zo::platform::SystemFileOps(); }
  fs::path refused_;
};

size_t EntriesIn(const fs::path& dir) {
  return static_cast<size_t>(std::distance(fs::directory_iterator(dir), fs::directory_iterator()));
}

TEST(ImageSequenceOutputTest, NamesFollowTheTrailingDigits) {
  struct Case {
    const char* output;
    const char* first;
    const char* pattern;
    int32_t start, digits;
  };
  const Case cases[] = {
      {"/out/shot_0042.png", "/out/shot_0042.png", "/out/shot_%04d.png", 42, 4},
      {"/out/render.png", "/out/render_000000.png", "/out/render_%06d.png", 0, 6},
      {"/out/take1234567890.tif", "/out/take1234567890_000000.tif", "/out/take1234567890_%06d.tif", 0, 6},
      {"/out/0007.jpg", "/out/0007.jpg", "/out/%04d.jpg", 7, 4},
      {"/out/100%_take_0001.png", "/out/100%_take_0001.png", "/out/100%%_take_%04d.png", 1, 4},
      {"/a%b/frame%1.d%x", "/a%b/frame%1.d%x", "/a%%b/frame%%%01d.d%%x", 1, 1},
      {"", "", "", 0, 6},
  };
  for (const Case& c : cases) {
    const ImageSequenceOutputName name = ResolveImageSequenceOutputName(c.output);
    EXPECT_EQ(name.firstFramePath, c.first) << c.output;
    EXPECT_EQ(name.pattern, c.pattern) << c.output;
    EXPECT_EQ(name.startNumber, c.start) << c.output;
    EXPECT_EQ(name.digits, c.digits) << c.output;
    // The pattern expands to the frame names, '%' signs included.
    if (!name.firstFramePath.empty()) {
      EXPECT_EQ(Expand(name.pattern.native(), name.startNumber + 3), ImageSequenceFramePath(name, 3)) << c.output;
    }
  }
  const ImageSequenceOutputName shot = ResolveImageSequenceOutputName("/out/shot_0042.png");
  EXPECT_EQ(ImageSequenceFramePath(shot, 3), "/out/shot_0045.png");
  EXPECT_EQ(ImageSequenceFramePath(shot, -1), "");
  EXPECT_EQ(ImageSequenceFramePath(ResolveImageSequenceOutputName("/out/99.png"), 1), "/out/100.png");
}

TEST(ImageSequenceOutputTest, PictureCount) {
  constexpr int64_t kSecond = 254'016'000'000;
  const int64_t frame = kSecond / 24;
  EXPECT_EQ(ExportPictureCount(ExportVideoCodec::Png, ExportContainer::ImageSequence, false, 10 * kSecond, frame), 1);
  EXPECT_EQ(ExportPictureCount(ExportVideoCodec::Png, ExportContainer::ImageSequence, true, 10 * kSecond, frame), 240);
  EXPECT_EQ(ExportPictureCount(ExportVideoCodec::Gif, ExportContainer::AnimatedGif, false, frame * 5 / 2, frame), 3);
  EXPECT_EQ(ExportPictureCount(ExportVideoCodec::H264, ExportContainer::Mp4, false, 10 * kSecond, frame), 240);
  EXPECT_EQ(ExportPictureCount(ExportVideoCodec::Png, ExportContainer::ImageSequence, true, 0, frame), 0);
  EXPECT_EQ(ExportPictureCount(ExportVideoCodec::Png, ExportContainer::ImageSequence, true, kSecond, 0), 0);
}

TEST(ImageSequenceOutputTest, ReplacesFramesAndNamesTheLeftovers) {
  const fs::path dir = testing::ScratchDir("imageseq");
  // An earlier render left frames 1 to 20; this one writes 12.
  const ImageSequenceOutputName earlier = ResolveImageSequenceOutputName(dir / "shot_0001.png");
  for (int n = 0; n < 20; ++n) WriteFile(ImageSequenceFramePath(earlier, n), "old");
  std::string error;
  std::string notice = "stale";
  std::vector<fs::path> patterns;
  ASSERT_TRUE(PublishImageSequence(dir / "shot_0001.png", 12, FakeRender(12, &patterns), &error, {}, &notice))
      << error;
  EXPECT_EQ(ReadFile(dir / "shot_0001.png"), "new 0");
  EXPECT_EQ(ReadFile(dir / "shot_0012.png"), "new 11");
  EXPECT_EQ(ReadFile(dir / "shot_0013.png"), "old");
  EXPECT_EQ(notice,
            "This render wrote 12 frames, and the folder still holds 8 higher-numbered frames from an earlier "
            "render, starting at shot_0013.png. They were not replaced and were not removed.");
  // Rendering went through a hidden staging folder beside the frames, which is gone.
  ASSERT_EQ(patterns.size(), 1u);
  EXPECT_EQ(patterns[0].parent_path().parent_path(), dir);
  const std::string staging = patterns[0].parent_path().filename().native();
  EXPECT_EQ(staging.rfind(".shot_0001.png-", 0), 0u) << staging;
  EXPECT_TRUE(staging.ends_with(".quvar-stage")) << staging;
  EXPECT_EQ(EntriesIn(dir), 20u);

  // One frame written and one left over: "frames" stays plural, "frame" not.
  const fs::path single = testing::ScratchDir("imageseq-single");
  WriteFile(single / "take_02.png", "old");
  ASSERT_TRUE(PublishImageSequence(single / "take_01.png", 1, FakeRender(1), &error, {}, &notice));
  EXPECT_EQ(notice,
            "This render wrote 1 frames, and the folder still holds 1 higher-numbered frame from an earlier render, "
            "starting at take_02.png. They were not replaced and were not removed.");
  fs::remove_all(dir);
  fs::remove_all(single);
}

TEST(ImageSequenceOutputTest, FailedInstallRestoresTheEarlierFrames) {
  const fs::path dir = testing::ScratchDir("imageseq");
  for (int n = 0; n < 6; ++n) WriteFile(dir / ("f_" + std::to_string(n) + ".png"), "old " + std::to_string(n));
  std::string error;
  {
    // Frame 5 is set aside, but the new frame 5 cannot be moved in.
    RefusedRenameOps ops(dir / "f_5.png");
    zo::platform::ScopedFileOpsOverride override(ops);
    EXPECT_FALSE(PublishImageSequence(dir / "f_0.png", 8, FakeRender(8), &error, {}, nullptr));
  }
  EXPECT_EQ(error, "An image sequence frame could not be installed.");
  for (int n = 0; n < 6; ++n) EXPECT_EQ(ReadFile(dir / ("f_" + std::to_string(n) + ".png")), "old " + std::to_string(n));
  EXPECT_EQ(EntriesIn(dir), 6u);  // no new frame, staging folder or backup left behind

  // A folder in a frame's place is never replaced either.
  fs::remove(dir / "f_2.png");
  fs::create_directory(dir / "f_2.png");
  EXPECT_FALSE(PublishImageSequence(dir / "f_0.png", 4, FakeRender(4), &error, {}, nullptr));
  EXPECT_EQ(error, "An image sequence frame could not be installed.");
  EXPECT_EQ(ReadFile(dir / "f_0.png"), "old 0");
  EXPECT_TRUE(fs::is_directory(dir / "f_2.png"));
  EXPECT_EQ(EntriesIn(dir), 6u);
  fs::remove_all(dir);
}

TEST(ImageSequenceOutputTest, RenderFailureMissingFramesAndCancelLeaveNothing) {
  const fs::path dir = testing::ScratchDir("imageseq");
  WriteFile(dir / "a_1.png", "old");
  std::string error = "from the encoder";
  EXPECT_FALSE(PublishImageSequence(dir / "a_1.png", 3, [](const fs::path&, int32_t) { return false; }, &error, {},
                                    nullptr));
  EXPECT_EQ(error, "from the encoder");

  EXPECT_FALSE(PublishImageSequence(dir / "a_1.png", 3, FakeRender(2), &error, {}, nullptr));
  EXPECT_EQ(error, "The encoder did not produce every image sequence frame.");

  // A staged entry that is a link is not a frame.
  const ImageSequenceRender linking = [&](const fs::path& pattern, int32_t start) {
    FakeRender(2)(pattern, start);
    fs::create_symlink(dir / "a_1.png", Expand(pattern.native(), start + 2));
    return true;
  };
  EXPECT_FALSE(PublishImageSequence(dir / "a_1.png", 3, linking, &error, {}, nullptr));
  EXPECT_EQ(error, "The encoder did not produce every image sequence frame.");

  EXPECT_FALSE(PublishImageSequence(dir / "a_1.png", 3, FakeRender(3), &error, [] { return true; }, nullptr));
  EXPECT_EQ(error, "Export canceled.");

  EXPECT_FALSE(PublishImageSequence(dir / "a_1.png", 0, FakeRender(3), &error, {}, nullptr));
  EXPECT_EQ(error, "The image sequence output is invalid.");
  EXPECT_EQ(ReadFile(dir / "a_1.png"), "old");
  EXPECT_EQ(EntriesIn(dir), 1u);
  fs::remove_all(dir);
}

TEST(ImageSequenceOutputTest, LinkAtTheStagingNameIsNotFollowed) {
  const fs::path dir = testing::ScratchDir("imageseq");
  const fs::path elsewhere = dir / "elsewhere";
  fs::create_directory(elsewhere);
  // The staging name the next publication will use: sibling names count up.
  const fs::path probe =
      zo::platform::ProcessUniqueSiblingPath(dir / "s_1.png", L".s_1.png", L".quvar-stage");
  std::string name = probe.filename().native();
  const size_t dot = name.size() - std::string(".quvar-stage").size();
  const size_t dash = name.rfind('-', dot);
  name = name.substr(0, dash + 1) + std::to_string(std::stoll(name.substr(dash + 1, dot - dash - 1)) + 1) +
         name.substr(dot);
  fs::create_directory_symlink(elsewhere, dir / name);

  bool rendered = false;
  std::string error;
  EXPECT_FALSE(PublishImageSequence(dir / "s_1.png", 2, [&](const fs::path&, int32_t) { return rendered = true; },
                                    &error, {}, nullptr));
  EXPECT_EQ(error, "The image sequence staging folder is unavailable.");
  EXPECT_FALSE(rendered);
  EXPECT_EQ(EntriesIn(elsewhere), 0u);
  EXPECT_TRUE(fs::is_symlink(dir / name));
  fs::remove_all(dir);
}

TEST(ImageSequenceOutputTest, FfmpegWritesThroughAPatternWithPercentSigns) {
  if (std::system("ffmpeg -hide_banner -version >/dev/null 2>&1") != 0) GTEST_SKIP() << "no ffmpeg tool";
  const fs::path dir = testing::ScratchDir("imageseq");
  const fs::path output = dir / "100%_grade_%d_0008.png";
  const ImageSequenceRender ffmpeg = [](const fs::path& pattern, int32_t start) {
    const std::string command = "ffmpeg -hide_banner -loglevel error -f lavfi -i color=c=red:s=16x16:r=24 -frames:v 3 "
                                "-start_number " + std::to_string(start) + " -y '" + pattern.native() + "'";
    return std::system(command.c_str()) == 0;
  };
  std::string error;
  ASSERT_TRUE(PublishImageSequence(output, 3, ffmpeg, &error, {}, nullptr)) << error;
  for (const char* frame : {"100%_grade_%d_0008.png", "100%_grade_%d_0009.png", "100%_grade_%d_0010.png"}) {
    EXPECT_GT(fs::file_size(dir / frame), 0u) << frame;
  }
  EXPECT_EQ(EntriesIn(dir), 3u);
  fs::remove_all(dir);
}

}  // namespace
}  // namespace rmt::exporting
