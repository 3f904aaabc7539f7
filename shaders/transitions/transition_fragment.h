#pragma once
// The fragment programs of Smart Transition packages on the software device.
// A fragment shades one pixel of a fullscreen pass: it reads the 64-byte
// transition constants and the bound pictures and returns a premultiplied
// linear RGBA colour. The transition renderer runs a pass's fragment over
// every pixel of its target and stores the result in the target's format.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "shaders/compositor/blend_kernels.h"
#include "shaders/compositor/kernel_library.h"

namespace shaders::transitions {

using compositor::Float2;
using compositor::Float4;
using compositor::KernelTexture;

/// The fragment's view of the transition constant block; byte for byte the
/// host's 64-byte constants (params0 holds parameters 0..3, params1 4..7).
struct TransitionConstants {
  float progress = 0.0f;
  float intensity = 0.0f;
  float aspect = 0.0f;
  float seed = 0.0f;
  Float4 params0;
  Float4 params1;
  float hasOutgoing = 0.0f;
  float hasIncoming = 0.0f;
  float outputWidth = 0.0f;
  float outputHeight = 0.0f;
};
static_assert(sizeof(TransitionConstants) == 64);
static_assert(offsetof(TransitionConstants, params0) == 16);
static_assert(offsetof(TransitionConstants, params1) == 32);
static_assert(offsetof(TransitionConstants, hasOutgoing) == 48);
static_assert(offsetof(TransitionConstants, outputHeight) == 60);

/// Texture slots of a pass: the four input registers, then the plan surfaces.
inline constexpr std::size_t kTransitionOutgoingSlot = 0;
inline constexpr std::size_t kTransitionIncomingSlot = 1;
inline constexpr std::size_t kTransitionOutgoingBoundarySlot = 2;
inline constexpr std::size_t kTransitionIncomingBoundarySlot = 3;
inline constexpr std::size_t kTransitionFirstSurfaceSlot = 4;
inline constexpr std::size_t kTransitionTextureSlots = 10;

/// Everything one fragment invocation may read. Empty slots read as absent.
/// `constantBytes` is the pass's whole constant block (up to 512 bytes); its
/// first 64 bytes are `constants`.
struct TransitionContext {
  TransitionConstants constants;
  KernelTexture textures[kTransitionTextureSlots] = {};
  const std::byte* constantBytes = nullptr;
  std::size_t constantSize = 0;
};

/// One fragment: the colour at the pixel whose centre is `position` (pixels of
/// the target, so x + 0.5, y + 0.5) and whose texture coordinate is `uv`
/// (position over the target size, (0, 0) top left).
using TransitionFragment = Float4 (*)(const TransitionContext& context, Float2 position, Float2 uv);

/// One row of the package table: the package id and its pass-0 fragment
/// (null while the package has none in this build).
struct TransitionFragmentRow {
  std::string_view packageId;
  TransitionFragment fragment = nullptr;
};

/// The package table: every package id with a fragment source, in table order.
std::span<const TransitionFragmentRow> TransitionFragmentTable();

/// The pass-0 fragment of `packageId` (exact match, first row), or null.
TransitionFragment FindTransitionFragment(std::string_view packageId);

namespace detail {
// Each family's lookup answers the ids it draws and null for every other id.
TransitionFragment FindBasicPackageFragment(std::string_view packageId);
TransitionFragment FindAnalogPackageFragment(std::string_view packageId);
TransitionFragment FindCinematicPackageFragment(std::string_view packageId);
}  // namespace detail

}  // namespace shaders::transitions
