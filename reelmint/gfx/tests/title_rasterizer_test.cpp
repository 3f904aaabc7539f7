#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>
#include <thread>
#include <cstdlib>

#include "reelmint/gfx/title_layout.h"
#include "reelmint/gfx/title_rasterizer.h"
#include "zo/ui/graphics_device.h"

namespace rmt::gfx {
namespace {

struct Pixel {
  std::uint8_t b = 0, g = 0, r = 0, a = 0;
};

class Picture {
 public:
  Picture(std::vector<std::uint8_t> bytes, int width, int height)
      : bytes_(std::move(bytes)), width_(width), height_(height) {}
  Pixel At(int x, int y) const {
    const std::size_t i = (static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) + static_cast<std::size_t>(x)) * 4;
    return {bytes_[i], bytes_[i + 1], bytes_[i + 2], bytes_[i + 3]};
  }
  // Pixels with any alpha inside [l, r) x [t, b), clipped to the picture.
  int Touched(float l, float t, float r, float b) const {
    int n = 0;
    for (int y = std::max(0, static_cast<int>(std::floor(t))); y < std::min(height_, static_cast<int>(std::ceil(b))); ++y) {
      for (int x = std::max(0, static_cast<int>(std::floor(l))); x < std::min(width_, static_cast<int>(std::ceil(r))); ++x) {
        if (At(x, y).a != 0) ++n;
      }
    }
    return n;
  }
  int TouchedTotal() const { return Touched(0, 0, static_cast<float>(width_), static_cast<float>(height_)); }

 private:
  std::vector<std::uint8_t> bytes_;
  int width_;
  int height_;
};

class TitleRasterizerTest : public ::testing::Test {
 protected:
  TitleRasterizerTest() { rasterizer_.Configure(device_); }

  TitleRenderRequest Request(std::wstring text) const {
    TitleRenderRequest r;
    r.width = 320;
    r.height = 180;
    r.text = std::move(text);
    r.fontFamily = L"Inter";
    r.fontSize = 100;
    r.lineHeight = 1.2f;
    r.boxX = 40;
    r.boxY = 20;
    r.boxWidth = 240;
    r.verticalAlign = 0;
    r.fill = {1, 0, 0, 1};
    return r;
  }

  Picture Draw(const TitleRenderRequest& request) {
    std::optional<TitleSurface> surface = rasterizer_.Rasterize(request);
    EXPECT_TRUE(surface.has_value()) << rasterizer_.LastError();
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(request.width) * request.height * 4);
    if (surface) {
      EXPECT_EQ(surface->width, request.width);
      EXPECT_EQ(surface->height, request.height);
      EXPECT_TRUE(device_->ReadBgra8(surface->texture, surface->width, surface->height, &bytes));
    }
    return Picture(std::move(bytes), request.width, request.height);
  }

  TitleRangeMetrics Box(const TitleRenderRequest& request, std::uint32_t begin, std::uint32_t end) {
    TitleRasterizer measurer;
    std::optional<TitleLayoutMetrics> m = measurer.Measure(request, {{begin, end}});
    EXPECT_TRUE(m.has_value() && m->ranges[0].found);
    return m ? m->ranges[0] : TitleRangeMetrics{};
  }

  std::shared_ptr<zo::ui::GraphicsDevice> device_ = zo::ui::GraphicsDevice::CreateDefault(true, true, 0, {});
  TitleRasterizer rasterizer_;
};

TEST_F(TitleRasterizerTest, FillLiesInsideTheGlyphBox) {
  const TitleRenderRequest request = Request(L"H");
  const Picture picture = Draw(request);
  const TitleRect box = Box(request, 0, 1).rect;
  EXPECT_GT(picture.TouchedTotal(), 200);
  EXPECT_EQ(picture.Touched(box.left - 1, box.top, box.right + 1, box.bottom), picture.TouchedTotal());
  // Inside the left stem, halfway down: solid fill colour, premultiplied BGRA.
  const int y = static_cast<int>((box.top + box.bottom) / 2);
  int solid = 0;
  for (int x = static_cast<int>(box.left); x < static_cast<int>(box.right); ++x) {
    const Pixel p = picture.At(x, y);
    if (p.a == 255) {
      EXPECT_EQ(p.r, 255);
      EXPECT_EQ(p.g, 0);
      EXPECT_EQ(p.b, 0);
      ++solid;
    }
  }
  EXPECT_GT(solid, 10);
}

