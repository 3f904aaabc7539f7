// The clipboard seam: the process-local stand-in and installed backends.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "zo/platform/clipboard.h"

namespace zo::platform {
namespace {

class ScriptedClipboard final : public ClipboardBackend {
 public:
  std::optional<std::wstring> ReadText() override {
    ++reads;
    return scripted;
  }
  void WriteText(std::wstring_view text) override { writes.emplace_back(text); }
  bool IsSystemClipboard() const override { return true; }

  std::optional<std::wstring> scripted;
  int reads = 0;
  std::vector<std::wstring> writes;
};

TEST(ClipboardTest, ProcessLocalStandInKeepsTextAndSaysItIsNotTheSystemClipboard) {
  ASSERT_EQ(SetClipboardBackend(nullptr), nullptr);
  EXPECT_FALSE(IsSystemClipboard());
  WriteClipboardText(L"clip 01");
  EXPECT_EQ(ReadClipboardText(), std::optional<std::wstring>(L"clip 01"));
  WriteClipboardText(L"");
  EXPECT_EQ(ReadClipboardText(), std::optional<std::wstring>(L""));  // empty text is still text
}

TEST(ClipboardTest, InstalledBackendAnswersUntilRemoved) {
  WriteClipboardText(L"local");
  ScriptedClipboard fake;
  EXPECT_EQ(SetClipboardBackend(&fake), nullptr);
  EXPECT_TRUE(IsSystemClipboard());
  EXPECT_EQ(ReadClipboardText(), std::nullopt);
  fake.scripted = L"from elsewhere";
  EXPECT_EQ(ReadClipboardText(), std::optional<std::wstring>(L"from elsewhere"));
  WriteClipboardText(L"out");
  EXPECT_EQ(fake.reads, 2);
  EXPECT_EQ(fake.writes, std::vector<std::wstring>{L"out"});
  EXPECT_EQ(SetClipboardBackend(nullptr), &fake);
  EXPECT_EQ(ReadClipboardText(), std::optional<std::wstring>(L"local"));
}

}  // namespace
}  // namespace zo::platform
