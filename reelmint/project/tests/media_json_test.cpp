#include "reelmint/project/media_json.h"

#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <string>
#include <vector>

#include "reelmint/project/media_item.h"
#include "reelmint/project/project.h"
#include "zo/platform/tests/test_folder.h"

namespace rmt::project {
namespace {

namespace fs = std::filesystem;
using zo::platform::Json;
using zo::platform::testing::TestFolder;
using zo::platform::testing::WriteBytes;

// A project file in <work>/show with one media file beside it.
struct ProjectBeside {
  TestFolder folder;
  fs::path projectFolder = folder.work() / "show";
  fs::path projectFile = projectFolder / "cut.reelmint";
  fs::path media = projectFolder / "a.mov";
  Project project;
  ProjectBeside() {
    fs::create_directories(projectFolder);
    WriteBytes(media, "x");
    project.SetPath(projectFile);
  }
};

// --- Generator -------------------------------------------------------------

struct Generator {
  std::mt19937_64 rng;
  explicit Generator(uint64_t seed) : rng(seed) {}

  long long Int(long long lo, long long hi) { return std::uniform_int_distribution<long long>(lo, hi)(rng); }
  bool Coin() { return Int(0, 1) == 1; }
  uint64_t Bits() { return rng(); }
  double Real() { return std::uniform_real_distribution<double>(-1e6, 1e6)(rng); }
  std::wstring Text() {
    static const std::wstring kPieces[] = {L"a", L"Zed", L" ", L"\u00e9", L"\u65e5", L"\U0001F600", L"\"", L"\\"};
    std::wstring text;
    for (long long i = Int(0, 5); i > 0; --i) text += kPieces[Int(0, 7)];
    return text;
  }
  std::wstring NonEmptyText() { return L"t" + Text(); }
  zo::Rational Rate() {
    static const zo::Rational kRates[] = {{30000, 1001}, {25, 1}, {24, 1}, {0, 1}, {120, 1}};
    return kRates[Int(0, 4)];
  }
  zo::Rational Aspect() {
    static const zo::Rational kAspects[] = {{1, 1}, {4, 3}, {10, 11}, {40, 33}};
    return kAspects[Int(0, 3)];
  }
  ColorInfo Color(int maxDepth) {
    ColorInfo info;
    info.matrix = static_cast<ColorMatrix>(Int(0, 4));
    info.range = static_cast<ColorRange>(Int(0, 2));
    info.transfer = static_cast<ColorTransfer>(Int(0, 6));
    info.primaries = static_cast<ColorPrimaries>(Int(0, 4));
    info.bitDepth = static_cast<uint8_t>(Int(1, maxDepth));
    return info;
  }

