#include "zo/ui/shortcut_match.h"

#include <gtest/gtest.h>

namespace zo::ui {
namespace {

KeyEvent Key(std::int32_t key, wchar_t character, std::int32_t modifiers) {
  return KeyEvent{key, character, static_cast<KeyMod>(modifiers), false};
}

TEST(KeyEventTest, CtrlShortcutMatchesCharacter) {
  struct Case {
    std::int32_t modifiers;
    wchar_t typed;
    wchar_t wanted;
    bool expected;
  } cases[] = {
      {1, L']', L']', true},
      {3, L']', L']', true},    // Shift may be held
      {5, L']', L']', false},   // Alt may not
      {7, L']', L']', false},
      {0, L']', L']', false},   // the primary modifier is required
      {2, L']', L']', false},
      {1, L'}', L']', false},
      {1, L' ', L' ', true},
      {1, 31, 31, false},       // control characters never match
      {1, 127, 127, false},
      {1, -5, -5, false},
      {1, 0, 0, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(CtrlShortcutMatchesCharacter(Key(0, c.typed, c.modifiers), c.wanted), c.expected)
        << "modifiers " << c.modifiers << " char " << static_cast<int>(c.typed);
  }
}

TEST(KeyEventTest, ModifierBitsCombine) {
  KeyMod mods = kKeyModPrimary | kKeyModShift;
  EXPECT_EQ(mods, 3);
  mods |= kKeyModAlt;
  EXPECT_EQ(mods & kKeyModShift, kKeyModShift);
  EXPECT_EQ(static_cast<std::int32_t>(mods), 7);
}

TEST(ShortcutMatchTest, Matches) {
  struct Case {
    Shortcut shortcut;
    KeyEvent event;
    bool expected;
  } cases[] = {
      {{0, 0}, Key(0, 0, 0), false},          // the empty shortcut matches nothing
      {{65, 1}, Key(65, L'a', 1), true},
      {{65, 1}, Key(65, L'a', 3), false},
      {{65, 1}, Key(66, L'a', 1), false},     // letters never match by character
      {{46, 0}, Key(46, 0, 0), true},
      {{46, 0}, Key(8, 0, 0), true},          // Delete also fires on Backspace
      {{46, 2}, Key(8, 0, 2), true},
      {{46, 0}, Key(8, 0, 2), false},
      {{8, 0}, Key(46, 0, 0), false},         // but not the other way round
      {{221, 1}, Key(57, L']', 1), true},     // another key typed "]"
      {{221, 1}, Key(57, L']', 3), true},     // ... needing Shift on this layout
      {{221, 1}, Key(57, L']', 5), false},
      {{221, 1}, Key(57, L'}', 1), false},
      {{221, 3}, Key(57, L']', 1), false},    // a Shift shortcut needs Shift
      {{221, 3}, Key(57, L']', 3), true},
      {{221, 5}, Key(57, L']', 5), false},    // no character match with Alt
      {{221, 5}, Key(221, 0, 5), true},
      {{187, 1}, Key(48, L'=', 1), true},
      {{187, 1}, Key(48, L'+', 3), false},    // the key stands for "=", not "+"
      {{189, 1}, Key(0, L'-', 1), true},
      {{191, 1}, Key(0, L'/', 1), true},
      {{219, 1}, Key(0, L'[', 1), true},
      {{220, 1}, Key(0, L'\\', 1), true},
      {{189, 0}, Key(0, L'-', 0), false},     // character matching needs the primary modifier
      {{190, 1}, Key(0, L'.', 1), false},     // and only these six keys take part
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.shortcut.Matches(c.event), c.expected)
        << "shortcut " << c.shortcut.keyCode << "/" << c.shortcut.modifiers << " event " << c.event.key << "/"
        << static_cast<int>(c.event.character) << "/" << c.event.modifiers;
  }
}

TEST(ShortcutMatchTest, ParsedTextMatchesItsKey) {
  auto shortcut = ParseShortcut(L"Ctrl+]");
  ASSERT_TRUE(shortcut.has_value());
  EXPECT_TRUE(shortcut->Matches(Key(221, L']', kKeyModPrimary)));
  EXPECT_TRUE(shortcut->Matches(Key(0, L']', kKeyModPrimary | kKeyModShift)));
}

}  // namespace
}  // namespace zo::ui
