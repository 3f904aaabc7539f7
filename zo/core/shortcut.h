#pragma once
// Keyboard shortcuts: one key (a Windows virtual-key code) and a set of
// modifier bits. Text output and parsing are pure functions, safe on any
// thread.
//
// Invariants: keyCode 0 is the empty shortcut (no shortcut at all). Parsing
// never yields a modifier key (Shift, Control, Alt and their left/right
// variants) as the key.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace zo {

namespace ui {
struct KeyEvent;
}

// Wording of modifier names: Mac writes "Cmd" and "Option", Windows "Ctrl"
// and "Alt". Any value other than Mac reads as Windows.
enum class ShortcutPlatform : int {
  Windows = 0,
  Mac = 1,
};

// Modifier bits of Shortcut::modifiers (and of key events).
inline constexpr std::int32_t kShortcutPrimary = 1;  // Command on the Mac, Ctrl elsewhere
inline constexpr std::int32_t kShortcutShift = 2;
inline constexpr std::int32_t kShortcutAlt = 4;      // Option on the Mac

struct Shortcut {
  std::int32_t keyCode = 0;
  std::int32_t modifiers = 0;

  bool operator==(const Shortcut&) const = default;

  // The display text in Mac wording ("Cmd+Shift+K"). This is also the form in
  // which shortcut overrides are saved.
  std::wstring ToText() const;

  // Whether a key press runs this shortcut. Implemented by the UI library
  // (zo/ui/shortcut_match.h), which owns key events.
  bool Matches(const ui::KeyEvent& event) const;
};

// The display text for the given wording; empty for the empty shortcut. Keys
// without a name are written "?".
std::wstring ShortcutTextForPlatform(Shortcut shortcut, ShortcutPlatform platform);

// Parses typed or saved shortcut text (case and white space ignored). Blank
// text gives the empty shortcut; text that is not a shortcut gives no value.
std::optional<Shortcut> ParseShortcut(std::wstring_view text);

// Rewrites modifier words ("Ctrl+", "Cmd+", "Alt+", ...) inside a text for the
// platform's wording. Case-sensitive.
std::wstring PresentShortcutText(std::wstring_view text, ShortcutPlatform platform);

// PresentShortcutText, then fills the placeholders "{Primary}", "{Alternate}"
// and "{Shift}" with the platform's modifier names.
std::wstring PresentModifierHint(std::wstring_view text, ShortcutPlatform platform);

// The wording of the platform the program runs on.
ShortcutPlatform CurrentShortcutPlatform();

// True for Shift, Control and Alt (16, 17, 18) and their left and right
// variants (160 to 165).
bool IsModifierKey(int keyCode);

}  // namespace zo
