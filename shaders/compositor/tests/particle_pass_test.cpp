#include "shaders/compositor/particle_pass.h"

#include <gtest/gtest.h>

#include "shaders/compositor/tests/pass_kernel_fixture.h"

namespace shaders::compositor {
namespace {

using testing::Picture;

// One particle system with settings that make positions easy to predict:
// a point emitter at the centre, no motion, opaque white dots.
ParticleConstants StillDots(std::uint32_t count) {
  ParticleConstants k{};
  k.meta[0] = count;
  k.meta[1] = 0;  // continuous
  k.meta[3] = 1;  // dot
  k.frameTimeLife[0] = 64;
  k.frameTimeLife[1] = 32;
  k.frameTimeLife[2] = 0.5f;
  k.frameTimeLife[3] = 2.0f;
  k.emitterRect[0] = 50;
  k.emitterRect[1] = 50;
  k.appearance0[1] = 25;   // size: a quarter of the height, 8 pixels
  k.appearance0[3] = 100;  // end size 100 %
  k.appearance1[1] = 100;  // width stretch 100 %
  k.appearance2[3] = 100;  // opacity
  for (auto& entry : k.ramp) entry[0] = entry[1] = entry[2] = entry[3] = 1.0f;
  return k;
}

Picture Draw(const ParticleConstants& k, bool additive, std::vector<ParticleSprite>* sprites = nullptr) {
  Picture plate(static_cast<std::uint32_t>(k.frameTimeLife[0]), static_cast<std::uint32_t>(k.frameTimeLife[1]));
  plate.Fill(0.3f, 0.3f, 0.3f, 0.3f);  // the pass clears it first
  const std::vector<ParticleSprite> built = BuildParticleSprites(k);
  if (sprites != nullptr) *sprites = built;
  const std::uint32_t blend = additive ? 1 : 0;
  KernelArguments arguments;
  arguments.textures[0] = plate.View();
  arguments.buffers[0] = testing::Bytes(k);
  arguments.buffers[1] = testing::Bytes(blend);
  arguments.buffers[2] = {built.data(), built.size() * sizeof(ParticleSprite)};
  std::string error;
  EXPECT_TRUE(testing::Run("particlePass", arguments, plate.width, plate.height, &error)) << error;
  return plate;
}

TEST(ParticlePassTest, AStillDotIsDrawnAtTheEmitterCentre) {
  ParticleConstants k = StillDots(1);
  k.appearance1[0] = 0;  // hard edge
  std::vector<ParticleSprite> sprites;
  const Picture plate = Draw(k, false, &sprites);
  ASSERT_EQ(sprites.size(), 1u);
  EXPECT_FLOAT_EQ(sprites[0].centre[0], 32.0f);
  EXPECT_FLOAT_EQ(sprites[0].centre[1], 16.0f);
  EXPECT_FLOAT_EQ(plate.At(32, 16)[3], 1.0f);
  EXPECT_FLOAT_EQ(plate.At(32, 16)[0], 1.0f);
  EXPECT_FLOAT_EQ(plate.At(0, 0)[3], 0.0f);   // cleared outside the dot
  EXPECT_FLOAT_EQ(plate.At(32, 25)[3], 0.0f);  // beyond the 4-pixel radius
  // The vertex stage places the same quad in clip space.
  const ParticleVertexOut corner = ParticleVertex(k, 0, 5);  // (1, 1)
  ASSERT_FALSE(corner.discarded);
  EXPECT_NEAR(corner.clip[0], (36.0f / 64) * 2 - 1, 1e-5f);
  EXPECT_NEAR(corner.clip[1], 1 - (20.0f / 32) * 2, 1e-5f);
}

TEST(ParticlePassTest, OverAndAdditiveBlending) {
  ParticleConstants k = StillDots(2);
  k.lifeSeedAngles[0] = 0;
  for (auto& entry : k.ramp) entry[0] = entry[1] = entry[2] = 0.5f, entry[3] = 0.5f;
  k.appearance1[0] = 0;
  // Two particles at the same place (a point emitter, no motion).
  const Picture over = Draw(k, false);
  const Picture added = Draw(k, true);
  // Over: a = 0.5 + 0.5 * 0.5; additive: 0.5 + 0.5.
  EXPECT_NEAR(over.At(32, 16)[3], 0.75f, 1e-6f);
  EXPECT_NEAR(added.At(32, 16)[3], 1.0f, 1e-6f);
  EXPECT_NEAR(added.At(32, 16)[0], 0.5f, 1e-6f);  // 0.25 premultiplied, twice
}

TEST(ParticlePassTest, EmissionModesAndLifetimes) {
  ParticleConstants k = StillDots(50);
  k.meta[1] = 1;  // one shot
  k.frameTimeLife[2] = 2.5f;  // past every life (no variance)
  EXPECT_TRUE(BuildParticleSprites(k).empty());
  k.frameTimeLife[2] = 1.0f;
  EXPECT_EQ(BuildParticleSprites(k).size(), 50u);
  // Burst loop: every particle restarts together each life period.
  k.meta[1] = 2;
  k.appearance0[3] = 0;  // end size 0 %: the size tells the age
  k.frameTimeLife[2] = 0.5f;
  const auto first = BuildParticleSprites(k);
  k.frameTimeLife[2] = 2.5f;
  const auto later = BuildParticleSprites(k);
  ASSERT_EQ(first.size(), 50u);
  ASSERT_EQ(later.size(), 50u);
  for (std::size_t i = 0; i < first.size(); ++i) EXPECT_NEAR(first[i].halfSize[1], later[i].halfSize[1], 1e-4f);
}

TEST(ParticlePassTest, NothingIsDrawnForAFaintOrInvalidSystem) {
  ParticleConstants k = StillDots(10);
  k.appearance2[3] = 0.2f;  // alpha 0.002: not drawn at all
  EXPECT_TRUE(BuildParticleSprites(k).empty());
  k = StillDots(10);
  k.frameTimeLife[2] = -1.0f;
  EXPECT_TRUE(BuildParticleSprites(k).empty());
  k = StillDots(10);
  k.frameTimeLife[3] = std::numeric_limits<float>::quiet_NaN();
  EXPECT_TRUE(BuildParticleSprites(k).empty());
  EXPECT_TRUE(ParticleVertex(k, 0, 0).discarded);
  k = StillDots(1u << 31);  // at most 4000 are drawn
  EXPECT_EQ(BuildParticleSprites(k).size(), kMaxParticles);
}

TEST(ParticlePassTest, HostileSettingsNeverCrashAndStayInRange) {
  testing::Hostile random(91);
  for (int trial = 0; trial < 40; ++trial) {
    ParticleConstants k = StillDots(1 + random.Index(200));
    for (int i = 1; i < 4; ++i) k.meta[i] = random.Index(8);
    float* fields = &k.lifeSeedAngles[0];
    for (int i = 0; i < 36; ++i) fields[i] = random.Any(-200.0f, 200.0f);
    k.frameTimeLife[2] = random.Any(0.0f, 10.0f);
    k.frameTimeLife[3] = random.Any(0.0f, 3.0f);
    const Picture plate = Draw(k, random.Index(2) == 1);
    for (std::uint32_t y = 0; y < plate.height; ++y)
      for (std::uint32_t x = 0; x < plate.width; ++x) {
        const float a = plate.At(x, y)[3];
        ASSERT_TRUE(a >= 0.0f && a <= 1e6f) << trial;
      }
  }
}

TEST(ParticlePassTest, FragmentShapes) {
  const ParticleConstants k = StillDots(1);
  const float colour[4] = {1, 1, 1, 1};
  float out[4];
  const float centre[2] = {0, 0}, rim[2] = {0.99f, 0}, corner[2] = {0.95f, 0.95f};
  for (std::uint32_t shape : {0u, 1u, 3u, 4u, 5u}) {
    ParticleConstants s = k;
    s.meta[3] = shape;
    ParticleFragment(s, centre, 0.0f, colour, out);
    EXPECT_GT(out[3], 0.9f) << shape;  // the centre is covered
  }
  ParticleConstants ring = k;
  ring.meta[3] = 2;
  ParticleFragment(ring, centre, 0.0f, colour, out);
  EXPECT_EQ(out[3], 0.0f);  // a ring is hollow
  ParticleConstants square = k;
  square.meta[3] = 3;
  ParticleFragment(square, corner, 0.0f, colour, out);
  EXPECT_GT(out[3], 0.0f);  // a square fills its corners, a dot does not
  ParticleFragment(k, corner, 0.0f, colour, out);
  EXPECT_EQ(out[3], 0.0f);
  ParticleFragment(k, rim, 0.0f, colour, out);
  EXPECT_EQ(out[3], 1.0f);  // a hard dot runs to its rim
  ParticleConstants soft = k;
  soft.meta[3] = 0;
  ParticleFragment(soft, rim, 0.0f, colour, out);
  EXPECT_LT(out[3], 0.2f);  // a soft dot fades over its last 5 %
}

}  // namespace
}  // namespace shaders::compositor
