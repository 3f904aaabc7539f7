#include "reelmint/project/graphic_resolution.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace rmt::project {
namespace {

constexpr long long kS = 254'016'000'000LL;

GraphicParameterDefinition Parameter(const char* id, GraphicParameterType type, double minimum = 0,
                                     double maximum = 1) {
  GraphicParameterDefinition p;
  p.id = id;
  p.label = L"Label";
  p.type = type;
  p.defaultValue.type = type;
  p.minimum = minimum;
  p.maximum = maximum;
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

zo::Curve Ramp(double from, double to) {  // from at 0 s to `to` at 10 s
  zo::Curve c;
  c.SetKey(0, from, zo::Interpolation::Linear);
  c.SetKey(10 * kS, to, zo::Interpolation::Linear);
  return c;
}

zo::Curve Constant(double v) { return zo::Curve{v, {}}; }

GraphicInstance PlacedOn(uint64_t definitionId) {
  GraphicInstance instance;
  instance.definitionId = definitionId;
  return instance;
}

// A text node with an emphasis program, a rectangle and a group, and one
// parameter of every bindable type. Bindings are added by each test.
GraphicDefinition Base() {
  GraphicDefinition d;
  d.id = 3;
  d.presetId = "p";
  d.sourceHash = std::string(64, 'f');
  d.name = L"Graphic";
  d.defaultDuration = 20 * kS;
  d.fonts.push_back({"inter", L"Inter", "bundled://fonts/inter.ttf", std::string(64, 'c'), "OFL", "(c)", "u", {"Latn"}});
  GraphicParameterDefinition number = Parameter("number", GraphicParameterType::Number, -1000, 1000);
  number.defaultValue.number = Ramp(0, 100);
  GraphicParameterDefinition choice = Parameter("choice", GraphicParameterType::Choice);
  choice.choices = {L"a", L"b", L"c", L"d", L"e", L"f", L"g", L"h"};
  choice.defaultValue.choice = 7;
  GraphicParameterDefinition point = Parameter("point", GraphicParameterType::Point, -100, 100);
  point.defaultValue.x = Ramp(0, 10);
  point.defaultValue.y = Constant(-4);
  GraphicParameterDefinition color = Parameter("color", GraphicParameterType::Color);
  color.defaultValue.color.red = Constant(1.4);
  color.defaultValue.color.green = Ramp(0, 1);
  color.defaultValue.color.blue = Constant(-0.5);
  color.defaultValue.color.alpha = Constant(0.5);
  GraphicParameterDefinition toggle = Parameter("toggle", GraphicParameterType::Toggle);
  toggle.defaultValue.toggle = true;
  GraphicParameterDefinition text = Parameter("text", GraphicParameterType::Text);
  text.defaultValue.text = L"\u3000 Bold \t";
  d.parameters = {number, choice, point, color, toggle, text};
  GraphicNode headline = Node("headline", GraphicNodeKind::Text);
  headline.text.fontAssetId = "inter";
  headline.text.text = L"Make it bold";
  TitleUnitProgram program;
  program.groups.resize(2);
  program.groups[0].match = L"word";
  program.groups[0].colorEnabled = true;
  program.groups[0].opacity = 0.5;
  program.groups[0].segments.resize(1);
  program.groups[1].spans = {{0, 4}};  // addresses by range, not by content
  headline.text.program = TitleUnitProgramBox(program);
  GraphicNode box = Node("box", GraphicNodeKind::Rectangle);
  box.transform.positionX = Ramp(0, 50);
  GraphicNode group = Node("group", GraphicNodeKind::Group);
  d.nodes = {headline, box, group};
  return d;
}

const GraphicNode& Find(const std::vector<GraphicNode>& nodes, const std::string& id) {
  for (const GraphicNode& n : nodes) {
    if (n.id == id) return n;
  }
  ADD_FAILURE() << "no node " << id;
  return nodes.front();
}

GraphicNode& Edit(GraphicDefinition& d, const std::string& id) {
  for (GraphicNode& n : d.nodes) {
    if (n.id == id) return n;
  }
  ADD_FAILURE() << "no node " << id;
  return d.nodes.front();
}

// One binding resolved at 5 s; the target must come out as the definition's
// node with exactly the listed changes.
struct GoldenCase {
  const char* what;
  GraphicParameterBinding binding;
  std::function<void(GraphicNode&)> expect;  // applied to the definition's node
};

TEST(GraphicResolution, EachBindingGivesItsGoldenNode) {
  const long long s = 5 * kS;
  const GoldenCase cases[] = {
      {"number to position.x", {"number", "box", "position.x", 2, 1},
       [](GraphicNode& n) { n.transform.positionX = Constant(50 * 2 + 1); }},
      {"number to text.box-width", {"number", "box", "text.box-width", 1, 0},
       [](GraphicNode& n) { n.text.boxWidth = Constant(50); }},
      {"choice to text.align", {"choice", "headline", "text.align", 1, 0},
       [](GraphicNode& n) { n.text.align = TextAlign::Justify; }},
      {"choice to layout.align", {"choice", "headline", "layout.align", 1, 0},
       [](GraphicNode& n) { n.text.boxAlign = TextAlign::Center; }},
      {"choice to text.vertical-align", {"choice", "headline", "text.vertical-align", 1, 0},
       [](GraphicNode& n) { n.text.verticalAlign = TextVerticalAlign::Bottom; }},
      {"choice to layout.vertical-align", {"choice", "headline", "layout.vertical-align", 1, 0},
       [](GraphicNode& n) { n.text.boxVerticalAlign = TextVerticalAlign::Bottom; }},
      {"choice to opacity", {"choice", "box", "opacity", 10, 5}, [](GraphicNode& n) { n.opacity = Constant(75); }},
      {"point to position", {"point", "box", "position", 2, -10},
       [](GraphicNode& n) {
         n.transform.positionX = Constant(0);
         n.transform.positionY = Constant(-18);
       }},
      {"point to anchor", {"point", "group", "anchor", 1, 0},
       [](GraphicNode& n) {
         n.transform.anchorX = Constant(5);
         n.transform.anchorY = Constant(-4);
       }},
      {"color to fill.color", {"color", "box", "fill.color", 1, 0},
       [](GraphicNode& n) { n.fill.color = {Constant(1), Constant(0.5), Constant(0), Constant(0.5)}; }},
      {"color to stroke.color", {"color", "group", "stroke.color", 1, 0},
       [](GraphicNode& n) { n.stroke.paint.color = {Constant(1), Constant(0.5), Constant(0), Constant(0.5)}; }},
      {"color to text.emphasis-color", {"color", "headline", "text.emphasis-color", 1, 0},
       [](GraphicNode& n) { n.text.program->groups[0].color = {1, 0.5f, 0, 0.5f}; }},
      {"toggle to visible", {"toggle", "box", "visible", 1, 0}, [](GraphicNode&) {}},
      {"toggle to text.typewriter", {"toggle", "headline", "text.typewriter", 1, 0},
       [](GraphicNode& n) { n.text.typewriter = true; }},  // 5 s is past the 1.6 s reveal
      {"text to text", {"text", "headline", "text", 1, 0}, [](GraphicNode& n) { n.text.text = L"\u3000 Bold \t"; }},
      {"text to text.emphasis", {"text", "headline", "text.emphasis", 1, 0},
       [](GraphicNode& n) { n.text.program->groups[0].match = L"Bold"; }},
  };
  for (const GoldenCase& c : cases) {
    GraphicDefinition d = Base();
    if (c.binding.property == "visible") Edit(d, "box").visible = false;
    d.bindings = {c.binding};
    const GraphicDefinition before = d;
    std::vector<GraphicNode> out;
    std::string error;
    ASSERT_TRUE(ResolveGraphicNodes(d, PlacedOn(3), s, &out, &error)) << c.what << ": " << error;
    EXPECT_EQ(d, before) << c.what;
    GraphicNode expected = Edit(d, c.binding.nodeId);
    if (c.binding.property == "visible") expected.visible = true;
    c.expect(expected);
    EXPECT_EQ(Find(out, c.binding.nodeId), expected) << c.what;
  }
}

TEST(GraphicResolution, TraceOverridesAndOrder) {
  GraphicDefinition d = Base();
  d.bindings = {{"number", "box", "opacity", 1, 0},
                {"number", "box", "opacity", 0.5, 0},  // the later binding wins
                {"choice", "headline", "text.align", 1, 0},
                {"color", "box", "fill.color", 1, 0},
                {"text", "headline", "text.emphasis", 1, 0}};
  GraphicInstance instance = PlacedOn(3);
  GraphicParameterValue number;
  number.type = GraphicParameterType::Number;
  number.number = Constant(40);
  instance.overrides.push_back({"number", number});
  std::vector<GraphicNode> out;
  std::vector<GraphicBindingTraceEntry> trace(3);  // emptied first
  ASSERT_TRUE(ResolveGraphicNodes(d, instance, 0, &out, nullptr, &trace));
  EXPECT_EQ(Find(out, "box").opacity, Constant(20));
  ASSERT_EQ(trace.size(), 5u);
  EXPECT_EQ(trace[0].source, "override");
  EXPECT_EQ(trace[1].value.number, Constant(20));
  EXPECT_EQ(trace[2].source, "default");
  EXPECT_EQ(trace[2].value, d.parameters[1].defaultValue);  // a choice on an alignment is traced unchanged
  EXPECT_EQ(trace[3].value.color.red, Constant(1));
  EXPECT_EQ(trace[3].value.color.green, Constant(0));
  EXPECT_EQ(trace[3].note, "");
  EXPECT_EQ(trace[4].property, "text.emphasis");
  EXPECT_EQ(trace[4].note, "emphasis matched");  // "bold" in "Make it bold", case folded
}

TEST(GraphicResolution, EmphasisTexts) {
  struct EmphasisCase {
    const wchar_t* text;
    const wchar_t* match;  // the first group's match afterwards
    const char* note;
    bool reset;
  };
  const EmphasisCase cases[] = {
      {L"  IT ", L"IT", "emphasis matched", false},
      {L"absent", L"absent", "emphasis did not match", false},
      {L"\u2003\n", L"", "emphasis did not match", true},
      {L"make it", L"make it", "emphasis did not match", false},  // inner spaces never match a word
  };
  for (const EmphasisCase& c : cases) {
    GraphicDefinition d = Base();
    d.parameters[5].defaultValue.text = c.text;
    d.bindings = {{"text", "headline", "text.emphasis", 1, 0}};
    std::vector<GraphicNode> out;
    std::vector<GraphicBindingTraceEntry> trace;
    ASSERT_TRUE(ResolveGraphicNodes(d, PlacedOn(3), 0, &out, nullptr, &trace));
    const TitleUnitProgram& program = *Find(out, "headline").text.program;
    EXPECT_EQ(program.groups[0].match, c.match) << c.note;
    EXPECT_EQ(trace.at(0).note, c.note) << c.match;
    EXPECT_EQ(program.groups[0].segments.empty(), c.reset) << c.match;
    EXPECT_EQ(program.groups[0].opacity, c.reset ? 1 : 0.5) << c.match;
    EXPECT_EQ(program.groups[1], Find(d.nodes, "headline").text.program->groups[1]);  // no match: left alone
  }
}

TEST(GraphicResolution, VisibilityWindowsAndGuides) {
  GraphicDefinition d = Base();
  Edit(d, "box").visibleUntil = 2 * kS;
  Edit(d, "group").visibleFrom = 2 * kS;
  Edit(d, "group").visible = false;
  d.parameters[4].defaultValue.toggle = true;
  d.bindings = {{"toggle", "box", "visible", 1, 0}, {"toggle", "group", "visible", 1, 0}};
  GraphicNode guide = Node("guide", GraphicNodeKind::Group);
  guide.role = GraphicNodeRole::GuideLayer;
  d.nodes.push_back(guide);
  d.nodes.push_back(Node("inside", GraphicNodeKind::Ellipse, "guide"));
  std::vector<GraphicNode> out;
  ASSERT_TRUE(ResolveGraphicNodes(d, PlacedOn(3), 2 * kS, &out, nullptr));
  EXPECT_FALSE(Find(out, "box").visible);    // until is exclusive, whatever the binding says
  EXPECT_TRUE(Find(out, "group").visible);   // from is inclusive; the binding showed it
  EXPECT_FALSE(Find(out, "guide").visible);
  EXPECT_FALSE(Find(out, "inside").visible);
  ASSERT_TRUE(ResolveGraphicNodes(d, PlacedOn(3), 2 * kS - 1, &out, nullptr));
  EXPECT_TRUE(Find(out, "box").visible);
  EXPECT_FALSE(Find(out, "group").visible);
}

TEST(GraphicResolution, TypewriterAndSuffix) {
  struct TypeCase {
    double seconds;
    long long time;
    const wchar_t* expected;
  };
  const TypeCase cases[] = {
      {1.6, 0, L"!"},
      {1.6, 2 * kS, L"abcd!"},
      {2, kS, L"ab!"},
      {0, kS / 40, L"ab!"},        // held at 0.05 s
      {-3, kS / 40, L"ab!"},
      {1000, 30 * kS, L"ab!"},     // held at 60 s
  };
  for (const TypeCase& c : cases) {
    GraphicDefinition d = Base();
    d.defaultDuration = 100 * kS;
    GraphicNode& text = Edit(d, "headline");
    text.text.text = L"abcd";
    text.text.suffix = L"!";
    text.text.typewriter = true;
    text.text.typewriterDuration = Constant(c.seconds);
    std::vector<GraphicNode> out;
    ASSERT_TRUE(ResolveGraphicNodes(d, PlacedOn(3), c.time, &out, nullptr));
    EXPECT_EQ(Find(out, "headline").text.text, c.expected) << c.seconds << " " << c.time;
  }
}

TEST(GraphicResolution, LayoutBoxAndTextSizeFit) {
  GraphicDefinition d = Base();
  GraphicNode& text = Edit(d, "headline");
  text.text.layoutBox = true;
  text.text.margin = Constant(2000);
  text.text.boxAlign = TextAlign::Left;
  text.text.boxVerticalAlign = TextVerticalAlign::Bottom;
  std::vector<GraphicNode> out;
  ASSERT_TRUE(ResolveGraphicNodes(d, PlacedOn(3), 0, &out, nullptr));
  const GraphicTextNode& boxed = Find(out, "headline").text;
  EXPECT_EQ(boxed.boxWidth, Constant(1));
  EXPECT_EQ(boxed.boxHeight, Constant(1));
  EXPECT_EQ(Find(out, "headline").transform.positionX, Constant(2000.5));
  EXPECT_EQ(Find(out, "headline").transform.positionY, Constant(1080 - 2000 - 0.5));

  text.text.margin = Constant(60);
  text.text.padding = Constant(10);
  text.text.boxWidth = Constant(400);
  text.text.boxAlign = TextAlign::Right;
  ASSERT_TRUE(ResolveGraphicNodes(d, PlacedOn(3), 0, &out, nullptr));
  EXPECT_EQ(Find(out, "headline").transform.positionX, Constant(1920 - 60 - 200));
  EXPECT_EQ(Find(out, "headline").text.boxWidth, Constant(380));
  EXPECT_EQ(Find(out, "headline").text.boxHeight, Constant(1080 - 120 - 20));

  // Text-size fit: 96 at tick 0 bound to 48 with an 800 by 200 box.
  GraphicDefinition fit = Base();
  GraphicNode& sized = Edit(fit, "headline");
  sized.text.boxWidth = Constant(800);
  sized.text.boxHeight = Constant(200);
  sized.text.lineHeight = Constant(1.25);
  sized.text.text = L"one\ntwo";
  fit.parameters[0].defaultValue.number = Constant(48);
  fit.bindings = {{"number", "headline", "text.size", 1, 0}};
  ASSERT_TRUE(ResolveGraphicNodes(fit, PlacedOn(3), 0, &out, nullptr));
  EXPECT_EQ(Find(out, "headline").text.boxWidth, Constant(400));
  EXPECT_EQ(Find(out, "headline").text.boxHeight, Constant(120));  // 48 × 1.25 × 2 beats 100
  fit.bindings.push_back({"number", "headline", "text.box-width", 1, 0});
  ASSERT_TRUE(ResolveGraphicNodes(fit, PlacedOn(3), 0, &out, nullptr));
  EXPECT_EQ(Find(out, "headline").text.boxWidth, Constant(48));  // bound, so not fitted
}

TEST(GraphicResolution, RefusalsAndTheDefinitionsOwnList) {
  GraphicDefinition d = Base();
  std::string error;
  EXPECT_FALSE(ResolveGraphicNodes(d, PlacedOn(3), 0, nullptr, &error));
  EXPECT_EQ(error, "A Graphic render has no node destination.");
  const GraphicDefinition before = d;
  EXPECT_FALSE(ResolveGraphicNodes(d, PlacedOn(3), 0, &d.nodes, &error));
  EXPECT_EQ(error, "A Graphic render needs a node list of its own.");
  EXPECT_EQ(d, before);

  std::vector<GraphicNode> out = {Node("kept", GraphicNodeKind::Group)};
  EXPECT_FALSE(ResolveGraphicNodes(d, PlacedOn(4), 0, &out, &error));
  EXPECT_EQ(error, "A Graphic instance references the wrong definition.");
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0].id, "kept");

