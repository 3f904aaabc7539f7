#include "reelmint/gfx/transition_excursion_driver.h"

#include <algorithm>
#include <utility>

#include "reelmint/gfx/smart_transition_program.h"
#include "reelmint/gfx/transition_recorder.h"
#include "reelmint/project/smart_transition_catalog.h"

namespace rmt::gfx {
namespace {

bool Fail(std::string* error, std::string sentence) {
  if (error != nullptr) *error = std::move(sentence);
  return false;
}

bool Supplies(const TransitionRenderRequest& request, const TransitionInputRequest& wanted) {
  return std::any_of(request.frames.begin(), request.frames.end(),
                     [&](const TransitionInputFrame& frame) { return frame.request == wanted; });
}

}  // namespace

void TransitionExcursionDriver::SetProgramLookupForTesting(ProgramLookup lookup) { lookup_ = lookup; }

bool TransitionExcursionDriver::Prepare(const TransitionRenderRequest& request, TransitionDispatch* dispatch,
                                        std::string* error) {
  if (request.package == nullptr) return Fail(error, "A Smart Transition was rendered with no package.");
  if (request.width < 1 || request.height < 1) return Fail(error, "A Smart Transition was rendered at no size.");
  const project::TransitionPackage& package = *request.package;
  const SmartTransitionProgram* program =
      lookup_ != nullptr ? lookup_(package.id) : FindSmartTransitionProgram(package.id);
  if (program == nullptr) {
    return Fail(error, "This build has no program for the transition package " + package.id + ".");
  }

  TransitionPlanContext context;
  context.package = request.package;
  context.values = request.values;
  context.transition = request.transition;
  context.time = request.time;
  context.progress = request.progress;
  context.seed = request.seed;
  context.width = request.width;
  context.height = request.height;
  context.hasOutgoing = Supplies(request, kOutgoingNow);
  context.hasIncoming = Supplies(request, kIncomingNow);

  TransitionFramePlan plan;
  program->Plan(context, plan);
  if (!ValidateTransitionFramePlan(package, plan, context, error)) return false;
  for (const TransitionInputRequest& input : plan.inputs) {
    if (!Supplies(request, input)) {
      return Fail(error, "Package " + package.id + " planned a frame the caller did not supply.");
    }
  }
  for (const TransitionInputFrame& frame : request.frames) {
    if (!frame.premultiplied || frame.transfer != CompositeTransfer::kLinear ||
        frame.primaries != CompositePrimaries::kBt709) {
      return Fail(error,
                  "A Smart Transition was handed a picture that is not premultiplied linear BT.709. The excursion "
                  "does not convert its inputs.");
    }
  }

  TransitionRecorder recorder(package, plan);
  TransitionRenderContext renderContext{context, &plan};
  program->Render(renderContext, recorder);
  if (!recorder.Complete()) {
    if (error != nullptr) *error = recorder.error();
    return false;
  }

  TransitionDispatch result;
  result.package = request.package;
  result.passes = recorder.passes();
  result.width = request.width;
  result.height = request.height;
  result.capabilities = package.capabilities;
  // Room for a second RGBA16F output beside the one the plan estimate counts.
  result.bytes = TransitionFramePlanBytes(plan, request.width, request.height) +
                 static_cast<std::uint64_t>(request.width) * static_cast<std::uint64_t>(request.height) * 8u;
  result.plan = std::move(plan);
  TransitionPoolGrant grant =
      pool_.Acquire(package.id, request.width, request.height, result.capabilities, result.bytes);
  result.slot = grant.slot;
  result.fresh = grant.fresh;
  result.evicted = std::move(grant.evicted);
  *dispatch = std::move(result);
  return true;
}

}  // namespace rmt::gfx
