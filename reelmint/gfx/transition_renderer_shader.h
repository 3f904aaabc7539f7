#pragma once
// The Smart Transition renderer's shader programs on the software device.
//
// A Metal transition pass is a fullscreen triangle whose fragment shader
// writes every pixel of the target. Here the vertex stage is that triangle
// folded into the dispatch (each pixel's texture coordinate is its centre
// over the target size), and a pass is one dispatch of the "PSTransition"
// kernel over the target: for every pixel it calls the pass's fragment and
// stores the colour in the target's format, cleared first or blended over
// what the target holds.
//
// Bindings of "PSTransition": textures 0-9 the pass's pictures (the four
// input registers, then surfaces 0-5), texture 10 the target; buffer 0 the
// pass's 512-byte constant block, buffer 1 a TransitionPassState.
//
// Immutable; any thread.

#include <cstdint>
#include <memory>

#include "shaders/transitions/transition_fragment.h"

namespace zo::platform {
class SoftGpuShaderSource;
}

namespace rmt::gfx::detail {

inline constexpr std::uint32_t kTransitionTargetTextureSlot = 10;
inline constexpr std::uint32_t kTransitionConstantBufferSlot = 0;
inline constexpr std::uint32_t kTransitionPassStateBufferSlot = 1;

/// What a dispatch of "PSTransition" draws with, besides its pictures.
struct TransitionPassState {
  shaders::transitions::TransitionFragment fragment = nullptr;
  std::uint32_t blend = 0;  ///< 0 replace, 1 premultiplied over, 2 additive; other values replace
  std::uint32_t clear = 0;  ///< 1: the target starts transparent black (the pass's first draw to it)
};

/// The prelude alone (null fragment: only "VSTransition"), or the prelude
/// followed by a package's fragment (also "PSTransition").
std::shared_ptr<const zo::platform::SoftGpuShaderSource> TransitionShaderSource(
    shaders::transitions::TransitionFragment fragment);

/// The built-in default fragment: a crossfade of the present sides by the
/// progress, used only while the renderer's test fixture is enabled.
shaders::transitions::TransitionFragment TransitionFixtureFragment();

}  // namespace rmt::gfx::detail
