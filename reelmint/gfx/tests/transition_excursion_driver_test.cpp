#include "reelmint/gfx/transition_excursion_driver.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <string_view>

#include "reelmint/gfx/smart_transition_program.h"
#include "reelmint/gfx/transition_recorder.h"
#include "reelmint/project/smart_transition_catalog.h"

namespace rmt::gfx {
namespace {

// The standard plan and one standard pass.
class StandardProgram final : public SmartTransitionProgram {
 public:
  std::string_view PackageId() const override { return "testStandard"; }
  void Plan(const TransitionPlanContext& context, TransitionFramePlan& plan) const override {
    StandardTransitionPlan(context, plan);
  }
  void Render(const TransitionRenderContext& context, TransitionRecorder& recorder) const override {
    recorder.Add(StandardTransitionPass(context, CommonTransitionConstants(context.context)));
  }
};

// Plans one pass and records none.
class SilentProgram final : public SmartTransitionProgram {
 public:
  std::string_view PackageId() const override { return "testSilent"; }
  void Plan(const TransitionPlanContext& context, TransitionFramePlan& plan) const override {
    StandardTransitionPlan(context, plan);
  }
  void Render(const TransitionRenderContext&, TransitionRecorder&) const override {}
};

// Also asks for the outgoing picture at the span's boundary.
class BoundaryProgram final : public SmartTransitionProgram {
 public:
  std::string_view PackageId() const override { return "testBoundary"; }
  void Plan(const TransitionPlanContext& context, TransitionFramePlan& plan) const override {
    StandardTransitionPlan(context, plan);
    plan.inputs.push_back({TransitionInputSide::kOutgoing, TransitionInputMoment::kBoundary, 0.0});
  }
  void Render(const TransitionRenderContext& context, TransitionRecorder& recorder) const override {
    recorder.Add(StandardTransitionPass(context, CommonTransitionConstants(context.context)));
  }
};

const StandardProgram kStandard;
const SilentProgram kSilent;
const BoundaryProgram kBoundary;

const SmartTransitionProgram* TestPrograms(std::string_view id) {
  for (const SmartTransitionProgram* program : {static_cast<const SmartTransitionProgram*>(&kStandard),
                                                static_cast<const SmartTransitionProgram*>(&kSilent),
                                                static_cast<const SmartTransitionProgram*>(&kBoundary)}) {
    if (program->PackageId() == id) return program;
  }
  return nullptr;
}

project::TransitionPackage Package(std::string id, std::uint32_t capabilities = 0) {
  project::TransitionPackage package;
  package.id = std::move(id);
  package.capabilities = capabilities;
  return package;
}

TransitionInputFrame Frame(TransitionInputRequest request) {
  TransitionInputFrame frame;
  frame.request = request;
  frame.width = 64;
  frame.height = 48;
  return frame;
}

TransitionRenderRequest Request(const project::TransitionPackage& package, int32_t width = 64,
                                int32_t height = 48) {
  TransitionRenderRequest request;
  request.package = &package;
  request.width = width;
  request.height = height;
  request.progress = 0.5;
  request.frames = {Frame(kOutgoingNow), Frame(kIncomingNow)};
  return request;
}

class TransitionExcursionDriverTest : public ::testing::Test {
 protected:
  void SetUp() override { driver_.SetProgramLookupForTesting(&TestPrograms); }

