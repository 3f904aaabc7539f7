#include "reelmint/gfx/effect_record.h"

#include <gtest/gtest.h>

#include "reelmint/gfx/composite_field_rules.h"
#include "reelmint/gfx/composite_request.h"

namespace rmt::gfx {
namespace {

TEST(EffectRecordTest, ParametersLandInVectorSlots) {
  CompositeEffect effect;
  effect.kind = effect_kind::kLook;
  for (int i = 0; i < CompositeEffect::kParameterCount; ++i) effect.parameters[std::size_t(i)] = float(i) + 0.5f;
  effect.gradient.colorStopCount = 3;  // ignored: not a ramp kind
  shaders::compositor::MetalEffect record;
  FillEffectRecord(effect, 8, &record);
  EXPECT_EQ(record.header[0], 8u);
  EXPECT_EQ(record.header[1], 0u);
  EXPECT_EQ(record.parameters[23][2], 94.5f);  // slot 94, the Mix
  EXPECT_EQ(record.parameters[31][3], 127.5f);
  for (const auto& v : record.gradient) for (float f : v) EXPECT_EQ(f, 0.0f);
}

TEST(EffectRecordTest, GradientStopsAreCappedAndPacked) {
  CompositeEffect effect;
  effect.kind = effect_kind::kBackdrop;
  CompositeGradient& g = effect.gradient;
  g.shape = 2;
  g.reverse = true;
  g.centerY = 25.0f;
  g.colorStopCount = 40;  // more than the record holds
  g.opacityStopCount = -2;
  for (int i = 0; i < CompositeGradient::kMaxStops; ++i) {
    g.colorStops[std::size_t(i)] = {float(i) / 15, 0.1f, 0.2f, 0.3f, 40.0f, 1};
  }
  shaders::compositor::MetalEffect record;
  FillEffectRecord(effect, 14, &record);
  EXPECT_EQ(record.gradient[0][0], 2.0f);
  EXPECT_EQ(record.gradient[0][2], 1.0f);
  EXPECT_EQ(record.gradient[0][3], 1.0f);  // dither defaults on
  EXPECT_EQ(record.gradient[1][2], 25.0f);
  EXPECT_EQ(record.gradient[2][1], 16.0f);
  EXPECT_EQ(record.gradient[2][2], 0.0f);
  EXPECT_EQ(record.gradient[2][3], 2.0f);
  EXPECT_EQ(record.colorStops[31][0], 40.0f);  // second vector of the last stop: midpoint
  EXPECT_EQ(record.colorStops[31][1], 1.0f);
  EXPECT_EQ(record.colorStops[30][0], 1.0f);   // its offset
  EXPECT_EQ(record.opacityStops[0][1], 0.0f);  // no opacity stops copied
}

}  // namespace
}  // namespace rmt::gfx
