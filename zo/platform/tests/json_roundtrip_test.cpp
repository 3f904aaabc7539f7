// Properties across writer and parser: generated values survive write then
// parse, and damaged text is refused without harm.

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "zo/platform/json.h"
#include "zo/platform/utf8_scalar.h"

namespace zo::platform {
namespace {

// Builds random values in the forms the parser gives back: unsigned integers
// only above the signed range, doubles only where the text is not an integer.
class ValueGenerator {
 public:
  explicit ValueGenerator(uint64_t seed) : random_(seed) {}

  Json Value(int depth) {
    const int kind = Pick(depth >= 6 ? 6 : 8);
    switch (kind) {
      case 0: return Json();
      case 1: return Json(Pick(2) == 1);
      case 2: return Json(SignedInteger());
      case 3: return Json((uint64_t{1} << 63) + (random_() >> 1));
      case 4: return Json(Double());
      case 5: return Json(Bytes());
      case 6: {
        Json array(Json::Array{});
        for (int i = Pick(6); i > 0; --i) array.Push(Value(depth + 1));
        return array;
      }
      default: {
        Json object = Json::MakeObject();
        for (int i = Pick(6); i > 0; --i) object.Set(Bytes(), Value(depth + 1));
        return object;
      }
    }
  }

 private:
  int Pick(int count) { return static_cast<int>(random_() % static_cast<uint64_t>(count)); }

  int64_t SignedInteger() {
    switch (Pick(3)) {
      case 0: return static_cast<int64_t>(random_());
      case 1: return Pick(2000) - 1000;
      default: return Pick(2) ? std::numeric_limits<int64_t>::min() : std::numeric_limits<int64_t>::max();
    }
  }

  double Double() {
    for (;;) {
      double d;
      switch (Pick(3)) {
        case 0: d = std::bit_cast<double>(random_()); break;  // any bit pattern, subnormals too
        case 1: d = static_cast<double>(Pick(100000) - 50000) / 64.0; break;
        default: d = std::ldexp(static_cast<double>(random_() >> 11), Pick(200) - 150); break;
      }
      if (!std::isfinite(d)) continue;
      const std::string text = Json(d).Write();
      if (text.find_first_of(".e") != std::string::npos) return d;  // else it reads back as an integer
    }
  }

  // Any bytes: quotes, backslashes, control bytes, invalid UTF-8.
  std::string Bytes() {
    static constexpr char kAlphabet[] = "ab\"\\/\x01\x1f\n\t\x7f\xC3\xA9\xFF\xF0\x9F\x98\x80 ";
    std::string text;
    for (int i = Pick(10); i > 0; --i) {
      text.push_back(Pick(4) == 0 ? static_cast<char>(random_() & 0xFF)
                                  : kAlphabet[Pick(static_cast<int>(sizeof kAlphabet) - 1)]);
    }
    return text;
  }

