#include "reelmint/project/mask_json.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "reelmint/project/media_item.h"
#include "reelmint/project/tests/json_test_values.h"

namespace rmt::project {
namespace {

using testing::Parse;
using testing::ThroughText;
using testing::ValueSource;
using zo::platform::Json;

zo::Curve StepCurve(ValueSource& s, int max) {
  zo::Curve curve{static_cast<double>(s.Int(0, max)), {}};
  for (int i = s.Int(0, 2); i > 0; --i) curve.SetKey(s.Int(0, 1000), s.Int(0, max), zo::Interpolation::Hold);
  return curve;
}

MaskContour RandomContour(ValueSource& s, uint64_t& nextId) {
  MaskContour c;
  c.id = nextId++;
  c.shape = static_cast<MaskShape>(s.Int(0, 4));
  c.combine = static_cast<MaskCombine>(s.Int(0, 4));
  c.enabled = s.Flag();
  for (zo::Curve* curve : {&c.x, &c.y, &c.width, &c.height, &c.rotation, &c.brushSize, &c.opacity, &c.blur}) {
    if (s.Flag()) *curve = s.Curve();
  }
  if (s.Flag()) c.optionCurves[L"Enabled"] = StepCurve(s, 1);
  if (s.Flag()) c.optionCurves[L"Combine"] = StepCurve(s, 4);
  const int points = c.shape == MaskShape::Path ? s.Int(3, 5) : c.shape == MaskShape::Brush ? s.Int(1, 3) : 0;
  for (int i = 0; i < points; ++i) {
    MaskPoint p;
    p.id = nextId++;
    for (zo::Curve* curve : {&p.x, &p.y, &p.inX, &p.inY, &p.outX, &p.outY}) *curve = s.Curve();
    c.points.push_back(std::move(p));
  }
  c.analyzedSourceTime = s.Ticks();
  if (c.shape == MaskShape::Object) {
    c.scoreWidth = s.Int(1, 9);
    c.scoreHeight = s.Int(1, 9);
    for (int i = 0; i < c.scoreWidth * c.scoreHeight; ++i) c.scores.push_back(static_cast<uint8_t>(s.Int(0, 255)));
    c.model = "segmenter-" + std::to_string(s.Int(0, 99));
  }
  if (s.Flag()) {
    std::vector<MaskTrackFrame> frames;
    for (int i = s.Int(1, 4); i > 0; --i) {
      MaskTrackFrame f;
      f.time = 100 + static_cast<long long>(frames.size()) * 10;
      f.x = static_cast<float>(s.Number());
      f.y = static_cast<float>(s.Unit());
      f.confidence = s.Flag() ? 0.0f : static_cast<float>(s.Unit());
      if (s.Flag()) f.scores.assign(c.scores.size(), static_cast<uint8_t>(s.Int(0, 255)));
      frames.push_back(std::move(f));
    }
    c.tracking.start = 100;
    c.tracking.end = 1000;
    c.tracking.identityHigh = 0xfedcba9876543210ULL;  // above the signed range
    c.tracking.identityLow = static_cast<uint64_t>(s.Int(0, 1 << 30));
    c.tracking.fingerprint = MaskTrackFingerprint(frames);
    c.tracking.frames = std::make_shared<const std::vector<MaskTrackFrame>>(std::move(frames));
  }
  return c;
}

Mask RandomMask(ValueSource& s) {
  Mask m;
  uint64_t nextId = static_cast<uint64_t>(s.Int(1, 1 << 30));
  m.id = nextId++;
  m.name = L"M" + s.Text();
  m.enabled = s.Flag();
  m.antialias = s.Flag();
  m.invert = s.Flag();
  m.falloff = static_cast<MaskFalloff>(s.Int(0, 3));
  m.direction = static_cast<MaskFeatherDirection>(s.Int(0, 2));
  for (zo::Curve* curve : {&m.feather, &m.expand, &m.opacity, &m.threshold}) {
    if (s.Flag()) *curve = s.Curve();
  }
  const struct {
    const wchar_t* name;
    int max;
  } options[] = {{L"Enabled", 1}, {L"Invert", 1}, {L"Antialias", 1}, {L"Falloff", 3}, {L"Direction", 2}};
  for (const auto& option : options) {
    if (s.Flag()) m.optionCurves[option.name] = StepCurve(s, option.max);
  }
  for (int i = s.Int(1, 5); i > 0; --i) m.contours.push_back(RandomContour(s, nextId));
  return m;
}

std::string Refusal(const Json& json) {
  Mask mask = MakeMask(MaskShape::Ellipse, 77, 78);
  const Mask before = mask;
  std::string error;
  if (ReadMask(json, &mask, &error)) return "read";
  EXPECT_EQ(mask, before) << "a failed read changed the target";
  return error;
}

TEST(MaskJsonTest, FullFormRoundTripsThroughText) {
  for (uint32_t seed = 1; seed <= 60; ++seed) {
    ValueSource s(seed);
    const Mask mask = RandomMask(s);
    std::string error;
    ASSERT_TRUE(ValidateMask(mask, &error)) << "seed " << seed << ": " << error;
    Mask read;
    ASSERT_TRUE(ReadMask(ThroughText(MaskJson(mask, true)), &read, &error)) << "seed " << seed << ": " << error;
    EXPECT_EQ(read, mask) << "seed " << seed;
  }
}

TEST(MaskJsonTest, WriterShapesOptionsScoresAndTracking) {
  Mask mask = MakeMask(MaskShape::Object, 5, 6);
  MaskContour& c = mask.contours.front();
  c.scoreWidth = 2;
  c.scoreHeight = 2;
  c.scores = {0, 10, 200, 255};
  c.model = "m1";
  MaskTrackFrame lost;
  lost.time = 3;
  lost.confidence = 0;
  MaskTrackFrame kept;
  kept.time = 4;
  kept.scores = {1, 2, 3, 4};
  c.tracking.start = 0;
  c.tracking.end = 10;
  c.tracking.frames = std::make_shared<const std::vector<MaskTrackFrame>>(std::vector<MaskTrackFrame>{lost, kept});
  mask.optionCurves[L"Caf\u00e9"] = zo::Curve{1, {}};

  const Json full = MaskJson(mask, true);
  EXPECT_EQ(full["version"].AsInt(0), 1);
  EXPECT_TRUE(full["optionCurves"].Has("Caf\xc3\xa9"));
  const Json& contour = full["contours"][0];
  EXPECT_TRUE(contour["optionCurves"].IsObject());
  EXPECT_EQ(contour["optionCurves"].Size(), 0u);
  EXPECT_EQ(contour["scores"].AsString(""), EncodeMaskScores(c.scores));
  EXPECT_EQ(contour["tracking"]["frameCount"].AsInt(0), 2);
  EXPECT_EQ(contour["tracking"]["reviewFrames"].AsInt(0), 1);
  EXPECT_FALSE(contour["tracking"]["frames"][0].Has("scores"));
  EXPECT_TRUE(contour["tracking"]["frames"][1].Has("scores"));

  const Json summary = MaskJson(mask, false);
  const Json& brief = summary["contours"][0];
  EXPECT_EQ(brief["scores"].AsString("x"), "");
  EXPECT_EQ(brief["scoreWidth"].AsInt(0), 2);
  EXPECT_EQ(brief["tracking"]["frames"].Size(), 0u);
  EXPECT_EQ(brief["tracking"]["frameCount"].AsInt(0), 2);
  EXPECT_EQ(brief["tracking"]["reviewFrames"].AsInt(0), 1);
  EXPECT_EQ(Refusal(summary), "The object mask score image is invalid.");

  // Rectangles carry no score keys, but every contour has its analysis time.
  const Json rect = MaskJson(MakeMask(MaskShape::Rectangle, 1, 2), true)["contours"][0];
  EXPECT_FALSE(rect.Has("scores"));
  EXPECT_FALSE(rect.Has("tracking"));
  EXPECT_TRUE(rect.Has("analyzedSourceTime"));
}

TEST(MaskJsonTest, ReaderDefaultsAndAlternateForms) {
  Mask mask;
  std::string error;
  ASSERT_TRUE(ReadMask(Parse(R"({"version": 1, "id": 3, "name": "A", "falloff": 1, "direction": 2,
      "contours": [{"id": 4, "shape": "ellipse", "points": null, "tracking": null,
                    "optionCurves": {"Enabled": {"constant": 1, "keys": []}}}]})"),
                       &mask, &error))
      << error;
  EXPECT_EQ(mask.direction, MaskFeatherDirection::Outside);
  EXPECT_EQ(mask.falloff, MaskFalloff::Linear);
  EXPECT_TRUE(mask.enabled && mask.antialias && !mask.invert);
  EXPECT_EQ(mask.opacity.constant, 100);
  EXPECT_EQ(mask.threshold.constant, 0.5);
  const MaskContour& c = mask.contours.front();
  EXPECT_EQ(c.combine, MaskCombine::Add);
  EXPECT_EQ(c.brushSize.constant, 24);
  EXPECT_EQ(c.width.constant, 0.5);
  EXPECT_EQ(c.optionCurves.at(L"Enabled").constant, 1);
  EXPECT_FALSE(c.tracking.frames);

