#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "reelmint/gfx/smart_transition_program.h"
#include "reelmint/gfx/smart_transition_program_table.h"
#include "reelmint/gfx/smart_transition_programs_cinematic.h"
#include "reelmint/gfx/smart_transition_programs_kinetic.h"
#include "reelmint/gfx/smart_transition_programs_legacy.h"
#include "reelmint/gfx/transition_recorder.h"
#include "reelmint/project/smart_transition_catalog.h"

namespace rmt::gfx {
namespace {

using Lanes = std::array<float, 8>;
using NamedValue = std::pair<const wchar_t*, float>;

enum class Family { kLegacy, kCinematic, kKinetic };

struct ProgramRow {
  const char* id;
  const SmartTransitionProgram* program;
  Family family = Family::kLegacy;
};

// Every package program class, in registry order.
const std::vector<ProgramRow>& ProgramRows() {
  static const std::vector<ProgramRow> rows = {
      {"dissolve", &kDissolve},
      {"wipe", &kWipe},
      {"shapeBand", &kShapeBand},
      {"chromaBloom", &kChromaBloom},
      {"melt", &kMelt},
      {"kaleidoscopeFold", &kKaleidoscopeFold},
      {"heatPass", &kHeatPass},
      {"colorBridge", &kColorBridge},
      {"lumaDissolve", &kLumaDissolve},
      {"channelChange", &kChannelChange},
      {"crtCollapse", &kCrtCollapse},
      {"uhfDialSpin", &kUhfDialSpin},
      {"verticalRoll", &kVerticalRoll},
      {"signalDropout", &kSignalDropout},
      {"degaussSwap", &kDegaussSwap},
      {"slideCarousel", &kSlideCarousel},
      {"lensRevolver", &kLensRevolver},
      {"gateFlare", &kGateFlare},
      {"imageCircle", &kImageCircle},
      {"filterSlide", &kFilterSlide},
      {"anamorphicPull", &kAnamorphicPull},
      {"catchCut", &kCatchCut, Family::kCinematic},
      {"dualCanvas", &kDualCanvas, Family::kCinematic},
      {"exposureSlam", &kExposureSlam, Family::kCinematic},
      {"panelSpread", &kPanelSpread, Family::kCinematic},
      {"freezeBeat", &kFreezeBeat, Family::kCinematic},
      {"corridorFold", &kCorridorFold, Family::kCinematic},
      {"thresholdShift", &kThresholdShift, Family::kCinematic},
      {"bureauStamp", &kBureauStamp, Family::kCinematic},
      {"stutterCut", &kStutterCut, Family::kCinematic},
      {"rewindBridge", &kRewindBridge, Family::kCinematic},
      {"facetFracture", &kFacetFracture, Family::kCinematic},
      {"lightBurn", &kLightBurn, Family::kCinematic},
      {"doublePlate", &kDoublePlate, Family::kCinematic},
      {"spiralGate", &kSpiralGate, Family::kCinematic},
      {"strandDraw", &kStrandDraw, Family::kCinematic},
      {"chapterSmash", &kChapterSmash, Family::kCinematic},
      {"safeCircle", &kSafeCircle, Family::kCinematic},
      {"fogFront", &kFogFront, Family::kCinematic},
      {"horrorFlash", &kHorrorFlash, Family::kCinematic},
      {"timefall", &kTimefall, Family::kCinematic},
      {"snapshotHold", &kSnapshotHold, Family::kCinematic},
      {"concreteIris", &kConcreteIris, Family::kCinematic},
      {"timeSkip", &kTimeSkip, Family::kCinematic},
      {"springPush", &kSpringPush, Family::kKinetic},
      {"glideSweep", &kGlideSweep, Family::kKinetic},
      {"scaleRelay", &kScaleRelay, Family::kKinetic},
      {"scaleRetreat", &kScaleRetreat, Family::kKinetic},
      {"elasticArc", &kElasticArc, Family::kKinetic},
      {"tiltDissolve", &kTiltDissolve, Family::kKinetic},
      {"stretchFlow", &kStretchFlow, Family::kKinetic},
      {"squeezeRelease", &kSqueezeRelease, Family::kKinetic},
      {"rippleDrift", &kRippleDrift, Family::kKinetic},
      {"lensDrift", &kLensDrift, Family::kKinetic},
      {"cornerLift", &kCornerLift, Family::kKinetic},
      {"ribbonFlow", &kRibbonFlow, Family::kKinetic},
      {"focusPull", &kFocusPull, Family::kKinetic},
      {"veilSweep", &kVeilSweep, Family::kKinetic},
      {"contourFlow", &kContourFlow, Family::kKinetic},
      {"frameBloom", &kFrameBloom, Family::kKinetic},
      {"prismSweep", &kPrismSweep, Family::kKinetic},
      {"sliceCascade", &kSliceCascade, Family::kKinetic},
  };
  return rows;
}

// Programs that plan pictures beyond the now picture of each side.
bool PlansExtraInputs(std::string_view id) {
  for (const char* extra :
       {"colorBridge", "catchCut", "freezeBeat", "horrorFlash", "snapshotHold", "rewindBridge", "timeSkip"}) {
    if (id == extra) return true;
  }
  return false;
}

const project::TransitionPackage& PackageOf(std::string_view id) {
  const project::TransitionPackage* package = project::FindSmartTransition(id);
  EXPECT_NE(package, nullptr) << id;
  static const project::TransitionPackage kMissing;
  return package != nullptr ? *package : kMissing;
}

enum class Unset { kDefault, kZero };

// A context with both pictures whose values are set by name; the others are
// the package's defaults or zero.
TransitionPlanContext ContextFor(const project::TransitionPackage& package,
                                 std::vector<NamedValue> values = {}, Unset unset = Unset::kDefault) {
  TransitionPlanContext context;
  context.package = &package;
  for (const project::EffectParam& param : package.params) {
    float value = unset == Unset::kDefault ? static_cast<float>(param.defaultValue) : 0.0f;
    for (const NamedValue& named : values) {
      if (param.name == named.first) value = named.second;
    }
    context.values.push_back(value);
  }
  for (const NamedValue& named : values) {
    bool known = false;
    for (const project::EffectParam& param : package.params) known = known || param.name == named.first;
    EXPECT_TRUE(known) << package.id << " has no parameter named as set";
  }
  context.progress = 0.3;
  context.seed = 0xABCDEF12ull;
  context.width = 1280;
  context.height = 720;
  context.hasOutgoing = true;
  context.hasIncoming = true;
  return context;
}

struct Frame {
  TransitionFramePlan plan;
  std::vector<TransitionPass> passes;
};

// Plans, validates, records and completes one frame.
Frame RenderFrame(const SmartTransitionProgram& program, const TransitionPlanContext& context) {
  Frame frame;
  program.Plan(context, frame.plan);
  std::string error;
  EXPECT_TRUE(ValidateTransitionFramePlan(*context.package, frame.plan, context, &error)) << error;
  TransitionRecorder recorder(*context.package, frame.plan);
  program.Render({context, &frame.plan}, recorder);
  EXPECT_TRUE(recorder.Complete()) << recorder.error();
  frame.passes = recorder.passes();
  return frame;
}

TransitionShaderConstants ConstantsOf(const TransitionPass& pass) {
  TransitionShaderConstants constants;
  std::memcpy(static_cast<void*>(&constants), pass.constants.data(), sizeof(constants));
  return constants;
}

Lanes LanesOf(const SmartTransitionProgram& program, const TransitionPlanContext& context) {
  const Frame frame = RenderFrame(program, context);
  return frame.passes.empty() ? Lanes{} : ConstantsOf(frame.passes.front()).params;
}

TEST(SmartTransitionProgramsTest, RegistryHoldsEveryProgramInCatalogueOrder) {
  const auto& catalog = project::SmartTransitionCatalog();
  const auto& registry = SmartTransitionPrograms();
  // Every catalogue package has its program, in catalogue order.
  ASSERT_EQ(registry.size(), catalog.size());
  for (std::size_t i = 0; i < registry.size(); ++i) EXPECT_EQ(registry[i]->PackageId(), catalog[i].id) << i;
  EXPECT_EQ(detail::SmartTransitionProgramTable().size(), 74u);

  // The package program classes come first in the catalogue, in table order.
  const auto& rows = ProgramRows();
  ASSERT_EQ(rows.size(), 62u);
  for (std::size_t i = 0; i < rows.size(); ++i) {
    SCOPED_TRACE(rows[i].id);
    EXPECT_EQ(rows[i].program->PackageId(), rows[i].id);
    EXPECT_EQ(FindSmartTransitionProgram(rows[i].id), rows[i].program);
    ASSERT_LT(i, registry.size());
    EXPECT_EQ(registry[i], rows[i].program);
  }
}

TEST(SmartTransitionProgramsTest, EveryProgramRecordsTheStandardPass) {
  for (const ProgramRow& row : ProgramRows()) {
    SCOPED_TRACE(row.id);
    const project::TransitionPackage& package = PackageOf(row.id);
    for (const auto& [hasOutgoing, hasIncoming] : {std::pair{true, true}, std::pair{false, true}}) {
      TransitionPlanContext context = ContextFor(package);
      context.hasOutgoing = hasOutgoing;
      context.hasIncoming = hasIncoming;
      const Frame frame = RenderFrame(*row.program, context);

      EXPECT_EQ(frame.plan.passCount, 1);
      EXPECT_TRUE(frame.plan.surfaces.empty());
      EXPECT_FALSE(frame.plan.depth || frame.plan.lightRig);
      EXPECT_EQ(frame.plan.shadowMapSize, 0);
      EXPECT_EQ(frame.plan.geometry, 0u);
      EXPECT_EQ(frame.plan.supersample, 1);
      std::vector<TransitionInputRequest> standard;
      if (hasOutgoing) standard.push_back(kOutgoingNow);
      standard.push_back(kIncomingNow);
      if (PlansExtraInputs(row.id)) {
        ASSERT_GE(frame.plan.inputs.size(), standard.size());
        EXPECT_TRUE(std::equal(standard.begin(), standard.end(), frame.plan.inputs.begin()));
      } else {
        EXPECT_EQ(frame.plan.inputs, standard);
      }

      ASSERT_EQ(frame.passes.size(), 1u);
      const TransitionPass& pass = frame.passes.front();
      EXPECT_EQ(pass.target, -1);
      EXPECT_FALSE(pass.depth || pass.shadow);
      EXPECT_EQ(pass.shader, 0);
      EXPECT_EQ(pass.geometry, 0u);
      EXPECT_EQ(pass.blend, kTransitionBlendReplace);
      ASSERT_EQ(pass.inputs.size(), frame.plan.inputs.size());
      for (std::size_t i = 0; i < pass.inputs.size(); ++i) {
        EXPECT_TRUE(pass.inputs[i].fromFrame);
        EXPECT_EQ(pass.inputs[i].frame, frame.plan.inputs[i]);
      }
      EXPECT_EQ(pass.constantBytes, 64u);
      for (std::size_t i = 16; i < pass.constants.size(); ++i) ASSERT_EQ(pass.constants[i], 0.0f) << i;

      const TransitionShaderConstants c = ConstantsOf(pass);
      if (row.family == Family::kKinetic) {
        const TransitionShaderConstants expected = KineticConstants(context);
        EXPECT_EQ(std::memcmp(&c, &expected, sizeof(c)), 0);
      }
      EXPECT_EQ(c.progress, 0.3f);
      EXPECT_FLOAT_EQ(c.intensity, static_cast<float>(package.params.front().defaultValue * 0.01));
      EXPECT_FLOAT_EQ(c.aspect, 1280.0f / 720.0f);
      EXPECT_EQ(c.seed, static_cast<float>(0xCDEF12 / 16777215.0));
      EXPECT_EQ(c.hasOutgoing, hasOutgoing ? 1.0f : 0.0f);
      EXPECT_EQ(c.hasIncoming, 1.0f);
      EXPECT_EQ(c.outputWidth, 1280.0f);
      EXPECT_EQ(c.outputHeight, 720.0f);
    }
  }
}

// One representative per conversion rule: as read, percent, radians (the
// float 0.017453292), per mille, the band's 0.002, the border colour choice
// and the package's handover.
TEST(SmartTransitionProgramsTest, LegacyLanesFollowTheirUnits) {
  constexpr float kRad = 0.017453292f;
  struct Row {
    const SmartTransitionProgram* program;
    std::vector<NamedValue> values;
    Lanes lanes;
  };
  const std::vector<Row> rows = {
      {&kDissolve,
       {{L"Curve", 2}, {L"Dip", 40}, {L"Dip Color", 1}, {L"Hold", 30}},
       {2.0f, 40.0f * 0.01f, 1.0f, 30.0f * 0.01f, 0, 0, 0, 0}},
      {&kWipe,
       {{L"Shape", 3}, {L"Angle", 90}, {L"Softness", 4}, {L"Border", 25}, {L"Border Color", 0}},
       {3.0f, 90.0f * kRad, 4.0f * 0.001f, 25.0f * 0.001f, 1.0f, 0, 0, 0}},
      {&kWipe, {{L"Border Color", 1}}, {0, 0, 0, 0, 0.0f, 0, 0, 0}},
      {&kWipe, {{L"Border Color", 0.49f}}, {0, 0, 0, 0, 1.0f, 0, 0, 0}},
      {&kWipe, {{L"Border Color", 0.5f}}, {0, 0, 0, 0, 0.0f, 0, 0, 0}},
      {&kShapeBand,
       {{L"Shape", 7},
        {L"Angle", -45},
        {L"Count", 12},
        {L"Band", 50},
        {L"Softness", 2},
        {L"Palette", 3},
        {L"Stagger", 70}},
       {7.0f, -45.0f * kRad, 12.0f, 50.0f * 0.002f, 2.0f * 0.001f, 3.0f, 70.0f * 0.01f, 0}},
      {&kChannelChange,
       {{L"Snow", 85},
        {L"Roll", 60},
        {L"Tear", 55},
        {L"Static Size", 3},
        {L"Scanlines", 55},
        {L"Curvature", 35},
        {L"Color Bleed", 33}},
       {85.0f * 0.01f, 60.0f * 0.01f, 55.0f * 0.01f, 0.45f, 3.0f, 55.0f * 0.01f, 35.0f * 0.01f,
        33.0f * 0.01f}},
      {&kGateFlare,
       {{L"Bloom", 10}, {L"Warmth", 20}, {L"Entry", 180}, {L"Weave", 30}, {L"Grain", 40}},
       {10.0f * 0.01f, 20.0f * 0.01f, 180.0f * kRad, 30.0f * 0.01f, 40.0f * 0.01f, 0, 0, 0}},
      {&kLensRevolver,
       {{L"Distortion", 12.5f}, {L"Chromatic Aberration", 7}, {L"Clicks", 4}},
       {12.5f * 0.01f, 7.0f * 0.01f, 4.0f, 0, 0, 0, 0, 0}},
      {&kImageCircle,
       {{L"Chromatic Aberration", 1}, {L"Distortion", 2}, {L"Falloff", 3}, {L"Smear", 4}, {L"Glare", 5}},
       {0.01f, 2.0f * 0.01f, 3.0f * 0.01f, 4.0f * 0.01f, 5.0f * 0.01f, 0, 0, 0}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.program->PackageId()));
    const TransitionPlanContext context =
        ContextFor(PackageOf(row.program->PackageId()), row.values, Unset::kZero);
    EXPECT_EQ(LanesOf(*row.program, context), row.lanes);
  }
  EXPECT_NEAR(LanesOf(kGateFlare, ContextFor(PackageOf("gateFlare"), {{L"Entry", 180}}))[2], 3.14159265,
              1e-6);
}

TEST(SmartTransitionProgramsTest, MissingParametersReadZero) {
  // No values and no transition: every parameter reads 0 and is scaled as
  // usual, so the Wipe border colour reads as its first choice.
  TransitionPlanContext context = ContextFor(PackageOf("wipe"));
  context.values.clear();
  EXPECT_EQ(LanesOf(kWipe, context), (Lanes{0, 0, 0, 0, 1.0f, 0, 0, 0}));

  // The handover comes from the package; without one it is one half.
  TransitionPlanContext noPackage = ContextFor(PackageOf("channelChange"));
  const TransitionFramePlan plan = [&] {
    TransitionFramePlan p;
    kChannelChange.Plan(noPackage, p);
    return p;
  }();
  noPackage.package = nullptr;
  TransitionRecorder recorder(PackageOf("channelChange"), plan);
  kChannelChange.Render({noPackage, &plan}, recorder);
  ASSERT_TRUE(recorder.Complete()) << recorder.error();
  EXPECT_EQ(ConstantsOf(recorder.passes().front()).params[3], 0.5f);
}

TEST(SmartTransitionProgramsTest, CinematicLanesAreUploadedAsRead) {
  struct Row {
    const SmartTransitionProgram* program;
    std::vector<NamedValue> values;
    Lanes lanes;
  };
  const std::vector<Row> rows = {
      {&kCatchCut, {{L"Tighten", 62.5f}, {L"Smear", -3}}, {62.5f, -3.0f, 0, 0, 0, 0, 0, 0}},
      {&kDoublePlate, {{L"Red Mix", 0.75f}}, {0.75f, 0, 0, 0, 0, 0, 0, 0}},
      {&kStutterCut, {{L"Fracture", 40}, {L"Steps", 6}}, {40.0f, 6.0f, 0, 0, 0, 0, 0, 0}},
      // The stepped plan clamps Steps; the upload does not.
      {&kTimeSkip, {{L"Steps", 20}}, {20.0f, 0, 0, 0, 0, 0, 0, 0}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.program->PackageId()));
    const TransitionPlanContext context =
        ContextFor(PackageOf(row.program->PackageId()), row.values, Unset::kZero);
    EXPECT_EQ(LanesOf(*row.program, context), row.lanes);
  }
}