  std::mt19937_64 random_;
};

TEST(JsonRoundTripTest, GeneratedValuesSurviveWriteAndParse) {
  ValueGenerator generator(20240611);
  for (int i = 0; i < 400; ++i) {
    const Json value = generator.Value(0);
    for (int indent : {0, 2}) {
      const std::string text = value.Write(indent);
      Json parsed;
      std::string error;
      ASSERT_TRUE(Json::Parse(text, &parsed, &error)) << error << "\n" << text;
      ASSERT_EQ(parsed, value) << text;
      ASSERT_EQ(parsed.Write(indent), text);
    }
  }
}

// Containers wider than the parser's scratch blocks, nested, with heap-sized
// strings and keys written out of order.
TEST(JsonRoundTripTest, WideContainers) {
  std::mt19937_64 random(99);
  constexpr int kMembers = 70;
  Json expected(Json::Array{});
  std::string text = "[";
  for (int i = 0; i < 66; ++i) {
    std::vector<Json::Object::Member> members;
    if (i > 0) text += ",";
    text += "{";
    for (int k = 0; k < kMembers; ++k) {
      const std::string key = "key number " + std::to_string(k * 31 % kMembers) + " of a long name";
      const std::string value(static_cast<size_t>(random() % 40), 'v');
      Json member = k % 2 ? Json(value) : Json(Json::Array{k, value, Json::Array{}});
      if (k > 0) text += ",";
      text += "\"" + key + "\":" + member.Write();
      members.emplace_back(key, std::move(member));
    }
    text += "}";
    expected.Push(Json(Json::Object(std::move(members))));
  }
  text += "]";
  ASSERT_EQ(expected[size_t{0}].Size(), static_cast<size_t>(kMembers));
  Json parsed;
  std::string error;
  ASSERT_TRUE(Json::Parse(text, &parsed, &error)) << error;
  EXPECT_EQ(parsed, expected);
  ASSERT_TRUE(Json::Parse(text, &parsed, &error, {}, {}, true)) << error;
  EXPECT_EQ(parsed, expected);
}

// Every prefix of a document, and seeded random damage to it, is refused or
// read without crashing; the sanitizer build checks the memory side.
TEST(JsonRoundTripTest, DamagedTextIsHandled) {
  const std::string document =
      R"({"a":[1,-2,3.5e-7,true,false,null,"x\"\\\/\b\f\n\r\t\u00e9\uD83D\uDE00"],)"
      R"("b":{"c":{},"d":[]},"e":18446744073709551615,"f":-9223372036854775808})";
  ASSERT_TRUE(Json::Parse(document, nullptr) == false);
  Json value;
  ASSERT_TRUE(Json::Parse(document, &value));
  for (size_t n = 0; n < document.size(); ++n) {
    std::string error;
    EXPECT_FALSE(Json::Parse(document.substr(0, n), &value, &error)) << n;
    EXPECT_NE(error.find(" at byte "), std::string::npos);
  }
  std::mt19937_64 random(7);
  static constexpr char kNasty[] = "\"\\u[]{},:-+.eE0123456789tfn \xFF\xEF\xBB\xBF";
  for (int i = 0; i < 3000; ++i) {
    std::string damaged = document;
    for (int edits = 1 + static_cast<int>(random() % 4); edits > 0; --edits) {
      const size_t at = random() % damaged.size();
      const char c = kNasty[random() % (sizeof kNasty - 1)];
      switch (random() % 3) {
        case 0: damaged[at] = c; break;
        case 1: damaged.insert(damaged.begin() + static_cast<std::ptrdiff_t>(at), c); break;
        default: damaged.erase(at, 1); break;
      }
      if (damaged.empty()) damaged = "x";
    }
    std::string error;
    if (!Json::Parse(damaged, &value, &error)) {
      EXPECT_NE(error.find(" at byte "), std::string::npos) << damaged;
    } else {
      Json again;
      EXPECT_TRUE(Json::Parse(value.Write(), &again)) << damaged;
      EXPECT_EQ(again.Write(), value.Write());
    }
  }
}

TEST(JsonRoundTripTest, AppendUtf8Scalar) {
  struct Case {
    uint32_t scalar;
    std::string bytes;
  } cases[] = {
      {0x00, std::string(1, '\0')},
      {0x41, "A"},
      {0x7F, "\x7F"},
      {0x80, "\xC2\x80"},
      {0x7FF, "\xDF\xBF"},
      {0x800, "\xE0\xA0\x80"},
      {0xFFFF, "\xEF\xBF\xBF"},
      {0x10000, "\xF0\x90\x80\x80"},
      {0x10FFFF, "\xF4\x8F\xBF\xBF"},
      {0xD800, "\xEF\xBF\xBD"},
      {0xDFFF, "\xEF\xBF\xBD"},
      {0x110000, "\xEF\xBF\xBD"},
      {0xFFFFFFFF, "\xEF\xBF\xBD"},
  };
  for (const auto& c : cases) {
    std::string bytes = "x";
    zo::detail::AppendUtf8Scalar(bytes, c.scalar);
    EXPECT_EQ(bytes, "x" + c.bytes) << std::hex << c.scalar;
  }
}

}  // namespace
}  // namespace zo::platform
