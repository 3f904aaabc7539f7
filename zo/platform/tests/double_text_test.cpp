#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "zo/platform/double_text.h"

namespace zo::platform {
namespace {

std::string Ours(double value) {
  char buffer[kDoubleG17MaxChars];
  return std::string(buffer, WriteDoubleG17(value, buffer));
}

std::string Reference(double value) {
  char buffer[64];
  return std::string(buffer, std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 17).ptr);
}

TEST(DoubleTextTest, KnownForms) {
  const struct {
    double value;
    const char* text;
  } cases[] = {
      {0.1, "0.10000000000000001"},
      {1.0, "1"},
      {-0.0, "-0"},
      {0.0001, "0.0001"},
      {0.00001, "1.0000000000000001e-05"},
      {1e16, "10000000000000000"},
      {1e17, "1e+17"},
      {123456789012345678.0, "1.2345678901234568e+17"},
      {29.97002997002997, "29.970029970029969"},
      // 1 + 2^-17 lies exactly halfway between two 17-digit values: ties go to even.
      {1.00000762939453125, "1.0000076293945312"},
      {1.00002288818359375, "1.0000228881835938"},
      // Rounds up into the next power of ten.
      {99999999999999999.0, "1e+17"},
      {0.099999999999999999, "0.10000000000000001"},
      {-2.5e-7, "-2.4999999999999999e-07"},
      {1.7976931348623157e308, "1.7976931348623157e+308"},
      {5e-324, "4.9406564584124654e-324"},
  };
  for (const auto& c : cases) EXPECT_EQ(Ours(c.value), c.text) << c.text;
}

// The fast path must agree byte for byte with the standard conversion:
// neighbours of powers of ten (where the first digit's exponent changes),
// exact halfway cases, and random values across and beyond the fast range.
TEST(DoubleTextTest, MatchesStandardConversion) {
  std::vector<double> values;
  for (int p = -14; p <= 19; ++p) {
    double v = std::pow(10.0, p);
    for (int i = 0; i < 8; ++i) v = std::nextafter(v, 0.0);
    for (int i = 0; i < 16; ++i, v = std::nextafter(v, 1e300)) values.push_back(v);
  }
  for (int p = -40; p <= 60; p += 3) {
    for (int j = 1; j < 40; ++j) values.push_back(std::ldexp(1.0 + std::ldexp(j, -17), p));
  }
  std::mt19937_64 random(17);
  for (int i = 0; i < 20000; ++i) {
    values.push_back(std::ldexp(static_cast<double>(random() >> 11) * 0x1p-53, static_cast<int>(random() % 110) - 45));
    values.push_back(static_cast<double>(random() % 100000000) / std::pow(10.0, static_cast<double>(random() % 12)));
    const uint64_t bits = random();
    double any;
    std::memcpy(&any, &bits, sizeof any);
    if (std::isfinite(any)) values.push_back(any);
  }
  int mismatches = 0;
  for (double v : values) {
    for (double signed_value : {v, -v}) {
      if (Ours(signed_value) != Reference(signed_value) && ++mismatches < 10) {
        ADD_FAILURE() << Reference(signed_value) << " written as " << Ours(signed_value);
      }
    }
  }
  EXPECT_EQ(mismatches, 0);
}

}  // namespace
}  // namespace zo::platform
