#pragma once
// Key equivalents of menu items: the shortcut text after an item's tab
// ("Ctrl+Shift+S", "F5", "Ctrl+Plus") read into one key and a modifier mask,
// and that pair turned into a shortcut that key events are matched against.
//
// Keys are written as the native menus write them: a lower-case character,
// " " for Space, U+F704 + n - 1 for function key Fn (n = 1 to 35) and
// U+F728 for Delete. Mask bits are KeyMod bits: "Cmd+", "Command+" and
// "Ctrl+" all mean the primary modifier (Ctrl on Linux), "Alt+" and
// "Option+" mean Alt; no word yields the Mac Control key.
//
// Pure; any thread.

#include <optional>
#include <string>
#include <string_view>

#include "zo/core/shortcut.h"
#include "zo/ui/key_event.h"

namespace zo::ui {

inline constexpr wchar_t kMenuKeyF1 = 0xF704;
inline constexpr wchar_t kMenuKeyDelete = 0xF728;

// The key of a shortcut text; empty for none. `mask` receives the modifier
// words found, also when no key results.
std::wstring KeyEquivalent(std::wstring_view shortcutText, KeyMod& mask);

// The shortcut (virtual-key code and modifiers) that presses a key
// equivalent on a PC keyboard; empty for an empty key and for keys without a
// virtual-key code (function keys beyond F24, most symbols).
std::optional<Shortcut> KeyEquivalentShortcut(std::wstring_view key, KeyMod mask);

}  // namespace zo::ui
