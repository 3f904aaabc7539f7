#include "reelmint/gfx/transition_plan.h"

#include <gtest/gtest.h>

#include <cstdint>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "reelmint/project/smart_transition_catalog.h"

namespace rmt::gfx {
namespace {

constexpr std::uint32_t kAllCaps = 0x1 | 0x2 | 0x4 | 0x8 | 0x80;

project::TransitionPackage Package(std::uint32_t caps) {
  project::TransitionPackage package;
  package.id = "testPkg";
  package.capabilities = caps;
  return package;
}

TransitionPlanContext Context(std::int32_t width = 1920, std::int32_t height = 1080) {
  TransitionPlanContext context;
  context.width = width;
  context.height = height;
  return context;
}

TransitionInputRequest Request(TransitionInputSide side, TransitionInputMoment moment, double fraction = 0.0) {
  return {side, moment, fraction};
}

constexpr auto kOut = TransitionInputSide::kOutgoing;
constexpr auto kIn = TransitionInputSide::kIncoming;
constexpr auto kNow = TransitionInputMoment::kNow;
constexpr auto kBoundary = TransitionInputMoment::kBoundary;
constexpr auto kFraction = TransitionInputMoment::kFraction;

TEST(TransitionPlanTest, FreshValuesStartAsDocumented) {
  const TransitionFramePlan plan;
  EXPECT_EQ(plan.passCount, 1);
  EXPECT_EQ(plan.supersample, 1);
  EXPECT_TRUE(plan.surfaces.empty() && plan.inputs.empty());
  const TransitionPass pass;
  EXPECT_EQ(pass.target, -1);
  EXPECT_EQ(pass.constants.size() * sizeof(float), 512u);
  EXPECT_EQ(offsetof(TransitionShaderConstants, params), 16u);
  EXPECT_EQ(offsetof(TransitionShaderConstants, hasOutgoing), 48u);
  EXPECT_EQ(offsetof(TransitionShaderConstants, outputHeight), 60u);
  EXPECT_EQ(TransitionInputRegister(kOutgoingNow), 0u);
  EXPECT_EQ(TransitionInputRegister(kIncomingNow), 1u);
  EXPECT_EQ(TransitionInputRegister(Request(kOut, kFraction, 0.5)), 2u);
  EXPECT_EQ(TransitionInputRegister(Request(kIn, kBoundary)), 3u);
}

TEST(TransitionPlanTest, ByteEstimates) {
  EXPECT_EQ(TransitionSurfaceBytes({0, 0, 100, 0}), 0u);
  EXPECT_EQ(TransitionSurfaceBytes({0, 10, 10, 0}), 800u);
  EXPECT_EQ(TransitionSurfaceBytes({0, 10, 10, 1}), 400u);
  EXPECT_EQ(TransitionSurfaceBytes({0, 10, 10, 2}), 100u);
  EXPECT_EQ(TransitionSurfaceBytes({0, 10, 10, 9}), 800u);
  EXPECT_EQ(TransitionSurfaceBytes({0, 65535, 65535, 0}), 65535ull * 65535ull * 8ull);  // no 32-bit overflow

  TransitionFramePlan plan;
  plan.depth = true;
  plan.supersample = 2;
  plan.shadowMapSize = 10;
  plan.surfaces.push_back({0, 4, 4, 2});
  // Surface 16 + depth 10*10*2*2*4 + output 10*10*8 + shadow 10*10*4.
  EXPECT_EQ(TransitionFramePlanBytes(plan, 10, 10), 16u + 1600u + 800u + 400u);
  // A zero output size counts neither depth nor output, but still the shadow map.
  EXPECT_EQ(TransitionFramePlanBytes(plan, 0, 10), 16u + 400u);
  plan.shadowMapSize = -5;
  EXPECT_EQ(TransitionFramePlanBytes(plan, 10, -1), 16u);

  // Sizes that would wrap 64 bits saturate instead of coming back small:
  // two 2^30 x 2^30 RGBA16F surfaces are 2^63 bytes each.
  TransitionFramePlan huge;
  huge.surfaces = {{0, 1 << 30, 1 << 30, 0}, {1, 1 << 30, 1 << 30, 0}};
  EXPECT_EQ(TransitionFramePlanBytes(huge, 1, 1), UINT64_MAX);
  huge.surfaces.clear();
  huge.shadowMapSize = INT32_MAX;
  huge.depth = true;
  huge.supersample = INT32_MAX;
  EXPECT_EQ(TransitionFramePlanBytes(huge, INT32_MAX, INT32_MAX), UINT64_MAX);
}

// One row per refusal: a change to an acceptable plan, the package's
// capability bits, and the ending expected after "Package testPkg ".
struct PlanRow {
  const char* name;
  std::uint32_t caps;
  std::function<void(TransitionFramePlan&, TransitionPlanContext&)> change;
  const char* ending;  // null: accepted
};

TEST(TransitionPlanTest, ValidatePlanSentences) {
  const std::vector<PlanRow> rows = {
      {"zero passes", kAllCaps, [](auto& p, auto&) { p.passCount = 0; }, "planned 0 passes, and the limit is 8."},
      {"eight passes", kAllCaps, [](auto& p, auto&) { p.passCount = 8; }, nullptr},
      {"nine passes", kAllCaps, [](auto& p, auto&) { p.passCount = 9; }, "planned 9 passes, and the limit is 8."},
      {"negative passes", kAllCaps, [](auto& p, auto&) { p.passCount = -3; },
       "planned -3 passes, and the limit is 8."},
      {"six surfaces", kAllCaps,
       [](auto& p, auto&) {
         for (int i = 0; i < 6; ++i) p.surfaces.push_back({i, 8, 8, 0});
       },
       nullptr},
      {"seven surfaces", kAllCaps,
       [](auto& p, auto&) {
         for (int i = 0; i < 7; ++i) p.surfaces.push_back({i, 8, 8, 0});
       },
       "asked for more surfaces than the limit of 6."},
      {"surface gap", kAllCaps, [](auto& p, auto&) { p.surfaces = {{0, 8, 8, 0}, {2, 8, 8, 0}}; },
       "declared surfaces out of order; ids are dense from zero."},
      {"surface without size", kAllCaps, [](auto& p, auto&) { p.surfaces = {{0, 8, 0, 0}}; },
       "declared a surface with no size."},
      {"depth undeclared", 0, [](auto& p, auto&) { p.depth = true; }, "asked for depth without declaring it."},
      {"light rig undeclared", 0, [](auto& p, auto&) { p.lightRig = true; },
       "asked for the light rig without declaring it."},
      {"shadow undeclared", 0x1, [](auto& p, auto&) { p.shadowMapSize = 64; },
       "asked for a shadow map without declaring it."},
      {"shadow without depth", 0x4, [](auto& p, auto&) { p.shadowMapSize = 64; },
       "asked for a shadow map without depth, which leaves it nothing to test against."},
      {"shadow with depth", 0x5,
       [](auto& p, auto&) {
         p.shadowMapSize = 64;
         p.depth = true;
       },
       nullptr},
      {"geometry undeclared", 0, [](auto& p, auto&) { p.geometry = 3; }, "asked for geometry without declaring it."},
      {"five inputs", kAllCaps,
       [](auto& p, auto&) {
         p.inputs = {kOutgoingNow, kIncomingNow, Request(kOut, kBoundary), Request(kIn, kBoundary), kOutgoingNow};
       },
       "asked for more than four input frames."},
      {"unknown side", kAllCaps,
       [](auto& p, auto&) { p.inputs = {Request(static_cast<TransitionInputSide>(2), kNow)}; },
       "asked for an unknown input frame."},
      {"unknown moment", 0, [](auto& p, auto&) { p.inputs = {Request(kOut, static_cast<TransitionInputMoment>(3))}; },
       "asked for an unknown input frame."},
      {"boundary undeclared", 0, [](auto& p, auto&) { p.inputs = {Request(kOut, kBoundary)}; },
       "asked for a frame at another time without declaring extra input times."},
      {"bad fraction undeclared", 0, [](auto& p, auto&) { p.inputs = {Request(kIn, kFraction, 7.0)}; },
       "asked for a frame at another time without declaring extra input times."},
      {"fraction 0", 0x80, [](auto& p, auto&) { p.inputs = {Request(kIn, kFraction, 0.0)}; }, nullptr},
      {"fraction 1", 0x80, [](auto& p, auto&) { p.inputs = {Request(kIn, kFraction, 1.0)}; }, nullptr},
      {"fraction above 1", 0x80, [](auto& p, auto&) { p.inputs = {Request(kIn, kFraction, 1.0000001)}; },
       "asked for a sample outside its span."},
      {"fraction below 0", 0x80, [](auto& p, auto&) { p.inputs = {Request(kIn, kFraction, -0.0001)}; },
       "asked for a sample outside its span."},
      {"fraction NaN", 0x80,
       [](auto& p, auto&) { p.inputs = {Request(kIn, kFraction, std::numeric_limits<double>::quiet_NaN())}; },
       "asked for a sample outside its span."},
      {"boundary ignores fraction", 0x80, [](auto& p, auto&) { p.inputs = {Request(kIn, kBoundary, 9.0)}; },
       nullptr},
      {"now and boundary of one side", 0x80,
       [](auto& p, auto&) { p.inputs = {kOutgoingNow, Request(kOut, kBoundary)}; }, nullptr},
      {"boundary and fraction of one side", 0x80,
       [](auto& p, auto&) { p.inputs = {Request(kOut, kBoundary), Request(kIn, kNow), Request(kOut, kFraction, 0.5)}; },
       "asked for two frames in one input register."},
      {"two now of one side", 0, [](auto& p, auto&) { p.inputs = {kIncomingNow, kIncomingNow}; },
       "asked for two frames in one input register."},
      {"supersample 3", kAllCaps, [](auto& p, auto&) { p.supersample = 3; },
       "asked for a supersample factor that is neither 1 nor 2."},
      {"supersample 0", kAllCaps, [](auto& p, auto&) { p.supersample = 0; },
       "asked for a supersample factor that is neither 1 nor 2."},
      {"supersample without geometry", kAllCaps, [](auto& p, auto&) { p.supersample = 2; },
       "asked to supersample a pass with no geometry, where it buys nothing."},
      {"supersample with geometry", 0x8,
       [](auto& p, auto&) {
         p.supersample = 2;
         p.geometry = 1;
       },
       nullptr},
      {"8K output alone", 0,
       [](auto&, auto& c) {
         c.width = 7680;
         c.height = 4320;
       },
       nullptr},
      {"8K output plus one R8 surface", 0,
       [](auto& p, auto& c) {
         c.width = 7680;
         c.height = 4320;
         p.surfaces = {{0, 2048, 1473, 2}};
       },
       "asked for 256 MiB, and the budget is 256 MiB."},
      {"far over budget", 0,
       [](auto& p, auto&) { p.surfaces = {{0, 16384, 16384, 0}}; },
       "asked for 2063 MiB, and the budget is 256 MiB."},
      {"sizes that wrap 64 bits", 0,
       [](auto& p, auto&) { p.surfaces = {{0, 1 << 30, 1 << 30, 0}, {1, 1 << 30, 1 << 30, 0}}; },
       "asked for 17592186044415 MiB, and the budget is 256 MiB."},
      // Two faults: the earlier check decides the sentence.
      {"passes before surfaces", kAllCaps,
       [](auto& p, auto&) {
         p.passCount = 9;
         p.surfaces = {{1, 8, 8, 0}};
       },
       "planned 9 passes, and the limit is 8."},
      {"order before size", kAllCaps, [](auto& p, auto&) { p.surfaces = {{0, 0, 0, 0}, {5, 8, 8, 0}}; },
       "declared a surface with no size."},
      {"depth before geometry", 0,
       [](auto& p, auto&) {
         p.geometry = 2;
         p.depth = true;
       },
       "asked for depth without declaring it."},
      {"inputs before supersample", 0,
       [](auto& p, auto&) {
         p.supersample = 5;
         p.inputs = {Request(kIn, kBoundary)};
       },
       "asked for a frame at another time without declaring extra input times."},
      {"register before budget", 0x80,
       [](auto& p, auto&) {
         p.surfaces = {{0, 16384, 16384, 0}};
         p.inputs = {kOutgoingNow, kOutgoingNow};
       },
       "asked for two frames in one input register."},
  };
  for (const PlanRow& row : rows) {
    SCOPED_TRACE(row.name);
    const project::TransitionPackage package = Package(row.caps);
    TransitionFramePlan plan;
    TransitionPlanContext context = Context();
    row.change(plan, context);
    const TransitionFramePlan before = plan;
    std::string error = "stale";
    const bool ok = ValidateTransitionFramePlan(package, plan, context, &error);
    if (row.ending == nullptr) {
      EXPECT_TRUE(ok) << error;
      EXPECT_EQ(error, "stale");  // written only on refusal
    } else {
      EXPECT_FALSE(ok);
      EXPECT_EQ(error, std::string("Package testPkg ") + row.ending);
      EXPECT_FALSE(ValidateTransitionFramePlan(package, plan, context, nullptr));
    }
    EXPECT_EQ(plan.passCount, before.passCount);
    EXPECT_EQ(plan.surfaces.size(), before.surfaces.size());
  }
}

struct PassRow {
  const char* name;
  std::function<void(TransitionPass&)> change;
  const char* ending;  // null: accepted
};

TEST(TransitionPlanTest, ValidatePassSentences) {
  // The plan: two surfaces, depth, a shadow map, geometry 4, both now inputs.
  const project::TransitionPackage package = Package(kAllCaps);
  TransitionFramePlan plan;
  plan.surfaces = {{0, 8, 8, 0}, {1, 8, 8, 1}};
  plan.inputs = {kOutgoingNow, kIncomingNow};
  plan.depth = true;
  plan.shadowMapSize = 32;
  plan.geometry = 4;
  plan.passCount = 3;
  TransitionFramePlan bare;  // nothing declared

  auto frame = [](TransitionInputRequest request) { return TransitionPassInput{true, request, 0}; };
  auto surface = [](std::int32_t id) { return TransitionPassInput{false, {}, id}; };

  const std::vector<PassRow> rows = {
      {"output pass", [](auto&) {}, nullptr},
      {"full pass",
       [&](auto& p) {
         p.target = 1;
         p.depth = true;
         p.shadow = true;
         p.inputs = {frame(kIncomingNow), surface(0)};
         p.geometry = 4;
         p.constantBytes = 512;
       },
       nullptr},
      {"target beyond surfaces", [](auto& p) { p.target = 2; }, "drew to a surface it never declared."},
      {"target -2", [](auto& p) { p.target = -2; }, "drew to a surface it never declared."},
      {"five inputs",
       [&](auto& p) { p.inputs = {surface(0), surface(1), surface(0), surface(1), surface(0)}; },
       "bound more inputs to one pass than the limit of 4."},
      {"unplanned frame", [&](auto& p) { p.inputs = {frame({kOut, kBoundary, 0.0})}; },
       "sampled a frame its plan did not ask for."},
      {"undeclared surface", [&](auto& p) { p.inputs = {surface(2)}; }, "sampled a surface it never declared."},
      // Surface -1 on a pass to the output: undeclared, not its own target.
      {"surface -1 to output", [&](auto& p) { p.inputs = {surface(-1)}; }, "sampled a surface it never declared."},
      {"samples own target",
       [&](auto& p) {
         p.target = 1;
         p.inputs = {surface(0), surface(1)};
       },
       "sampled the surface it is drawing to."},
      {"other geometry", [](auto& p) { p.geometry = 5; }, "drew geometry its plan did not build."},
      {"too many constants", [](auto& p) { p.constantBytes = 513; },
       "uploaded more constants than one pass may carry."},
      {"negative shader", [](auto& p) { p.shader = -1; }, "named a shader by a negative index."},
      // Two faults: the earlier check decides.
      {"target before constants",
       [](auto& p) {
         p.constantBytes = 9999;
         p.target = 7;
       },
       "drew to a surface it never declared."},
      {"inputs before geometry",
       [&](auto& p) {
         p.geometry = 9;
         p.inputs = {surface(5)};
       },
       "sampled a surface it never declared."},
  };
  for (const PassRow& row : rows) {
    SCOPED_TRACE(row.name);
    TransitionPass pass;
    row.change(pass);
    std::string error = "stale";
    const bool ok = ValidateTransitionPass(package, plan, pass, &error);
    if (row.ending == nullptr) {
      EXPECT_TRUE(ok) << error;
      EXPECT_EQ(error, "stale");
    } else {
      EXPECT_FALSE(ok);
      EXPECT_EQ(error, std::string("Package testPkg ") + row.ending);
    }
  }

  // Against a plan that asked for nothing.
  const std::vector<PassRow> bareRows = {
      {"depth pass", [](auto& p) { p.depth = true; }, "recorded a depth pass its own plan did not ask for depth for."},
      {"shadow pass", [](auto& p) { p.shadow = true; }, "recorded a shadow pass with no shadow map planned."},
      {"any frame", [&](auto& p) { p.inputs = {frame(kOutgoingNow)}; }, "sampled a frame its plan did not ask for."},
      {"NaN fraction never matches",
       [&](auto& p) { p.inputs = {frame({kOut, kFraction, std::numeric_limits<double>::quiet_NaN()})}; },
       "sampled a frame its plan did not ask for."},
  };
  bare.inputs = {{kOut, kFraction, std::numeric_limits<double>::quiet_NaN()}};
  for (const PassRow& row : bareRows) {
    SCOPED_TRACE(row.name);
    TransitionPass pass;
    row.change(pass);
    std::string error;
    EXPECT_FALSE(ValidateTransitionPass(package, bare, pass, &error));
    EXPECT_EQ(error, std::string("Package testPkg ") + row.ending);
  }
}

}  // namespace
}  // namespace rmt::gfx