  // Scores as an array read like the same scores as text.
  const std::string head = R"({"version": 1, "id": 3, "name": "A", "contours": [{"id": 4, "shape": "object",
      "scoreWidth": 2, "scoreHeight": 1, "model": "m", "scores": )";
  Mask fromArray;
  Mask fromText;
  ASSERT_TRUE(ReadMask(Parse(head + "[7, true]}]}"), &fromArray, &error)) << error;
  const std::vector<uint8_t> bytes{7, 1};
  ASSERT_TRUE(ReadMask(Parse(head + "\"" + EncodeMaskScores(bytes) + "\"}]}"), &fromText, &error)) << error;
  EXPECT_EQ(fromArray, fromText);
  EXPECT_EQ(fromArray.contours.front().scores, bytes);

  // An empty tracking list and frames without confidence or with empty scores.
  Mask tracked;
  ASSERT_TRUE(ReadMask(Parse(head + R"([7, 1], "tracking": {"start": 0, "end": 9, "identityHigh": -2,
      "frames": [{"time": 1, "scores": []}]}}]})"),
                       &tracked, &error))
      << error;
  const MaskTracking& t = tracked.contours.front().tracking;
  ASSERT_TRUE(t.frames);
  EXPECT_EQ(t.identityHigh, 0xfffffffffffffffeULL);
  EXPECT_EQ(t.frames->front().confidence, 0.0f);
  EXPECT_TRUE(t.frames->front().scores.empty());
  EXPECT_EQ(t.fingerprint, MaskTrackFingerprint(*t.frames));
  EXPECT_EQ(MaskJson(tracked, true)["contours"][0]["tracking"]["reviewFrames"].AsInt(0), 1);
}

