#include "reelmint/gfx/smart_transition_program.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "reelmint/gfx/smart_transition_program_builtin.h"
#include "reelmint/gfx/transition_recorder.h"
#include "reelmint/project/smart_transition_catalog.h"
#include "reelmint/project/smart_transition_render.h"
#include "reelmint/project/transition.h"
#include "zo/core/easing.h"

namespace rmt::gfx {
namespace {

project::EffectParam NamedParam(const wchar_t* name, double defaultValue) {
  project::EffectParam param;
  param.name = name;
  param.defaultValue = defaultValue;
  param.value.constant = defaultValue;
  return param;
}

// Plans, validates and renders one frame of `program`; returns the pass.
TransitionPass RenderOne(const SmartTransitionProgram& program, const TransitionPlanContext& context) {
  TransitionFramePlan plan;
  program.Plan(context, plan);
  std::string error;
  EXPECT_TRUE(ValidateTransitionFramePlan(*context.package, plan, context, &error)) << error;
  TransitionRecorder recorder(*context.package, plan);
  program.Render({context, &plan}, recorder);
  EXPECT_TRUE(recorder.Complete()) << recorder.error();
  return recorder.passes().empty() ? TransitionPass{} : recorder.passes().front();
}

TransitionShaderConstants ConstantsOf(const TransitionPass& pass) {
  TransitionShaderConstants constants;
  std::memcpy(static_cast<void*>(&constants), pass.constants.data(), sizeof(constants));
  return constants;
}

TEST(SmartTransitionProgramTest, Lookups) {
  EXPECT_EQ(FindSmartTransitionProgram(""), nullptr);
  EXPECT_EQ(FindSmartTransitionProgram("noSuchPackage"), nullptr);
  EXPECT_EQ(FindSmartTransitionProgram("glassSlid"), nullptr);
  EXPECT_EQ(FindSmartTransitionProgram(std::string_view("glassSlide\0", 11)), nullptr);
  EXPECT_EQ(FindSmartTransitionProgram("builtinKinetic"), &kBuiltinKinetic);
  EXPECT_EQ(FindSmartTransitionProgram("builtinSpatial"), &kBuiltinSpatial);

  const SmartTransitionProgram* slide = FindSmartTransitionProgram("glassSlide");
  const SmartTransitionProgram* overlap = FindSmartTransitionProgram("glassDissolve");
  ASSERT_NE(slide, nullptr);
  ASSERT_NE(overlap, nullptr);
  EXPECT_NE(slide, overlap);
  EXPECT_EQ(slide->PackageId(), "glassSlide");
  EXPECT_EQ(static_cast<const EditorialProgram*>(slide)->style(), 0.0f);
  EXPECT_EQ(static_cast<const EditorialProgram*>(overlap)->style(), 1.0f);

  // The registry keeps catalogue order, holds only catalogue packages, and
  // never the built-in programs.
  const auto& registry = SmartTransitionPrograms();
  std::size_t lastIndex = 0;
  const auto& catalog = project::SmartTransitionCatalog();
  for (const SmartTransitionProgram* program : registry) {
    EXPECT_NE(program, &kBuiltinKinetic);
    EXPECT_NE(program, &kBuiltinSpatial);
    std::size_t index = 0;
    while (index < catalog.size() && catalog[index].id != program->PackageId()) ++index;
    ASSERT_LT(index, catalog.size()) << program->PackageId();
    EXPECT_GE(index, lastIndex);
    lastIndex = index;
  }
  EXPECT_EQ(registry.front()->PackageId(), "dissolve");
  EXPECT_EQ(registry.back()->PackageId(), "plasticBurn");
}

TEST(SmartTransitionProgramTest, ParamResolution) {
  project::TransitionPackage package;
  package.id = "p";
  package.params = {NamedParam(L"Intensity", 100), NamedParam(L"Soft", 20), NamedParam(L"", 9)};
  project::Transition transition;
  transition.params = {NamedParam(L"Soft", 55), NamedParam(L"Ghost", 7)};

  TransitionPlanContext context;
  context.package = &package;
  context.transition = &transition;
  context.values = {80.0f, 30.0f, 4.0f};
  EXPECT_EQ(Param(context, L"Soft"), 30.0);
  EXPECT_EQ(Param(context, L""), 4.0);
  EXPECT_EQ(Param(context, L"soft"), 0.0);   // names match exactly
  EXPECT_EQ(Param(context, L"Ghost"), 0.0);  // no fall-back once the values match

  for (const std::vector<float>& values : {std::vector<float>{}, std::vector<float>{1, 2}, std::vector<float>(4)}) {
    context.values = values;
    EXPECT_EQ(Param(context, L"Soft"), 55.0);
    EXPECT_EQ(Param(context, L"Ghost"), 7.0);
  }
  context.transition = nullptr;
  EXPECT_EQ(Param(context, L"Soft"), 0.0);
  context.package = nullptr;
  context.values = {80.0f, 30.0f, 4.0f};
  EXPECT_EQ(Param(context, L"Soft"), 0.0);
}

TEST(SmartTransitionProgramTest, EditorialPlanAndConstants) {
  const project::TransitionPackage* package = project::FindSmartTransition("raySweep");
  ASSERT_NE(package, nullptr);
  TransitionPlanContext context;
  context.package = package;
  for (std::size_t i = 0; i < package->params.size(); ++i) context.values.push_back(static_cast<float>(i + 1));
  context.progress = 1.25;
  context.seed = 0x12FFFFFFull;
  context.width = 1920;
  context.height = 1080;
  context.hasOutgoing = true;
  context.hasIncoming = true;
  auto valueOf = [&](const wchar_t* name) {
    for (std::size_t i = 0; i < package->params.size(); ++i) {
      if (package->params[i].name == name) return static_cast<float>(i + 1);
    }
    return 0.0f;
  };

  const TransitionPass pass = RenderOne(kRaySweep, context);
  EXPECT_EQ(pass.target, -1);
  EXPECT_EQ(pass.constantBytes, 64u);
  ASSERT_EQ(pass.inputs.size(), 2u);
  EXPECT_EQ(pass.inputs[0].frame, kOutgoingNow);
  EXPECT_EQ(pass.inputs[1].frame, kIncomingNow);
  const TransitionShaderConstants c = ConstantsOf(pass);
  EXPECT_EQ(c.progress, 1.25f);  // not clamped
  EXPECT_FLOAT_EQ(c.intensity, valueOf(L"Intensity") * 0.01f);
  EXPECT_FLOAT_EQ(c.aspect, 1920.0f / 1080.0f);
  EXPECT_EQ(c.seed, 1.0f);
  const std::array<float, 8> expected = {valueOf(L"Softness"),   valueOf(L"Texture"),    valueOf(L"Glow"),
                                         3.0f,                   valueOf(L"Embers"),     valueOf(L"Ray Spread"),
                                         valueOf(L"Ray Length"), valueOf(L"Ray Angle")};
  EXPECT_EQ(c.params, expected);
  EXPECT_NE(expected[5], 0.0f);  // the package does carry its own names
  EXPECT_EQ(c.hasOutgoing, 1.0f);
  EXPECT_EQ(c.hasIncoming, 1.0f);
  EXPECT_EQ(c.outputWidth, 1920.0f);
  EXPECT_EQ(c.outputHeight, 1080.0f);
  for (std::size_t i = 16; i < pass.constants.size(); ++i) ASSERT_EQ(pass.constants[i], 0.0f);

  // Only the incoming picture, and no height.
  context.hasOutgoing = false;
  context.height = 0;
  const TransitionPass incomingOnly = RenderOne(kRaySweep, context);
  ASSERT_EQ(incomingOnly.inputs.size(), 1u);
  EXPECT_EQ(incomingOnly.inputs[0].frame, kIncomingNow);
  EXPECT_EQ(ConstantsOf(incomingOnly).aspect, 1.0f);
  EXPECT_EQ(ConstantsOf(incomingOnly).outputHeight, 0.0f);
  EXPECT_EQ(ConstantsOf(incomingOnly).hasOutgoing, 0.0f);
}

TEST(SmartTransitionProgramTest, BuiltinPrograms) {
  const project::TransitionPackage* kinetic = project::FindRenderTransitionPackage("builtinKinetic");
  const project::TransitionPackage* spatial = project::FindRenderTransitionPackage("builtinSpatial");
  ASSERT_NE(kinetic, nullptr);
  ASSERT_NE(spatial, nullptr);

  TransitionPlanContext context;
  // The real render packages, so the names are the ones they carry.
  context.package = kinetic;
  context.progress = 0.3;
  context.width = 100;
  context.height = 100;
  context.hasOutgoing = true;
  context.hasIncoming = true;
  struct EaseRow {
    float easing;
    zo::KineticEase ease;
  };
  for (const EaseRow& row : {EaseRow{7.6f, zo::KineticEase::Overshoot}, EaseRow{-2.0f, zo::KineticEase::Linear},
                             EaseRow{2.4f, zo::KineticEase::EaseOut}, EaseRow{NAN, zo::KineticEase::Linear}}) {
    SCOPED_TRACE(row.easing);
    context.values = {50, 2, 40, 90, row.easing, 25};  // Intensity, Variant, Amount, Direction, Easing, Blur
    const TransitionShaderConstants c = ConstantsOf(RenderOne(kBuiltinKinetic, context));
    const std::array<float, 8> expected = {
        2.0f, 0.4f, static_cast<float>(90.0 * 0.0174532925199433), 0.25f,
        static_cast<float>(zo::ApplyKineticEase(0.3, row.ease)), 0, 0, 0};
    EXPECT_EQ(c.params, expected);
    EXPECT_FLOAT_EQ(c.intensity, 0.5f);
  }

  context.package = spatial;
  context.values = {0, 3, 10, 20, 30, 40, 50, 60};
  const TransitionShaderConstants c = ConstantsOf(RenderOne(kBuiltinSpatial, context));
  const std::array<float, 8> expected = {3.0f, 0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f, 0.0f};
  EXPECT_EQ(c.params, expected);
  EXPECT_EQ(c.intensity, 0.0f);
}

}  // namespace
}  // namespace rmt::gfx
