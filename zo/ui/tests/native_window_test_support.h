#pragma once
// A native window over a fake platform half that records what the window asks
// of it, for tests that need no display.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "zo/ui/automation_metrics.h"
#include "zo/ui/native_window.h"
#include "zo/ui/native_window_backend.h"
#include "zo/ui/tests/input_probe.h"

namespace zo::ui::testing {

class FakeBackend final : public NativeWindowBackend {
 public:
  explicit FakeBackend(const NativeWindowCreateParams& p) : params(p), title(p.titleUtf8) {
    frame = Rect{50, 60, static_cast<float>(p.width), static_cast<float>(p.height) + 30};
  }
  std::uint32_t DrawableWidth() const override { return static_cast<std::uint32_t>(params.width); }
  std::uint32_t DrawableHeight() const override { return static_cast<std::uint32_t>(params.height); }
  bool PresentFrame(const std::uint8_t*, std::size_t, std::uint32_t, std::uint32_t) override {
    ++presentAttempts;
    return !failPresent;
  }
  float Scale() const override { return 1; }
  void Show(bool activate) override {
    visible = true;
    shows.push_back(activate);
  }
  void Hide() override { visible = false; }
  bool IsVisible() const override { return visible; }
  bool IsActive() const override { return active; }
  void SetTitle(std::string_view utf8) override { title = utf8; }
  Rect OuterFrame() const override { return frame; }
  void SetOuterFrame(const Rect& f) override { frame = f; }
  void CenterWithClientSize(int width, int height) override { centred.push_back({width, height}); }
  bool IsMaximized() const override { return maximized; }
  void SetMaximized(bool on) override {
    maximized = on;
    if (on) frame = Rect{0, 0, 1920, 1080};
  }
  bool IsFullscreen() const override { return fullscreen; }
  void SetFullscreen(bool on) override {
    fullscreen = on;
    ++fullscreenToggles;
  }
  void SetAlwaysOnTop(bool) override {}
  void Raise() override { ++raises; }
  void RequestClose() override {}
  void SetCursor(CursorStyle style) override { cursors.push_back(style); }
  void SetCursorHidden(bool hidden) override { hiddenCalls.push_back(hidden); }
  std::optional<Point> PointerInView() const override { return pointer; }
  KeyMod CurrentModifiers() const override { return kKeyModNone; }
  Point ScreenToClient(Point screen) const override { return Point{screen.x - frame.x, screen.y - frame.y - 30}; }
  bool IsTopLevelAt(Point) const override { return false; }
  double DisplayRefreshHz() const override { return refreshHz; }
  void SetClockRate(double hz) override { clockRates.push_back(hz); }
  bool GrabInput() override { return true; }
  void UngrabInput() override {}
  std::uintptr_t NativeHandle() const override { return 1; }

  NativeWindowCreateParams params;
  std::string title;
  Rect frame;
  bool visible = false;
  bool active = false;
  bool maximized = false;
  bool fullscreen = false;
  bool failPresent = false;
  int presentAttempts = 0;
  int fullscreenToggles = 0;
  int raises = 0;
  double refreshHz = 0;
  std::vector<bool> shows;
  std::vector<std::pair<int, int>> centred;
  std::vector<CursorStyle> cursors;
  std::vector<bool> hiddenCalls;
  std::vector<double> clockRates;
  std::optional<Point> pointer;
};

// Installs the fake platform half for its lifetime and keeps automation test
// mode as it found it.
class FakePlatform {
 public:
  FakePlatform() : savedMode_(AutomationTestModeStorage()) {
    NativeWindow::SetBackendFactoryForTesting([this](NativeWindow&, const NativeWindowCreateParams& p) {
      auto fake = std::make_unique<FakeBackend>(p);
      last = fake.get();
      return std::unique_ptr<NativeWindowBackend>(std::move(fake));
    });
  }
  ~FakePlatform() {
    NativeWindow::SetBackendFactoryForTesting(nullptr);
    AutomationTestModeStorage() = savedMode_;
  }
  FakeBackend* last = nullptr;

 private:
  bool savedMode_;
};

// A probe that leaves its children where the test put them.
class FixedProbe : public InputProbe {
 public:
  using InputProbe::InputProbe;
  void OnArrange(const Rect&) override {}
};

}  // namespace zo::ui::testing
