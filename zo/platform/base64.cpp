#include "zo/platform/base64.h"

#include <array>
#include <cstdint>
#include <limits>

namespace zo::platform {
namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Six-bit value of each byte, or -1 for bytes outside the alphabet ("="
// included; padding is handled separately).
constexpr std::array<int8_t, 256> MakeDecodeTable() {
  std::array<int8_t, 256> table{};
  for (auto& entry : table) entry = -1;
  for (int i = 0; i < 64; ++i) table[static_cast<uint8_t>(kAlphabet[i])] = static_cast<int8_t>(i);
  return table;
}

constexpr std::array<int8_t, 256> kDecode = MakeDecodeTable();

int SixBits(char c) { return kDecode[static_cast<uint8_t>(c)]; }

}  // namespace

std::string EncodeBase64(const uint8_t* bytes, size_t size) {
  std::string text;
  if (bytes == nullptr || size == 0) return text;
  const size_t groups = size / 3 + (size % 3 != 0 ? 1 : 0);
  // No real buffer is large enough to overflow this; should one be claimed,
  // the saturated length makes the string refuse rather than wrap.
  const size_t length =
      groups > std::numeric_limits<size_t>::max() / 4 ? std::numeric_limits<size_t>::max() : groups * 4;
  text.reserve(length);
  size_t i = 0;
  for (; size - i >= 3; i += 3) {
    const uint32_t v = (uint32_t{bytes[i]} << 16) | (uint32_t{bytes[i + 1]} << 8) | bytes[i + 2];
    text.push_back(kAlphabet[(v >> 18) & 63]);
    text.push_back(kAlphabet[(v >> 12) & 63]);
    text.push_back(kAlphabet[(v >> 6) & 63]);
    text.push_back(kAlphabet[v & 63]);
  }
  const size_t rest = size - i;
  if (rest == 1) {
    const uint32_t v = uint32_t{bytes[i]} << 16;
    text.push_back(kAlphabet[(v >> 18) & 63]);
    text.push_back(kAlphabet[(v >> 12) & 63]);
    text.append("==");
  } else if (rest == 2) {
    const uint32_t v = (uint32_t{bytes[i]} << 16) | (uint32_t{bytes[i + 1]} << 8);
    text.push_back(kAlphabet[(v >> 18) & 63]);
    text.push_back(kAlphabet[(v >> 12) & 63]);
    text.push_back(kAlphabet[(v >> 6) & 63]);
    text.push_back('=');
  }
  return text;
}

bool DecodeBase64(std::string_view text, std::vector<uint8_t>& out) {
  out.clear();
  if (text.empty()) return true;
  if (text.size() % 4 != 0) return false;
  const size_t groups = text.size() / 4;
  out.reserve(groups * 3);  // groups * 3 < text.size(): cannot overflow
  for (size_t g = 0; g < groups; ++g) {
    const char* c = text.data() + g * 4;
    const int a = SixBits(c[0]);
    const int b = SixBits(c[1]);
    int d2 = SixBits(c[2]);
    int d3 = SixBits(c[3]);
    size_t produced = 3;
    if (g + 1 == groups) {
      // Only the last group may carry padding: "xy==" or "xyz=".
      if (c[3] == '=') {
        produced = c[2] == '=' ? 1 : 2;
        d3 = 0;
        if (produced == 1) d2 = 0;
      }
    }
    if (a < 0 || b < 0 || d2 < 0 || d3 < 0) {
      out.clear();
      return false;
    }
    const uint32_t v = (static_cast<uint32_t>(a) << 18) | (static_cast<uint32_t>(b) << 12) |
                       (static_cast<uint32_t>(d2) << 6) | static_cast<uint32_t>(d3);
    out.push_back(static_cast<uint8_t>(v >> 16));
    if (produced >= 2) out.push_back(static_cast<uint8_t>(v >> 8));
    if (produced == 3) out.push_back(static_cast<uint8_t>(v));
  }
  return true;
}

}  // namespace zo::platform
