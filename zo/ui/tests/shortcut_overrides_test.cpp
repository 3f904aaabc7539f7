#include "zo/ui/shortcut_overrides.h"

#include <gtest/gtest.h>

#include <string>

#include "zo/platform/json.h"

namespace zo::platform {
namespace {

Json Parsed(std::string_view text) {
  Json value;
  EXPECT_TRUE(Json::Parse(text, &value)) << text;
  return value;
}

TEST(ShortcutOverridesTest, ReadSkipsElementsWithoutACommand) {
  const Json settings = Parsed(R"({"shortcutOverrides": [
      {"command": "view.quickOpen", "shortcut": "Cmd+P"},
      {"shortcut": "Cmd+K"},
      {"command": "", "shortcut": "Cmd+K"},
      {"command": 5, "shortcut": "Cmd+K"},
      "view.loose",
      {"command": "view.unbound"},
      {"command": "view.odd", "shortcut": true},
      {"command": "vue.caf\u00e9", "shortcut": "Cmd+E"}
  ]})");
  const std::vector<ShortcutOverride> read = ReadShortcutOverrides(settings, "shortcutOverrides", 256);
  ASSERT_EQ(read.size(), 4u);
  EXPECT_EQ(read[0].command, L"view.quickOpen");
  EXPECT_EQ(read[0].shortcut, L"Cmd+P");
  EXPECT_EQ(read[1].command, L"view.unbound");
  EXPECT_EQ(read[1].shortcut, L"");
  EXPECT_EQ(read[2].command, L"view.odd");
  EXPECT_EQ(read[2].shortcut, L"");
  EXPECT_EQ(read[3].command, L"vue.caf\u00e9");
}

TEST(ShortcutOverridesTest, ReadOfAnythingButAnArrayIsEmpty) {
  for (const char* text : {R"({})", R"({"shortcutOverrides": {"command": "a"}})",
                           R"({"shortcutOverrides": "a"})", R"([{"command": "a"}])", "null"}) {
    EXPECT_TRUE(ReadShortcutOverrides(Parsed(text), "shortcutOverrides", 256).empty()) << text;
  }
}

TEST(ShortcutOverridesTest, ReadStopsAtTheMaximumCountOfValidEntries) {
  Json settings = Json::MakeObject();
  Json list(Json::Array{});
  list.Push(Json::MakeObject());  // no command: skipped, not counted
  for (int i = 0; i < 300; ++i) {
    Json entry = Json::MakeObject();
    entry.Set("command", Json("a." + std::to_string(i)));
    entry.Set("shortcut", Json("Cmd+K"));
    list.Push(std::move(entry));
  }
  settings.Set("shortcutOverrides", std::move(list));
  const std::vector<ShortcutOverride> read = ReadShortcutOverrides(settings, "shortcutOverrides", 256);
  ASSERT_EQ(read.size(), 256u);
  EXPECT_EQ(read.front().command, L"a.0");
  EXPECT_EQ(read.back().command, L"a.255");
  EXPECT_TRUE(ReadShortcutOverrides(settings, "shortcutOverrides", 0).empty());
}

TEST(ShortcutOverridesTest, WriteReplacesTheMemberWithCommandFirst) {
  Json settings = Parsed(R"({"shortcutOverrides": [1, 2], "theme": "dark"})");
  WriteShortcutOverrides(settings,
                         {{L"view.quickOpen", L"Cmd+P"}, {L"", L"Cmd+K"}, {L"vue.caf\u00e9", L""}},
                         "shortcutOverrides");
  EXPECT_EQ(settings.Write(),
            "{\"shortcutOverrides\":[{\"command\":\"view.quickOpen\",\"shortcut\":\"Cmd+P\"},"
            "{\"command\":\"vue.caf\xC3\xA9\",\"shortcut\":\"\"}],\"theme\":\"dark\"}");

  const std::vector<ShortcutOverride> back = ReadShortcutOverrides(settings, "shortcutOverrides", 256);
  ASSERT_EQ(back.size(), 2u);
  EXPECT_EQ(back[1].command, L"vue.caf\u00e9");

  Json notAnObject(true);
  WriteShortcutOverrides(notAnObject, {}, "shortcutOverrides");
  EXPECT_EQ(notAnObject.Write(), "{\"shortcutOverrides\":[]}");
}

}  // namespace
}  // namespace zo::platform
