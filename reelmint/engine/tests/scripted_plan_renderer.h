#pragma once
// A render step the queue tests drive: it records every call, can hold a
// render until the test opens a gate (or until the request is superseded),
// and answers with whatever the test's script returns.

#include <algorithm>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "reelmint/engine/program_plan_renderer.h"
#include "reelmint/gfx/video_compositor.h"

namespace rmt::engine::testing {

// A shareable token standing for a configured device; never dereferenced.
inline std::shared_ptr<zo::ui::GraphicsDevice> FakeDevice() {
  auto owner = std::make_shared<int>(0);
  return std::shared_ptr<zo::ui::GraphicsDevice>(owner,
                                                 reinterpret_cast<zo::ui::GraphicsDevice*>(owner.get()));
}

inline media::VideoFrame TestFrame(int32_t width, int32_t height) {
  media::VideoFrame frame;
  frame.width = width;
  frame.height = height;
  frame.storage = 1;
  return frame;
}

struct RenderCall {
  uint64_t id = 0;
  long long time = 0;
  bool allowProvisionalComposite = false;
  bool followUpPass = false;
  long long jumpTicks = 0;
  uint64_t serial = 0;
  bool traceTimes = false;  // the render step was asked for its trace measurements
};

// State shared between the test and the renderer living on the worker.
struct RenderScript {
  std::mutex mutex;
  std::condition_variable changed;
  std::vector<RenderCall> calls;
  std::vector<std::shared_ptr<zo::ui::GraphicsDevice>> configuredDevices;
  int holdCall = -1;                 // index of the call to hold at the gate; -1: none
  bool holdUntilSuperseded = false;  // the held call also ends when superseded
  bool gateOpen = false;
  bool readbackWorks = true;
  bool exposeDecoders = false;                     // the renderer keeps a primary decoder map
  std::vector<std::vector<uint64_t>> primaryKeys;  // the map's keys at each render, sorted
  std::thread::id destroyedOn;
  bool destroyed = false;
  // Answers call `index`; default: a 16 x 8 frame.
  std::function<RenderedPlan(const ProgramFramePlan&, WorkerRenderEnvironment&, size_t index)> answer;

  // Blocks until `count` render calls have started.
  void WaitForCalls(size_t count) {
    std::unique_lock lock(mutex);
    changed.wait(lock, [&] { return calls.size() >= count; });
  }
  void OpenGate() {
    std::lock_guard lock(mutex);
    gateOpen = true;
    changed.notify_all();
  }
  void WaitDestroyed() {
    std::unique_lock lock(mutex);
    changed.wait(lock, [&] { return destroyed; });
  }
};

class ScriptedPlanRenderer final : public ProgramPlanRenderer {
 public:
  explicit ScriptedPlanRenderer(std::shared_ptr<RenderScript> script) : script_(std::move(script)) {}
  ~ScriptedPlanRenderer() override {
    std::lock_guard lock(script_->mutex);
    script_->destroyed = true;
    script_->destroyedOn = std::this_thread::get_id();
    script_->changed.notify_all();
  }

  void ConfigureDevice(const std::shared_ptr<zo::ui::GraphicsDevice>& device) override {
    std::lock_guard lock(script_->mutex);
    script_->configuredDevices.push_back(device);
  }

  RenderedPlan RenderPlan(const ProgramFramePlan& plan, bool, bool, WorkerRenderEnvironment& env) override {
    size_t index = 0;
    {
      std::unique_lock lock(script_->mutex);
      index = script_->calls.size();
      script_->calls.push_back({env.request->id, plan.time, env.allowProvisionalComposite,
                                env.request->followUpPass, env.request->jumpTicks, env.serial,
                                env.traceTimes != nullptr});
      std::vector<uint64_t> keys;
      for (const auto& entry : decoders_) keys.push_back(entry.first);
      std::sort(keys.begin(), keys.end());
      script_->primaryKeys.push_back(std::move(keys));
      script_->changed.notify_all();
      if (static_cast<int>(index) == script_->holdCall) {
        // A real render checks its cancel test between layers; so does this
        // one, a millisecond apart, while it waits for the gate.
        while (!script_->gateOpen && !(script_->holdUntilSuperseded && env.isSuperseded())) {
          script_->changed.wait_for(lock, std::chrono::milliseconds(1));
        }
        if (!script_->gateOpen) {
          RenderedPlan abandoned;
          abandoned.superseded = true;
          return abandoned;
        }
      }
    }
    if (script_->answer) return script_->answer(plan, env, index);
    RenderedPlan result;
    result.frame = TestFrame(16, 8);
    return result;
  }

  bool ReadBgra8(const std::shared_ptr<zo::ui::GraphicsDevice>&, const media::VideoFrame& frame,
                 std::vector<uint8_t>& pixels) override {
    std::lock_guard lock(script_->mutex);
    if (!script_->readbackWorks) return false;
    pixels.assign(static_cast<size_t>(frame.width) * static_cast<size_t>(frame.height) * 4, 0x7f);
    return true;
  }

  void RetireUnused(uint64_t, ProgramFrameQueue::Counters&) override {}
  gfx::VideoCompositor* FrameCompositor() override { return &compositor_; }
  LayerDecoderMap* PrimaryDecoders() override {
    std::lock_guard lock(script_->mutex);
    return script_->exposeDecoders ? &decoders_ : nullptr;
  }

 private:
  std::shared_ptr<RenderScript> script_;
  gfx::VideoCompositor compositor_;  // never configured; handed to speed probes
  LayerDecoderMap decoders_;
};

}  // namespace rmt::engine::testing
