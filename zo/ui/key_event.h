#pragma once
// Key events as the element tree receives them. Key codes are Windows
// virtual-key codes on every platform; modifiers are a KeyMod bit set.

#include <cstdint>

namespace zo::ui {

// Bit set of held modifier keys. Any combination of bits is a valid value.
enum KeyMod : std::int32_t {
  kKeyModNone = 0,
  kKeyModPrimary = 1,  // Command on macOS; Ctrl elsewhere
  kKeyModShift = 2,
  kKeyModAlt = 4,      // Option on macOS
};

constexpr KeyMod operator|(KeyMod a, KeyMod b) {
  return static_cast<KeyMod>(static_cast<std::int32_t>(a) | static_cast<std::int32_t>(b));
}
constexpr KeyMod operator&(KeyMod a, KeyMod b) {
  return static_cast<KeyMod>(static_cast<std::int32_t>(a) & static_cast<std::int32_t>(b));
}
constexpr KeyMod& operator|=(KeyMod& a, KeyMod b) { return a = a | b; }

struct KeyEvent {
  // Virtual-key code: 0x1B Escape, 0x20 Space, 0x30-0x39 digits, 0x41-0x5A
  // letters, 0x60-0x6F keypad, 0xBA-0xE2 punctuation keys.
  std::int32_t key = 0;
  wchar_t character = 0;  // the character the key produced; 0 when none
  KeyMod modifiers = kKeyModNone;
  bool repeat = false;    // an auto-repeated press
};

// True when the event typed exactly `character` (a printable character: 32 or
// more and not 127) with the primary modifier held and Alt not held; Shift may
// be held, since some layouts need it to type the character.
bool CtrlShortcutMatchesCharacter(const KeyEvent& event, wchar_t character);

}  // namespace zo::ui
