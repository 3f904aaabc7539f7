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
  Picture plate(static_cast<std::uint32_t>(k.frameTimeLife[0]),
                static_cast<std::uint32_t>(k.frameTimeLife[1]));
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
  EXPECT_FLOAT_EQ(plate.At(0, 0)[3], 0.0f);    // cleared outside the dot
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
  k.meta[1] = 1;              // one shot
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
  for (std::size_t i = 0; i < first.size(); ++i)
    EXPECT_NEAR(first[i].halfSize[1], later[i].halfSize[1], 1e-4f);
}

TEST(ParticlePassTest, TrajectoriesInClosedForm) {
  // One particle launched at time 0 (one shot), seen at time 1 of a life of
  // 4, from the centre (1.0, 0.5) of a 2:1 frame 32 pixels high.
  struct Case {
    const char* name;
    float launchAngle, speed, gravity, gravityAngle, windX, drag;
    float x, y;  // pixels
  };
  const float dragged = 32.0f * (1.0f + 0.5f * (1.0f - std::exp(-1.0f)));
  for (const Case& c :
       {Case{"still", 0, 0, 0, 0, 0, 0, 32, 16}, Case{"right", 0, 50, 0, 0, 0, 0, 48, 16},
        Case{"up", 90, 50, 0, 0, 0, 0, 32, 0}, Case{"falling", 0, 0, 100, 270, 0, 0, 32, 32},
        Case{"wind", 0, 0, 0, 0, 20, 0, 35.2f, 16}, Case{"drag", 0, 50, 0, 0, 0, 1, dragged, 16}}) {
    ParticleConstants k = StillDots(1);
    k.meta[1] = 1;
    k.frameTimeLife[2] = 1.0f;
    k.frameTimeLife[3] = 4.0f;
    k.lifeSeedAngles[3] = c.launchAngle;
    k.launch[1] = c.speed;
    k.forces0[0] = c.gravity;
    k.forces0[1] = c.gravityAngle;
    k.forces0[2] = c.windX;
    k.forces1[0] = c.drag;
    const auto sprites = BuildParticleSprites(k);
    ASSERT_EQ(sprites.size(), 1u) << c.name;
    EXPECT_NEAR(sprites[0].centre[0], c.x, 1e-3f) << c.name;
    EXPECT_NEAR(sprites[0].centre[1], c.y, 1e-3f) << c.name;
  }
}

TEST(ParticlePassTest, ColourAndAlphaOverLife) {
  // Life 4, one shot: time t is age fraction t / 4.
  ParticleConstants k = StillDots(1);
  k.meta[1] = 1;
  k.frameTimeLife[3] = 4.0f;
  for (int i = 0; i < 16; ++i)
    k.ramp[i][0] = i / 15.0f, k.ramp[i][1] = 0.2f, k.ramp[i][2] = 0.4f, k.ramp[i][3] = 1;
  k.appearance3[0] = 20;  // fade in over the first 20 % of life
  k.appearance3[1] = 40;  // fade out over the last 40 %
  struct Case {
    float time, red, alpha;
  };
  // Fraction 0.1: ramp 1.5 -> red 0.1, alpha 0.1 / 0.2. Fraction 0.5: ramp
  // 7.5, alpha 1. Fraction 0.9: ramp 13.5, alpha 0.1 / 0.4.
  for (const Case& c : {Case{0.4f, 0.1f, 0.5f}, Case{2.0f, 0.5f, 1.0f}, Case{3.6f, 0.9f, 0.25f}}) {
    k.frameTimeLife[2] = c.time;
    const auto sprites = BuildParticleSprites(k);
    ASSERT_EQ(sprites.size(), 1u) << c.time;
    EXPECT_NEAR(sprites[0].colour[0], c.red, 1e-5f) << c.time;
    EXPECT_NEAR(sprites[0].colour[1], 0.2f, 1e-6f);
    EXPECT_NEAR(sprites[0].colour[3], c.alpha, 1e-5f) << c.time;
  }
  // A hue turn keeps a grey grey (the rounded matrix rows sum to 1 within 0.3 %).
  for (int i = 0; i < 16; ++i) k.ramp[i][0] = k.ramp[i][1] = k.ramp[i][2] = 0.5f;
  k.appearance3[2] = 100;
  k.frameTimeLife[2] = 2.0f;
  const auto turned = BuildParticleSprites(k);
  ASSERT_EQ(turned.size(), 1u);
  for (int c = 0; c < 3; ++c) EXPECT_NEAR(turned[0].colour[c], 0.5f, 3e-3f);
}

