#include "zo/core/text.h"

#include <gtest/gtest.h>

namespace zo {
namespace {

std::wstring W(std::initializer_list<uint32_t> values) {
  std::wstring s;
  for (auto v : values) s.push_back(static_cast<wchar_t>(v));
  return s;
}

TEST(TextTest, ToWideDecodesAndRepairs) {
  struct Case {
    std::string bytes;
    std::wstring wide;
  } cases[] = {
      {"\xC3\xA9", W({0xE9})},
      {"\xE2\x82\xAC", W({0x20AC})},
      {"\xF0\x9F\x98\x80", W({0x1F600})},
      {"\xC0\x80", W({0xFFFD, 0xFFFD})},                // overlong NUL
      {"\xED\xA0\x80", W({0xFFFD, 0xFFFD, 0xFFFD})},    // encoded surrogate
      {"\xE2\x82\x41", W({0xFFFD, 0xFFFD, 0x41})},
      {"a\xF0", W({0x61, 0xFFFD})},                     // truncated at the end
      {"\xF8", W({0xFFFD})},
      {"\xFF", W({0xFFFD})},
      {"\xF4\x90\x80\x80", W({0xFFFD, 0xFFFD, 0xFFFD, 0xFFFD})},  // above U+10FFFF
      {"", L""},
  };
  for (const auto& c : cases) EXPECT_EQ(ToWide(c.bytes), c.wide) << c.bytes;
}

TEST(TextTest, ToWideAcrossChunkBoundaries) {
  std::string ascii(3000, 'a');
  EXPECT_EQ(ToWide(ascii + "\xC3\xA9").size(), 3001u);

  // A two-byte sequence whose lead byte is the 1,024th byte is decoded whole.
  std::string straddle(1023, 'b');
  straddle += "\xC3\xA9";
  straddle += "tail";
  auto wide = ToWide(straddle);
  ASSERT_EQ(wide.size(), 1023u + 1 + 4);
  EXPECT_EQ(static_cast<uint32_t>(wide[1023]), 0xE9u);
  EXPECT_EQ(wide.substr(1024), L"tail");

  // Same with a four-byte sequence starting three bytes before the boundary,
  // following a non-ASCII chunk.
  std::string mixed = "\xC3\xA9" + std::string(1019, 'c') + "\xF0\x9F\x98\x80" + "z";
  auto w2 = ToWide(mixed);
  EXPECT_EQ(static_cast<uint32_t>(w2[1020]), 0x1F600u);
  EXPECT_EQ(w2.back(), L'z');
}

TEST(TextTest, ToUtf8EncodesAndRepairs) {
  EXPECT_EQ(ToUtf8(W({0xD800})), "\xEF\xBF\xBD");
  EXPECT_EQ(ToUtf8(W({0x110000})), "\xEF\xBF\xBD");
  EXPECT_EQ(ToUtf8(std::wstring(1, static_cast<wchar_t>(-1))), "\xEF\xBF\xBD");
  EXPECT_EQ(ToUtf8(W({0x10FFFF})), "\xF4\x8F\xBF\xBF");
  EXPECT_EQ(ToUtf8(L""), "");
  // Round trip of a long mixed text crossing several chunks.
  std::wstring text;
  for (int i = 0; i < 5000; ++i) text.push_back(static_cast<wchar_t>(i % 7 == 0 ? 0x4E2D : L'a' + i % 26));
  EXPECT_EQ(ToWide(ToUtf8(text)), text);
}

TEST(TextTest, FromUtf16) {
  EXPECT_EQ(FromUtf16(u"\xD83D\xDE00"), W({0x1F600}));
  EXPECT_EQ(FromUtf16(std::u16string{0xD83D, 0x41}), W({0xFFFD, 0x41}));
  EXPECT_EQ(FromUtf16(std::u16string{0xDC00}), W({0xFFFD}));
  EXPECT_EQ(FromUtf16(std::u16string{0x41, 0xD83D}), W({0x41, 0xFFFD}));
}

TEST(TextTest, PathKeepsInvalidBytes) {
  std::string bytes = "/tmp/caf\xE9.txt";  // Latin-1, not UTF-8
  EXPECT_EQ(PathFromUtf8(bytes).native(), bytes);
}

TEST(TextTest, CaseHelpers) {
  EXPECT_TRUE(EqualsNoCase(L"Hello", L"hELLO"));
  EXPECT_FALSE(EqualsNoCase(L"Hell", L"Hello"));
  EXPECT_FALSE(EqualsNoCase(L"Hello", L"Hell"));
  EXPECT_EQ(ToLower(L"MiXeD 123 \u00C9"), L"mixed 123 \u00C9");  // only ASCII letters fold
  for (auto name : {L"UNSCII", L"unscii", L"PERFECT DOS VGA 437 WIN", L"perfect dos vga 437 win",
                    L"PXPLUS IBM VGA 8X16", L"pxplus ibm vga 8x16"})
    EXPECT_TRUE(IsSuiteDosFontFamily(name)) << name;
  EXPECT_FALSE(IsSuiteDosFontFamily(L"unscii-16"));
  EXPECT_FALSE(IsSuiteDosFontFamily(L""));
}

TEST(TextTest, ByteSizes) {
  struct Case {
    unsigned long long n;
    ByteSizeReading reading;
    const char* text;
  } cases[] = {
      {1023, ByteSizeReading::Compact, "1023 B"},
      {1023, ByteSizeReading::Detailed, "1023 B"},
      {1536, ByteSizeReading::Compact, "1 KB"},
      {1536, ByteSizeReading::Detailed, "1.5 KB"},
      {1048576, ByteSizeReading::Detailed, "1.00 MB"},
      {1048575, ByteSizeReading::Detailed, "1024.0 KB"},
      {3 * 1048576 + 1, ByteSizeReading::Compact, "3 MB"},
      {1073741824, ByteSizeReading::Compact, "1.0 GB"},
      {1ull << 40, ByteSizeReading::Detailed, "1.00 TB"},
      {~0ull, ByteSizeReading::Compact, "16777216.0 TB"},
  };
  for (const auto& c : cases) EXPECT_EQ(FormatByteSizeUtf8(c.n, c.reading), c.text) << c.n;
}

}  // namespace
}  // namespace zo
