// The .cube grammar as accepted:
//  - lines end at LF, CR or CRLF and are numbered from 1 (blank and comment
//    lines count);
//  - '#' starts a comment anywhere, also inside a quoted title;
//  - a trimmed line is TITLE "...", LUT_1D_SIZE n, LUT_3D_SIZE n,
//    DOMAIN_MIN r g b, DOMAIN_MAX r g b, or a data row of three values;
//  - the size comes before the first row, domains too; everything else
//    (including keywords other tools write) is a malformed row.
// Numbers are read with std::from_chars, so the result never depends on the
// C library's locale.

#include <charconv>
#include <cmath>
#include <system_error>

#include "zo/core/cube_lut.h"
#include "zo/core/text.h"
#include "zo/core/cube_lut_entries.h"

namespace zo::color {
namespace {

constexpr uint32_t kMinSize = 2;
constexpr uint32_t kMaxSize = 65;

constexpr char kTitleMessage[] = "TITLE must be quoted.";
constexpr char kSizeMessage[] = "LUT size must appear once and be from 2 through 65.";
constexpr char kDomainMinMessage[] = "DOMAIN_MIN must contain three finite values before LUT rows.";
constexpr char kDomainMaxMessage[] = "DOMAIN_MAX must contain three finite values before LUT rows.";
constexpr char kSizeFirstMessage[] = "A LUT size must precede data rows.";
constexpr char kRowMessage[] = "A LUT row must contain exactly three finite values.";
constexpr char kTooManyRowsMessage[] = "The LUT contains more rows than its declared size.";
constexpr char kIncompleteMessage[] = "The LUT must contain one complete 1D or cubic 3D table with a valid domain.";

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view TrimLeft(std::string_view s) {
  while (!s.empty() && IsAsciiSpace(s.front())) s.remove_prefix(1);
  return s;
}

std::string_view Trim(std::string_view s) {
  s = TrimLeft(s);
  while (!s.empty() && IsAsciiSpace(s.back())) s.remove_suffix(1);
  return s;
}

// When `line` starts with `keyword` followed by white space or its end,
// stores what follows the keyword in *rest.
bool StartsWithKeyword(std::string_view line, std::string_view keyword, std::string_view* rest) {
  if (line.substr(0, keyword.size()) != keyword) return false;
  if (line.size() > keyword.size() && !IsAsciiSpace(line[keyword.size()])) return false;
  *rest = line.substr(keyword.size());
  return true;
}

// One finite float that uses up the whole token, read as the classic locale
// reads it: an optional sign, decimal digits, an optional exponent. A value
// too small for a float reads as its nearest float (zero or subnormal), as a
// stream would; a value too large is refused.
bool ReadFloat(std::string_view token, float* out) {
  if (!token.empty() && token.front() == '+') {
    token.remove_prefix(1);
    if (!token.empty() && (token.front() == '+' || token.front() == '-')) return false;
  }
  if (token.empty()) return false;
  const char* first = token.data();
  const char* last = first + token.size();
  float value = 0.0f;
  const std::from_chars_result result = std::from_chars(first, last, value, std::chars_format::general);
  if (result.ptr != last) return false;
  if (result.ec == std::errc::result_out_of_range) {
    double wide = 0.0;
    const std::from_chars_result retry = std::from_chars(first, last, wide, std::chars_format::general);
    if (retry.ec != std::errc() || retry.ptr != last) return false;
    value = static_cast<float>(wide);
  } else if (result.ec != std::errc()) {
    return false;
  }
  if (!std::isfinite(value)) return false;
  *out = value;
  return true;
}

// Exactly three finite floats separated by spaces or tabs, nothing else.
bool ReadTriple(std::string_view fields, std::array<float, 3>* out) {
  std::array<float, 3> values{};
  size_t count = 0;
  size_t pos = 0;
  while (true) {
    while (pos < fields.size() && IsBlank(fields[pos])) ++pos;
    if (pos == fields.size()) break;
    size_t end = pos;
    while (end < fields.size() && !IsBlank(fields[end])) ++end;
    if (count == values.size()) return false;
    if (!ReadFloat(fields.substr(pos, end - pos), &values[count])) return false;
    ++count;
    pos = end;
  }
  if (count != values.size()) return false;
  *out = values;
  return true;
}

// The size value: one decimal integer from 2 through 65, then only white space.
bool ReadSize(std::string_view rest, uint32_t* size) {
  rest = TrimLeft(rest);
  if (rest.empty()) return false;
  int value = 0;
  const std::from_chars_result result = std::from_chars(rest.data(), rest.data() + rest.size(), value);
  if (result.ec != std::errc()) return false;
  for (const char* p = result.ptr; p != rest.data() + rest.size(); ++p) {
    if (!IsAsciiSpace(*p)) return false;
  }
  if (value < static_cast<int>(kMinSize) || value > static_cast<int>(kMaxSize)) return false;
  *size = static_cast<uint32_t>(value);
  return true;
}

bool IsQuotedTitle(std::string_view rest) {
  if (rest.empty()) return false;  // "TITLE" alone
  const std::string_view value = TrimLeft(rest);
  return value.size() >= 2 && value.front() == '"' && value.back() == '"';
}

void SetError(std::string* error, size_t line, std::string_view message) {
  if (error == nullptr) return;
  char digits[24];
  const std::to_chars_result number = std::to_chars(digits, digits + sizeof digits, line);
  error->assign("Line ");
  error->append(digits, number.ptr);
  error->append(": ");
  error->append(message);
}

}  // namespace

bool ParseCubeLut(std::string_view text, CubeLut* lut, std::string* error) {
  if (lut == nullptr) {
    if (error != nullptr) *error = "No LUT destination was provided.";
    return false;
  }

  CubeLut working;  // 3D, no size yet, domain 0..1
  working.is3d = 1;
  working.size = 0;
  bool sawSize = false;
  bool sawMin = false;
  bool sawMax = false;
  size_t expectedRows = 0;

  size_t lineNumber = 0;
  size_t pos = 0;
  while (pos < text.size()) {
    size_t end = pos;
    while (end < text.size() && text[end] != '\n' && text[end] != '\r') ++end;
    std::string_view line = text.substr(pos, end - pos);
    pos = end;
    if (pos < text.size()) {
      pos += (text[pos] == '\r' && pos + 1 < text.size() && text[pos + 1] == '\n') ? 2 : 1;
    }
    ++lineNumber;

    const size_t hash = line.find('#');
    if (hash != std::string_view::npos) line = line.substr(0, hash);
    line = Trim(line);
    if (line.empty()) continue;

    std::string_view rest;
    if (StartsWithKeyword(line, "TITLE", &rest)) {
      if (!IsQuotedTitle(rest)) {
        SetError(error, lineNumber, kTitleMessage);
        return false;
      }
      continue;
    }
    const bool is1dSize = StartsWithKeyword(line, "LUT_1D_SIZE", &rest);
    if (is1dSize || StartsWithKeyword(line, "LUT_3D_SIZE", &rest)) {
      uint32_t size = 0;
      size_t rows = 0;
      if (sawSize || !ReadSize(rest, &size) || !detail::CubeLutEntryCount(!is1dSize, size, &rows)) {
        SetError(error, lineNumber, kSizeMessage);
        return false;
      }
      working.is3d = is1dSize ? 0 : 1;
      working.size = size;
      expectedRows = rows;
      sawSize = true;
      working.values.reserve(expectedRows);
      continue;
    }
    const bool isMin = StartsWithKeyword(line, "DOMAIN_MIN", &rest);
    if (isMin || StartsWithKeyword(line, "DOMAIN_MAX", &rest)) {
      bool& seen = isMin ? sawMin : sawMax;
      std::array<float, 3>& target = isMin ? working.domainMin : working.domainMax;
      if (seen || !working.values.empty() || !ReadTriple(rest, &target)) {
        SetError(error, lineNumber, isMin ? kDomainMinMessage : kDomainMaxMessage);
        return false;
      }
      seen = true;
      continue;
    }

    if (!sawSize) {
      SetError(error, lineNumber, kSizeFirstMessage);
      return false;
    }
    std::array<float, 3> row{};
    if (!ReadTriple(line, &row)) {
      SetError(error, lineNumber, kRowMessage);
      return false;
    }
    if (working.values.size() >= expectedRows) {
      SetError(error, lineNumber, kTooManyRowsMessage);
      return false;
    }
    working.values.push_back(row);
  }

  if (!working.IsValid()) {
    if (error != nullptr) *error = kIncompleteMessage;
    return false;
  }
  *lut = std::move(working);
  return true;
}

}  // namespace zo::color
