#pragma once
// Appending one Unicode scalar value to UTF-8 bytes.

#include <cstdint>
#include <string>

namespace zo::detail {

// Appends the scalar as UTF-8 (1 to 4 bytes). A surrogate (D800-DFFF) or a
// value above 10FFFF is written as U+FFFD instead.
void AppendUtf8Scalar(std::string& bytes, uint32_t scalar);

}  // namespace zo::detail
