#include "zo/core/shortcut_keys.h"

#include <gtest/gtest.h>

#include <set>

#include "zo/core/shortcut.h"
#include "zo/core/text.h"

namespace zo::detail {
namespace {

TEST(ShortcutKeysTest, TablesAreSortedAndUnique) {
  const auto names = ShortcutKeyNames();
  const auto tokens = ShortcutKeyTokens();
  EXPECT_EQ(names.size(), 53u);
  EXPECT_EQ(tokens.size(), 60u);
  for (size_t i = 1; i < names.size(); ++i) EXPECT_LT(names[i - 1].keyCode, names[i].keyCode);
  for (size_t i = 1; i < tokens.size(); ++i) EXPECT_LT(tokens[i - 1].token, tokens[i].token);
}

TEST(ShortcutKeysTest, NamesAndTokensAgree) {
  std::set<std::int32_t> named;
  for (const auto& n : ShortcutKeyNames()) {
    EXPECT_FALSE(n.text.empty());
    EXPECT_NE(n.keyCode, 0);
    EXPECT_FALSE(IsModifierKey(n.keyCode)) << n.keyCode;
    EXPECT_FALSE(n.keyCode >= 112 && n.keyCode <= 135) << "function keys are written by rule";
    named.insert(n.keyCode);
  }
  std::set<std::int32_t> tokened;
  for (const auto& t : ShortcutKeyTokens()) {
    const std::string shown = ToUtf8(t.token);
    EXPECT_TRUE(named.count(t.keyCode)) << shown;
    tokened.insert(t.keyCode);
    // Tokens are compared after lower-casing and removing spaces, and must not
    // be shadowed by the letter, digit and function-key rules or by "+".
    EXPECT_EQ(ToLower(std::wstring(t.token)), t.token) << shown;
    EXPECT_EQ(t.token.find_first_of(L" +"), std::wstring_view::npos) << shown;
    EXPECT_FALSE(t.token.size() >= 2 && t.token[0] == L'f') << shown;
    EXPECT_FALSE(t.token.size() == 1 && ((t.token[0] >= L'a' && t.token[0] <= L'z') ||
                                         (t.token[0] >= L'0' && t.token[0] <= L'9')))
        << shown;
    auto parsed = ParseShortcut(t.token);
    ASSERT_TRUE(parsed.has_value()) << shown;
    EXPECT_EQ(parsed->keyCode, t.keyCode) << shown;
  }
  EXPECT_EQ(named, tokened);
}

}  // namespace
}  // namespace zo::detail
