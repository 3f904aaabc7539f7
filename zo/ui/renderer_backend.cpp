// Process-wide renderer settings: the GPU back-end preference and the
// environment switches read once per process.

#include <atomic>
#include <cstdlib>
#include <string_view>

#include "zo/ui/renderer.h"
#include "zo/ui/renderer_impl.h"

namespace zo::ui {
namespace {

// -1 no preference, 0 bitmap path, 1 GPU.
std::atomic<int> gGpuPreference{-1};

}  // namespace

bool Renderer::GpuBackendRequested() {
  if (const char* value = std::getenv("ZO_GPU_RENDERER"); value != nullptr) {
    if (value[0] == '0') return false;
    if (value[0] == '1') return true;
  }
  return gGpuPreference.load(std::memory_order_acquire) > 0;
}

std::optional<bool> Renderer::GpuBackendPreference() {
  const int stored = gGpuPreference.load(std::memory_order_acquire);
  if (stored < 0) return std::nullopt;
  return stored > 0;
}

void Renderer::SetGpuBackendPreference(std::optional<bool> preference) {
  gGpuPreference.store(preference.has_value() ? (*preference ? 1 : 0) : -1, std::memory_order_seq_cst);
}

unsigned Renderer::PaintSuppressionMask() {
  static const unsigned mask = [] {
    const char* value = std::getenv("ZOI_PAINT_SUPPRESS");
    return value == nullptr ? 0u : detail::ParsePaintSuppression(value);
  }();
  return mask;
}

bool Renderer::TextCostTimingEnabled() {
  static const bool enabled = [] {
    const char* value = std::getenv("ZOI_TEXT_COST_TIMING");
    return value != nullptr && value[0] == '1';
  }();
  return enabled;
}

}  // namespace zo::ui
