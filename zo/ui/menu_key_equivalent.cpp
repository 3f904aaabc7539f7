#include "zo/ui/menu_key_equivalent.h"

#include <array>
#include <cstdint>

#include "zo/core/parse_int.h"
#include "zo/core/text.h"

namespace zo::ui {
namespace {

struct ModifierWord {
  std::wstring_view token;
  KeyMod flag;
};

constexpr std::array<ModifierWord, 6> kModifierWords = {{
    {L"Cmd+", kKeyModPrimary},
    {L"Command+", kKeyModPrimary},
    {L"Ctrl+", kKeyModPrimary},
    {L"Shift+", kKeyModShift},
    {L"Alt+", kKeyModAlt},
    {L"Option+", kKeyModAlt},
}};

bool EqualsAsciiNoCase(std::wstring_view a, std::wstring_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (AsciiToLower(a[i]) != AsciiToLower(b[i])) return false;
  }
  return true;
}

// Virtual-key codes of the punctuation keys of a US layout.
std::int32_t PunctuationKey(wchar_t c) {
  switch (c) {
    case L';': return 186;
    case L'=': return 187;
    case L',': return 188;
    case L'-': return 189;
    case L'.': return 190;
    case L'/': return 191;
    case L'`': return 192;
    case L'[': return 219;
    case L'\\': return 220;
    case L']': return 221;
    case L'\'': return 222;
    default: return 0;
  }
}

}  // namespace

std::wstring KeyEquivalent(std::wstring_view shortcutText, KeyMod& mask) {
  mask = kKeyModNone;
  if (shortcutText.empty()) return {};
  std::wstring rest(shortcutText);
  for (const ModifierWord& word : kModifierWords) {
    const std::size_t at = rest.find(word.token);
    if (at == std::wstring::npos) continue;
    rest.erase(at, word.token.size());
    mask |= word.flag;
  }
  if (!rest.empty() && rest[0] == L'F') {
    const int n = ParseInt(std::wstring_view(rest).substr(1), 0);
    if (n >= 1 && n <= 35) return std::wstring(1, static_cast<wchar_t>(0xF703 + n));
  }
  const bool withModifier = mask != kKeyModNone;
  if (EqualsAsciiNoCase(rest, L"Space")) return withModifier ? L" " : L"";
  if (EqualsAsciiNoCase(rest, L"Plus")) return withModifier ? L"=" : L"";
  if (EqualsAsciiNoCase(rest, L"Minus")) return withModifier ? L"-" : L"";
  if (EqualsAsciiNoCase(rest, L"Delete") || EqualsAsciiNoCase(rest, L"Del")) {
    return std::wstring(1, kMenuKeyDelete);
  }
  if (rest.size() == 1 && withModifier) return std::wstring(1, AsciiToLower(rest[0]));
  return {};
}

std::optional<Shortcut> KeyEquivalentShortcut(std::wstring_view key, KeyMod mask) {
  if (key.size() != 1) return std::nullopt;
  const wchar_t c = key[0];
  std::int32_t code = 0;
  if (c >= kMenuKeyF1 && c < kMenuKeyF1 + 24) {
    code = 112 + (c - kMenuKeyF1);  // F1 to F24
  } else if (c == kMenuKeyDelete) {
    code = 46;
  } else if (c == L' ') {
    code = 32;
  } else if (c >= L'a' && c <= L'z') {
    code = 65 + (c - L'a');
  } else if (c >= L'0' && c <= L'9') {
    code = 48 + (c - L'0');
  } else {
    code = PunctuationKey(c);
  }
  if (code == 0) return std::nullopt;
  return Shortcut{code, static_cast<std::int32_t>(mask)};
}

}  // namespace zo::ui
