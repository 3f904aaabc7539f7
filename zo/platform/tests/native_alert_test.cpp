#include "zo/platform/native_alert.h"

#include <gtest/gtest.h>

#include "zo/core/ui_text.h"
#include "zo/platform/notices.h"

namespace zo::platform {
namespace {

// Records every alert and answers with the scripted button indexes, in order.
class ScriptedPresenter : public AlertPresenter {
 public:
  explicit ScriptedPresenter(std::vector<int> answers) : answers_(std::move(answers)) {}
  int Present(const AlertPresentation& alert) override {
    shown.push_back(alert);
    EXPECT_LT(next_, answers_.size()) << "an alert the test did not script";
    return next_ < answers_.size() ? answers_[next_++] : -1;
  }
  std::vector<AlertPresentation> shown;

 private:
  std::vector<int> answers_;
  std::size_t next_ = 0;
};

void MarkRewritten(std::wstring& text) { text = L"<" + text + L">"; }

class NativeAlert : public ::testing::Test {
 protected:
  ~NativeAlert() override {
    SetAlertPresenter(nullptr);
    SetUiTextRewrite(nullptr);
  }
  std::shared_ptr<ScriptedPresenter> Install(std::vector<int> answers) {
    auto presenter = std::make_shared<ScriptedPresenter>(std::move(answers));
    SetAlertPresenter(presenter);
    return presenter;
  }
};

std::vector<std::wstring> Titles(const AlertPresentation& alert) {
  std::vector<std::wstring> titles;
  for (const AlertButton& button : alert.buttons) titles.push_back(button.title);
  return titles;
}

TEST_F(NativeAlert, ButtonsTitlesAndReturnKey) {
  using W = std::vector<std::wstring>;
  const struct {
    int buttonSet;
    W custom;
    int defaultButton;
    W titles;
    int returnKey;
  } cases[] = {
      {0, {}, 0, {L"OK"}, 0},
      {1, {}, 1, {L"Yes", L"No"}, 1},
      {2, {L"Save", L"Discard"}, 0, {L"Save", L"Discard", L"Cancel"}, 0},
      {3, {L"", L"Stop", L"extra"}, 1, {L"", L"Stop"}, 1},
      {0, {}, 2, {L"OK"}, -1},           // Third on a one-button alert: nothing on Return
      {2, {}, 7, {L"Yes", L"No", L"Cancel"}, 0},  // unknown default counts as First
      {9, {L"x"}, 0, {}, -1},            // unknown set: the presenter's own button
  };
  for (const auto& c : cases) {
    AlertRequest request;
    request.buttonSet = static_cast<AlertButtons>(c.buttonSet);
    request.buttons = c.custom;
    request.defaultButton = static_cast<AlertDefault>(c.defaultButton);
    const AlertPresentation alert = MakeAlertPresentation(nullptr, request);
    EXPECT_EQ(Titles(alert), c.titles) << "set " << c.buttonSet;
    EXPECT_EQ(alert.returnKeyButton, c.returnKey) << "set " << c.buttonSet;
  }
  AlertRequest yes_no_cancel;
  yes_no_cancel.buttonSet = AlertButtons::YesNoCancel;
  const AlertPresentation alert = MakeAlertPresentation(nullptr, yes_no_cancel);
  ASSERT_EQ(alert.buttons.size(), 3u);
  EXPECT_EQ(alert.buttons[0].result, AlertResult::Yes);
  EXPECT_EQ(alert.buttons[1].result, AlertResult::No);
  EXPECT_EQ(alert.buttons[2].result, AlertResult::Cancel);
}

TEST_F(NativeAlert, KindSetsTheStyle) {
  const std::pair<int, AlertStyle> cases[] = {
      {0, AlertStyle::Informational}, {1, AlertStyle::Warning}, {2, AlertStyle::Critical},
      {3, AlertStyle::Warning},       {4, AlertStyle::Default},  {-1, AlertStyle::Default},
  };
  for (const auto& [kind, style] : cases) {
    AlertRequest request;
    request.kind = static_cast<AlertKind>(kind);
    EXPECT_EQ(MakeAlertPresentation(nullptr, request).style, style) << kind;
  }
}

TEST_F(NativeAlert, RewriteReachesTextsButNotStandardTitles) {
  SetUiTextRewrite(&MarkRewritten);
  AlertRequest request;
  request.title = L"Title";
  request.message = L"Message";
  request.buttonSet = AlertButtons::OkCancel;
  request.buttons = {L"Go"};
  const AlertPresentation alert = MakeAlertPresentation(nullptr, request);
  EXPECT_EQ(alert.title, L"<Title>");
  EXPECT_EQ(alert.message, L"<Message>");
  EXPECT_EQ(Titles(alert), (std::vector<std::wstring>{L"<Go>", L"Cancel"}));
}

TEST_F(NativeAlert, AnswerIsTheButtonsResult) {
  int window = 0;
  const auto presenter = Install({0, 1, 2, 3, -1});
  AlertRequest request;
  request.buttonSet = AlertButtons::YesNoCancel;
  EXPECT_EQ(ShowNativeAlert(&window, request), AlertResult::Yes);
  EXPECT_EQ(ShowNativeAlert(&window, request), AlertResult::No);
  EXPECT_EQ(ShowNativeAlert(nullptr, request), AlertResult::Cancel);
  EXPECT_EQ(ShowNativeAlert(nullptr, request), AlertResult::None);  // beyond the buttons
  EXPECT_EQ(ShowNativeAlert(nullptr, request), AlertResult::None);
  ASSERT_EQ(presenter->shown.size(), 5u);
  EXPECT_EQ(presenter->shown[0].ownerWindow, &window);
  EXPECT_EQ(presenter->shown[2].ownerWindow, nullptr);
}

TEST_F(NativeAlert, WithoutPresenterNothingIsAnswered) {
  AlertRequest request;
  request.title = L"Could Not Open Book";
  request.message = L"Line one.\n\nLine\ttwo é.";
  request.kind = AlertKind::Error;
  request.buttonSet = AlertButtons::OkCancel;
  ::testing::internal::CaptureStderr();
  const AlertResult result = ShowNativeAlert(nullptr, request);
  const std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(result, AlertResult::None);
  EXPECT_EQ(err, "alert not shown (no alert presenter installed) [error] Could Not Open Book: "
                 "Line one. Line two \xC3\xA9.\n");
}

TEST_F(NativeAlert, NoticeIsAOneButtonAlert) {
  SetUiTextRewrite(&MarkRewritten);
  int window = 0;
  const auto presenter = Install({0});
  ShowNotice(&window, L"Saved", L"All done.", AlertKind::Warning);
  ASSERT_EQ(presenter->shown.size(), 1u);
  const AlertPresentation& alert = presenter->shown[0];
  EXPECT_EQ(alert.ownerWindow, &window);
  EXPECT_EQ(alert.title, L"<Saved>");
  EXPECT_EQ(alert.message, L"<All done.>");
  EXPECT_EQ(alert.style, AlertStyle::Warning);
  EXPECT_EQ(Titles(alert), std::vector<std::wstring>{L"OK"});
  EXPECT_EQ(alert.returnKeyButton, 0);
}

}  // namespace
}  // namespace zo::platform
