#pragma once
// Seeded model values for the file round-trip tests.

#include <cstdint>
#include <random>
#include <string>

#include <gtest/gtest.h>

#include "zo/core/curve.h"
#include "zo/platform/json.h"

namespace rmt::project::testing {

class ValueSource {
 public:
  explicit ValueSource(uint32_t seed) : engine_(seed) {}

  int Int(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(engine_); }
  long long Ticks() { return std::uniform_int_distribution<long long>(-1'000'000'000'000LL, 1'000'000'000'000LL)(engine_); }
  double Number() { return std::uniform_real_distribution<double>(-1000.0, 1000.0)(engine_); }
  double Unit() { return std::uniform_real_distribution<double>(0.0, 1.0)(engine_); }
  bool Flag() { return Int(0, 1) == 1; }

  std::wstring Text() {
    static const wchar_t kChars[] = L"ab Z\u00e9\u4e2d\U0001F600\"\\\n";
    std::wstring text;
    const int n = Int(0, 6);
    for (int i = 0; i < n; ++i) text.push_back(kChars[Int(0, static_cast<int>(sizeof(kChars) / sizeof(wchar_t)) - 2)]);
    return text;
  }

  zo::Curve Curve() {
    zo::Curve curve;
    curve.constant = Number();
    const int keys = Int(0, 3);
    for (int i = 0; i < keys; ++i) {
      zo::Keyframe key;
      key.time = Ticks();
      key.value = Number();
      key.interpolation = static_cast<zo::Interpolation>(Int(0, 2));
      key.outHandleX = Unit();
      key.outHandleY = Number();
      key.inHandleX = Unit();
      key.inHandleY = Number();
      curve.SetKey(key);
    }
    return curve;
  }

 private:
  std::mt19937 engine_;
};

// Writes the value to text and parses it back, as a save and a load would.
inline zo::platform::Json ThroughText(const zo::platform::Json& json) {
  zo::platform::Json parsed;
  if (!zo::platform::Json::Parse(json.Write(), &parsed)) return zo::platform::Json();
  return parsed;
}

// Parses a test's JSON text; a text that does not parse fails the test.
inline zo::platform::Json Parse(const std::string& text) {
  zo::platform::Json json;
  EXPECT_TRUE(zo::platform::Json::Parse(text, &json)) << text;
  return json;
}

}  // namespace rmt::project::testing
