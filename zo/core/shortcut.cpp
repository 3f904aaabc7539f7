#include "zo/core/shortcut.h"

#include <algorithm>

#include "zo/core/shortcut_keys.h"
#include "zo/core/text.h"

namespace zo {
namespace {

constexpr std::int32_t kFirstFunctionKey = 112;  // F1
constexpr std::int32_t kLastFunctionKey = 135;   // F24
constexpr std::int32_t kFirstNumpadDigit = 96;
constexpr std::int32_t kLastNumpadDigit = 105;

// White space of the "C" locale, independent of the process locale.
bool IsCSpace(wchar_t c) { return c == L' ' || (c >= L'\t' && c <= L'\r'); }

std::wstring_view KeyNameFor(std::int32_t keyCode) {
  const auto names = detail::ShortcutKeyNames();
  auto it = std::lower_bound(names.begin(), names.end(), keyCode,
                             [](const detail::ShortcutKeyName& n, std::int32_t code) { return n.keyCode < code; });
  return (it != names.end() && it->keyCode == keyCode) ? it->text : std::wstring_view{};
}

std::optional<std::int32_t> KeyForToken(std::wstring_view token) {
  const auto tokens = detail::ShortcutKeyTokens();
  auto it = std::lower_bound(tokens.begin(), tokens.end(), token,
                             [](const detail::ShortcutKeyToken& t, std::wstring_view text) { return t.token < text; });
  if (it != tokens.end() && it->token == token) return it->keyCode;
  return std::nullopt;
}

void AppendKeyName(std::wstring& out, std::int32_t keyCode) {
  if (keyCode >= kFirstFunctionKey && keyCode <= kLastFunctionKey) {
    out += L'F';
    out += std::to_wstring(keyCode - kFirstFunctionKey + 1);
    return;
  }
  if (keyCode >= kFirstNumpadDigit && keyCode <= kLastNumpadDigit) {
    out += L"Numpad ";
    out += static_cast<wchar_t>(L'0' + (keyCode - kFirstNumpadDigit));
    return;
  }
  if (auto name = KeyNameFor(keyCode); !name.empty()) {
    out += name;
    return;
  }
  // Letters and digits are written as themselves. Other codes in the printable
  // range would print as a punctuation mark that reads back as a different key,
  // so like every other unnamed code they are written "?".
  const bool letter = keyCode >= L'A' && keyCode <= L'Z';
  const bool digit = keyCode >= L'0' && keyCode <= L'9';
  out += (letter || digit) ? static_cast<wchar_t>(keyCode) : L'?';
}

enum class TokenResult { Modifier, Key, Invalid };

// Reads one lower-case token: either adds a modifier bit or yields a key code.
TokenResult ReadToken(std::wstring_view token, std::int32_t& modifiers, std::int32_t& key) {
  if (token == L"ctrl" || token == L"control" || token == L"cmd" || token == L"command") {
    modifiers |= kShortcutPrimary;
    return TokenResult::Modifier;
  }
  if (token == L"shift") {
    modifiers |= kShortcutShift;
    return TokenResult::Modifier;
  }
  if (token == L"alt" || token == L"option") {
    modifiers |= kShortcutAlt;
    return TokenResult::Modifier;
  }
  if (token.size() == 1 && token[0] >= L'a' && token[0] <= L'z') {
    key = token[0] - L'a' + L'A';
    return TokenResult::Key;
  }
  if (token.size() == 1 && token[0] >= L'0' && token[0] <= L'9') {
    key = token[0];
    return TokenResult::Key;
  }
  if (token.size() >= 2 && token[0] == L'f') {
    // The leading digits after "f" are the number; anything after them is
    // ignored and no digits at all read as 0. Long digit runs saturate.
    long long number = 0;
    for (size_t i = 1; i < token.size() && token[i] >= L'0' && token[i] <= L'9'; ++i) {
      number = std::min<long long>(number * 10 + (token[i] - L'0'), 1000);
    }
    if (number < 1 || number > 24) return TokenResult::Invalid;
    key = static_cast<std::int32_t>(kFirstFunctionKey - 1 + number);
    return TokenResult::Key;
  }
  if (auto code = KeyForToken(token)) {
    key = *code;
    return TokenResult::Key;
  }
  return TokenResult::Invalid;
}

std::wstring ReplaceAll(std::wstring_view text, std::wstring_view from, std::wstring_view to) {
  std::wstring out;
  out.reserve(text.size());
  size_t pos = 0;
  while (true) {
    size_t hit = text.find(from, pos);
    if (hit == std::wstring_view::npos) break;
    out.append(text.substr(pos, hit - pos));
    out.append(to);
    pos = hit + from.size();
  }
  out.append(text.substr(pos));
  return out;
}

}  // namespace

std::wstring Shortcut::ToText() const { return ShortcutTextForPlatform(*this, ShortcutPlatform::Mac); }

std::wstring ShortcutTextForPlatform(Shortcut shortcut, ShortcutPlatform platform) {
  if (shortcut.keyCode == 0) return {};
  const bool mac = platform == ShortcutPlatform::Mac;
  std::wstring out;
  if (shortcut.modifiers & kShortcutPrimary) out += mac ? L"Cmd+" : L"Ctrl+";
  if (shortcut.modifiers & kShortcutShift) out += L"Shift+";
  if (shortcut.modifiers & kShortcutAlt) out += mac ? L"Option+" : L"Alt+";
  AppendKeyName(out, shortcut.keyCode);
  return out;
}

std::optional<Shortcut> ParseShortcut(std::wstring_view text) {
  std::wstring s;
  s.reserve(text.size());
  for (wchar_t c : text) {
    if (!IsCSpace(c)) s += AsciiToLower(c);
  }
  if (s.empty()) return Shortcut{};

  // The "+" key itself: a final "+" that follows another "+" (or stands alone)
  // is the key, as in "ctrl++" or "+". A final "+" after a word is a dangling
  // separator, so "ctrl+" names no key.
  std::wstring_view rest = s;
  bool plusKey = false;
  if (rest.back() == L'+' && (rest.size() == 1 || rest[rest.size() - 2] == L'+')) {
    plusKey = true;
    rest.remove_suffix(1);
  }

  std::int32_t modifiers = 0;
  std::int32_t key = 0;
  bool haveKey = false;
  size_t start = 0;
  while (true) {
    const size_t end = std::min(rest.find(L'+', start), rest.size());
    const bool last = end == rest.size();
    std::wstring_view token = rest.substr(start, end - start);
    if (token.empty() && last && plusKey) token = L"plus";
    std::int32_t tokenKey = 0;
    switch (token.empty() ? TokenResult::Invalid : ReadToken(token, modifiers, tokenKey)) {
      case TokenResult::Modifier:
        break;
      case TokenResult::Key:
        if (haveKey) return std::nullopt;  // only one key per shortcut
        haveKey = true;
        key = tokenKey;
        break;
      case TokenResult::Invalid:
        return std::nullopt;
    }
    if (last) break;
    start = end + 1;
  }
  if (!haveKey || IsModifierKey(key)) return std::nullopt;
  return Shortcut{key, modifiers};
}

std::wstring PresentShortcutText(std::wstring_view text, ShortcutPlatform platform) {
  std::wstring out(text);
  if (platform == ShortcutPlatform::Mac) {
    out = ReplaceAll(out, L"Command+", L"Cmd+");
    out = ReplaceAll(out, L"Control+", L"Cmd+");
    out = ReplaceAll(out, L"Ctrl+", L"Cmd+");
    out = ReplaceAll(out, L"Alt+", L"Option+");
  } else {
    out = ReplaceAll(out, L"Command+", L"Ctrl+");
    out = ReplaceAll(out, L"Cmd+", L"Ctrl+");
    out = ReplaceAll(out, L"Option+", L"Alt+");
  }
  return out;
}

std::wstring PresentModifierHint(std::wstring_view text, ShortcutPlatform platform) {
  const bool mac = platform == ShortcutPlatform::Mac;
  std::wstring out = PresentShortcutText(text, platform);
  out = ReplaceAll(out, L"{Primary}", mac ? L"Cmd" : L"Ctrl");
  out = ReplaceAll(out, L"{Alternate}", mac ? L"Option" : L"Alt");
  out = ReplaceAll(out, L"{Shift}", L"Shift");
  return out;
}

bool IsModifierKey(int keyCode) { return (keyCode >= 16 && keyCode <= 18) || (keyCode >= 160 && keyCode <= 165); }

}  // namespace zo
