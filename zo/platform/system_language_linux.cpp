#include "zo/platform/system_language.h"

#include <cstdlib>
#include <string_view>

#include "zo/core/text.h"

namespace zo::platform {
namespace {

// The first non-empty entry of LANGUAGE's colon list.
std::string_view FirstListEntry(std::string_view list) {
  while (!list.empty()) {
    const size_t colon = list.find(':');
    const std::string_view entry = list.substr(0, colon);
    if (!entry.empty()) return entry;
    if (colon == std::string_view::npos) break;
    list.remove_prefix(colon + 1);
  }
  return {};
}

}  // namespace

std::wstring SystemLanguageCode() {
  // The variables in the order gettext consults them for messages; the first
  // one set decides.
  std::string_view locale;
  for (const char* name : {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* value = std::getenv(name);
    if (!value) continue;
    locale = name == std::string_view("LANGUAGE") ? FirstListEntry(value) : std::string_view(value);
    if (!locale.empty()) break;
  }
  locale = locale.substr(0, locale.find_first_of("-_.@"));
  if (locale.empty() || locale == "C" || locale == "POSIX") return L"en";
  return ToLower(ToWide(locale));
}

}  // namespace zo::platform
