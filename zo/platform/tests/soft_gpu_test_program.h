#pragma once
// A tiny shader source for device tests: "fillVertex"/"fillFragment" fill the
// scissor rectangle with the colour in fragment buffer 0 (four floats), blended
// by the pipeline, one tile row per pool chunk.

#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#include "zo/platform/soft_gpu_render.h"
#include "zo/platform/soft_gpu_resources.h"
#include "zo/platform/soft_gpu_texels.h"
#include "zo/platform/worker_pool.h"

namespace zo::platform::testing {

class FillProgram final : public SoftGpuRenderProgram {
 public:
  bool Draw(const SoftGpuDrawCall& call, std::string* error) const override {
    const SoftGpuBufferBinding& constants = call.bindings->fragmentBuffers[0];
    if (constants.Size() < sizeof(float) * 4) {
      *error = "fill colour missing";
      return false;
    }
    SoftGpuColor color;
    std::memcpy(color.data(), constants.Data(), sizeof(float) * 4);
    const SoftGpuBlendState& blend = call.pipeline->Descriptor().blend;
    SoftGpuTexture& target = *call.target;
    const SoftGpuRegion box = call.scissor;
    call.pool->ForRange(box.height, 8, [&](unsigned begin, unsigned end) {
      for (unsigned row = begin; row < end; ++row) {
        for (uint32_t x = box.x; x < box.x + box.width; ++x) {
          const SoftGpuColor under = SoftGpuLoadTexel(target, x, box.y + row);
          SoftGpuStoreTexel(target, x, box.y + row, SoftGpuBlend(blend, color, under));
        }
      }
    });
    return true;
  }
};

class FillSource final : public SoftGpuShaderSource {
 public:
  explicit FillSource(bool refuseFastMath = false) : refuseFastMath_(refuseFastMath) {}
  bool Compile(bool fastMath, std::string* error) const override {
    if (fastMath && refuseFastMath_) {
      *error = "fast math is not allowed";
      return false;
    }
    return true;
  }
  bool HasFunction(std::string_view name) const override {
    return name == "fillVertex" || name == "fillFragment";
  }
  std::shared_ptr<const SoftGpuRenderProgram> LinkRenderProgram(const SoftGpuRenderPipelineDescriptor&, bool,
                                                                 std::string*) const override {
    return std::make_shared<FillProgram>();
  }

 private:
  bool refuseFastMath_;
};

}  // namespace zo::platform::testing
