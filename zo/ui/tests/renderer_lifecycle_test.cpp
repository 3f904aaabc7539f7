// The renderer object: back-end choice, surface size, frame lifecycle,
// stacks and frame captures.

#include <gtest/gtest.h>

#include <cerrno>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "zo/core/app_info.h"
#include "zo/platform/durable_file_ops.h"
#include "zo/platform/path_text.h"
#include "zo/platform/tests/faulty_file_ops.h"
#include "zo/platform/tests/test_folder.h"
#include "zo/ui/display_list.h"
#include "zo/ui/frame_capture.h"
#include "zo/ui/image_file.h"
#include "zo/ui/render_view.h"
#include "zo/ui/renderer.h"
#include "zo/ui/renderer_impl.h"
#include "zo/ui/tests/render_probe.h"

namespace zo::ui {
namespace {

namespace fs = std::filesystem;
using platform::testing::ScopedEnv;
using testing::PixelAt;

std::wstring Wide(const fs::path& path) { return platform::WideFromPathBytes(path.native()); }

class FakeView final : public RenderView {
 public:
  std::uint32_t DrawableWidth() const override { return width; }
  std::uint32_t DrawableHeight() const override { return height; }
  bool PresentFrame(const std::uint8_t* pixels, std::size_t pitch, std::uint32_t w, std::uint32_t h) override {
    ++presents;
    firstPixel.assign(pixels, pixels + 4);
    lastPitch = pitch;
    lastWidth = w;
    lastHeight = h;
    return presentResult;
  }

  std::uint32_t width = 0;
  std::uint32_t height = 0;
  bool presentResult = true;
  int presents = 0;
  std::vector<std::uint8_t> firstPixel;
  std::size_t lastPitch = 0;
  std::uint32_t lastWidth = 0, lastHeight = 0;
};

// Restores the process-wide preference and identity a test changes.
class BackendTest : public ::testing::Test {
 protected:
  void SetUp() override { savedPreference_ = Renderer::GpuBackendPreference(); }
  void TearDown() override {
    Renderer::SetGpuBackendPreference(savedPreference_);
    if (identityChanged_) SetAppInfo(savedIdentity_);
  }
  void RequireGpu() {
    savedIdentity_ = GetAppInfo();
    AppInfo info = GetAppInfo();
    info.forceGpuRenderer = true;
    SetAppInfo(info);
    identityChanged_ = true;
  }

