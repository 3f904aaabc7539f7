#include "zo/ui/menu_native_window.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <utility>

#include "zo/ui/constraints.h"
#include "zo/ui/menu_bar.h"
#include "zo/ui/menu_popup.h"
#include "zo/ui/native_event_loop.h"
#include "zo/ui/native_window.h"
#include "zo/ui/native_window_backend.h"
#include "zo/ui/tracked_menu_desktop.h"
#include "zo/ui/tracked_menu_platform.h"

namespace zo::ui {
namespace {

TrackedPointerAction ToTracked(NativePointerAction action) {
  return static_cast<TrackedPointerAction>(static_cast<int>(action));
}

float ScaleOf(const NativeWindow& window) {
  return window.backend ? std::max(window.backend->Scale(), 1.0f) : 1.0f;
}

// The client area's top-left corner on the screen, in screen points.
Point ClientOrigin(const NativeWindow& window) {
  if (!window.backend) return Point{};
  const Point zero = window.backend->ScreenToClient(Point{0, 0});
  return Point{-zero.x, -zero.y};
}

}  // namespace

// The window's tree: the strip on top at its measured height while the menu
// bar is visible, the client root below it.
class NativeWindowMenus::RootWithStrip final : public Element {
 public:
  std::shared_ptr<Element> strip;
  std::shared_ptr<Element> client;

  void Set(std::shared_ptr<Element> newStrip, std::shared_ptr<Element> newClient) {
    if (newStrip == strip && newClient == client) return;
    ClearChildren();
    strip = std::move(newStrip);
    client = std::move(newClient);
    if (strip) AddChild(strip);
    if (client) AddChild(client);
  }
  Size OnMeasure(const Constraints& c) override {
    float top = 0;
    if (strip) top = strip->Measure(Constraints{c.maxWidth, c.maxWidth, 0, c.maxHeight}).height;
    if (client) client->Measure(Constraints{c.maxWidth, c.maxWidth, 0, std::max(c.maxHeight - top, 0.0f)});
    return Size{c.maxWidth, c.maxHeight};
  }
  void OnArrange(const Rect& r) override {
    float top = 0;
    if (strip) {
      top = std::min(strip->desiredSize.height, r.height);
      strip->Arrange(Rect{r.x, r.y, r.width, top});
    }
    if (client) client->Arrange(Rect{r.x, r.y + top, r.width, std::max(r.height - top, 0.0f)});
  }
};

// One menu level: a popup window owned by the menu's window. The root level
// grabs the pointer and keyboard while shown, so that presses anywhere reach
// the session; events over the other windows of the menu still arrive at
// those windows and are routed to the same session.
class NativeWindowMenus::LevelWindow final : public MenuLevelWindow {
 public:
  explicit LevelWindow(NativeWindowMenus& menus) : menus_(menus), window_(std::make_unique<NativeWindow>()) {}

  ~LevelWindow() override {
    Release();
    // The window may be in the middle of delivering the event that closed
    // the menu: it is hidden now and destroyed once the event has run.
    std::shared_ptr<NativeWindow> doomed(window_.release());
    doomed->trackedMenuPointer = nullptr;
    doomed->trackedMenuKey = nullptr;
    PostToUiThread([doomed] { doomed->SetRoot(nullptr); });
  }

  bool Create(NativeWindow* owner, Size size, Point position) {
    NativeWindow::Options options;
    options.popup = true;
    options.owner = owner;
    const float scale = ScaleOf(menus_.window_);
    options.x = position.x * scale;
    options.y = position.y * scale;
    if (!window_->Create(L"Menu", static_cast<int>(size.width), static_cast<int>(size.height), options)) {
      return false;
    }
    TrackedMenuHost* host = menus_.tracked_.get();
    NativeWindow* level = window_.get();
    window_->trackedMenuPointer = [host, level](NativePointerAction action, const PointerEvent& event, Point) {
      const Point origin = ClientOrigin(*level);
      return host->RoutePointer(ToTracked(action), event,
                                Point{origin.x + event.position.x, origin.y + event.position.y});
    };
    window_->trackedMenuKey = [host](const KeyEvent& event, bool down) { return host->RouteKey(event, down); };
    return true;
  }

