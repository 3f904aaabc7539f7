#include "reelmint/project/graphic_validation.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

#include "reelmint/project/graphic_binding.h"
#include "reelmint/project/graphic_lookups.h"

namespace rmt::project {
namespace {

constexpr long long kS = 254'016'000'000LL;
constexpr double kInf = std::numeric_limits<double>::infinity();

GraphicParameterDefinition Parameter(const char* id, GraphicParameterType type) {
  GraphicParameterDefinition p;
  p.id = id;
  p.label = L"Label";
  p.type = type;
  p.defaultValue.type = type;
  return p;
}

GraphicNode Node(const char* id, GraphicNodeKind kind, const char* parent = "") {
  GraphicNode n;
  n.id = id;
  n.name = L"Node";
  n.kind = kind;
  n.parentId = parent;
  return n;
}

GraphicPathContour Contour() {
  GraphicPathContour c;
  c.segments.push_back({});
  return c;
}

// A definition with one node of every kind, bindings, cues, labels and an
// authoring state, which every check accepts. Node indices: 0 folder,
// 1 layer, 2 headline (text), 3 box (rectangle), 4 dot (ellipse), 5 frame
// (video), 6 line (path), 7 star (polystar), 8 guides (guide layer), 9 ruler.
GraphicDefinition Base() {
  GraphicDefinition d;
  d.id = 9;
  d.presetId = "lower-third";
  d.sourceHash = std::string(64, 'A');
  d.name = L"Lower third";
  d.defaultDuration = 5 * kS;
  d.fonts.push_back({"inter", L"Inter", "bundled://fonts/inter.ttf", std::string(64, 'c'), "OFL-1.1", "(c)", "https://x",
                     {"Latn"}});
  d.parameters = {Parameter("title", GraphicParameterType::Text), Parameter("size", GraphicParameterType::Number),
                  Parameter("photo", GraphicParameterType::Media), Parameter("hit", GraphicParameterType::Sound),
                  Parameter("align", GraphicParameterType::Choice), Parameter("where", GraphicParameterType::Point)};
  d.parameters[1].maximum = 200;
  d.parameters[1].defaultValue.number.constant = 96;
  d.parameters[4].choices = {L"Left", L"Center"};
  d.sounds = {{"whoosh", L"Whoosh", "swish", "hit", kS, -3}};
  GraphicNode folder = Node("folder", GraphicNodeKind::Group);
  folder.role = GraphicNodeRole::LayerFolder;
  GraphicNode layer = Node("layer", GraphicNodeKind::Group, "folder");
  layer.role = GraphicNodeRole::Layer;
  GraphicNode headline = Node("headline", GraphicNodeKind::Text, "layer");
  headline.text.fontAssetId = "inter";
  TitleUnitProgram program;
  program.groups.push_back({});
  program.groups[0].match = L"word";
  headline.text.program = TitleUnitProgramBox(program);
  GraphicNode box = Node("box", GraphicNodeKind::Rectangle, "layer");
  box.operators.roundCorners.constant = 4;
  box.condition = GraphicNodeCondition::SlotEmpty;
  box.conditionParameterId = "photo";
  GraphicNode dot = Node("dot", GraphicNodeKind::Ellipse);
  dot.outlineOnly = true;
  dot.transformParentId = "star";  // a top-level node may follow a later one
  GraphicNode frame = Node("frame", GraphicNodeKind::Video);
  frame.video.parameterId = "photo";
  GraphicNode line = Node("line", GraphicNodeKind::Path);
  line.path.contours = {Contour()};
  line.path.sources = {"dot", "layer"};
  GraphicNode star = Node("star", GraphicNodeKind::Polystar);
  GraphicNode guides = Node("guides", GraphicNodeKind::Group);
  guides.role = GraphicNodeRole::GuideLayer;
  GraphicNode ruler = Node("ruler", GraphicNodeKind::Rectangle, "guides");
  d.nodes = {folder, layer, headline, box, dot, frame, line, star, guides, ruler};
  d.bindings = {{"title", "headline", "text"},
                {"size", "headline", "text.size", 0.5, 10},
                {"align", "headline", "text.align"},
                {"where", "box", "position", 2, -10}};
  d.labels = {{L"in", 0}, {L"out", kS}};
  d.authoring.layers = {{"layer", 9, true}};
  d.authoring.guides = {{GraphicGuideOrientation::Horizontal, -1'000'000}};
  d.authoring.onion.anchor = 0;
  d.authoring.matchPoints = {{"line", L"M", 0, 1, 0, 0, 1, 1}};
  d.authoring.guideLinks = {{"ruler", "box"}};
  return d;
}

struct Case {
  const char* what;
  std::function<void(GraphicDefinition&)> edit;
  const char* sentence;  // nullptr: valid
};

GraphicNode& At(GraphicDefinition& d, const char* id) {
  for (GraphicNode& n : d.nodes) {
    if (n.id == id) return n;
  }
  ADD_FAILURE() << "no node " << id;
  return d.nodes.front();
}

// `thorough` also checks the answer without a message and that the
// definition is left as it was; the large fixtures skip that.
void RunCases(const std::vector<Case>& cases, bool thorough = true) {
  for (const Case& c : cases) {
    GraphicDefinition d = Base();
    c.edit(d);
    GraphicDefinition before;
    if (thorough) before = d;
    std::string message = "untouched";
    const bool valid = ValidateGraphicDefinition(d, &message);
    EXPECT_EQ(valid, c.sentence == nullptr) << c.what << ": " << message;
    EXPECT_EQ(message, c.sentence == nullptr ? "untouched" : c.sentence) << c.what;
    if (!thorough) continue;
    EXPECT_EQ(ValidateGraphicDefinition(d, nullptr), valid) << c.what;
    if (before == before) {  // NaN fields never compare equal
      EXPECT_EQ(d, before) << c.what;
    }
  }
}

TEST(GraphicDefinitionValidation, DefinitionFontParameterAndCueSentences) {
  RunCases({
      {"base", [](GraphicDefinition&) {}, nullptr},
      {"canvas placement", [](GraphicDefinition& d) { d.fitAnchor = static_cast<GraphicFitAnchor>(9); },
       "A Graphic definition has an invalid canvas placement."},
      {"fit mode", [](GraphicDefinition& d) { d.fit = static_cast<GraphicFitMode>(-1); },
       "A Graphic definition has an invalid canvas placement."},
      {"font repeated", [](GraphicDefinition& d) { d.fonts.push_back(d.fonts[0]); },
       "A Graphic definition has an invalid font asset."},
      {"font hash", [](GraphicDefinition& d) { d.fonts[0].sha256 = "x"; },
       "A Graphic definition has an invalid font asset."},
      {"font scripts", [](GraphicDefinition& d) { d.fonts[0].supportedScripts.clear(); },
       "A Graphic font does not declare script coverage."},
      {"parameter type out of range",
       [](GraphicDefinition& d) {
         d.parameters[0].type = static_cast<GraphicParameterType>(8);
         d.parameters[0].defaultValue.type = d.parameters[0].type;
       },
       "A Graphic definition has an invalid parameter."},
      {"parameter NaN maximum", [](GraphicDefinition& d) { d.parameters[1].maximum = std::nan(""); },
       "A Graphic definition has an invalid parameter."},
      {"parameter default colour infinite",
       [](GraphicDefinition& d) { d.parameters[0].defaultValue.color.blue.constant = kInf; },
       "A Graphic definition has an invalid parameter."},
      {"number default", [](GraphicDefinition& d) { d.parameters[1].defaultValue.number.constant = 201; },
       "A Graphic number parameter default is outside its range."},
      {"choice default", [](GraphicDefinition& d) { d.parameters[4].defaultValue.choice = 2; },
       "A Graphic choice parameter has an invalid default."},
      {"point default", [](GraphicDefinition& d) { d.parameters[5].defaultValue.y.SetKey(0, 1.5, {}); },
       "A Graphic point parameter default is outside its range."},
      {"media default", [](GraphicDefinition& d) { d.parameters[2].defaultValue.mediaId = 7; },
       "A Graphic media parameter cannot default to a media item."},
      {"cue id", [](GraphicDefinition& d) { d.sounds[0].id = "a b"; }, "A Graphic definition has an invalid sound cue."},
      {"cue before zero", [](GraphicDefinition& d) { d.sounds[0].eventTime = -1; },
       "A Graphic sound cue fires outside the package's own length."},
      {"cue order",
       [](GraphicDefinition& d) { d.sounds.push_back({"early", L"Early", "", "", 0, 0}); },
       "Graphic sound cues are out of time order."},
      {"cue gain NaN", [](GraphicDefinition& d) { d.sounds[0].gainDb = std::nan(""); },
       "A Graphic sound cue has an invalid gain."},
      {"cue names a media parameter", [](GraphicDefinition& d) { d.sounds[0].parameterId = "photo"; },
       "A Graphic sound cue names a parameter that is not a Sound."},
  });
}

TEST(GraphicDefinitionValidation, NodeSentences) {
  RunCases({
      {"reversed window",
       [](GraphicDefinition& d) {
         At(d, "box").visibleFrom = 10;
         At(d, "box").visibleUntil = 9;
       },
       "A Graphic node has a reversed visibility interval."},
      {"empty window is not reversed",
       [](GraphicDefinition& d) {
         At(d, "box").visibleFrom = 10;
         At(d, "box").visibleUntil = 10;
       },
       nullptr},
      {"repeated node id", [](GraphicDefinition& d) { At(d, "star").id = "dot"; },
       "A Graphic definition has an invalid node."},
      {"unnamed node", [](GraphicDefinition& d) { At(d, "star").name.clear(); },
       "A Graphic definition has an invalid node."},
      {"miter limit below 1", [](GraphicDefinition& d) { At(d, "star").stroke.miterLimit.constant = 0.9; },
       "A Graphic definition has an invalid node."},
      {"keyed curve with an infinite handle",
       [](GraphicDefinition& d) {
         At(d, "star").repeater.endOpacity.SetKey(0, 1, {});
         At(d, "star").repeater.endOpacity.keys[0].outHandleY = kInf;
       },
       "A Graphic definition has an invalid node."},
      {"gradient with one stop",
       [](GraphicDefinition& d) {
         At(d, "box").fill.kind = GraphicPaintKind::RadialGradient;
         At(d, "box").fill.stops.resize(1);
       },
       "A Graphic definition has an invalid node."},
      {"NaN stop of a solid paint",
       [](GraphicDefinition& d) {
         At(d, "box").fill.kind = GraphicPaintKind::Solid;
         At(d, "box").fill.stops.resize(1);
         At(d, "box").fill.stops[0].offset.constant = std::nan("");
       },
       "A Graphic definition has an invalid node."},
      {"kind out of range", [](GraphicDefinition& d) { At(d, "star").kind = static_cast<GraphicNodeKind>(7); },
       "A Graphic node has a setting outside its choices."},
      {"blend out of range", [](GraphicDefinition& d) { At(d, "star").blend = static_cast<BlendMode>(14); },
       "A Graphic node has a setting outside its choices."},
      {"stroke cap negative", [](GraphicDefinition& d) { At(d, "star").stroke.cap = static_cast<GraphicStrokeCap>(-1); },
       "A Graphic node has a setting outside its choices."},
      {"filter kind", [](GraphicDefinition& d) { At(d, "star").filters.emplace_back().kind = static_cast<GraphicFilterKind>(5); },
       "A Graphic node has a setting outside its choices."},
      {"video fit", [](GraphicDefinition& d) { At(d, "frame").video.fit = static_cast<GraphicVideoFit>(2); },
       "A Graphic node has a setting outside its choices."},
      {"forward parent", [](GraphicDefinition& d) { At(d, "box").parentId = "guides"; },
       "A Graphic node has an invalid or forward parent."},
      {"parent not a group", [](GraphicDefinition& d) { At(d, "dot").parentId = "box"; },
       "A Graphic node has an invalid or forward parent."},
      {"text alignment", [](GraphicDefinition& d) { At(d, "headline").text.verticalAlign = static_cast<TextVerticalAlign>(3); },
       "A Graphic text node has invalid alignment."},
      {"text box alignment", [](GraphicDefinition& d) { At(d, "headline").text.boxAlign = static_cast<TextAlign>(4); },
       "A Graphic text node has invalid alignment."},
      {"text font", [](GraphicDefinition& d) { At(d, "headline").text.fontAssetId = "roboto"; },
       "A Graphic text node has no bundled font."},
      {"unit program overlap",
       [](GraphicDefinition& d) {
         TitleUnitSegment segment;
         segment.motion.overlap = 1.5;
         At(d, "headline").text.program->groups[0].segments.push_back(segment);
       },
       "A Graphic text node has an invalid unit program."},
      {"unit program scale NaN", [](GraphicDefinition& d) { At(d, "headline").text.program->groups[0].scale = std::nan(""); },
       "A Graphic text node has an invalid unit program."},
      {"program on a shape", [](GraphicDefinition& d) { At(d, "box").text.program = TitleUnitProgramBox(TitleUnitProgram{}); },
       "A Graphic node that is not text carries a unit program."},
      {"empty path",
       [](GraphicDefinition& d) {
         At(d, "line").path.contours.clear();
         At(d, "line").path.sources.clear();
       },
       "A Graphic path has no segments."},
      {"empty contour", [](GraphicDefinition& d) { At(d, "line").path.contours.push_back({}); },
       "A Graphic path has a contour with no segments."},
      {"layer role on a shape", [](GraphicDefinition& d) { At(d, "box").role = GraphicNodeRole::Layer; },
       "A Graphic node that is not a group has a layer role."},
      {"cel at top level", [](GraphicDefinition& d) { At(d, "guides").role = GraphicNodeRole::Cel; },
       "A Graphic cel is not inside a layer."},
      {"layer inside a layer", [](GraphicDefinition& d) { d.nodes.push_back(Node("inner", GraphicNodeKind::Group, "layer")); d.nodes.back().role = GraphicNodeRole::MaskLayer; },
       "A Graphic layer is inside something other than a layer folder."},
      {"cel inside a layer",
       [](GraphicDefinition& d) {
         d.nodes.push_back(Node("cel", GraphicNodeKind::Group, "layer"));
         d.nodes.back().role = GraphicNodeRole::Cel;
       },
       nullptr},
      {"video without media", [](GraphicDefinition& d) { At(d, "frame").video.parameterId = "title"; },
       "A Graphic video node does not name a Media parameter."},
      {"two videos one slot",
       [](GraphicDefinition& d) {
         d.nodes.push_back(Node("frame2", GraphicNodeKind::Video));
         d.nodes.back().video.parameterId = "photo";
       },
       "Two Graphic video nodes draw the same Media parameter."},
      {"slot on a rectangle", [](GraphicDefinition& d) { At(d, "box").video.parameterId = "photo"; },
       "A Graphic node that is not a video slot names a Media parameter."},
      {"condition without media", [](GraphicDefinition& d) { At(d, "box").conditionParameterId = "title"; },
       "A conditional Graphic node does not watch a Media parameter."},
      {"watched slot always drawn", [](GraphicDefinition& d) { At(d, "star").conditionParameterId = "photo"; },
       "A Graphic node names a watched slot but always draws."},
  });
}

TEST(GraphicDefinitionValidation, OutlineHierarchyAndMediaSentences) {
  RunCases({
      {"compound names itself", [](GraphicDefinition& d) { At(d, "line").path.sources.push_back("line"); },
       "A Graphic compound path names itself."},
      {"compound names nothing", [](GraphicDefinition& d) { At(d, "line").path.sources.push_back("ghost"); },
       "A Graphic compound path names a source that is not in the package."},
      {"compound names text", [](GraphicDefinition& d) { At(d, "line").path.sources.push_back("headline"); },
       "A Graphic compound path source must be a group or a shape other than a compound path."},
      {"compound names a compound",
       [](GraphicDefinition& d) {
         d.nodes.push_back(Node("outer", GraphicNodeKind::Path));
         d.nodes.back().path.sources = {"line"};
       },
       "A Graphic compound path source must be a group or a shape other than a compound path."},
      {"polystar type", [](GraphicDefinition& d) { At(d, "star").polystar.type = static_cast<GraphicPolystarType>(2); },
       "A Graphic polystar has an invalid type."},
      {"polystar type negative", [](GraphicDefinition& d) { At(d, "star").polystar.type = static_cast<GraphicPolystarType>(-1); },
       "A Graphic polystar has an invalid type."},
      {"sources on a group", [](GraphicDefinition& d) { At(d, "guides").path.sources = {"dot"}; },
       "Only a Graphic path can carry outline sources."},
      {"round corners on text", [](GraphicDefinition& d) { At(d, "headline").operators.roundCorners.constant = 4; },
       "Outline operators belong on a group or a shape; a compound path takes its outline from its sources, so put "
       "them there."},
      {"keyed zero round corners on a compound", [](GraphicDefinition& d) { At(d, "line").operators.roundCorners.SetKey(0, 0, {}); },
       "Outline operators belong on a group or a shape; a compound path takes its outline from its sources, so put "
       "them there."},
      {"trim mode",
       [](GraphicDefinition& d) {
         At(d, "star").operators.trim.enabled = true;
         At(d, "star").operators.trim.mode = static_cast<GraphicTrimMode>(2);
       },
       "A Graphic trim has an invalid mode."},
      {"repeater on a shape", [](GraphicDefinition& d) { At(d, "star").repeater.enabled = true; },
       "Only a Graphic group can repeat its contents."},
      {"repeater stacking",
       [](GraphicDefinition& d) {
         At(d, "layer").repeater.enabled = true;
         At(d, "layer").repeater.stacking = static_cast<GraphicRepeaterStacking>(-3);
       },
       "A Graphic repeater has an invalid stacking."},
      {"outline-only group", [](GraphicDefinition& d) { At(d, "layer").outlineOnly = true; },
       "Only a shape can be an outline for other paths to draw."},
      {"outline-only compound", [](GraphicDefinition& d) { At(d, "line").outlineOnly = true; },
       "Only a shape can be an outline for other paths to draw."},
      {"transform cycle",
       [](GraphicDefinition& d) { At(d, "star").transformParentId = "dot"; },
       "A Graphic transform hierarchy contains a cycle."},
      {"transform parent missing", [](GraphicDefinition& d) { At(d, "star").transformParentId = "ghost"; },
       "A Graphic transform parent is missing."},
      {"transform parent outside scope", [](GraphicDefinition& d) { At(d, "box").transformParentId = "star"; },
       "A Graphic transform parent is outside its containment scope."},
      {"media parameter not drawn",
       [](GraphicDefinition& d) { d.parameters.push_back(Parameter("second", GraphicParameterType::Media)); },
       "A Graphic media parameter has no video node to draw it."},
  });
}

TEST(GraphicDefinitionValidation, RateStageLabelAuthoringAndBindingSentences) {
  RunCases({
      {"rate", [](GraphicDefinition& d) { d.frameRate = {0, -1}; },
       "A Graphic frame rate is not a positive rate whose frame is a whole number of ticks."},
      {"stage NaN", [](GraphicDefinition& d) { d.stageColor.a = std::nanf(""); }, "A Graphic stage color is out of range."},
      {"label unnamed", [](GraphicDefinition& d) { d.labels[1].name.clear(); }, "A Graphic label is unnamed or repeated."},
      {"label before zero", [](GraphicDefinition& d) { d.labels[0].time = -1; },
       "A Graphic label is outside the definition's own length."},
      {"labels out of order", [](GraphicDefinition& d) { d.labels.push_back({L"back", 0}); },
       "Graphic labels are out of time order."},
      {"layer entry repeated", [](GraphicDefinition& d) { d.authoring.layers.push_back({"layer", 1, false}); },
       "A Graphic layer's authoring state names a missing or repeated node."},
      {"layer colour", [](GraphicDefinition& d) { d.authoring.layers[0].color = 10; }, "A Graphic layer color is not a swatch."},
      {"guide position", [](GraphicDefinition& d) { d.authoring.guides[0].position = -1'000'001; },
       "A Graphic ruler guide has an invalid position."},
      {"guide orientation", [](GraphicDefinition& d) { d.authoring.guides[0].orientation = static_cast<GraphicGuideOrientation>(2); },
       "A Graphic ruler guide has an invalid orientation."},
      {"grid spacing", [](GraphicDefinition& d) { d.authoring.grid.spacing = 0; }, "A Graphic grid has an invalid spacing."},
      {"grid major", [](GraphicDefinition& d) { d.authoring.grid.majorEvery = 1001; }, "A Graphic grid has an invalid spacing."},
      {"onion range", [](GraphicDefinition& d) { d.authoring.onion.framesAfter = -1; },
       "A Graphic onion skin has an invalid range."},
      {"onion anchor", [](GraphicDefinition& d) { d.authoring.onion.anchor = -1; },
       "A Graphic onion skin is anchored before zero."},
      {"match point on a shape", [](GraphicDefinition& d) { d.authoring.matchPoints[0].nodeId = "box"; },
       "A Graphic Match Point does not name a path."},
      {"match point times", [](GraphicDefinition& d) { d.authoring.matchPoints[0].toTime = 0; },
       "A Graphic Match Point is invalid."},
      {"guide link to a guide", [](GraphicDefinition& d) { d.authoring.guideLinks[0].targetNodeId = "guides"; },
       "A Graphic guide link does not join a guide to a node that renders."},
      {"binding missing node", [](GraphicDefinition& d) { d.bindings[0].nodeId = "ghost"; },
       "A Graphic binding references a missing item."},
      {"binding infinite scale", [](GraphicDefinition& d) { d.bindings[1].scale = kInf; },
       "A Graphic binding has a non-finite transform."},
      {"binding type", [](GraphicDefinition& d) { d.bindings[0].property = "opacity"; },
       "A Graphic binding type does not match its property."},
      {"binding skews video", [](GraphicDefinition& d) { d.bindings.push_back({"size", "frame", "skew.y"}); },
       "A Graphic binding cannot skew a video slot, because its picture is sampled rather than generated."},
      {"binding emphasis", [](GraphicDefinition& d) {
         d.bindings.push_back({"title", "headline", "text.emphasis"});
         At(d, "headline").text.program->groups[0].match.clear();
       },
       "A Graphic emphasis binding targets a text node whose unit program addresses no range by content."},
      {"binding scales text", [](GraphicDefinition& d) { d.bindings[0].offset = 1; },
       "Only numeric Graphic bindings may transform values."},
      {"miter-limit binding low",
       [](GraphicDefinition& d) {
         d.parameters[1].maximum = 1;
         d.parameters[1].defaultValue.number.constant = 1;
         d.bindings.push_back({"size", "star", "stroke.miter-limit", 4, 0.5});
       },
       "A Graphic miter-limit binding can produce a value below 1."},
      {"miter-limit binding at 1",
       [](GraphicDefinition& d) {
         d.parameters[1].maximum = 1;
         d.parameters[1].defaultValue.number.constant = 1;
         d.bindings.push_back({"size", "star", "stroke.miter-limit", 4, 1});
       },
       nullptr},
  });
}

TEST(GraphicDefinitionValidation, CapOnNodes) {
  RunCases({
      {"too many nodes",
       [](GraphicDefinition& d) {
         for (size_t i = d.nodes.size(); i <= kMaxGraphicNodes; ++i) {
           d.nodes.push_back(Node("", GraphicNodeKind::Group));
           d.nodes.back().id = "n" + std::to_string(i);
         }
       },
       "A Graphic definition has more nodes than a package can hold."},
      {"node count before any node",
       [](GraphicDefinition& d) {
         At(d, "box").name.clear();
         for (size_t i = d.nodes.size(); i <= kMaxGraphicNodes; ++i) {
           d.nodes.push_back(Node("", GraphicNodeKind::Group));
           d.nodes.back().id = "n" + std::to_string(i);
         }
       },
       "A Graphic definition has more nodes than a package can hold."},
  }, false);
}

TEST(GraphicDefinitionValidation, CapsOnPathSegmentsAndBindings) {
  RunCases({
      {"too many path segments",
       [](GraphicDefinition& d) { At(d, "line").path.contours[0].segments.resize(kMaxGraphicPathSegments); },
       "A Graphic definition has more path segments than a package can hold."},
      {"path segments at the limit",
       [](GraphicDefinition& d) { At(d, "line").path.contours[0].segments.resize(kMaxGraphicPathSegments - 1); },
       nullptr},
      {"too many bindings",
       [](GraphicDefinition& d) { d.bindings.resize(kMaxGraphicBindings + 1, d.bindings[0]); },
       "A Graphic definition has more bindings than a package can hold."},
  }, false);
}

TEST(GraphicDefinitionValidation, CapOnOutlinesGathered) {
  RunCases({
      {"compound paths gathering a big group many times",
       [](GraphicDefinition& d) {
         // 2000 shapes under one group and 60 compound paths naming it: each
         // node counts once per path, 120,000 in all.
         for (int i = 0; i < 2000; ++i) {
           d.nodes.push_back(Node("", GraphicNodeKind::Rectangle, "guides"));
           d.nodes.back().id = "s" + std::to_string(i);
         }
         for (int i = 0; i < 60; ++i) {
           d.nodes.push_back(Node("", GraphicNodeKind::Path));
           d.nodes.back().id = "c" + std::to_string(i);
           d.nodes.back().path.sources = {"guides", "guides", "s1"};
         }
       },
       "Graphic compound paths gather more outlines than a package can hold."},
      {"compound paths naming the same group twice count it once",
       [](GraphicDefinition& d) {
         for (int i = 0; i < 2000; ++i) {
           d.nodes.push_back(Node("", GraphicNodeKind::Rectangle, "guides"));
           d.nodes.back().id = "s" + std::to_string(i);
         }
         for (int i = 0; i < 40; ++i) {
           d.nodes.push_back(Node("", GraphicNodeKind::Path));
           d.nodes.back().id = "c" + std::to_string(i);
           d.nodes.back().path.sources = {"guides", "guides", "s1"};
         }
       },
       nullptr},
  }, false);
}

TEST(GraphicDefinitionValidation, FirstFailedCheckDecides) {
  // Two faults each: the one whose check runs first names the sentence.
  RunCases({
      {"timing before fonts",
       [](GraphicDefinition& d) {
         d.fonts[0].family.clear();
         d.introDuration = -1;
       },
       "A Graphic definition has invalid timing."},
      {"parameters before cues",
       [](GraphicDefinition& d) {
         d.sounds[0].gainDb = 99;
         d.parameters[4].choices.clear();
       },
       "A Graphic choice parameter has an invalid default."},
      {"node order beats sentence order",
       [](GraphicDefinition& d) {
         At(d, "box").name.clear();                    // step 2 of a later node
         At(d, "headline").text.fontAssetId.clear();  // step 4 of an earlier node
       },
       "A Graphic text node has no bundled font."},
      {"node walk before outline features",
       [](GraphicDefinition& d) {
         At(d, "layer").outlineOnly = true;
         At(d, "star").conditionParameterId = "photo";
       },
       "A Graphic node names a watched slot but always draws."},
      {"outline features before hierarchy",
       [](GraphicDefinition& d) {
         At(d, "star").transformParentId = "dot";
         At(d, "star").repeater.enabled = true;
       },
       "Only a Graphic group can repeat its contents."},
      {"hierarchy before media slots",
       [](GraphicDefinition& d) {
         d.parameters.push_back(Parameter("second", GraphicParameterType::Media));
         At(d, "star").transformParentId = "ghost";
       },
       "A Graphic transform parent is missing."},
      {"labels before authoring",
       [](GraphicDefinition& d) {
         d.authoring.grid.spacing = -1;
         d.labels[1].time = 5 * kS;
       },
       "A Graphic label is outside the definition's own length."},
      {"authoring before bindings",
       [](GraphicDefinition& d) {
         d.bindings[0].nodeId = "ghost";
         d.authoring.onion.framesBefore = 100'001;
       },
       "A Graphic onion skin has an invalid range."},
      {"settings range after the invalid-node check",
       [](GraphicDefinition& d) {
         At(d, "star").kind = static_cast<GraphicNodeKind>(12);
         At(d, "star").opacity.constant = kInf;
       },
       "A Graphic definition has an invalid node."},
      {"binding order: missing item before non-finite",
       [](GraphicDefinition& d) { d.bindings.insert(d.bindings.begin(), {"ghost", "box", "visible", kInf, 0}); },
       "A Graphic binding references a missing item."},
  });
}

TEST(GraphicInstanceValidation, Sentences) {
  const GraphicDefinition d = Base();
  struct InstanceCase {
    const char* what;
    std::function<void(GraphicInstance&)> edit;
    const char* sentence;
  };
  auto override = [](const char* id, GraphicParameterType type) {
    GraphicParameterOverride o;
    o.parameterId = id;
    o.value.type = type;
    return o;
  };
  const InstanceCase cases[] = {
      {"valid", [](GraphicInstance&) {}, nullptr},
      {"wrong definition", [](GraphicInstance& i) { i.definitionId = 8; },
       "A Graphic instance references the wrong definition."},
      {"sync offset", [](GraphicInstance& i) { i.syncOffset = -21'946'982'400'000'001LL; },
       "A Graphic instance has an invalid sync offset."},
      {"type mismatch", [&](GraphicInstance& i) { i.overrides = {override("size", GraphicParameterType::Text)}; },
       "A Graphic instance has an invalid parameter override."},
      {"media range without media",
       [&](GraphicInstance& i) {
         i.overrides = {override("photo", GraphicParameterType::Media)};
         i.overrides[0].value.sourceIn = 0;
       },
       "A Graphic instance has an invalid parameter override."},
      {"media range empty",
       [&](GraphicInstance& i) {
         i.overrides = {override("photo", GraphicParameterType::Media)};
         i.overrides[0].value.mediaId = 7;
         i.overrides[0].value.sourceIn = 100;
         i.overrides[0].value.sourceOut = 100;
       },
       "A Graphic instance has an invalid parameter override."},
      {"point out of range",
       [&](GraphicInstance& i) {
         i.overrides = {override("where", GraphicParameterType::Point)};
         i.overrides[0].value.x.constant = 2;
       },
       "A Graphic point override is outside its range."},
      {"choice out of range",
       [&](GraphicInstance& i) {
         i.overrides = {override("align", GraphicParameterType::Choice)};
         i.overrides[0].value.choice = -1;
       },
       "A Graphic instance has an invalid choice override."},
      {"number out of range",
       [&](GraphicInstance& i) {
         i.overrides = {override("size", GraphicParameterType::Number)};
         i.overrides[0].value.number.SetKey(0, 300, {});
       },
       "A Graphic number override is outside its range."},
      {"first override's faults before the second",
       [&](GraphicInstance& i) {
         i.overrides = {override("size", GraphicParameterType::Number), override("ghost", GraphicParameterType::Text)};
         i.overrides[0].value.number.constant = -1;
       },
       "A Graphic number override is outside its range."},
  };
  for (const InstanceCase& c : cases) {
    GraphicInstance instance;
    instance.definitionId = 9;
    c.edit(instance);
    std::string message = "untouched";
    EXPECT_EQ(ValidateGraphicInstance(d, instance, &message), c.sentence == nullptr) << c.what;
    EXPECT_EQ(message, c.sentence == nullptr ? "untouched" : c.sentence) << c.what;
  }
}

TEST(GraphicBindingValidation, PathsTypesAndKinds) {
  GraphicDefinition d = Base();
  d.parameters.push_back(Parameter("color", GraphicParameterType::Color));
  d.parameters.push_back(Parameter("on", GraphicParameterType::Toggle));
  struct BindingCase {
    const char* parameter;
    const char* node;
    const char* property;
    double scale, offset;
    const char* sentence;  // nullptr: valid
  };
  const char* mismatch = "A Graphic binding type does not match its property.";
  const BindingCase cases[] = {
      {"", "box", "opacity", 1, 0, "A Graphic binding references a missing item."},
      {"size", "", "nonsense", 1, 0, "A Graphic binding references a missing item."},
      {"size", "box", "opacity", 1, std::nan(""), "A Graphic binding has a non-finite transform."},
      {"size", "box", "Position.x", 1, 0, mismatch},
      {"size", "box", "position.x ", 1, 0, mismatch},
      {"size", "box", "shape.corner-radius", 3, 1, nullptr},
      {"align", "box", "text.size", 1, 0, nullptr},
      {"align", "box", "text.align", 1, 0, mismatch},
      {"align", "headline", "layout.vertical-align", 1, 0, nullptr},
      {"size", "frame", "skew.x", 1, 0,
       "A Graphic binding cannot skew a video slot, because its picture is sampled rather than generated."},
      {"size", "frame", "skew.axis", 1, 0, nullptr},
      {"title", "box", "text", 1, 0, mismatch},
      {"title", "headline", "text.emphasis", 1, 0, nullptr},
      {"color", "headline", "text.emphasis-color", 1, 0, nullptr},
      {"color", "box", "fill.color", 2, 0, "Only numeric Graphic bindings may transform values."},
      {"color", "box", "stroke.color", 1, 0, nullptr},
      {"color", "box", "text.emphasis-color", 1, 0, mismatch},
      {"where", "box", "anchor", 2, -10, nullptr},
      {"where", "box", "position.x", 1, 0, mismatch},
      {"on", "box", "visible", 1, 0, nullptr},
      {"on", "box", "text.typewriter", 1, 0, mismatch},
      {"on", "headline", "text.typewriter", 1, 0, nullptr},
      {"hit", "box", "visible", 1, 0, mismatch},
      {"photo", "frame", "opacity", 1, 0, mismatch},
  };
  for (const BindingCase& c : cases) {
    std::string message = "untouched";
    const GraphicParameterBinding binding{c.parameter, c.node, c.property, c.scale, c.offset};
    EXPECT_EQ(ValidateGraphicBinding(d, binding, &message), c.sentence == nullptr) << c.parameter << " " << c.property;
    EXPECT_EQ(message, c.sentence == nullptr ? "untouched" : c.sentence) << c.parameter << " " << c.property;
  }
  // Emphasis needs a program with a match on a text node.
  At(d, "headline").text.program.Reset();
  EXPECT_FALSE(ValidateGraphicBinding(d, {"title", "headline", "text.emphasis"}, nullptr));
}

TEST(GraphicBindingValidation, NumberPropertiesAddressTheirCurves) {
  GraphicNode node;
  const std::pair<const char*, zo::Curve*> table[] = {
      {"position.x", &node.transform.positionX},   {"position.y", &node.transform.positionY},
      {"scale.x", &node.transform.scaleX},         {"scale.y", &node.transform.scaleY},
      {"rotation", &node.transform.rotation},      {"skew.x", &node.transform.skewX},
      {"skew.y", &node.transform.skewY},           {"skew.axis", &node.transform.skewAxis},
      {"opacity", &node.opacity},                  {"stroke.width", &node.stroke.width},
      {"stroke.miter-limit", &node.stroke.miterLimit}, {"stroke.dash-offset", &node.stroke.dashOffset},
      {"text.size", &node.text.size},              {"text.tracking", &node.text.tracking},
      {"text.line-height", &node.text.lineHeight}, {"text.box-width", &node.text.boxWidth},
      {"text.box-height", &node.text.boxHeight},   {"text.margin", &node.text.margin},
      {"text.padding", &node.text.padding},        {"text.typewriter-duration", &node.text.typewriterDuration},
      {"shape.width", &node.shape.width},          {"shape.height", &node.shape.height},
      {"shape.corner-radius", &node.shape.cornerRadius},
  };
  for (const auto& [path, curve] : table) {
    EXPECT_TRUE(IsNumberProperty(path)) << path;
    EXPECT_EQ(NumberProperty(node, path), curve) << path;
  }
  for (const char* other : {"position", "anchor", "fill.color", "visible", "text", "", "text.align", "shape.widt"}) {
    EXPECT_FALSE(IsNumberProperty(other)) << other;
    EXPECT_EQ(NumberProperty(node, other), nullptr) << other;
  }
}

}  // namespace
}  // namespace rmt::project
