#pragma once
// Alignment numbers of text within its box, as the text drawing calls take
// them. Values outside the named ones draw as the first.

#include <cstdint>

namespace zo {

enum class TextAlignment : std::int32_t {
  Leading = 0,
  Center = 1,
  Trailing = 2,
};

enum class ParagraphAlignment : std::int32_t {
  Top = 0,
  Center = 1,
  Bottom = 2,
};

}  // namespace zo
