#pragma once
// Plain-text clipboard of the program: what copy, cut and paste in the text
// controls read and write.
//
// Calls go to the installed backend. Until a backend for the system
// clipboard is installed (the window layer installs the X11 CLIPBOARD owner),
// a process-local clipboard answers: text copied in this program can be
// pasted in this program only, and IsSystemClipboard() says so. Tests
// install fakes of their own.
//
// UI thread only, as the controls that use it.

#include <optional>
#include <string>
#include <string_view>

namespace zo::platform {

class ClipboardBackend {
 public:
  virtual ~ClipboardBackend() = default;
  // The plain text on the clipboard; empty when it holds no text.
  virtual std::optional<std::wstring> ReadText() = 0;
  // Replaces the clipboard's contents with the text.
  virtual void WriteText(std::wstring_view text) = 0;
  // True when the clipboard is shared with other programs.
  virtual bool IsSystemClipboard() const = 0;
};

// The plain text on the clipboard, or an empty optional when it holds none.
std::optional<std::wstring> ReadClipboardText();
// Replaces the clipboard's contents with the text.
void WriteClipboardText(std::wstring_view text);
// Whether the installed backend is the system clipboard (false for the
// process-local stand-in).
bool IsSystemClipboard();

// Installs `backend` (not owned; it must outlive its installation) and
// returns the one it replaces; null returns to the process-local clipboard.
ClipboardBackend* SetClipboardBackend(ClipboardBackend* backend);

}  // namespace zo::platform