TEST(SmartTransitionProgramsTest, ExtraInputPlans) {
  using enum TransitionInputSide;
  const auto fraction = [](TransitionInputSide side, double f) {
    return TransitionInputRequest{side, TransitionInputMoment::kFraction, f};
  };
  const auto boundary = [](TransitionInputSide side) {
    return TransitionInputRequest{side, TransitionInputMoment::kBoundary, 0.0};
  };
  struct Row {
    const SmartTransitionProgram* program;
    double progress;
    bool hasOutgoing;
    bool hasIncoming;
    std::vector<NamedValue> values;
    std::vector<TransitionInputRequest> extra;  // after the now pictures
  };
  const std::vector<Row> rows = {
      {&kColorBridge, 0.3, true, true, {}, {boundary(kOutgoing), boundary(kIncoming)}},
      {&kColorBridge, 0.3, false, true, {}, {boundary(kIncoming)}},
      {&kCatchCut, 0.05, true, true, {}, {fraction(kOutgoing, 0.0)}},
      {&kCatchCut, 0.5, true, true, {}, {fraction(kOutgoing, 0.5 - 0.08)}},
      {&kCatchCut, 0.5, false, true, {}, {}},
      {&kFreezeBeat, 0.7, true, true, {}, {fraction(kOutgoing, 0.0)}},
      {&kFreezeBeat, 0.7, false, true, {}, {}},
      {&kHorrorFlash, 0.2, true, false, {}, {fraction(kOutgoing, 0.0)}},
      {&kSnapshotHold, 0.9, true, true, {}, {fraction(kOutgoing, 0.0)}},
      {&kRewindBridge, 0.25, true, true, {}, {fraction(kOutgoing, 0.5), boundary(kIncoming)}},
      {&kRewindBridge, 0.6, true, true, {}, {fraction(kOutgoing, 0.0), boundary(kIncoming)}},
      {&kRewindBridge, 0.25, true, false, {}, {fraction(kOutgoing, 0.5)}},
      {&kTimeSkip, 0.5, true, true, {{L"Steps", 4}}, {fraction(kOutgoing, 0.5), fraction(kIncoming, 0.5)}},
      {&kTimeSkip,
       0.5,
       true,
       true,
       {{L"Steps", 20}},
       {fraction(kOutgoing, 6.0 / 12), fraction(kIncoming, 6.0 / 12)}},
      {&kTimeSkip,
       0.99,
       true,
       true,
       {{L"Steps", 1}},
       {fraction(kOutgoing, 2.0 / 3), fraction(kIncoming, 2.0 / 3)}},
      {&kTimeSkip, 0.99, false, true, {{L"Steps", 4}}, {fraction(kIncoming, 0.75)}},
      {&kTimeSkip, 1.7, true, false, {{L"Steps", 5}}, {fraction(kOutgoing, 1.0)}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::Message() << row.program->PackageId() << " at " << row.progress);
    TransitionPlanContext context = ContextFor(PackageOf(row.program->PackageId()), row.values);
    context.progress = row.progress;
    context.hasOutgoing = row.hasOutgoing;
    context.hasIncoming = row.hasIncoming;
    std::vector<TransitionInputRequest> expected;
    if (row.hasOutgoing) expected.push_back(kOutgoingNow);
    if (row.hasIncoming) expected.push_back(kIncomingNow);
    expected.insert(expected.end(), row.extra.begin(), row.extra.end());

    const Frame frame = RenderFrame(*row.program, context);  // validates against the package
    EXPECT_EQ(frame.plan.inputs, expected);
    EXPECT_EQ(frame.plan.passCount, 1);
    ASSERT_EQ(frame.passes.size(), 1u);
    ASSERT_EQ(frame.passes.front().inputs.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i)
      EXPECT_EQ(frame.passes.front().inputs[i].frame, expected[i]);
  }

  // The same plan from a package that does not declare extra input times is
  // refused by the plan validation.
  project::TransitionPackage undeclared = PackageOf("rewindBridge");
  undeclared.capabilities &= ~static_cast<std::uint32_t>(project::kTransitionExtraInputTimes);
  TransitionPlanContext context = ContextFor(undeclared);
  TransitionFramePlan plan;
  kRewindBridge.Plan(context, plan);
  std::string error;
  EXPECT_FALSE(ValidateTransitionFramePlan(undeclared, plan, context, &error));
  EXPECT_EQ(error,
            "Package rewindBridge asked for a frame at another time without declaring extra input times.");
}

