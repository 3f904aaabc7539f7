#include "zo/platform/path_text.h"

#include <cstdint>

namespace zo::platform {
namespace {

constexpr char32_t kReplacement = 0xFFFD;
constexpr char32_t kEscapeBase = 0xDC00;

// Decodes one well-formed UTF-8 sequence at bytes[i]; returns false (and
// leaves i alone) when none starts there.
bool DecodeWellFormed(const unsigned char* bytes, size_t size, size_t& i, char32_t& out) {
  const unsigned char lead = bytes[i];
  size_t length;
  char32_t value;
  char32_t minimum;
  if (lead < 0x80) {
    out = lead;
    ++i;
    return true;
  } else if ((lead & 0xE0) == 0xC0) {
    length = 2, value = lead & 0x1F, minimum = 0x80;
  } else if ((lead & 0xF0) == 0xE0) {
    length = 3, value = lead & 0x0F, minimum = 0x800;
  } else if ((lead & 0xF8) == 0xF0) {
    length = 4, value = lead & 0x07, minimum = 0x10000;
  } else {
    return false;
  }
  if (size - i < length) return false;
  for (size_t k = 1; k < length; ++k) {
    const unsigned char c = bytes[i + k];
    if ((c & 0xC0) != 0x80) return false;
    value = (value << 6) | (c & 0x3F);
  }
  if (value < minimum || (value >= 0xD800 && value <= 0xDFFF) || value > 0x10FFFF) return false;
  out = value;
  i += length;
  return true;
}

void Encode(char32_t v, std::string& out) {
  if (v < 0x80) {
    out.push_back(static_cast<char>(v));
  } else if (v < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (v >> 6)));
    out.push_back(static_cast<char>(0x80 | (v & 0x3F)));
  } else if (v < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (v >> 12)));
    out.push_back(static_cast<char>(0x80 | ((v >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (v & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (v >> 18)));
    out.push_back(static_cast<char>(0x80 | ((v >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((v >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (v & 0x3F)));
  }
}

}  // namespace

std::wstring WideFromPathBytes(std::string_view bytes) {
  std::wstring out;
  out.reserve(bytes.size());
  const auto* in = reinterpret_cast<const unsigned char*>(bytes.data());
  size_t i = 0;
  while (i < bytes.size()) {
    char32_t value;
    if (DecodeWellFormed(in, bytes.size(), i, value)) {
      out.push_back(static_cast<wchar_t>(value));
    } else {
      out.push_back(static_cast<wchar_t>(kEscapeBase + in[i]));  // always >= 0x80 here
      ++i;
    }
  }
  return out;
}

std::string PathBytesFromWide(std::wstring_view wide) {
  std::string out;
  out.reserve(wide.size());
  for (wchar_t c : wide) {
    const auto v = static_cast<char32_t>(static_cast<uint32_t>(c));
    if (v >= kEscapeBase + 0x80 && v <= kEscapeBase + 0xFF) {
      out.push_back(static_cast<char>(v - kEscapeBase));
    } else if ((v >= 0xD800 && v <= 0xDFFF) || v > 0x10FFFF) {
      Encode(kReplacement, out);
    } else {
      Encode(v, out);
    }
  }
  return out;
}

}  // namespace zo::platform
