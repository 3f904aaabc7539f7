#include "zo/ui/shortcut_match.h"

namespace zo {
namespace {

constexpr std::int32_t kDeleteKey = 46;
constexpr std::int32_t kBackspaceKey = 8;

// Keys that may also match by the character they type, so that a shortcut
// still fires on layouts that put the character on another key.
wchar_t CharacterOfKey(std::int32_t keyCode) {
  switch (keyCode) {
    case 187: return L'=';
    case 189: return L'-';
    case 191: return L'/';
    case 219: return L'[';
    case 220: return L'\\';
    case 221: return L']';
    default: return 0;
  }
}

}  // namespace

bool Shortcut::Matches(const ui::KeyEvent& event) const {
  if (keyCode == 0) return false;
  const std::int32_t eventModifiers = event.modifiers;
  if (modifiers == eventModifiers) {
    if (event.key == keyCode) return true;
    if (keyCode == kDeleteKey && event.key == kBackspaceKey) return true;
  }
  if ((modifiers & (kShortcutPrimary | kShortcutAlt)) != kShortcutPrimary) return false;
  const wchar_t character = CharacterOfKey(keyCode);
  if (character == 0 || !ui::CtrlShortcutMatchesCharacter(event, character)) return false;
  // Without Shift in the shortcut the layout may need Shift to type the
  // character; with Shift in the shortcut the event must carry it too.
  return (modifiers & kShortcutShift) == 0 || (eventModifiers & kShortcutShift) != 0;
}

}  // namespace zo
