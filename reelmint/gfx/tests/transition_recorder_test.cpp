#include "reelmint/gfx/transition_recorder.h"

#include <gtest/gtest.h>

#include <string>

#include "reelmint/project/smart_transition_catalog.h"

namespace rmt::gfx {
namespace {

project::TransitionPackage Package() {
  project::TransitionPackage package;
  package.id = "rec";
  return package;
}

TransitionPass ToSurface(std::int32_t target) {
  TransitionPass pass;
  pass.target = target;
  return pass;
}

TEST(TransitionRecorderTest, CompletesOnOutputAfterPlannedPasses) {
  const project::TransitionPackage package = Package();
  TransitionFramePlan plan;
  plan.passCount = 2;
  plan.surfaces = {{0, 4, 4, 0}};
  plan.inputs = {kOutgoingNow};
  TransitionRecorder recorder(package, plan);
  TransitionPass first = ToSurface(0);
  first.inputs = {{true, kOutgoingNow, 0}};
  TransitionPass second = ToSurface(-1);
  second.inputs = {{false, {}, 0}};
  second.constants[127] = 5.0f;
  second.constantBytes = 512;
  EXPECT_TRUE(recorder.Add(std::move(first)));
  EXPECT_TRUE(recorder.Add(std::move(second)));
  EXPECT_TRUE(recorder.Complete());
  EXPECT_TRUE(recorder.error().empty());
  ASSERT_EQ(recorder.passes().size(), 2u);
  EXPECT_EQ(recorder.passes()[1].constants[127], 5.0f);
}

TEST(TransitionRecorderTest, Refusals) {
  const project::TransitionPackage package = Package();
  TransitionFramePlan two;
  two.passCount = 2;
  two.surfaces = {{0, 4, 4, 0}};
  TransitionFramePlan one;

  {  // The last pass draws to a surface.
    TransitionRecorder recorder(package, two);
    EXPECT_TRUE(recorder.Add(ToSurface(-1)));
    EXPECT_TRUE(recorder.Add(ToSurface(0)));
    EXPECT_FALSE(recorder.Complete());
    EXPECT_EQ(recorder.error(), "Package rec finished on an intermediate surface rather than on its output.");
  }
  {  // Nothing recorded; "passes" stays plural.
    TransitionRecorder recorder(package, one);
    EXPECT_FALSE(recorder.Complete());
    EXPECT_EQ(recorder.error(), "Package rec planned 1 passes and recorded 0.");
  }
  {  // A plan of no passes (never validated) reports the counts rather than
     // looking at a last pass that does not exist.
    TransitionFramePlan none;
    none.passCount = 0;
    TransitionRecorder recorder(package, none);
    EXPECT_FALSE(recorder.Add(ToSurface(-1)));
    EXPECT_EQ(recorder.error(), "Package rec recorded more passes than it planned.");
    TransitionRecorder untouched(package, none);
    EXPECT_FALSE(untouched.Complete());
    EXPECT_EQ(untouched.error(), "Package rec planned 0 passes and recorded 0.");
  }
  {  // One pass beyond the plan; the first refusal stays.
    TransitionRecorder recorder(package, one);
    EXPECT_TRUE(recorder.Add(ToSurface(-1)));
    EXPECT_FALSE(recorder.Add(ToSurface(-1)));
    EXPECT_EQ(recorder.error(), "Package rec recorded more passes than it planned.");
    EXPECT_FALSE(recorder.Add(ToSurface(-1)));
    EXPECT_FALSE(recorder.Complete());
    EXPECT_EQ(recorder.error(), "Package rec recorded more passes than it planned.");
    EXPECT_EQ(recorder.passes().size(), 1u);
  }
  {  // A refused pass, then a valid one: the recorder stays refused.
    TransitionRecorder recorder(package, two);
    EXPECT_FALSE(recorder.Add(ToSurface(3)));
    EXPECT_FALSE(recorder.Add(ToSurface(0)));
    EXPECT_FALSE(recorder.Add(ToSurface(-1)));
    EXPECT_TRUE(recorder.passes().empty());
    EXPECT_FALSE(recorder.Complete());
    EXPECT_EQ(recorder.error(), "Package rec drew to a surface it never declared.");
  }
}

}  // namespace
}  // namespace rmt::gfx
