#pragma once
// Font families as the interface names them: a small value standing for the
// theme's UI family, the theme's monospaced family or one of the document
// families (families the user picked for content) registered with this
// process.
//
// Values: 0 the theme's UI family, 1 the theme's monospaced family, 2 + i the
// i-th registered document family (in registration order). A registered
// family keeps its value for the life of the process; nothing is removed, and
// at most MaxDocumentFontFamilies() families are registered.
//
// The registry functions are safe on any thread.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace zo::ui {

using FontFamily = std::uint16_t;

inline constexpr FontFamily kUiFontFamily = 0;
inline constexpr FontFamily kMonoFontFamily = 1;

// True for the values of registered document families (above 1).
constexpr bool IsDocumentFontFamily(FontFamily family) { return family > 1; }

// The value of a document family, registering the name (exact, case-sensitive)
// on first sight. An empty name, or a new name once the registry is full,
// gives the UI family (0) and stores nothing.
FontFamily RegisterFontFamily(std::wstring_view name);

// The family name a value stands for: the theme's UI or monospaced family for
// 0 and 1, the registered name for a document family, and the theme's UI
// family for a value that was never issued.
std::wstring FontFamilyNameOf(FontFamily family);

std::size_t DocumentFontFamilyCount();

// 512.
int MaxDocumentFontFamilies();

}  // namespace zo::ui
