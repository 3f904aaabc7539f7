#include "reelmint/project/graphic_outline_ops.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>
#include <unordered_map>
#include <unordered_set>

#include "reelmint/project/graphic_node.h"
#include "reelmint/project/graphic_outline_measure.h"
#include "reelmint/project/graphic_transform.h"

namespace rmt::project {
namespace {

constexpr size_t kNone = SIZE_MAX;

zo::Curve Constant(double v) { return zo::Curve{v, {}}; }

bool IsCompoundPath(const GraphicNode& node) {
  return node.kind == GraphicNodeKind::Path && !node.path.sources.empty();
}

// A radius counts when it is finite and not 0; negative radii count.
bool RadiusCounts(const zo::Curve& radius, long long time) {
  const double r = radius.Evaluate(time);
  return std::isfinite(r) && r != 0;
}

double FiniteOr(double value, double fallback) { return std::isfinite(value) ? value : fallback; }

bool NeedsWork(const std::vector<GraphicNode>& nodes) {
  for (const GraphicNode& node : nodes) {
    const zo::Curve& radius = node.operators.roundCorners;
    if (node.kind == GraphicNodeKind::Polystar || node.outlineOnly || IsCompoundPath(node) ||
        node.operators.trim.enabled || !radius.keys.empty() || radius.constant != 0) {
      return true;
    }
  }
  return false;
}

void Trim(std::span<Outline* const> outlines, const GraphicTrim& trim, long long time) {
  TrimOutlines(outlines, FiniteOr(trim.start.Evaluate(time), 0), FiniteOr(trim.end.Evaluate(time), 100),
               FiniteOr(trim.offset.Evaluate(time), 0), trim.mode);
}

// Working state of one call, indexed by list position.
class OutlineResolver {
 public:
  OutlineResolver(std::vector<GraphicNode>& nodes, long long time)
      : nodes_(nodes),
        time_(time),
        parent_(nodes.size(), kNone),
        children_(nodes.size()),
        visible_(nodes.size(), false),
        hasOutline_(nodes.size(), false),
        changed_(nodes.size(), false),
        outlines_(nodes.size()) {}

  void Run() {
    BuildTree();
    ApplyShapeOperators();
    ApplyGroupOperators();
    ResolveCompoundPaths();
    Finish();
  }

 private:
  std::optional<size_t> Find(const std::string& id) const {
    const auto it = ids_.find(id);
    if (it == ids_.end()) return std::nullopt;
    return it->second;
  }

  void BuildTree() {
    ids_.reserve(nodes_.size());
    for (size_t i = 0; i < nodes_.size(); ++i) ids_.emplace(nodes_[i].id, i);  // first wins
    for (size_t i = 0; i < nodes_.size(); ++i) {
      const GraphicNode& node = nodes_[i];
      bool visible = node.visible;
      if (!node.parentId.empty()) {
        if (const std::optional<size_t> p = Find(node.parentId)) {
          parent_[i] = *p;
          children_[*p].push_back(i);
          if (*p < i) visible = visible && visible_[*p];
        }
      }
      visible_[i] = visible;
    }
  }

  // Every node below `root` at any depth, in no particular order. Parent
  // links that loop are walked once.
  void CollectDescendants(size_t root, std::vector<size_t>& out, std::vector<bool>& seen) const {
    std::vector<size_t> stack{root};
    seen[root] = true;
    while (!stack.empty()) {
      const size_t at = stack.back();
      stack.pop_back();
      for (size_t child : children_[at]) {
        if (seen[child]) continue;
        seen[child] = true;
        out.push_back(child);
        stack.push_back(child);
      }
    }
  }

  void ApplyShapeOperators() {
    for (size_t i = 0; i < nodes_.size(); ++i) {
      const GraphicNode& node = nodes_[i];
      if (!GraphicNodeHasOutline(node) || IsCompoundPath(node)) continue;
      hasOutline_[i] = true;
      outlines_[i] = NodeOutline(node, time_);
      if (node.kind == GraphicNodeKind::Polystar) changed_[i] = true;
      const bool round = RadiusCounts(node.operators.roundCorners, time_);
      const bool trim = node.operators.trim.enabled;
      if (round || trim) changed_[i] = true;
      if (round) outlines_[i] = RoundOutlineCorners(outlines_[i], node.operators.roundCorners.Evaluate(time_));
      if (trim) {
        Outline* one[] = {&outlines_[i]};
        Trim(one, node.operators.trim, time_);
      }
    }
  }

