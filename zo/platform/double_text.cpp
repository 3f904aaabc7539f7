#include "zo/platform/double_text.h"

#include <array>
#include <bit>
#include <charconv>
#include <cstdint>
#include <cstring>

namespace zo::platform {
namespace {

// 5^0 .. 5^27, the powers that fit 63 bits.
constexpr auto kPowersOfFive = [] {
  std::array<uint64_t, 28> powers{};
  powers[0] = 1;
  for (size_t i = 1; i < powers.size(); ++i) powers[i] = powers[i - 1] * 5;
  return powers;
}();
constexpr uint64_t kTen8 = 100000000;
constexpr uint64_t kTen16 = 10000000000000000;
constexpr uint64_t kTen17 = 100000000000000000;

// The 17 significant digits of the positive double m * 2^e (m with its
// hidden bit), rounded to nearest with ties to even: `digits` in
// [10^16, 10^17) and `exponent`, the decimal exponent of the first digit.
// With s = 16 - exponent, m * 5^s * 2^(e + s) is that value scaled to 17
// integer digits, formed exactly in 128 bits; so this only answers for s in
// 0..27 (values from about 1e-11 up to 1e17) and returns false elsewhere.
bool SeventeenDigits(uint64_t m, int e, uint64_t& digits, int& exponent) {
  // floor(log10(2^(e + 52))): the first digit's exponent is this or one more.
  exponent = ((e + 52) * 78913) >> 18;
  for (int attempt = 0; attempt < 3; ++attempt) {
    const int s = 16 - exponent;
    if (s < 0 || s >= static_cast<int>(kPowersOfFive.size())) return false;
    const unsigned __int128 scaled = static_cast<unsigned __int128>(m) * kPowersOfFive[s];
    const int shift = e + s;
    unsigned __int128 whole;
    bool roundUp = false;
    if (shift >= 0) {
      if (shift > 10) return false;  // keeps the product inside 128 bits
      whole = scaled << shift;
    } else {
      const int drop = -shift;
      if (drop >= 120) return false;
      whole = scaled >> drop;
      const unsigned __int128 rest = scaled - (whole << drop);
      const unsigned __int128 half = static_cast<unsigned __int128>(1) << (drop - 1);
      roundUp = rest > half || (rest == half && (whole & 1) != 0);
    }
    // A wrong first guess shows as one digit too many or too few.
    if (whole >= kTen17) {
      ++exponent;
      continue;
    }
    if (whole < kTen16) {
      --exponent;
      continue;
    }
    digits = static_cast<uint64_t>(whole) + (roundUp ? 1 : 0);
    if (digits == kTen17) {  // 99...9.5 rounds up to the next power of ten
      digits = kTen16;
      ++exponent;
    }
    return true;
  }
  return false;
}

// The decimal digits of `value`, exactly `count` of them with leading zeros.
void WriteDigits(uint32_t value, int count, char* out) {
  for (int i = count - 1; i >= 0; --i) {
    out[i] = static_cast<char>('0' + value % 10);
    value /= 10;
  }
}

}  // namespace

char* WriteDoubleG17(double value, char* out) {
  const uint64_t bits = std::bit_cast<uint64_t>(value);
  const int biased = static_cast<int>((bits >> 52) & 0x7FF);
  uint64_t digits = 0;
  int exponent = 0;
  // Zero, subnormals, non-finite values and magnitudes outside the exact
  // 128-bit range go the general way.
  if (biased == 0 || biased == 0x7FF ||
      !SeventeenDigits((bits & ((uint64_t{1} << 52) - 1)) | (uint64_t{1} << 52), biased - 1075, digits,
                       exponent)) {
    return std::to_chars(out, out + kDoubleG17MaxChars, value, std::chars_format::general, 17).ptr;
  }
  char d[17];
  WriteDigits(static_cast<uint32_t>(digits / kTen8), 9, d);
  WriteDigits(static_cast<uint32_t>(digits % kTen8), 8, d + 9);
  int last = 16;  // the last digit kept: trailing zeros go
  while (last > 0 && d[last] == '0') --last;

  if (bits >> 63) *out++ = '-';
  if (exponent < -4 || exponent >= 17) {
    *out++ = d[0];
    if (last > 0) {
      *out++ = '.';
      std::memcpy(out, d + 1, static_cast<size_t>(last));
      out += last;
    }
    *out++ = 'e';
    *out++ = exponent < 0 ? '-' : '+';
    int magnitude = exponent < 0 ? -exponent : exponent;
    if (magnitude >= 100) {
      *out++ = static_cast<char>('0' + magnitude / 100);
      magnitude %= 100;
    }
    *out++ = static_cast<char>('0' + magnitude / 10);
    *out++ = static_cast<char>('0' + magnitude % 10);
  } else if (exponent >= 0) {
    std::memcpy(out, d, static_cast<size_t>(exponent + 1));
    out += exponent + 1;
    if (last > exponent) {
      *out++ = '.';
      std::memcpy(out, d + exponent + 1, static_cast<size_t>(last - exponent));
      out += last - exponent;
    }
  } else {
    *out++ = '0';
    *out++ = '.';
    std::memset(out, '0', static_cast<size_t>(-exponent - 1));
    out += -exponent - 1;
    std::memcpy(out, d, static_cast<size_t>(last + 1));
    out += last + 1;
  }
  return out;
}

}  // namespace zo::platform