TEST(MaskJsonTest, RefusalsNameTheirRule) {
  const std::string ok = R"("version": 1, "id": 3, "name": "A")";
  auto mask = [&](const std::string& extra, const std::string& contour) {
    return "{" + ok + extra + R"(, "contours": [)" + contour + "]}";
  };
  const std::string rect = R"({"id": 4, "shape": "rectangle"})";
  const struct {
    std::string text;
    const char* sentence;
  } cases[] = {
      {"[]", "The mask version or contour list is invalid."},
      {R"({"version": 2, "id": 3, "name": "A", "contours": []})", "The mask version or contour list is invalid."},
      {R"({"id": 3, "name": "A", "contours": []})", "The mask version or contour list is invalid."},
      {R"({"version": 1, "id": 3, "name": "A"})", "The mask version or contour list is invalid."},
      {R"({"version": 1, "name": "A", "contours": []})", "A mask id must be positive."},
      {R"({"version": 1, "id": -3, "contours": []})", "A mask has a negative id, which is not an id."},
      {R"({"version": 1, "id": 281474976710657, "contours": []})",
       "A mask has an id outside the range a project can hold."},
      {mask(R"(, "falloff": 4)", rect), "The mask falloff or feather direction is invalid."},
      {mask(R"(, "falloff": -1)", rect), "The mask falloff or feather direction is invalid."},
      {mask(R"(, "direction": 3)", rect), "The mask falloff or feather direction is invalid."},
      {mask(R"(, "optionCurves": [])", rect), "Invalid mask option curves."},
      {mask(R"(, "optionCurves": null)", rect), "Invalid mask option curves."},
      {mask(R"(, "optionCurves": {"a": {}, "b": {}, "c": {}, "d": {}, "e": {}, "f": {}})", rect),
       "Invalid mask option curves."},
      {mask("", R"({"id": 4, "shape": "rectangle", "optionCurves": {"a": {}, "b": {}, "c": {}}})"),
       "Invalid mask option curves."},
      {mask(R"(, "optionCurves": {"Invert": 5})", rect), "Expected a curve object."},
      {mask(R"(, "feather": null)", rect), "Expected a curve object."},
      {mask("", R"({"id": 4, "shape": "object", "scoreWidth": 1025, "scoreHeight": 1, "scores": []})"),
       "The object mask score image is invalid."},
      {mask("", R"({"id": 4, "shape": "object", "scoreWidth": 2, "scoreHeight": 1, "scores": [1]})"),
       "The object mask score image is invalid."},
      {mask("", R"({"id": 4, "shape": "object", "scoreWidth": 2, "scoreHeight": 1, "scores": 5})"),
       "The object mask score image is invalid."},
      {mask("", R"({"id": 4, "shape": "object", "scoreWidth": 2, "scoreHeight": 1, "scores": "@@"})"),
       "The object mask score image is invalid."},
      {mask("", R"({"id": 4, "shape": "object", "scoreWidth": 2, "scoreHeight": 1, "scores": [1, 256]})"),
       "An object mask score is invalid."},
      {mask("", R"({"id": 4, "shape": "object", "scoreWidth": 2, "scoreHeight": 1, "scores": [1, "2"]})"),
       "An object mask score is invalid."},
      {mask("", "7"), "The mask contour id, shape, or combine mode is invalid."},
      {mask("", R"({"shape": "rectangle"})"), "The mask contour id, shape, or combine mode is invalid."},
      {mask("", R"({"id": 4, "shape": "Rectangle"})"), "The mask contour id, shape, or combine mode is invalid."},
      {mask("", R"({"id": 4})"), "The mask contour id, shape, or combine mode is invalid."},
      {mask("", R"({"id": 4, "shape": "path", "combine": "Add"})"),
       "The mask contour id, shape, or combine mode is invalid."},
      {mask("", R"({"id": -4, "shape": "path"})"), "A mask contour has a negative id, which is not an id."},
      {mask("", R"({"id": 4, "shape": "path", "points": {}})"), "Mask points must be an array."},
      {mask("", R"({"id": 4, "shape": "path", "points": [{"x": {}}]})"), "The mask point id is invalid."},
      {mask("", R"({"id": 4, "shape": "path", "points": [3]})"), "The mask point id is invalid."},
      {mask("", R"({"id": 4, "shape": "path", "points": [{"id": -5}]})"),
       "A mask point has a negative id, which is not an id."},
      {mask("", R"({"id": 4, "shape": "path", "points": [{"id": 5, "inX": 1}]})"), "Expected a curve object."},
      {mask("", R"({"id": 4, "shape": "rectangle", "tracking": []})"), "Tracked mask data is invalid."},
      {mask("", R"({"id": 4, "shape": "rectangle", "tracking": {}})"), "Tracked mask data is invalid."},
      {mask("", R"({"id": 4, "shape": "rectangle", "tracking": {"frames": [1]}})"),
       "Tracked masks exceed the sample limit."},
      {mask("", R"({"id": 4, "shape": "rectangle", "tracking": {"frames": [{"scores": [1]}]}})"),
       "Tracked masks exceed the score budget."},
      {mask("", R"({"id": 4, "shape": "object", "scoreWidth": 1, "scoreHeight": 1, "scores": [1],
                    "tracking": {"frames": [{"scores": [300]}]}})"),
       "Tracked mask score is invalid."},
      {mask("", R"({"id": 4, "shape": "object", "scoreWidth": 1, "scoreHeight": 1, "scores": [1],
                    "tracking": {"frames": [{"scores": {}}]}})"),
       "Tracked mask score is invalid."},
      {mask("", R"({"id": 4, "shape": "rectangle", "tracking": {"frames": [{"scores": "@@"}]}})"),
       "Tracked mask score is invalid."},
      // Read, then refused by the mask's own rules.
      {R"({"version": 1, "id": 3, "contours": [{"id": 4, "shape": "rectangle"}]})",
       "A mask needs an id, a name, and 1-64 contours."},
      {mask("", R"({"id": 3, "shape": "rectangle"})"), "A mask contour has an invalid or duplicate id or type."},
  };
  for (const auto& c : cases) EXPECT_EQ(Refusal(Parse(c.text)), c.sentence) << c.text;
}

