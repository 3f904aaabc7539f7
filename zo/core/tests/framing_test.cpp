#include "zo/core/framing.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace zo {
namespace {

constexpr float kNan = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

void ExpectRect(const Rect& r, float x, float y, float w, float h) {
  EXPECT_FLOAT_EQ(r.x, x);
  EXPECT_FLOAT_EQ(r.y, y);
  EXPECT_FLOAT_EQ(r.width, w);
  EXPECT_FLOAT_EQ(r.height, h);
}

TEST(FramingTest, FitKeys) {
  EXPECT_STREQ(FramingFitKey(FramingFit::Fit), "fit");
  EXPECT_STREQ(FramingFitKey(FramingFit::Fill), "fill");
  EXPECT_STREQ(FramingFitKey(FramingFit::Stretch), "stretch");
  EXPECT_STREQ(FramingFitKey(static_cast<FramingFit>(7)), "fit");

  FramingFit fit = FramingFit::Fit;
  EXPECT_TRUE(ParseFramingFitKey("stretch", &fit));
  EXPECT_EQ(fit, FramingFit::Stretch);
  EXPECT_TRUE(ParseFramingFitKey("fill", &fit));
  EXPECT_EQ(fit, FramingFit::Fill);
  for (const char* bad : {"Fill", " fit", "fit ", "", "stretched"}) {
    EXPECT_FALSE(ParseFramingFitKey(bad, &fit)) << bad;
    EXPECT_EQ(fit, FramingFit::Fill);
  }
  EXPECT_FALSE(ParseFramingFitKey("fit", nullptr));
}

TEST(FramingTest, NormalizeBox) {
  const struct {
    float x, y, width, height;
    float nx, ny, nwidth, nheight;
  } cases[] = {
      {0.9f, 0, 0.5f, 1, 0.5f, 0, 0.5f, 1},
      {0, 0, 0.01f, 1, 0, 0, 0.05f, 1},
      {0, 0, kNan, kInf, 0, 0, 1, 1},
      {-0.2f, kNan, 0.5f, 0.5f, 0, 0, 0.5f, 0.5f},
      {0.3f, 0.99f, 2, 0.25f, 0, 0.75f, 1, 0.25f},
  };
  for (const auto& c : cases) {
    SourceFraming f;
    f.x = c.x, f.y = c.y, f.width = c.width, f.height = c.height;
    NormalizeSourceFraming(f);
    EXPECT_FLOAT_EQ(f.x, c.nx);
    EXPECT_FLOAT_EQ(f.y, c.ny);
    EXPECT_FLOAT_EQ(f.width, c.nwidth);
    EXPECT_FLOAT_EQ(f.height, c.nheight);
  }
  SourceFraming odd;
  odd.fit = static_cast<FramingFit>(7);
  NormalizeSourceFraming(odd);
  EXPECT_EQ(odd.fit, FramingFit::Fit);
}

TEST(FramingTest, NormalizeCrops) {
  SourceFraming f;
  f.cropLeft = 0.6f, f.cropRight = 0.6f, f.cropTop = 1.5f, f.cropBottom = -1;
  NormalizeSourceFraming(f);
  EXPECT_FLOAT_EQ(f.cropLeft, 0.45f);
  EXPECT_FLOAT_EQ(f.cropRight, 0.45f);
  EXPECT_FLOAT_EQ(f.cropTop, 0.9f);
  EXPECT_FLOAT_EQ(f.cropBottom, 0);

  f.cropLeft = 0.8f, f.cropRight = 0.4f, f.cropTop = kNan, f.cropBottom = -kInf;
  NormalizeSourceFraming(f);
  EXPECT_FLOAT_EQ(f.cropLeft, 0.6f);  // the ratio survives the scaling
  EXPECT_FLOAT_EQ(f.cropRight, 0.3f);
  EXPECT_EQ(f.cropTop, 0);
  EXPECT_EQ(f.cropBottom, 0);
}

TEST(FramingTest, FullFrameAndCrop) {
  SourceFraming f;
  EXPECT_TRUE(f.IsFullFrame());
  EXPECT_FALSE(f.HasCrop());
  f.x = 0.00005f, f.width = 0.9995f;
  f.fit = FramingFit::Stretch;
  EXPECT_TRUE(f.IsFullFrame());
  f.cropTop = 0.001f;
  EXPECT_FALSE(f.IsFullFrame());
  EXPECT_TRUE(f.HasCrop());
}

TEST(FramingTest, BoxAndSourceRect) {
  SourceFraming f;
  f.x = 0.25f, f.y = 0.5f, f.width = 0.5f, f.height = 0.25f;
  ExpectRect(SourceFramingBox(f, {100, 200, 1920, 1080}), 580, 740, 960, 270);

  SourceFraming crop;
  crop.cropLeft = 0.25f, crop.cropRight = 0.25f;
  ExpectRect(SourceFramingSourceRect(crop, 1920, 1080), 480, 0, 960, 1080);
  ExpectRect(SourceFramingSourceRect(crop, 0, 0), 0, 0, 1, 1);
  ExpectRect(SourceFramingSourceRect(crop, -5, -5), 0, 0, 1, 1);
}

TEST(FramingTest, Scale) {
  using S = std::pair<double, double>;
  EXPECT_EQ(EvaluateFramingScale(FramingFit::Fit, 1920, 1080, 1280, 1024), S(1.0546875, 1.0546875));
  EXPECT_EQ(EvaluateFramingScale(FramingFit::Fill, 1920, 1080, 1280, 1024), S(1.5, 1.5));
  EXPECT_EQ(EvaluateFramingScale(FramingFit::Stretch, 1920, 1080, 1280, 1024), S(1.5, 1.0546875));
  EXPECT_EQ(EvaluateFramingScale(static_cast<FramingFit>(7), 1920, 1080, 1280, 1024), S(1.0546875, 1.0546875));
  EXPECT_EQ(EvaluateFramingScale(FramingFit::Fill, 1920, 1080, 1280, 0), S(1, 1));
  EXPECT_EQ(EvaluateFramingScale(FramingFit::Fill, 0, 1080, 1280, 1024), S(1, 1));
}

TEST(FramingTest, ImageRect) {
  SourceFraming f;
  ExpectRect(SourceFramingImageRect(f, {0, 0, 1920, 1080}, 1080, 1080), 420, 0, 1080, 1080);
  f.fit = FramingFit::Fill;
  ExpectRect(SourceFramingImageRect(f, {0, 0, 1920, 1080}, 1080, 1080), 0, -420, 1920, 1920);
  f.fit = FramingFit::Stretch;
  f.cropLeft = 0.5f;
  ExpectRect(SourceFramingImageRect(f, {10, 20, 100, 50}, 400, 100), 10, 20, 100, 50);
  // A box without area keeps the cropped size, centred on the box.
  ExpectRect(SourceFramingImageRect(f, {10, 20, 0, 50}, 400, 100), -90, -5, 200, 100);
  ExpectRect(SourceFramingImageRect(f, {0, 0, 0, 0}, 0, 0), -0.5f, -0.5f, 1, 1);
}

}  // namespace
}  // namespace zo
