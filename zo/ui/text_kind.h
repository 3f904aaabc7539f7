#pragma once
// Whether a text handed to the renderer is interface text (English, passed
// through the interface-text lookup before it is measured or drawn, while the
// renderer translates) or text used exactly as given.

#include <cstdint>

namespace zo::ui {

enum class TextKind : std::uint8_t {
  Interface = 0,
  Verbatim = 1,  // any value other than 0 behaves as Verbatim
};

}  // namespace zo::ui