TEST(SmartTransitionProgramsTest, NonFiniteProgressPlansSamplesInsideTheSpan) {
  // A NaN progress reads as the start of the span, so the plan stays valid.
  for (const SmartTransitionProgram* program : {static_cast<const SmartTransitionProgram*>(&kCatchCut),
                                                static_cast<const SmartTransitionProgram*>(&kRewindBridge),
                                                static_cast<const SmartTransitionProgram*>(&kTimeSkip)}) {
    SCOPED_TRACE(std::string(program->PackageId()));
    TransitionPlanContext context = ContextFor(PackageOf(program->PackageId()));
    context.progress = std::nan("");
    TransitionFramePlan plan;
    program->Plan(context, plan);
    std::string error;
    EXPECT_TRUE(ValidateTransitionFramePlan(*context.package, plan, context, &error)) << error;
  }
  // A NaN step count reads as the fewest steps.
  TransitionPlanContext context = ContextFor(PackageOf("timeSkip"), {{L"Steps", std::nanf("")}});
  context.progress = 0.5;
  TransitionFramePlan plan;
  kTimeSkip.Plan(context, plan);
  ASSERT_EQ(plan.inputs.size(), 4u);
  EXPECT_EQ(plan.inputs[2].fraction, 1.0 / 3);
}

