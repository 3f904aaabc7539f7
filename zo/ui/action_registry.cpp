#include "zo/ui/action_registry.h"

#include "zo/core/ui_text.h"

namespace zo::detail {

std::wstring CannotRemapMessage() { return TranslateUiText(L"This command cannot be remapped"); }

std::wstring ModifierOnlyMessage() {
  return TranslateUiText(L"Choose a key in addition to any modifiers");
}

std::wstring AlreadyUsedMessage(std::wstring_view otherTitle) {
  return FormatUiText(L"Already used by {0} in the same context", {otherTitle});
}

std::wstring NoLongerAvailableMessage() {
  return TranslateUiText(L"The command is no longer available");
}

std::wstring UnknownShortcutCommandMessage(std::wstring_view command) {
  return FormatUiText(L"Unknown shortcut command: {0}", {command});
}

std::wstring TitledCannotRemapMessage(std::wstring_view title) {
  return FormatUiText(L"{0}: This command cannot be remapped", {title});
}

std::wstring InvalidShortcutMessage(std::wstring_view title) {
  return FormatUiText(L"Invalid shortcut for {0}", {title});
}

std::wstring TitledModifierOnlyMessage(std::wstring_view title) {
  return FormatUiText(L"{0}: Choose a key in addition to any modifiers", {title});
}

std::wstring BoundToBothMessage(Shortcut shortcut, std::wstring_view firstTitle,
                                std::wstring_view secondTitle) {
  // Shown to the user, so in the wording of the platform the program runs on
  // (saved overrides always use the Mac wording of Shortcut::ToText).
  const std::wstring text = ShortcutTextForPlatform(shortcut, CurrentShortcutPlatform());
  return FormatUiText(L"{0} is bound to both {1} and {2}", {text, firstTitle, secondTitle});
}

}  // namespace zo::detail