  NativeWindow* Window() const { return window_.get(); }

  void SetContent(std::shared_ptr<PopupMenu> menu) override {
    window_->routing.dragSession.End();
    Element* focus = menu.get();
    window_->SetRoot(std::move(menu));
    window_->SetFocusElement(focus);
  }
  bool HasNativeWindow() const override { return window_->HasNativeWindow(); }
  Rect Frame() const override {
    if (!window_->backend) return Rect{};
    const float scale = ScaleOf(menus_.window_);
    const Rect f = window_->backend->OuterFrame();
    return Rect{f.x / scale, f.y / scale, f.width / scale, f.height / scale};
  }
  void SetFrame(const Rect& frame) override {
    if (!window_->backend) return;
    const float scale = ScaleOf(menus_.window_);
    const float width = std::max(std::round(frame.width * scale), 1.0f);
    const float height = std::max(std::round(frame.height * scale), 1.0f);
    window_->backend->SetOuterFrame(Rect{std::round(frame.x * scale), std::round(frame.y * scale), width, height});
    // Laid out at the new size now, so that rows can be placed against at
    // once; the window's own resize notice follows.
    window_->OnSize(static_cast<unsigned>(width), static_cast<unsigned>(height));
  }
  void Show(bool key) override {
    window_->ShowNoActivate();
    if (key && !grabbed_) grabbed_ = window_->GrabInput();
  }
  void OrderOut() override {
    Release();
    window_->Hide();
  }
  void RequestRedraw() override { window_->RequestRedraw(nullptr); }

 private:
  void Release() {
    if (!grabbed_) return;
    grabbed_ = false;
    window_->UngrabInput();
  }

  NativeWindowMenus& menus_;
  std::unique_ptr<NativeWindow> window_;
  bool grabbed_ = false;
};

class NativeWindowMenus::Platform final : public TrackedMenuPlatform {
 public:
  explicit Platform(NativeWindowMenus& menus) : menus_(menus) {}

  bool HasNativeWindow() const override { return menus_.window_.HasNativeWindow(); }
  Rect OwnerFrame() const override {
    const NativeWindow& window = menus_.window_;
    if (!window.HasNativeWindow()) return Rect{};
    const Point origin = ClientOrigin(window);
    const Size size = window.ClientSizeDips();
    return Rect{origin.x, origin.y, size.width, size.height};
  }
  std::unique_ptr<MenuLevelWindow> CreateLevelWindow(MenuLevelWindow* parent, Size size, Point position) override {
    NativeWindow* owner = &menus_.window_;
    if (auto* level = dynamic_cast<LevelWindow*>(parent)) owner = level->Window();
    auto window = std::make_unique<LevelWindow>(menus_);
    if (!window->Create(owner, size, position)) return nullptr;
    return window;
  }
  std::vector<MenuScreen> Screens() const override {
    const float scale = ScaleOf(menus_.window_);
    std::vector<MenuScreen> screens = DesktopMenuScreens();
    for (MenuScreen& screen : screens) {
      screen.frame = Scaled(screen.frame, scale);
      screen.workArea = Scaled(screen.workArea, scale);
    }
    return screens;
  }
  MenuScreen MainScreen() const override {
    const std::vector<MenuScreen> screens = Screens();
    return screens.empty() ? MenuScreen{} : screens.front();
  }
  bool KeyWindowIsOwnerOr(const std::vector<const MenuLevelWindow*>& levels) const override {
    const std::uintptr_t focus = DesktopKeyboardFocusWindow();
    if (focus == 0) return false;
    if (focus == menus_.window_.NativeHandle()) return true;
    for (const MenuLevelWindow* level : levels) {
      const auto* window = dynamic_cast<const LevelWindow*>(level);
      if (window != nullptr && window->Window()->NativeHandle() == focus) return true;
    }
    return false;
  }
  std::uint64_t NowMs() const override {
    return static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                          std::chrono::steady_clock::now().time_since_epoch())
                                          .count());
  }

 private:
  static Rect Scaled(const Rect& r, float scale) {
    return Rect{r.x / scale, r.y / scale, r.width / scale, r.height / scale};
  }
  NativeWindowMenus& menus_;
};