// A plain transcription of the vertex stage, step by step, in double
// precision where the hash allows; returns false for a discarded particle.
namespace reference {

float Hash(float a, float b, float c) {
  const float h = std::sin(12.9898f * a + 78.233f * b + 37.719f * c) * 43758.5453f;
  return h - std::floor(h);
}

struct Sprite {
  double x, y, width, diameter, rotation;
  float colour[4];
};

bool Simulate(const ParticleConstants& k, std::uint32_t i, Sprite* out) {
  const double pi = 3.14159265358979323846, rad = pi / 180.0;
  if (i >= std::min<std::uint32_t>(k.meta[0], 4000)) return false;
  const float W = k.frameTimeLife[0], H = k.frameTimeLife[1], time = k.frameTimeLife[2],
              L = k.frameTimeLife[3];
  if (!(W > 0 && H > 0 && L > 0 && time >= 0)) return false;
  const float fi = float(i), seed = k.lifeSeedAngles[1];
  const float phase = k.meta[1] == 1 ? 0.0f : Hash(fi, seed, 3);
  const float life = std::max(0.01f, L * (1 + k.lifeSeedAngles[0] * (2 * Hash(fi, seed, 5) - 1)));
  float frac, gen;
  if (k.meta[1] == 2) {
    const float period = std::max(0.01f, L), cycles = time / period;
    gen = std::floor(cycles);
    const float since = (cycles - gen) * period;
    if (since >= life) return false;
    frac = since / life;
  } else {
    const float cycles = time / life + phase;
    gen = std::floor(cycles);
    frac = cycles - gen;
    if (k.meta[1] == 1) {
      if (cycles >= 1) return false;
      gen = 0;
    }
  }
  const double age = double(frac) * life;
  const float lane = 7 * fi + 131 * gen + seed;
  const double aspect = double(W) / H;
  const double cx = k.emitterRect[0] / 100.0 * aspect, cy = k.emitterRect[1] / 100.0;
  const double ex = k.emitterRect[2] / 200.0 * aspect, ey = k.emitterRect[3] / 200.0;
  double ox = 0, oy = 0;
  if (k.meta[2] == 1 || k.meta[2] == 2) ox = (2 * Hash(lane, 1, 19) - 1) * ex;
  if (k.meta[2] == 2) oy = (2 * Hash(lane, 2, 19) - 1) * ey;
  if (k.meta[2] == 3 || k.meta[2] == 4) {
    const double angle = 2 * pi * Hash(lane, 1, 19),
                 radius = k.meta[2] == 3 ? std::sqrt(Hash(lane, 2, 19)) : 1.0;
    ox = std::cos(angle) * radius * ex;
    oy = std::sin(angle) * radius * ey;
  }
  double nx, ny;
  const double len = std::hypot(ox, oy);
  if (len > 0) {
    nx = ox / len, ny = oy / len;
  } else {
    const double a = 2 * pi * Hash(lane, 3, 19);
    nx = std::cos(a), ny = std::sin(a);
  }
  const double e = k.lifeSeedAngles[2] * rad;
  auto turn = [](double& x, double& y, double a) {
    const double tx = x * std::cos(a) - y * std::sin(a), ty = x * std::sin(a) + y * std::cos(a);
    x = tx, y = ty;
  };
  turn(ox, oy, e);
  turn(nx, ny, e);
  const double sx = cx + ox, sy = cy + oy;
  const double cone = (k.lifeSeedAngles[3] + (Hash(lane, 4, 19) - 0.5) * k.launch[0]) * rad;
  const double pull = std::clamp(double(k.launch[3]), 0.0, 1.0);
  double dx = std::cos(cone) * (1 - pull) + nx * pull, dy = -std::sin(cone) * (1 - pull) + ny * pull;
  const double dl = std::hypot(dx, dy);
  if (dl > 0) dx /= dl, dy /= dl;
  const double speed = k.launch[1] / 100.0 * (1 + k.launch[2] * (2 * Hash(lane, 5, 19) - 1));
  double vx = dx * speed, vy = dy * speed;
  const double g = k.forces0[1] * rad;
  const double axx = k.forces0[0] / 100.0 * std::cos(g) + k.forces0[2] / 100.0;
  const double ayy = -k.forces0[0] / 100.0 * std::sin(g) - k.forces0[3] / 100.0;
  double px, py;
  const double d = k.forces1[0];
  if (d > 0.0001) {
    const double decay = std::exp(-d * age), tx = axx / d, ty = ayy / d;
    px = sx + tx * age + (vx - tx) * (1 - decay) / d;
    py = sy + ty * age + (vy - ty) * (1 - decay) / d;
    vx = tx + (vx - tx) * decay;
    vy = ty + (vy - ty) * decay;
  } else {
    px = sx + vx * age + axx * age * age / 2;
    py = sy + vy * age + ayy * age * age / 2;
    vx += axx * age;
    vy += ayy * age;
  }
  // (Turbulence and orbit are left at 0 by the test.)
  const double diameter =
      std::max(0.0, k.appearance0[1] / 100.0 * (1 + k.appearance0[2] * (2 * Hash(lane, 6, 19) - 1)) *
                        (1 + (k.appearance0[3] / 100.0 - 1) * frac));
  if (!(diameter > 0)) return false;
  const double moving = std::hypot(vx, vy);
  double width = diameter * k.appearance1[1] / 100.0;
  if (k.appearance2[2] > 0) width *= 1 + k.appearance2[2] / 100.0 * std::min(6.0, 4 * moving);
  const double rv = k.appearance2[0];
  double rotation = k.appearance1[2];
  if ((k.appearance2[1] >= 0.5f || k.appearance2[2] > 0) && moving > 0.000001)
    rotation += std::atan2(vy, vx) / rad;
  rotation +=
      (Hash(lane, 8, 19) - 0.5) * 360 * rv + k.appearance1[3] * (1 + rv * (2 * Hash(lane, 9, 19) - 1)) * age;
  const float at = frac * 15;
  const int e0 = std::min(14, int(std::floor(at)));
  const float t = at - e0;
  float col[4];
  for (int c = 0; c < 4; ++c) col[c] = k.ramp[e0][c] + (k.ramp[e0 + 1][c] - k.ramp[e0][c]) * t;
  float alpha = col[3] * k.appearance2[3] / 100;
  const float fin = k.appearance3[0] / 100, fout = k.appearance3[1] / 100;
  if (fin > 0 && frac < fin) alpha *= frac / fin;
  if (fout > 0 && frac > 1 - fout) alpha *= (1 - frac) / fout;
  alpha = std::clamp(alpha, 0.0f, 1.0f);
  if (alpha <= 0.002f) return false;
  *out = {px * H,
          py * H,
          width * H,
          diameter * H,
          rotation,
          {std::clamp(col[0], 0.0f, 1.0f), std::clamp(col[1], 0.0f, 1.0f), std::clamp(col[2], 0.0f, 1.0f),
           alpha}};
  return true;
}

}  // namespace reference

