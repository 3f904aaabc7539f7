#include "zo/core/shortcut.h"

#include <gtest/gtest.h>

#include "zo/core/text.h"

namespace zo {
namespace {

std::string Show(std::wstring_view text) { return ToUtf8(text); }

TEST(ShortcutTest, ParsesValidText) {
  struct Case {
    const wchar_t* text;
    Shortcut expected;
  } cases[] = {
      {L"Ctrl+Shift+K", {75, 3}},
      {L"shift + ctrl + k", {75, 3}},
      {L"Command+Shift+k", {75, 3}},
      {L"Cmd+Option+F5", {116, 5}},
      {L"control+alt+del", {46, 5}},
      {L"ctrl+ctrl+a", {65, 1}},  // modifiers may repeat
      {L"ctrl+5", {53, 1}},
      {L"f", {70, 0}},            // a single letter, not a function key
      {L"f1x", {112, 0}},         // text after the digits is ignored
      {L"F24", {135, 0}},
      {L"ctrl++", {187, 1}},
      {L"Cmd++", {187, 1}},
      {L"+", {187, 0}},
      {L"ctrl+plus", {187, 1}},
      {L"Shift + Cmd + +", {187, 3}},
      {L"ctrl+minus", {189, 1}},
      {L"ctrl+-", {189, 1}},
      {L"shift+\\", {220, 2}},
      {L"Numpad 7", {103, 0}},
      {L"Numpad *", {106, 0}},
      {L"MEDIA PLAY/PAUSE", {179, 0}},
      {L"option+escape", {27, 4}},
      {L"Insert", {45, 0}},
      {L"\tCtrl\n+\rZ\v", {90, 1}},
      {L"", {0, 0}},
      {L"   ", {0, 0}},
  };
  for (const auto& c : cases) {
    auto parsed = ParseShortcut(c.text);
    ASSERT_TRUE(parsed.has_value()) << Show(c.text);
    EXPECT_EQ(*parsed, c.expected) << Show(c.text);
  }
}

TEST(ShortcutTest, RejectsInvalidText) {
  const wchar_t* cases[] = {
      L"ctrl",      L"ctrl+",      L"ctrl+a+b", L"f25",    L"ctrl+=", L"numpad12", L"f0",
      L"fx",        L"f99999999999999999999999", L"ctrl++a", L"ctrl+a+", L"++",    L"a+a",
      L"?",         L"shift+\u00e9", L"ctrl+plus+", L"shift+",  L"Ctrl+Alt",
  };
  for (const wchar_t* text : cases) EXPECT_FALSE(ParseShortcut(text).has_value()) << Show(text);
}

TEST(ShortcutTest, DisplayText) {
  struct Case {
    Shortcut shortcut;
    const wchar_t* mac;
    const wchar_t* windows;
  } cases[] = {
      {{75, 3}, L"Cmd+Shift+K", L"Ctrl+Shift+K"},
      {{116, 5}, L"Cmd+Option+F5", L"Ctrl+Alt+F5"},
      {{65, 7}, L"Cmd+Shift+Option+A", L"Ctrl+Shift+Alt+A"},
      {{187, 1}, L"Cmd++", L"Ctrl++"},
      {{0, 7}, L"", L""},
      {{200, 0}, L"?", L"?"},
      {{16, 2}, L"Shift+?", L"Shift+?"},
      {{48, 0}, L"0", L"0"},
      {{96, 0}, L"Numpad 0", L"Numpad 0"},
      {{105, 4}, L"Option+Numpad 9", L"Alt+Numpad 9"},
      {{135, 0}, L"F24", L"F24"},
      {{220, 0}, L"\\", L"\\"},
      {{32, 1}, L"Cmd+Space", L"Ctrl+Space"},
      {{179, 0}, L"Media Play/Pause", L"Media Play/Pause"},
      {{45, 1}, L"Cmd+Insert", L"Ctrl+Insert"},  // not "-", which reads back as Minus
      {{59, 0}, L"?", L"?"},                     // not ";", which reads back as key 186
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ShortcutTextForPlatform(c.shortcut, ShortcutPlatform::Mac), c.mac) << c.shortcut.keyCode;
    EXPECT_EQ(ShortcutTextForPlatform(c.shortcut, ShortcutPlatform::Windows), c.windows) << c.shortcut.keyCode;
    // Any value other than Mac reads as Windows.
    EXPECT_EQ(ShortcutTextForPlatform(c.shortcut, static_cast<ShortcutPlatform>(7)), c.windows);
  }
  EXPECT_EQ((Shortcut{65, 1}.ToText()), L"Cmd+A");
}

// Saved overrides are written with ToText and read back with ParseShortcut:
// every key either comes back unchanged or is written "?", which is refused
// rather than read as some other key.
TEST(ShortcutTest, DisplayTextReadsBackAsTheSameShortcut) {
  for (std::int32_t code = 1; code < 256; ++code) {
    for (std::int32_t modifiers = 0; modifiers < 8; ++modifiers) {
      const Shortcut shortcut{code, modifiers};
      for (auto platform : {ShortcutPlatform::Mac, ShortcutPlatform::Windows}) {
        const std::wstring text = ShortcutTextForPlatform(shortcut, platform);
        auto parsed = ParseShortcut(text);
        if (text.back() == L'?') {
          EXPECT_FALSE(parsed.has_value()) << Show(text);
        } else {
          ASSERT_TRUE(parsed.has_value()) << Show(text);
          EXPECT_EQ(*parsed, shortcut) << Show(text) << " code " << code;
        }
      }
    }
  }
}

TEST(ShortcutTest, PresentShortcutText) {
  struct Case {
    const wchar_t* text;
    ShortcutPlatform platform;
    const wchar_t* expected;
  } cases[] = {
      {L"Press Ctrl+Z to undo, Alt+Z to redo.", ShortcutPlatform::Mac, L"Press Cmd+Z to undo, Option+Z to redo."},
      {L"Press Cmd+Z to undo, Option+Z to redo.", ShortcutPlatform::Windows, L"Press Ctrl+Z to undo, Alt+Z to redo."},
      {L"Command+A, Control+B, Ctrl+C", ShortcutPlatform::Mac, L"Cmd+A, Cmd+B, Cmd+C"},
      {L"Command+A, Cmd+B, Control+C", ShortcutPlatform::Windows, L"Ctrl+A, Ctrl+B, Control+C"},
      {L"ctrl+z and alt+z", ShortcutPlatform::Mac, L"ctrl+z and alt+z"},
      {L"Ctrl+Alt+Ctrl+", ShortcutPlatform::Mac, L"Cmd+Option+Cmd+"},
      {L"Ctrl", ShortcutPlatform::Mac, L"Ctrl"},
      {L"", ShortcutPlatform::Windows, L""},
  };
  for (const auto& c : cases) EXPECT_EQ(PresentShortcutText(c.text, c.platform), c.expected) << Show(c.text);
}

TEST(ShortcutTest, PresentModifierHint) {
  const wchar_t* hint = L"{Primary}-click or Ctrl+drag; {Alternate}+{Shift} adds; Option+X";
  EXPECT_EQ(PresentModifierHint(hint, ShortcutPlatform::Mac),
            L"Cmd-click or Cmd+drag; Option+Shift adds; Option+X");
  EXPECT_EQ(PresentModifierHint(hint, ShortcutPlatform::Windows),
            L"Ctrl-click or Ctrl+drag; Alt+Shift adds; Alt+X");
}

TEST(ShortcutTest, ModifierKeys) {
  for (int code : {16, 17, 18, 160, 161, 162, 163, 164, 165}) EXPECT_TRUE(IsModifierKey(code)) << code;
  for (int code : {0, 15, 19, 91, 92, 159, 166}) EXPECT_FALSE(IsModifierKey(code)) << code;
}

TEST(ShortcutTest, LinuxUsesCtrlAndAltWording) {
  EXPECT_EQ(CurrentShortcutPlatform(), ShortcutPlatform::Windows);
  // Saved text keeps the Mac wording on every platform.
  EXPECT_EQ((Shortcut{83, 5}.ToText()), L"Cmd+Option+S");
}

}  // namespace
}  // namespace zo
