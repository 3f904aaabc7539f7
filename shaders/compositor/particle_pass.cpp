// The particle vertex and fragment stages and "particlePass".

#include "shaders/compositor/particle_pass.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "shaders/compositor/blur_sampler.h"
#include "shaders/compositor/pass_kernel_entries.h"

namespace shaders::compositor {
namespace {

constexpr float kTwoPi = 6.28318530718f;
constexpr float kDegrees = 0.0174532925199f;

float Fract(float x) { return x - std::floor(x); }

float Hash3(float a, float b, float c) {
  return Fract(std::sin(12.9898f * a + 78.233f * b + 37.719f * c) * 43758.5453f);
}

float Smooth(float t) { return t * t * (3.0f - 2.0f * t); }

float ValueNoise(float x, float y, float lane) {
  const float cx = std::floor(x), cy = std::floor(y);
  const float fx = Smooth(x - cx), fy = Smooth(y - cy);
  const float a = Hash3(cx, cy, lane), b = Hash3(cx + 1.0f, cy, lane);
  const float c = Hash3(cx, cy + 1.0f, lane), d = Hash3(cx + 1.0f, cy + 1.0f, lane);
  return (a + (b - a) * fx) + ((c + (d - c) * fx) - (a + (b - a) * fx)) * fy;
}

void Rotate(float* v, float degrees) {
  const float s = std::sin(degrees * kDegrees), c = std::cos(degrees * kDegrees);
  const float x = v[0], y = v[1];
  v[0] = x * c - y * s;
  v[1] = x * s + y * c;
}

float Clamp01(float v) { return v > 0.0f ? (v < 1.0f ? v : 1.0f) : 0.0f; }

struct Particle {
  float position[2];  // frame-height units
  float width;        // sprite width, frame-height units
  float diameter;
  float rotation;     // degrees
  float colour[3];
  float alpha;
};

bool Simulate(const ParticleConstants& k, std::uint32_t instance, Particle* out) {
  const std::uint32_t count = k.meta[0] < kMaxParticles ? k.meta[0] : kMaxParticles;
  const float width = k.frameTimeLife[0], height = k.frameTimeLife[1];
  const float time = k.frameTimeLife[2], lifeSetting = k.frameTimeLife[3];
  if (instance >= count || !(width > 0.0f) || !(height > 0.0f) || !(lifeSetting > 0.0f) || !(time >= 0.0f)) {
    return false;
  }
  const float i = static_cast<float>(instance);
  const float seed = k.lifeSeedAngles[1];
  const std::uint32_t emission = k.meta[1];
  const float phase = emission == 1 ? 0.0f : Hash3(i, seed, 3.0f);
  const float life =
      std::fmax(0.01f, lifeSetting * (1.0f + k.lifeSeedAngles[0] * (2.0f * Hash3(i, seed, 5.0f) - 1.0f)));
  float fraction, generation;
  if (emission == 2) {
    const float period = std::fmax(0.01f, lifeSetting);
    const float cycles = time / period;
    generation = std::floor(cycles);
    const float since = (cycles - generation) * period;
    if (!(since < life)) return false;
    fraction = since / life;
  } else {
    const float cycles = time / life + phase;
    generation = std::floor(cycles);
    fraction = Fract(cycles);
    if (emission == 1) {
      if (!(cycles < 1.0f)) return false;
      generation = 0.0f;
    }
  }
  if (!(fraction >= 0.0f && fraction < 1.0f)) return false;
  const float age = fraction * life;
  const float lane = 7.0f * i + 131.0f * generation + seed;

  // Spawn on the emitter.
  const float aspect = width / height;
  const float centre[2] = {k.emitterRect[0] / 100.0f * aspect, k.emitterRect[1] / 100.0f};
  const float extent[2] = {k.emitterRect[2] / 200.0f * aspect, k.emitterRect[3] / 200.0f};
  float offset[2] = {0.0f, 0.0f};
  switch (k.meta[2]) {
    case 1:
      offset[0] = (2.0f * Hash3(lane, 1.0f, 19.0f) - 1.0f) * extent[0];
      break;
    case 2:
      offset[0] = (2.0f * Hash3(lane, 1.0f, 19.0f) - 1.0f) * extent[0];
      offset[1] = (2.0f * Hash3(lane, 2.0f, 19.0f) - 1.0f) * extent[1];
      break;
    case 3:
    case 4: {
      const float angle = kTwoPi * Hash3(lane, 1.0f, 19.0f);
      const float radius = k.meta[2] == 3 ? std::sqrt(Hash3(lane, 2.0f, 19.0f)) : 1.0f;
      offset[0] = std::cos(angle) * radius * extent[0];
      offset[1] = std::sin(angle) * radius * extent[1];
      break;
    }
    default:
      break;
  }
  float normal[2];
  const float offsetLength = std::sqrt(offset[0] * offset[0] + offset[1] * offset[1]);
  if (offsetLength > 0.0f) {
    normal[0] = offset[0] / offsetLength;
    normal[1] = offset[1] / offsetLength;
  } else {
    const float angle = kTwoPi * Hash3(lane, 3.0f, 19.0f);
    normal[0] = std::cos(angle);
    normal[1] = std::sin(angle);
  }
  Rotate(offset, k.lifeSeedAngles[2]);
  Rotate(normal, k.lifeSeedAngles[2]);
  const float spawn[2] = {centre[0] + offset[0], centre[1] + offset[1]};

  // Launch.
  const float cone = (k.lifeSeedAngles[3] + (Hash3(lane, 4.0f, 19.0f) - 0.5f) * k.launch[0]) * kDegrees;
  const float pull = Clamp01(k.launch[3]);
  float direction[2] = {std::cos(cone) + (normal[0] - std::cos(cone)) * pull,
                        -std::sin(cone) + (normal[1] + std::sin(cone)) * pull};
  const float directionLength = std::sqrt(direction[0] * direction[0] + direction[1] * direction[1]);
  if (directionLength > 0.0f) {
    direction[0] /= directionLength;
    direction[1] /= directionLength;
  }
  const float speed = k.launch[1] / 100.0f * (1.0f + k.launch[2] * (2.0f * Hash3(lane, 5.0f, 19.0f) - 1.0f));
  float velocity[2] = {direction[0] * speed, direction[1] * speed};

  // Forces in closed form.
  const float g = k.forces0[1] * kDegrees;
  const float acceleration[2] = {k.forces0[0] / 100.0f * std::cos(g) + k.forces0[2] / 100.0f,
                                 -k.forces0[0] / 100.0f * std::sin(g) - k.forces0[3] / 100.0f};
  float position[2];
  const float drag = k.forces1[0];
  if (drag > 0.0001f) {
    const float decay = std::exp(-drag * age);
    for (int a = 0; a < 2; ++a) {
      const float terminal = acceleration[a] / drag;
      position[a] = spawn[a] + terminal * age + (velocity[a] - terminal) * (1.0f - decay) / drag;
      velocity[a] = terminal + (velocity[a] - terminal) * decay;
    }
  } else {
    for (int a = 0; a < 2; ++a) {
      position[a] = spawn[a] + velocity[a] * age + acceleration[a] * age * age * 0.5f;
      velocity[a] += acceleration[a] * age;
    }
  }

  // Turbulence.
  if (k.forces1[1] > 0.0f) {
    const float nx = spawn[0] * k.forces1[2] / 100.0f + time * k.forces1[3] / 100.0f;
    const float ny = spawn[1] * k.forces1[2] / 100.0f;
    const float strength = k.forces1[1] / 100.0f;
    const float tx = (2.0f * ValueNoise(nx, ny, seed + 1.0f) - 1.0f) * strength;
    const float ty = (2.0f * ValueNoise(nx + 31.7f, ny - 17.3f, seed + 2.0f) - 1.0f) * strength;
    position[0] += tx * fraction;
    position[1] += ty * fraction;
    velocity[0] += tx;
    velocity[1] += ty;
  }

  // Orbit about the emitter centre.
  if (k.appearance0[0] != 0.0f) {
    float relative[2] = {position[0] - centre[0], position[1] - centre[1]};
    Rotate(relative, k.appearance0[0] * age);
    position[0] = centre[0] + relative[0];
    position[1] = centre[1] + relative[1];
  }

  // Size.
  const float diameter = std::fmax(
      0.0f, k.appearance0[1] / 100.0f * (1.0f + k.appearance0[2] * (2.0f * Hash3(lane, 6.0f, 19.0f) - 1.0f)) *
                (1.0f + (k.appearance0[3] / 100.0f - 1.0f) * fraction));
  if (!(diameter > 0.0f)) return false;
  const float speedNow = std::sqrt(velocity[0] * velocity[0] + velocity[1] * velocity[1]);
  float spriteWidth = diameter * k.appearance1[1] / 100.0f;
  if (k.appearance2[2] > 0.0f) spriteWidth *= 1.0f + k.appearance2[2] / 100.0f * std::fmin(6.0f, 4.0f * speedNow);

  // Rotation.
  const float variance = k.appearance2[0];
  float rotation = k.appearance1[2];
  if ((k.appearance2[1] >= 0.5f || k.appearance2[2] > 0.0f) && speedNow > 0.000001f) {
    rotation += std::atan2(velocity[1], velocity[0]) / kDegrees;
  }
  rotation += (Hash3(lane, 8.0f, 19.0f) - 0.5f) * 360.0f * variance;
  rotation += k.appearance1[3] * (1.0f + variance * (2.0f * Hash3(lane, 9.0f, 19.0f) - 1.0f)) * age;

  // Colour over life.
  const float rampPosition = fraction * 15.0f;
  float index = std::floor(rampPosition);
  if (!(index >= 0.0f)) index = 0.0f;
  if (index > 14.0f) index = 14.0f;
  const std::uint32_t entry = static_cast<std::uint32_t>(index);
  const float t = rampPosition - index;
  float colour[4];
  for (int c = 0; c < 4; ++c) colour[c] = k.ramp[entry][c] + (k.ramp[entry + 1][c] - k.ramp[entry][c]) * t;
  if (k.appearance3[2] > 0.0f) {
    const float turn = (Hash3(lane, 7.0f, 19.0f) - 0.5f) * k.appearance3[2] * 3.6f * kDegrees;
    const float c = std::cos(turn), s = std::sin(turn);
    const float r = colour[0], gg = colour[1], b = colour[2];
    colour[0] = (0.299f + 0.701f * c + 0.168f * s) * r + (0.587f - 0.587f * c + 0.330f * s) * gg +
                (0.114f - 0.114f * c - 0.497f * s) * b;
    colour[1] = (0.299f - 0.299f * c - 0.328f * s) * r + (0.587f + 0.413f * c + 0.035f * s) * gg +
                (0.114f - 0.114f * c + 0.292f * s) * b;
    colour[2] = (0.299f - 0.300f * c + 1.250f * s) * r + (0.587f - 0.588f * c - 1.050f * s) * gg +
                (0.114f + 0.886f * c - 0.203f * s) * b;
  }

  // Alpha.
  float alpha = colour[3] * k.appearance2[3] / 100.0f;
  const float fadeIn = k.appearance3[0] / 100.0f, fadeOut = k.appearance3[1] / 100.0f;
  if (fadeIn > 0.0f && fraction < fadeIn) alpha *= fraction / fadeIn;
  if (fadeOut > 0.0f && fraction > 1.0f - fadeOut) alpha *= (1.0f - fraction) / fadeOut;
  alpha = Clamp01(alpha);
  if (alpha <= 0.002f) return false;

  out->position[0] = position[0];
  out->position[1] = position[1];
  out->width = spriteWidth;
  out->diameter = diameter;
  out->rotation = rotation;
  for (int c = 0; c < 3; ++c) out->colour[c] = Clamp01(colour[c]);
  out->alpha = alpha;
  return true;
}

float SmoothStep(float e0, float e1, float x) {
  if (!(e1 > e0)) return x >= e1 ? 1.0f : 0.0f;
  const float t = Clamp01((x - e0) / (e1 - e0));
  return t * t * (3.0f - 2.0f * t);
}

}  // namespace

ParticleVertexOut ParticleVertex(const ParticleConstants& k, std::uint32_t instance, std::uint32_t corner) {
  static constexpr float kCorners[6][2] = {{-1, -1}, {1, -1}, {-1, 1}, {-1, 1}, {1, -1}, {1, 1}};
  ParticleVertexOut out;
  Particle p;
  if (corner > 5 || !Simulate(k, instance, &p)) return out;
  float v[2] = {kCorners[corner][0] * p.width * 0.5f, kCorners[corner][1] * p.diameter * 0.5f};
  Rotate(v, p.rotation);
  const float height = k.frameTimeLife[1];
  const float px = (p.position[0] + v[0]) * height, py = (p.position[1] + v[1]) * height;
  out.discarded = false;
  out.clip[0] = px / k.frameTimeLife[0] * 2.0f - 1.0f;
  out.clip[1] = 1.0f - py / height * 2.0f;
  out.local[0] = kCorners[corner][0];
  out.local[1] = kCorners[corner][1];
  for (int c = 0; c < 3; ++c) out.colour[c] = p.colour[c];
  out.colour[3] = p.alpha;
  return out;
}

void ParticleFragment(const ParticleConstants& k, const float* local, float derivative, const float* colour,
                      float* out) {
  const float softness = Clamp01(k.appearance1[0] / 100.0f);
  const std::uint32_t shape = k.meta[3];
  float floor = 0.35f * softness;
  if (shape == 0) floor = 0.05f + 0.95f * softness;
  if (shape == 5) floor = 0.05f + 0.7f * softness;
  const float edge = std::fmax(0.75f * derivative, floor);
  const float x = local[0], y = local[1];
  const float d = std::sqrt(x * x + y * y);
  float coverage;
  switch (shape) {
    case 2: {
      const float inner = 1.0f - std::fmax(0.08f, 1.6f * edge) - 0.14f;
      coverage = SmoothStep(inner - edge, inner, d) * (1.0f - SmoothStep(1.0f - edge, 1.0f, d));
      break;
    }
    case 3:
      coverage = (1.0f - SmoothStep(1.0f - edge, 1.0f, std::fabs(x))) *
                 (1.0f - SmoothStep(1.0f - edge, 1.0f, std::fabs(y)));
      break;
    case 4: {
      const float radius = 0.4f + 0.6f * std::sqrt(0.5f + 0.5f * std::cos(5.0f * std::atan2(y, x)));
      coverage = d == 0.0f ? 1.0f : 1.0f - SmoothStep(radius - edge, radius, d);
      break;
    }
    case 5: {
      const float core = std::fmax(0.0f, std::fabs(x) - 0.7f) / 0.3f;
      coverage = 1.0f - SmoothStep(1.0f - edge, 1.0f, std::sqrt(core * core + y * y));
      break;
    }
    default:
      coverage = 1.0f - SmoothStep(1.0f - edge, 1.0f, d);
      break;
  }
  const float a = Clamp01(colour[3] * coverage);
  for (int c = 0; c < 3; ++c) out[c] = colour[c] * a;
  out[3] = a;
}

std::vector<ParticleSprite> BuildParticleSprites(const ParticleConstants& k) {
  std::vector<ParticleSprite> sprites;
  const std::uint32_t count = k.meta[0] < kMaxParticles ? k.meta[0] : kMaxParticles;
  const float height = k.frameTimeLife[1];
  for (std::uint32_t i = 0; i < count; ++i) {
    Particle p;
    if (!Simulate(k, i, &p)) continue;
    ParticleSprite s;
    s.centre[0] = p.position[0] * height;
    s.centre[1] = p.position[1] * height;
    s.halfSize[0] = p.width * 0.5f * height;
    s.halfSize[1] = p.diameter * 0.5f * height;
    s.sinCos[0] = std::sin(p.rotation * kDegrees);
    s.sinCos[1] = std::cos(p.rotation * kDegrees);
    for (int c = 0; c < 3; ++c) s.colour[c] = p.colour[c];
    s.colour[3] = p.alpha;
    // A degenerate or non-finite quad covers no pixel.
    if (!(s.halfSize[0] > 0.0f) || !(s.halfSize[1] > 0.0f) || !std::isfinite(s.centre[0]) ||
        !std::isfinite(s.centre[1]) || !std::isfinite(s.halfSize[0]) || !std::isfinite(s.halfSize[1]) ||
        !std::isfinite(s.sinCos[0]) || !std::isfinite(s.sinCos[1])) {
      continue;
    }
    sprites.push_back(s);
  }
  return sprites;
}

namespace detail {
namespace {

bool Validate(const KernelArguments& arguments, std::string* error) {
  if (!Usable(arguments.textures[0])) {
    *error = "particlePass needs a plate.";
    return false;
  }
  const KernelBuffer& sprites = arguments.buffers[2];
  if (KernelConstants<ParticleConstants>(arguments, 0) == nullptr ||
      KernelConstants<std::uint32_t>(arguments, 1) == nullptr ||
      (sprites.length != 0 && sprites.bytes == nullptr) || sprites.length % sizeof(ParticleSprite) != 0) {
    *error = "particlePass needs its particle constants, blend and sprites.";
    return false;
  }
  return true;
}

void Run(const KernelArguments& arguments, const KernelTile& tile) {
  const KernelTexture& plate = arguments.textures[0];
  const ParticleConstants& k = *KernelConstants<ParticleConstants>(arguments, 0);
  const bool additive = *KernelConstants<std::uint32_t>(arguments, 1) != 0;
  const auto* sprites = static_cast<const ParticleSprite*>(arguments.buffers[2].bytes);
  const std::size_t count = arguments.buffers[2].length / sizeof(ParticleSprite);
  std::uint32_t x1, y1;
  if (!ClipTile(tile, plate.width, plate.height, &x1, &y1)) return;
  const float zero[4] = {0.0f, 0.0f, 0.0f, 0.0f};
  for (std::uint32_t y = tile.y0; y < y1; ++y) {
    for (std::uint32_t x = tile.x0; x < x1; ++x) StoreTexel(plate, x, y, zero);
  }
  const float tx0 = static_cast<float>(tile.x0), ty0 = static_cast<float>(tile.y0);
  const float tx1 = static_cast<float>(x1), ty1 = static_cast<float>(y1);
  for (std::size_t i = 0; i < count; ++i) {
    const ParticleSprite& s = sprites[i];
    const float s0 = s.sinCos[0], c0 = s.sinCos[1];
    // Bounding box of the rotated quad.
    const float ex = std::fabs(c0) * s.halfSize[0] + std::fabs(s0) * s.halfSize[1];
    const float ey = std::fabs(s0) * s.halfSize[0] + std::fabs(c0) * s.halfSize[1];
    const float bx0 = std::fmax(s.centre[0] - ex, tx0), bx1 = std::fmin(s.centre[0] + ex, tx1);
    const float by0 = std::fmax(s.centre[1] - ey, ty0), by1 = std::fmin(s.centre[1] + ey, ty1);
    if (!(bx0 < bx1 && by0 < by1)) continue;
    // Pixels whose centre lies in [b0, b1).
    const auto first = [](float b) { return static_cast<std::uint32_t>(std::fmax(0.0f, std::ceil(b - 0.5f))); };
    const std::uint32_t px0 = first(bx0), px1 = std::min(first(bx1), x1);
    const std::uint32_t py0 = first(by0), py1 = std::min(first(by1), y1);
    const float inverseW = 1.0f / s.halfSize[0], inverseH = 1.0f / s.halfSize[1];
    // d(local)/dx and d(local)/dy are constant over an affine quad.
    const float dx = std::sqrt(c0 * c0 * inverseW * inverseW + s0 * s0 * inverseH * inverseH);
    const float dy = std::sqrt(s0 * s0 * inverseW * inverseW + c0 * c0 * inverseH * inverseH);
    const float derivative = std::fmax(dx, dy);
    for (std::uint32_t py = py0 < tile.y0 ? tile.y0 : py0; py < py1; ++py) {
      for (std::uint32_t px = px0 < tile.x0 ? tile.x0 : px0; px < px1; ++px) {
        const float rx = static_cast<float>(px) + 0.5f - s.centre[0];
        const float ry = static_cast<float>(py) + 0.5f - s.centre[1];
        const float local[2] = {(rx * c0 + ry * s0) * inverseW, (-rx * s0 + ry * c0) * inverseH};
        if (!(local[0] >= -1.0f && local[0] < 1.0f && local[1] >= -1.0f && local[1] < 1.0f)) continue;
        float source[4], destination[4];
        ParticleFragment(k, local, derivative, s.colour, source);
        LoadTexel(plate, px, py, destination);
        const float keep = additive ? 1.0f : 1.0f - source[3];
        for (int c = 0; c < 4; ++c) destination[c] = source[c] + destination[c] * keep;
        StoreTexel(plate, px, py, destination);
      }
    }
  }
}

}  // namespace

const KernelEntry& ParticlePassEntry(MathMode) {
  static const KernelEntry entry{"particlePass", &Validate, &Run};
  return entry;
}

}  // namespace detail
}  // namespace shaders::compositor