  // From the last group to the first, so inner groups act before the groups
  // that hold them, and after every shape's own operators.
  void ApplyGroupOperators() {
    std::vector<bool> seen(nodes_.size(), false);
    std::vector<size_t> below;
    for (size_t g = nodes_.size(); g-- > 0;) {
      const GraphicNode& group = nodes_[g];
      if (group.kind != GraphicNodeKind::Group) continue;
      const bool round = RadiusCounts(group.operators.roundCorners, time_);
      const bool trim = group.operators.trim.enabled;
      if (!round && !trim) continue;

      below.clear();
      CollectDescendants(g, below, seen);
      seen[g] = false;
      for (size_t i : below) seen[i] = false;
      std::sort(below.rbegin(), below.rend());  // the last in the list first
      std::erase_if(below, [&](size_t i) { return !hasOutline_[i] || !visible_[i]; });
      if (below.empty()) continue;

      const double radius = group.operators.roundCorners.Evaluate(time_);
      std::vector<Outline*> outlines;
      outlines.reserve(below.size());
      for (size_t i : below) {
        changed_[i] = true;
        if (round) outlines_[i] = RoundOutlineCorners(outlines_[i], radius);
        outlines.push_back(&outlines_[i]);
      }
      // In sequential mode the run begins with the shape drawn in front.
      if (trim) Trim(outlines, group.operators.trim, time_);
    }
  }

  std::optional<size_t> TransformParent(size_t i) const {
    const GraphicNode& node = nodes_[i];
    const std::string& id = node.transformParentId.empty() ? node.parentId : node.transformParentId;
    if (id.empty()) return std::nullopt;
    return Find(id);
  }

  // Each world transform once, its transform parent's first; a parent reached
  // again inside its own chain (a cycle) counts as the identity. Iterative,
  // so deep chains cannot exhaust the stack.
  std::vector<GraphicAffine> WorldTransforms() const {
    enum : uint8_t { kTodo, kWorking, kDone };
    std::vector<GraphicAffine> world(nodes_.size());
    std::vector<uint8_t> state(nodes_.size(), kTodo);
    std::vector<size_t> chain;
    for (size_t i = 0; i < nodes_.size(); ++i) {
      if (state[i] == kDone) continue;
      chain.clear();
      for (size_t at = i;;) {
        state[at] = kWorking;
        chain.push_back(at);
        const std::optional<size_t> p = TransformParent(at);
        if (!p || state[*p] != kTodo) break;
        at = *p;
      }
      for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        const std::optional<size_t> p = TransformParent(*it);
        const GraphicAffine parentWorld = p && state[*p] == kDone ? world[*p] : GraphicAffine{};
        world[*it] = ComposeAffine(parentWorld, GraphicTransformAt(nodes_[*it].transform, time_));
        state[*it] = kDone;
      }
    }
    return world;
  }

  // Every node under its full id and under each leading part of its id that
  // ends before a "#", so a source finds the node and all its repeater copies.
  std::unordered_map<std::string, std::vector<size_t>> SourceIndex() const {
    std::unordered_map<std::string, std::vector<size_t>> index;
    for (size_t i = 0; i < nodes_.size(); ++i) {
      const std::string& id = nodes_[i].id;
      index[id].push_back(i);
      for (size_t hash = id.find('#'); hash != std::string::npos; hash = id.find('#', hash + 1)) {
        index[id.substr(0, hash)].push_back(i);
      }
    }
    return index;
  }

  void ResolveCompoundPaths() {
    if (std::none_of(nodes_.begin(), nodes_.end(), IsCompoundPath)) return;
    const std::vector<GraphicAffine> world = WorldTransforms();
    const auto index = SourceIndex();

    std::vector<bool> added(nodes_.size(), false);
    std::vector<bool> expanded(nodes_.size(), false);  // groups whose subtree was taken
    std::vector<size_t> touched;
    std::vector<size_t> below;
    for (size_t p = 0; p < nodes_.size(); ++p) {
      GraphicNode& path = nodes_[p];
      if (!IsCompoundPath(path)) continue;
      Outline outline = PathOutline(path.path, time_);
      if (const std::optional<GraphicAffine> inverse = InvertAffine(world[p])) {
        auto contribute = [&](size_t c) {
          if (added[c]) return;
          added[c] = true;
          touched.push_back(c);
          if (!hasOutline_[c] || !visible_[c]) return;
          Outline copy = outlines_[c];
          TransformOutline(copy, ComposeAffine(*inverse, world[c]));
          for (OutlineContour& contour : copy) outline.push_back(std::move(contour));
        };
        for (const std::string& source : path.path.sources) {
          const auto found = index.find(source);
          if (found == index.end()) continue;
          for (size_t at : found->second) {
            if (nodes_[at].kind != GraphicNodeKind::Group) {
              contribute(at);
              continue;
            }
            // A group already taken for this path adds nothing new.
            if (expanded[at]) continue;
            expanded[at] = true;
            touched.push_back(at);
            std::vector<bool>& seen = expanded;  // a taken subtree is never walked again
            below.clear();
            CollectDescendantsOnce(at, below, seen, touched);
            std::sort(below.begin(), below.end());
            for (size_t c : below) contribute(c);
          }
        }
        for (size_t i : touched) added[i] = expanded[i] = false;
        touched.clear();
      }
      AssignOutline(path.path, outline);
      path.path.sources.clear();
      if (path.path.contours.empty()) path.visible = false;
    }
  }

