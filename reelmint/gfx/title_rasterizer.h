#pragma once
// The one object through which a title request becomes a texture the size of
// the output frame, and through which titles are measured.
//
// Titles are drawn by the reference path: laid out by the title layout
// engine, drawn on the CPU (plates, shadow, outline, fill, per-unit
// animation) and uploaded into a texture of the shared graphics device.
// `referenceGraphics` and RMT_TITLE_REFERENCE choose that path explicitly;
// this build has no other, so both settings draw the same.
//
// A rasteriser is used by one thread at a time; the textures it hands out may
// be released on any thread.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "reelmint/gfx/title_request.h"
#include "reelmint/gfx/title_texture_pool.h"

namespace zo::ui {
class GraphicsDevice;
}

namespace rmt::gfx {

class TitleRasterizer {
 public:
  TitleRasterizer();
  ~TitleRasterizer();
  TitleRasterizer(const TitleRasterizer&) = delete;
  TitleRasterizer& operator=(const TitleRasterizer&) = delete;

  /// Keeps the device; another device than the one held empties the texture
  /// pool first (each pooled texture counts as a drop).
  void Configure(std::shared_ptr<zo::ui::GraphicsDevice> device);

  /// The drawn title, or none with LastError saying why.
  std::optional<TitleSurface> Rasterize(const TitleRenderRequest& request);

  /// Lays the request out and measures it, with one entry per range. Needs
  /// no device.
  std::optional<TitleLayoutMetrics> Measure(const TitleRenderRequest& request,
                                            const std::vector<TitleTextRange>& ranges);

  /// The sentence of the last failure; cleared by each Rasterize and Measure.
  const std::string& LastError() const;

  /// The texture pool's counters.
  TitlePoolCounters Diagnostics() const;

  /// Draw through the reference path (the frame worker copies its queue's
  /// reference-graphics option here).
  bool referenceGraphics = false;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

/// True when RMT_TITLE_REFERENCE is set and begins with "1".
bool TitleReferenceRequestedByEnvironment();

}  // namespace rmt::gfx
