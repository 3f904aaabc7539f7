#pragma once
// An in-memory desktop for tracked menu sessions: one owner window, screens
// with work areas, level windows that record what was done to them, a
// keyboard-focus answer and a clock the test drives.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "zo/ui/menu_popup.h"
#include "zo/ui/tracked_menu_platform.h"

namespace zo::ui::testing {

class FakeLevelWindow final : public MenuLevelWindow {
 public:
  struct Log {
    int created = 0;
    int destroyed = 0;
    int orderedOut = 0;
    int keyShows = 0;
    int plainShows = 0;
  };

  FakeLevelWindow(Log& log, Rect frame) : log_(log), frame_(frame) { ++log_.created; }
  ~FakeLevelWindow() override { ++log_.destroyed; }

  void SetContent(std::shared_ptr<PopupMenu> menu) override { menu_ = std::move(menu); }
  bool HasNativeWindow() const override { return true; }
  Rect Frame() const override { return frame_; }
  void SetFrame(const Rect& frame) override {
    frame_ = frame;
    if (menu_) menu_->Arrange(Rect{0, 0, frame.width, frame.height});
  }
  void Show(bool key) override {
    visible = true;
    ++(key ? log_.keyShows : log_.plainShows);
  }
  void OrderOut() override {
    visible = false;
    ++log_.orderedOut;
  }
  void RequestRedraw() override {}

  bool visible = false;

 private:
  Log& log_;
  Rect frame_;
  std::shared_ptr<PopupMenu> menu_;
};

class FakeMenuPlatform final : public TrackedMenuPlatform {
 public:
  bool HasNativeWindow() const override { return nativeWindow; }
  Rect OwnerFrame() const override { return nativeWindow ? ownerFrame : Rect{}; }
  std::unique_ptr<MenuLevelWindow> CreateLevelWindow(MenuLevelWindow*, Size size, Point position) override {
    if (creationsLeft == 0) return nullptr;
    if (creationsLeft > 0) --creationsLeft;
    return std::make_unique<FakeLevelWindow>(log, Rect{position.x, position.y, size.width, size.height});
  }
  std::vector<MenuScreen> Screens() const override { return screens; }
  MenuScreen MainScreen() const override { return screens.empty() ? MenuScreen{} : screens.front(); }
  bool KeyWindowIsOwnerOr(const std::vector<const MenuLevelWindow*>&) const override { return keyInFamily; }
  std::uint64_t NowMs() const override { return now; }

  bool nativeWindow = true;
  Rect ownerFrame{100, 50, 800, 600};
  std::vector<MenuScreen> screens{MenuScreen{Rect{0, 0, 1920, 1080}, Rect{0, 30, 1920, 1050}}};
  int creationsLeft = -1;  // -1: unlimited
  bool keyInFamily = true;
  std::uint64_t now = 1000;
  FakeLevelWindow::Log log;
};

}  // namespace zo::ui::testing
