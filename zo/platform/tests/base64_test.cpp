#include "zo/platform/base64.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace zo::platform {
namespace {

std::string Encode(std::string_view bytes) {
  return EncodeBase64(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}

std::vector<uint8_t> Bytes(std::string_view text) { return {text.begin(), text.end()}; }

TEST(Base64Test, Rfc4648VectorsRoundTrip) {
  const struct {
    const char* plain;
    const char* encoded;
  } cases[] = {
      {"", ""},
      {"f", "Zg=="},
      {"fo", "Zm8="},
      {"foo", "Zm9v"},
      {"foob", "Zm9vYg=="},
      {"fooba", "Zm9vYmE="},
      {"foobar", "Zm9vYmFy"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Encode(c.plain), c.encoded);
    std::vector<uint8_t> out = {1, 2, 3};
    ASSERT_TRUE(DecodeBase64(c.encoded, out)) << c.encoded;
    EXPECT_EQ(out, Bytes(c.plain)) << c.encoded;
  }
}

TEST(Base64Test, EveryByteValueAndLengthRoundTrips) {
  std::vector<uint8_t> bytes(256);
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(255 - i);
  for (size_t length = 0; length <= bytes.size(); ++length) {
    const std::string text = EncodeBase64(bytes.data(), length);
    ASSERT_EQ(text.size(), (length + 2) / 3 * 4);
    std::vector<uint8_t> out;
    ASSERT_TRUE(DecodeBase64(text, out));
    EXPECT_EQ(out, std::vector<uint8_t>(bytes.begin(), bytes.begin() + length));
  }
  EXPECT_EQ(Encode("\xfb\xff"), "+/8=");
}

TEST(Base64Test, NullOrEmptyInputEncodesEmpty) {
  EXPECT_EQ(EncodeBase64(nullptr, 5), "");
  const uint8_t byte = 1;
  EXPECT_EQ(EncodeBase64(&byte, 0), "");
}

TEST(Base64Test, MalformedTextIsRefusedAndLeavesNothing) {
  using namespace std::string_view_literals;
  const std::string_view cases[] = {
      "Zm9",           // not a whole group
      "Zm9vY",         // truncated group
      "Zg=",           // padding short of a group
      "Zm=v",          // third padded, fourth not
      "Z===",          // too much padding
      "====",          // padding only
      "Zg==Zm9v",      // padding before the last group
      "Zm9v\n",        // trailing line feed
      "Zm9vYmFy\n",    // a valid text followed by a line feed
      "Zm9 v",         // inner space
      " Zm9",          // leading space
      "Zm9v\r\nYmFy",  // line break between groups
      "Zm-_",          // URL-safe alphabet
      "Zm9\x80",       // high byte
      "Zm\0v"sv,       // embedded NUL counts as a character, not as the end
  };
  for (const std::string_view text : cases) {
    std::vector<uint8_t> out = {9, 9};
    EXPECT_FALSE(DecodeBase64(text, out)) << text;
    EXPECT_TRUE(out.empty()) << text;
  }
  // A failure in the last group drops what the earlier groups gave.
  std::vector<uint8_t> out;
  EXPECT_FALSE(DecodeBase64("Zm9vYm!y", out));
  EXPECT_TRUE(out.empty());
}

TEST(Base64Test, UnusedBitsOfPaddedGroupAreNotChecked) {
  std::vector<uint8_t> out;
  ASSERT_TRUE(DecodeBase64("Zh==", out));
  EXPECT_EQ(out, Bytes("f"));
  ASSERT_TRUE(DecodeBase64("Zm9=", out));
  EXPECT_EQ(out, Bytes("fo"));
}

}  // namespace
}  // namespace zo::platform
