#include "zo/audio/peak_cache_file.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>

#include "zo/audio/tests/audio_test_support.h"
#include "zo/platform/tests/test_folder.h"

namespace zo::audio {
namespace {

using testing::Bytes;
using testing::LE32;
using testing::ReadFile;
using platform::testing::TestFolder;

bool SamePyramid(const PeakPyramid& a, const PeakPyramid& b) {
  if (a.sampleRate != b.sampleRate || a.channels != b.channels || a.frameCount != b.frameCount ||
      a.complete != b.complete || a.levels.size() != b.levels.size()) {
    return false;
  }
  for (std::size_t l = 0; l < a.levels.size(); ++l) {
    if (a.levels[l].framesPerBin != b.levels[l].framesPerBin) return false;
    if (a.levels[l].bins.size() != b.levels[l].bins.size()) return false;
    for (std::size_t i = 0; i < a.levels[l].bins.size(); ++i) {
      const PeakBin& x = a.levels[l].bins[i];
      const PeakBin& y = b.levels[l].bins[i];
      if (std::memcmp(&x, &y, sizeof x) != 0) return false;
    }
  }
  return true;
}

PeakPyramid Sample(uint64_t frames, uint32_t channels, bool complete) {
  std::mt19937 rng(7);
  std::uniform_real_distribution<float> dist(-1.0f, 1.0f);
  std::vector<float> s(frames * channels);
  for (float& v : s) v = dist(rng);
  const std::array<uint32_t, 3> strides = {4, 16, 100};
  PeakAccumulator accumulator(44100, channels, strides);
  accumulator.AppendInterleaved(s.data(), frames);
  return accumulator.Snapshot(complete);
}

TEST(PeakCacheFile, RoundTripsExactly) {
  TestFolder folder(/*in_memory=*/true);
  for (const PeakPyramid& p : {Sample(1001, 2, true), Sample(37, 3, false), Sample(0, 1, true)}) {
    const auto path = folder.work() / "nested" / "p.kpk";
    ASSERT_TRUE(WritePeakFile(path, p));
    const std::optional<PeakPyramid> back = ReadPeakFile(path);
    ASSERT_TRUE(back.has_value());
    EXPECT_TRUE(SamePyramid(*back, p));
  }
  EXPECT_EQ(platform::testing::Listing(folder.work() / "nested"), std::vector<std::string>{"p.kpk"});
}

TEST(PeakCacheFile, Layout) {
  TestFolder folder(/*in_memory=*/true);
  PeakPyramid p;
  p.sampleRate = 48000;
  p.channels = 1;
  p.frameCount = 0x100000003ull;  // the two halves of the frame count show
  p.complete = true;
  p.levels.push_back({0x80000000u, std::vector<PeakBin>(3, {-0.5f, 0.5f, 0.25f})});
  const auto path = folder.work() / "l.kpk";
  ASSERT_TRUE(WritePeakFile(path, p));
  const Bytes b = ReadFile(path);
  ASSERT_EQ(b.size(), 32u + 16u + 3u * 12u);
  EXPECT_EQ(testing::Text(b, 0, 4), "ZOPK");
  EXPECT_EQ(LE32(b, 4), 1u);
  EXPECT_EQ(LE32(b, 8), 48000u);
  EXPECT_EQ(LE32(b, 12), 1u);
  EXPECT_EQ(LE32(b, 16), 3u);
  EXPECT_EQ(LE32(b, 20), 1u);
  EXPECT_EQ(LE32(b, 24), 1u);
  EXPECT_EQ(Bytes(b.begin() + 28, b.begin() + 32), (Bytes{1, 0, 0, 0}));
  EXPECT_EQ(LE32(b, 32), 0x80000000u);
  EXPECT_EQ(LE32(b, 36), 0u);
  EXPECT_EQ(LE32(b, 40), 3u);  // ceil((2^32 + 3) / 2^31)
  EXPECT_EQ(LE32(b, 44), 0u);
  EXPECT_EQ(LE32(b, 48), 0xBF000000u);  // -0.5f
  EXPECT_EQ(LE32(b, 52), 0x3F000000u);  // 0.5f
  EXPECT_EQ(LE32(b, 56), 0x3E800000u);  // 0.25f
}

TEST(PeakCacheFile, RefusesEveryDeviation) {
  TestFolder folder(/*in_memory=*/true);
  const auto good_path = folder.work() / "good.kpk";
  ASSERT_TRUE(WritePeakFile(good_path, Sample(40, 2, true)));
  const Bytes good = ReadFile(good_path);
  // Levels start at 32: stride 4 (10 bins x 2 channels), then at 32 + 16 + 240
  // stride 16, and at 288 + 16 + 72 stride 100.
  auto put32 = [](Bytes& b, std::size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + static_cast<std::size_t>(i)] = static_cast<uint8_t>(v >> (8 * i));
  };
  struct Case {
    const char* name;
    std::function<void(Bytes&)> spoil;
  } cases[] = {
      {"one extra byte", [](Bytes& b) { b.push_back(0); }},
      {"one byte short", [](Bytes& b) { b.pop_back(); }},
      {"magic", [](Bytes& b) { b[3] = 'Q'; }},
      {"version 2", [&](Bytes& b) { put32(b, 4, 2); }},
      {"rate 0", [&](Bytes& b) { put32(b, 8, 0); }},
      {"65 channels", [&](Bytes& b) { put32(b, 12, 65); }},
      {"frame count high half", [&](Bytes& b) { put32(b, 20, 1); }},
      {"no levels", [&](Bytes& b) { put32(b, 24, 0); }},
      {"33 levels", [&](Bytes& b) { put32(b, 24, 33); }},
      {"complete flag 2", [&](Bytes& b) { put32(b, 28, 2); }},
      {"reserved word 1", [&](Bytes& b) { put32(b, 36, 1); }},
      {"stride 0", [&](Bytes& b) { put32(b, 32, 0); }},
      {"strides out of order", [&](Bytes& b) { put32(b, 288, 4); }},
      {"bin count off", [&](Bytes& b) { put32(b, 40, 9); }},
      {"infinite value", [&](Bytes& b) { put32(b, 48, 0x7F800000u); }},
      {"min above max", [&](Bytes& b) { put32(b, 48, 0x40000000u); }},
      {"negative rms", [&](Bytes& b) { put32(b, 56, 0xBF800000u); }},
      {"truncated header", [](Bytes& b) { b.resize(31); }},
  };
  for (const Case& c : cases) {
    Bytes b = good;
    c.spoil(b);
    const auto path = folder.work() / "bad.kpk";
    testing::WriteFile(path, b);
    EXPECT_FALSE(ReadPeakFile(path).has_value()) << c.name;
  }
  EXPECT_TRUE(ReadPeakFile(good_path).has_value());
  EXPECT_FALSE(ReadPeakFile(folder.work() / "missing.kpk").has_value());
  EXPECT_FALSE(ReadPeakFile(folder.work()).has_value());
}

// A header that claims an enormous level is refused before anything of that
// size is allocated.
TEST(PeakCacheFile, LyingCountsAllocateNothing) {
  TestFolder folder(/*in_memory=*/true);
  Bytes b;
  testing::Put(b, "ZOPK");
  testing::PutLE(b, 1, 4);
  testing::PutLE(b, 48000, 4);
  testing::PutLE(b, 64, 4);
  testing::PutLE(b, ~uint64_t{0}, 8);  // frame count
  testing::PutLE(b, 1, 4);
  testing::PutLE(b, 1, 4);
  testing::PutLE(b, 1, 4);  // stride 1: 2^64 - 1 bins per channel
  testing::PutLE(b, 0, 4);
  testing::PutLE(b, ~uint64_t{0}, 8);
  b.resize(b.size() + 64 * 12, 0);
  const auto path = folder.work() / "huge.kpk";
  testing::WriteFile(path, b);
  EXPECT_FALSE(ReadPeakFile(path).has_value());
}

TEST(PeakCacheFile, InvalidPyramidsAreNotWritten) {
  TestFolder folder(/*in_memory=*/true);
  PeakPyramid p = Sample(100, 1, true);
  p.levels[1].bins.pop_back();
  const auto path = folder.work() / "x.kpk";
  EXPECT_FALSE(WritePeakFile(path, p));
  EXPECT_FALSE(WritePeakFile(path, PeakPyramid{}));
  EXPECT_TRUE(platform::testing::Listing(folder.work()).empty());
  testing::WriteFile(folder.work() / "file", {1});
  EXPECT_FALSE(WritePeakFile(folder.work() / "file" / "x.kpk", Sample(10, 1, true)));
}

}  // namespace
}  // namespace zo::audio
