#include "zo/core/text.h"

#include <algorithm>
#include <charconv>
#include <cstdint>

namespace zo {
namespace {

constexpr size_t kChunk = 1024;
constexpr char32_t kReplacement = 0xFFFD;

bool AllAscii(const unsigned char* p, size_t n) {
  unsigned char acc = 0;
  for (size_t i = 0; i < n; ++i) acc |= p[i];
  return acc < 0x80;
}

// Decodes one sequence starting at in[i] (the whole input is [0, size)).
// Returns the scalar value and advances i; a malformed sequence yields U+FFFD
// and consumes exactly one byte.
char32_t DecodeOne(const unsigned char* in, size_t size, size_t& i) {
  const unsigned char lead = in[i];
  if (lead < 0x80) {
    ++i;
    return lead;
  }
  size_t length;
  char32_t value;
  char32_t minimum;
  if ((lead & 0xE0) == 0xC0) {
    length = 2, value = lead & 0x1F, minimum = 0x80;
  } else if ((lead & 0xF0) == 0xE0) {
    length = 3, value = lead & 0x0F, minimum = 0x800;
  } else if ((lead & 0xF8) == 0xF0) {
    length = 4, value = lead & 0x07, minimum = 0x10000;
  } else {
    ++i;  // a continuation byte or 11111xxx
    return kReplacement;
  }
  if (size - i < length) {
    ++i;
    return kReplacement;
  }
  for (size_t k = 1; k < length; ++k) {
    const unsigned char c = in[i + k];
    if ((c & 0xC0) != 0x80) {
      ++i;
      return kReplacement;
    }
    value = (value << 6) | (c & 0x3F);
  }
  if (value < minimum || (value >= 0xD800 && value <= 0xDFFF) || value > 0x10FFFF) {
    ++i;
    return kReplacement;
  }
  i += length;
  return value;
}

size_t EncodeOne(char32_t v, char* out) {
  if (v < 0x80) {
    out[0] = static_cast<char>(v);
    return 1;
  }
  if (v < 0x800) {
    out[0] = static_cast<char>(0xC0 | (v >> 6));
    out[1] = static_cast<char>(0x80 | (v & 0x3F));
    return 2;
  }
  if (v < 0x10000) {
    out[0] = static_cast<char>(0xE0 | (v >> 12));
    out[1] = static_cast<char>(0x80 | ((v >> 6) & 0x3F));
    out[2] = static_cast<char>(0x80 | (v & 0x3F));
    return 3;
  }
  out[0] = static_cast<char>(0xF0 | (v >> 18));
  out[1] = static_cast<char>(0x80 | ((v >> 12) & 0x3F));
  out[2] = static_cast<char>(0x80 | ((v >> 6) & 0x3F));
  out[3] = static_cast<char>(0x80 | (v & 0x3F));
  return 4;
}

}  // namespace

std::wstring ToWide(std::string_view utf8) {
  std::wstring out;
  if (utf8.empty()) return out;
  out.reserve(utf8.size());
  const auto* in = reinterpret_cast<const unsigned char*>(utf8.data());
  const size_t size = utf8.size();
  // Each chunk is decoded into a local buffer and appended in one step; a
  // chunk of at most kChunk bytes never yields more than kChunk elements.
  wchar_t buffer[kChunk];
  size_t i = 0;
  while (i < size) {
    const size_t chunkEnd = i + std::min(kChunk, size - i);
    size_t used = 0;
    if (AllAscii(in + i, chunkEnd - i)) {
      while (i < chunkEnd) buffer[used++] = static_cast<wchar_t>(in[i++]);
    } else {
      // A sequence that starts inside the chunk may run past its end; the next
      // chunk starts after it.
      while (i < chunkEnd) {
        if (in[i] < 0x80) {
          buffer[used++] = static_cast<wchar_t>(in[i++]);
        } else {
          buffer[used++] = static_cast<wchar_t>(DecodeOne(in, size, i));
        }
      }
    }
    out.append(buffer, used);
  }
  return out;
}

std::string ToUtf8(std::wstring_view wide) {
  std::string out;
  if (wide.empty()) return out;
  out.reserve(wide.size() * 2);
  char buffer[kChunk * 4];
  size_t i = 0;
  while (i < wide.size()) {
    const size_t n = std::min(kChunk, wide.size() - i);
    bool ascii = true;
    for (size_t k = 0; k < n; ++k) {
      if (static_cast<uint32_t>(wide[i + k]) >= 0x80) {
        ascii = false;
        break;
      }
    }
    size_t used = 0;
    if (ascii) {
      for (size_t k = 0; k < n; ++k) buffer[used++] = static_cast<char>(wide[i + k]);
    } else {
      for (size_t k = 0; k < n; ++k) {
        char32_t v = static_cast<uint32_t>(wide[i + k]);
        if ((v >= 0xD800 && v <= 0xDFFF) || v > 0x10FFFF) v = kReplacement;
        used += EncodeOne(v, buffer + used);
      }
    }
    out.append(buffer, used);
    i += n;
  }
  return out;
}

std::wstring FromUtf16(std::u16string_view utf16) {
  std::wstring out;
  out.reserve(utf16.size());
  for (size_t i = 0; i < utf16.size(); ++i) {
    const char16_t u = utf16[i];
    if (u >= 0xD800 && u <= 0xDBFF) {
      if (i + 1 < utf16.size() && utf16[i + 1] >= 0xDC00 && utf16[i + 1] <= 0xDFFF) {
        out.push_back(static_cast<wchar_t>(0x10000 + (u - 0xD800) * 0x400 + (utf16[i + 1] - 0xDC00)));
        ++i;
      } else {
        out.push_back(static_cast<wchar_t>(kReplacement));
      }
    } else if (u >= 0xDC00 && u <= 0xDFFF) {
      out.push_back(static_cast<wchar_t>(kReplacement));
    } else {
      out.push_back(static_cast<wchar_t>(u));
    }
  }
  return out;
}

std::filesystem::path PathFromUtf8(std::string_view utf8) {
  return std::filesystem::path(std::string(utf8));
}

wchar_t AsciiToLower(wchar_t c) { return (c >= L'A' && c <= L'Z') ? static_cast<wchar_t>(c + 32) : c; }

std::wstring ToLower(std::wstring text) {
  for (auto& c : text) c = AsciiToLower(c);
  return text;
}

bool EqualsNoCase(std::wstring_view a, std::wstring_view b) {
  const size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    if (AsciiToLower(a[i]) != AsciiToLower(b[i])) return false;
  }
  return a.size() == b.size();
}