  TransitionExcursionDriver driver_;
  TransitionDispatch dispatch_;
  std::string error_;
};

TEST_F(TransitionExcursionDriverTest, RefusalsTakeNoSlotAndLeaveTheDispatchAlone) {
  const project::TransitionPackage standard = Package("testStandard");
  const project::TransitionPackage unknown = Package("noSuchProgram");
  const project::TransitionPackage silent = Package("testSilent");
  const project::TransitionPackage boundary = Package("testBoundary", 0x80);

  struct Case {
    const char* name;
    TransitionRenderRequest request;
    std::string expected;
  };
  TransitionRenderRequest noPackage = Request(standard);
  noPackage.package = nullptr;
  TransitionRenderRequest straight = Request(standard);
  straight.frames[1].premultiplied = false;
  // An extra frame nobody asked for must still be linear BT.709.
  TransitionRenderRequest extraGamma = Request(standard);
  extraGamma.frames.push_back(Frame({TransitionInputSide::kIncoming, TransitionInputMoment::kFraction, 0.25}));
  extraGamma.frames.back().transfer = CompositeTransfer::kSrgb;
  TransitionRenderRequest p3 = Request(standard);
  p3.frames[0].primaries = CompositePrimaries::kDisplayP3;

  const Case cases[] = {
      {"no package", noPackage, "A Smart Transition was rendered with no package."},
      {"no height", Request(standard, 1920, 0), "A Smart Transition was rendered at no size."},
      // The size is checked before the program is looked up.
      {"no width, unknown package", Request(unknown, 0, 48), "A Smart Transition was rendered at no size."},
      {"no program", Request(unknown), "This build has no program for the transition package noSuchProgram."},
      {"boundary not supplied", Request(boundary), "Package testBoundary planned a frame the caller did not supply."},
      {"straight alpha", straight,
       "A Smart Transition was handed a picture that is not premultiplied linear BT.709. The excursion does not "
       "convert its inputs."},
      {"extra frame in sRGB", extraGamma,
       "A Smart Transition was handed a picture that is not premultiplied linear BT.709. The excursion does not "
       "convert its inputs."},
      {"P3 primaries", p3,
       "A Smart Transition was handed a picture that is not premultiplied linear BT.709. The excursion does not "
       "convert its inputs."},
  };
  dispatch_.width = 7;
  for (const Case& c : cases) {
    error_.clear();
    EXPECT_FALSE(driver_.Prepare(c.request, &dispatch_, &error_)) << c.name;
    EXPECT_EQ(error_, c.expected) << c.name;
  }
  // The recorder's refusal comes through as it is.
  EXPECT_FALSE(driver_.Prepare(Request(silent), &dispatch_, &error_));
  EXPECT_TRUE(error_.ends_with(" planned 1 passes and recorded 0.")) << error_;
  EXPECT_TRUE(error_.starts_with("Package testSilent")) << error_;
  // The plan validator's refusal too: a boundary frame without extra input times.
  const project::TransitionPackage boundaryPlain = Package("testBoundary");
  TransitionRenderRequest withBoundary = Request(boundaryPlain);
  withBoundary.frames.push_back(Frame({TransitionInputSide::kOutgoing, TransitionInputMoment::kBoundary, 0.0}));
  EXPECT_FALSE(driver_.Prepare(withBoundary, &dispatch_, &error_));
  EXPECT_TRUE(error_.starts_with("Package testBoundary ")) << error_;

  EXPECT_EQ(dispatch_.width, 7);
  EXPECT_EQ(dispatch_.package, nullptr);
  EXPECT_EQ(driver_.pool().ResidentSlots(), 0u);
  // A null error pointer is allowed.
  EXPECT_FALSE(driver_.Prepare(Request(unknown), &dispatch_, nullptr));
}

TEST_F(TransitionExcursionDriverTest, FillsTheDispatchAndReservesASlot) {
  const project::TransitionPackage standard = Package("testStandard", 0x100);
  TransitionRenderRequest request = Request(standard, 1920, 1080);
  // An extra frame at another time that the plan did not ask for is fine.
  request.frames.push_back(Frame({TransitionInputSide::kIncoming, TransitionInputMoment::kFraction, 0.5}));
  ASSERT_TRUE(driver_.Prepare(request, &dispatch_, &error_)) << error_;
  EXPECT_EQ(dispatch_.package, &standard);
  EXPECT_EQ(dispatch_.width, 1920);
  EXPECT_EQ(dispatch_.height, 1080);
  EXPECT_EQ(dispatch_.capabilities, 0x100u);
  EXPECT_EQ(dispatch_.bytes, 33177600u);  // the plan's output and room for a second one
  ASSERT_EQ(dispatch_.plan.inputs.size(), 2u);
  ASSERT_EQ(dispatch_.passes.size(), 1u);
  EXPECT_EQ(dispatch_.passes[0].target, -1);
  EXPECT_TRUE(dispatch_.fresh);
  EXPECT_TRUE(dispatch_.evicted.empty());
  EXPECT_EQ(driver_.pool().ResidentSlots(), 1u);
  EXPECT_EQ(driver_.pool().ResidentBytes(), 33177600u);

  // The same package and size again is a hit on the same slot.
  const std::uint64_t slot = dispatch_.slot;
  ASSERT_TRUE(driver_.Prepare(request, &dispatch_, &error_)) << error_;
  EXPECT_EQ(dispatch_.slot, slot);
  EXPECT_FALSE(dispatch_.fresh);
}

TEST_F(TransitionExcursionDriverTest, PresenceFollowsTheNowFrames) {
  const project::TransitionPackage standard = Package("testStandard");
  // Only the outgoing picture, asked for as -0.0: it still counts as now.
  TransitionRenderRequest request = Request(standard);
  request.frames = {Frame({TransitionInputSide::kOutgoing, TransitionInputMoment::kNow, -0.0})};
  ASSERT_TRUE(driver_.Prepare(request, &dispatch_, &error_)) << error_;
  ASSERT_EQ(dispatch_.plan.inputs.size(), 1u);
  EXPECT_EQ(dispatch_.plan.inputs[0], kOutgoingNow);
  TransitionShaderConstants constants;
  std::memcpy(static_cast<void*>(&constants), dispatch_.passes[0].constants.data(), sizeof constants);
  EXPECT_EQ(constants.hasOutgoing, 1.0f);
  EXPECT_EQ(constants.hasIncoming, 0.0f);

  // No frames at all: neither side is present.
  request.frames.clear();
  ASSERT_TRUE(driver_.Prepare(request, &dispatch_, &error_)) << error_;
  EXPECT_TRUE(dispatch_.plan.inputs.empty());

  // The boundary frame on a package with extra input times, when supplied.
  const project::TransitionPackage boundary = Package("testBoundary", 0x80);
  request = Request(boundary);
  request.frames.push_back(Frame({TransitionInputSide::kOutgoing, TransitionInputMoment::kBoundary, 0.0}));
  ASSERT_TRUE(driver_.Prepare(request, &dispatch_, &error_)) << error_;
  EXPECT_EQ(dispatch_.plan.inputs.size(), 3u);
}

TEST(TransitionExcursionDriverRegistryTest, FindsRegisteredPrograms) {
  // Without a test lookup the registry serves the request.
  const project::TransitionPackage* package = project::FindSmartTransition("glassSlide");
  ASSERT_NE(package, nullptr);
  TransitionExcursionDriver driver;
  TransitionDispatch dispatch;
  std::string error;
  TransitionRenderRequest request = Request(*package);
  EXPECT_TRUE(driver.Prepare(request, &dispatch, &error)) << error;
}

}  // namespace
}  // namespace rmt::gfx
