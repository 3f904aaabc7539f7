// Inspection of the headless host's tree: the node list, names, bounds, the
// layout dump and the tooltip at a point.

#include <charconv>
#include <memory>

#include "zo/ui/element.h"
#include "zo/ui/headless_host.h"
#include "zo/ui/tooltip.h"

namespace zo::ui {
namespace {

// One decimal, as "%.1f" writes it, without the C library's locale.
void AppendFixed1(std::wstring& out, float value) {
  char buffer[64];
  const std::to_chars_result r =
      std::to_chars(buffer, buffer + sizeof buffer, static_cast<double>(value), std::chars_format::fixed, 1);
  out.append(buffer, r.ptr);
}

}  // namespace

std::wstring DescribeName(const Element* element, std::size_t index) {
  if (element != nullptr && !element->name.empty()) return element->name;
  if (element != nullptr && !element->accessibleName.empty()) return L"<" + element->accessibleName + L">";
  return L"node" + std::to_wstring(index);
}

std::vector<HeadlessHost::NodeInfo> HeadlessHost::Nodes() const {
  std::vector<NodeInfo> list;
  if (root) CollectNodes(root.get(), 0, true, list);
  return list;
}

void HeadlessHost::CollectNodes(const Element* element, int depth, bool parentVisible,
                                std::vector<NodeInfo>& list) const {
  if (element == nullptr) return;
  NodeInfo info;
  info.element = element;
  info.name = DescribeName(element, list.size());
  info.bounds = element->bounds;
  info.depth = depth;
  info.visible = element->visible;
  info.visibleInTree = parentVisible && element->visible;
  const bool visibleInTree = info.visibleInTree;
  list.push_back(std::move(info));
  for (const std::shared_ptr<Element>& child : element->children) {
    CollectNodes(child.get(), depth + 1, visibleInTree, list);
  }
}

Element* HeadlessHost::Find(std::wstring_view name) const {
  if (!root) return nullptr;
  return root->FindByName(name).get();
}

Rect HeadlessHost::BoundsOf(std::wstring_view name) const {
  const Element* element = Find(name);
  return element != nullptr ? element->bounds : Rect{};
}

std::wstring HeadlessHost::DumpLayout() const {
  std::wstring out;
  for (const NodeInfo& node : Nodes()) {
    out.append(static_cast<std::size_t>(node.depth) * 2, L' ');
    out += node.name;
    std::wstring bounds = L"  (";
    AppendFixed1(bounds, node.bounds.x);
    bounds += L", ";
    AppendFixed1(bounds, node.bounds.y);
    bounds += L"  ";
    AppendFixed1(bounds, node.bounds.width);
    bounds += L" x ";
    AppendFixed1(bounds, node.bounds.height);
    bounds += L")";
    // The bounds text has room for 95 characters after the two spaces.
    if (bounds.size() > 97) bounds.resize(97);
    out += bounds;
    if (!node.visibleInTree) out += node.visible ? L"  [parent hidden]" : L"  [hidden]";
    out += L'\n';
  }
  return out;
}

std::wstring HeadlessHost::TooltipAt(Point point) {
  if (!root) return {};
  const std::shared_ptr<Element> tree = root;
  Element* start = captured != nullptr && ContainsElement(captured) ? captured : tree->HitTest(point);
  return ResolveTooltipQuery(tree.get(), start, point).text;
}

std::uint32_t HeadlessHost::TooltipImageAt(Point point) {
  if (!root) return 0;
  const std::shared_ptr<Element> tree = root;
  Element* start = captured != nullptr && ContainsElement(captured) ? captured : tree->HitTest(point);
  return ResolveTooltipQuery(tree.get(), start, point).image;
}

}  // namespace zo::ui
