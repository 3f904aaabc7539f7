#pragma once
// The GPU particle system: every particle is simulated in closed form from
// the time (the vertex stage) and drawn as a shaded quad (the fragment stage)
// into a particle plate, over or additively.
//
// On the software device the vertex stage runs once per particle on the
// encoding thread (BuildParticleSprites) and "particlePass" rasterises the
// sprites in instance order over tiles of the plate, which it first clears
// to transparent black. Bindings: texture 0 plate (write); buffer 0
// ParticleConstants, 1 the blend (uint32: nonzero additive), 2 the sprites
// (ParticleSprite array); grid = the plate's size.
//
// Positions are in units of the frame height, x from 0 to the aspect ratio,
// y from 0 at the top; times in seconds.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace shaders::compositor {

/// Particles drawn at most, whatever the count asks.
inline constexpr std::uint32_t kMaxParticles = 4000;

/// The constants of one particle system (432 bytes).
struct ParticleConstants {
  std::uint32_t meta[4];      // count, emission, emitter shape, sprite shape
  float frameTimeLife[4];     // frame width, height (pixels), time, life
  float lifeSeedAngles[4];    // life variance, seed, emitter angle, launch angle
  float emitterRect[4];       // centre x, y, width, height (percent)
  float launch[4];            // spread, speed, speed variance, pull of the normal
  float forces0[4];           // gravity, gravity angle, wind x, upward wind
  float forces1[4];           // drag, turbulence, noise scale, noise speed
  float appearance0[4];       // orbit, size, size variance, end size
  float appearance1[4];       // softness, width stretch, rotation, spin
  float appearance2[4];       // rotation variance, align, motion stretch, opacity
  float appearance3[4];       // fade in, fade out, hue variance, unused
  float ramp[16][4];          // colour over life
};

static_assert(sizeof(ParticleConstants) == 432);
static_assert(offsetof(ParticleConstants, meta) == 0 && offsetof(ParticleConstants, frameTimeLife) == 16 &&
              offsetof(ParticleConstants, lifeSeedAngles) == 32 && offsetof(ParticleConstants, emitterRect) == 48 &&
              offsetof(ParticleConstants, launch) == 64 && offsetof(ParticleConstants, forces0) == 80 &&
              offsetof(ParticleConstants, forces1) == 96 && offsetof(ParticleConstants, appearance0) == 112 &&
              offsetof(ParticleConstants, appearance1) == 128 && offsetof(ParticleConstants, appearance2) == 144 &&
              offsetof(ParticleConstants, appearance3) == 160 && offsetof(ParticleConstants, ramp) == 176);

/// One particle's quad after the vertex stage, in plate pixels.
struct ParticleSprite {
  float centre[2];     // pixels
  float halfSize[2];   // half width and half height of the quad, pixels
  float sinCos[2];     // rotation of the quad
  float colour[4];     // straight colour (clamped) and alpha
};

static_assert(sizeof(ParticleSprite) == 40);

/// One vertex of the quad: corner c (0..5) of particle `instance`.
struct ParticleVertexOut {
  bool discarded = true;
  float clip[2] = {2.0f, 2.0f};  // a discarded vertex lies outside the clip space
  float local[2] = {0.0f, 0.0f};
  float colour[4] = {0.0f, 0.0f, 0.0f, 0.0f};
};

/// The vertex stage for one corner of one particle.
ParticleVertexOut ParticleVertex(const ParticleConstants& constants, std::uint32_t instance, std::uint32_t corner);

/// The fragment stage: premultiplied colour of the quad at `local`, with the
/// larger screen-space derivative length of the local position.
void ParticleFragment(const ParticleConstants& constants, const float* local, float derivative,
                      const float* colour, float* out);

/// The visible sprites of the system, in instance order.
std::vector<ParticleSprite> BuildParticleSprites(const ParticleConstants& constants);

}  // namespace shaders::compositor
