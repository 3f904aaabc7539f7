#include "reelmint/project/media_item.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "reelmint/project/tests/record_equality.h"
#include "zo/platform/base64.h"

namespace rmt::project {
namespace {

std::vector<uint8_t> Unbase64(const std::string& text) {
  std::vector<uint8_t> bytes;
  EXPECT_TRUE(zo::platform::DecodeBase64(text, bytes)) << text;
  return bytes;
}

std::string Base64(const std::vector<uint8_t>& bytes) {
  return zo::platform::EncodeBase64(bytes.data(), bytes.size());
}

TEST(MediaItemTest, DefaultsFollowTheFile) {
  const MediaItem item;
  EXPECT_EQ(item.id, 0u);
  EXPECT_EQ(item.frameRate.num, 0);
  EXPECT_EQ(item.frameRate.den, 1);
  EXPECT_EQ(item.pixelAspect.num, 1);
  EXPECT_EQ(item.pixelAspect.den, 1);
  EXPECT_EQ(item.codecProfile, -99);
  EXPECT_EQ(item.codecLevel, -99);
  EXPECT_EQ(item.animatedImageLoopCount, -1);
  EXPECT_EQ(item.fieldOrder, MediaFieldOrder::Progressive);
  EXPECT_EQ(item.alphaMode, MediaAlphaMode::Straight);
  EXPECT_EQ(item.interpretation, MediaInterpretation{});
  EXPECT_EQ(item.interpretation.rotation, MediaRotation::Source);
  EXPECT_EQ(item.interpretation.audioStreamIndex, -1);
  EXPECT_EQ(item.color.bitDepth, 8);
  EXPECT_EQ(item.colorOverride, ColorInfo{});
  EXPECT_EQ(item.posterFrame, std::numeric_limits<long long>::min());
  EXPECT_EQ(item.optimizedState, OptimizedMediaState::NotRequested);
  EXPECT_EQ(item.offlineReason, MediaOfflineReason::None);
  EXPECT_EQ(item.stabilizationState, StabilizationState::NotRequested);
  EXPECT_FALSE(item.beats.present);
  EXPECT_FALSE(item.stabilize.present);
  EXPECT_FALSE(item.sceneColors.present);
  EXPECT_FALSE(item.stabilization.has_value());
  EXPECT_FALSE(item.audioEdit.extracted);
  EXPECT_FALSE(item.geometryKnown);
  EXPECT_TRUE(item.trackedTargets.empty());
  EXPECT_EQ(sizeof(MediaFieldOrder), 1u);
  EXPECT_EQ(sizeof(MediaAlphaMode), 1u);
  EXPECT_EQ(sizeof(StabilizationModel), 4u);
}

TEST(MediaItemTest, CopiesShareOnlyTheImmutableSampleLists) {
  MediaItem item;
  item.name = L"Clip";
  item.fontFamilies = {L"Inter"};
  item.beats = {{1, 2, 3}, 120.0, 0.5, 1, true};
  MediaTrackedTarget target;
  target.samples = std::make_shared<const std::vector<TrackedTargetSample>>(1);
  item.trackedTargets.push_back(target);
  item.stabilization = MediaStabilization{};

  MediaItem copy = item;
  copy.name = L"Other";
  copy.fontFamilies.push_back(L"Mono");
  copy.beats.ticks.push_back(4);
  EXPECT_EQ(item.name, L"Clip");
  EXPECT_EQ(item.fontFamilies.size(), 1u);
  EXPECT_EQ(item.beats.ticks.size(), 3u);
  EXPECT_EQ(copy.trackedTargets[0].samples, item.trackedTargets[0].samples);
  EXPECT_EQ(copy.trackedTargets[0], item.trackedTargets[0]);

  MediaItem moved = std::move(copy);
  EXPECT_EQ(moved.name, L"Other");
  EXPECT_TRUE(moved.stabilization.has_value());
}

TEST(MediaItemTest, EqualityComparesRatesAsRatiosAndSamplesByList) {
  MediaInterpretation a;
  MediaInterpretation b;
  a.frameRate = {30000, 1001};
  b.frameRate = {60000, 2002};
  EXPECT_EQ(a, b);
  b.pixelAspect = {0, 7};  // still "follow the file"
  EXPECT_EQ(a, b);
  b.audioStreamIndex = 0;
  EXPECT_NE(a, b);
  // Products beyond 64 bits are compared exactly.
  a = b = {};
  a.frameRate = {std::numeric_limits<long long>::max(), 2};
  b.frameRate = {std::numeric_limits<long long>::max(), 3};
  EXPECT_NE(a, b);

  MediaTrackedTarget t1;
  t1.frameRate = {24, 1};
  t1.samples = std::make_shared<const std::vector<TrackedTargetSample>>(2);
  MediaTrackedTarget t2 = t1;
  t2.frameRate = {48, 2};
  EXPECT_EQ(t1, t2);
  t2.samples = std::make_shared<const std::vector<TrackedTargetSample>>(2);  // same content, new list
  EXPECT_NE(t1, t2);
  t2.samples = t1.samples;
  t2.seedHeight = 0.5;
  EXPECT_NE(t1, t2);

  MediaStabilization s1;
  s1.frameRate = {25, 1};
  MediaStabilization s2 = s1;
  s2.frameRate = {50, 2};
  EXPECT_EQ(s1, s2);
  s2.model = StabilizationModel::Homography;
  EXPECT_NE(s1, s2);
}

TEST(MediaItemTest, HandWrittenEqualitiesSeeEveryField) {
  using testing::ExpectEachChangeCounts;
  using testing::FieldChange;
  const MediaInterpretation interpretation;
  ExpectEachChangeCounts<MediaInterpretation>(
      interpretation,
      {
          {"frameRate",
           [](MediaInterpretation& i) {
             i.frameRate = {24, 1};
           }},
          {"pixelAspect",
           [](MediaInterpretation& i) {
             i.pixelAspect = {4, 3};
           }},
          {"fieldOrder", [](MediaInterpretation& i) { i.fieldOrder = MediaFieldOrder::UpperFirst; }},
          {"alpha", [](MediaInterpretation& i) { i.alpha = MediaAlphaMode::Ignore; }},
          {"rotation", [](MediaInterpretation& i) { i.rotation = MediaRotation::None; }},
          {"audioChannels", [](MediaInterpretation& i) { i.audioChannels = MediaAudioChannels::Left; }},
          {"audioStreamIndex", [](MediaInterpretation& i) { i.audioStreamIndex = 2; }},
      });

  MediaTrackedTarget target;
  target.frameRate = {24, 1};
  target.samples = std::make_shared<const std::vector<TrackedTargetSample>>(1);
  ExpectEachChangeCounts<MediaTrackedTarget>(
      target, {
                  {"version", [](MediaTrackedTarget& t) { t.version = 2; }},
                  {"id", [](MediaTrackedTarget& t) { t.id = 1; }},
                  {"name", [](MediaTrackedTarget& t) { t.name = L"Face"; }},
                  {"streamIndex", [](MediaTrackedTarget& t) { t.streamIndex = 1; }},
                  {"frameRate",
                   [](MediaTrackedTarget& t) {
                     t.frameRate = {25, 1};
                   }},
                  {"rangeStart", [](MediaTrackedTarget& t) { t.rangeStart = 1; }},
                  {"frameCount", [](MediaTrackedTarget& t) { t.frameCount = 1; }},
                  {"seedTime", [](MediaTrackedTarget& t) { t.seedTime = 1; }},
                  {"seedX", [](MediaTrackedTarget& t) { t.seedX = 0.5; }},
                  {"seedY", [](MediaTrackedTarget& t) { t.seedY = 0.5; }},
                  {"seedWidth", [](MediaTrackedTarget& t) { t.seedWidth = 0.5; }},
                  {"seedHeight", [](MediaTrackedTarget& t) { t.seedHeight = 0.5; }},
                  {"analyzedWidth", [](MediaTrackedTarget& t) { t.analyzedWidth = 640; }},
                  {"analyzedHeight", [](MediaTrackedTarget& t) { t.analyzedHeight = 360; }},
                  {"samples", [](MediaTrackedTarget& t) { t.samples.reset(); }},
                  {"identityHigh", [](MediaTrackedTarget& t) { t.identityHigh = 1; }},
                  {"identityLow", [](MediaTrackedTarget& t) { t.identityLow = 1; }},
              });

  MediaStabilization result;
  result.frameRate = {25, 1};
  result.samples = std::make_shared<const std::vector<StabilizationSample>>(1);
  ExpectEachChangeCounts<MediaStabilization>(
      result, {
                  {"version", [](MediaStabilization& s) { s.version = 2; }},
                  {"model", [](MediaStabilization& s) { s.model = StabilizationModel::Similarity; }},
                  {"streamIndex", [](MediaStabilization& s) { s.streamIndex = 1; }},
                  {"frameRate",
                   [](MediaStabilization& s) {
                     s.frameRate = {30, 1};
                   }},
                  {"frameCount", [](MediaStabilization& s) { s.frameCount = 1; }},
                  {"analyzedWidth", [](MediaStabilization& s) { s.analyzedWidth = 640; }},
                  {"analyzedHeight", [](MediaStabilization& s) { s.analyzedHeight = 360; }},
                  {"samples", [](MediaStabilization& s) { s.samples.reset(); }},
                  {"identityHigh", [](MediaStabilization& s) { s.identityHigh = 1; }},
                  {"identityLow", [](MediaStabilization& s) { s.identityLow = 1; }},
              });
}

TEST(MediaItemTest, StabilizationIsStaleOnlyWhenBothIdentitiesAreKnownAndDiffer) {
  MediaItem item;
  MediaStabilization result;
  EXPECT_FALSE(result.IsStaleFor(item));
  result.identityLow = 5;
  EXPECT_FALSE(result.IsStaleFor(item));  // the item's identity is unknown
  item.identityHigh = 1;
  EXPECT_TRUE(result.IsStaleFor(item));
  result.identityHigh = 1;
  item.identityLow = 5;
  EXPECT_FALSE(result.IsStaleFor(item));
  result = {};
  EXPECT_FALSE(result.IsStaleFor(item));  // the result's identity is unknown
}

TEST(MediaItemTest, AimPoints) {
  EXPECT_TRUE((TrackedTargetSample{0, 0, 1, 0}).IsAimPoint());
  EXPECT_TRUE((TrackedTargetSample{0, 0, 1, 2}).IsAimPoint());
  EXPECT_FALSE((TrackedTargetSample{0, 0, 0, 0}).IsAimPoint());
  EXPECT_FALSE((TrackedTargetSample{0, 0, 200, 1}).IsAimPoint());
}

TEST(MediaItemTest, EffectiveRotation) {
  const struct {
    MediaRotation rotation;
    int32_t stored;
    int32_t expected;
  } cases[] = {
      {MediaRotation::Source, 0, 0},
      {MediaRotation::Source, -90, 270},
      {MediaRotation::Source, 450, 90},
      {MediaRotation::Source, 45, 45},
      {MediaRotation::Source, -360, 0},
      {MediaRotation::Source, std::numeric_limits<int32_t>::min(), 232},
      {MediaRotation::None, 90, 0},
      {MediaRotation::Clockwise90, 0, 90},
      {MediaRotation::Clockwise180, 77, 180},
      {MediaRotation::Clockwise270, -90, 270},
      {static_cast<MediaRotation>(9), 100, 100},
  };
  for (const auto& c : cases) {
    MediaItem item;
    item.interpretation.rotation = c.rotation;
    item.rotationDegrees = c.stored;
    EXPECT_EQ(item.EffectiveRotationDegrees(), c.expected) << c.stored;
  }
}

TEST(MediaItemTest, StreamLabels) {
  EXPECT_EQ(MediaStreamLabel(false, 0, 1), L"Video");
  EXPECT_EQ(MediaStreamLabel(true, 0, 0), L"Audio");
  EXPECT_EQ(MediaStreamLabel(true, 1, 3), L"Audio 2");
  EXPECT_EQ(MediaStreamLabel(false, 9, 10), L"Video 10");
  EXPECT_EQ(MediaStreamLabel(true, std::numeric_limits<int32_t>::max(), 2), L"Audio 2147483648");
}

TEST(MediaItemTest, TokensRoundTripAndFallBack) {
  for (int i = 0; i < 4; ++i) {
    MediaFieldOrder order{};
    ASSERT_TRUE(MediaFieldOrderFromToken(MediaFieldOrderToken(static_cast<MediaFieldOrder>(i)), &order));
    EXPECT_EQ(static_cast<int>(order), i);
    MediaAlphaMode alpha{};
    ASSERT_TRUE(MediaAlphaModeFromToken(MediaAlphaModeToken(static_cast<MediaAlphaMode>(i)), &alpha));
    EXPECT_EQ(static_cast<int>(alpha), i);
    OptimizedMediaState state{};
    ASSERT_TRUE(
        OptimizedMediaStateFromToken(OptimizedMediaStateToken(static_cast<OptimizedMediaState>(i)), &state));
    EXPECT_EQ(static_cast<int>(state), i);
  }
  for (int i = 0; i < 5; ++i) {
    MediaRotation rotation{};
    ASSERT_TRUE(MediaRotationFromToken(MediaRotationToken(static_cast<MediaRotation>(i)), &rotation));
    EXPECT_EQ(static_cast<int>(rotation), i);
    MediaAudioChannels channels{};
    ASSERT_TRUE(
        MediaAudioChannelsFromToken(MediaAudioChannelsToken(static_cast<MediaAudioChannels>(i)), &channels));
    EXPECT_EQ(static_cast<int>(channels), i);
  }
  EXPECT_STREQ(MediaFieldOrderToken(MediaFieldOrder::UpperFirst), "upperFirst");
  EXPECT_STREQ(MediaRotationToken(MediaRotation::Clockwise270), "clockwise270");
  EXPECT_STREQ(MediaFieldOrderToken(static_cast<MediaFieldOrder>(200)), "source");
  EXPECT_STREQ(MediaRotationToken(static_cast<MediaRotation>(-1)), "source");
  EXPECT_STREQ(OptimizedMediaStateToken(static_cast<OptimizedMediaState>(4)), "notRequested");

  MediaAlphaMode alpha = MediaAlphaMode::Ignore;
  EXPECT_FALSE(MediaAlphaModeFromToken("Straight", &alpha));
  EXPECT_FALSE(MediaAlphaModeFromToken("straight ", &alpha));
  EXPECT_FALSE(MediaAlphaModeFromToken("", &alpha));
  EXPECT_EQ(alpha, MediaAlphaMode::Ignore);
  EXPECT_FALSE(MediaAlphaModeFromToken("straight", nullptr));
}

TEST(MediaItemTest, StabilizationModelSlugs) {
  EXPECT_STREQ(StabilizationModelSlug(StabilizationModel::Translation), "translation");
  EXPECT_STREQ(StabilizationModelSlug(StabilizationModel::Similarity), "similarity");
  EXPECT_STREQ(StabilizationModelSlug(StabilizationModel::Homography), "homography");
  EXPECT_STREQ(StabilizationModelSlug(static_cast<StabilizationModel>(7)), "similarity");
  EXPECT_STREQ(StabilizationModelSlug(static_cast<StabilizationModel>(-1)), "similarity");

  StabilizationModel model = StabilizationModel::Homography;
  EXPECT_TRUE(StabilizationModelFromSlug("translation", &model));
  EXPECT_EQ(model, StabilizationModel::Translation);
  EXPECT_TRUE(StabilizationModelFromSlug("similarity", &model));
  EXPECT_EQ(model, StabilizationModel::Similarity);
  EXPECT_FALSE(StabilizationModelFromSlug("Similarity", &model));
  EXPECT_FALSE(StabilizationModelFromSlug(std::string_view("homography\0", 11), &model));
  EXPECT_EQ(model, StabilizationModel::Similarity);
  EXPECT_FALSE(StabilizationModelFromSlug("translation", nullptr));
}

// --- Legacy stabilization ---

MediaStabilize Legacy(std::vector<long long> ticks) {
  MediaStabilize legacy;
  legacy.present = true;
  legacy.streamIndex = 2;
  legacy.x.assign(ticks.size(), 0.0f);
  legacy.y.assign(ticks.size(), 0.0f);
  legacy.ticks = std::move(ticks);
  return legacy;
}

TEST(MediaItemTest, LegacyConversionFindsTheFrameRate) {
  const struct {
    long long interval;
    long long num;
    long long den;
  } cases[] = {
      {8'475'667'200, 30000, 1001},  // 1001/30000 s
      {10'584'000'000, 24, 1},       // 1/24 s
      {254'016'000'000, 1, 1},       // 1 s
      {1, 254'016'000'000, 1},       // one tick
      {72'576'000'000, 7, 2},        // 2/7 s, reduced
  };
  for (const auto& c : cases) {
    const auto result = MediaStabilizationFromLegacy(MediaItem{}, Legacy({0, c.interval, 2 * c.interval}));
    ASSERT_TRUE(result.has_value()) << c.interval;
    EXPECT_EQ(result->frameRate.num, c.num) << c.interval;
    EXPECT_EQ(result->frameRate.den, c.den) << c.interval;
  }
  // No exact rate with a small denominator: the nearest n / 36310201, reduced.
  const long long interval = 254'016'000'001;
  const auto result = MediaStabilizationFromLegacy(MediaItem{}, Legacy({0, interval}));
  ASSERT_TRUE(result.has_value());
  const long long n = zo::detail::MulDivRound(254'016'000'000, 36'310'201, interval);
  EXPECT_EQ(n, 36'310'201);
  EXPECT_EQ(result->frameRate.num, 1);
  EXPECT_EQ(result->frameRate.den, 1);
  // The slowest rates: n rounds to 1, then below 1 (which gives 1/1).
  constexpr long long kMin = std::numeric_limits<long long>::min();
  constexpr long long kMax = std::numeric_limits<long long>::max();
  const auto slow = MediaStabilizationFromLegacy(MediaItem{}, Legacy({0, kMax}));
  ASSERT_TRUE(slow.has_value());
  EXPECT_EQ(slow->frameRate.num, 1);
  EXPECT_EQ(slow->frameRate.den, 36'310'201);
  const auto slowest = MediaStabilizationFromLegacy(MediaItem{}, Legacy({kMin, kMax}));
  ASSERT_TRUE(slowest.has_value());
  EXPECT_EQ(slowest->frameRate.num, 1);
  EXPECT_EQ(slowest->frameRate.den, 1);
}

TEST(MediaItemTest, LegacyConversionBuildsTranslationSamples) {
  MediaItem item;
  item.width = 100;
  item.height = 50;
  item.identityHigh = 3;
  item.identityLow = 4;
  MediaStabilize legacy = Legacy({0, 10'584'000'000, 21'168'000'000});
  legacy.x = {0.0f, 0.25f, 0.5f};
  legacy.y = {0.0f, -0.5f, -0.5f};
  const auto result = MediaStabilizationFromLegacy(item, legacy);
  ASSERT_TRUE(result.has_value());
  EXPECT_EQ(result->version, 1);
  EXPECT_EQ(result->model, StabilizationModel::Translation);
  EXPECT_EQ(result->streamIndex, 2);
  EXPECT_EQ(result->frameCount, 3);
  EXPECT_EQ(result->analyzedWidth, 100);
  EXPECT_EQ(result->analyzedHeight, 50);
  EXPECT_EQ(result->identityHigh, 3u);
  EXPECT_EQ(result->identityLow, 4u);
  ASSERT_NE(result->samples, nullptr);
  const std::vector<StabilizationSample> expected = {
      {0, 0, 0, 0, 255}, {25, -25, 0, 0, 255}, {25, 0, 0, 0, 255}};
  EXPECT_EQ(*result->samples, expected);

  // Without a picture size, 1920 × 1080 is assumed.
  const auto unsized = MediaStabilizationFromLegacy(MediaItem{}, legacy);
  ASSERT_TRUE(unsized.has_value());
  EXPECT_EQ(unsized->analyzedWidth, 1920);
  EXPECT_EQ(unsized->analyzedHeight, 1080);
  EXPECT_EQ((*unsized->samples)[1].dx, 0.25f * 1920);
}

TEST(MediaItemTest, LegacyConversionLeadsWithStillFrames) {
  constexpr long long kFrame = 10'584'000'000;  // at 24 fps
  const struct {
    long long first;
    size_t lead;
  } cases[] = {
      {kFrame, 1},         {kFrame / 2, 1},  // half a frame rounds up
      {kFrame / 2 - 1, 0}, {3 * kFrame, 3},  // exactly the entry count
      {4 * kFrame, 0},                       // more than the entries: none
      {-kFrame, 0},
  };
  for (const auto& c : cases) {
    const auto result =
        MediaStabilizationFromLegacy(MediaItem{}, Legacy({c.first, c.first + kFrame, c.first + 2 * kFrame}));
    ASSERT_TRUE(result.has_value()) << c.first;
    ASSERT_EQ(result->samples->size(), c.lead + 3) << c.first;
    EXPECT_EQ(result->frameCount, static_cast<long long>(c.lead + 3));
    for (const StabilizationSample& sample : *result->samples) EXPECT_EQ(sample.valid, 255);
  }
}

TEST(MediaItemTest, LegacyConversionRefusesUnusableRecords) {
  MediaStabilize absent = Legacy({0, 100});
  absent.present = false;
  MediaStabilize extraX = Legacy({0, 100});
  extraX.x.push_back(0);
  MediaStabilize shortY = Legacy({0, 100});
  shortY.y.pop_back();
  const MediaStabilize cases[] = {
      absent,      extraX,         shortY,          Legacy({}),
      Legacy({5}), Legacy({5, 5}), Legacy({10, 0}), Legacy({0, 0, 1}),  // spacing below one tick
  };
  for (size_t i = 0; i < std::size(cases); ++i) {
    EXPECT_FALSE(MediaStabilizationFromLegacy(MediaItem{}, cases[i]).has_value()) << i;
  }
  EXPECT_TRUE(MediaStabilizationFromLegacy(MediaItem{}, Legacy({0, 1, 2})).has_value());
}

TEST(MediaItemTest, LegacyConversionSurvivesExtremeTicks) {
  constexpr long long kMin = std::numeric_limits<long long>::min();
  constexpr long long kMax = std::numeric_limits<long long>::max();
  for (const auto& ticks : {std::vector<long long>{kMin, kMax}, std::vector<long long>{kMin, 0, kMax},
                            std::vector<long long>{kMax - 1, kMax}, std::vector<long long>{1, kMax}}) {
    const auto result = MediaStabilizationFromLegacy(MediaItem{}, Legacy(ticks));
    ASSERT_TRUE(result.has_value());
    EXPECT_GE(result->frameRate.num, 1);
    EXPECT_GE(result->frameRate.den, 1);
    EXPECT_LE(result->samples->size(), 2 * ticks.size());
  }
}

// --- Tracked-target samples ---

TEST(MediaItemTest, TrackedSamplesQuantizeAndClamp) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  const std::vector<TrackedTargetSample> samples = {
      {1.0f, 2.5f, 7, 1},
      {-3.0f, nan, 0, 255},
      {inf, -inf, 1, 2},
      {0.5f / 16384, -0.5f / 16384, 3, 4},  // ties round away from zero
  };
  const std::vector<uint8_t> expected = {
      0x00, 0x40, 0xFF, 0x7F, 7, 1,    // 16384, 32767
      0x00, 0x80, 0x00, 0x00, 0, 255,  // -32768, NaN as 0
      0xFF, 0x7F, 0x00, 0x80, 1, 2,    // infinities clamp
      0x01, 0x00, 0xFF, 0xFF, 3, 4,    // 1, -1
  };
  const std::string text = EncodeTrackedTargetSamples(samples);
  EXPECT_EQ(Unbase64(text), expected);

  std::vector<TrackedTargetSample> decoded;
  ASSERT_TRUE(DecodeTrackedTargetSamples(text, decoded));
  ASSERT_EQ(decoded.size(), 4u);
  EXPECT_EQ(decoded[0], (TrackedTargetSample{1.0f, 32767.0f / 16384, 7, 1}));
  EXPECT_EQ(decoded[1], (TrackedTargetSample{-2.0f, 0.0f, 0, 255}));
  EXPECT_EQ(decoded[3].x, 1.0f / 16384);
}

TEST(MediaItemTest, TrackedSamplesRoundTripOnTheirGrid) {
  std::vector<TrackedTargetSample> samples;
  for (int i = -32768; i <= 32767; i += 97) {
    samples.push_back({static_cast<float>(i / 16384.0), static_cast<float>(-i / 16384.0),
                       static_cast<uint8_t>(i), static_cast<uint8_t>(i >> 8)});
  }
  std::vector<TrackedTargetSample> decoded;
  ASSERT_TRUE(DecodeTrackedTargetSamples(EncodeTrackedTargetSamples(samples), decoded));
  for (auto& sample : samples) sample.y = std::min(sample.y, 32767.0f / 16384);
  EXPECT_EQ(decoded, samples);
}

TEST(MediaItemTest, StabilizationSamplesQuantizeAndRoundTrip) {
  const std::vector<StabilizationSample> samples = {
      {1.5f, -0.25f, 0.001f, -0.0001f, 255},
      {1000.0f, -1000.0f, 40.0f, -4.0f, 0},              // clamp to ±32767/−32768 steps
      {0.0078125f, -0.0078125f, 0.0625f, -0.03125f, 1},  // ties away from zero
  };
  const std::string text = EncodeStabilizationSamples(samples);
  const std::vector<uint8_t> bytes = Unbase64(text);
  const std::vector<uint8_t> expected = {
      0x60, 0x00, 0xF0, 0xFF, 0x01, 0x00, 0xFF, 0xFF, 255,  // 96, -16, 1, -1
      0xFF, 0x7F, 0x00, 0x80, 0xFF, 0x7F, 0x00, 0x80, 0,    // clamped
      0x01, 0x00, 0xFF, 0xFF, 0x3F, 0x00, 0xC7, 0xFE, 1,    // 1, -1, 63, -313
  };
  EXPECT_EQ(bytes, expected);

  std::vector<StabilizationSample> decoded;
  ASSERT_TRUE(DecodeStabilizationSamples(text, decoded));
  ASSERT_EQ(decoded.size(), 3u);
  EXPECT_EQ(decoded[0], (StabilizationSample{1.5f, -0.25f, static_cast<float>(1 / 1000.0),
                                             static_cast<float>(-1 / 10000.0), 255}));
  EXPECT_EQ(decoded[1].dx, 32767.0f / 64);
  EXPECT_EQ(decoded[1].dy, -512.0f);
  EXPECT_EQ(decoded[1].component3, static_cast<float>(32767 / 1000.0));
  EXPECT_EQ(decoded[1].component4, static_cast<float>(-32768 / 10000.0));
}

TEST(MediaItemTest, SampleDecodersRefuseWrongSizesAndBadText) {
  const std::vector<uint8_t> eighteen(18, 1);
  std::vector<StabilizationSample> stab;
  ASSERT_TRUE(DecodeStabilizationSamples(Base64(eighteen), stab));
  EXPECT_EQ(stab.size(), 2u);
  std::vector<TrackedTargetSample> tracked;
  ASSERT_TRUE(DecodeTrackedTargetSamples(Base64(eighteen), tracked));
  EXPECT_EQ(tracked.size(), 3u);

  for (const size_t size : {1u, 5u, 7u, 8u, 10u, 17u}) {
    const std::string text = Base64(std::vector<uint8_t>(size, 2));
    tracked.assign(2, {});
    stab.assign(2, {});
    EXPECT_FALSE(DecodeTrackedTargetSamples(text, tracked)) << size;
    EXPECT_TRUE(tracked.empty());
    EXPECT_FALSE(DecodeStabilizationSamples(text, stab)) << size;
    EXPECT_TRUE(stab.empty());
  }
  for (const char* text : {"AAAAAAAA\n", "AAAA AAAA", "AAAAAAA", "AA==AAAAAAAA"}) {
    tracked.assign(1, {});
    stab.assign(1, {});
    EXPECT_FALSE(DecodeTrackedTargetSamples(text, tracked)) << text;
    EXPECT_TRUE(tracked.empty());
    EXPECT_FALSE(DecodeStabilizationSamples(text, stab)) << text;
    EXPECT_TRUE(stab.empty());
  }
  tracked.assign(1, {});
  stab.assign(1, {});
  EXPECT_TRUE(DecodeTrackedTargetSamples("", tracked));
  EXPECT_TRUE(tracked.empty());
  EXPECT_TRUE(DecodeStabilizationSamples("", stab));
  EXPECT_TRUE(stab.empty());
  EXPECT_EQ(EncodeTrackedTargetSamples({}), "");
  EXPECT_EQ(EncodeStabilizationSamples({}), "");
}

// --- Mask scores ---

TEST(MediaItemTest, MaskScoresRunLengthEncode) {
  const std::vector<uint8_t> sevens(300, 7);
  const std::string text = EncodeMaskScores(sevens);
  EXPECT_EQ(Unbase64(text), (std::vector<uint8_t>{0x07, 0xAC, 0x02}));
  std::vector<uint8_t> out = {1};
  EXPECT_FALSE(DecodeMaskScores(text, 299, out));
  EXPECT_TRUE(out.empty());
  EXPECT_FALSE(DecodeMaskScores(text, 301, out));
  EXPECT_TRUE(out.empty());
  ASSERT_TRUE(DecodeMaskScores(text, 300, out));
  EXPECT_EQ(out, sevens);

  const std::vector<uint8_t> mixed = {0, 0, 255, 1, 1, 1, 0, 128};
  EXPECT_EQ(Unbase64(EncodeMaskScores(mixed)), (std::vector<uint8_t>{0, 2, 255, 1, 1, 3, 0, 1, 128, 1}));
  ASSERT_TRUE(DecodeMaskScores(EncodeMaskScores(mixed), mixed.size(), out));
  EXPECT_EQ(out, mixed);

  EXPECT_EQ(EncodeMaskScores({}), "");
  out = {1};
  EXPECT_TRUE(DecodeMaskScores("", 0, out));
  EXPECT_TRUE(out.empty());
  EXPECT_FALSE(DecodeMaskScores("", 1, out));
}

TEST(MediaItemTest, MaskScoresRefuseHostileText) {
  const struct {
    std::vector<uint8_t> bytes;
    size_t expected;
    bool ok;
  } cases[] = {
      {{5}, 1, false},                                                       // value without a length
      {{5, 0x81}, 1, false},                                                 // varint runs past the end
      {{5, 0}, 0, false},                                                    // run of 0
      {{5, 0x80, 0x00}, 0, false},                                           // run of 0, padded
      {{5, 3, 6}, 3, false},                                                 // second value without length
      {{5, 0x81, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x00}, 1, true},  // nine bytes, overlong
      {{5, 0x81, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x00}, 1, false},  // ten bytes
      {{5, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F}, 16, false},       // 2^63 − 1 claimed
      {{5, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F}, std::numeric_limits<size_t>::max(), false},
      {{5, 2, 6, 2}, 3, false},  // second run overshoots
      {{5, 2, 5, 2}, 4, true},   // repeated values need not merge
  };
  for (size_t i = 0; i < std::size(cases); ++i) {
    std::vector<uint8_t> out = {9};
    EXPECT_EQ(DecodeMaskScores(Base64(cases[i].bytes), cases[i].expected, out), cases[i].ok) << i;
    if (cases[i].ok) {
      EXPECT_EQ(out.size(), cases[i].expected) << i;
    } else {
      EXPECT_TRUE(out.empty()) << i;
    }
  }
  std::vector<uint8_t> out = {9};
  EXPECT_FALSE(DecodeMaskScores("BwE=\n", 1, out));  // "07 01" then a line feed
  EXPECT_TRUE(out.empty());
  EXPECT_TRUE(DecodeMaskScores("BwE=", 1, out));
  EXPECT_EQ(out, std::vector<uint8_t>{7});
}

TEST(MediaItemTest, MaskScoresRoundTripLongRuns) {
  std::vector<uint8_t> scores;
  for (size_t run : {1u, 127u, 128u, 16383u, 16384u, 70000u})
    scores.insert(scores.end(), run, static_cast<uint8_t>(run));
  std::vector<uint8_t> out;
  ASSERT_TRUE(DecodeMaskScores(EncodeMaskScores(scores), scores.size(), out));
  EXPECT_EQ(out, scores);
}

}  // namespace
}  // namespace rmt::project
