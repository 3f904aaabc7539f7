#include "reelmint/media/media_classification.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <string>

#include "reelmint/media/animated_gif_info.h"
#include "reelmint/media/media_folder_expansion.h"

namespace rmt::media {
namespace {

namespace fs = std::filesystem;

class TempDir {
 public:
  TempDir() {
    std::string pattern = (fs::temp_directory_path() / "rmt-media-XXXXXX").string();
    path_ = mkdtemp(pattern.data());
  }
  ~TempDir() {
    std::error_code ec;
    fs::remove_all(path_, ec);
  }
  const fs::path& path() const { return path_; }
  fs::path Write(const std::string& name, const std::string& bytes) const {
    fs::path p = path_ / name;
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << bytes;
    return p;
  }

 private:
  fs::path path_;
};

TEST(MediaClassification, ClassifiesByLowerCasedExtension) {
  struct Case {
    const char* name;
    MediaFileKind kind;
  } cases[] = {
      {"a.MOV", MediaFileKind::Video},       {"a.AIFF", MediaFileKind::Audio},
      {"a.SVG", MediaFileKind::StillImage},  {"a.OTC", MediaFileKind::Font},
      {"a.txt", MediaFileKind::Unsupported}, {"noext", MediaFileKind::Unsupported},
      {".mp4", MediaFileKind::Unsupported},  {"dir/a.Gif", MediaFileKind::Video},
      {"a.lottie", MediaFileKind::Video},    {"a.caf", MediaFileKind::Audio},
      {"a.dds", MediaFileKind::StillImage},  {"missing.json", MediaFileKind::Unsupported},
  };
  for (const Case& c : cases) EXPECT_EQ(ClassifyMediaFile(c.name), c.kind) << c.name;
  EXPECT_TRUE(IsSvgPath("x.Svg"));
  EXPECT_TRUE(IsAnimatedGifPath("x.GIF"));
  EXPECT_TRUE(IsFontPath("x.ttf"));
  EXPECT_TRUE(IsStillImagePath("x.JPEG"));
  EXPECT_FALSE(IsStillImagePath("x.mp4"));
}

TEST(MediaClassification, ExtensionListsHaveTheirOrderAndSize) {
  const auto& all = SupportedMediaExtensions();
  const auto& stills = SupportedStillImageExtensions();
  ASSERT_EQ(all.size(), 56u);
  ASSERT_EQ(stills.size(), 28u);
  EXPECT_EQ(all.front(), L".mp4");
  EXPECT_EQ(all[27], L".gif");
  EXPECT_EQ(all[28], L".png");
  EXPECT_EQ(stills.back(), L".dds");
  for (const std::wstring& ext : SupportedMediaExtensions()) {
    if (ext == L".json") continue;  // depends on the content
    EXPECT_NE(ClassifyMediaFile(L"x" + ext), MediaFileKind::Unsupported);
  }
}

TEST(MediaClassification, LottieJsonNeedsItsContent) {
  TempDir dir;
  EXPECT_TRUE(IsLottiePath(dir.Write("zip.json", std::string("PK\x03\x04rest", 8))));
  EXPECT_TRUE(IsLottiePath(dir.Write("anim.JSON", R"({"v":"5.7","fr":30,"layers":[]})")));
  EXPECT_FALSE(IsLottiePath(dir.Write("fr-only.json", R"({"fr":30})")));
  EXPECT_FALSE(IsLottiePath(dir.Write("empty.json", "")));
  // Keys past the first 8 KiB are not looked at.
  EXPECT_FALSE(IsLottiePath(dir.Write("late.json", "{\"fr\":1," + std::string(9000, ' ') + "\"layers\":[]}")));
  EXPECT_EQ(ClassifyMediaFile(dir.path() / "anim.JSON"), MediaFileKind::Video);
  EXPECT_EQ(ClassifyMediaFile(dir.path() / "fr-only.json"), MediaFileKind::Unsupported);
  fs::create_directory(dir.path() / "folder.json");
  EXPECT_FALSE(IsLottiePath(dir.path() / "folder.json"));
}

TEST(MediaClassification, ExifOrientationDegrees) {
  const int expected[] = {0, 0, 0, 180, 180, 270, 90, 90, 270, 0};  // orientations -0..9 with 0 for -1
  EXPECT_EQ(RotationForExifOrientation(-1), 0);
  for (int o = 0; o <= 9; ++o) EXPECT_EQ(RotationForExifOrientation(o), expected[o]) << o;
}

// Builds GIF bytes block by block.
struct GifBuilder {
  std::string bytes = std::string("GIF89a\x02\x00\x01\x00\x80\x00\x00", 13) + std::string(6, '\0');  // 2-entry table
  GifBuilder& Loop(int count) {
    bytes += std::string("\x21\xFF\x0BNETSCAPE2.0\x03\x01", 16);
    bytes += static_cast<char>(count & 0xFF);
    bytes += static_cast<char>(count >> 8);
    bytes += '\0';
    return *this;
  }
  GifBuilder& Control(int delay, char size = 4) {
    bytes += std::string("\x21\xF9", 2);
    bytes += size;
    bytes += '\0';
    bytes += static_cast<char>(delay & 0xFF);
    bytes += static_cast<char>(delay >> 8);
    bytes += std::string("\x00\x00", 2);
    return *this;
  }
  GifBuilder& Frame() {
    bytes += std::string("\x2C\x00\x00\x00\x00\x02\x00\x01\x00\x00", 10);
    bytes += std::string("\x02\x02\x44\x01\x00", 5);  // code size, one sub-block, terminator
    return *this;
  }
  GifBuilder& Comment() {
    bytes += std::string("\x21\xFE\x03" "abc" "\x00", 7);
    return *this;
  }
  std::string Done() const { return bytes + ';'; }
};

AnimatedGifInfo Walk(const std::string& s) {
  return ReadAnimatedGifInfo(std::span(reinterpret_cast<const uint8_t*>(s.data()), s.size()));
}

TEST(AnimatedGif, CountsFramesDelaysAndLoop) {
  // Delays 0 and 1 play as 10 cs; a frame without a control block gets 10.
  const std::string gif = GifBuilder().Loop(0).Control(0).Frame().Control(5).Frame().Comment().Frame()
                              .Control(1).Frame().Done();
  const AnimatedGifInfo info = Walk(gif);
  ASSERT_TRUE(info.valid);
  EXPECT_EQ(info.width, 2);
  EXPECT_EQ(info.height, 1);
  EXPECT_EQ(info.frameCount, 4);
  EXPECT_EQ(info.loopCount, 0);
  EXPECT_EQ(info.delays, (std::vector<int32_t>{10, 5, 10, 10}));
  EXPECT_EQ(info.DurationCentiseconds(), 35);

  const AnimatedGifInfo noLoop = Walk(GifBuilder().Control(2).Frame().Done());
  ASSERT_TRUE(noLoop.valid);
  EXPECT_EQ(noLoop.loopCount, -1);
  EXPECT_EQ(noLoop.delays, (std::vector<int32_t>{2}));
  EXPECT_EQ(Walk(GifBuilder().Loop(3).Frame().Done()).loopCount, 3);

  TempDir dir;
  const AnimatedGifInfo fromFile = ReadAnimatedGifInfo(dir.Write("a.gif", gif));
  EXPECT_TRUE(fromFile.valid);
  EXPECT_EQ(fromFile.delays, info.delays);
}

TEST(AnimatedGif, MalformedDataIsInvalid) {
  const std::string good = GifBuilder().Control(5).Frame().Done();
  const std::string cases[] = {
      good.substr(0, good.size() - 1),                     // no trailer
      good.substr(0, 20),                                  // cut inside the colour table
      GifBuilder().Control(5, 5).Frame().Done(),           // control block size is not 4
      GifBuilder().Done(),                                 // no frames
      std::string("GIF90a") + good.substr(6),              // wrong signature
      std::string("GIF89a\0\0\1\0\0\0\0;", 14),             // zero width
      GifBuilder().Frame().bytes + "\x99;",                // unknown block
  };
  for (const std::string& bytes : cases) {
    const AnimatedGifInfo info = Walk(bytes);
    EXPECT_FALSE(info.valid);
    EXPECT_TRUE(info.delays.empty());
  }
  EXPECT_FALSE(ReadAnimatedGifInfo(fs::path("/nonexistent/x.gif")).valid);
}

TEST(AnimatedGif, DurationSaturates) {
  AnimatedGifInfo info;
  info.delays = {0, -4, 3};
  EXPECT_EQ(info.DurationCentiseconds(), 5);
  info.delays.assign(5, INT32_MAX);
  EXPECT_EQ(info.DurationCentiseconds(), 5ll * INT32_MAX);
}

TEST(MediaFolders, ExpandsFoldersSortedAndReportsEmptyOnes) {
  TempDir dir;
  dir.Write("media/c.mp4", "x");
  dir.Write("media/a.mov", "x");
  dir.Write("media/sub/b.wav", "x");
  dir.Write("media/notes.txt", "x");
  dir.Write("media/readme.txt", "x");
  fs::create_directories(dir.path() / "empty");
  const fs::path loose = dir.path() / "missing.xyz";

  const MediaFolderExpansion out =
      ExpandMediaFolders({dir.path() / "media", loose, dir.path() / "empty"}, 100000);
  const std::vector<fs::path> expected = {dir.path() / "media/a.mov", dir.path() / "media/c.mp4",
                                          dir.path() / "media/sub/b.wav", loose};
  EXPECT_EQ(out.files, expected);
  EXPECT_EQ(out.folderCount, 2);
  EXPECT_EQ(out.foldersWithoutMedia, std::vector<fs::path>{dir.path() / "empty"});
  EXPECT_FALSE(out.limitReached);
}

TEST(MediaFolders, StopsAtTheLimit) {
  TempDir dir;
  dir.Write("m/a.mp4", "x");
  dir.Write("m/b.mp4", "x");
  dir.Write("m/c.mp4", "x");
  const MediaFolderExpansion out = ExpandMediaFolders({dir.path() / "m", dir.path() / "later.mp4"}, 2);
  EXPECT_TRUE(out.limitReached);
  EXPECT_EQ(out.files.size(), 2u);
  EXPECT_TRUE(out.foldersWithoutMedia.empty());
}

}  // namespace
}  // namespace rmt::media
