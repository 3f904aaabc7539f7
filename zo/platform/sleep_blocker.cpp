#include "zo/platform/sleep_blocker.h"

#include <cassert>
#include <utility>

#include "zo/core/app_info.h"
#include "zo/core/text.h"
#include "zo/core/ui_text.h"

namespace zo::platform {

SystemSleepBlocker::SystemSleepBlocker() : SystemSleepBlocker(SystemSleepInhibitBackend()) {}

SystemSleepBlocker::SystemSleepBlocker(std::shared_ptr<SleepInhibitBackend> backend)
    : backend_(std::move(backend)) {
  assert(backend_ && "a sleep blocker needs a backend");
}

SystemSleepBlocker::~SystemSleepBlocker() { SetActive(false); }

bool SystemSleepBlocker::SetActive(bool active) {
  if (active == active_) return true;
  if (active) {
    token_ = backend_->Inhibit(ToUtf8(GetAppInfo().displayName), ToUtf8(reason_));
    active_ = token_.has_value();
    return active_;
  }
  bool released = true;
  if (token_) released = backend_->Release(*token_);
  token_.reset();
  active_ = false;
  return released;
}

bool SystemSleepBlocker::SetReason(std::wstring reason) {
  std::wstring candidate = ApplyUiTextRewrite(std::move(reason));
  if (candidate.empty() || candidate == reason_) return true;
  reason_ = std::move(candidate);
  if (!active_) return true;
  if (!SetActive(false)) return false;
  return SetActive(true);
}

}  // namespace zo::platform
