#include "zo/ui/key_event.h"

namespace zo::ui {

bool CtrlShortcutMatchesCharacter(const KeyEvent& event, wchar_t character) {
  if (character < 32 || character == 127) return false;
  if ((event.modifiers & (kKeyModPrimary | kKeyModAlt)) != kKeyModPrimary) return false;
  return event.character == character;
}

}  // namespace zo::ui
