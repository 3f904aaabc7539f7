#include "zo/platform/sleep_blocker.h"

#include <gtest/gtest.h>

#include <deque>

#include "zo/core/app_info.h"
#include "zo/core/text.h"
#include "zo/core/ui_text.h"
#include "zo/platform/tests/test_folder.h"

namespace zo::platform {
namespace {

// Records the calls and answers what the test scripted; an unscripted call
// fails the test and is refused.
class ScriptedInhibitBackend : public SleepInhibitBackend {
 public:
  std::optional<std::uint64_t> Inhibit(const std::string& who, const std::string& why) override {
    calls.push_back("inhibit " + who + " / " + why);
    EXPECT_FALSE(inhibit_answers.empty()) << "unscripted Inhibit";
    if (inhibit_answers.empty()) return std::nullopt;
    const std::optional<std::uint64_t> answer = inhibit_answers.front();
    inhibit_answers.pop_front();
    return answer;
  }
  bool Release(std::uint64_t token) override {
    calls.push_back("release " + std::to_string(token));
    EXPECT_FALSE(release_answers.empty()) << "unscripted Release";
    if (release_answers.empty()) return false;
    const bool answer = release_answers.front();
    release_answers.pop_front();
    return answer;
  }

  std::deque<std::optional<std::uint64_t>> inhibit_answers;
  std::deque<bool> release_answers;
  std::vector<std::string> calls;
};

using Calls = std::vector<std::string>;

void DropOrKeep(std::wstring& text) {
  if (text == L"drop") text.clear();
  if (text == L"Exporting Reelmint") text = L"Exporting Movie";
}

class SleepBlocker : public ::testing::Test {
 protected:
  ~SleepBlocker() override { SetUiTextRewrite(nullptr); }
  std::string Who() const { return ToUtf8(GetAppInfo().displayName); }

  std::shared_ptr<ScriptedInhibitBackend> backend_ = std::make_shared<ScriptedInhibitBackend>();
};

TEST_F(SleepBlocker, SwitchesOnAndOffThroughTheBackend) {
  SystemSleepBlocker blocker(backend_);
  EXPECT_TRUE(blocker.SetActive(false));  // already off: nothing asked
  EXPECT_TRUE(blocker.SetReason(L"Exporting"));
  backend_->inhibit_answers = {7};
  EXPECT_TRUE(blocker.SetActive(true));
  EXPECT_TRUE(blocker.IsActive());
  EXPECT_TRUE(blocker.SetActive(true));  // already on: nothing asked
  backend_->release_answers = {true};
  EXPECT_TRUE(blocker.SetActive(false));
  EXPECT_FALSE(blocker.IsActive());
  EXPECT_EQ(backend_->calls, (Calls{"inhibit " + Who() + " / Exporting", "release 7"}));
}

TEST_F(SleepBlocker, RefusalsAreReported) {
  SystemSleepBlocker blocker(backend_);
  backend_->inhibit_answers = {std::nullopt, 3};
  EXPECT_FALSE(blocker.SetActive(true));
  EXPECT_FALSE(blocker.IsActive());
  EXPECT_TRUE(blocker.SetActive(true));
  // A failed release still leaves the blocker off, its token spent.
  backend_->release_answers = {false};
  EXPECT_FALSE(blocker.SetActive(false));
  EXPECT_FALSE(blocker.IsActive());
  EXPECT_TRUE(blocker.SetActive(false));
  EXPECT_EQ(backend_->calls.size(), 3u);
}

TEST_F(SleepBlocker, DestructionReleases) {
  backend_->inhibit_answers = {5};
  backend_->release_answers = {true};
  {
    SystemSleepBlocker blocker(backend_);
    ASSERT_TRUE(blocker.SetActive(true));
  }
  EXPECT_EQ(backend_->calls.back(), "release 5");
}

TEST_F(SleepBlocker, SetReasonWhileOff) {
  SetUiTextRewrite(&DropOrKeep);
  SystemSleepBlocker blocker(backend_);
  EXPECT_TRUE(blocker.SetReason(L"Playing"));
  EXPECT_TRUE(blocker.SetReason(L"drop"));  // rewritten to nothing: kept
  EXPECT_TRUE(blocker.SetReason(L""));
  EXPECT_EQ(blocker.Reason(), L"Playing");
  EXPECT_TRUE(blocker.SetReason(L"Exporting Reelmint"));
  EXPECT_EQ(blocker.Reason(), L"Exporting Movie");
  EXPECT_TRUE(backend_->calls.empty());
  backend_->inhibit_answers = {1};
  EXPECT_TRUE(blocker.SetActive(true));
  EXPECT_EQ(backend_->calls, (Calls{"inhibit " + Who() + " / Exporting Movie"}));
  backend_->release_answers = {true};  // for the destructor
}

TEST_F(SleepBlocker, SetReasonWhileOnReplacesTheInhibition) {
  SetUiTextRewrite(&DropOrKeep);
  SystemSleepBlocker blocker(backend_);
  blocker.SetReason(L"Playing");
  backend_->inhibit_answers = {1};
  ASSERT_TRUE(blocker.SetActive(true));
  backend_->calls.clear();

  EXPECT_TRUE(blocker.SetReason(L"Playing"));  // the current reason: untouched
  EXPECT_TRUE(blocker.SetReason(L"drop"));
  EXPECT_TRUE(backend_->calls.empty());

  backend_->release_answers = {true};
  backend_->inhibit_answers = {2};
  EXPECT_TRUE(blocker.SetReason(L"Exporting Reelmint"));
  EXPECT_TRUE(blocker.IsActive());
  EXPECT_EQ(backend_->calls, (Calls{"release 1", "inhibit " + Who() + " / Exporting Movie"}));

  // The new inhibition refused: the blocker ends up off, the reason stored.
  backend_->calls.clear();
  backend_->release_answers = {true};
  backend_->inhibit_answers = {std::nullopt};
  EXPECT_FALSE(blocker.SetReason(L"Rendering"));
  EXPECT_FALSE(blocker.IsActive());
  EXPECT_EQ(blocker.Reason(), L"Rendering");
  EXPECT_EQ(backend_->calls, (Calls{"release 2", "inhibit " + Who() + " / Rendering"}));
}

TEST_F(SleepBlocker, SetReasonStopsWhenTheReleaseFails) {
  SystemSleepBlocker blocker(backend_);
  backend_->inhibit_answers = {4};
  ASSERT_TRUE(blocker.SetActive(true));
  backend_->release_answers = {false};
  EXPECT_FALSE(blocker.SetReason(L"Importing"));
  EXPECT_FALSE(blocker.IsActive());
  EXPECT_EQ(blocker.Reason(), L"Importing");
  EXPECT_EQ(backend_->calls.back(), "release 4");  // not switched on again
}

TEST(SystemSleepInhibitor, FailsWithoutASystemBus) {
  testing::ScopedEnv bus("DBUS_SYSTEM_BUS_ADDRESS", "unix:path=/nonexistent/zo-test/system_bus_socket");
  SystemSleepBlocker blocker;
  EXPECT_FALSE(blocker.SetActive(true));
  EXPECT_FALSE(blocker.IsActive());
  EXPECT_TRUE(blocker.SetActive(false));
}

}  // namespace
}  // namespace zo::platform
