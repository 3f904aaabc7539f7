#include "zo/ui/headless_host.h"

#include <utility>

#include "zo/ui/element.h"
#include "zo/ui/menu_dismissal.h"
#include "zo/ui/renderer.h"

namespace zo::ui {
namespace {

struct LifetimeToken {};

const MenuItem* FindIn(const std::vector<MenuItem>& items, int id) {
  for (const MenuItem& item : items) {
    if (item.id == id) return &item;
    if (const MenuItem* found = FindIn(item.children, id)) return found;
  }
  return nullptr;
}

}  // namespace

const MenuItem* HeadlessHost::ShownMenu::Find(int id) const { return FindIn(items, id); }

HeadlessHost::HeadlessHost() : lifetime(std::make_shared<LifetimeToken>()) {}

HeadlessHost::~HeadlessHost() {
  lifetime.reset();
  dragSession.End();
  ClearMenu();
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

void HeadlessHost::RecordMenu(Point position, std::vector<MenuItem> items, std::function<void(int)> onChoose,
                              bool keyboard, Rect anchor, std::function<void()> onDismiss) {
  // Released at the end unless stored, which runs the dismissal of a menu
  // that was not recorded.
  std::shared_ptr<detail::MenuDismissal> dismissal;
  if (onDismiss) dismissal = std::make_shared<detail::MenuDismissal>(std::move(onDismiss));
  const std::weak_ptr<void> token = lifetime;
  if (token.expired()) return;
  const std::uint64_t generationBefore = menuGeneration;
  ClearMenu();
  if (token.expired() || menuGeneration != generationBefore + 1 || items.empty()) return;
  menuDismissal = std::move(dismissal);
  shownMenu.shown = true;
  shownMenu.position = position;
  shownMenu.items = std::move(items);
  shownMenu.keyboard = keyboard;
  shownMenu.anchor = anchor;
  menuChoice = std::move(onChoose);
}

void HeadlessHost::ClearMenu() {
  ++menuGeneration;
  shownMenu = ShownMenu{};
  menuChoice = nullptr;
  // Taken out first: the dismissal runs with the host already cleared, so it
  // may record a new menu.
  if (std::shared_ptr<detail::MenuDismissal> dismissal = std::move(menuDismissal)) dismissal->Dismiss();
}

bool HeadlessHost::InvokeMenuCommand(int id) {
  if (!shownMenu.shown || !menuChoice) return false;
  const MenuItem* item = shownMenu.Find(id);
  if (item != nullptr && !item->enabled) return false;
  if (menuDismissal && (id == 0 || item == nullptr || !item->children.empty())) return false;
  const std::function<void(int)> choose = menuChoice;
  if (menuDismissal) ClearMenu();
  choose(id);
  return true;
}

bool HeadlessHost::TryBeginDrag(DragPayload payload, DragGhostPainter ghost) {
  const std::weak_ptr<void> token = lifetime;
  const std::shared_ptr<Element> rootBefore = root;
  const std::uint64_t dragGeneration = dragSession.generation;
  if (dragSession.Active()) dragSession.Cancel(rootBefore.get());
  if (token.expired() || root != rootBefore || dragSession.generation != dragGeneration) return false;
  payload.inProgram = true;
  dragSession.Begin(std::move(payload), std::move(ghost), pointer);
  return true;
}

void HeadlessHost::BeginDrag(DragPayload payload, DragGhostPainter ghost) {
  TryBeginDrag(std::move(payload), std::move(ghost));
}

}  // namespace zo::ui
