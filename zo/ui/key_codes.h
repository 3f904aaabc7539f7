#pragma once
// Named key codes of KeyEvent::key: the virtual-key numbering every platform
// host translates into (letters and digits are their upper-case ASCII codes).

#include <cstdint>

namespace zo::ui {

inline constexpr std::int32_t kKeyTab = 9;
inline constexpr std::int32_t kKeyReturn = 13;
inline constexpr std::int32_t kKeyEscape = 27;
inline constexpr std::int32_t kKeySpace = 32;
inline constexpr std::int32_t kKeyPageUp = 33;
inline constexpr std::int32_t kKeyPageDown = 34;
inline constexpr std::int32_t kKeyEnd = 35;
inline constexpr std::int32_t kKeyHome = 36;
inline constexpr std::int32_t kKeyLeft = 37;
inline constexpr std::int32_t kKeyUp = 38;
inline constexpr std::int32_t kKeyRight = 39;
inline constexpr std::int32_t kKeyDown = 40;
inline constexpr std::int32_t kKeyJ = 74;
inline constexpr std::int32_t kKeyK = 75;
inline constexpr std::int32_t kKeyL = 76;
inline constexpr std::int32_t kKeyApplications = 93;  // the context-menu key

}  // namespace zo::ui