namespace {

// Fixed-point text with std::to_chars, so the result never depends on the
// C library's numeric locale.
std::string Fixed(double value, int decimals, const char* unit) {
  char buffer[48];
  auto res = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
  std::string out(buffer, res.ptr);
  out += ' ';
  out += unit;
  return out;
}

std::string Whole(unsigned long long value, const char* unit) {
  char buffer[32];
  auto res = std::to_chars(buffer, buffer + sizeof buffer, value);
  std::string out(buffer, res.ptr);
  out += ' ';
  out += unit;
  return out;
}

}  // namespace

std::string FormatByteSizeUtf8(unsigned long long n, ByteSizeReading reading) {
  constexpr unsigned long long kKB = 1024ull, kMB = kKB << 10, kGB = kMB << 10, kTB = kGB << 10;
  const bool detailed = reading == ByteSizeReading::Detailed;
  const auto d = static_cast<double>(n);
  if (n < kKB) return Whole(n, "B");
  if (n < kMB) return detailed ? Fixed(d / kKB, 1, "KB") : Whole(n / kKB, "KB");
  if (n < kGB) return detailed ? Fixed(d / kMB, 2, "MB") : Whole(n / kMB, "MB");
  if (n < kTB) return Fixed(d / kGB, detailed ? 2 : 1, "GB");
  return Fixed(d / kTB, detailed ? 2 : 1, "TB");
}

bool IsSuiteDosFontFamily(std::wstring_view family) {
  static constexpr std::wstring_view kFamilies[] = {L"unscii", L"Perfect DOS VGA 437 Win", L"PxPlus IBM VGA 8x16"};
  for (auto name : kFamilies) {
    if (name.size() == family.size() && EqualsNoCase(name, family)) return true;
  }
  return false;
}

}  // namespace zo