TransitionPlanContext KineticContext(double progress, float amount, float elasticity, float softness) {
  TransitionPlanContext context = ContextFor(PackageOf("springPush"), {{L"Intensity", 150},
                                                                       {L"Direction", 90},
                                                                       {L"Amount", amount},
                                                                       {L"Elasticity", elasticity},
                                                                       {L"Softness", softness}});
  context.progress = progress;
  return context;
}

// Lanes 4..11: direction, amount, elasticity, softness, outgoing curve,
// incoming curve, blend, envelope.
TEST(SmartTransitionProgramsTest, KineticCurves) {
  struct Row {
    double progress;
    float elasticity;
    float softness;
    float outgoing, incoming, blend, envelope;
  };
  const Row rows[] = {
      {0.0, 0, 0, 0.0f, 1.0f, 0.0f, 0.0f},
      {0.5, 0, 0, 0.5f, 0.125f, 0.5f, 1.0f},
      {1.0, 0, 0, 1.0f, 0.0f, 1.0f, 0.0f},
      // Full elasticity undershoots the incoming curve; the ends stay exact.
      {0.0, 100, 100, 0.0f, 1.0f, 0.0f, 0.0f},
      {0.5, 100, 0, 0.5f, -0.0875f, 0.5f, 1.0f},
      {1.0, 100, 100, 1.0f, 0.0f, 1.0f, 0.0f},
      // Softness 1 widens the crossfade: w = 0.43, m = 0.53 / 0.86.
      {0.6, 0, 100, 0.648f, 0.064f, static_cast<float>(0.53 / 0.86 * 0.53 / 0.86 * (3 - 2 * 0.53 / 0.86)),
       0.9216f},
      // Progress beyond the span holds the curves at their ends.
      {-0.5, 50, 50, 0.0f, 1.0f, 0.0f, 0.0f},
      {1.5, 50, 50, 1.0f, 0.0f, 1.0f, 0.0f},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::Message() << "p " << row.progress << " k " << row.elasticity << " s "
                                    << row.softness);
    const TransitionShaderConstants c =
        KineticConstants(KineticContext(row.progress, 40, row.elasticity, row.softness));
    EXPECT_EQ(c.progress, static_cast<float>(row.progress));
    EXPECT_EQ(c.intensity, 150.0f * 0.01f);
    EXPECT_EQ(c.params[0], static_cast<float>(90 * 0.0174532925199433));
    EXPECT_EQ(c.params[1], 0.4f);
    EXPECT_EQ(c.params[2], row.elasticity * 0.01f);
    EXPECT_EQ(c.params[3], row.softness * 0.01f);
    EXPECT_FLOAT_EQ(c.params[4], row.outgoing);
    EXPECT_FLOAT_EQ(c.params[5], row.incoming);
    EXPECT_FLOAT_EQ(c.params[6], row.blend);
    EXPECT_FLOAT_EQ(c.params[7], row.envelope);
    if (row.progress <= 0.0 || row.progress >= 1.0) {
      // The ends are exact, not merely close.
      EXPECT_EQ(c.params[7], 0.0f);
      EXPECT_EQ(c.params[4], row.progress <= 0.0 ? 0.0f : 1.0f);
      EXPECT_EQ(c.params[5], row.progress <= 0.0 ? 1.0f : 0.0f);
    }
    EXPECT_EQ(c.hasOutgoing, 1.0f);
    EXPECT_EQ(c.outputHeight, 720.0f);
  }

  // With one picture the blend is the outgoing curve, the smoothstep of p.
  TransitionPlanContext incomingOnly = KineticContext(0.3, 40, 0, 100);
  incomingOnly.hasOutgoing = false;
  EXPECT_EQ(KineticConstants(incomingOnly).params[6], static_cast<float>(0.09 * 2.4));
  EXPECT_EQ(KineticConstants(incomingOnly).params[6], KineticConstants(incomingOnly).params[4]);
}

