// Shortcut texts read into key equivalents, and those matched against key
// presses.

#include "zo/ui/menu_key_equivalent.h"

#include <gtest/gtest.h>

#include <iterator>
#include <string>

#include "zo/ui/shortcut_match.h"

namespace zo::ui {
namespace {

TEST(MenuKeyEquivalent, ReadsModifierWordsFunctionKeysAndNamedKeys) {
  struct Case {
    std::wstring text;
    std::wstring key;
    KeyMod mask;
  };
  const Case cases[] = {
      {L"Ctrl+Shift+S", L"s", kKeyModPrimary | kKeyModShift},
      {L"Shift+Ctrl+S", L"s", kKeyModPrimary | kKeyModShift},
      {L"Cmd+F", L"f", kKeyModPrimary},
      {L"Command+Option+K", L"k", kKeyModPrimary | kKeyModAlt},
      {L"F5", std::wstring(1, wchar_t{0xF708}), kKeyModNone},
      {L"F1", std::wstring(1, wchar_t{0xF704}), kKeyModNone},
      {L"Alt+F35", std::wstring(1, wchar_t{0xF726}), kKeyModAlt},
      {L"f5", L"", kKeyModNone},
      {L"F36", L"", kKeyModNone},
      {L"F0", L"", kKeyModNone},
      {L"Ctrl+Plus", L"=", kKeyModPrimary},
      {L"Plus", L"", kKeyModNone},
      {L"Ctrl+minus", L"-", kKeyModPrimary},
      {L"Ctrl+Space", L" ", kKeyModPrimary},
      {L"Space", L"", kKeyModNone},
      {L"Delete", std::wstring(1, kMenuKeyDelete), kKeyModNone},
      {L"del", std::wstring(1, kMenuKeyDelete), kKeyModNone},
      {L"Ctrl+Alt+Delete", std::wstring(1, kMenuKeyDelete), kKeyModPrimary | kKeyModAlt},
      {L"S", L"", kKeyModNone},
      {L"Ctrl+Ctrl+S", L"", kKeyModPrimary},  // each word is taken once
      {L"Ctrl+Enter", L"", kKeyModPrimary},
      {L"", L"", kKeyModNone},
  };
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    KeyMod mask = kKeyModShift;
    EXPECT_EQ(KeyEquivalent(cases[i].text, mask), cases[i].key) << "case " << i;
    EXPECT_EQ(mask, cases[i].mask) << "case " << i;
  }
}

TEST(MenuKeyEquivalent, BecomesAShortcutThatMatchesTheKeyPress) {
  KeyMod mask = kKeyModNone;
  const std::wstring key = KeyEquivalent(L"Ctrl+Shift+S", mask);
  const auto shortcut = KeyEquivalentShortcut(key, mask);
  ASSERT_TRUE(shortcut.has_value());
  EXPECT_TRUE(shortcut->Matches(KeyEvent{83, 0, kKeyModPrimary | kKeyModShift, false}));
  EXPECT_FALSE(shortcut->Matches(KeyEvent{83, 0, kKeyModPrimary, false}));

  const auto of = [](std::wstring_view text) {
    KeyMod m = kKeyModNone;
    const std::wstring k = KeyEquivalent(text, m);
    return KeyEquivalentShortcut(k, m);
  };
  EXPECT_EQ(of(L"F5"), (Shortcut{116, 0}));
  EXPECT_EQ(of(L"Ctrl+Plus"), (Shortcut{187, 1}));
  EXPECT_EQ(of(L"Del"), (Shortcut{46, 0}));
  EXPECT_EQ(of(L"Ctrl+,"), (Shortcut{188, 1}));
  EXPECT_EQ(of(L"Ctrl+7"), (Shortcut{55, 1}));
  // F25 and beyond have no virtual-key code; symbols off the US keys neither.
  EXPECT_FALSE(of(L"F25").has_value());
  EXPECT_FALSE(KeyEquivalentShortcut(L"\x00e9", kKeyModPrimary).has_value());
  EXPECT_FALSE(KeyEquivalentShortcut(L"", kKeyModPrimary).has_value());
}

}  // namespace
}  // namespace zo::ui
