// Labels, shortcut texts, separators and topology of menu records.

#include "zo/ui/menu_item.h"

#include <gtest/gtest.h>

namespace zo::ui {
namespace {

TEST(MenuItem, LabelDropsMnemonicsAndTheShortcut) {
  EXPECT_EQ(MenuLabel(L"&File"), L"File");
  EXPECT_EQ(MenuLabel(L"Save && Close"), L"Save & Close");
  EXPECT_EQ(MenuLabel(L"&Open...\tCtrl+O"), L"Open...");
  EXPECT_EQ(MenuLabel(L"Trailing&"), L"Trailing");
  EXPECT_EQ(MenuLabel(L"a&&&b"), L"a&b");
  EXPECT_EQ(MenuShortcutText(L"&Open...\tCtrl+O"), L"Ctrl+O");
  EXPECT_EQ(MenuShortcutText(L"a\tb\tc"), L"b\tc");
  EXPECT_EQ(MenuShortcutText(L"Open"), L"");
}

TEST(MenuItem, SeparatorAndTopology) {
  MenuItem separator;
  EXPECT_TRUE(IsMenuSeparator(separator));
  separator.swatches.push_back(Color{});
  EXPECT_TRUE(IsMenuSeparator(separator));  // swatches do not count

  MenuItem a;
  a.id = 3;
  a.children.resize(2);
  MenuItem b = a;
  b.checked = true;
  b.text = L"other";
  EXPECT_TRUE(a.HasSameTopology(b));
  b.children[1].id = 9;
  EXPECT_FALSE(a.HasSameTopology(b));
  b = a;
  b.swatches.push_back(Color{});
  EXPECT_FALSE(a.HasSameTopology(b));

  MenuItem moved = std::move(a);
  EXPECT_EQ(moved.children.size(), 2u);
}

}  // namespace
}  // namespace zo::ui