NativeWindowMenus::NativeWindowMenus(NativeWindow& window)
    : window_(window), platform_(std::make_unique<Platform>(*this)) {
  tracked_ = std::make_unique<TrackedMenuHost>(*platform_);
  TrackedMenuHost* tracked = tracked_.get();
  MenuBarHost::WindowHooks hooks;
  hooks.hasNativeWindow = [&window] { return window.HasNativeWindow(); };
  hooks.rebuildHostedRoot = [&window] { window.RebuildHostedRoot(); };
  hooks.requestRedraw = [&window] { window.RequestRedraw(nullptr); };
  hooks.publishMetric = [&window](std::string_view name, double value) { window.SetAutomationMetric(name, value); };
  hooks.showMenuBarPopup = [tracked, &window](zo::ui::MenuBar& strip, int index, bool pressed) {
    tracked->ShowMenuBarPopup(strip, index, pressed);
    ++window.menuGeneration;
  };
  bar_ = std::make_unique<MenuBarHost>(std::move(hooks));
  MenuBarHost* bar = bar_.get();

  window.trackedMenuPointer = [tracked, &window](NativePointerAction action, const PointerEvent& event, Point) {
    const Point origin = ClientOrigin(window);
    return tracked->RoutePointer(ToTracked(action), event,
                                 Point{origin.x + event.position.x, origin.y + event.position.y});
  };
  // An open session sees every key first; then a press is matched against
  // the menu bar's key equivalents; only then do the elements get it.
  window.trackedMenuKey = [tracked, bar](const KeyEvent& event, bool down) {
    if (tracked->RouteKey(event, down)) return true;
    return down && bar->HandleKeyEquivalent(event);
  };
  window.trackedMenuTick = [tracked](double) { tracked->Tick(); };
  window.contextMenuRoute = [tracked](Point point, const std::vector<MenuItem>& items,
                                      std::function<void(int)> onChoose, bool openedByPress, Rect anchor,
                                      std::function<void()> onDismiss) {
    tracked->ShowContextMenu(point, items, std::move(onChoose), openedByPress, anchor, std::move(onDismiss));
  };
  window.menuCheckedRoute = [bar](int id, bool checked) { bar->SetMenuChecked(id, checked); };
  window.menuEnabledRoute = [bar](int id, bool enabled) { bar->SetMenuEnabled(id, enabled); };
  window.composeHostedRoot = [this](const std::shared_ptr<Element>& client) { return ComposeRoot(client); };
}

NativeWindowMenus::~NativeWindowMenus() {
  window_.trackedMenuPointer = nullptr;
  window_.trackedMenuKey = nullptr;
  window_.trackedMenuTick = nullptr;
  window_.contextMenuRoute = nullptr;
  window_.menuCheckedRoute = nullptr;
  window_.menuEnabledRoute = nullptr;
  window_.composeHostedRoot = nullptr;
  tracked_.reset();
  bar_.reset();
}

std::shared_ptr<Element> NativeWindowMenus::ComposeRoot(const std::shared_ptr<Element>& client) {
  const std::shared_ptr<zo::ui::MenuBar>& strip = bar_ ? bar_->MenuBarElement() : nullptr;
  if (!strip || !bar_->InWindowMenuBarVisible()) {
    if (composed_) composed_->Set(nullptr, nullptr);
    return client;
  }
  if (!composed_) composed_ = std::make_shared<RootWithStrip>();
  composed_->Set(strip, client);
  return composed_;
}

void NativeWindowMenus::SetMenuBar(std::vector<MenuSpec> menus, std::function<void(int)> onCommand) {
  bar_->SetMenuBar(std::move(menus), std::move(onCommand));
}

}  // namespace zo::ui
