#include "reelmint/engine/title_requests_pictures.h"

#include "reelmint/engine/title_requests.h"

namespace rmt::engine {

uint64_t TitleRequestPictures::HashTitle(const project::TitleText& title, int32_t width, int32_t height,
                                         long long time, long long length,
                                         const project::CaptionSpokenState* spoken) {
  return engine::HashTitle(title, width, height, time, length, spoken);
}

std::optional<gfx::CompositeSurface> TitleRequestPictures::RasterizeTitle(const project::TitleText& title,
                                                                          int32_t width, int32_t height,
                                                                          long long time, long long length,
                                                                          const project::CaptionSpokenState* spoken) {
  std::optional<gfx::TitleSurface> surface =
      rasterizer_.Rasterize(BuildTitleRequest(title, width, height, time, length, spoken));
  if (!surface) return std::nullopt;
  gfx::CompositeSurface out;
  out.texture = surface->texture;
  out.owner = std::move(surface->lifetime);
  out.width = surface->width;
  out.height = surface->height;
  return out;
}

}  // namespace rmt::engine
