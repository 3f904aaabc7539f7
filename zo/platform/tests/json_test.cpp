#include "zo/platform/json.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <thread>
#include <vector>

namespace zo::platform {
namespace {

constexpr int64_t kInt64Max = std::numeric_limits<int64_t>::max();
constexpr int64_t kInt64Min = std::numeric_limits<int64_t>::min();
constexpr uint64_t kUint64Max = std::numeric_limits<uint64_t>::max();
constexpr uint64_t kTwoPow63 = uint64_t{1} << 63;
const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();

TEST(JsonTest, ConstructorsPickTheKind) {
  struct Case {
    Json value;
    Json::Type type;
  } cases[] = {
      {Json(), Json::Type::Null},
      {Json(true), Json::Type::Bool},
      {Json(5), Json::Type::Int},
      {Json(int64_t{-5}), Json::Type::Int},
      {Json(5u), Json::Type::Uint},
      {Json(uint64_t{5}), Json::Type::Uint},
      {Json(2.5), Json::Type::Double},
      {Json(1.5f), Json::Type::Double},
      {Json("text"), Json::Type::String},
      {Json(std::string("text")), Json::Type::String},
      {Json(Json::Array{1, 2}), Json::Type::Array},
      {Json::MakeObject(), Json::Type::Object},
  };
  for (const auto& c : cases) EXPECT_EQ(c.value.GetType(), c.type) << c.value.Write();
  EXPECT_EQ(static_cast<int>(Json::Type::Object), 7);
  EXPECT_TRUE(Json().IsNull());
  EXPECT_TRUE(Json::MakeObject().IsObject());
  EXPECT_EQ(Json::MakeObject().Size(), 0u);
}

// The conversion table of the scalar accessors, with the fallbacks 7 / true /
// -1.5 so that a fallback answer is recognisable.
TEST(JsonTest, ScalarConversionTable) {
  struct Case {
    const char* name;
    Json value;
    bool asBool;         // fallback true
    int64_t asInt;       // fallback 7
    uint64_t asUint;     // fallback 7
    double asDouble;     // fallback -1.5
  } cases[] = {
      {"null", Json(), true, 7, 7, -1.5},
      {"true", Json(true), true, 1, 1, 1.0},
      {"false", Json(false), false, 0, 0, 0.0},
      {"int 0", Json(0), false, 0, 0, 0.0},
      {"int -1", Json(-1), true, -1, 7, -1.0},
      {"int min", Json(kInt64Min), true, kInt64Min, 7, -9223372036854775808.0},
      {"uint 2^63-1", Json(uint64_t{kInt64Max}), true, kInt64Max, uint64_t{kInt64Max}, 9223372036854775807.0},
      {"uint 2^63", Json(kTwoPow63), true, 7, kTwoPow63, 9223372036854775808.0},
      {"uint max", Json(kUint64Max), true, 7, kUint64Max, 18446744073709551615.0},
      {"uint 0", Json(0u), false, 0, 0, 0.0},
      {"double 0", Json(0.0), true, 0, 0, 0.0},
      {"double 1", Json(1.0), true, 1, 1, 1.0},
      {"double 2.5", Json(2.5), true, 3, 3, 2.5},
      {"double -2.5", Json(-2.5), true, -3, 7, -2.5},
      {"double 1e300", Json(1e300), true, kInt64Max, 7, 1e300},
      {"double -1e300", Json(-1e300), true, kInt64Min, 7, -1e300},
      {"double 2^63", Json(9223372036854775808.0), true, kInt64Max, kTwoPow63, 9223372036854775808.0},
      {"double -2^63", Json(-9223372036854775808.0), true, kInt64Min, 7, -9223372036854775808.0},
      {"double -0.1", Json(-0.1), true, 0, 7, -0.1},
      {"double -0", Json(-0.0), true, 0, 0, -0.0},
      {"double 0.4", Json(0.4), true, 0, 0, 0.4},
      {"double 2^64", Json(18446744073709551616.0), true, kInt64Max, kUint64Max, 18446744073709551616.0},
      {"double 1e30", Json(1e30), true, kInt64Max, 7, 1e30},
      {"double +inf", Json(kInf), true, kInt64Max, 7, kInf},
      {"double -inf", Json(-kInf), true, kInt64Min, 7, -kInf},
      {"string", Json("5"), true, 7, 7, -1.5},
      {"array", Json(Json::Array{1}), true, 7, 7, -1.5},
      {"object", Json(Json::Object{{"a", 1}}), true, 7, 7, -1.5},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.value.AsBool(true), c.asBool);
    EXPECT_EQ(c.value.AsInt(7), c.asInt);
    EXPECT_EQ(c.value.AsUint(7), c.asUint);
    EXPECT_EQ(c.value.AsDouble(-1.5), c.asDouble);
  }
  // Doubles are never read as booleans, whatever the fallback.
  EXPECT_FALSE(Json(1.0).AsBool(false));
}

// A NaN has no integer reading: the caller's fallback comes back.
TEST(JsonTest, NaNGivesTheFallbackForIntegers) {
  EXPECT_EQ(Json(kNaN).AsInt(7), 7);
  EXPECT_EQ(Json(kNaN).AsUint(7), 7u);
  EXPECT_TRUE(std::isnan(Json(kNaN).AsDouble(0)));
  EXPECT_TRUE(Json(kNaN).AsBool(true));
}

TEST(JsonTest, TextAccessors) {
  EXPECT_EQ(Json(5).AsString("fallback"), "fallback");
  EXPECT_EQ(Json("abc").AsString("fallback"), "abc");
  EXPECT_EQ(&Json(Json::Array{1}).AsStringRef(), &Json().AsStringRef());
  EXPECT_EQ(Json(Json::Array{1}).AsStringRef(), "");
  EXPECT_EQ(Json("\xC3\xA9\xF0\x9F\x98\x80").AsWide(L"x"), std::wstring({wchar_t{0xE9}, wchar_t{0x1F600}}));
  EXPECT_EQ(Json("a\xFF").AsWide(L"x"), std::wstring({L'a', wchar_t{0xFFFD}}));
  EXPECT_EQ(Json(true).AsWide(L"x"), L"x");
  // Strings keep their bytes as given, including invalid UTF-8 and NUL.
  const std::string bytes("a\0\xFF", 3);
  EXPECT_EQ(Json(bytes).AsStringRef(), bytes);
}

TEST(JsonTest, SizeAndLookups) {
  const Json array(Json::Array{1, 2});
  const Json object(Json::Object{{"a", 1}, {"b", Json::Object{{"c", 2}}}});
  EXPECT_EQ(Json("abc").Size(), 0u);
  EXPECT_EQ(Json::MakeObject().Size(), 0u);
  EXPECT_EQ(array.Size(), 2u);
  EXPECT_EQ(object.Size(), 2u);

  EXPECT_EQ(array[1].AsInt(0), 2);
  EXPECT_EQ(object["b"]["c"].AsInt(0), 2);
  EXPECT_TRUE(object.Has("a"));
  EXPECT_FALSE(object.Has("c"));
  EXPECT_FALSE(array.Has("a"));

  // Every failed lookup is the one shared null value, and chains to the fallback.
  const Json* shared = &Json()["x"];
  EXPECT_TRUE(shared->IsNull());
  EXPECT_EQ(&array["a"], shared);
  EXPECT_EQ(&object[size_t{0}], shared);
  EXPECT_EQ(&array[2], shared);
  EXPECT_EQ(&object["missing"], shared);
  EXPECT_EQ(&Json(5)["a"]["b"], shared);
  EXPECT_EQ(object["a"]["b"].AsInt(9), 9);
  EXPECT_EQ(object["b"]["c"]["d"].AsInt(9), 9);
  EXPECT_EQ(Json("s")["a"]["b"].AsInt(9), 9);

  EXPECT_TRUE(Json(5).AsArray().empty());
  EXPECT_TRUE(Json(5).AsObject().empty());
  EXPECT_EQ(&Json(5).AsObject(), &Json("x").AsObject());
  EXPECT_EQ(&Json(5).AsArray(), &Json("x").AsArray());
}

TEST(JsonTest, SetAndPushConvertTheValue) {
  Json value(Json::Array{1, 2});
  value.Set("k", 1);
  EXPECT_TRUE(value.IsObject());
  EXPECT_EQ(value.Size(), 1u);
  EXPECT_EQ(value["k"].AsInt(0), 1);

  value.Push(1);
  EXPECT_TRUE(value.IsArray());
  EXPECT_EQ(value.Size(), 1u);
  EXPECT_EQ(value[size_t{0}].AsInt(0), 1);

  Json fromNull;
  fromNull.Set("a", "x").Set("b", true);
  EXPECT_EQ(fromNull.Size(), 2u);
  Json pushed;
  pushed.Push(1).Push("two");
  EXPECT_EQ(pushed.Write(), R"([1,"two"])");

  // Setting a value into itself copies it first.
  Json self;
  self.Set("a", 1);
  self.Set("b", self);
  EXPECT_EQ(self.Write(), R"({"a":1,"b":{"a":1}})");
}

TEST(JsonTest, MembersStaySortedByBytes) {
  Json value;
  value.Set("b", 1).Set("a", 2).Set("b", 3);
  ASSERT_EQ(value.Size(), 2u);
  auto it = value.AsObject().begin();
  EXPECT_EQ(it->first, "a");
  EXPECT_EQ((++it)->first, "b");
  EXPECT_EQ(it->second.AsInt(0), 3);

  // Unsigned byte order: a prefix first, bytes above 0x7F after ASCII.
  Json keys;
  for (const char* key : {"\xC3\xA9", "b", "ab", "a", "", "B", "\x01"}) keys.Set(key, 0);
  std::vector<std::string> order;
  for (const auto& [key, member] : keys.AsObject()) order.push_back(key);
  EXPECT_EQ(order, (std::vector<std::string>{"", "\x01", "B", "a", "ab", "b", "\xC3\xA9"}));
}

TEST(JsonTest, ObjectFromUnsortedMembersKeepsTheLastOfARepeatedKey) {
  const Json::Object object({{"c", 1}, {"a", 2}, {"c", 3}, {"b", 4}, {"a", 5}});
  ASSERT_EQ(object.size(), 3u);
  EXPECT_EQ(Json(object).Write(), R"({"a":5,"b":4,"c":3})");
  EXPECT_TRUE(object.contains("b"));
  EXPECT_EQ(object.count("z"), 0u);
  EXPECT_EQ(object.find("z"), object.end());
}

TEST(JsonTest, ValueSemantics) {
  Json original;
  original.Set("list", Json::Array{1, "x"});
  Json copy = original;
  copy.Set("extra", true);
  EXPECT_FALSE(original.Has("extra"));
  EXPECT_TRUE(copy.Has("list"));
  Json moved = std::move(copy);
  EXPECT_EQ(moved.Size(), 2u);
  EXPECT_NE(original, moved);
  EXPECT_EQ(Json(1), Json(1));
  EXPECT_NE(Json(1), Json(1u));  // different kinds
}

// Reads from many threads, including the first use of the shared empty object.
TEST(JsonTest, ConcurrentReaders) {
  const Json value(Json::Object{{"a", Json::Array{1, 2, 3}}});
  std::vector<std::thread> threads;
  std::vector<int64_t> sums(8, 0);
  for (size_t t = 0; t < sums.size(); ++t) {
    threads.emplace_back([&, t] {
      for (int i = 0; i < 1000; ++i) {
        for (const Json& e : value["a"].AsArray()) sums[t] += e.AsInt(0);
        sums[t] += static_cast<int64_t>(value["a"].AsObject().size());
      }
    });
  }
  for (auto& thread : threads) thread.join();
  for (int64_t sum : sums) EXPECT_EQ(sum, 6000);
}

}  // namespace
}  // namespace zo::platform
