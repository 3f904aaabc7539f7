#include "reelmint/project/transcript_json.h"

#include <gtest/gtest.h>

#include <string>

#include "reelmint/project/tests/json_test_values.h"

namespace rmt::project {
namespace {

using testing::Parse;
using testing::ThroughText;
using testing::ValueSource;
using zo::platform::Json;

Transcript RandomTranscript(ValueSource& s) {
  Transcript t;
  if (s.Flag()) t.locale = s.Text();
  t.origin = static_cast<TranscriptOrigin>(s.Int(0, 4));
  t.userEdited = s.Flag();
  long long time = s.Ticks();
  for (int i = s.Int(0, 5); i > 0; --i) {
    TranscriptWord word;
    word.sourceStart = time + s.Int(0, 1000);
    word.sourceEnd = word.sourceStart + s.Int(0, 1000);
    time = word.sourceEnd;
    word.text = s.Text();
    word.confidence = s.Flag() ? 1.0f : static_cast<float>(s.Unit());
    word.timeInterpolated = s.Flag();
    t.words.push_back(word);
  }
  for (int i = s.Int(0, 3); i > 0; --i) t.breakTicks.push_back(s.Ticks());
  long long start = s.Ticks();
  for (int i = s.Int(0, 3); i > 0; --i) {
    TranscriptCueStyleOverride style;
    style.sourceStart = start += s.Int(0, 10);
    style.preset = static_cast<uint8_t>(s.Int(0, 5));
    style.boldSet = static_cast<uint8_t>(s.Int(0, 1));
    style.bold = style.boldSet ? static_cast<uint8_t>(s.Int(0, 1)) : 0;
    style.italicSet = static_cast<uint8_t>(s.Int(0, 1));
    style.italic = style.italicSet ? static_cast<uint8_t>(s.Int(0, 1)) : 0;
    style.align = static_cast<uint8_t>(s.Int(0, 3));
    if (style.CarriesStyle()) t.cueStyleOverrides.push_back(style);
  }
  return t;
}

TEST(TranscriptJsonTest, SeededRoundTrips) {
  ValueSource source(99);
  for (int i = 0; i < 300; ++i) {
    const Transcript transcript = RandomTranscript(source);
    Transcript back;
    back.locale = L"stale";
    std::string error;
    ASSERT_TRUE(ReadTranscript(ThroughText(TranscriptJson(transcript)), &back, &error)) << error;
    EXPECT_EQ(back, transcript) << i;
  }
}

TEST(TranscriptJsonTest, EmptyTranscriptAndOmittedKeys) {
  EXPECT_EQ(TranscriptJson(Transcript()), Parse(R"({"words": []})"));
  Transcript t;
  ASSERT_TRUE(ReadTranscript(Parse(R"({"origin": "manual", "words": null})"), &t, nullptr));
  EXPECT_EQ(t, Transcript());
  ASSERT_TRUE(ReadTranscript(Parse(R"({"origin": ""})"), &t, nullptr));
  EXPECT_EQ(t.origin, TranscriptOrigin::Manual);
  t.origin = static_cast<TranscriptOrigin>(9);
  EXPECT_EQ(TranscriptJson(t)["origin"].AsString(""), "manual");
}

TEST(TranscriptJsonTest, WordsConfidenceAndMonotonicTimes) {
  Transcript t;
  // Starts never decrease and no end lies before its start; overlaps stay.
  ASSERT_TRUE(ReadTranscript(Parse(R"({"words": [{"sourceStart": 0, "sourceEnd": 10}, {"sourceStart": 5,
      "sourceEnd": 20}, {"sourceStart": 40, "sourceEnd": 30}, {"sourceStart": 35, "sourceEnd": 38}],
      "breakTicks": [300, 100, 100]})"),
                             &t, nullptr));
  ASSERT_EQ(t.words.size(), 4u);
  EXPECT_EQ(t.words[0].confidence, 1.0f);
  EXPECT_EQ(t.words[1].sourceStart, 5);
  EXPECT_EQ(t.words[1].sourceEnd, 20);
  EXPECT_EQ(t.words[2].sourceStart, 40);
  EXPECT_EQ(t.words[2].sourceEnd, 40);
  EXPECT_EQ(t.words[3].sourceStart, 40);
  EXPECT_EQ(t.words[3].sourceEnd, 40);
  EXPECT_EQ(t.breakTicks, (std::vector<long long>{300, 100, 100}));
  t.words[0].confidence = 0.9f;
  EXPECT_EQ(TranscriptJson(t)["words"][0]["confidence"].AsDouble(0), static_cast<double>(0.9f));
}

TEST(TranscriptJsonTest, OverridesDroppedSortedAndBoldPresence) {
  Transcript t;
  ASSERT_TRUE(ReadTranscript(Parse(R"({"cueStyleOverrides": [{"sourceStart": 9, "align": "right"},
      {"sourceStart": 1}, {"sourceStart": 3, "bold": false}, {"sourceStart": 3, "italic": "yes"},
      {"sourceStart": 2, "preset": "inherit", "align": "left"}]})"),
                             &t, nullptr));
  ASSERT_EQ(t.cueStyleOverrides.size(), 4u);
  EXPECT_EQ(t.cueStyleOverrides[0].sourceStart, 2);
  EXPECT_EQ(t.cueStyleOverrides[0].align, 1);
  EXPECT_EQ(t.cueStyleOverrides[1].boldSet, 1);
  EXPECT_EQ(t.cueStyleOverrides[1].bold, 0);
  EXPECT_EQ(t.cueStyleOverrides[2].italicSet, 1);
  EXPECT_EQ(t.cueStyleOverrides[2].italic, 0);
  EXPECT_EQ(t.cueStyleOverrides[3].sourceStart, 9);
  const Json written = TranscriptJson(t)["cueStyleOverrides"];
  EXPECT_FALSE(written[0].Has("preset"));
  EXPECT_TRUE(written[1].Has("bold"));
  EXPECT_FALSE(written[1]["bold"].AsBool(true));
}

TEST(TranscriptJsonTest, RefusalsKeepTheTranscript) {
  struct Case {
    const char* text;
    const char* sentence;
  } cases[] = {
      {"[]", "Expected a transcript object."},
      {R"({"origin": "Whisper"})", "A transcript has an invalid origin."},
      {R"({"words": {}})", "Transcript words must be an array."},
      {R"({"words": [[]]})", "A transcript word must be an object."},
      {R"({"breakTicks": 4})", "Transcript break ticks must be an array."},
      {R"({"cueStyleOverrides": "x"})", "Transcript cue style overrides must be an array."},
      {R"({"cueStyleOverrides": [null]})", "A transcript cue style override must be an object."},
      {R"({"cueStyleOverrides": [{"preset": "Minimal"}]})", "A transcript cue style has an invalid preset."},
      {R"({"cueStyleOverrides": [{"align": "justify"}]})", "A transcript cue style has an invalid alignment."},
  };
  for (const Case& c : cases) {
    Transcript t;
    t.locale = L"kept";
    std::string error;
    EXPECT_FALSE(ReadTranscript(Parse(c.text), &t, &error)) << c.text;
    EXPECT_EQ(error, c.sentence) << c.text;
    EXPECT_EQ(t.locale, L"kept");
  }
}

}  // namespace
}  // namespace rmt::project
