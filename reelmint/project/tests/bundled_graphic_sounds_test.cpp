#include "reelmint/project/bundled_graphic_sounds.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <set>

#include "reelmint/assets/compiled_assets.h"
#include "reelmint/project/shipped_graphic_assets.h"
#include "reelmint/project/tests/shipped_assets_test_data.h"

namespace rmt::project {
namespace {

namespace fs = std::filesystem;

std::uint32_t Le(const std::vector<std::uint8_t>& b, std::size_t at, int bytes) {
  std::uint32_t v = 0;
  for (int i = bytes - 1; i >= 0; --i) v = (v << 8) | b[at + static_cast<std::size_t>(i)];
  return v;
}

std::string RelativeFile(const GraphicSoundAsset& sound) {
  return "graphic-sounds/" + sound.assetPath.substr(std::string_view("bundled://sounds/").size());
}

TEST(BundledGraphicSounds, RowsDescribeTheShippedFiles) {
  const std::vector<GraphicSoundAsset>& sounds = BundledGraphicSounds();
  ASSERT_EQ(sounds.size(), 30u);
  std::set<std::string> ids;
  std::set<std::wstring> names;
  for (const GraphicSoundAsset& sound : sounds) {
    SCOPED_TRACE(sound.id);
    EXPECT_TRUE(ids.insert(sound.id).second);
    EXPECT_TRUE(names.insert(sound.name).second);
    EXPECT_EQ(sound.licenseId, "LicenseRef-Reelmint-Bundled");
    EXPECT_EQ(sound.copyright, sounds[0].copyright);
    EXPECT_EQ(sound.origin, sounds[0].origin);
    EXPECT_FALSE(sound.copyright.empty());
    const rmt::assets::CompiledAssetEntry* entry = rmt::assets::FindCompiledAsset(RelativeFile(sound));
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(sound.sha256, entry->sha256);

    // A canonical 44-byte header, 48 kHz stereo 16-bit, and exactly frameCount frames.
    const std::vector<std::uint8_t> bytes = LoadCompiledShippedAsset(RelativeFile(sound));
    ASSERT_EQ(bytes.size(), 44u + 4u * static_cast<std::uint64_t>(sound.frameCount));
    EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 4), "RIFF");
    EXPECT_EQ(Le(bytes, 4, 4), bytes.size() - 8);
    EXPECT_EQ(std::string(bytes.begin() + 8, bytes.begin() + 16), "WAVEfmt ");
    EXPECT_EQ(Le(bytes, 16, 4), 16u);
    EXPECT_EQ(Le(bytes, 20, 2), 1u);
    EXPECT_EQ(static_cast<std::int32_t>(Le(bytes, 22, 2)), sound.channels);
    EXPECT_EQ(static_cast<std::int32_t>(Le(bytes, 24, 4)), sound.sampleRate);
    EXPECT_EQ(Le(bytes, 34, 2), 16u);
    EXPECT_EQ(std::string(bytes.begin() + 36, bytes.begin() + 40), "data");
    EXPECT_EQ(Le(bytes, 40, 4), 4u * static_cast<std::uint64_t>(sound.frameCount));

    // The accent is where the sound is loudest: the loudest 10 ms lie within
    // 20 ms of hitFrame.
    const std::int64_t window = 480;
    auto energy = [&](std::int64_t frame) {
      const auto sample = static_cast<std::int16_t>(Le(bytes, 44 + static_cast<std::size_t>(frame) * 4, 2));
      return static_cast<double>(sample) * sample;
    };
    double running = 0.0, best = -1.0;
    std::int64_t bestStart = 0;
    for (std::int64_t f = 0; f < sound.frameCount; ++f) {
      running += energy(f);
      if (f >= window) running -= energy(f - window);
      if (f + 1 >= window && running > best) {
        best = running;
        bestStart = f + 1 - window;
      }
    }
    EXPECT_LE(std::llabs(bestStart + window / 2 - sound.hitFrame), 960) << bestStart;
  }
}

TEST(BundledGraphicSounds, FindsByExactId) {
  EXPECT_EQ(FindBundledGraphicSound("whoosh-air"), &BundledGraphicSounds()[0]);
  EXPECT_EQ(FindBundledGraphicSound("muted-knock"), &BundledGraphicSounds()[29]);
  EXPECT_EQ(FindBundledGraphicSound("Whoosh-Air"), nullptr);
  EXPECT_EQ(FindBundledGraphicSound("whoosh-air "), nullptr);
  EXPECT_EQ(FindBundledGraphicSound(""), nullptr);
}

TEST(BundledGraphicSounds, FolderIsStoredPerRow) {
  EXPECT_EQ(FindBundledGraphicSound("click-plastic")->assetPath, "bundled://sounds/PlasticClick/PlasticClick.wav");
  EXPECT_EQ(FindBundledGraphicSound("slide-soft")->assetPath,
            "bundled://sounds/SoftSlideChange/SoftSlideChange.wav");
}

