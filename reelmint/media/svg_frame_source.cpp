#include "reelmint/media/svg_frame_source.h"

#include "reelmint/media/svg_animation.h"
#include "reelmint/media/svg_raster.h"
#include "reelmint/media/svg_video_frame.h"
#include "reelmint/project/media_item.h"

namespace rmt::media {
namespace {

class SvgAnimationSource final : public VectorFrameSource {
 public:
  std::optional<VideoFrame> DecodeNext(const rmt::project::MediaItem& item, int64_t* position) override {
    return animation_.DecodeNext(item, position);
  }
  std::string LastError() const override { return animation_.LastError(); }

  SvgAnimation& Animation() { return animation_; }

 private:
  SvgAnimation animation_;
};

}  // namespace

std::unique_ptr<VectorFrameSource> OpenSvgAnimationSource(const rmt::project::MediaItem& item,
                                                          const std::filesystem::path& path, std::string* error) {
  auto source = std::make_unique<SvgAnimationSource>();
  if (!source->Animation().Open(path, item.width, item.height)) {
    if (error != nullptr) *error = source->Animation().LastError();
    return nullptr;
  }
  return source;
}

std::optional<VideoFrame> OpenSvgStillFrame(const rmt::project::MediaItem& item, const std::filesystem::path& path,
                                            std::string* error) {
  const SvgRaster raster = RasterizeSvgFile(path, item.width, item.height);
  if (!raster.Usable()) {
    if (error != nullptr) *error = raster.error;
    return std::nullopt;
  }
  return MakeSvgVideoFrame(raster, item);
}

}  // namespace rmt::media