  // A number bound through a large scale overflows rather than reaching the canvas.
  GraphicDefinition huge = Base();
  huge.parameters[0].maximum = 1e308;
  huge.parameters[0].defaultValue.number = Constant(1e308);
  huge.bindings = {{"number", "box", "scale.x", 10, 0}};
  EXPECT_FALSE(ResolveGraphicNodes(huge, PlacedOn(3), 0, &out, &error));
  EXPECT_EQ(error, "A Graphic binding produces a value too large to draw.");

  // Scales that overflow only when composed down the chain.
  GraphicDefinition deep = Base();
  Edit(deep, "group").transform.scaleX = Constant(1e200);
  GraphicNode child = Node("child", GraphicNodeKind::Rectangle, "group");
  child.transform.scaleX = Constant(1e200);
  deep.nodes.push_back(child);
  EXPECT_FALSE(ResolveGraphicNodes(deep, PlacedOn(3), 0, &out, &error));
  EXPECT_EQ(error, "A Graphic node's placement is too large to draw.");
  EXPECT_EQ(out.size(), deep.nodes.size());  // the nodes as far as resolved
}

TEST(GraphicResolution, SampleTimeRepeatersAndOutlines) {
  GraphicDefinition d = Base();
  d.frameRate = {1, 1};
  d.frameQuantize = true;
  d.bindings = {{"number", "box", "position.x", 1, 0}};
  GraphicNode ring = Node("ring", GraphicNodeKind::Group);
  ring.repeater.enabled = true;
  ring.repeater.copies = Constant(2);
  d.nodes.push_back(ring);
  d.nodes.push_back(Node("dot", GraphicNodeKind::Ellipse, "ring"));
  d.nodes.push_back(Node("star", GraphicNodeKind::Polystar));
  std::vector<GraphicNode> out;
  std::string error;
  ASSERT_TRUE(ResolveGraphicNodes(d, PlacedOn(3), 5 * kS + kS / 2, &out, &error)) << error;
  EXPECT_EQ(Find(out, "box").transform.positionX, Constant(50));  // sampled at the frame start, 5 s
  EXPECT_EQ(out.size(), d.nodes.size() - 1 + 2 * 2);             // two copy groups, each with its dot
  for (const GraphicNode& node : out) {
    EXPECT_FALSE(node.kind == GraphicNodeKind::Polystar && node.visible) << node.id;
    EXPECT_FALSE(node.repeater.enabled) << node.id;
  }
}

TEST(GraphicResolution, NodeName) {
  GraphicDefinition d = Base();
  Edit(d, "group").name.clear();
  EXPECT_EQ(NodeName(d, "box"), L"Node");
  EXPECT_EQ(NodeName(d, "group"), L"group");
  EXPECT_EQ(NodeName(d, "nobody"), L"nobody");
}

}  // namespace
}  // namespace rmt::project
