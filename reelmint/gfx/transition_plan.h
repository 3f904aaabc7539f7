#pragma once
// The value types that cross a Smart Transition frame's steps: the context a
// program plans from, its frame plan, the passes it records, the render
// request the frame engine hands over, and the byte estimates and validators
// that hold a package's plan and passes to its declared capabilities and the
// fixed limits. Everything here is a plain value; all functions are pure.

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "reelmint/gfx/composite_request.h"
#include "reelmint/gfx/transition_input_request.h"

namespace rmt::project {
struct TransitionPackage;
struct Transition;
}  // namespace rmt::project

namespace rmt::gfx {

/// Fixed limits that hold for every package.
inline constexpr std::int32_t kTransitionMaxPasses = 8;
inline constexpr std::size_t kTransitionMaxSurfaces = 6;
inline constexpr std::size_t kTransitionMaxInputRequests = 4;
inline constexpr std::size_t kTransitionMaxPassInputs = 4;
inline constexpr std::size_t kTransitionConstantBytes = 512;
inline constexpr std::uint64_t kTransitionPlanBudgetBytes = 268435456;  // 256 MiB

/// Pixel formats of an intermediate surface. Other values count as 8 bytes a pixel.
enum TransitionSurfaceFormat : std::uint32_t {
  kTransitionSurfaceRgba16Float = 0,
  kTransitionSurfaceRgba8 = 1,
  kTransitionSurfaceR8 = 2,
};

/// One intermediate surface a plan asks for; `id` equals its index in the plan.
struct TransitionSurfaceRequest {
  std::int32_t id = 0;
  std::int32_t width = 0;
  std::int32_t height = 0;
  std::uint32_t format = kTransitionSurfaceRgba16Float;
};
static_assert(sizeof(TransitionSurfaceRequest) == 16);

/// What a program asks for, for one frame.
struct TransitionFramePlan {
  std::vector<TransitionSurfaceRequest> surfaces;  ///< at most 6
  std::vector<TransitionInputRequest> inputs;      ///< at most 4, one per input register
  bool depth = false;                              ///< a depth buffer at the output size
  bool lightRig = false;
  std::int32_t shadowMapSize = 0;  ///< edge of a square shadow map; 0 or less: none
  std::uint32_t geometry = 0;      ///< 0: fullscreen passes only
  std::array<std::uint32_t, 3> reserved{};  ///< kept zero; nothing reads them
  std::int32_t passCount = 1;      ///< 1..8
  std::int32_t supersample = 1;    ///< 1 or 2
};

/// One input bound to a pass: an input picture or one of the plan's surfaces.
struct TransitionPassInput {
  bool fromFrame = false;
  TransitionInputRequest frame;  ///< read when fromFrame
  std::int32_t surface = 0;      ///< read when !fromFrame
};

/// Blend of a pass into its target.
enum TransitionPassBlend : std::uint32_t {
  kTransitionBlendReplace = 0,
  kTransitionBlendOver = 1,
  kTransitionBlendAdditive = 2,
};

/// One recorded draw.
struct TransitionPass {
  std::int32_t target = -1;  ///< -1: the output; else the plan surface of that id
  bool depth = false;
  bool shadow = false;
  std::vector<TransitionPassInput> inputs;  ///< at most 4
  std::int32_t shader = 0;                  ///< index of the package's fragment program
  std::uint32_t geometry = 0;               ///< 0: the fullscreen triangle
  std::uint32_t blend = kTransitionBlendReplace;
  std::array<float, kTransitionConstantBytes / sizeof(float)> constants{};
  std::uint64_t constantBytes = 0;  ///< bytes of `constants` filled; at most 512
};

/// The first 64 bytes of every pass's constant block; byte-exact with the
/// shader prelude.
struct TransitionShaderConstants {
  float progress = 0.0f;
  float intensity = 0.0f;
  float aspect = 0.0f;
  float seed = 0.0f;
  std::array<float, 8> params{};  ///< params0 then params1
  float hasOutgoing = 0.0f;
  float hasIncoming = 0.0f;
  float outputWidth = 0.0f;
  float outputHeight = 0.0f;
};
static_assert(sizeof(TransitionShaderConstants) == 64);

/// What a program may read while planning and rendering.
struct TransitionPlanContext {
  const project::TransitionPackage* package = nullptr;
  std::vector<float> values;  ///< one per package parameter, in its order; may be empty
  const project::Transition* transition = nullptr;
  std::int64_t time = 0;  ///< ticks at which the transition's curves are read
  double progress = 0.0;
  std::uint64_t seed = 0;
  std::int32_t width = 0;
  std::int32_t height = 0;
  bool hasOutgoing = false;
  bool hasIncoming = false;
  std::uint32_t engineFlag = 0;  ///< set by the frame engine; unread here
};

/// What a program's Render reads.
struct TransitionRenderContext {
  TransitionPlanContext context;
  const TransitionFramePlan* plan = nullptr;
};

/// One decoded input picture. The texture is not owned; `keeper` keeps it alive.
struct TransitionInputFrame {
  TransitionInputRequest request;
  void* texture = nullptr;
  std::shared_ptr<void> keeper;
  std::int32_t width = 0;
  std::int32_t height = 0;
  CompositeTransfer transfer = CompositeTransfer::kLinear;
  CompositePrimaries primaries = CompositePrimaries::kBt709;
  bool premultiplied = true;
};
static_assert(sizeof(TransitionInputFrame) == 64);

/// One Smart Transition frame to render, as the frame engine fills it.
struct TransitionRenderRequest {
  const project::TransitionPackage* package = nullptr;
  std::vector<float> values;
  const project::Transition* transition = nullptr;
  std::int64_t time = 0;
  double progress = 0.0;
  std::uint64_t seed = 0;
  std::int32_t width = 0;
  std::int32_t height = 0;
  std::vector<TransitionInputFrame> frames;
  std::uint32_t engineFlag = 0;  ///< set by the frame engine; unread here
};

/// width x height x bytes per pixel of the format; 0 when either side is below 1.
std::uint64_t TransitionSurfaceBytes(const TransitionSurfaceRequest& surface);
/// Surfaces, plus depth (scaled by the supersample factor) and the RGBA16F
/// output at width x height when both are at least 1, plus the shadow map.
std::uint64_t TransitionFramePlanBytes(const TransitionFramePlan& plan, std::int32_t width, std::int32_t height);

/// True when `plan` keeps to the package's capabilities and the fixed limits.
/// On refusal writes one sentence ("Package <id> ...") into *error when given.
bool ValidateTransitionFramePlan(const project::TransitionPackage& package, const TransitionFramePlan& plan,
                                 const TransitionPlanContext& context, std::string* error);
/// True when `pass` keeps to its plan. Refusals as above.
bool ValidateTransitionPass(const project::TransitionPackage& package, const TransitionFramePlan& plan,
                            const TransitionPass& pass, std::string* error);

}  // namespace rmt::gfx
