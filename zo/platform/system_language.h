#pragma once
// The operating system's interface language.

#include <string>

namespace zo::platform {

// The user's interface language as a lower-case code cut before the first
// "-", "_", "." or "@" ("fr" for fr_CA.UTF-8); "en" when none is known.
// Never fails; holds no state and may be called on any thread.
std::wstring SystemLanguageCode();

}  // namespace zo::platform