TEST_F(TitleRasterizerTest, NothingOutsideThePlateAndTheShadow) {
  TitleRenderRequest request = Request(L"Hi");
  request.backgroundEnabled = true;
  request.backgroundFit = 1;
  request.backgroundColor = {0, 0, 1, 1};
  request.paddingLeft = request.paddingRight = 4;
  request.shadowEnabled = true;
  request.shadowOffsetX = 10;
  request.shadowOffsetY = 10;
  request.shadowOpacity = 100;
  request.shadowColor = {0, 1, 0, 1};
  const Picture picture = Draw(request);
  TitleRasterizer measurer;
  const std::optional<TitleLayoutMetrics> m = measurer.Measure(request, {});
  ASSERT_TRUE(m.has_value());
  const TitleRect plate = detail::TitleBackgroundPlates(request, *m).at(0);
  const TitleRect text = Box(request, 0, 2).rect;
  const float l = std::floor(plate.left), t = std::floor(plate.top);
  const float r = std::ceil(plate.right), b = std::ceil(plate.bottom);
  const int inPlate = picture.Touched(l, t, r, b);
  // The shadow's part below and to the right of the plate.
  const int below = picture.Touched(l, b, text.right + 11, text.bottom + 11);
  const int right = picture.Touched(r, t, text.right + 11, b);
  EXPECT_EQ(inPlate + below + right, picture.TouchedTotal());
  // Pure shadow colour shows below and to the right of the text's fill.
  bool green = false;
  for (int y = static_cast<int>(text.top); y < 180 && !green; ++y) {
    for (int x = 0; x < 320 && !green; ++x) {
      const Pixel p = picture.At(x, y);
      green = p.g == 255 && p.r == 0 && p.b == 0 && p.a == 255;
    }
  }
  EXPECT_TRUE(green);
}

TEST_F(TitleRasterizerTest, FillDrawsOverOutlineOverShadow) {
  TitleRenderRequest request = Request(L"I");
  request.strokeEnabled = true;
  request.strokeWidth = 4;
  request.strokeColor = {0, 1, 0, 1};
  request.shadowEnabled = true;
  request.shadowOffsetX = 30;
  request.shadowOpacity = 100;
  request.shadowColor = {0, 0, 1, 1};
  const Picture picture = Draw(request);
  const TitleRect box = Box(request, 0, 1).rect;
  const int y = static_cast<int>((box.top + box.bottom) / 2);
  // Walk right from the stem's middle: fill, then outline, then shadow.
  int x = static_cast<int>((box.left + box.right) / 2);
  Pixel p = picture.At(x, y);
  EXPECT_EQ(p.r, 255);
  EXPECT_EQ(p.a, 255);
  while (x < 319 && picture.At(x, y).r > 128) ++x;
  const int edge = x;
  p = picture.At(edge + 2, y);
  EXPECT_EQ(p.g, 255) << "outline outside the fill";
  EXPECT_EQ(p.r, 0);
  p = picture.At(static_cast<int>((box.left + box.right) / 2) + 30, y);
  EXPECT_EQ(p.b, 255) << "shadow of the fill, offset to the right";
  EXPECT_EQ(p.a, 255);
  // Beyond the shadowed outline nothing is drawn.
  EXPECT_EQ(picture.At(edge + 30 + 6, y).a, 0);
}

