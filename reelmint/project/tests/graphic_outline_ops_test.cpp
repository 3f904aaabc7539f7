#include "reelmint/project/graphic_outline_ops.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "reelmint/project/graphic_node.h"
#include "reelmint/project/graphic_outline_measure.h"
#include "reelmint/project/graphic_transform.h"

namespace rmt::project {
namespace {

zo::Curve C(double v) { return zo::Curve{v, {}}; }

GraphicNode Node(const std::string& id, GraphicNodeKind kind, const std::string& parent = "") {
  GraphicNode node;
  node.id = id;
  node.kind = kind;
  node.parentId = parent;
  return node;
}

GraphicNode Rect(const std::string& id, double w, double h, const std::string& parent = "") {
  GraphicNode node = Node(id, GraphicNodeKind::Rectangle, parent);
  node.shape.width = C(w);
  node.shape.height = C(h);
  return node;
}

GraphicNode At(GraphicNode node, double x, double y) {
  node.transform.positionX = C(x);
  node.transform.positionY = C(y);
  return node;
}

GraphicNode Compound(const std::string& id, std::vector<std::string> sources) {
  GraphicNode node = Node(id, GraphicNodeKind::Path);
  node.path.sources = std::move(sources);
  return node;
}

Outline Translated(Outline outline, double x, double y) {
  TransformOutline(outline, GraphicAffine{1, 0, 0, 1, x, y});
  return outline;
}

Outline Concat(std::initializer_list<Outline> parts) {
  Outline all;
  for (const Outline& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

void Resolve(std::vector<GraphicNode>& nodes) {
  std::string error = "untouched";
  EXPECT_TRUE(ResolveGraphicOutlines(nodes, 0, &error));
  EXPECT_EQ(error, "untouched");
}

void ExpectOutlineNear(const Outline& actual, const Outline& expected) {
  ASSERT_EQ(actual.size(), expected.size());
  for (size_t c = 0; c < actual.size(); ++c) {
    ASSERT_EQ(actual[c].vertices.size(), expected[c].vertices.size()) << "contour " << c;
    EXPECT_EQ(actual[c].closed, expected[c].closed);
    for (size_t v = 0; v < actual[c].vertices.size(); ++v) {
      const OutlineVertex& a = actual[c].vertices[v];
      const OutlineVertex& e = expected[c].vertices[v];
      for (auto [p, q] : {std::pair{a.point, e.point}, {a.in, e.in}, {a.out, e.out}}) {
        EXPECT_NEAR(p.x, q.x, 1e-9) << "contour " << c << " vertex " << v;
        EXPECT_NEAR(p.y, q.y, 1e-9) << "contour " << c << " vertex " << v;
      }
    }
  }
}

TEST(GraphicOutlineOpsTest, ListsWithoutOperatorsStayUntouched) {
  GraphicNode keyed = Rect("r", 10, 20);
  keyed.shape.width.SetKey(0, 10, zo::Interpolation::Linear);
  keyed.shape.width.SetKey(100, 50, zo::Interpolation::Linear);
  GraphicNode plainRadius = Node("e", GraphicNodeKind::Ellipse);
  plainRadius.operators.roundCorners = C(0);
  std::vector<GraphicNode> nodes = {keyed, plainRadius, Node("g", GraphicNodeKind::Group)};
  const std::vector<GraphicNode> before = nodes;
  Resolve(nodes);
  EXPECT_EQ(nodes, before);
}

TEST(GraphicOutlineOpsTest, PolystarsAndRoundedShapesBecomePaths) {
  GraphicNode star = Node("star", GraphicNodeKind::Polystar);
  star.polystar.outerRadius = C(-30);
  GraphicNode rounded = Rect("rounded", 40, 20);
  rounded.operators.roundCorners = C(12);
  GraphicNode sharp = Rect("sharp", 40, 20);
  sharp.operators.roundCorners = C(0);
  GraphicNode bad = Node("bad", GraphicNodeKind::Polystar);
  bad.polystar.outerRadius = C(std::numeric_limits<double>::infinity());
  std::vector<GraphicNode> nodes = {star, rounded, sharp, bad};
  Resolve(nodes);

  EXPECT_EQ(nodes[0].kind, GraphicNodeKind::Path);
  EXPECT_TRUE(nodes[0].path.nonzeroFill);
  EXPECT_EQ(nodes[0].shape.width, C(60));
  EXPECT_EQ(nodes[0].shape.height, C(60));
  EXPECT_EQ(PathOutline(nodes[0].path, 0), PolystarOutline(GraphicPolystarType::Star, 5, -30, 25, 0, 0, false));
  EXPECT_TRUE(nodes[0].visible);

  EXPECT_EQ(nodes[1].kind, GraphicNodeKind::Path);
  EXPECT_TRUE(nodes[1].path.nonzeroFill);
  EXPECT_EQ(nodes[1].shape.width, C(40));
  EXPECT_EQ(nodes[1].shape.height, C(20));
  EXPECT_EQ(PathOutline(nodes[1].path, 0), RoundOutlineCorners(RectangleOutline(40, 20, 0, false), 12));

  EXPECT_EQ(nodes[2], sharp);

  // A polystar whose outer radius is not finite gets an empty box.
  EXPECT_EQ(nodes[3].kind, GraphicNodeKind::Path);
  EXPECT_EQ(nodes[3].shape.width, C(0));
}

TEST(GraphicOutlineOpsTest, TrimmedPathWithNothingLeftIsHidden) {
  GraphicNode path = Node("p", GraphicNodeKind::Path);
  GraphicPathContour contour;
  contour.startX = C(0);
  GraphicPathSegment segment;
  segment.control1X = C(0);
  segment.control2X = C(100);
  segment.endX = C(100);
  contour.segments = {segment};
  path.path.contours = {contour};
  path.operators.trim.enabled = true;
  path.operators.trim.start = C(30);
  path.operators.trim.end = C(30);
  std::vector<GraphicNode> nodes = {path};
  Resolve(nodes);
  EXPECT_EQ(nodes[0].kind, GraphicNodeKind::Path);
  EXPECT_FALSE(nodes[0].path.nonzeroFill);  // it was a path already
  EXPECT_TRUE(nodes[0].path.contours.empty());
  EXPECT_FALSE(nodes[0].visible);
}

TEST(GraphicOutlineOpsTest, GroupTrimRunsFromTheFrontMostShape) {
  auto list = [](GraphicTrimMode mode) {
    GraphicNode group = Node("g", GraphicNodeKind::Group);
    group.operators.trim.enabled = true;
    group.operators.trim.end = C(100.0 / 3);
    group.operators.trim.mode = mode;
    GraphicNode hidden = Rect("hidden", 10, 10, "g");
    hidden.visible = false;
    return std::vector<GraphicNode>{group, Rect("a", 10, 10, "g"), Rect("b", 10, 10, "g"),
                                    Rect("c", 10, 10, "g"), hidden};
  };
  // Sequential: the run begins with c, the last in the list, and covers it.
  std::vector<GraphicNode> sequential = list(GraphicTrimMode::Sequential);
  Resolve(sequential);
  EXPECT_FALSE(sequential[1].visible);
  EXPECT_FALSE(sequential[2].visible);
  EXPECT_TRUE(sequential[3].visible);
  EXPECT_NEAR(OutlineLength(PathOutline(sequential[3].path, 0)), 40, 0.01);
  // The hidden rectangle takes no part and stays a rectangle.
  EXPECT_EQ(sequential[4].kind, GraphicNodeKind::Rectangle);

  std::vector<GraphicNode> simultaneous = list(GraphicTrimMode::Simultaneous);
  Resolve(simultaneous);
  for (size_t i = 1; i <= 3; ++i) {
    EXPECT_EQ(simultaneous[i].kind, GraphicNodeKind::Path);
    EXPECT_TRUE(simultaneous[i].visible);
    EXPECT_NEAR(OutlineLength(PathOutline(simultaneous[i].path, 0)), 40.0 / 3, 0.01);
  }
  EXPECT_EQ(simultaneous[4].kind, GraphicNodeKind::Rectangle);
}

TEST(GraphicOutlineOpsTest, RoundingActsFromTheShapeOutwards) {
  // Once rounded, a corner has no sharp vertex left: the first radius to act
  // is the one that shows.
  auto list = [](double own) {
    GraphicNode outer = Node("outer", GraphicNodeKind::Group);
    outer.operators.roundCorners = C(8);
    GraphicNode inner = Node("inner", GraphicNodeKind::Group, "outer");
    inner.operators.roundCorners = C(5);
    GraphicNode shape = Rect("shape", 40, 40, "inner");
    shape.operators.roundCorners = C(own);
    return std::vector<GraphicNode>{outer, inner, shape};
  };
  const Outline square = RectangleOutline(40, 40, 0, false);
  std::vector<GraphicNode> own = list(2);
  Resolve(own);
  EXPECT_EQ(PathOutline(own[2].path, 0), RoundOutlineCorners(square, 2));
  std::vector<GraphicNode> groupsOnly = list(0);
  Resolve(groupsOnly);
  EXPECT_EQ(PathOutline(groupsOnly[2].path, 0), RoundOutlineCorners(square, 5));
}

TEST(GraphicOutlineOpsTest, CompoundPathDrawsItsSourcesInItsOwnSpace) {
  GraphicNode compound = At(Compound("p", {"star"}), 10, 0);
  GraphicPathContour own;
  own.startX = C(1);
  own.segments.resize(1);
  compound.path.contours = {own};
  GraphicNode other = Rect("starry", 2, 2);  // shares only a prefix without "#"
  std::vector<GraphicNode> nodes = {compound, At(Rect("star#0", 2, 2), 0, 0), At(Rect("star#1", 2, 2), 20, 0),
                                    other, At(Rect("star#2#0", 2, 2), 40, 5)};
  const Outline ownOutline = PathOutline(compound.path, 0);
  Resolve(nodes);

  const Outline square = RectangleOutline(2, 2, 0, false);
  ExpectOutlineNear(PathOutline(nodes[0].path, 0),
                    Concat({ownOutline, Translated(square, -10, 0), Translated(square, 10, 0),
                            Translated(square, 30, 5)}));
  EXPECT_TRUE(nodes[0].path.sources.empty());
  EXPECT_TRUE(nodes[0].visible);
  EXPECT_EQ(nodes[1].kind, GraphicNodeKind::Rectangle);  // sources themselves are unchanged
}

TEST(GraphicOutlineOpsTest, GroupSourcesDuplicatesAndVisibility) {
  GraphicNode group = At(Node("g", GraphicNodeKind::Group), 100, 0);
  GraphicNode hiddenGroup = Node("h", GraphicNodeKind::Group, "g");
  hiddenGroup.visible = false;
  GraphicNode helper = At(Rect("helper", 4, 4, "g"), 0, 50);
  helper.outlineOnly = true;
  std::vector<GraphicNode> nodes = {
      Compound("p", {"g", "a", "a"}),
      group,
      Rect("a", 2, 2, "g"),
      Node("text", GraphicNodeKind::Text, "g"),
      Node("video", GraphicNodeKind::Video, "g"),
      hiddenGroup,
      Rect("hidden", 6, 6, "h"),
      helper,
      Compound("empty", {"missing"}),
  };
  Resolve(nodes);

  // Visible outline shapes below the group, in list order, each once; text
  // and video give nothing, the hidden branch nothing.
  ExpectOutlineNear(PathOutline(nodes[0].path, 0),
                    Concat({Translated(RectangleOutline(2, 2, 0, false), 100, 0),
                            Translated(RectangleOutline(4, 4, 0, false), 100, 50)}));
  // The outline-only shape feeds the path and is hidden itself.
  EXPECT_FALSE(nodes[7].visible);
  EXPECT_EQ(nodes[7].kind, GraphicNodeKind::Rectangle);
  // A compound path with nothing to draw is hidden.
  EXPECT_FALSE(nodes[8].visible);
  for (const GraphicNode& node : nodes) EXPECT_TRUE(node.path.sources.empty()) << node.id;
}

TEST(GraphicOutlineOpsTest, CompoundPathThatCannotBeInvertedKeepsItsOwnContours) {
  GraphicNode flat = Compound("p", {"a"});
  flat.transform.scaleX = C(0);
  GraphicPathContour own;
  own.segments.resize(2);
  flat.path.contours = {own};
  GraphicNode flatEmpty = Compound("q", {"a"});
  flatEmpty.transform.scaleY = C(0);
  std::vector<GraphicNode> nodes = {flat, flatEmpty, Rect("a", 2, 2)};
  Resolve(nodes);
  EXPECT_EQ(PathOutline(nodes[0].path, 0), PathOutline(flat.path, 0));
  EXPECT_TRUE(nodes[0].visible);
  EXPECT_FALSE(nodes[1].visible);
  EXPECT_TRUE(nodes[1].path.sources.empty());
}

TEST(GraphicOutlineOpsTest, TransformParentsAndLoops) {
  // b follows a's transform rather than its group's.
  GraphicNode a = At(Rect("a", 2, 2), 5, 0);
  GraphicNode b = At(Rect("b", 2, 2, "g"), 0, 7);
  b.transformParentId = "a";
  GraphicNode g = At(Node("g", GraphicNodeKind::Group), 1000, 0);
  std::vector<GraphicNode> nodes = {Compound("p", {"b"}), a, g, b};
  Resolve(nodes);
  ExpectOutlineNear(PathOutline(nodes[0].path, 0), Translated(RectangleOutline(2, 2, 0, false), 5, 7));

  // Parent and transform-parent links that loop still finish.
  GraphicNode x = At(Node("x", GraphicNodeKind::Group, "y"), 3, 0);
  x.operators.trim.enabled = true;
  x.operators.trim.end = C(50);
  GraphicNode y = Node("y", GraphicNodeKind::Group, "x");
  GraphicNode self = At(Rect("self", 2, 2, "x"), 0, 4);
  self.transformParentId = "self";
  std::vector<GraphicNode> loops = {Compound("p", {"x", "y"}), x, y, self};
  Resolve(loops);
  // self uses the identity for its own loop: only its own transform applies.
  Outline trimmed = RectangleOutline(2, 2, 0, false);
  Outline* one[] = {&trimmed};
  TrimOutlines(one, 0, 50, 0, GraphicTrimMode::Simultaneous);
  ExpectOutlineNear(PathOutline(loops[0].path, 0), Translated(trimmed, 0, 4));
}

TEST(GraphicOutlineOpsTest, AssignOutlineWritesConstantSegments) {
  OutlineContour quad;
  quad.closed = true;
  quad.vertices = {{{0, 0}, {-1, 1}, {1, -1}}, {{10, 0}, {9, -1}, {11, 1}}, {{10, 10}, {10, 10}, {10, 10}},
                   {{0, 10}, {0, 11}, {0, 9}}};
  OutlineContour open = quad;
  open.closed = false;
  open.vertices.front().in = open.vertices.front().point;  // open ends sit on their points
  open.vertices.back().out = open.vertices.back().point;
  OutlineContour single;
  single.vertices = {{{5, 5}, {5, 5}, {5, 5}}};
  OutlineContour loop = single;
  loop.closed = true;

  GraphicPathNode path;
  path.nonzeroFill = true;
  path.sources = {"kept"};
  AssignOutline(path, {quad, open, single, OutlineContour{}, loop});
  ASSERT_EQ(path.contours.size(), 3u);
  EXPECT_EQ(path.contours[0].segments.size(), 4u);
  EXPECT_EQ(path.contours[1].segments.size(), 3u);
  EXPECT_EQ(path.contours[2].segments.size(), 1u);
  EXPECT_TRUE(path.contours[0].closed);
  EXPECT_FALSE(path.contours[1].closed);
  EXPECT_TRUE(path.nonzeroFill);
  EXPECT_EQ(path.sources, std::vector<std::string>{"kept"});

  const GraphicPathSegment& closing = path.contours[0].segments[3];
  EXPECT_EQ(closing.control1X, C(0));
  EXPECT_EQ(closing.control1Y, C(9));
  EXPECT_EQ(closing.control2X, C(-1));
  EXPECT_EQ(closing.control2Y, C(1));
  EXPECT_EQ(closing.endX, C(0));
  EXPECT_EQ(path.contours[0].startY, C(0));

  // Reading the path back gives the outline again.
  EXPECT_EQ(PathOutline(path, 0), (Outline{quad, open, loop}));
}

}  // namespace
}  // namespace rmt::project
