#include <gtest/gtest.h>

#include <atomic>

#include <filesystem>
#include <fstream>
#include <string>

#include "reelmint/gfx/title_font_services.h"
#include "reelmint/gfx/title_fonts.h"
#include "zo/core/text.h"

namespace rmt::gfx {
namespace {

std::wstring Fallback() { return font_services::IsEmbeddedFontFamily(L"Urbanist") ? L"Urbanist" : L"Inter"; }

TEST(TitleFonts, ResolvesBuiltInEmptyMissingAndInstalledFamilies) {
  const std::wstring dos = font_services::IsEmbeddedFontFamily(L"unscii") ? L"unscii" : Fallback();
  struct Case {
    std::wstring asked;
    std::wstring family;
    std::wstring missing;
    bool substituted;
  };
  const Case cases[] = {
      {L"satoshi", Fallback(), L"", false},
      {L"URBANIST", Fallback(), L"", false},
      {L"PxPlus IBM VGA 8x16", dos, L"", false},
      {L"", Fallback(), L"", false},
      {L"No Such Family 17", Fallback(), L"No Such Family 17", true},
      {L"dejavu sans", L"dejavu sans", L"", false},
      {L"JetBrains Mono", L"JetBrains Mono", L"", false},
  };
  for (const Case& c : cases) {
    const TitleFontResolution r = ResolveTitleFont(c.asked, 0);
    EXPECT_EQ(r.family, c.family) << zo::ToUtf8(c.asked);
    EXPECT_EQ(r.missingFamily, c.missing) << zo::ToUtf8(c.asked);
    EXPECT_EQ(r.substituted, c.substituted) << zo::ToUtf8(c.asked);
  }
}

TEST(TitleFonts, BundledFacesOnlyForBuiltInFamilies) {
  EXPECT_EQ(BundledTitleFontDescriptor(L"Inter", false), nullptr);
  EXPECT_EQ(BundledTitleFontDescriptor(L"Anything", true), nullptr);
  // The DOS families share one face whatever the weight.
  EXPECT_EQ(BundledTitleFontDescriptor(L"unscii", true), BundledTitleFontDescriptor(L"Perfect DOS VGA 437 Win", false));
}

TEST(TitleFonts, MappedFamilyNeedsAMediaIdAndChangesTheGeneration) {
  const std::filesystem::path source = "/usr/share/fonts/truetype/dejavu/DejaVuMathTeXGyre.ttf";
  if (!std::filesystem::exists(source)) GTEST_SKIP() << "no font file to map";
  const std::filesystem::path dir = std::filesystem::temp_directory_path() / ("title_fonts_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  const std::filesystem::path copy = dir / "math.ttf";
  std::filesystem::copy_file(source, copy, std::filesystem::copy_options::overwrite_existing);

  const std::wstring family = L"DejaVu Math TeX Gyre";
  const std::uint64_t before = font_services::MappedFontCollectionGeneration();
  SyncTitleFontFiles({copy, copy});
  const std::uint64_t after = font_services::MappedFontCollectionGeneration();
  EXPECT_EQ(after, before + 1);
  SyncTitleFontFiles({copy});  // the same set: nothing changes
  EXPECT_EQ(font_services::MappedFontCollectionGeneration(), after);

  const TitleFontResolution mapped = ResolveTitleFont(family, 7);
  EXPECT_EQ(mapped.family, family);
  EXPECT_FALSE(mapped.substituted);
  EXPECT_NE(TitleFontCollection(family, 7), nullptr);
  // Without a media id the family must be installed, which it is not.
  const TitleFontResolution unmapped = ResolveTitleFont(family, 0);
  EXPECT_TRUE(unmapped.substituted);
  EXPECT_EQ(unmapped.missingFamily, family);

  // Unmapping clears the cached resolution through the generation.
  SyncTitleFontFiles({});
  EXPECT_TRUE(ResolveTitleFont(family, 7).substituted);
  std::filesystem::remove_all(dir);
}

TEST(TitleFonts, CacheSurvivesManyDistinctKeys) {
  for (int i = 0; i < 70; ++i) {
    const std::wstring family = L"Missing " + std::to_wstring(i);
    const TitleFontResolution r = ResolveTitleFont(family, static_cast<std::uint64_t>(i % 2));
    ASSERT_TRUE(r.substituted);
    ASSERT_EQ(r.missingFamily, family);
  }
  EXPECT_EQ(ResolveTitleFont(L"Missing 3", 1).missingFamily, L"Missing 3");
}

}  // namespace
}  // namespace rmt::gfx

#include <thread>

namespace rmt::gfx {
namespace {

TEST(TitleFonts, ResolvesFromSeveralThreadsWhileFilesAreMapped) {
  std::vector<std::thread> threads;
  std::atomic<int> wrong{0};
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([t, &wrong] {
      for (int i = 0; i < 200; ++i) {
        const std::wstring family = L"Absent " + std::to_wstring((t * 7 + i) % 80);
        const TitleFontResolution r = ResolveTitleFont(family, static_cast<std::uint64_t>(i % 3));
        if (!r.substituted || r.missingFamily != family) ++wrong;
      }
    });
  }
  threads.emplace_back([] {
    for (int i = 0; i < 20; ++i) SyncTitleFontFiles({"/nonexistent/concurrent-" + std::to_string(i % 2) + ".ttf"});
    SyncTitleFontFiles({});
  });
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(wrong.load(), 0);
}

}  // namespace
}  // namespace rmt::gfx