TEST(RecommendedTransitionSound, ExactIdsThenSubstringRulesInOrder) {
  const std::pair<std::string_view, std::string_view> cases[] = {
      {"dvSplice", "glitch-hit"},
      {"tapeHandoff", "slide-soft"},
      {"archiveGate", "film-burn"},
      {"phosphorVeil", "whoosh-silk"},
      {"projectorAdvance", "slide-change"},
      {"dvSplice2", "whoosh-air"},
      {"glassSlide", "slide-change"},     // rule 6 before rule 7
      {"filmGlassburn", "glass-chime"},   // rule 7 before rule 8
      {"paperBurn", "film-burn"},
      {"xRayScan", "light-sweep"},
      {"Light", "whoosh-air"},            // only the lower-case "light" counts
      {"lightLeak", "light-sweep"},
      {"lensFlare", "light-sweep"},
      {"snapshotFreeze", "camera-shutter"},
      {"signalLoss", "glitch-hit"},
      {"channelHop", "glitch-hit"},
      {"titleSmash", "impact-soft"},
      {"rubberStamp", "impact-soft"},
      {"", "whoosh-air"},
  };
  for (const auto& [id, sound] : cases) {
    EXPECT_EQ(RecommendedTransitionSound(id), sound) << id;
    EXPECT_NE(FindBundledGraphicSound(RecommendedTransitionSound(id)), nullptr) << id;
  }
}

TEST(GraphicSoundFilePath, OnlyBuiltInSoundPathsMap) {
  testing::ShippedAssetsTestDataFolder();
  EXPECT_EQ(GraphicSoundFilePath("bundled://sounds"), fs::path());
  EXPECT_EQ(GraphicSoundFilePath("bundled://fonts/Inter/Inter-Regular.ttf"), fs::path());
  EXPECT_EQ(GraphicSoundFilePath("bundled://sounds/../fillers/en-US.txt"), fs::path());
  EXPECT_EQ(GraphicSoundFilePath("Bundled://sounds/WhooshAir/WhooshAir.wav"), fs::path());
  const fs::path folder = GraphicSoundFilePath("bundled://sounds/");
  EXPECT_EQ(folder, ShippedGraphicAssetPath("graphic-sounds"));
  EXPECT_FALSE(folder.empty());
}

TEST(ResolveGraphicSound, BuiltInSoundsResolveToTheirExtractedFiles) {
  testing::ShippedAssetsTestDataFolder();
  for (const GraphicSoundAsset& sound : BundledGraphicSounds()) {
    const GraphicSoundResolution resolved = ResolveGraphicSound(L"Lower Third", sound);
    ASSERT_TRUE(resolved.available) << resolved.message;
    EXPECT_TRUE(resolved.message.empty());
    EXPECT_EQ(fs::file_size(resolved.file), 44u + 4u * static_cast<std::uint64_t>(sound.frameCount));
  }
}

TEST(ResolveGraphicSound, ExplainsMissingAndUnknownSources) {
  testing::ShippedAssetsTestDataFolder();
  GraphicSoundAsset sound = BundledGraphicSounds()[0];
  sound.assetPath = "bundled://sounds/";  // names the folder, not a file
  GraphicSoundResolution resolved = ResolveGraphicSound(L"Caf\u00e9 Intro", sound);
  EXPECT_FALSE(resolved.available);
  EXPECT_TRUE(resolved.file.empty());
  EXPECT_EQ(resolved.message,
            "Air Whoosh, the sound Caf\xc3\xa9 Intro plays, is not installed with this application, so the "
            "package will animate without it.");

  sound.assetPath = "bundled://sounds/Gone/Gone.wav";
  EXPECT_FALSE(ResolveGraphicSound(L"Intro", sound).available);

  sound.assetPath = "file:///tmp/whoosh.wav";
  resolved = ResolveGraphicSound(L"Intro", sound);
  EXPECT_FALSE(resolved.available);
  EXPECT_EQ(resolved.message, "The sound whoosh-air of Intro names an unknown source: file:///tmp/whoosh.wav.");
}

// ffprobe is the oracle for the format of every extracted sound; one test per
// sound keeps each run short.
class ShippedSoundProbe : public ::testing::TestWithParam<int> {};

TEST_P(ShippedSoundProbe, IsStereo48kPcmOfItsFrameCount) {
  testing::ShippedAssetsTestDataFolder();
  const GraphicSoundAsset& sound = BundledGraphicSounds()[static_cast<std::size_t>(GetParam())];
  const fs::path file = GraphicSoundFilePath(sound.assetPath);
  ASSERT_TRUE(fs::is_regular_file(file)) << file;
  const std::string command =
      "ffprobe -v error -show_entries stream=codec_name,sample_rate,channels,duration_ts -of csv=p=0 '" +
      file.native() + "'";
  std::string output;
  FILE* pipe = ::popen(command.c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  char buffer[256];
  for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) output.append(buffer, n);
  ASSERT_EQ(::pclose(pipe), 0) << output;
  EXPECT_EQ(output, "pcm_s16le,48000,2," + std::to_string(sound.frameCount) + "\n") << sound.id;
}

INSTANTIATE_TEST_SUITE_P(AllSounds, ShippedSoundProbe, ::testing::Range(0, 30),
                         [](const ::testing::TestParamInfo<int>& info) {
                           std::string name = BundledGraphicSounds()[static_cast<std::size_t>(info.param)].id;
                           for (char& c : name) {
                             if (c == '-') c = '_';
                           }
                           return name;
                         });

}  // namespace
}  // namespace rmt::project
