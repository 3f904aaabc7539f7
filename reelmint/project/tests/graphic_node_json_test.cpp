#include "reelmint/project/graphic_node_json.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>

#include "reelmint/project/graphic_paint_json.h"
#include "reelmint/project/tests/graphic_node_test_values.h"
#include "reelmint/project/tests/json_test_values.h"

namespace rmt::project {
namespace {

using testing::Parse;
using testing::ThroughText;
using testing::ValueSource;
using zo::platform::Json;

std::set<std::string> Keys(const Json& object) {
  std::set<std::string> keys;
  for (const auto& [key, value] : object.AsObject()) keys.insert(key);
  return keys;
}

TEST(GraphicNodeJson, SeededNodesOfEveryKindRoundTrip) {
  for (int kind = 0; kind <= 6; ++kind) {
    for (uint32_t seed = 1; seed <= 12; ++seed) {
      ValueSource values(seed * 31 + kind);
      const GraphicNode node = testing::SeededNode(values, static_cast<GraphicNodeKind>(kind));
      GraphicNode back;
      std::string error;
      ASSERT_TRUE(ReadGraphicNode(ThroughText(GraphicNodeJson(node)), &back, &error)) << kind << "/" << seed << " "
                                                                                      << error;
      EXPECT_EQ(back, node) << kind << "/" << seed;
    }
  }
}

TEST(GraphicNodeJson, DefaultGroupWritesOnlyAlwaysKeys) {
  const Json json = GraphicNodeJson(GraphicNode{});
  EXPECT_EQ(Keys(json), (std::set<std::string>{"id", "parentId", "kind", "name", "visible", "locked", "transform",
                                                "opacity", "blend", "fill", "stroke", "filters"}));
  EXPECT_EQ(json["blend"], Json("Normal"));
  EXPECT_EQ(json["filters"], Json(Json::Array{}));
  GraphicNode back;
  back.name = L"x";
  ASSERT_TRUE(ReadGraphicNode(json, &back, nullptr));
  EXPECT_EQ(back, GraphicNode{});
}

TEST(GraphicNodeJson, WriterDropsWhatItsKindAndFlagsDoNotUse) {
  // A text node without typewriter or layout box loses their settings; the
  // condition parameter goes with an always-condition; a video node its
  // reversed flag; payloads of other kinds are not written.
  GraphicNode text;
  text.kind = GraphicNodeKind::Text;
  text.text.typewriterDuration.constant = 3;
  text.text.boxAlign = TextAlign::Left;
  text.text.boxVerticalAlign = TextVerticalAlign::Top;
  text.text.margin.constant = 5;
  text.text.padding.constant = 6;
  text.conditionParameterId = "slot";
  text.shape.width.constant = 7;
  GraphicNode back;
  ASSERT_TRUE(ReadGraphicNode(GraphicNodeJson(text), &back, nullptr));
  GraphicNode expected;
  expected.kind = GraphicNodeKind::Text;
  EXPECT_EQ(back, expected);

  GraphicNode video;
  video.kind = GraphicNodeKind::Video;
  video.shape.reversed = true;
  const Json videoJson = GraphicNodeJson(video);
  EXPECT_TRUE(videoJson.Has("shape"));
  EXPECT_FALSE(videoJson["shape"].Has("reversed"));
  ASSERT_TRUE(ReadGraphicNode(videoJson, &back, nullptr));
  EXPECT_FALSE(back.shape.reversed);

  // A path writes its box only when it differs from the default box.
  GraphicNode path;
  path.kind = GraphicNodeKind::Path;
  EXPECT_FALSE(GraphicNodeJson(path).Has("shape"));
  path.shape.width.SetKey(0, 100, zo::Interpolation::Linear);
  EXPECT_TRUE(GraphicNodeJson(path).Has("shape"));

  // Operators and repeater only when changed; a repeater keyed anywhere carries all thirteen keys.
  GraphicNode group;
  EXPECT_FALSE(GraphicNodeJson(group).Has("operators"));
  group.repeater.startOpacity.SetKey(10, 100, zo::Interpolation::Linear);
  const Json repeater = GraphicNodeJson(group)["repeater"];
  EXPECT_EQ(repeater.Size(), 13u);
  group.operators.roundCorners.constant = 4;
  EXPECT_TRUE(GraphicNodeJson(group)["operators"]["trim"].IsObject());

  // Out-of-range enumeration values are written as the first token.
  GraphicNode odd;
  odd.kind = static_cast<GraphicNodeKind>(9);
  odd.role = static_cast<GraphicNodeRole>(17);
  odd.blend = static_cast<BlendMode>(40);
  const Json oddJson = GraphicNodeJson(odd);
  EXPECT_EQ(oddJson["kind"], Json("group"));
  EXPECT_EQ(oddJson["role"], Json("content"));
  EXPECT_EQ(oddJson["blend"], Json("Normal"));
}

// Edits the JSON of a default node of the kind, then reads it.
struct NodeCase {
  const char* name;
  GraphicNodeKind kind;
  std::function<void(Json&)> edit;
  const char* sentence;  // nullptr: reads
};

TEST(GraphicNodeJson, ReaderRefusalsAndLenience) {
  const auto text = GraphicNodeKind::Text;
  const auto group = GraphicNodeKind::Group;
  const auto path = GraphicNodeKind::Path;
  const auto video = GraphicNodeKind::Video;
  const auto star = GraphicNodeKind::Polystar;
  const auto rect = GraphicNodeKind::Rectangle;
  const NodeCase cases[] = {
      {"kind case", group, [](Json& j) { j.Set("kind", "Group"); }, "A Graphic node has an invalid kind."},
      {"kind missing", group, [](Json& j) { j = Json(Json::Object{}); }, "A Graphic node has an invalid kind."},
      {"role content", group, [](Json& j) { j.Set("role", "content"); }, nullptr},
      {"role unknown", group, [](Json& j) { j.Set("role", "folder"); }, "A Graphic node has an invalid role."},
      {"visibleFrom text", group, [](Json& j) { j.Set("visibleFrom", "10"); },
       "A Graphic visibility start must be a tick value."},
      {"visibleUntil text", group, [](Json& j) { j.Set("visibleUntil", true); },
       "A Graphic visibility end must be a tick value."},
      {"transform missing", group, [](Json& j) { j.Set("transform", 1); }, "Expected a Graphic transform object."},
      {"skewY missing", group,
       [](Json& j) {
         Json t = Json::MakeObject();
         for (const auto& [k, v] : j["transform"].AsObject()) {
           if (k != "skewY") t.Set(k, v);
         }
         j.Set("transform", t);
       },
       "Expected a curve object."},
      {"opacity missing", group, [](Json& j) { j.Set("opacity", Json()); }, "Expected a curve object."},
      {"filters missing", group, [](Json& j) { j.Set("filters", Json()); }, "Graphic node filters must be an array."},
      {"filter not object", group, [](Json& j) { j.Set("filters", Json(Json::Array{Json(1)})); },
       "Expected a Graphic filter object."},
      {"filter kind", group,
       [](Json& j) {
         Json f = Parse(R"({"kind":"shadow"})");
         j.Set("filters", Json(Json::Array{f}));
       },
       "A Graphic filter has an invalid kind."},
      {"condition", group, [](Json& j) { j.Set("condition", "sometimes"); }, "A Graphic node has an invalid condition."},
      {"outlineOnly", group, [](Json& j) { j.Set("outlineOnly", 1); }, "A Graphic node's outline-only flag is invalid."},
      {"operators", group, [](Json& j) { j.Set("operators", 1); }, "Graphic outline operators must be an object."},
      {"trim mode", group, [](Json& j) { j.Set("operators", Parse(R"({"trim":{"mode":"parallel"}})")); },
       "A Graphic trim is invalid."},
      {"repeater", group, [](Json& j) { j.Set("repeater", 1); }, "A Graphic repeater must be an object."},
      {"stacking", group, [](Json& j) { j.Set("repeater", Parse(R"({"stacking":"behind"})")); },
       "A Graphic repeater has an invalid stacking."},
      {"stroke missing", group, [](Json& j) { j.Set("stroke", Json()); }, "Expected a Graphic stroke object."},
      {"fill missing", group, [](Json& j) { j.Set("fill", Json()); }, "Expected a Graphic paint object."},
      {"text payload", text, [](Json& j) { j.Set("text", Json()); }, "A Graphic text node has no payload."},
      {"align case", text,
       [](Json& j) {
         Json t = j["text"];
         t.Set("align", "Center");
         j.Set("text", t);
       },
       "A Graphic text node has invalid alignment."},
      {"align number", text,
       [](Json& j) {
         Json t = j["text"];
         t.Set("align", 2);
         j.Set("text", t);
       },
       nullptr},
      {"box align", text,
       [](Json& j) {
         Json t = j["text"];
         t.Set("boxAlign", "centre");
         j.Set("text", t);
       },
       "A Graphic text node has invalid box alignment."},
      {"box vertical", text,
       [](Json& j) {
         Json t = j["text"];
         t.Set("boxVerticalAlign", "center");
         j.Set("text", t);
       },
       "A Graphic text node has invalid box vertical alignment."},
      {"text size", text,
       [](Json& j) {
         Json t = j["text"];
         t.Set("size", 3);
         j.Set("text", t);
       },
       "Expected a curve object."},
      {"shape payload", rect, [](Json& j) { j.Set("shape", Parse(R"({"width":1})")); },
       "A Graphic shape node has an invalid payload."},
      {"video without fit", video, [](Json& j) { j.Set("video", Parse(R"({"parameterId":"m"})")); },
       "A Graphic video node has an invalid payload."},
      {"video without shape", video, [](Json& j) { j.Set("shape", Json()); },
       "A Graphic video node has an invalid payload."},
      {"video fit flag", video, [](Json& j) { j.Set("video", Parse(R"({"fit":"cover","fitBeforeTransform":1})")); },
       "A Graphic video node has an invalid transform-fit flag."},
      {"path payload", path, [](Json& j) { j.Set("path", 3); }, "A Graphic path node has an invalid payload."},
      {"path contours", path, [](Json& j) { j.Set("path", Parse(R"({"contours":{}})")); },
       "A Graphic path's contours must be an array."},
      {"single contour without segments key", path,
       [](Json& j) {
         Json p = Json::MakeObject();
         p.Set("startX", j["opacity"]);
         p.Set("startY", j["opacity"]);
         j.Set("path", p);
       },
       "A Graphic path node has an invalid payload."},
      {"sources", path, [](Json& j) { j.Set("path", Parse(R"({"contours":[],"sources":"a"})")); },
       "A Graphic path's sources must be an array."},
      {"source id", path, [](Json& j) { j.Set("path", Parse(R"({"contours":[],"sources":[3]})")); },
       "A Graphic path source must be an id."},
      {"path box", path, [](Json& j) { j.Set("shape", Parse(R"({})")); }, "A Graphic path's box is invalid."},
      {"polystar type", star,
       [](Json& j) {
         Json p = j["polystar"];
         p.Set("type", "Star");
         j.Set("polystar", p);
       },
       "A Graphic polystar has an invalid payload."},
      {"polystar curve", star,
       [](Json& j) {
         Json p = j["polystar"];
         p.Set("points", 5);
         j.Set("polystar", p);
       },
       "A Graphic polystar has an invalid payload."},
      {"not an object", group, [](Json& j) { j = Json(Json::Array{}); }, "Expected a Graphic node object."},
  };
  for (const NodeCase& c : cases) {
    GraphicNode node;
    node.kind = c.kind;
    Json json = GraphicNodeJson(node);
    c.edit(json);
    GraphicNode out;
    out.name = L"untouched";
    std::string error;
    const bool ok = ReadGraphicNode(json, &out, &error);
    if (c.sentence == nullptr) {
      EXPECT_TRUE(ok) << c.name << ": " << error;
    } else {
      EXPECT_FALSE(ok) << c.name;
      EXPECT_EQ(error, c.sentence) << c.name;
      EXPECT_EQ(out.name, L"untouched") << c.name;
    }
  }
}

TEST(GraphicNodeJson, ReaderDefaultsForOptionalKeys) {
  GraphicNode path;
  path.kind = GraphicNodeKind::Path;
  Json json = GraphicNodeJson(path);
  Json transform = Json::MakeObject();
  for (const auto& [k, v] : json["transform"].AsObject()) {
    if (k != "skewAxis") transform.Set(k, v);
  }
  json.Set("transform", transform);
  json.Set("blend", "Luminosity");
  json.Set("visibleFrom", 10.0);
  // The single-contour form with no segments gives no contour at all.
  Json single = Json::MakeObject();
  single.Set("startX", json["opacity"]);
  single.Set("startY", json["opacity"]);
  single.Set("segments", Json(Json::Array{}));
  json.Set("path", single);
  GraphicNode out;
  std::string error;
  ASSERT_TRUE(ReadGraphicNode(json, &out, &error)) << error;
  EXPECT_EQ(out.blend, BlendMode::Normal);
  EXPECT_EQ(out.visibleFrom, 10);
  EXPECT_TRUE(out.path.contours.empty());
  EXPECT_EQ(out.transform.skewAxis, (zo::Curve{}));

  // The single-contour form with a segment keeps it.
  Json segment = Json::MakeObject();
  for (const char* key : {"control1X", "control1Y", "control2X", "control2Y", "endX", "endY"}) {
    segment.Set(key, json["opacity"]);
  }
  single.Set("segments", Json(Json::Array{segment}));
  single.Set("closed", true);
  json.Set("path", single);
  ASSERT_TRUE(ReadGraphicNode(json, &out, &error)) << error;
  ASSERT_EQ(out.path.contours.size(), 1u);
  EXPECT_TRUE(out.path.contours[0].closed);
  EXPECT_EQ(out.path.contours[0].segments.size(), 1u);
}

TEST(GraphicPaintJson, DefaultsRefusalsAndOpacityStops) {
  const Json json = GraphicPaintJson(GraphicPaint{});
  EXPECT_EQ(json["kind"], Json("none"));
  EXPECT_EQ(json["localCoordinates"], Json(false));
  GraphicPaint back;
  ASSERT_TRUE(ReadGraphicPaint(json, &back, nullptr));
  EXPECT_EQ(back, GraphicPaint{});

  // An opacity stop keeps only its offset and alpha.
  GraphicPaint paint;
  GraphicGradientStop stop;
  stop.color.green.constant = 0;
  stop.color.blue.constant = 0;
  stop.color.alpha.constant = 0.25;
  paint.opacityStops.push_back(stop);
  ASSERT_TRUE(ReadGraphicPaint(GraphicPaintJson(paint), &back, nullptr));
  EXPECT_EQ(back.opacityStops.at(0).color.green, (zo::Curve{1.0, {}}));
  EXPECT_EQ(back.opacityStops.at(0).color.alpha, (zo::Curve{0.25, {}}));

  struct Case {
    const char* key;
    Json value;
    const char* sentence;  // nullptr: reads
  };
  const Case cases[] = {
      {"stops", Json(), "Graphic paint stops must be an array."},
      {"opacityStops", Json(), nullptr},
      {"opacity", Json(), nullptr},
      {"opacityStops", Json(1), "Graphic opacity stops must be an array."},
      {"endY", Json(), "A Graphic paint is invalid."},
      {"kind", Json("Solid"), "A Graphic paint is invalid."},
      {"color", Json(1), "A Graphic paint is invalid."},
  };
  for (const Case& c : cases) {
    Json edited = Json::MakeObject();
    for (const auto& [k, v] : json.AsObject()) {
      if (k != c.key) edited.Set(k, v);
    }
    if (!c.value.IsNull()) edited.Set(c.key, c.value);
    std::string error;
    const bool ok = ReadGraphicPaint(edited, &back, &error);
    EXPECT_EQ(ok, c.sentence == nullptr) << c.key;
    if (c.sentence != nullptr) {
      EXPECT_EQ(error, c.sentence) << c.key;
    }
  }
}

TEST(GraphicPaintJson, StrokeOperatorsRepeaterAndContourReaders) {
  const Json stroke = GraphicStrokeJson(GraphicStroke{});
  GraphicStroke s;
  std::string error;
  Json edited = stroke;
  edited.Set("dashPattern", Json());
  EXPECT_FALSE(ReadGraphicStroke(edited, &s, &error));
  EXPECT_EQ(error, "A Graphic stroke is invalid.");
  edited = stroke;
  edited.Set("join", "Round");
  EXPECT_FALSE(ReadGraphicStroke(edited, &s, &error));
  EXPECT_EQ(error, "A Graphic stroke is invalid.");
  edited = stroke;
  edited.Set("dashPattern", Json(Json::Array{Json(2)}));
  EXPECT_FALSE(ReadGraphicStroke(edited, &s, &error));
  EXPECT_EQ(error, "Expected a curve object.");
  ASSERT_TRUE(ReadGraphicStroke(stroke, &s, nullptr));
  EXPECT_TRUE(s.dashPattern.empty());

  GraphicOutlineOperators operators;
  operators.trim.enabled = true;
  ASSERT_TRUE(ReadGraphicOperators(Parse(R"({"roundCorners":{"constant":3,"keys":[]}})"), &operators, nullptr));
  EXPECT_EQ(operators.roundCorners, (zo::Curve{3.0, {}}));
  EXPECT_EQ(operators.trim, GraphicTrim{});

  GraphicRepeater repeater;
  repeater.enabled = true;
  ASSERT_TRUE(ReadGraphicRepeater(Parse("{}"), &repeater, nullptr));
  EXPECT_EQ(repeater, GraphicRepeater{});
  EXPECT_EQ(repeater.copies, (zo::Curve{3.0, {}}));

  GraphicPathContour contour;
  EXPECT_FALSE(ReadGraphicPathContour(Parse(R"({"startX":1,"startY":{"constant":0,"keys":[]},"segments":[]})"),
                                      &contour, &error));
  EXPECT_EQ(error, "A Graphic path node has an invalid payload.");
  ASSERT_TRUE(ReadGraphicPathContour(GraphicPathContourJson(GraphicPathContour{}), &contour, nullptr));
  EXPECT_TRUE(contour.segments.empty());
}

}  // namespace
}  // namespace rmt::project
