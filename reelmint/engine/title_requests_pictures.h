#pragma once
// The frame worker's title pictures: title clips (and slates) turned into
// requests and drawn by the worker's own title rasteriser. One thread at a
// time, the worker's.

#include <memory>
#include <optional>
#include <string>

#include "reelmint/engine/plan_renderer.h"
#include "reelmint/gfx/title_rasterizer.h"

namespace rmt::engine {

class TitleRequestPictures final : public TitlePictureSource {
 public:
  /// The device titles are uploaded to.
  void Configure(std::shared_ptr<zo::ui::GraphicsDevice> device) { rasterizer_.Configure(std::move(device)); }
  /// Copied from the queue's reference-graphics option.
  void SetReferenceGraphics(bool on) { rasterizer_.referenceGraphics = on; }

  uint64_t HashTitle(const project::TitleText& title, int32_t width, int32_t height, long long time, long long length,
                     const project::CaptionSpokenState* spoken) override;
  std::optional<gfx::CompositeSurface> RasterizeTitle(const project::TitleText& title, int32_t width, int32_t height,
                                                      long long time, long long length,
                                                      const project::CaptionSpokenState* spoken) override;
  std::string LastError() const override { return rasterizer_.LastError(); }

 private:
  gfx::TitleRasterizer rasterizer_;
};

}  // namespace rmt::engine
