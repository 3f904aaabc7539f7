#include "zo/ui/shortcut_overrides.h"

#include "zo/core/text.h"
#include "zo/platform/json.h"

namespace zo::platform {
namespace {

std::wstring StringMember(const Json& element, std::string_view name) {
  const Json& member = element[name];
  return member.IsString() ? ToWide(member.AsStringRef()) : std::wstring();
}

}  // namespace

std::vector<ShortcutOverride> ReadShortcutOverrides(const Json& json, std::string_view key,
                                                    std::size_t maxCount) {
  std::vector<ShortcutOverride> result;
  const Json& list = json[key];
  if (!list.IsArray()) return result;
  for (const Json& element : list.AsArray()) {
    if (result.size() >= maxCount) break;
    std::wstring command = StringMember(element, "command");
    if (command.empty()) continue;
    result.push_back(ShortcutOverride{std::move(command), StringMember(element, "shortcut")});
  }
  return result;
}

void WriteShortcutOverrides(Json& json, const std::vector<ShortcutOverride>& overrides,
                            std::string_view key) {
  Json::Array list;
  list.reserve(overrides.size());
  for (const ShortcutOverride& entry : overrides) {
    if (entry.command.empty()) continue;
    Json object = Json::MakeObject();
    object.Set("command", Json(ToUtf8(entry.command)));
    object.Set("shortcut", Json(ToUtf8(entry.shortcut)));
    list.push_back(std::move(object));
  }
  json.Set(std::string(key), Json(std::move(list)));
}

}  // namespace zo::platform
