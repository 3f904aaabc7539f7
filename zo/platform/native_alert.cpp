#include "zo/platform/native_alert.h"

#include <cstdint>
#include <cstdio>
#include <mutex>
#include <utility>

#include "zo/core/text.h"
#include "zo/core/ui_text.h"

namespace zo::platform {
namespace {

std::mutex g_presenter_mutex;
std::shared_ptr<AlertPresenter> g_presenter;  // guarded by g_presenter_mutex

AlertStyle StyleOf(AlertKind kind) {
  switch (kind) {
    case AlertKind::Information:
      return AlertStyle::Informational;
    case AlertKind::Warning:
    case AlertKind::Question:
      return AlertStyle::Warning;
    case AlertKind::Error:
      return AlertStyle::Critical;
  }
  return AlertStyle::Default;
}

std::vector<AlertButton> StandardButtons(AlertButtons set) {
  switch (set) {
    case AlertButtons::Ok:
      return {{L"OK", AlertResult::Ok}};
    case AlertButtons::YesNo:
      return {{L"Yes", AlertResult::Yes}, {L"No", AlertResult::No}};
    case AlertButtons::YesNoCancel:
      return {{L"Yes", AlertResult::Yes}, {L"No", AlertResult::No}, {L"Cancel", AlertResult::Cancel}};
    case AlertButtons::OkCancel:
      return {{L"OK", AlertResult::Ok}, {L"Cancel", AlertResult::Cancel}};
  }
  return {};
}

const char* StyleName(AlertStyle style) {
  switch (style) {
    case AlertStyle::Informational:
      return "information";
    case AlertStyle::Warning:
      return "warning";
    case AlertStyle::Critical:
      return "error";
    case AlertStyle::Default:
      break;
  }
  return "alert";
}

// Appends the text with every run of control characters folded into one
// space, so the whole alert stays on one line.
void AppendOneLine(std::string& out, std::wstring_view text) {
  std::wstring flat;
  flat.reserve(text.size());
  bool in_break = false;
  for (wchar_t c : text) {
    const auto value = static_cast<std::uint32_t>(c);
    const bool control = value < 0x20 || value == 0x7F || (value >= 0x80 && value < 0xA0) ||
                         value == 0x2028 || value == 0x2029;
    if (control) {
      if (!in_break) flat.push_back(L' ');
      in_break = true;
      continue;
    }
    in_break = false;
    flat.push_back(c);
  }
  out += ToUtf8(flat);
}

}  // namespace

void SetAlertPresenter(std::shared_ptr<AlertPresenter> presenter) {
  std::shared_ptr<AlertPresenter> previous;  // released outside the lock
  std::lock_guard lock(g_presenter_mutex);
  previous = std::exchange(g_presenter, std::move(presenter));
}

AlertPresentation MakeAlertPresentation(void* ownerWindow, const AlertRequest& request) {
  AlertPresentation alert;
  alert.ownerWindow = ownerWindow;
  alert.style = StyleOf(request.kind);
  alert.title = ApplyUiTextRewrite(request.title);
  alert.message = ApplyUiTextRewrite(request.message);
  alert.buttons = StandardButtons(request.buttonSet);
  for (std::size_t i = 0; i < alert.buttons.size() && i < request.buttons.size(); ++i)
    alert.buttons[i].title = ApplyUiTextRewrite(request.buttons[i]);

  int wanted = static_cast<int>(request.defaultButton);
  if (wanted < 0 || wanted > 2) wanted = 0;
  alert.returnKeyButton = wanted < static_cast<int>(alert.buttons.size()) ? wanted : -1;
  return alert;
}

AlertResult ShowNativeAlert(void* ownerWindow, const AlertRequest& request) {
  const AlertPresentation alert = MakeAlertPresentation(ownerWindow, request);
  std::shared_ptr<AlertPresenter> presenter;
  {
    std::lock_guard lock(g_presenter_mutex);
    presenter = g_presenter;
  }
  if (!presenter) {
    const std::string line = detail::UnshownAlertLine(alert) + "\n";
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fflush(stderr);
    return AlertResult::None;
  }
  const int index = presenter->Present(alert);
  if (index < 0 || index >= static_cast<int>(alert.buttons.size())) return AlertResult::None;
  return alert.buttons[static_cast<std::size_t>(index)].result;
}

namespace detail {

std::string UnshownAlertLine(const AlertPresentation& alert) {
  std::string line = "alert not shown (no alert presenter installed) [";
  line += StyleName(alert.style);
  line += "] ";
  AppendOneLine(line, alert.title);
  line += ": ";
  AppendOneLine(line, alert.message);
  return line;
}

}  // namespace detail

}  // namespace zo::platform