TEST(ParticlePassTest, TheVertexStageMatchesAPlainTranscription) {
  testing::Hostile random(2024);
  std::size_t compared = 0;
  for (int trial = 0; trial < 30; ++trial) {
    ParticleConstants k = StillDots(40);
    k.meta[1] = random.Index(3);
    k.meta[2] = random.Index(5);
    k.frameTimeLife[2] = random.Uniform(0, 6);
    k.frameTimeLife[3] = random.Uniform(0.2f, 3);
    k.lifeSeedAngles[0] = random.Uniform(0, 0.5f);
    k.lifeSeedAngles[1] = float(random.Index(50));
    k.lifeSeedAngles[2] = random.Uniform(-180, 180);
    k.lifeSeedAngles[3] = random.Uniform(-180, 180);
    for (float& v : k.emitterRect) v = random.Uniform(0, 100);
    k.launch[0] = random.Uniform(0, 90), k.launch[1] = random.Uniform(0, 60);
    k.launch[2] = random.Uniform(0, 0.5f), k.launch[3] = random.Uniform(-0.5f, 1.5f);
    k.forces0[0] = random.Uniform(-50, 50), k.forces0[1] = random.Uniform(0, 360);
    k.forces0[2] = random.Uniform(-20, 20), k.forces0[3] = random.Uniform(-20, 20);
    k.forces1[0] = random.Index(2) ? random.Uniform(0, 2) : 0.0f;
    k.appearance0[1] = random.Uniform(1, 20), k.appearance0[2] = random.Uniform(0, 0.5f);
    k.appearance0[3] = random.Uniform(0, 200);
    k.appearance1[1] = random.Uniform(50, 200), k.appearance1[2] = random.Uniform(-90, 90);
    k.appearance1[3] = random.Uniform(-90, 90);
    k.appearance2[0] = random.Uniform(0, 1), k.appearance2[1] = random.Uniform(0, 1);
    k.appearance2[2] = random.Index(2) ? random.Uniform(0, 100) : 0.0f;
    k.appearance2[3] = random.Uniform(0, 100);
    k.appearance3[0] = random.Uniform(0, 30), k.appearance3[1] = random.Uniform(0, 30);
    for (auto& entry : k.ramp)
      for (float& v : entry) v = random.Uniform(-0.2f, 1.2f);
    std::vector<ParticleSprite> expected;
    std::vector<double> rotations;
    for (std::uint32_t i = 0; i < 40; ++i) {
      reference::Sprite r;
      if (!reference::Simulate(k, i, &r)) continue;
      ParticleSprite s{};
      s.centre[0] = float(r.x), s.centre[1] = float(r.y);
      s.halfSize[0] = float(r.width / 2), s.halfSize[1] = float(r.diameter / 2);
      for (int c = 0; c < 4; ++c) s.colour[c] = r.colour[c];
      expected.push_back(s);
      rotations.push_back(r.rotation);
    }
    const auto got = BuildParticleSprites(k);
    ASSERT_EQ(got.size(), expected.size()) << "trial " << trial;
    compared += got.size();
    for (std::size_t i = 0; i < got.size(); ++i) {
      EXPECT_NEAR(got[i].centre[0], expected[i].centre[0], 1e-3f * (1 + std::fabs(expected[i].centre[0])));
      EXPECT_NEAR(got[i].centre[1], expected[i].centre[1], 1e-3f * (1 + std::fabs(expected[i].centre[1])));
      EXPECT_NEAR(got[i].halfSize[0], expected[i].halfSize[0], 1e-3f * (1 + expected[i].halfSize[0]));
      EXPECT_NEAR(got[i].halfSize[1], expected[i].halfSize[1], 1e-3f * (1 + expected[i].halfSize[1]));
      const double radians = rotations[i] * 3.14159265358979323846 / 180.0;
      EXPECT_NEAR(got[i].sinCos[0], std::sin(radians), 2e-3);
      EXPECT_NEAR(got[i].sinCos[1], std::cos(radians), 2e-3);
      for (int c = 0; c < 4; ++c)
        EXPECT_NEAR(got[i].colour[c], expected[i].colour[c], 1e-4f) << "trial " << trial;
    }
  }
  EXPECT_GT(compared, 200u);  // most particles are alive and compared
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
