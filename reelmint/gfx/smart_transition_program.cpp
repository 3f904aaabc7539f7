#include "reelmint/gfx/smart_transition_program.h"

#include <cstring>

#include "reelmint/gfx/smart_transition_program_builtin.h"
#include "reelmint/gfx/smart_transition_program_table.h"
#include "reelmint/project/smart_transition_catalog.h"
#include "reelmint/project/transition.h"

namespace rmt::gfx {
namespace {

std::vector<const SmartTransitionProgram*> BuildRegistry() {
  std::vector<const SmartTransitionProgram*> registry;
  const auto table = detail::SmartTransitionProgramTable();
  for (const project::TransitionPackage& package : project::SmartTransitionCatalog()) {
    for (const SmartTransitionProgram* program : table) {
      if (program->PackageId() == package.id) {
        registry.push_back(program);
        break;
      }
    }
  }
  return registry;
}

}  // namespace

const std::vector<const SmartTransitionProgram*>& SmartTransitionPrograms() {
  // A function-local static: built once even when threads race, freed at exit.
  static const std::vector<const SmartTransitionProgram*> registry = BuildRegistry();
  return registry;
}

const SmartTransitionProgram* FindSmartTransitionProgram(std::string_view packageId) {
  if (packageId.empty()) return nullptr;
  if (packageId == kBuiltinKinetic.PackageId()) return &kBuiltinKinetic;
  if (packageId == kBuiltinSpatial.PackageId()) return &kBuiltinSpatial;
  for (const SmartTransitionProgram* program : SmartTransitionPrograms()) {
    if (program->PackageId() == packageId) return program;
  }
  return nullptr;
}

double Param(const TransitionPlanContext& context, std::wstring_view name) {
  const project::TransitionPackage* package = context.package;
  if (package != nullptr && !context.values.empty() && context.values.size() == package->params.size()) {
    for (std::size_t i = 0; i < package->params.size(); ++i) {
      if (package->params[i].name == name) return static_cast<double>(context.values[i]);
    }
    return 0.0;
  }
  if (context.transition != nullptr) return context.transition->Evaluate(name, context.time);
  return 0.0;
}

void StandardTransitionPlan(const TransitionPlanContext& context, TransitionFramePlan& plan) {
  plan.passCount = 1;
  if (context.hasOutgoing) plan.inputs.push_back(kOutgoingNow);
  if (context.hasIncoming) plan.inputs.push_back(kIncomingNow);
}

TransitionShaderConstants CommonTransitionConstants(const TransitionPlanContext& context) {
  TransitionShaderConstants constants;
  constants.progress = static_cast<float>(context.progress);
  constants.intensity = static_cast<float>(Param(context, L"Intensity") * 0.01);
  constants.aspect =
      context.height < 1 ? 1.0f : static_cast<float>(static_cast<double>(context.width) / context.height);
  constants.seed = static_cast<float>(static_cast<double>(context.seed & 0xFFFFFFu) / 16777215.0);
  constants.hasOutgoing = context.hasOutgoing ? 1.0f : 0.0f;
  constants.hasIncoming = context.hasIncoming ? 1.0f : 0.0f;
  constants.outputWidth = static_cast<float>(context.width);
  constants.outputHeight = static_cast<float>(context.height);
  return constants;
}

TransitionPass StandardTransitionPass(const TransitionRenderContext& context,
                                      const TransitionShaderConstants& constants) {
  TransitionPass pass;
  pass.target = -1;
  if (context.plan != nullptr) {
    pass.inputs.reserve(context.plan->inputs.size());
    for (const TransitionInputRequest& request : context.plan->inputs) {
      pass.inputs.push_back(TransitionPassInput{true, request, 0});
    }
  }
  static_assert(sizeof(TransitionShaderConstants) <= sizeof(pass.constants));
  std::memcpy(pass.constants.data(), &constants, sizeof(constants));
  pass.constantBytes = sizeof(constants);
  return pass;
}

}  // namespace rmt::gfx
