#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "zo/platform/json.h"
#include "zo/platform/utf8_scalar.h"

namespace zo::platform {
namespace {

constexpr char kBom[] = "\xEF\xBB\xBF";

std::string ParseError(std::string_view text, bool rejectDuplicateKeys = false) {
  Json value(123);
  std::string error = "no error";
  if (Json::Parse(text, &value, &error, {}, {}, rejectDuplicateKeys)) return "parsed";
  EXPECT_EQ(value, Json(123)) << "a failed parse changed its target";
  return error;
}

Json ParseOk(std::string_view text) {
  Json value;
  std::string error;
  EXPECT_TRUE(Json::Parse(text, &value, &error)) << text << ": " << error;
  return value;
}

std::string Nested(int depth, std::string_view inner) {
  return std::string(static_cast<size_t>(depth), '[') + std::string(inner) +
         std::string(static_cast<size_t>(depth), ']');
}

TEST(JsonParserTest, Values) {
  struct Case {
    std::string text;
    Json value;
  } cases[] = {
      {" 1 ", Json(1)},
      {"\t\r\n null \n", Json()},
      {"true", Json(true)},
      {"false", Json(false)},
      {std::string(kBom) + "1", Json(1)},
      {"\"\"", Json("")},
      {R"("a\"\\\/\b\f\n\r\t")", Json("a\"\\/\b\f\n\r\t")},
      {"\"raw\ttab\"", Json("raw\ttab")},
      {"\"bad \xFF\xC0 utf8 \xED\xA0\x80\"", Json("bad \xFF\xC0 utf8 \xED\xA0\x80")},
      {R"("\u0000")", Json(std::string(1, '\0'))},
      {R"("\u00e9\u00C9\u20AC")", Json("\xC3\xA9\xC3\x89\xE2\x82\xAC")},
      // Surrogates: a pair, a lone low, a high before plain text, a high
      // followed by another escape (dropped), a high at the end of the string.
      {R"("\uD83D\uDE00")", Json("\xF0\x9F\x98\x80")},
      {R"("\uDE00")", Json("\xEF\xBF\xBD")},
      {R"("\uD83DA")", Json("\xEF\xBF\xBD" "A")},
      {R"("\uD83D\u0041")", Json("\xEF\xBF\xBD")},
      {R"("\uD83D\uD83D\uDE00")", Json("\xEF\xBF\xBD\xEF\xBF\xBD")},
      {R"("\uD83D")", Json("\xEF\xBF\xBD")},
      {R"("\uD83D\n")", Json("\xEF\xBF\xBD\n")},
      {"[]", Json(Json::Array{})},
      {"[ ]", Json(Json::Array{})},
      {"[1, [2, []], {}]", Json(Json::Array{1, Json::Array{2, Json::Array{}}, Json::MakeObject()})},
      {"{ }", Json::MakeObject()},
      {R"({"b":1,"a":{"c":[true]}})", Json(Json::Object{{"a", Json::Object{{"c", Json::Array{true}}}}, {"b", 1}})},
      {R"({"a":1,"a":2})", Json(Json::Object{{"a", 2}})},
      {R"({"b":1,"a":2,"b":3,"a":4})", Json(Json::Object{{"a", 4}, {"b", 3}})},
      {R"({"a\u0000":1,"a":2})", Json(Json::Object{{"a", 2}, {std::string("a\0", 2), 1}})},
  };
  for (const auto& c : cases) EXPECT_EQ(ParseOk(c.text), c.value) << c.text;
}

TEST(JsonParserTest, NumberKinds) {
  struct Case {
    const char* text;
    Json::Type type;
    Json value;
  } cases[] = {
      {"0", Json::Type::Int, Json(0)},
      {"-0", Json::Type::Int, Json(0)},
      {"9223372036854775807", Json::Type::Int, Json(std::numeric_limits<int64_t>::max())},
      {"9223372036854775808", Json::Type::Uint, Json(uint64_t{1} << 63)},
      {"18446744073709551615", Json::Type::Uint, Json(std::numeric_limits<uint64_t>::max())},
      {"18446744073709551616", Json::Type::Double, Json(18446744073709551616.0)},
      {"-9223372036854775808", Json::Type::Int, Json(std::numeric_limits<int64_t>::min())},
      {"-9223372036854775809", Json::Type::Double, Json(-9223372036854775809.0)},
      {"123456789012345678901234567890", Json::Type::Double, Json(1.2345678901234568e29)},
      {"1E2", Json::Type::Double, Json(100.0)},
      {"1e+2", Json::Type::Double, Json(100.0)},
      {"-1.5e-3", Json::Type::Double, Json(-0.0015)},
      {"0.10000000000000001", Json::Type::Double, Json(0.1)},
      {"2.0", Json::Type::Double, Json(2.0)},
      {"4.9406564584124654e-324", Json::Type::Double, Json(5e-324)},
      {"1.7976931348623157e+308", Json::Type::Double, Json(1.7976931348623157e308)},
      {"0e999999999", Json::Type::Double, Json(0.0)},
  };
  for (const auto& c : cases) {
    const Json value = ParseOk(c.text);
    EXPECT_EQ(value.GetType(), c.type) << c.text;
    EXPECT_EQ(value, c.value) << c.text;
  }
  EXPECT_TRUE(std::signbit(ParseOk("-0.0").AsDouble(1)));
}