TEST_F(TitleRasterizerTest, BlurredShadowStaysNearTheText) {
  TitleRenderRequest request = Request(L"I");
  request.shadowEnabled = true;
  request.shadowOffsetX = 6;
  request.shadowOffsetY = 4;
  request.shadowBlur = 8;
  request.shadowOpacity = 80;
  const Picture picture = Draw(request);
  const TitleRect box = Box(request, 0, 1).rect;
  const float reach = 1.5f * 8 + 2;
  auto inside = [](float x, float y, float l, float t, float r, float b) { return x >= l && x < r && y >= t && y < b; };
  int stray = 0;
  for (int y = 0; y < 180; ++y) {
    for (int x = 0; x < 320; ++x) {
      if (picture.At(x, y).a == 0) continue;
      const float px = x + 0.5f, py = y + 0.5f;
      const bool text = inside(px, py, box.left - 1, box.top, box.right + 1, box.bottom);
      const bool shadow =
          inside(px, py, box.left + 6 - reach, box.top + 4 - reach, box.right + 6 + reach, box.bottom + 4 + reach);
      stray += !text && !shadow;
    }
  }
  EXPECT_EQ(stray, 0);
  // Softened: faint shadow pixels where a sharp shadow would have none.
  int faint = 0;
  for (int y = 0; y < 180; ++y) {
    for (int x = 0; x < 320; ++x) faint += picture.At(x, y).a > 0 && picture.At(x, y).a < 100;
  }
  EXPECT_GT(faint, 100);
}

TEST(TitleReferenceSwitch, OnlyALeadingOneAsksForTheReferencePath) {
  struct Case {
    const char* value;
    bool requested;
  };
  for (const Case c : {Case{"1", true}, Case{"1yes", true}, Case{"0", false}, Case{" 1", false}, Case{"", false},
                       Case{nullptr, false}}) {
    if (c.value != nullptr) {
      ::setenv("RMT_TITLE_REFERENCE", c.value, 1);
    } else {
      ::unsetenv("RMT_TITLE_REFERENCE");
    }
    EXPECT_EQ(TitleReferenceRequestedByEnvironment(), c.requested) << (c.value ? c.value : "unset");
  }
  ::unsetenv("RMT_TITLE_REFERENCE");
}

TEST_F(TitleRasterizerTest, UnitAnimationMovesOnlyItsUnit) {
  TitleRenderRequest request = Request(L"AB");
  request.fontSize = 60;
  const TitleRect a = Box(request, 0, 1).rect;
  const TitleRect b = Box(request, 1, 2).rect;
  TitleUnitDraw unit;
  unit.begin = 0;
  unit.end = 1;
  unit.offsetY = 80;
  unit.colorMix = 1;
  unit.color = {0, 0, 1, 1};
  request.unitDraws = {unit};
  const Picture picture = Draw(request);
  EXPECT_EQ(picture.Touched(a.left, a.top, a.right, a.bottom), 0);
  EXPECT_EQ(picture.Touched(b.left + 1, b.top, b.right, b.bottom), 0) << "units not listed are not drawn";
  const int moved = picture.Touched(a.left - 1, a.top + 80, a.right + 1, a.bottom + 80);
  EXPECT_GT(moved, 50);
  EXPECT_EQ(moved, picture.TouchedTotal());
  int blue = 0;
  for (int y = 0; y < 180; ++y) {
    for (int x = 0; x < 320; ++x) blue += picture.At(x, y).b == 255 && picture.At(x, y).r == 0;
  }
  EXPECT_GT(blue, 10);
}

TEST_F(TitleRasterizerTest, TransparentUnitsLeaveOnlyThePlates) {
  TitleRenderRequest request = Request(L"AB");
  request.backgroundEnabled = true;
  request.backgroundRadius = 1000;  // a pill
  request.boxHeight = 80;
  TitleUnitDraw unit;
  unit.begin = 0;
  unit.end = 2;
  unit.opacity = 0.0005f;
  request.unitDraws = {unit};
  const Picture picture = Draw(request);
  EXPECT_TRUE(rasterizer_.LastError().empty());
  // Black plate only, rounded to a pill: corners empty, the middle of the ends filled.
  EXPECT_EQ(picture.At(41, 21).a, 0);
  EXPECT_EQ(picture.At(278, 98).a, 0);
  EXPECT_EQ(picture.At(42, 60).a, 255);
  EXPECT_EQ(picture.At(160, 22).a, 255);
  for (int y = 0; y < 180; ++y) {
    for (int x = 0; x < 320; ++x) ASSERT_EQ(picture.At(x, y).r, 0);
  }
}

