#pragma once
// Modal alerts: the framework's last-resort way to tell the user something or
// ask a yes/no question.
//
// An AlertRequest is platform-neutral. ShowNativeAlert turns it into an
// AlertPresentation (texts through the interface-text rewrite, the buttons of
// the button set with their titles and answers, the Return-key button, the
// visual style) and hands that to the installed AlertPresenter, which draws
// the alert inside the program's windows and waits for the answer. Until the
// window layer installs a presenter, nothing can be shown: the alert is
// written to standard error as one line and answers AlertResult::None, never
// a made-up button.
//
// Main thread only, apart from SetAlertPresenter, which any thread may call.

#include <memory>
#include <string>
#include <vector>

namespace zo::platform {

// The severity of an alert.
enum class AlertKind : int {
  Information = 0,
  Warning = 1,
  Error = 2,
  Question = 3,
};

// The standard buttons, in the order they are shown.
enum class AlertButtons : int {
  Ok = 0,           // "OK"
  YesNo = 1,        // "Yes", "No"
  YesNoCancel = 2,  // "Yes", "No", "Cancel"
  OkCancel = 3,     // "OK", "Cancel"
};

// The button the Return key presses; any other value behaves as First.
enum class AlertDefault : int {
  First = 0,
  Second = 1,
  Third = 2,
};

// Which button answered. None: no listed button answered (or nothing could
// be shown).
enum class AlertResult : int {
  None = 0,
  Ok = 1,
  Yes = 2,
  No = 3,
  Cancel = 4,
};

struct AlertRequest {
  std::wstring title;    // the headline
  std::wstring message;  // the informative text under it
  AlertButtons buttonSet = AlertButtons::Ok;
  AlertKind kind = AlertKind::Information;
  AlertDefault defaultButton = AlertDefault::First;
  // Titles that replace the standard ones by position (an empty entry gives
  // an empty title); empty for the standard titles.
  std::vector<std::wstring> buttons;
};

// How an alert looks. Question alerts look like warnings; a kind outside the
// known values keeps the presenter's default look.
enum class AlertStyle : int {
  Default = 0,
  Informational = 1,
  Warning = 2,
  Critical = 3,
};

struct AlertButton {
  std::wstring title;
  AlertResult result = AlertResult::None;
};

// An alert ready to be drawn.
struct AlertPresentation {
  void* ownerWindow = nullptr;  // brought to the front when not null; never the alert's parent
  AlertStyle style = AlertStyle::Default;
  std::wstring title;
  std::wstring message;
  // In order. Empty for an unknown button set: the presenter then shows a
  // single acknowledge button of its own, which answers nothing.
  std::vector<AlertButton> buttons;
  // The index of the button the Return key presses, or -1 for none. No other
  // key (Escape included) presses a button.
  int returnKeyButton = -1;
};

// Draws alerts; installed by the window layer.
class AlertPresenter {
 public:
  virtual ~AlertPresenter() = default;
  // Shows the alert modally and returns the index of the button that
  // answered; any index outside the buttons means no answer. Main thread.
  virtual int Present(const AlertPresentation& alert) = 0;
};

// Installs the presenter that ShowNativeAlert uses (null removes it).
void SetAlertPresenter(std::shared_ptr<AlertPresenter> presenter);

// The presentation of a request: title, message and custom button titles
// through zo::ApplyUiTextRewrite (nothing is translated here: callers pass
// translated text), the standard titles "OK", "Yes", "No" and "Cancel" as
// written.
AlertPresentation MakeAlertPresentation(void* ownerWindow, const AlertRequest& request);

// Shows the request modally and returns the answer; AlertResult::None when
// no presenter is installed (the alert then goes to standard error).
AlertResult ShowNativeAlert(void* ownerWindow, const AlertRequest& request);

namespace detail {

// The line written to standard error for an alert that could not be shown,
// without its line end: line breaks and other control characters of the
// texts become single spaces.
std::string UnshownAlertLine(const AlertPresentation& alert);

}  // namespace detail

}  // namespace zo::platform
