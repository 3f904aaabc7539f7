#pragma once
// A one-button notice: something the user should know, acknowledged with
// the alert's single "OK" button.

#include <string>

#include "zo/platform/native_alert.h"

namespace zo::platform {

// Shows a modal alert with the title, the message, the single "OK" button
// and the kind's look, over `ownerWindow` when given (may be null). Returns
// once the alert is dismissed; the answer is of no interest. The texts are
// shown as given (callers translate them). Main thread only.
void ShowNotice(void* ownerWindow, std::wstring title, std::wstring message, AlertKind kind);

}  // namespace zo::platform