TEST_F(TitleRasterizerTest, OutputTexturesAreRecycledBySize) {
  const TitleRenderRequest request = Request(L"x");
  { ASSERT_TRUE(rasterizer_.Rasterize(request).has_value()); }
  { ASSERT_TRUE(rasterizer_.Rasterize(request).has_value()); }
  TitlePoolCounters counters = rasterizer_.Diagnostics();
  EXPECT_EQ(counters.allocations, 1u);
  EXPECT_EQ(counters.reuses, 1u);
  EXPECT_EQ(counters.pooledTextures, 1u);
  EXPECT_EQ(counters.pooledBytes, 320u * 180u * 4u);
  // A surface held while the next title is drawn makes a second texture.
  std::optional<TitleSurface> held = rasterizer_.Rasterize(request);
  std::optional<TitleSurface> other = rasterizer_.Rasterize(request);
  ASSERT_TRUE(held && other);
  EXPECT_NE(held->texture, other->texture);
  held.reset();
  other.reset();
  rasterizer_.Configure(zo::ui::GraphicsDevice::CreateDefault(true, true, 0, {}));
  counters = rasterizer_.Diagnostics();
  EXPECT_EQ(counters.pooledTextures, 0u);
  EXPECT_EQ(counters.pooledBytes, 0u);
  EXPECT_EQ(counters.drops, 2u);
}

TEST_F(TitleRasterizerTest, SurfacesMayBeReleasedOnAnotherThread) {
  const TitleRenderRequest request = Request(L"x");
  std::vector<TitleSurface> surfaces;
  for (int i = 0; i < 4; ++i) {
    std::optional<TitleSurface> surface = rasterizer_.Rasterize(request);
    ASSERT_TRUE(surface.has_value());
    surfaces.push_back(std::move(*surface));
  }
  std::thread releaser([held = std::move(surfaces)]() mutable { held.clear(); });
  for (int i = 0; i < 4; ++i) ASSERT_TRUE(rasterizer_.Rasterize(request).has_value());
  releaser.join();
  const TitlePoolCounters counters = rasterizer_.Diagnostics();
  EXPECT_EQ(counters.allocations + counters.reuses, 8u);
  EXPECT_LE(counters.allocations, 5u);
  EXPECT_EQ(counters.pooledTextures * 320u * 180u * 4u, counters.pooledBytes);
}

TEST_F(TitleRasterizerTest, BadRequestsGiveTheirSentences) {
  TitleRasterizer unconfigured;
  EXPECT_FALSE(unconfigured.Rasterize(Request(L"x")).has_value());
  EXPECT_EQ(unconfigured.LastError(), "The title raster request is empty or invalid.");
  TitleRenderRequest request = Request(L"x");
  request.width = 16385;
  EXPECT_FALSE(rasterizer_.Rasterize(request).has_value());
  EXPECT_EQ(rasterizer_.LastError(), "The title raster request is empty or invalid.");
  request = Request(L"x");
  request.boxWidth = std::nanf("");
  EXPECT_FALSE(rasterizer_.Rasterize(request).has_value());
  EXPECT_EQ(rasterizer_.LastError(), "Core Text could not lay out the title text.");
  // Huge but finite font sizes draw what lands in the frame and fail nothing.
  for (float size : {3e6f, 1e30f}) {
    request = Request(L"x");
    request.fontSize = size;
    EXPECT_TRUE(rasterizer_.Rasterize(request).has_value()) << size << ": " << rasterizer_.LastError();
  }
}

}  // namespace
}  // namespace rmt::gfx
