#include "zo/ui/font_family.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "zo/core/active_theme.h"

namespace zo::ui {
namespace {

// The registry is process-wide and only grows; tests that need room skip when
// an earlier test in this process has filled it.
bool RegistryHasRoom(std::size_t needed) {
  return DocumentFontFamilyCount() + needed <= static_cast<std::size_t>(MaxDocumentFontFamilies());
}

TEST(FontFamilyTest, ValuesAndNamesOfTheThemeFamilies) {
  EXPECT_FALSE(IsDocumentFontFamily(0));
  EXPECT_FALSE(IsDocumentFontFamily(1));
  EXPECT_TRUE(IsDocumentFontFamily(2));
  EXPECT_EQ(FontFamilyNameOf(kUiFontFamily), std::wstring(GetTheme().uiFontFamily));
  EXPECT_EQ(FontFamilyNameOf(kMonoFontFamily), std::wstring(GetTheme().monoFontFamily));
  EXPECT_EQ(FontFamilyNameOf(0), L"Inter");
  EXPECT_EQ(FontFamilyNameOf(1), L"JetBrains Mono");
  // A value never issued names the UI family.
  EXPECT_EQ(FontFamilyNameOf(600), L"Inter");
  EXPECT_EQ(FontFamilyNameOf(65535), L"Inter");
  EXPECT_EQ(MaxDocumentFontFamilies(), 512);
}

TEST(FontFamilyTest, RegistrationIsStableAndCaseSensitive) {
  if (!RegistryHasRoom(3)) GTEST_SKIP() << "registry filled earlier in this process";
  const std::size_t before = DocumentFontFamilyCount();
  EXPECT_EQ(RegisterFontFamily(L""), 0);
  EXPECT_EQ(DocumentFontFamilyCount(), before);

  const FontFamily lato = RegisterFontFamily(L"Lato");
  EXPECT_TRUE(IsDocumentFontFamily(lato));
  EXPECT_EQ(RegisterFontFamily(L"Lato"), lato);
  const FontFamily lower = RegisterFontFamily(L"lato");
  EXPECT_NE(lower, lato);
  EXPECT_TRUE(IsDocumentFontFamily(lower));
  EXPECT_EQ(FontFamilyNameOf(lato), L"Lato");
  EXPECT_EQ(FontFamilyNameOf(lower), L"lato");
  if (lato == before + 2) {  // both new to this process
    EXPECT_EQ(lower, before + 3);
    EXPECT_EQ(DocumentFontFamilyCount(), before + 2);
  }
}

TEST(FontFamilyTest, ConcurrentRegistrationGivesOneValuePerName) {
  constexpr int kThreads = 8;
  constexpr int kNames = 24;
  if (!RegistryHasRoom(kNames)) GTEST_SKIP() << "registry filled earlier in this process";
  std::vector<std::vector<FontFamily>> seen(kThreads, std::vector<FontFamily>(kNames));
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([t, &seen] {
      for (int k = 0; k < kNames; ++k) {
        const int n = (k + t * 5) % kNames;  // each thread in its own order
        seen[t][n] = RegisterFontFamily(L"Concurrent " + std::to_wstring(n));
        (void)FontFamilyNameOf(seen[t][n]);
        (void)DocumentFontFamilyCount();
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  std::vector<bool> used(MaxDocumentFontFamilies() + 2, false);
  for (int n = 0; n < kNames; ++n) {
    const FontFamily value = seen[0][n];
    ASSERT_TRUE(IsDocumentFontFamily(value));
    for (int t = 1; t < kThreads; ++t) EXPECT_EQ(seen[t][n], value);
    EXPECT_FALSE(used[value]) << "two names share value " << value;
    used[value] = true;
    EXPECT_EQ(FontFamilyNameOf(value), L"Concurrent " + std::to_wstring(n));
  }
}

TEST(FontFamilyTest, FullRegistryGivesTheUiFamilyAndKeepsOldValues) {
  const FontFamily first = RegisterFontFamily(L"Cap Keeper");
  ASSERT_TRUE(IsDocumentFontFamily(first)) << "registry filled before this test";
  for (int i = 0; DocumentFontFamilyCount() < 512; ++i) {
    const FontFamily value = RegisterFontFamily(L"Filler " + std::to_wstring(i));
    ASSERT_EQ(value, DocumentFontFamilyCount() + 1);
  }
  if (first < 513) {
    EXPECT_EQ(FontFamilyNameOf(513), L"Filler " + std::to_wstring(512 - first));
  }
  EXPECT_EQ(RegisterFontFamily(L"One Too Many"), 0);
  EXPECT_EQ(DocumentFontFamilyCount(), 512u);
  EXPECT_EQ(RegisterFontFamily(L"Cap Keeper"), first);
  EXPECT_EQ(FontFamilyNameOf(first), L"Cap Keeper");
  EXPECT_EQ(FontFamilyNameOf(514), L"Inter");
}

}  // namespace
}  // namespace zo::ui
