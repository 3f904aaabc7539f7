#include "zo/platform/path_text.h"

#include <gtest/gtest.h>

#include "zo/core/text.h"

namespace zo::platform {
namespace {

TEST(PathText, ValidUtf8MatchesTheTextConversion) {
  const std::string text = "clip \xc3\xa9t\xc3\xa9 \xf0\x9f\x8e\xac.mov";
  EXPECT_EQ(WideFromPathBytes(text), zo::ToWide(text));
  EXPECT_EQ(PathBytesFromWide(zo::ToWide(text)), text);
}

TEST(PathText, UndecodableBytesRoundTrip) {
  const std::string cases[] = {"caf\xe9",
                               "\xff\xfe",
                               "\xc3",
                               "a\xed\xa0\x80z" /* encoded surrogate */,
                               "\xc0\xaf" /* overlong */,
                               "\xf4\x90\x80\x80" /* above U+10FFFF */,
                               "\xe2\x82"};
  for (const std::string& bytes : cases) {
    const std::wstring wide = WideFromPathBytes(bytes);
    EXPECT_EQ(PathBytesFromWide(wide), bytes);
    for (wchar_t c : wide) EXPECT_FALSE(c == 0xFFFD);
  }
  EXPECT_EQ(WideFromPathBytes("caf\xe9"), std::wstring(L"caf") + wchar_t(0xDCE9));
}

TEST(PathText, OtherSurrogatesBecomeReplacementCharacters) {
  EXPECT_EQ(PathBytesFromWide(std::wstring(1, wchar_t(0xD800))), "\xef\xbf\xbd");
  EXPECT_EQ(PathBytesFromWide(std::wstring(1, wchar_t(0xDC41))), "\xef\xbf\xbd");
  EXPECT_EQ(PathBytesFromWide(std::wstring(1, wchar_t(0xDCFF))), "\xff");
}

}  // namespace
}  // namespace zo::platform
