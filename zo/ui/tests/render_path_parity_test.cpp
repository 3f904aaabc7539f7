// Both drawing paths draw the same scenes: the bitmap path (cairo) and the
// GPU path (display list, batcher, atlas and the UI kernels on the worker
// pool) are compared pixel by pixel within a small tolerance.

#include <cairo.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <vector>

#include "zo/platform/worker_pool.h"
#include "zo/ui/batched_frame_drawer.h"
#include "zo/ui/display_list.h"
#include "zo/ui/glyph_atlas.h"
#include "zo/ui/image_slot_table.h"
#include "zo/ui/packed_color.h"
#include "zo/ui/primitive_batcher.h"
#include "zo/ui/renderer_impl.h"
#include "zo/ui/tests/render_probe.h"

namespace zo::ui {
namespace {

struct Difference {
  double meanAbs = 0;   // per channel, 0..255
  double farShare = 0;  // share of pixels with a channel more than 64 apart
  double inkA = 0, inkB = 0;  // summed alpha, in pixels
};

Difference Compare(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b) {
  Difference d;
  EXPECT_EQ(a.size(), b.size());
  if (a.size() != b.size() || a.empty()) return d;
  double sum = 0;
  std::size_t far = 0;
  for (std::size_t i = 0; i < a.size(); i += 4) {
    int worst = 0;
    for (int c = 0; c < 4; ++c) {
      const int diff = std::abs(int{a[i + c]} - int{b[i + c]});
      sum += diff;
      worst = std::max(worst, diff);
    }
    far += worst > 64;
    d.inkA += a[i + 3] / 255.0;
    d.inkB += b[i + 3] / 255.0;
  }
  d.meanAbs = sum / a.size();
  d.farShare = static_cast<double>(far) / (a.size() / 4);
  return d;
}

// Draws `scene` once through a renderer that records and draws with cairo
// at the same time, then runs the recorded list through the GPU path.
struct Frames {
  std::vector<std::uint8_t> bitmap;
  std::vector<std::uint8_t> gpu;
  std::uint32_t skipped = 0;
};

Frames DrawBoth(unsigned width, unsigned height, float dpi, const std::function<void(Renderer&)>& scene,
                render::ImageSlotTable* images = nullptr) {
  render::DisplayList list;
  const FrameCapture capture = testing::RenderFrame(
      width, height,
      [&](Renderer& r) {
        r.SetRecordingListForTesting(&list);
        scene(r);
        r.SetRecordingListForTesting(nullptr);
      },
      dpi);
  list.Seal();
  const float scale = dpi / 96.0f;
  render::GlyphAtlas atlas;
  render::PrimitiveBatcher batcher;
  EXPECT_TRUE(batcher.Build(list, &atlas, scale, false, false));
  Frames frames;
  frames.bitmap = capture.pixels;
  frames.skipped = batcher.SkippedCount();
  frames.gpu.assign(std::size_t{width} * height * 4, 0xAB);  // cleared by the drawer
  render::BatchedFrameDrawer drawer;
  drawer.Draw(batcher, list, &atlas, images, scale,
              shaders::ui::TextureView{frames.gpu.data(), width, height, std::size_t{width} * 4,
                                       shaders::ui::PixelFormat::BGRA8Unorm},
              &platform::WorkerPool::Interactive());
  return frames;
}

TEST(RenderPathParityTest, Shapes) {
  for (const float dpi : {96.0f, 192.0f}) {
    const Frames f = DrawBoth(160 * dpi / 96, 120 * dpi / 96, dpi, [](Renderer& r) {
      r.FillRect(Rect{0, 0, 160, 120}, Color{0.1f, 0.12f, 0.15f, 1});
      r.FillRect(Rect{10, 10, 50, 30}, Color{0.8f, 0.2f, 0.1f, 1});
      r.FillRect(Rect{40, 20, 50, 30}, Color{0.1f, 0.6f, 0.9f, 0.5f});
      r.FillRoundedRect(Rect{100, 10, 50, 40}, Color{0.9f, 0.9f, 0.2f, 1}, 8);
      r.DrawRoundedRect(Rect{100, 60, 50, 40}, Color{1, 1, 1, 1}, 6, 2);
      r.FillCircle(Point{40, 85}, 20, Color{0.3f, 0.9f, 0.4f, 0.8f});
      r.DrawLine(Point{70, 70}, Point{95, 110}, Color{1, 1, 1, 1}, 2);
      const Point triangle[] = {{5, 115}, {25, 95}, {30, 118}};
      r.FillPolygon(triangle, 3, Color{1, 0.5f, 0, 1});
      r.PushOpacity(0.5f);
      r.FillRect(Rect{70, 40, 20, 20}, Color{1, 1, 1, 1});
      r.PopOpacity();
    });
    const Difference d = Compare(f.bitmap, f.gpu);
    EXPECT_EQ(f.skipped, 0u);
    EXPECT_LT(d.meanAbs, 1.5) << dpi;
    EXPECT_LT(d.farShare, 0.01) << dpi;
    EXPECT_NEAR(d.inkA, d.inkB, d.inkA * 0.002) << dpi;
  }
}

TEST(RenderPathParityTest, TextAndIcons) {
  static constexpr char kIcon[] =
      "<svg viewBox=\"0 0 24 24\"><path d=\"M4 4h16v4H4z\"/><circle cx=\"12\" cy=\"16\" r=\"5\"/></svg>";
  static constexpr char kOutline[] =
      "<svg viewBox=\"0 0 24 24\" fill=\"none\"><polyline points=\"4,12 10,18 20,6\"/></svg>";
  for (const float dpi : {96.0f, 192.0f}) {
    const Frames f = DrawBoth(200 * dpi / 96, 100 * dpi / 96, dpi, [](Renderer& r) {
      r.FillRect(Rect{0, 0, 200, 100}, Color{1, 1, 1, 1});
      r.DrawText(L"Exposure +0.35", Rect{8, 8, 150, 20}, Color{0.1f, 0.1f, 0.1f, 1}, 13, false,
                 TextAlignment::Leading, ParagraphAlignment::Center, false);
      r.DrawText(L"Centred", Rect{8, 30, 184, 20}, Color{0.2f, 0.3f, 0.8f, 1}, 12, true, TextAlignment::Center,
                 ParagraphAlignment::Top, false);
      r.DrawSvgIcon(kIcon, Rect{10, 60, 24, 24}, Color{0.8f, 0.1f, 0.1f, 1});
      r.DrawSvgIcon(kOutline, Rect{50, 60, 32, 32}, Color{0.1f, 0.5f, 0.1f, 1});
    });
    const Difference d = Compare(f.bitmap, f.gpu);
    EXPECT_EQ(f.skipped, 0u);
    // Text lands on the pixel grid and is contrast-corrected on the GPU path,
    // so edges differ a little; the ink is the same.
    EXPECT_LT(d.meanAbs, 2.0) << dpi;
    EXPECT_LT(d.farShare, 0.02) << dpi;
  }
}

TEST(RenderPathParityTest, ImagesAndColourMatrices) {
  // A 4 x 4 premultiplied image, drawn at 8 x magnification and at half
  // opacity, on both paths.
  std::vector<std::uint32_t> pixels(16);
  for (int i = 0; i < 16; ++i) {
    const std::uint32_t a = i % 3 == 0 ? 128 : 255;
    pixels[i] = (a << 24) | ((i * 15 * a / 255) << 16) | (((255 - i * 15) * a / 255) << 8) | (a / 2);
  }
  const int size = 64;
  std::vector<std::uint8_t> bitmap(size * size * 4, 0);
  {
    std::unique_ptr<DrawContext> context = CreateBitmapContext(bitmap.data(), size, size, size * 4, 1);
    ASSERT_TRUE(context);
    context->DrawImage(Rect{16, 16, 32, 32}, pixels.data(), 4, 4, 0.5f);
    context->Flush();
  }
  render::ImageSlotTable images;
  const std::uint32_t slot = images.AcquireImage(pixels.data(), 0, pixels.data(), 4, 4, 1,
                                                 render::SlotAlpha::Premultiplied, false);
  render::DisplayList list;
  list.AddImage(Rect{16, 16, 32, 32}, slot, 0.5f);
  const float swap[20] = {0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0};
  list.AddImageGraded(Rect{0, 0, 8, 8}, slot, 1, 0, 0, 1, 1, swap, false, true);
  list.Seal();
  render::PrimitiveBatcher batcher;
  ASSERT_TRUE(batcher.Build(list, nullptr, 1, false, false));
  std::vector<std::uint8_t> gpu(size * size * 4);
  render::BatchedFrameDrawer drawer;
  drawer.Draw(batcher, list, nullptr, &images, 1,
              shaders::ui::TextureView{gpu.data(), size, size, size * 4, shaders::ui::PixelFormat::BGRA8Unorm},
              nullptr);
  // Away from the graded corner, the magnified image matches.
  std::vector<std::uint8_t> a(bitmap), b(gpu);
  for (int y = 0; y < 8; ++y) std::memset(&a[y * size * 4], 0, 8 * 4), std::memset(&b[y * size * 4], 0, 8 * 4);
  const Difference d = Compare(a, b);
  EXPECT_LT(d.meanAbs, 1.5);
  EXPECT_LT(d.farShare, 0.01);
  // The graded copy swaps red and blue of the nearest texel, exactly.
  const std::uint32_t texel = pixels[0];
  const std::uint8_t* out = &gpu[(1 * size + 1) * 4];
  const int alpha = texel >> 24;
  EXPECT_NEAR(out[3], alpha, 1);
  EXPECT_NEAR(out[0], (texel >> 16) & 0xFF, 2);  // blue now holds the red
  EXPECT_NEAR(out[2], texel & 0xFF, 2);
}

// The same layer composited by cairo's own blend operators.
std::vector<std::uint8_t> CairoLayer(int size, cairo_operator_t op, float opacity) {
  std::vector<std::uint8_t> pixels(size * size * 4, 0);
  cairo_surface_t* surface =
      cairo_image_surface_create_for_data(pixels.data(), CAIRO_FORMAT_ARGB32, size, size, size * 4);
  cairo_t* cr = cairo_create(surface);
  cairo_set_source_rgba(cr, 0.2, 0.6, 0.8, 1);
  cairo_rectangle(cr, 0, 0, size, size);
  cairo_fill(cr);
  cairo_set_source_rgba(cr, 0.9, 0.3, 0.1, 1);
  cairo_rectangle(cr, 0, 0, size / 2, size);
  cairo_fill(cr);
  cairo_push_group(cr);
  cairo_set_source_rgba(cr, 0.5, 0.5, 0.5, 1);
  cairo_rectangle(cr, 8, 8, size - 16, size / 2 - 8);
  cairo_fill(cr);
  cairo_set_source_rgba(cr, 1, 0.8, 0.2, 0.6);
  cairo_rectangle(cr, 8, size / 2, size - 16, size / 2 - 8);
  cairo_fill(cr);
  cairo_pop_group_to_source(cr);
  cairo_set_operator(cr, op);
  cairo_paint_with_alpha(cr, opacity);
  cairo_destroy(cr);
  cairo_surface_destroy(surface);
  return pixels;
}

TEST(RenderPathParityTest, BlendLayers) {
  const int size = 64;
  struct Case {
    BlendMode mode;
    cairo_operator_t op;
  } cases[] = {{BlendMode::Normal, CAIRO_OPERATOR_OVER},
               {BlendMode::Multiply, CAIRO_OPERATOR_MULTIPLY},
               {BlendMode::Screen, CAIRO_OPERATOR_SCREEN},
               {BlendMode::Overlay, CAIRO_OPERATOR_OVERLAY}};
  for (const Case& c : cases) {
    render::DisplayList list;
    list.AddRect(Rect{0, 0, size, size}, render::PackColor(Color{0.2f, 0.6f, 0.8f, 1}));
    list.AddRect(Rect{0, 0, size / 2, size}, render::PackColor(Color{0.9f, 0.3f, 0.1f, 1}));
    ASSERT_TRUE(list.BeginLayer(Rect{0, 0, size, size}, c.mode, 0.75f));
    list.AddRect(Rect{8, 8, size - 16, size / 2 - 8}, render::PackColor(Color{0.5f, 0.5f, 0.5f, 1}));
    list.AddRect(Rect{8, size / 2, size - 16, size / 2 - 8}, render::PackColor(Color{1, 0.8f, 0.2f, 0.6f}));
    list.EndLayer();
    list.Seal();
    render::PrimitiveBatcher batcher;
    ASSERT_TRUE(batcher.Build(list, nullptr, 1, false, false));
    std::vector<std::uint8_t> gpu(size * size * 4);
    render::BatchedFrameDrawer drawer;
    drawer.Draw(batcher, list, nullptr, nullptr, 1,
                shaders::ui::TextureView{gpu.data(), size, size, size * 4, shaders::ui::PixelFormat::BGRA8Unorm},
                &platform::WorkerPool::Interactive());
    const Difference d = Compare(CairoLayer(size, c.op, 0.75f), gpu);
    EXPECT_LT(d.meanAbs, 1.0) << static_cast<int>(c.mode);
    EXPECT_EQ(d.farShare, 0.0) << static_cast<int>(c.mode);
  }
}

}  // namespace
}  // namespace zo::ui