 private:
  std::optional<bool> savedPreference_;
  AppInfo savedIdentity_;
  bool identityChanged_ = false;
};

TEST_F(BackendTest, EnvironmentThenPreference) {
  const struct {
    const char* env;  // null: unset
    std::optional<bool> preference;
    bool requested;
  } kCases[] = {
      {nullptr, std::nullopt, false}, {nullptr, true, true},   {nullptr, false, false},
      {"0", true, false},             {"1x", false, true},     {"", true, true},
      {"yes", std::nullopt, false},   {"yes", true, true},     {"01", true, false},
  };
  for (const auto& c : kCases) {
    ScopedEnv env("ZO_GPU_RENDERER", c.env);
    Renderer::SetGpuBackendPreference(c.preference);
    EXPECT_EQ(Renderer::GpuBackendPreference(), c.preference);
    EXPECT_EQ(Renderer::GpuBackendRequested(), c.requested) << (c.env ? c.env : "(unset)");
  }
}

TEST_F(BackendTest, UnavailableGpuPathFallsBackOnlyForWindows) {
  ScopedEnv env("ZO_GPU_RENDERER", "1");
  FakeView view;
  view.width = 20;
  view.height = 10;

  Renderer window;
  ::testing::internal::CaptureStderr();
  EXPECT_TRUE(window.Initialize(&view, true));
  EXPECT_EQ(::testing::internal::GetCapturedStderr(),
            "zoi: the SoftGpu interface renderer did not start; drawing with cairo\n");
  EXPECT_TRUE(window.IsInitialized());
  EXPECT_EQ(window.Width(), 20u);

  Renderer notAllowed;  // the GPU path is not asked for: nothing to report
  ::testing::internal::CaptureStderr();
  EXPECT_TRUE(notAllowed.Initialize(&view, false));
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");

  Renderer offscreen;  // no fallback off screen
  EXPECT_FALSE(offscreen.InitializeOffscreen(8, 8, 96));
  EXPECT_FALSE(offscreen.UseGpuBackendOffscreen());
  EXPECT_FALSE(offscreen.BeginDraw());

  Renderer nullView;
  EXPECT_FALSE(nullView.Initialize(nullptr, false));
  EXPECT_FALSE(nullView.IsInitialized());
}

TEST_F(BackendTest, IdentityRequiringTheGpuNeverFallsBack) {
  ScopedEnv env("ZO_GPU_RENDERER", "0");  // ignored when the identity requires the GPU
  RequireGpu();
  FakeView view;
  Renderer window;
  ::testing::internal::CaptureStderr();
  EXPECT_FALSE(window.Initialize(&view, false));
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
  EXPECT_FALSE(window.IsInitialized());
  Renderer offscreen;
  EXPECT_FALSE(offscreen.InitializeOffscreen(4, 4, 96));
}

TEST(RendererSettingsTest, PaintSuppressionWords) {
  const struct {
    const char* value;
    unsigned mask;
  } kCases[] = {{"", 0},           {"text,images", 33}, {"TEXT", 0},       {"outline", 4},
                {"shapeicon", 24}, {"paragraph", 2},    {"textparagraphlineiconshapeimage", 63}};
  for (const auto& c : kCases) EXPECT_EQ(detail::ParsePaintSuppression(c.value), c.mask) << c.value;
}

TEST(RendererSettingsTest, UploadSlotChoice) {
  using R = SlotReader;
  const std::array<bool, 3> all{true, true, true};
  EXPECT_EQ(detail::ChooseUploadSlot(all, {R::None, R::None, R::None}, 1), 1);
  EXPECT_EQ(detail::ChooseUploadSlot(all, {R::Completed, R::Pending, R::Pending}, 1), 0);
  EXPECT_EQ(detail::ChooseUploadSlot(all, {R::Pending, R::Pending, R::Failed}, 0), 2);
  EXPECT_EQ(detail::ChooseUploadSlot(all, {R::Pending, R::Pending, R::Pending}, 0), -1);
  EXPECT_EQ(detail::ChooseUploadSlot({false, true, false}, {R::None, R::None, R::None}, 2), 1);
  EXPECT_EQ(detail::ChooseUploadSlot({false, false, false}, {R::None, R::None, R::None}, 0), -1);
}

TEST(RendererSurfaceTest, SizesAndScale) {
  Renderer r;
  EXPECT_FALSE(r.IsInitialized());
  EXPECT_FALSE(r.BeginDraw());
  r.FillRect(Rect{0, 0, 5, 5}, Color{1, 1, 1, 1});  // no surface: nothing happens

  ASSERT_TRUE(r.InitializeOffscreen(0, 0, 0));
  EXPECT_EQ(r.Width(), 1u);
  EXPECT_EQ(r.Height(), 1u);
  EXPECT_EQ(r.Scale(), 1.0f);
  EXPECT_EQ(r.DeviceGeneration(), 1u);
  ASSERT_TRUE(r.InitializeOffscreen(4, 4, 192));
  EXPECT_EQ(r.Scale(), 2.0f);
  EXPECT_EQ(r.DeviceGeneration(), 2u);
  r.SetDpi(50);
  EXPECT_EQ(r.Dpi(), 72.0f);
  EXPECT_EQ(r.Scale(), 1.0f);
  r.SetDpi(NAN);
  EXPECT_EQ(r.Dpi(), 72.0f);
  r.Resize(0, 0);
  EXPECT_EQ(r.Width(), 1u);
  EXPECT_TRUE(r.IsInitialized());

  // 70,000 x 4 bytes per row x 10,000 rows is past 2^31: refused before any
  // pixel memory is taken, and a later sensible size recovers.
  r.Resize(70000, 10000);
  EXPECT_FALSE(r.IsInitialized());
  EXPECT_FALSE(r.BeginDraw());
  EXPECT_EQ(detail::BitmapBytesPerRow(70000, 10000), 0u);
  EXPECT_EQ(detail::BitmapBytesPerRow(0xFFFFFFFFu, 1), 0u);
  EXPECT_EQ(detail::BitmapBytesPerRow(65, 3), 512u);
  EXPECT_EQ(detail::BitmapBytesPerRow(64, 3), 256u);
  EXPECT_FALSE(r.InitializeOffscreen(0x7FFFFFFFu, 2, 96));
  r.Resize(3, 2);
  EXPECT_TRUE(r.IsInitialized());
  EXPECT_TRUE(r.BeginDraw());
  EXPECT_TRUE(r.EndDraw());
}

TEST(RendererFrameTest, BeginAndEndPairUp) {
  Renderer r;
  ASSERT_TRUE(r.InitializeOffscreen(4, 4, 96));
  EXPECT_FALSE(r.EndDraw());  // no frame open
  ASSERT_TRUE(r.BeginDraw());
  EXPECT_TRUE(r.IsFrameOpen());
  EXPECT_TRUE(r.EndDraw());
  EXPECT_FALSE(r.IsFrameOpen());
  EXPECT_FALSE(r.EndDraw());  // closed already

  // A frame open across a resize cannot finish; the next one can.
  ASSERT_TRUE(r.BeginDraw());
  r.Resize(6, 6);
  EXPECT_FALSE(r.EndDraw());
  ASSERT_TRUE(r.BeginDraw());
  FrameCapture capture;
  EXPECT_TRUE(r.EndDraw(nullptr, &capture));
  EXPECT_EQ(capture.width, 6u);

  // Drawing between frames changes nothing.
  r.FillRect(Rect{0, 0, 6, 6}, Color{1, 1, 1, 1});
  ASSERT_TRUE(r.BeginDraw());
  EXPECT_TRUE(r.EndDraw(nullptr, &capture));
  EXPECT_EQ(testing::Coverage(capture), 0.0);
}

TEST(RendererFrameTest, ClipImbalanceIsCountedAndRepaired) {
  Renderer r;
  ASSERT_TRUE(r.InitializeOffscreen(10, 10, 96));
  r.PopClip();  // nothing to pop
  EXPECT_EQ(r.ClipImbalance(), 1u);

  ASSERT_TRUE(r.BeginDraw());
  r.PushClip(Rect{0, 0, 2, 2}, false);
  r.PushClip(Rect{0, 0, 1, 1}, false);
  EXPECT_EQ(r.ClipDepth(), 2u);
  EXPECT_TRUE(r.EndDraw());
  EXPECT_EQ(r.ClipImbalance(), 3u);  // two left open
  EXPECT_EQ(r.ClipDepth(), 0u);

  // The clips closed by EndDraw do not reach the next frame.
  FrameCapture capture;
  ASSERT_TRUE(r.BeginDraw());
  r.FillRect(Rect{0, 0, 10, 10}, Color{1, 1, 1, 1});
  ASSERT_TRUE(r.EndDraw(nullptr, &capture));
  EXPECT_EQ(testing::Coverage(capture), 100.0);

  // A clip left by a frame that never ended is discarded by the next BeginDraw.
  ASSERT_TRUE(r.BeginDraw());
  r.PushClip(Rect{0, 0, 1, 1}, false);
  ASSERT_TRUE(r.BeginDraw());
  EXPECT_EQ(r.ClipImbalance(), 4u);
  EXPECT_EQ(r.ClipDepth(), 0u);
  r.FillRect(Rect{0, 0, 10, 10}, Color{1, 1, 1, 1});
  ASSERT_TRUE(r.EndDraw(nullptr, &capture));
  EXPECT_EQ(testing::Coverage(capture), 100.0);
}

TEST(RendererFrameTest, OpacityAndTransformStacks) {
  Renderer r;
  ASSERT_TRUE(r.InitializeOffscreen(4, 4, 96));
  ASSERT_TRUE(r.BeginDraw());
  r.PushOpacity(0.5f);
  r.PushOpacity(0.5f);
  EXPECT_FLOAT_EQ(r.CurrentOpacity(), 0.25f);
  r.PopOpacity();
  r.PopOpacity();
  r.PopOpacity();
  EXPECT_EQ(r.OpacityDepth(), 1u);
  EXPECT_EQ(r.CurrentOpacity(), 1.0f);

  const Matrix3x2 m{0, 1, -1, 0, 0, 0};  // a quarter turn
  r.PushTransform(5, 7);
  r.PushTransform(m);
  const Matrix3x2 top = r.CurrentTransform();
  const Matrix3x2 expected = m * Matrix3x2{1, 0, 0, 1, 5, 7};
  EXPECT_EQ(top.m11, expected.m11);
  EXPECT_EQ(top.m21, expected.m21);
  EXPECT_EQ(top.dx, 5.0f);  // m acts inside the translated system
  EXPECT_EQ(top.dy, 7.0f);
  for (int i = 0; i < 4; ++i) r.PopTransform();
  EXPECT_EQ(r.TransformDepth(), 1u);
  EXPECT_TRUE(r.EndDraw());

  // A new frame starts from clean stacks.
  r.PushOpacity(0.1f);
  r.PushTransform(3, 3);
  ASSERT_TRUE(r.BeginDraw());
  EXPECT_EQ(r.OpacityDepth(), 1u);
  EXPECT_EQ(r.TransformDepth(), 1u);
  EXPECT_TRUE(r.EndDraw());
}

TEST(RendererFrameTest, StacksAndLayersReachTheRecordingList) {
  Renderer r;
  render::DisplayList list;
  r.SetRecordingListForTesting(&list);
  r.countDraws = true;
  r.PushOpacity(0.5f);
  r.PushOpacity(0.5f);
  EXPECT_FLOAT_EQ(list.CurrentOpacity(), 0.25f);  // the cumulative value
  r.PushTransform(10, 0);
  r.PushTransform(Matrix3x2{2, 0, 0, 2, 0, 0});
  EXPECT_EQ(list.transforms.back().m11, 2.0f);
  EXPECT_EQ(list.transforms.back().dx, 10.0f);
  r.PushClip(Rect{0, 0, 5, 5}, false);
  EXPECT_TRUE(list.CurrentClipRect().x == 10 && list.CurrentClipRect().width == 10);
  ASSERT_TRUE(r.BeginPaintLayer(Rect{0, 0, 5, 5}, BlendMode::Multiply, 0.5f));
  r.FillRect(Rect{0, 0, 1, 1}, Color{1, 1, 1, 1});
  r.EndPaintLayer();
  EXPECT_EQ(list.layers.size(), 1u);
  EXPECT_EQ(list.commands.back().color >> 24, 64u);
  r.PopClip();
  r.PopTransform();
  r.PopTransform();
  EXPECT_EQ(list.clipStack.size(), 1u);
  EXPECT_EQ(list.transformStack.size(), 1u);
  EXPECT_EQ(r.DrawCount(kCountClips), 1u);
  EXPECT_EQ(r.DrawCount(kCountTransforms), 2u);
  EXPECT_EQ(r.DrawCount(kCountRects), 1u);
}

TEST(RendererFrameTest, ClearAndLayersOnTheBitmapPath) {
  Renderer r;
  ASSERT_TRUE(r.InitializeOffscreen(4, 4, 96));
  // Fill every upload slot, so Clear starts from old content.
  for (int i = 0; i < 3; ++i) {
    ASSERT_TRUE(r.BeginDraw());
    r.FillRect(Rect{0, 0, 4, 4}, Color{1, 0, 0, 1});
    ASSERT_TRUE(r.EndDraw());
  }
  FrameCapture capture;
  ASSERT_TRUE(r.BeginDraw());
  r.Clear(Color{1, 1, 1, 0});
  ASSERT_TRUE(r.EndDraw(nullptr, &capture));
  EXPECT_EQ(testing::Coverage(capture), 0.0);

  ASSERT_TRUE(r.BeginDraw());
  r.Clear(Color{0, 0, 1, 0.5f});
  EXPECT_FALSE(r.BeginPaintLayer(Rect{0, 0, 4, 4}, BlendMode::Screen, 0.5f));
  r.FillRect(Rect{0, 0, 1, 1}, Color{0, 1, 0, 1});  // drawn directly
  r.EndPaintLayer();
  ASSERT_TRUE(r.EndDraw(nullptr, &capture));
  const testing::Bgra cleared = PixelAt(capture, 3, 3);
  EXPECT_NEAR(cleared.a, 128, 1);
  EXPECT_NEAR(cleared.b, 128, 1);
  EXPECT_EQ(cleared.r, 0);
  EXPECT_EQ(PixelAt(capture, 0, 0).g, 255);
}

TEST(RendererFrameTest, WindowFramesArePresented) {
  FakeView view;
  view.width = 3;
  view.height = 2;
  Renderer r;
  ASSERT_TRUE(r.Initialize(&view, false));
  EXPECT_TRUE(r.IsInitialized());
  EXPECT_FALSE(r.IsOffscreen());
  ASSERT_TRUE(r.BeginDraw());
  r.FillRect(Rect{0, 0, 1, 1}, Color{1, 0, 0, 1});
  EXPECT_TRUE(r.EndDraw());
  EXPECT_EQ(view.presents, 1);
  EXPECT_EQ(view.lastPitch, 256u);
  EXPECT_EQ(view.lastWidth, 3u);
  EXPECT_EQ(view.firstPixel, (std::vector<std::uint8_t>{0, 0, 255, 255}));
  view.presentResult = false;
  ASSERT_TRUE(r.BeginDraw());  // a failed present does not hold its slot
  EXPECT_FALSE(r.EndDraw());
  for (int i = 0; i < 4; ++i) {
    ASSERT_TRUE(r.BeginDraw());
    r.EndDraw();
  }
  EXPECT_EQ(view.presents, 6);
}

TEST(RendererCaptureTest, CapturesAndPngFiles) {
  platform::testing::TestFolder folder;
  const fs::path target = folder.work() / "frame.png";
  Renderer r;
  ASSERT_TRUE(r.InitializeOffscreen(3, 2, 96));
  ASSERT_TRUE(r.BeginDraw());
  r.Clear(Color{0, 0, 0, 0});
  r.FillRect(Rect{0, 0, 1, 2}, Color{1, 0, 0, 0.5f});
  r.FillRect(Rect{2, 0, 1, 2}, Color{0, 0, 1, 1});
  FrameCapture capture;
  capture.pixels.assign(5, 9);  // emptied before it is filled
  ASSERT_TRUE(r.EndDraw(Wide(target).c_str(), &capture));
  EXPECT_TRUE(capture.captured);
  EXPECT_TRUE(capture.valid);
  ASSERT_EQ(capture.pixels.size(), 3u * 2u * 4u);
  const testing::Bgra half = PixelAt(capture, 0, 1);
  EXPECT_NEAR(half.r, 128, 1);  // premultiplied
  EXPECT_EQ(half.r, half.a);
  EXPECT_EQ(PixelAt(capture, 1, 0).a, 0);

  const DecodedImage saved = LoadImageFile(target);
  ASSERT_EQ(saved.width, 3);
  ASSERT_EQ(saved.height, 2);
  EXPECT_EQ(saved.pixels[2], 0xFF0000FFu);  // opaque blue, B G R A in memory
  EXPECT_EQ(saved.pixels[0], 0u + (std::uint32_t{capture.pixels[3]} << 24) + (std::uint32_t{capture.pixels[2]} << 16));
  EXPECT_EQ(platform::testing::Listing(folder.work()), std::vector<std::string>{"frame.png"});

  // A save that fails half way leaves the previous file whole and reports
  // the failure; the capture is still filled.
  const auto before = platform::testing::ReadBytes(target);
  {
    platform::testing::FaultyFileOps faulty;
    faulty.FailAt(platform::testing::Op::Rename, 1, EIO, true);
    const platform::ScopedFileOpsOverride use(faulty);
    ASSERT_TRUE(r.BeginDraw());
    r.Clear(Color{0, 1, 0, 1});
    EXPECT_FALSE(r.EndDraw(Wide(target).c_str(), &capture));
    EXPECT_GT(faulty.faults(), 0);
  }
  EXPECT_TRUE(capture.valid);
  EXPECT_EQ(PixelAt(capture, 1, 1).g, 255);
  EXPECT_EQ(platform::testing::ReadBytes(target), before);
  EXPECT_EQ(platform::testing::Listing(folder.work()), std::vector<std::string>{"frame.png"});

  // No frame open: the capture is reset and nothing is written.
  EXPECT_FALSE(r.EndDraw(Wide(folder.work() / "none.png").c_str(), &capture));
  EXPECT_FALSE(capture.captured);
  EXPECT_TRUE(capture.pixels.empty());
  EXPECT_FALSE(fs::exists(folder.work() / "none.png"));
}

}  // namespace
}  // namespace zo::ui
