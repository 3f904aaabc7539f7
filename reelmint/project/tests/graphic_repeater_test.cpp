#include "reelmint/project/graphic_repeater.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "reelmint/project/graphic_node.h"

namespace rmt::project {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

zo::Curve C(double v) { return zo::Curve{v, {}}; }

GraphicNode Node(const std::string& id, const std::string& parent, GraphicNodeKind kind = GraphicNodeKind::Rectangle) {
  GraphicNode node;
  node.id = id;
  node.parentId = parent;
  node.kind = kind;
  return node;
}

GraphicNode Repeating(const std::string& id, double copies, const std::string& parent = "") {
  GraphicNode group = Node(id, parent, GraphicNodeKind::Group);
  group.repeater.enabled = true;
  group.repeater.copies = C(copies);
  return group;
}

std::vector<std::string> Ids(const std::vector<GraphicNode>& nodes) {
  std::vector<std::string> ids;
  for (const GraphicNode& node : nodes) ids.push_back(node.id);
  return ids;
}

const GraphicNode& ById(const std::vector<GraphicNode>& nodes, const std::string& id) {
  for (const GraphicNode& node : nodes) {
    if (node.id == id) return node;
  }
  ADD_FAILURE() << "no node " << id;
  return nodes.front();
}

struct Placement {
  double x, y, scaleX, scaleY, rotation, skew;
};

Placement PlacementOf(const GraphicNode& node) {
  const GraphicTransform& t = node.transform;
  EXPECT_TRUE(t.positionX.keys.empty());
  EXPECT_EQ(t.anchorX.constant, 0);
  EXPECT_EQ(t.skewY.constant, 0);
  EXPECT_EQ(t.skewAxis.constant, 0);
  return {t.positionX.constant, t.positionY.constant, t.scaleX.constant,
          t.scaleY.constant,    t.rotation.constant,  t.skewX.constant};
}

TEST(GraphicRepeaterTest, CopiesOfAGroupAndItsSubtree) {
  GraphicNode group = Repeating("g", 3);
  group.name = L"Ring";
  std::vector<GraphicNode> nodes = {Node("before", ""), group, Node("dot", "g"), Node("inner", "dot"),
                                    Node("after", "")};
  nodes[3].name = L"Inner";
  ASSERT_TRUE(ExpandGraphicRepeaters(nodes, 0, nullptr));

  // Original in front: copy 2 is drawn first, copy 0 last.
  EXPECT_EQ(Ids(nodes), (std::vector<std::string>{"before", "g", "g#2", "dot#2", "inner#2", "g#1", "dot#1",
                                                  "inner#1", "g#0", "dot#0", "inner#0", "after"}));
  EXPECT_FALSE(nodes[1].repeater.enabled);
  for (int k = 0; k < 3; ++k) {
    const std::string n = std::to_string(k);
    const GraphicNode& copyGroup = ById(nodes, "g#" + n);
    EXPECT_EQ(copyGroup.parentId, "g");
    EXPECT_EQ(copyGroup.kind, GraphicNodeKind::Group);
    EXPECT_EQ(copyGroup.name, L"Ring copy " + std::to_wstring(k + 1));
    EXPECT_FALSE(copyGroup.repeater.enabled);
    const Placement p = PlacementOf(copyGroup);
    EXPECT_NEAR(p.x, 100 * k, 1e-9);
    EXPECT_NEAR(p.y, 0, 1e-9);
    EXPECT_NEAR(p.scaleX, 100, 1e-9);
    EXPECT_NEAR(p.scaleY, 100, 1e-9);
    EXPECT_EQ(copyGroup.opacity, C(100));
    EXPECT_EQ(ById(nodes, "dot#" + n).parentId, "g#" + n);
    EXPECT_EQ(ById(nodes, "inner#" + n).parentId, "dot#" + n);
    EXPECT_EQ(ById(nodes, "inner#" + n).name, L"Inner");
  }

  // Expanded repeaters stay off: a second run changes nothing.
  const std::vector<GraphicNode> once = nodes;
  ASSERT_TRUE(ExpandGraphicRepeaters(nodes, 0, nullptr));
  EXPECT_EQ(nodes, once);

  std::vector<GraphicNode> none;
  EXPECT_TRUE(ExpandGraphicRepeaters(none, 0, nullptr));
}

TEST(GraphicRepeaterTest, CopyCounts) {
  struct Case {
    double copies;
    size_t expected;
  };
  const Case cases[] = {{0, 0}, {0.1, 1}, {-4, 0}, {2.2, 3}, {2000, 1000}, {kNaN, 0}, {kInf, 0}};
  for (const Case& c : cases) {
    std::vector<GraphicNode> nodes = {Repeating("g", c.copies), Node("dot", "g")};
    ASSERT_TRUE(ExpandGraphicRepeaters(nodes, 0, nullptr)) << c.copies;
    EXPECT_EQ(nodes.size(), 1 + 2 * c.expected) << c.copies;
  }

  // Shapes and text carry a repeater only as data.
  GraphicNode shape = Node("s", "");
  shape.repeater.enabled = true;
  GraphicNode text = Node("t", "", GraphicNodeKind::Text);
  text.repeater.enabled = true;
  std::vector<GraphicNode> nodes = {shape, text, Node("child", "s")};
  const std::vector<GraphicNode> before = nodes;
  ASSERT_TRUE(ExpandGraphicRepeaters(nodes, 0, nullptr));
  EXPECT_EQ(nodes, before);
}

TEST(GraphicRepeaterTest, CopyPlacements) {
  struct Case {
    const char* name;
    double offset, anchorX, positionX, scaleX, scaleY, rotation;
    int copy;
    Placement expected;
  };
  const Case cases[] = {
      {"turn", 0, 0, 0, 100, 100, 90, 1, {0, 0, 100, 100, 90, 0}},
      {"turn a wide step", 0, 0, 0, 200, 100, 90, 1, {0, 0, 100, 200, 90, 0}},
      {"skewed by the turn", 0, 0, 0, 200, 100, 45, 1, {0, 0, 158.113883, 126.491106, 26.565051, -36.869898}},
      {"about the anchor", 0, 50, 0, 100, 100, 30, 1, {6.698730, -25, 100, 100, 30, 0}},
      {"offset one step", 1, 0, 100, 100, 100, 0, 0, {100, 0, 100, 100, 0, 0}},
      {"offset one step later", 1, 0, 100, 100, 100, 0, 1, {200, 0, 100, 100, 0, 0}},
      {"half step of a half scale", 0.5, 0, 0, 50, 100, 0, 0, {0, 0, 75, 100, 0, 0}},
      {"negative half step", -0.5, 0, 0, 50, 100, 0, 0, {0, 0, 100 / 0.75, 100, 0, 0}},
      {"x collapsed", 0, 0, 0, 0, 100, 0, 1, {0, 0, 0, 100, 0, 0}},
      {"both collapsed", 0, 0, 0, 0, 0, 40, 1, {0, 0, 0, 0, 0, 0}},
      {"not finite", kNaN, kInf, kNaN, kNaN, kInf, kNaN, 1, {0, 0, 100, 100, 0, 0}},
  };
  for (const Case& c : cases) {
    GraphicNode group = Repeating("g", 3);
    group.repeater.offset = C(c.offset);
    group.repeater.anchorX = C(c.anchorX);
    group.repeater.positionX = C(c.positionX);
    group.repeater.scaleX = C(c.scaleX);
    group.repeater.scaleY = C(c.scaleY);
    group.repeater.rotation = C(c.rotation);
    std::vector<GraphicNode> nodes = {group};
    ASSERT_TRUE(ExpandGraphicRepeaters(nodes, 0, nullptr)) << c.name;
    const Placement p = PlacementOf(ById(nodes, "g#" + std::to_string(c.copy)));
    EXPECT_NEAR(p.x, c.expected.x, 1e-5) << c.name;
    EXPECT_NEAR(p.y, c.expected.y, 1e-5) << c.name;
    EXPECT_NEAR(p.scaleX, c.expected.scaleX, 1e-5) << c.name;
    EXPECT_NEAR(p.scaleY, c.expected.scaleY, 1e-5) << c.name;
    EXPECT_NEAR(p.rotation, c.expected.rotation, 1e-5) << c.name;
    EXPECT_NEAR(p.skew, c.expected.skew, 1e-5) << c.name;
  }
}

TEST(GraphicRepeaterTest, OpacityFollowsDrawingOrder) {
  for (GraphicRepeaterStacking stacking :
       {GraphicRepeaterStacking::OriginalInFront, GraphicRepeaterStacking::OriginalBehind}) {
    GraphicNode group = Repeating("g", 5);
    group.repeater.startOpacity = C(100);
    group.repeater.endOpacity = C(0);
    group.repeater.stacking = stacking;
    std::vector<GraphicNode> nodes = {group};
    ASSERT_TRUE(ExpandGraphicRepeaters(nodes, 0, nullptr));
    ASSERT_EQ(nodes.size(), 6u);
    const bool inFront = stacking == GraphicRepeaterStacking::OriginalInFront;
    for (int t = 0; t < 5; ++t) {
      const GraphicNode& copyGroup = nodes[1 + t];
      EXPECT_EQ(copyGroup.id, "g#" + std::to_string(inFront ? 4 - t : t));
      EXPECT_DOUBLE_EQ(copyGroup.opacity.constant, 25.0 * t);  // the back-most first
    }
  }
  // One copy takes the start opacity; values are held to 0..100.
  GraphicNode group = Repeating("g", 2);
  group.repeater.startOpacity = C(150);
  group.repeater.endOpacity = C(-20);
  std::vector<GraphicNode> nodes = {group};
  ASSERT_TRUE(ExpandGraphicRepeaters(nodes, 0, nullptr));
  EXPECT_EQ(nodes[1].opacity.constant, 0);
  EXPECT_EQ(nodes[2].opacity.constant, 100);
}

TEST(GraphicRepeaterTest, ReferencesInsideTheSubtreeFollowTheCopy) {
  GraphicNode followsGroup = Node("a", "g");
  followsGroup.transformParentId = "g";
  GraphicNode followsSibling = Node("b", "g");
  followsSibling.transformParentId = "a";
  GraphicNode followsOutside = Node("c", "g");
  followsOutside.transformParentId = "out";
  GraphicNode compound = Node("p", "g", GraphicNodeKind::Path);
  compound.path.sources = {"a", "out", "g"};
  std::vector<GraphicNode> nodes = {Node("out", ""), Repeating("g", 2), followsGroup, followsSibling,
                                    followsOutside, compound};
  ASSERT_TRUE(ExpandGraphicRepeaters(nodes, 0, nullptr));
  for (const char* k : {"0", "1"}) {
    const std::string n = k;
    EXPECT_EQ(ById(nodes, "a#" + n).transformParentId, "g");
    EXPECT_EQ(ById(nodes, "b#" + n).transformParentId, "a#" + n);
    EXPECT_EQ(ById(nodes, "c#" + n).transformParentId, "out");
    EXPECT_EQ(ById(nodes, "p#" + n).path.sources, (std::vector<std::string>{"a#" + n, "out", "g"}));
  }
}

TEST(GraphicRepeaterTest, NestedRepeatersMultiply) {
  GraphicNode outer = Repeating("ring", 2);
  outer.name = L"Ring";
  GraphicNode inner = Repeating("dots", 3, "ring");
  inner.name = L"Dots";
  std::vector<GraphicNode> nodes = {outer, inner, Node("dot", "dots")};
  ASSERT_TRUE(ExpandGraphicRepeaters(nodes, 0, nullptr));
  // ring, then per outer copy: its copy group, the inner group and 3 × 2.
  EXPECT_EQ(nodes.size(), 1u + 2 * (1 + 1 + 3 * 2));
  const GraphicNode& dot = ById(nodes, "dot#1#0");
  EXPECT_EQ(dot.parentId, "dots#1#0");
  const GraphicNode& innerCopy = ById(nodes, "dots#1#0");
  EXPECT_EQ(innerCopy.name, L"Dots copy 1");
  EXPECT_EQ(innerCopy.parentId, "dots#1");
  EXPECT_EQ(ById(nodes, "dots#1").parentId, "ring#1");
  for (const GraphicNode& node : nodes) EXPECT_FALSE(node.repeater.enabled) << node.id;
}

TEST(GraphicRepeaterTest, NodeLimit) {
  auto groupWith = [](int below) {
    std::vector<GraphicNode> nodes = {Repeating("g", 1000)};
    for (int i = 0; i < below; ++i) nodes.push_back(Node("n" + std::to_string(i), "g"));
    return nodes;
  };
  std::vector<GraphicNode> fits = groupWith(48);  // 1 + 1000 × 49
  std::string error = "untouched";
  ASSERT_TRUE(ExpandGraphicRepeaters(fits, 0, &error));
  EXPECT_EQ(fits.size(), 49'001u);
  EXPECT_EQ(error, "untouched");

  // 1 + 1000 × 50 is one too many. Earlier expansions stay; the failing
  // group is switched off and emptied.
  std::vector<GraphicNode> tooMany = {Repeating("s", 2), Node("s1", "s")};
  for (GraphicNode& node : groupWith(49)) tooMany.push_back(std::move(node));
  tooMany.push_back(Node("tail", ""));
  EXPECT_FALSE(ExpandGraphicRepeaters(tooMany, 0, &error));
  EXPECT_EQ(error,
            "A Graphic repeater would draw more copies than one frame can hold. Reduce its copy count or the "
            "shapes it repeats.");
  EXPECT_EQ(Ids(tooMany), (std::vector<std::string>{"s", "s#1", "s1#1", "s#0", "s1#0", "g", "tail"}));
  EXPECT_FALSE(ById(tooMany, "g").repeater.enabled);

  std::vector<GraphicNode> quiet = groupWith(49);
  EXPECT_FALSE(ExpandGraphicRepeaters(quiet, 0, nullptr));
}

}  // namespace
}  // namespace rmt::project