  // Every stored field; fields the file does not keep stay default. The item
  // lies in the project folder so that it reads back online.
  MediaItem Item(const ProjectBeside& setup) {
    MediaItem item;
    item.id = static_cast<uint64_t>(Int(1, 1LL << 48));
    if (Coin()) item.bundledSoundId = "sound." + std::to_string(Int(0, 99));
    item.path = setup.media;
    item.name = Text();
    item.fileName = NonEmptyText();
    item.relativePath = "a.mov";
    item.identityHigh = Bits();
    item.identityLow = Bits();
    item.fileSize = Bits() >> 1;
    item.sourceWriteStamp = static_cast<int64_t>(Bits());
    item.sourceChangeStamp = static_cast<int64_t>(Bits());
    item.duration = Int(1, 1LL << 50);
    item.videoDuration = Int(0, 1LL << 50);
    item.frameRate = Rate();
    item.width = static_cast<int32_t>(Int(0, 8192));
    item.height = static_cast<int32_t>(Int(0, 8192));
    item.videoStreams = static_cast<int32_t>(Int(0, 3));
    item.audioStreams = static_cast<int32_t>(Int(0, 3));
    item.sampleRate = static_cast<int32_t>(Int(0, 192000));
    item.channelCount = static_cast<int32_t>(Int(0, 8));
    item.codec = Text();
    item.pixelFormat = Text();
    item.videoBitDepth = static_cast<int32_t>(Int(0, 16));
    item.codecProfile = Coin() ? kUnknownCodecValue : static_cast<int32_t>(Int(-5, 300));
    item.codecLevel = Coin() ? kUnknownCodecValue : static_cast<int32_t>(Int(-5, 300));
    item.animatedImage = Int(0, 3) == 0;
    item.stillImage = !item.animatedImage && Coin();
    if (item.animatedImage) item.animatedImageLoopCount = static_cast<int32_t>(Int(-1, 65535));
    for (long long i = Int(0, 2); i > 0; --i) item.fontFamilies.push_back(NonEmptyText());
    item.pixelAspect = Aspect();
    item.fieldOrder = static_cast<MediaFieldOrder>(Int(0, 3));
    item.alphaMode = static_cast<MediaAlphaMode>(Int(0, 3));
    item.rotationDegrees = static_cast<int32_t>(Int(0, 359));
    item.interpretation.frameRate = Rate();
    item.interpretation.pixelAspect = Coin() ? zo::Rational{0, 1} : Aspect();
    item.interpretation.fieldOrder = static_cast<MediaFieldOrder>(Int(0, 3));
    item.interpretation.alpha = static_cast<MediaAlphaMode>(Int(0, 3));
    item.interpretation.rotation = static_cast<MediaRotation>(Int(0, 4));
    item.interpretation.audioChannels = static_cast<MediaAudioChannels>(Int(0, 4));
    item.interpretation.audioStreamIndex = static_cast<int32_t>(Int(-1, 4));
    item.color = Color(255);
    item.colorOverride = Color(16);
    item.metadata = {Text(), Text(), Text(), Text(), Text(), Text()};
    item.softwareDecodeOnly = Coin();
    item.labelColor = static_cast<int32_t>(Int(0, 7));
    item.posterFrame = Coin() ? kNoPosterFrame : Int(-1000, 1LL << 40);
    item.optimizedPath = Coin() ? fs::path() : fs::path("/proxies") / "p.mov";
    item.optimizedState = static_cast<OptimizedMediaState>(Int(0, 3));
    if (item.optimizedState == OptimizedMediaState::Ready) item.optimizedPath = setup.media;
    item.optimizedWidth = static_cast<int32_t>(Int(0, 4096));
    item.optimizedHeight = static_cast<int32_t>(Int(0, 4096));
    item.optimizedCodec = Text();
    item.optimizedError = Text();
    if (Coin()) {
      item.beats.present = true;
      long long tick = -1;
      for (long long i = Int(0, 6); i > 0; --i) item.beats.ticks.push_back(tick += Int(1, 1000));
      item.beats.bpm = Real();
      item.beats.confidence = Real();
      item.beats.streamIndex = static_cast<int32_t>(Int(0, 3));
    }
    if (Coin()) {
      item.sceneColors.present = true;
      for (long long i = Int(0, 4); i > 0; --i) {
        item.sceneColors.runs.push_back({static_cast<uint8_t>(Int(0, 255)), static_cast<uint8_t>(Int(0, 255)),
                                         static_cast<uint8_t>(Int(0, 255)), Int(1, 1LL << 40)});
      }
      item.sceneColors.sampleInterval = Int(0, 1LL << 40);
      item.sceneColors.streamIndex = static_cast<int32_t>(Int(0, 3));
    }
    for (long long i = Int(0, 2); i > 0; --i) {
      MediaTrackedTarget target;
      std::vector<TrackedTargetSample> samples;
      for (long long s = Int(1, 5); s > 0; --s) {
        samples.push_back({static_cast<float>(Int(-32768, 32767)) / 16384.0f,
                           static_cast<float>(Int(-32768, 32767)) / 16384.0f, static_cast<uint8_t>(Int(0, 255)),
                           static_cast<uint8_t>(Int(0, 255))});
      }
      target.version = static_cast<int32_t>(Int(1, 3));
      target.id = Bits();
      target.name = Text();
      target.streamIndex = static_cast<int32_t>(Int(0, 2));
      target.frameRate = Rate();
      target.rangeStart = Int(0, 1LL << 40);
      target.frameCount = Int(1, static_cast<long long>(samples.size()));
      target.seedTime = Int(0, 1LL << 40);
      target.seedX = Real();
      target.seedY = Real();
      target.seedWidth = Real();
      target.seedHeight = Real();
      target.analyzedWidth = static_cast<int32_t>(Int(0, 4096));
      target.analyzedHeight = static_cast<int32_t>(Int(0, 4096));
      target.identityHigh = Bits();
      target.identityLow = Bits();
      target.samples = std::make_shared<const std::vector<TrackedTargetSample>>(std::move(samples));
      item.trackedTargets.push_back(std::move(target));
    }
    if (Coin()) {
      MediaStabilization result;
      std::vector<StabilizationSample> samples;
      for (long long s = Int(1, 5); s > 0; --s) {
        samples.push_back({static_cast<float>(Int(-500, 500)) / 64.0f, static_cast<float>(Int(-500, 500)) / 64.0f,
                           0.0f, 0.0f, static_cast<uint8_t>(Int(0, 1))});
      }
      result.version = static_cast<int32_t>(Int(1, 3));
      result.model = static_cast<StabilizationModel>(Int(0, 2));
      result.streamIndex = static_cast<int32_t>(Int(0, 2));
      result.frameRate = Rate();
      result.frameCount = Int(1, static_cast<long long>(samples.size()));
      result.analyzedWidth = static_cast<int32_t>(Int(0, 4096));
      result.analyzedHeight = static_cast<int32_t>(Int(0, 4096));
      result.identityHigh = Bits();
      result.identityLow = Bits();
      result.samples = std::make_shared<const std::vector<StabilizationSample>>(std::move(samples));
      item.stabilization = std::move(result);
    }
    if (Coin()) {
      item.audioEdit = {true,          static_cast<uint64_t>(Int(1, 1LL << 48)),
                        static_cast<uint64_t>(Int(1, 1LL << 48)), Int(0, 1LL << 40), Int(0, 1LL << 40),
                        Int(0, 1LL << 40), Int(0, 1LL << 30), static_cast<int32_t>(Int(0, 3))};
    }
    return item;
  }
};

bool SameRate(const zo::Rational& a, const zo::Rational& b) { return a.num == b.num && a.den == b.den; }

TEST(MediaJson, GeneratedItemsRoundTrip) {
  ProjectBeside setup;
  for (uint64_t seed = 1; seed <= 200; ++seed) {
    SCOPED_TRACE(seed);
    Generator generate(seed);
    const MediaItem item = generate.Item(setup);
    const Json written = MediaJson(item, setup.projectFile);
    MediaItem read;
    std::string error;
    Json parsed;
    ASSERT_TRUE(Json::Parse(written.Write(0), &parsed));
    ASSERT_TRUE(ReadMedia(parsed, &read, &setup.project, &error)) << error;
    // Writing what was read gives the same object, so every stored key came
    // back; the fields below are checked one by one as well.
    EXPECT_EQ(MediaJson(read, setup.projectFile), written);
    EXPECT_EQ(read.id, item.id);
    EXPECT_EQ(read.path, item.path);
    EXPECT_EQ(read.name, item.name);
    EXPECT_EQ(read.fileName, item.fileName);
    EXPECT_EQ(read.relativePath, item.relativePath);
    EXPECT_EQ(read.identityHigh, item.identityHigh);
    EXPECT_EQ(read.sourceChangeStamp, item.sourceChangeStamp);
    EXPECT_EQ(read.duration, item.duration);
    EXPECT_TRUE(SameRate(read.frameRate, item.frameRate));
    EXPECT_TRUE(SameRate(read.pixelAspect, item.pixelAspect));
    EXPECT_EQ(read.codecProfile, item.codecProfile);
    EXPECT_EQ(read.stillImage, item.stillImage);
    EXPECT_EQ(read.animatedImageLoopCount, item.animatedImageLoopCount);
    EXPECT_EQ(read.fontFamilies, item.fontFamilies);
    EXPECT_EQ(read.color, item.color);
    EXPECT_EQ(read.colorOverride, item.colorOverride);
    EXPECT_EQ(read.interpretation, item.interpretation);
    EXPECT_EQ(read.metadata, item.metadata);
    EXPECT_EQ(read.posterFrame, item.posterFrame);
    EXPECT_EQ(read.optimizedState, item.optimizedState);
    EXPECT_EQ(read.beats, item.beats);
    EXPECT_EQ(read.sceneColors, item.sceneColors);
    EXPECT_EQ(read.audioEdit, item.audioEdit);
    ASSERT_EQ(read.trackedTargets.size(), item.trackedTargets.size());
    for (size_t i = 0; i < item.trackedTargets.size(); ++i) {
      EXPECT_EQ(read.trackedTargets[i].identityHigh, item.trackedTargets[i].identityHigh);
      EXPECT_EQ(*read.trackedTargets[i].samples, *item.trackedTargets[i].samples);
    }
    ASSERT_EQ(read.stabilization.has_value(), item.stabilization.has_value());
    if (item.stabilization) {
      EXPECT_EQ(*read.stabilization->samples, *item.stabilization->samples);
      EXPECT_EQ(read.stabilization->model, item.stabilization->model);
      EXPECT_EQ(read.stabilizationState, StabilizationState::Ready);
    } else {
      EXPECT_EQ(read.stabilizationState, StabilizationState::NotRequested);
    }
    // Decided on load, never taken from the file.
    EXPECT_FALSE(read.offline);
    EXPECT_EQ(read.offlineReason, MediaOfflineReason::None);
    EXPECT_TRUE(read.geometryKnown);
    EXPECT_GE(setup.project.IdCounter(), item.id);
  }
}

// --- Refusals --------------------------------------------------------------

Json BaseObject() {
  MediaItem item;
  item.id = 7;
  item.path = "/nowhere/a.mov";
  return MediaJson(item, {});
}

TEST(MediaJson, RefusalsLeaveTheTargetUntouched) {
  struct Case {
    const char* name;
    std::function<void(Json&)> change;
    const char* sentence;
  };
  const std::vector<Case> cases = {
      {"not an object", [](Json& v) { v = Json(Json::Array{}); }, "Expected a media object."},
      {"text", [](Json& v) { v = Json("media"); }, "Expected a media object."},
      {"missing id", [](Json& v) { v = Json(Json::Object{{"frameRate", v["frameRate"]}}); },
       "A media item has an invalid id."},
      {"id 0", [](Json& v) { v.Set("id", 0); }, "A media item has an invalid id."},
      {"negative id", [](Json& v) { v.Set("id", -3); }, "A media item has a negative id, which is not an id."},
      {"id 2^60", [](Json& v) { v.Set("id", uint64_t{1} << 60); },
       "A media item has an id outside the range a project can hold."},
      {"no frame rate", [](Json& v) { v = Json(Json::Object{{"id", Json(7)}}); }, "Expected a rational object."},
      {"frame rate text", [](Json& v) { v.Set("frameRate", "30"); }, "Expected a rational object."},
      {"zero denominator", [](Json& v) { v.Set("frameRate", Json(Json::Object{{"num", Json(30)}, {"den", Json(0)}})); },
       "A rational denominator is zero."},
      {"unknown optimized state", [](Json& v) { v.Set("optimizedState", "Ready"); },
       "A media item has an invalid optimized media state."},
      {"negative sample rate", [](Json& v) { v.Set("sampleRate", -1); }, "A media item contains invalid metadata."},
      {"negative duration", [](Json& v) { v.Set("duration", -5); }, "A media item contains invalid metadata."},
      {"negative optimized height", [](Json& v) { v.Set("optimizedHeight", -5); },
       "A media item contains invalid metadata."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Json value = BaseObject();
    c.change(value);
    MediaItem target;
    target.name = L"kept";
    Project project;
    std::string error;
    EXPECT_FALSE(ReadMedia(value, &target, &project, &error));
    EXPECT_EQ(error, c.sentence);
    EXPECT_EQ(target.name, L"kept");
    EXPECT_EQ(project.IdCounter(), Project().IdCounter());
    EXPECT_FALSE(ReadMedia(value, &target, nullptr, nullptr));
  }
}

// --- Reading rules ---------------------------------------------------------

MediaItem ReadChanged(const std::function<void(Json&)>& change, Project* project = nullptr) {
  Json value = BaseObject();
  change(value);
  MediaItem item;
  std::string error;
  EXPECT_TRUE(ReadMedia(value, &item, project, &error)) << error;
  return item;
}

TEST(MediaJson, DefaultsClampsAndDerivedValues) {
  EXPECT_EQ(ReadChanged([](Json& v) { v.Set("posterFrame", "12"); }).posterFrame, 0);
  EXPECT_EQ(ReadChanged([](Json&) {}).posterFrame, kNoPosterFrame);
  EXPECT_EQ(ReadChanged([](Json& v) { v.Set("rotationDegrees", -90); }).rotationDegrees, 270);
  EXPECT_EQ(ReadChanged([](Json& v) { v.Set("rotationDegrees", 450); }).rotationDegrees, 90);
  for (auto [stored, read] : {std::pair{-5, -1}, {100000, 65535}, {3, 3}}) {
    EXPECT_EQ(ReadChanged([stored](Json& v) { v.Set("animatedImage", true), v.Set("animatedImageLoopCount", stored); })
                  .animatedImageLoopCount,
              read);
  }
  for (int depth : {0, 300, -1}) {
    EXPECT_EQ(ReadChanged([depth](Json& v) { v.Set("colorBitDepth", depth); }).color.bitDepth, 8);
  }
  EXPECT_EQ(ReadChanged([](Json& v) { v.Set("colorBitDepth", 200); }).color.bitDepth, 200);
  MediaItem zeroDepth;
  zeroDepth.color.bitDepth = 0;
  EXPECT_EQ(MediaJson(zeroDepth, {})["colorBitDepth"].AsInt(-1), 0);

  // The name: present and empty stays empty; missing takes the file name.
  EXPECT_EQ(ReadChanged([](Json& v) { v.Set("name", ""); }).name, L"");
  const MediaItem unnamed = ReadChanged([](Json& v) { v = Json(Json::Object{{"id", Json(7)}, {"path", Json("/x/Clip.mov")}, {"frameRate", v["frameRate"]}}); });
  EXPECT_EQ(unnamed.name, L"Clip.mov");
  EXPECT_EQ(unnamed.fileName, L"Clip.mov");

  // Tokens: unrecognised ones take their defaults.
  EXPECT_EQ(ReadChanged([](Json& v) { v.Set("fieldOrder", "Progressive!"); }).fieldOrder, MediaFieldOrder::Progressive);
  EXPECT_EQ(ReadChanged([](Json& v) { v.Set("alphaMode", Json()); }).alphaMode, MediaAlphaMode::Straight);
  const MediaItem interpreted = ReadChanged([](Json& v) {
    v.Set("interpretation", Json(Json::Object{{"rotation", Json("cw90")}, {"frameRate", Json("x")}}));
  });
  EXPECT_EQ(interpreted.interpretation, MediaInterpretation{});
  EXPECT_EQ(ReadChanged([](Json& v) { v.Set("pixelAspect", Json(Json::Object{{"num", Json(-4)}, {"den", Json(3)}})); })
                .pixelAspect.num,
            1);

  // Profile and level of -99 are left out and come back.
  const Json base = BaseObject();
  EXPECT_FALSE(base.Has("codecProfile"));
  EXPECT_FALSE(base.Has("codecLevel"));
  EXPECT_EQ(ReadChanged([](Json&) {}).codecLevel, kUnknownCodecValue);

  // Availability comes from the disk, never from the file.
  const MediaItem missing = ReadChanged([](Json& v) { v.Set("offline", false); });
  EXPECT_TRUE(missing.offline);
  EXPECT_EQ(missing.offlineReason, MediaOfflineReason::FileMissing);
  EXPECT_EQ(ReadChanged([](Json& v) { v.Set("optimizedState", "ready"); }).optimizedState, OptimizedMediaState::Queued);

  Project project;
  ReadChanged([](Json& v) { v.Set("id", uint64_t{1} << 48); }, &project);
  EXPECT_EQ(project.IdCounter(), uint64_t{1} << 48);
}

TEST(MediaJson, StillImages) {
  const MediaItem jpg = ReadChanged([](Json& v) {
    v = Json(Json::Object{{"id", Json(7)}, {"path", Json("/x/PHOTO.JPG")}, {"frameRate", v["frameRate"]}});
  });
  EXPECT_TRUE(jpg.stillImage);
  EXPECT_EQ(jpg.frameRate.num, 25);
  EXPECT_EQ(jpg.duration, 10'160'640'000);
  const MediaItem mov = ReadChanged([](Json& v) {
    v = Json(Json::Object{{"id", Json(7)}, {"path", Json("/x/a.mov")}, {"frameRate", v["frameRate"]}});
  });
  EXPECT_FALSE(mov.stillImage);
  const MediaItem animated =
      ReadChanged([](Json& v) { v.Set("path", "/x/a.png"), v.Set("stillImage", true), v.Set("animatedImage", true); });
  EXPECT_FALSE(animated.stillImage);
  EXPECT_TRUE(animated.animatedImage);
}

TEST(MediaJson, RelativePaths) {
  EXPECT_EQ(RelativeMediaPath("/a/b/media/x.mov", "/a/b/c/p.reelmint"), fs::path("../media/x.mov"));
  EXPECT_EQ(RelativeMediaPath("/a/x.mov", "/a/b/c/p.reelmint"), fs::path("../../x.mov"));
  EXPECT_TRUE(RelativeMediaPath("/x.mov", "/a/b/c/d/e/p.reelmint").empty());     // five up
  EXPECT_FALSE(RelativeMediaPath("/a/x.mov", "/a/b/c/d/e/p.reelmint").empty());  // four up
  EXPECT_TRUE(RelativeMediaPath("/a/b", "/a/b/p.reelmint").empty());
  EXPECT_TRUE(RelativeMediaPath("/a/x.mov", "").empty());
  EXPECT_TRUE(RelativeMediaPath("/a/x.mov", "p.reelmint").empty());
  EXPECT_TRUE(RelativeMediaPath("", "/a/p.reelmint").empty());

  MediaItem item;
  item.path = "/a/x.mov";
  EXPECT_FALSE(MediaJson(item, {}).Has("relativePath"));
  item.relativePath = "kept/x.mov";
  EXPECT_EQ(MediaJson(item, {})["relativePath"].AsString(""), "kept/x.mov");
  item.relativePath.clear();
  EXPECT_EQ(MediaJson(item, "/a/b/p.reelmint")["relativePath"].AsString(""), "../x.mov");
}

TEST(MediaJson, MovedWithTheProjectIsFoundButNothingOutsideIsFollowed) {
  ProjectBeside setup;
  fs::create_directories(setup.projectFolder / "clips");
  WriteBytes(setup.projectFolder / "clips" / "b.mov", "x");
  const MediaItem moved = ReadChanged(
      [](Json& v) { v.Set("path", "/old/disk/show/clips/b.mov"), v.Set("relativePath", "clips/b.mov"); },
      &setup.project);
  EXPECT_FALSE(moved.offline);
  EXPECT_EQ(moved.path, setup.projectFolder / "clips" / "b.mov");
  EXPECT_EQ(moved.relativePath, fs::path("clips/b.mov"));

  // A file outside the project folder is not reached through a climbing
  // relative path or a file name holding separators.
  WriteBytes(setup.folder.work() / "secret.mov", "x");
  for (auto change : std::vector<std::function<void(Json&)>>{
           [](Json& v) {
             v.Set("path", "/old/secret.mov"), v.Set("fileName", "secret.mov"), v.Set("relativePath", "../secret.mov");
           },
           [](Json& v) { v.Set("path", "/old/a.mov"), v.Set("fileName", "../secret.mov"); },
       }) {
    const MediaItem item = ReadChanged(change, &setup.project);
    EXPECT_TRUE(item.offline);
    EXPECT_EQ(item.path.parent_path(), fs::path("/old"));
  }
}

// --- Analysis records ------------------------------------------------------

MediaItem ReadAnalysis(const char* key, Json record) {
  return ReadChanged([&](Json& v) { v.Set(key, record); });
}

Json Ints(std::initializer_list<long long> values) {
  Json array{Json::Array{}};
  for (long long v : values) array.Push(v);
  return array;
}

TEST(MediaAnalysisJson, DamagedRecordsAreRepairedOrDropped) {
  EXPECT_EQ(ReadAnalysis("beats", Json(Json::Object{{"ticks", Ints({0, 5, 5, -3, 4, 9})}})).beats.ticks,
            (std::vector<long long>{0, 5, 9}));
  EXPECT_FALSE(ReadAnalysis("beats", Json(3)).beats.present);

  const MediaItem scenes = ReadAnalysis(
      "sceneColors", Json(Json::Object{{"runs", Json(Json::Array{Ints({300, -4, 12, 3}), Ints({1, 2, 3}),
                                                                 Ints({1, 2, 3, 0}), Json("x")})}}));
  ASSERT_EQ(scenes.sceneColors.runs.size(), 1u);
  EXPECT_EQ(scenes.sceneColors.runs[0], (SceneColorRun{255, 0, 12, 3}));

  const std::vector<TrackedTargetSample> ten(10, TrackedTargetSample{0.5f, 0.25f, 9, 0});
  const std::string tenText = EncodeTrackedTargetSamples(ten);
  auto target = [](const std::string& samples, long long frameCount) {
    return Json(Json::Object{{"samples", Json(samples)}, {"frameCount", Json(frameCount)}});
  };
  const MediaItem targets = ReadAnalysis(
      "trackedTargets", Json(Json::Array{target(tenText, 25), target(tenText, 0), target("!!notbase64", 5),
                                         target(tenText.substr(0, 4), 5), Json(7)}));
  ASSERT_EQ(targets.trackedTargets.size(), 1u);
  EXPECT_EQ(targets.trackedTargets[0].frameCount, 10);
  EXPECT_EQ(targets.trackedTargets[0].version, 1);
}

TEST(MediaAnalysisJson, Stabilization) {
  const std::string samples = EncodeStabilizationSamples(std::vector<StabilizationSample>(3, {1, 2, 0, 0, 1}));
  auto stored = [&](const char* model, const std::string& text) {
    return Json(Json::Object{{"model", Json(model)}, {"samples", Json(text)}, {"frameCount", Json(8)}});
  };
  const MediaItem ready = ReadAnalysis("stabilization", stored("homography", samples));
  EXPECT_EQ(ready.stabilizationState, StabilizationState::Ready);
  ASSERT_TRUE(ready.stabilization);
  EXPECT_EQ(ready.stabilization->frameCount, 3);
  EXPECT_EQ(ready.stabilization->version, 1);

  const MediaItem newer = ReadAnalysis("stabilization", stored("perspective", samples));
  EXPECT_EQ(newer.stabilizationState, StabilizationState::Failed);
  EXPECT_FALSE(newer.stabilization);
  EXPECT_EQ(newer.stabilizationError, L"Stabilized by a newer Reelmint. Analyzing it again on the timeline.");
  const MediaItem unreadable = ReadAnalysis("stabilization", stored("translation", ""));
  EXPECT_EQ(unreadable.stabilizationState, StabilizationState::Failed);
  EXPECT_EQ(unreadable.stabilizationError,
            L"Its stabilization data could not be read. Analyzing it again on the timeline.");

  // A result without samples is not written, and reads back as not requested.
  MediaItem empty;
  empty.stabilization = MediaStabilization{};
  EXPECT_FALSE(MediaJson(empty, {}).Has("stabilization"));

  // The older form: walked to the shortest list, and ignored beside the newer one.
  Json legacy(Json::Object{{"ticks", Ints({0, 10, 20, 30, 40})},
                           {"x", Ints({0, 0, 0, 0})},
                           {"y", Ints({0, 0, 0, 0, 0, 0})}});
  const MediaItem both = ReadChanged([&](Json& v) {
    v.Set("stabilize", legacy);
    v.Set("stabilization", stored("similarity", samples));
  });
  EXPECT_EQ(both.stabilization->model, StabilizationModel::Similarity);
  EXPECT_TRUE(both.stabilize.present);
  EXPECT_TRUE(both.stabilize.ticks.empty());
  EXPECT_FALSE(MediaJson(both, {}).Has("stabilize"));
}

}  // namespace
}  // namespace rmt::project
