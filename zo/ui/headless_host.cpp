#include "zo/ui/headless_host.h"

#include <utility>

#include "zo/ui/element.h"
#include "zo/ui/renderer.h"

namespace zo::ui {
namespace {

struct LifetimeToken {};

}  // namespace

HeadlessHost::HeadlessHost() : lifetime(std::make_shared<LifetimeToken>()) {}

HeadlessHost::~HeadlessHost() {
  lifetime.reset();
  if (std::shared_ptr<Element> detached = std::move(root)) {
    detached->SetHostWindow(nullptr);
    if (detached->headlessHost == this) detached->headlessHost = nullptr;
  }
}

void HeadlessHost::RecordAnnouncement(std::wstring text) { announcements.push_back(std::move(text)); }

void HeadlessHost::RecordMenuChecked(int command, bool checked) { menuChecked[command] = checked; }

void HeadlessHost::RecordMenuEnabled(int command, bool enabled) { menuEnabled[command] = enabled; }

std::optional<bool> HeadlessHost::MenuChecked(int command) const {
  auto it = menuChecked.find(command);
  if (it == menuChecked.end()) return std::nullopt;
  return it->second;
}

std::optional<bool> HeadlessHost::MenuEnabled(int command) const {
  auto it = menuEnabled.find(command);
  if (it == menuEnabled.end()) return std::nullopt;
  return it->second;
}

}  // namespace zo::ui
