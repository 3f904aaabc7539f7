#include "reelmint/media/svg_number.h"

#include <charconv>
#include <cmath>
#include <string>
#include <system_error>

#include "zo/core/text.h"

namespace rmt::media::detail {
namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

std::string_view TrimSvg(std::string_view text) {
  size_t begin = 0;
  size_t end = text.size();
  while (begin < end && zo::IsAsciiSpace(text[begin])) ++begin;
  while (end > begin && zo::IsAsciiSpace(text[end - 1])) --end;
  return text.substr(begin, end - begin);
}

std::optional<double> ReadSvgNumberPrefix(std::string_view text, size_t& consumed) {
  consumed = 0;
  size_t i = 0;
  const size_t n = text.size();
  bool negative = false;
  if (i < n && (text[i] == '+' || text[i] == '-')) {
    negative = text[i] == '-';
    ++i;
  }
  const size_t mantissaStart = i;
  size_t digits = 0;
  bool nonZero = false;
  while (i < n && IsDigit(text[i])) {
    nonZero |= text[i] != '0';
    ++i;
    ++digits;
  }
  if (i < n && text[i] == '.') {
    ++i;
    while (i < n && IsDigit(text[i])) {
      nonZero |= text[i] != '0';
      ++i;
      ++digits;
    }
  }
  if (digits == 0) return std::nullopt;
  size_t end = i;
  if (i < n && (text[i] == 'e' || text[i] == 'E')) {
    size_t j = i + 1;
    if (j < n && (text[j] == '+' || text[j] == '-')) ++j;
    if (j < n && IsDigit(text[j])) {
      while (j < n && IsDigit(text[j])) ++j;
      end = j;
    }
  }
  // from_chars takes neither a '+' nor an exponent sign of '+', so the
  // mantissa and exponent are handed over in its own spelling.
  std::string spelled;
  spelled.reserve(end - mantissaStart + 2);
  if (negative) spelled.push_back('-');
  for (size_t k = mantissaStart; k < end; ++k) {
    if (text[k] == '+') continue;
    spelled.push_back(text[k]);
  }
  if (!spelled.empty() && spelled.back() == '.') spelled.pop_back();
  double value = 0;
  const auto [ptr, ec] = std::from_chars(spelled.data(), spelled.data() + spelled.size(), value,
                                         std::chars_format::general);
  if (ec != std::errc() || ptr != spelled.data() + spelled.size()) return std::nullopt;
  if (!std::isfinite(value) || (nonZero && value == 0)) return std::nullopt;
  consumed = end;
  return value;
}

}  // namespace rmt::media::detail