TEST(JsonParserTest, ErrorTexts) {
  struct Case {
    std::string text;
    std::string error;
  } cases[] = {
      {"", "unexpected end of input at byte 0"},
      {kBom, "unexpected end of input at byte 0"},
      {"   ", "unexpected end of input at byte 3"},
      {"1 2", "trailing content at byte 2"},
      {"123abc", "trailing content at byte 3"},
      {std::string(kBom) + "[] x", "trailing content at byte 3"},
      {"01", "invalid number at byte 1"},
      {"-", "invalid number at byte 1"},
      {"-a", "invalid number at byte 1"},
      {"1.", "invalid number at byte 2"},
      {"1.e5", "invalid number at byte 2"},
      {"1e", "invalid number at byte 2"},
      {"1e+", "invalid number at byte 3"},
      {"+1", "invalid number at byte 0"},
      {".5", "invalid number at byte 0"},
      {"]", "invalid number at byte 0"},
      {"1e400", "number out of range at byte 5"},
      {"-1e400", "number out of range at byte 6"},
      {"1e-400", "number out of range at byte 6"},
      {"tru", "expected true at byte 0"},
      {"trUe", "expected true at byte 0"},
      {"fals", "expected false at byte 0"},
      {"[nul]", "expected null at byte 1"},
      {"\"abc", "unterminated string at byte 4"},
      {"\"abc\\", "unterminated escape at byte 5"},
      {"\"\\x\"", "unknown escape at byte 2"},
      {"\"\\u12", "bad \\u escape at byte 3"},
      {"\"\\u12g4\"", "bad \\u escape at byte 5"},
      {"\"\\uD83D\\u12\"", "bad \\u escape at byte 9"},
      {"\"\\uD83D\\uZZZZ\"", "bad \\u escape at byte 9"},
      {"[1,]", "invalid number at byte 3"},
      {"[1 2]", "expected , or ] in array at byte 3"},
      {"[1", "unterminated array at byte 2"},
      {"[", "unexpected end of input at byte 1"},
      {"[1,", "unexpected end of input at byte 3"},
      {"{", "expected a quoted key at byte 1"},
      {"{1:2}", "expected a quoted key at byte 1"},
      {"{\"a\":1,}", "expected a quoted key at byte 7"},
      {"{\"a\" 1}", "expected : after key at byte 5"},
      {"{\"a\"", "expected : after key at byte 4"},
      {"{\"a\":", "unexpected end of input at byte 5"},
      {"{\"a\":1 \"b\"}", "expected , or } in object at byte 7"},
      {"{\"a\":1", "unterminated object at byte 6"},
      {"{\"a\":1,\"a\":2}", "parsed"},
  };
  for (const auto& c : cases) EXPECT_EQ(ParseError(c.text), c.error) << c.text;
}

TEST(JsonParserTest, DuplicateKeysCanBeRefused) {
  EXPECT_EQ(ParseError(R"({"a":1,"a":2})", true), "duplicate object key at byte 10");
  // Out of order: found by the set of keys, not only by the last one.
  EXPECT_EQ(ParseError(R"({"b":1,"a":2,"c":3,"b":4})", true), "duplicate object key at byte 22");
  EXPECT_EQ(ParseError(R"({"b":{"a":1},"a":{"a":2}})", true), "parsed");
  Json value;
  ASSERT_TRUE(Json::Parse(R"({"c":1,"b":2,"a":3})", &value, nullptr, {}, {}, true));
  EXPECT_EQ(value.Write(), R"({"a":3,"b":2,"c":1})");
}