  // Like CollectDescendants, but nodes already marked in `seen` (and the
  // subtrees below them) are skipped and every node marked is recorded.
  void CollectDescendantsOnce(size_t root, std::vector<size_t>& out, std::vector<bool>& seen,
                              std::vector<size_t>& touched) const {
    std::vector<size_t> stack{root};
    while (!stack.empty()) {
      const size_t at = stack.back();
      stack.pop_back();
      for (size_t child : children_[at]) {
        out.push_back(child);
        if (seen[child]) continue;
        seen[child] = true;
        touched.push_back(child);
        stack.push_back(child);
      }
    }
  }

  void Finish() {
    for (size_t i = 0; i < nodes_.size(); ++i) {
      GraphicNode& node = nodes_[i];
      if (node.outlineOnly) {
        node.visible = false;
        continue;
      }
      if (!changed_[i] || !hasOutline_[i]) continue;
      if (node.kind == GraphicNodeKind::Polystar) {
        const double box = 2 * std::fabs(FiniteOr(node.polystar.outerRadius.Evaluate(time_), 0));
        node.shape.width = Constant(box);
        node.shape.height = Constant(box);
      }
      if (node.kind != GraphicNodeKind::Path) node.path.nonzeroFill = true;
      node.kind = GraphicNodeKind::Path;
      AssignOutline(node.path, outlines_[i]);
      if (node.path.contours.empty()) node.visible = false;
    }
  }

  std::vector<GraphicNode>& nodes_;
  const long long time_;
  std::unordered_map<std::string, size_t> ids_;
  std::vector<size_t> parent_;
  std::vector<std::vector<size_t>> children_;
  std::vector<bool> visible_;  // effective visibility
  std::vector<bool> hasOutline_;
  std::vector<bool> changed_;
  std::vector<Outline> outlines_;
};

}  // namespace

bool GraphicNodeHasOutline(const GraphicNode& node) {
  switch (node.kind) {
    case GraphicNodeKind::Rectangle:
    case GraphicNodeKind::Ellipse:
    case GraphicNodeKind::Path:
    case GraphicNodeKind::Polystar:
      return true;
    default:
      return false;
  }
}

void AssignOutline(GraphicPathNode& path, const Outline& outline) {
  path.contours.clear();
  for (const OutlineContour& contour : outline) {
    const std::vector<OutlineVertex>& v = contour.vertices;
    if (v.empty() || (v.size() == 1 && !contour.closed)) continue;
    GraphicPathContour& out = path.contours.emplace_back();
    out.startX = Constant(v[0].point.x);
    out.startY = Constant(v[0].point.y);
    out.closed = contour.closed;
    const size_t segments = contour.closed ? v.size() : v.size() - 1;
    out.segments.reserve(segments);
    for (size_t i = 0; i < segments; ++i) {
      const OutlineVertex& from = v[i];
      const OutlineVertex& to = v[(i + 1) % v.size()];
      GraphicPathSegment& s = out.segments.emplace_back();
      s.control1X = Constant(from.out.x);
      s.control1Y = Constant(from.out.y);
      s.control2X = Constant(to.in.x);
      s.control2Y = Constant(to.in.y);
      s.endX = Constant(to.point.x);
      s.endY = Constant(to.point.y);
    }
  }
}

bool ResolveGraphicOutlines(std::vector<GraphicNode>& nodes, long long time, std::string* /*error*/) {
  if (!NeedsWork(nodes)) return true;
  OutlineResolver(nodes, time).Run();
  return true;
}

}  // namespace rmt::project
