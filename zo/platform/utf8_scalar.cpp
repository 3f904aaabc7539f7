#include "zo/platform/utf8_scalar.h"

namespace zo::detail {

void AppendUtf8Scalar(std::string& bytes, uint32_t scalar) {
  if ((scalar >= 0xD800 && scalar <= 0xDFFF) || scalar > 0x10FFFF) scalar = 0xFFFD;
  char buffer[4];
  size_t length;
  if (scalar < 0x80) {
    buffer[0] = static_cast<char>(scalar);
    length = 1;
  } else if (scalar < 0x800) {
    buffer[0] = static_cast<char>(0xC0 | (scalar >> 6));
    buffer[1] = static_cast<char>(0x80 | (scalar & 0x3F));
    length = 2;
  } else if (scalar < 0x10000) {
    buffer[0] = static_cast<char>(0xE0 | (scalar >> 12));
    buffer[1] = static_cast<char>(0x80 | ((scalar >> 6) & 0x3F));
    buffer[2] = static_cast<char>(0x80 | (scalar & 0x3F));
    length = 3;
  } else {
    buffer[0] = static_cast<char>(0xF0 | (scalar >> 18));
    buffer[1] = static_cast<char>(0x80 | ((scalar >> 12) & 0x3F));
    buffer[2] = static_cast<char>(0x80 | ((scalar >> 6) & 0x3F));
    buffer[3] = static_cast<char>(0x80 | (scalar & 0x3F));
    length = 4;
  }
  bytes.append(buffer, length);
}

}  // namespace zo::detail