TEST(JsonParserTest, NestingLimit) {
  EXPECT_EQ(ParseError(Nested(100, "1")), "parsed");
  EXPECT_EQ(ParseError(Nested(101, "1")), "nesting too deep at byte 101");
  EXPECT_EQ(ParseError(Nested(101, "")), "parsed");
  EXPECT_EQ(ParseError(Nested(102, "")), "nesting too deep at byte 101");
  std::string objects;
  for (int i = 0; i < 100; ++i) objects += "{\"k\":";
  EXPECT_EQ(ParseError(objects + "1" + std::string(100, '}')), "parsed");
  EXPECT_EQ(ParseError(objects + "{}" + std::string(100, '}')), "parsed");
  EXPECT_EQ(ParseError(objects + "[1]" + std::string(100, '}')), "nesting too deep at byte 501");
  // Hostile depth is refused without going deeper.
  EXPECT_EQ(ParseError(std::string(1'000'000, '[')), "nesting too deep at byte 101");
  std::string deepObjects;
  for (int i = 0; i < 200'000; ++i) deepObjects += "{\"a\":";
  EXPECT_EQ(ParseError(deepObjects), "nesting too deep at byte 505");
}

TEST(JsonParserTest, TargetAndErrorHandling) {
  std::string error = "kept";
  Json value(5);
  EXPECT_TRUE(Json::Parse("[1]", &value, &error));
  EXPECT_EQ(error, "kept");
  EXPECT_EQ(value.Write(), "[1]");
  EXPECT_FALSE(Json::Parse("[1]", nullptr, &error));
  EXPECT_EQ(error, "kept");
  EXPECT_FALSE(Json::Parse("[1", &value, nullptr));
  EXPECT_EQ(value.Write(), "[1]");
}

TEST(JsonParserTest, Cancel) {
  std::string error;
  Json value;
  EXPECT_FALSE(Json::Parse("1", &value, &error, [] { return true; }));
  EXPECT_EQ(error, "canceled at byte 0");

  std::string big = "[";
  for (int i = 0; i < 20000; ++i) big += "\"0123456789\",";
  big += "1]";
  int calls = 0;
  EXPECT_TRUE(Json::Parse(big, &value, &error, [&] { return ++calls < 0; }));
  EXPECT_EQ(value.Size(), 20001u);
  EXPECT_GE(calls, static_cast<int>(big.size() / 4200));
  EXPECT_LE(calls, static_cast<int>(big.size() / 4096) + 1);

  // Cancelled on the third question: somewhere after the first 8192 bytes.
  calls = 0;
  value = Json(7);
  EXPECT_FALSE(Json::Parse(big, &value, &error, [&] { return ++calls == 3; }));
  EXPECT_EQ(value, Json(7));
  ASSERT_EQ(error.rfind("canceled at byte ", 0), 0u) << error;
  EXPECT_GE(std::stoul(error.substr(17)), 8192u);

  // A long string is polled while it is scanned.
  calls = 0;
  EXPECT_FALSE(Json::Parse("\"" + std::string(100000, 'x') + "\"", &value, &error,
                           [&] { return ++calls == 2; }));
  EXPECT_EQ(error, "canceled at byte 4097");
}

TEST(JsonParserTest, AdmissionRequests) {
  struct Case {
    const char* text;
    std::vector<size_t> requests;
  } cases[] = {
      {"[1.5]", {8, 32, 64}},
      {"[1,2,3]", {32, 64, 32, 128, 32, 192}},
      {R"({"a":1})", {64, 120}},
      {"{}", {64}},
      {"\"short\"", {}},
      {"123", {}},
      {"123456789012345678901", {44}},
  };
  for (const auto& c : cases) {
    std::vector<size_t> requests;
    Json value;
    EXPECT_TRUE(Json::Parse(c.text, &value, nullptr, {}, [&](size_t n) {
      requests.push_back(n);
      return true;
    })) << c.text;
    EXPECT_EQ(requests, c.requests) << c.text;
  }

  // A long string asks for its growth: at least one and a half times.
  std::vector<size_t> requests;
  Json value;
  const std::string text = "\"" + std::string(5000, 'x') + "\\n\"";
  ASSERT_TRUE(Json::Parse(text, &value, nullptr, {}, [&](size_t n) {
    requests.push_back(n);
    return true;
  }));
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[0], 4097u);         // the first run of 4096 bytes
  EXPECT_EQ(requests[1], 6145u);         // 1.5 times 4096
  EXPECT_EQ(value.AsStringRef().size(), 5001u);

  // A budget: refused once spent.
  size_t budget = 1000;
  std::string error;
  EXPECT_FALSE(Json::Parse(Nested(1, "1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19,20"), &value, &error, {},
                           [&](size_t n) {
                             if (n > budget) return false;
                             budget -= n;
                             return true;
                           }));
  EXPECT_EQ(error.rfind("storage admission refused at byte ", 0), 0u) << error;
  EXPECT_FALSE(Json::Parse("{}", &value, &error, {}, [](size_t) { return false; }));
  EXPECT_EQ(error, "storage admission refused at byte 1");
}

}  // namespace
}  // namespace zo::platform
