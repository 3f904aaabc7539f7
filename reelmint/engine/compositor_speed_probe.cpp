#include "reelmint/engine/compositor_speed_probe.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <map>
#include <mutex>
#include <vector>

#include "reelmint/engine/layer_effect_stack.h"
#include "reelmint/engine/program_frame_plan.h"
#include "reelmint/gfx/composite_request.h"
#include "reelmint/gfx/video_compositor.h"
#include "reelmint/media/compositor_speed_ratio.h"
#include "reelmint/project/clip.h"
#include "reelmint/project/effect_factory.h"
#include "reelmint/project/media_item.h"
#include "zo/ui/graphics_device.h"

namespace rmt::engine {

namespace {

constexpr int32_t kZoomBlurType = 100;
// Reference cost of the zoom blur at 1920 × 1080, in milliseconds, and the
// headroom the estimates were made with.
constexpr double kReferenceEffectMs = 0.0881;
constexpr double kReferenceHeadroom = 1.35;
// Few composites: the whole probe must stay well below a tenth of a second
// on the software device, where one effect composite of even a small picture
// takes milliseconds.
constexpr int kUntimedComposites = 1;
constexpr int kTimedComposites = 2;
constexpr int kPassesPerKind = 2;

// One probed device. The weak pointer keeps the key valid after the device
// is gone (no other device can then compare equal to it).
struct ProbeEntry {
  std::once_flag once;
};

struct ProbeRegistry {
  std::mutex mutex;
  std::map<std::weak_ptr<zo::ui::GraphicsDevice>, std::shared_ptr<ProbeEntry>,
           std::owner_less<std::weak_ptr<zo::ui::GraphicsDevice>>>
      entries;
};

ProbeRegistry& Registry() {
  static ProbeRegistry registry;
  return registry;
}

std::vector<uint8_t> TestPicture(int width, int height) {
  std::vector<uint8_t> pixels(static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
  size_t i = 0;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      pixels[i++] = static_cast<uint8_t>((y / 4 + x / 8) % 256);
      pixels[i++] = static_cast<uint8_t>((5 * (x ^ y)) % 256);
      pixels[i++] = static_cast<uint8_t>((7 * x + 3 * y) % 256);
      pixels[i++] = 255;
    }
  }
  return pixels;
}

// Milliseconds per composite of `request`, or none when a composite fails.
std::optional<double> TimePass(gfx::VideoCompositor& compositor, gfx::CompositeRequest& request) {
  for (int i = 0; i < kUntimedComposites; ++i) {
    request.ditherSeed = 0.0f;
    if (!compositor.Composite(request, true)) return std::nullopt;
  }
  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < kTimedComposites; ++i) {
    request.ditherSeed = static_cast<float>(i) / 64.0f;
    if (!compositor.Composite(request, true)) return std::nullopt;
  }
  const auto elapsed = std::chrono::steady_clock::now() - start;
  return std::chrono::duration<double, std::milli>(elapsed).count() / kTimedComposites;
}

}  // namespace

std::optional<double> CompositorSpeedRatioFromPasses(double plainMs, double effectMs) {
  const double d = effectMs - plainMs;
  if (!(d > 0)) return std::nullopt;
  return std::max(d / kReferenceEffectMs / kReferenceHeadroom, 1.0);
}

std::optional<double> MeasureCompositorSpeedRatio(gfx::VideoCompositor& compositor,
                                                  const std::shared_ptr<zo::ui::GraphicsDevice>& device) {
  if (device == nullptr || !device->Capabilities().hardwareAdapter || !gfx::CompositorRunsOnGpu())
    return std::nullopt;

  project::Effect effect = project::MakeEffect(project::EffectType{kZoomBlurType}, 1);
  if (project::EffectParam* amount = effect.Find(L"Amount")) {
    amount->value.keys.clear();
    amount->value.constant = (amount->minimum + amount->maximum) * 0.5;
  }
  project::Clip clip;
  clip.effects.push_back(effect);
  const project::MediaItem media;
  const int w = kCompositorProbeWidth;
  const int h = kCompositorProbeHeight;
  std::vector<gfx::CompositeEffect> effects =
      BuildLayerEffects(clip, &media, 0, w, h, 0, 0, nullptr, EffectPreviewFlags{});
  if (effects.empty()) return std::nullopt;

  const std::vector<uint8_t> pixels = TestPicture(w, h);
  std::shared_ptr<zo::ui::GraphicsTexture> texture = device->CreateBgra8Texture(pixels.data(), w, h);
  if (texture == nullptr || texture->NativeTexture() == nullptr) return std::nullopt;

  gfx::CompositeRequest plain;
  plain.width = w;
  plain.height = h;
  gfx::CompositeLayer layer;
  layer.source = texture->NativeTexture();
  layer.sourceOwner = texture;
  layer.sourceWidth = w;
  layer.sourceHeight = h;
  layer.position = {w * 0.5f, h * 0.5f};
  layer.anchor = {w * 0.5f, h * 0.5f};
  plain.layers.push_back(layer);
  gfx::CompositeRequest withEffect = plain;
  withEffect.layers.front().effects = std::move(effects);

  double bestPlain = 0;
  double bestEffect = 0;
  for (int i = 0; i < kPassesPerKind; ++i) {
    const std::optional<double> p = TimePass(compositor, plain);
    if (!p) return std::nullopt;
    const std::optional<double> e = TimePass(compositor, withEffect);
    if (!e) return std::nullopt;
    bestPlain = i == 0 ? *p : std::min(bestPlain, *p);
    bestEffect = i == 0 ? *e : std::min(bestEffect, *e);
  }
  // Per-pixel work: scale to the reference picture size.
  const double scale = (1920.0 * 1080.0) / (static_cast<double>(w) * h);
  return CompositorSpeedRatioFromPasses(bestPlain * scale, bestEffect * scale);
}

bool ProbeCompositorSpeedOnce(const std::shared_ptr<zo::ui::GraphicsDevice>& device,
                              const std::function<std::optional<double>()>& measure) {
  if (device == nullptr) return false;
  std::shared_ptr<ProbeEntry> entry;
  {
    ProbeRegistry& registry = Registry();
    std::lock_guard lock(registry.mutex);
    // Devices that are gone can never be probed again; drop their entries.
    std::erase_if(registry.entries, [](const auto& item) { return item.first.expired(); });
    std::shared_ptr<ProbeEntry>& slot = registry.entries[device];
    if (slot == nullptr) slot = std::make_shared<ProbeEntry>();
    entry = slot;
  }
  bool measured = false;
  std::call_once(entry->once, [&] {
    measured = true;
    if (!measure) return;
    if (std::optional<double> ratio = measure()) media::SetCompositorSpeedRatio(*ratio);
  });
  return measured;
}

void ResetCompositorSpeedProbesForTesting() {
  ProbeRegistry& registry = Registry();
  std::lock_guard lock(registry.mutex);
  registry.entries.clear();
}

}  // namespace rmt::engine
