#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <limits>
#include <string>

#include "zo/platform/json.h"

namespace zo::platform {
namespace {

TEST(JsonWriterTest, CompactTextTable) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  struct Case {
    Json value;
    std::string text;
  } cases[] = {
      {Json(), "null"},
      {Json(true), "true"},
      {Json(false), "false"},
      {Json(0), "0"},
      {Json(-42), "-42"},
      {Json(std::numeric_limits<int64_t>::min()), "-9223372036854775808"},
      {Json(std::numeric_limits<uint64_t>::max()), "18446744073709551615"},
      // Doubles: 17 significant digits, exponent below 1e-4 and from 1e17.
      {Json(0.1), "0.10000000000000001"},
      {Json(1.0), "1"},
      {Json(2.0), "2"},
      {Json(-0.0), "-0"},
      {Json(0.5), "0.5"},
      {Json(1e20), "1e+20"},
      {Json(1e17), "1e+17"},
      {Json(1e16), "10000000000000000"},
      {Json(0.0001), "0.0001"},
      {Json(0.00001), "1.0000000000000001e-05"},
      {Json(-1.5e-300), "-1.5000000000000001e-300"},
      {Json(-0.25), "-0.25"},
      {Json(5e-324), "4.9406564584124654e-324"},
      {Json(1.7976931348623157e308), "1.7976931348623157e+308"},
      {Json(nan), "0"},
      {Json(inf), "0"},
      {Json(-inf), "0"},
      // Escapes: the short forms, \u00XX for other control bytes, nothing else.
      {Json("\b\t\n\f\r\"\\"), R"("\b\t\n\f\r\"\\")"},
      {Json(std::string("\x00\x01\x1f", 3)), R"("\u0000\u0001\u001f")"},
      {Json("\x7f/ \xC3\xA9"), "\"\x7f/ \xC3\xA9\""},
      {Json("bad \xFF\xC3 utf8"), "\"bad \xFF\xC3 utf8\""},
      {Json("tab\there"), R"("tab\there")"},
      {Json(Json::Array{}), "[]"},
      {Json::MakeObject(), "{}"},
      {Json(Json::Array{1, "a", Json()}), R"([1,"a",null])"},
      {Json(Json::Object{{"k\n", "v\""}}), R"({"k\n":"v\""})"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.value.Write(), c.text);
}

TEST(JsonWriterTest, KeysComeOutInByteOrder) {
  Json value;
  value.Set("b", Json::Array{1, 2});
  value.Set("a", Json::MakeObject());
  const std::string compact = value.Write(0);
  EXPECT_EQ(compact, R"({"a":{},"b":[1,2]})");
  EXPECT_EQ(compact.size(), 18u);
  EXPECT_EQ(value.Write(-3), compact);

  Json bytes;
  bytes.Set("\xC3\xA9", 1).Set("z", 2).Set("Z", 3);
  EXPECT_EQ(bytes.Write(), "{\"Z\":3,\"z\":2,\"\xC3\xA9\":1}");
}

TEST(JsonWriterTest, PrettyPrinting) {
  Json value;
  value.Set("b", Json::Array{1, 2});
  value.Set("a", Json::MakeObject());
  EXPECT_EQ(value.Write(2),
            "{\n"
            "  \"a\": {},\n"
            "  \"b\": [\n"
            "    1,\n"
            "    2\n"
            "  ]\n"
            "}\n");
  EXPECT_EQ(Json(Json::Array{Json::Array{Json::Object{{"x", 1}}}}).Write(1),
            "[\n [\n  {\n   \"x\": 1\n  }\n ]\n]\n");
  // A top-level scalar also ends with the newline.
  EXPECT_EQ(Json(1).Write(4), "1\n");
  EXPECT_EQ(Json::MakeObject().Write(2), "{}\n");
}

// Numbers never depend on the process locale.
TEST(JsonWriterTest, DoublesIgnoreTheLocale) {
  const char* previous = std::setlocale(LC_ALL, nullptr);
  const std::string saved = previous ? previous : "C";
  bool switched = false;
  for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "fr_FR.utf8"}) {
    if (std::setlocale(LC_ALL, name)) {
      switched = true;
      break;
    }
  }
  const std::string text = Json(0.5).Write();
  Json parsed;
  const bool ok = Json::Parse("[2.25]", &parsed);
  std::setlocale(LC_ALL, saved.c_str());
  if (!switched) GTEST_SKIP() << "no locale with a decimal comma installed";
  EXPECT_EQ(text, "0.5");
  ASSERT_TRUE(ok);
  EXPECT_EQ(parsed[size_t{0}].AsDouble(0), 2.25);
}

TEST(JsonWriterTest, BoundedWriteHonoursTheLimit) {
  Json value;
  value.Set("b", Json::Array{1, 2});
  value.Set("a", Json::MakeObject());
  const std::string compact = value.Write();
  const std::string pretty = value.Write(2);

  std::string out = "untouched";
  std::string error = "stale";
  EXPECT_TRUE(value.WriteBounded(&out, compact.size(), &error, {}, 0));
  EXPECT_EQ(out, compact);
  EXPECT_EQ(error, "");

  out = "untouched";
  EXPECT_FALSE(value.WriteBounded(&out, compact.size() - 1, &error, {}, 0));
  EXPECT_EQ(error, "JSON exceeds the write size limit");
  EXPECT_EQ(out, "untouched");

  // The final newline of pretty text must fit too.
  EXPECT_FALSE(value.WriteBounded(&out, pretty.size() - 1, &error, {}, 2));
  EXPECT_EQ(out, "untouched");
  EXPECT_TRUE(value.WriteBounded(&out, pretty.size(), &error, {}, 2));
  EXPECT_EQ(out, pretty);

  EXPECT_FALSE(Json(1).WriteBounded(&out, 0, nullptr));
  EXPECT_FALSE(value.WriteBounded(nullptr, 100, &error));
  EXPECT_EQ(error, "no JSON byte destination was provided");
}

TEST(JsonWriterTest, BoundedWriteCancel) {
  std::string out = "untouched";
  std::string error;
  EXPECT_FALSE(Json(1).WriteBounded(&out, 100, &error, [] { return true; }));
  EXPECT_EQ(error, "JSON write canceled");
  EXPECT_EQ(out, "untouched");

  // A large value: the callback is asked once before, about once per 4096
  // bytes, and once after; cancelling midway leaves the output alone.
  Json big;
  for (int i = 0; i < 200; ++i) big.Push(std::string(1000, 'x'));
  const size_t size = big.Write().size();
  int calls = 0;
  EXPECT_TRUE(big.WriteBounded(&out, size, &error, [&] { return ++calls > 1000; }));
  EXPECT_EQ(out.size(), size);
  EXPECT_GE(calls, static_cast<int>(size / (4096 + 1100)));
  EXPECT_LE(calls, static_cast<int>(size / 4096) + 2);

  calls = 0;
  out = "untouched";
  EXPECT_FALSE(big.WriteBounded(&out, size, &error, [&] { return ++calls == 3; }));
  EXPECT_EQ(error, "JSON write canceled");
  EXPECT_EQ(out, "untouched");
}

}  // namespace
}  // namespace zo::platform