TEST(SmartTransitionProgramsTest, KineticClampsAndNonFiniteInputs) {
  const float kNaN = std::nanf("");
  const float kInf = INFINITY;
  // Amount is limited to 0..2, elasticity and softness to 0..1.
  TransitionShaderConstants c = KineticConstants(KineticContext(0.5, 350, -10, 250));
  EXPECT_EQ(c.params[1], 2.0f);
  EXPECT_EQ(c.params[2], 0.0f);
  EXPECT_EQ(c.params[3], 1.0f);

  // A NaN where a value is clamped reads as the low end; infinities clamp.
  c = KineticConstants(KineticContext(0.5, kNaN, kInf, -kInf));
  EXPECT_EQ(c.params[1], 0.0f);
  EXPECT_EQ(c.params[2], 1.0f);
  EXPECT_EQ(c.params[3], 0.0f);
  c = KineticConstants(KineticContext(0.5, kInf, kNaN, kNaN));
  EXPECT_EQ(c.params[1], 2.0f);
  EXPECT_EQ(c.params[2], 0.0f);
  EXPECT_EQ(c.params[3], 0.0f);

  // A progress that is not finite still gives finite curves: NaN and -inf
  // hold the start, +inf the end. The progress lane itself is passed on.
  struct Row {
    double progress;
    float outgoing, incoming;
  };
  for (const Row& row : {Row{std::nan(""), 0, 1}, Row{-INFINITY, 0, 1}, Row{INFINITY, 1, 0}}) {
    SCOPED_TRACE(row.progress);
    c = KineticConstants(KineticContext(row.progress, 40, 50, 50));
    for (int lane = 4; lane < 8; ++lane) EXPECT_TRUE(std::isfinite(c.params[lane])) << lane;
    EXPECT_EQ(c.params[4], row.outgoing);
    EXPECT_EQ(c.params[5], row.incoming);
    EXPECT_EQ(c.params[6], row.outgoing);
    EXPECT_EQ(c.params[7], 0.0f);
    EXPECT_EQ(std::isnan(c.progress), std::isnan(row.progress));
  }

  // Direction is not limited: it passes through as radians.
  TransitionPlanContext context = KineticContext(0.5, 40, 0, 0);
  context.values[1] = 720;
  EXPECT_EQ(KineticConstants(context).params[0], static_cast<float>(720 * 0.0174532925199433));
}

}  // namespace
}  // namespace rmt::gfx
