#pragma once
// The rows of the backdrop catalogue by backdrop index: display name, stored
// type key and description. Internal to the catalogue.

#include <cstdint>

namespace rmt::project::detail {

inline constexpr int32_t kBackdropCount = 83;

struct BackdropRow {
  const wchar_t* name;
  const char* key;
  const wchar_t* description;
};

extern const BackdropRow kBackdropRows[kBackdropCount];

}  // namespace rmt::project::detail
