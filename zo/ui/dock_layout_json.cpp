// The JSON form of a dock layout, as the workspace file embeds it.

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "zo/core/text.h"
#include "zo/platform/json.h"
#include "zo/ui/dock_layout.h"

namespace zo::ui::dock {
namespace {

using platform::Json;

constexpr std::string_view kKindTabs = "tabs";
constexpr std::string_view kKindSplit = "split";

std::unique_ptr<DockNode> ReadNode(const Json& value) {
  if (!value.IsObject()) return nullptr;
  const std::string& kind = value["kind"].AsStringRef();
  if (kind == kKindSplit) {
    std::unique_ptr<DockNode> first = ReadNode(value["first"]);
    std::unique_ptr<DockNode> second = ReadNode(value["second"]);
    const auto orientation = value["orientation"].AsStringRef() == "vertical" ? DockNode::Orientation::Vertical
                                                                              : DockNode::Orientation::Horizontal;
    const auto ratio = static_cast<float>(value["ratio"].AsDouble(0.5));
    return DockNode::MakeSplit(orientation, ratio, std::move(first), std::move(second));
  }
  if (kind != kKindTabs) return nullptr;
  std::vector<std::wstring> ids;
  for (const Json& entry : value["panels"].AsArray()) {
    std::wstring id = entry.AsWide(std::wstring());
    if (!id.empty()) ids.push_back(std::move(id));
  }
  if (ids.empty()) return nullptr;
  const auto active = static_cast<std::int32_t>(value["active"].AsInt(0));
  return DockNode::MakeTabGroup(std::move(ids), active);
}

}  // namespace

Json DockNode::ToJson() const {
  Json out = Json::MakeObject();
  if (kind == Kind::Tabs) {
    out.Set("kind", std::string(kKindTabs));
    Json ids{Json::Array()};
    for (const std::wstring& id : panels) ids.Push(ToUtf8(id));
    out.Set("panels", std::move(ids));
    out.Set("active", static_cast<std::int64_t>(active));
    return out;
  }
  out.Set("kind", std::string(kKindSplit));
  out.Set("orientation", orientation == Orientation::Horizontal ? "horizontal" : "vertical");
  out.Set("ratio", static_cast<double>(ratio));
  if (first) out.Set("first", first->ToJson());
  if (second) out.Set("second", second->ToJson());
  return out;
}

std::unique_ptr<DockNode> DockNode::FromJson(const Json& value) {
  // Checked once up front, so the recursive reading below stays within
  // kMaxReadDepth levels whatever the value holds.
  if (!FitsReadLimits(value)) return nullptr;
  return ReadNode(value);
}

bool DockNode::FitsReadLimits(const Json& value) {
  // Walks exactly the values ReadNode would visit, with an explicit stack.
  struct Pending {
    const Json* value;
    int depth;
  };
  std::vector<Pending> pending{{&value, 1}};
  std::size_t items = 0;
  while (!pending.empty()) {
    const Pending next = pending.back();
    pending.pop_back();
    if (!next.value->IsObject()) continue;
    if (next.depth > kMaxReadDepth) return false;
    const std::string& kind = (*next.value)["kind"].AsStringRef();
    if (kind == kKindSplit) {
      items += 1;
      pending.push_back({&(*next.value)["second"], next.depth + 1});
      pending.push_back({&(*next.value)["first"], next.depth + 1});
    } else if (kind == kKindTabs) {
      items += 1 + (*next.value)["panels"].AsArray().size();
    }
    if (items > kMaxReadItems) return false;
  }
  return true;
}

}  // namespace zo::ui::dock
