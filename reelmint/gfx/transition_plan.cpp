#include "reelmint/gfx/transition_plan.h"

#include <cmath>
#include <string_view>

#include "reelmint/project/smart_transition_catalog.h"

namespace rmt::gfx {
namespace {

constexpr std::uint32_t kCapDepth = 0x1;
constexpr std::uint32_t kCapLightRig = 0x2;
constexpr std::uint32_t kCapShadow = 0x4;
constexpr std::uint32_t kCapGeometry = 0x8;
constexpr std::uint32_t kCapExtraInputTimes = 0x80;

// Writes "Package <id> <ending>" when the caller asked for the text; always false.
bool Refuse(const project::TransitionPackage& package, std::string_view ending, std::string* error) {
  if (error != nullptr) {
    std::string text = "Package ";
    text += package.id;
    text += ' ';
    text += ending;
    *error = std::move(text);
  }
  return false;
}

bool IsNow(const TransitionInputRequest& request) { return request.moment == TransitionInputMoment::kNow; }

std::uint64_t BytesPerPixel(std::uint32_t format) {
  switch (format) {
    case kTransitionSurfaceRgba8:
      return 4;
    case kTransitionSurfaceR8:
      return 1;
    default:
      return 8;
  }
}

// Saturating arithmetic: a size past 2^64 - 1 stays there instead of wrapping
// round to something that fits the budget.
std::uint64_t SaturatingMultiply(std::uint64_t a, std::uint64_t b) {
  std::uint64_t product = 0;
  return __builtin_mul_overflow(a, b, &product) ? UINT64_MAX : product;
}
std::uint64_t SaturatingAdd(std::uint64_t a, std::uint64_t b) {
  std::uint64_t sum = 0;
  return __builtin_add_overflow(a, b, &sum) ? UINT64_MAX : sum;
}

}  // namespace

std::uint64_t TransitionSurfaceBytes(const TransitionSurfaceRequest& surface) {
  if (surface.width < 1 || surface.height < 1) return 0;
  return SaturatingMultiply(static_cast<std::uint64_t>(surface.width) * static_cast<std::uint64_t>(surface.height),
                            BytesPerPixel(surface.format));
}

std::uint64_t TransitionFramePlanBytes(const TransitionFramePlan& plan, std::int32_t width, std::int32_t height) {
  std::uint64_t total = 0;
  for (const TransitionSurfaceRequest& surface : plan.surfaces) total = SaturatingAdd(total, TransitionSurfaceBytes(surface));
  if (width >= 1 && height >= 1) {
    const std::uint64_t pixels = static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(height);
    if (plan.depth) {
      const std::uint64_t s = plan.supersample > 1 ? static_cast<std::uint64_t>(plan.supersample) : 1;
      total = SaturatingAdd(total, SaturatingMultiply(SaturatingMultiply(pixels, s * s), 4));
    }
    total = SaturatingAdd(total, SaturatingMultiply(pixels, 8));
  }
  if (plan.shadowMapSize > 0) {
    const std::uint64_t edge = static_cast<std::uint64_t>(plan.shadowMapSize);
    total = SaturatingAdd(total, SaturatingMultiply(edge * edge, 4));
  }
  return total;
}

bool ValidateTransitionFramePlan(const project::TransitionPackage& package, const TransitionFramePlan& plan,
                                 const TransitionPlanContext& context, std::string* error) {
  const std::uint32_t caps = package.capabilities;
  if (plan.passCount < 1 || plan.passCount > kTransitionMaxPasses) {
    return Refuse(package, "planned " + std::to_string(plan.passCount) + " passes, and the limit is 8.", error);
  }
  if (plan.surfaces.size() > kTransitionMaxSurfaces) {
    return Refuse(package, "asked for more surfaces than the limit of 6.", error);
  }
  for (std::size_t i = 0; i < plan.surfaces.size(); ++i) {
    const TransitionSurfaceRequest& surface = plan.surfaces[i];
    if (surface.id < 0 || static_cast<std::size_t>(surface.id) != i) {
      return Refuse(package, "declared surfaces out of order; ids are dense from zero.", error);
    }
    if (surface.width < 1 || surface.height < 1) return Refuse(package, "declared a surface with no size.", error);
  }
  if (plan.depth && (caps & kCapDepth) == 0) return Refuse(package, "asked for depth without declaring it.", error);
  if (plan.lightRig && (caps & kCapLightRig) == 0) {
    return Refuse(package, "asked for the light rig without declaring it.", error);
  }
  if (plan.shadowMapSize >= 1) {
    if ((caps & kCapShadow) == 0) return Refuse(package, "asked for a shadow map without declaring it.", error);
    if (!plan.depth) {
      return Refuse(package, "asked for a shadow map without depth, which leaves it nothing to test against.", error);
    }
  }
  if (plan.geometry != 0 && (caps & kCapGeometry) == 0) {
    return Refuse(package, "asked for geometry without declaring it.", error);
  }
  if (plan.inputs.size() > kTransitionMaxInputRequests) {
    return Refuse(package, "asked for more than four input frames.", error);
  }
  const bool extraTimes = (caps & kCapExtraInputTimes) != 0;
  for (const TransitionInputRequest& request : plan.inputs) {
    if (static_cast<std::uint32_t>(request.side) > 1 || static_cast<std::uint32_t>(request.moment) > 2) {
      return Refuse(package, "asked for an unknown input frame.", error);
    }
    if (!extraTimes && !IsNow(request)) {
      return Refuse(package, "asked for a frame at another time without declaring extra input times.", error);
    }
    if (extraTimes && request.moment == TransitionInputMoment::kFraction &&
        !(std::isfinite(request.fraction) && request.fraction >= 0.0 && request.fraction <= 1.0)) {
      return Refuse(package, "asked for a sample outside its span.", error);
    }
  }
  for (std::size_t i = 0; i < plan.inputs.size(); ++i) {
    for (std::size_t j = i + 1; j < plan.inputs.size(); ++j) {
      const TransitionInputRequest& a = plan.inputs[i];
      const TransitionInputRequest& b = plan.inputs[j];
      if (a.side == b.side && IsNow(a) == IsNow(b)) {
        return Refuse(package, "asked for two frames in one input register.", error);
      }
    }
  }
  if (plan.supersample != 1 && plan.supersample != 2) {
    return Refuse(package, "asked for a supersample factor that is neither 1 nor 2.", error);
  }
  if (plan.supersample == 2 && plan.geometry == 0) {
    return Refuse(package, "asked to supersample a pass with no geometry, where it buys nothing.", error);
  }
  const std::uint64_t bytes = TransitionFramePlanBytes(plan, context.width, context.height);
  if (bytes > kTransitionPlanBudgetBytes) {
    return Refuse(package, "asked for " + std::to_string(bytes / 1048576) + " MiB, and the budget is 256 MiB.",
                  error);
  }
  return true;
}

bool ValidateTransitionPass(const project::TransitionPackage& package, const TransitionFramePlan& plan,
                            const TransitionPass& pass, std::string* error) {
  const auto surfaceCount = static_cast<std::int64_t>(plan.surfaces.size());
  if (pass.target != -1 && (pass.target < 0 || pass.target >= surfaceCount)) {
    return Refuse(package, "drew to a surface it never declared.", error);
  }
  if (pass.depth && !plan.depth) {
    return Refuse(package, "recorded a depth pass its own plan did not ask for depth for.", error);
  }
  if (pass.shadow && plan.shadowMapSize <= 0) {
    return Refuse(package, "recorded a shadow pass with no shadow map planned.", error);
  }
  if (pass.inputs.size() > kTransitionMaxPassInputs) {
    return Refuse(package, "bound more inputs to one pass than the limit of 4.", error);
  }
  for (const TransitionPassInput& input : pass.inputs) {
    if (input.fromFrame) {
      bool planned = false;
      for (const TransitionInputRequest& request : plan.inputs) planned = planned || request == input.frame;
      if (!planned) return Refuse(package, "sampled a frame its plan did not ask for.", error);
    } else {
      if (input.surface < 0 || input.surface >= surfaceCount) {
        return Refuse(package, "sampled a surface it never declared.", error);
      }
      if (input.surface == pass.target) return Refuse(package, "sampled the surface it is drawing to.", error);
    }
  }
  if (pass.geometry != 0 && pass.geometry != plan.geometry) {
    return Refuse(package, "drew geometry its plan did not build.", error);
  }
  if (pass.constantBytes > kTransitionConstantBytes) {
    return Refuse(package, "uploaded more constants than one pass may carry.", error);
  }
  if (pass.shader < 0) return Refuse(package, "named a shader by a negative index.", error);
  return true;
}

}  // namespace rmt::gfx
