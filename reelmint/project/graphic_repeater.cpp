#include "reelmint/project/graphic_repeater.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <unordered_set>
#include <utility>

#include "reelmint/project/graphic_node.h"
#include "reelmint/project/graphic_transform.h"

namespace rmt::project {
namespace {

constexpr char kTooManyCopies[] =
    "A Graphic repeater would draw more copies than one frame can hold. Reduce its copy count or the "
    "shapes it repeats.";

std::string CopyId(const std::string& id, int copy) { return id + "#" + std::to_string(copy); }

double FiniteOr(double value, double fallback) { return std::isfinite(value) ? value : fallback; }

// The values of a repeater at one time, with the stand-ins for values that
// are not finite.
struct RepeaterValues {
  int copies = 0;
  double offset = 0;
  double anchorX = 0, anchorY = 0;
  double positionX = 0, positionY = 0;
  double scaleX = 1, scaleY = 1;  // factors
  double rotation = 0;            // degrees per step
  double startOpacity = 100, endOpacity = 100;
};

int CopyCount(const GraphicRepeater& repeater, long long time) {
  const double copies = std::ceil(FiniteOr(repeater.copies.Evaluate(time), 0));
  return static_cast<int>(std::clamp(copies, 0.0, double{kMaxRepeaterCopies}));
}

RepeaterValues Evaluate(const GraphicRepeater& r, long long time) {
  RepeaterValues v;
  v.copies = CopyCount(r, time);
  v.offset = FiniteOr(r.offset.Evaluate(time), 0);
  v.anchorX = FiniteOr(r.anchorX.Evaluate(time), 0);
  v.anchorY = FiniteOr(r.anchorY.Evaluate(time), 0);
  v.positionX = FiniteOr(r.positionX.Evaluate(time), 0);
  v.positionY = FiniteOr(r.positionY.Evaluate(time), 0);
  v.scaleX = FiniteOr(r.scaleX.Evaluate(time), 100) / 100;
  v.scaleY = FiniteOr(r.scaleY.Evaluate(time), 100) / 100;
  v.rotation = FiniteOr(r.rotation.Evaluate(time), 0);
  v.startOpacity = FiniteOr(r.startOpacity.Evaluate(time), 100);
  v.endOpacity = FiniteOr(r.endOpacity.Evaluate(time), 100);
  return v;
}

// The scale of the offset's share of steps: whole steps multiply, and a
// fractional step moves linearly between two whole ones.
double OffsetScale(double factor, double offset) {
  if (offset >= 0) {
    const double whole = std::floor(offset);
    return std::pow(factor, whole) * (1 + (factor - 1) * (offset - whole));
  }
  const double whole = std::ceil(offset);
  return std::pow(factor, whole) / (1 + (factor - 1) * (whole - offset));
}

// Carries a point of the group's contents to its place in copy `copy`: turn
// and scale about the anchor, then step by u times the position.
GraphicAffine CopyMatrix(const RepeaterValues& v, int copy) {
  const double u = v.offset + copy;
  double nx = std::pow(v.scaleX, copy) * OffsetScale(v.scaleX, v.offset);
  double ny = std::pow(v.scaleY, copy) * OffsetScale(v.scaleY, v.offset);
  if (!std::isfinite(nx)) nx = 0;
  if (!std::isfinite(ny)) ny = 0;
  const double theta = u * v.rotation * std::numbers::pi / 180;
  GraphicAffine m;
  m.a = nx * std::cos(theta);
  m.b = ny * std::sin(theta);
  m.c = -nx * std::sin(theta);
  m.d = ny * std::cos(theta);
  m.tx = v.anchorX + u * v.positionX - (m.a * v.anchorX + m.c * v.anchorY);
  m.ty = v.anchorY + u * v.positionY - (m.b * v.anchorX + m.d * v.anchorY);
  return m;
}

// Opacity follows the drawing order: the front-most copy gets the start
// opacity, the back-most the end opacity.
double CopyOpacity(const RepeaterValues& v, int drawingPosition) {
  const int n = v.copies;
  double opacity = v.startOpacity;
  if (n > 1) {
    opacity += (v.endOpacity - v.startOpacity) * double(n - 1 - drawingPosition) / double(n - 1);
  }
  return std::clamp(opacity, 0.0, 100.0);
}

// The copies are built in place at the end of the list: a node is large, and
// a full expansion makes up to 50,000 of them.
void AppendCopyGroup(std::vector<GraphicNode>& nodes, const std::string& groupId, const std::wstring& groupName,
                     const RepeaterValues& v, int copy, int drawingPosition) {
  GraphicNode& node = nodes.emplace_back();
  node.id = CopyId(groupId, copy);
  node.parentId = groupId;
  node.name = groupName + L" copy " + std::to_wstring(copy + 1);
  node.transform = GraphicTransformFromAffine(CopyMatrix(v, copy));
  node.opacity = zo::Curve{CopyOpacity(v, drawingPosition), {}};
}

void AppendCopy(std::vector<GraphicNode>& nodes, const GraphicNode& source, int copy,
                const std::unordered_set<std::string>& subtreeIds) {
  GraphicNode& node = nodes.emplace_back(source);
  node.id = CopyId(source.id, copy);
  node.parentId = CopyId(source.parentId, copy);
  if (!node.transformParentId.empty() && subtreeIds.contains(node.transformParentId)) {
    node.transformParentId = CopyId(node.transformParentId, copy);
  }
  for (std::string& id : node.path.sources) {
    if (subtreeIds.contains(id)) id = CopyId(id, copy);
  }
}

bool ExpandGroup(std::vector<GraphicNode>& nodes, size_t index, long long time, std::string* error) {
  nodes[index].repeater.enabled = false;  // never expanded twice
  const GraphicRepeater repeater = nodes[index].repeater;
  const std::string groupId = nodes[index].id;
  const std::wstring groupName = nodes[index].name;

  // Split the nodes after the group into its subtree and the rest, both in
  // list order. A node joins the subtree only after its parent did.
  std::unordered_set<std::string> subtreeIds{groupId};
  std::vector<GraphicNode> subtree;
  std::vector<GraphicNode> rest;
  for (size_t j = index + 1; j < nodes.size(); ++j) {
    GraphicNode& node = nodes[j];
    if (!node.parentId.empty() && subtreeIds.contains(node.parentId)) {
      subtreeIds.insert(node.id);
      subtree.push_back(std::move(node));
    } else {
      rest.push_back(std::move(node));
    }
  }
  nodes.resize(index + 1);
  subtreeIds.erase(groupId);

  const int copies = CopyCount(repeater, time);
  const size_t withoutSubtree = nodes.size() + rest.size();
  const size_t added = size_t(copies) * (subtree.size() + 1);
  if (withoutSubtree + added > kMaxExpandedGraphicNodes) {
    for (GraphicNode& node : rest) nodes.push_back(std::move(node));
    if (error) *error = kTooManyCopies;
    return false;
  }

  const RepeaterValues values = Evaluate(repeater, time);
  nodes.reserve(withoutSubtree + added);
  for (int t = 0; t < copies; ++t) {
    const int copy = repeater.stacking == GraphicRepeaterStacking::OriginalBehind ? t : copies - 1 - t;
    AppendCopyGroup(nodes, groupId, groupName, values, copy, t);
    for (const GraphicNode& node : subtree) AppendCopy(nodes, node, copy, subtreeIds);
  }
  for (GraphicNode& node : rest) nodes.push_back(std::move(node));
  return true;
}

}  // namespace

bool ExpandGraphicRepeaters(std::vector<GraphicNode>& nodes, long long time, std::string* error) {
  // The list grows while it is walked; copies of a group that carries its own
  // repeater are expanded when the walk reaches them.
  for (size_t i = 0; i < nodes.size(); ++i) {
    const GraphicNode& node = nodes[i];
    if (node.kind != GraphicNodeKind::Group || !node.repeater.enabled) continue;
    if (!ExpandGroup(nodes, i, time, error)) return false;
  }
  return true;
}

}  // namespace rmt::project