Json Contours(size_t count, const std::string& shape) {
  Json::Array list;
  for (size_t i = 0; i < count; ++i) {
    Json c = Json::MakeObject();
    c.Set("id", static_cast<uint64_t>(100 + i));
    c.Set("shape", shape);
    list.push_back(std::move(c));
  }
  return Json(std::move(list));
}

Json Base(Json contours) {
  Json m = Json::MakeObject();
  m.Set("version", 1);
  m.Set("id", 1);
  m.Set("name", "A");
  m.Set("contours", std::move(contours));
  return m;
}

Json KeyedCurve(size_t keys) {
  Json::Array list;
  for (size_t i = 0; i < keys; ++i) {
    Json k = Json::MakeObject();
    k.Set("time", static_cast<int64_t>(i));
    list.push_back(std::move(k));
  }
  Json curve = Json::MakeObject();
  curve.Set("keys", Json(std::move(list)));
  return curve;
}

TEST(MaskJsonTest, LimitsCountOverTheWholeMask) {
  Mask mask;
  std::string error;
  EXPECT_TRUE(ReadMask(Base(Contours(64, "rectangle")), &mask, &error)) << error;
  EXPECT_EQ(mask.contours.size(), 64u);
  EXPECT_EQ(Refusal(Base(Contours(65, "nonsense"))), "The mask version or contour list is invalid.");

  // 65,536 keys in all read; one more in any later curve is refused.
  Json keyed = Base(Contours(1, "rectangle"));
  keyed.Set("feather", KeyedCurve(65'535));
  keyed.Set("expand", KeyedCurve(1));
  EXPECT_TRUE(ReadMask(keyed, &mask, &error)) << error;
  // The budget is counted before a curve is read, so a bad curve beyond the
  // limit reports the limit.
  Json badKey = Json::MakeObject();
  badKey.Set("keys", Json(Json::Array{Parse(R"({"interpolation": "nope"})")}));
  Json contour = Contours(1, "rectangle")[0];
  contour.Set("blur", badKey);
  keyed.Set("contours", Json(Json::Array{contour}));
  EXPECT_EQ(Refusal(keyed), "A mask exceeds the 65536-key animation limit.");
  keyed.Set("expand", KeyedCurve(0));
  EXPECT_EQ(Refusal(keyed), "A curve key has an unknown interpolation.");

  // 2048 + 2049 points fail on reaching the second contour, before its points.
  auto pathWith = [](size_t points, uint64_t firstId) {
    Json c = Json::MakeObject();
    c.Set("id", firstId);
    c.Set("shape", "path");
    Json::Array list;
    for (size_t i = 0; i < points; ++i) {
      Json p = Json::MakeObject();
      p.Set("id", static_cast<uint64_t>(firstId + 1 + i));
      list.push_back(std::move(p));
    }
    if (points > 2048) list.back() = Json(7);  // a bad point that is never reached
    c.Set("points", Json(std::move(list)));
    return c;
  };
  EXPECT_EQ(Refusal(Base(Json(Json::Array{pathWith(2048, 10), pathWith(2049, 5000)}))),
            "A mask exceeds the 4096-point limit.");
  EXPECT_TRUE(ReadMask(Base(Json(Json::Array{pathWith(2048, 10), pathWith(2048, 5000)})), &mask, &error)) << error;

  // 8193 tracked frames across the mask are refused.
  Json tracked = Contours(2, "rectangle");
  Json first = tracked[0];
  Json second = tracked[1];
  auto tracking = [](size_t frames) {
    Json t = Json::MakeObject();
    t.Set("frames", Json(Json::Array(frames, Json::MakeObject())));
    return t;
  };
  first.Set("tracking", tracking(4096));
  second.Set("tracking", tracking(4097));
  EXPECT_EQ(Refusal(Base(Json(Json::Array{first, second}))), "Tracked masks exceed the sample limit.");
}

}  // namespace
}  // namespace rmt::project
