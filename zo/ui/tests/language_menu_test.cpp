#include "zo/ui/language_menu.h"

#include <gtest/gtest.h>

#include <cwchar>
#include <string>
#include <vector>

namespace zo::ui {
namespace {

TEST(LanguageMenuTest, SystemDefaultSeparatorThenNativeNames) {
  const std::vector<MenuItem> items = BuildLanguageMenuItems(820, L"auto");
  ASSERT_EQ(items.size(), 13u);
  EXPECT_EQ(items[0].id, 820);
  EXPECT_EQ(items[0].text, L"System Default");
  EXPECT_TRUE(items[0].translateText);
  EXPECT_EQ(items[1].id, 0);
  EXPECT_TRUE(items[1].text.empty());
  EXPECT_TRUE(items[1].children.empty());
  const std::vector<std::wstring> names = {L"English", L"中文",       L"Français", L"Русский",
                                           L"Deutsch", L"日本語",     L"한국어",   L"Italiano",
                                           L"Polski",  L"Nederlands", L"Svenska"};
  for (std::size_t k = 0; k < names.size(); ++k) {
    const MenuItem& item = items[k + 2];
    EXPECT_EQ(item.id, 821 + static_cast<int>(k));
    EXPECT_EQ(item.text, names[k]);
    EXPECT_FALSE(item.translateText) << "native names are never translated";
    EXPECT_TRUE(item.enabled);
    EXPECT_TRUE(item.children.empty());
  }
}

TEST(LanguageMenuTest, ExactlyTheCurrentCodeIsChecked) {
  struct Case {
    const wchar_t* code;
    int checkedId;  // 0: none
  };
  for (const Case c : {Case{L"auto", 820}, Case{L"de", 825}, Case{L"sv", 831}, Case{L"", 0}, Case{L"DE", 0},
                       Case{L"de-AT", 0}}) {
    SCOPED_TRACE(std::string(c.code, c.code + std::wcslen(c.code)));
    for (const MenuItem& item : BuildLanguageMenuItems(820, c.code)) {
      EXPECT_EQ(item.checked, c.checkedId != 0 && item.id == c.checkedId) << item.id;
    }
  }
}

}  // namespace
}  // namespace zo::ui
