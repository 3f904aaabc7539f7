#include "reelmint/engine/program_plan_renderer.h"

namespace rmt::engine {

namespace {

// Stands in until program frames can be composited in this build: every
// render reports that it is not available, never a picture.
class UnavailablePlanRenderer final : public ProgramPlanRenderer {
 public:
  void ConfigureDevice(const std::shared_ptr<zo::ui::GraphicsDevice>&) override {}

  RenderedPlan RenderPlan(const ProgramFramePlan&, bool, bool, WorkerRenderEnvironment& environment) override {
    RenderedPlan result;
    if (environment.isSuperseded && environment.isSuperseded()) {
      result.superseded = true;
      return result;
    }
    result.error = kProgramRenderingUnavailable;
    return result;
  }

  bool ReadBgra8(const std::shared_ptr<zo::ui::GraphicsDevice>&, const media::VideoFrame&,
                 std::vector<uint8_t>&) override {
    return false;
  }

  void RetireUnused(uint64_t, ProgramFrameQueue::Counters&) override {}

  gfx::VideoCompositor* FrameCompositor() override { return nullptr; }
};

}  // namespace

std::unique_ptr<ProgramPlanRenderer> MakeDefaultProgramPlanRenderer() {
  return std::make_unique<UnavailablePlanRenderer>();
}

}  // namespace rmt::engine
