#include "zo/platform/clipboard.h"

namespace zo::platform {
namespace {

// Holds the text for this process only; other programs never see it.
class ProcessLocalClipboard final : public ClipboardBackend {
 public:
  std::optional<std::wstring> ReadText() override { return text_; }
  void WriteText(std::wstring_view text) override { text_ = std::wstring(text); }
  bool IsSystemClipboard() const override { return false; }

 private:
  std::optional<std::wstring> text_;
};

ProcessLocalClipboard& LocalClipboard() {
  static ProcessLocalClipboard clipboard;
  return clipboard;
}

ClipboardBackend* gBackend = nullptr;

ClipboardBackend& Backend() { return gBackend != nullptr ? *gBackend : LocalClipboard(); }

}  // namespace

std::optional<std::wstring> ReadClipboardText() { return Backend().ReadText(); }

void WriteClipboardText(std::wstring_view text) { Backend().WriteText(text); }

bool IsSystemClipboard() { return Backend().IsSystemClipboard(); }

ClipboardBackend* SetClipboardBackend(ClipboardBackend* backend) {
  ClipboardBackend* previous = gBackend;
  gBackend = backend;
  return previous;
}

}  // namespace zo::platform
