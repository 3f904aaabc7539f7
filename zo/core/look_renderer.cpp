// The look renderer's driver: frame constants, the read side and the pixel
// loop with the intensity mix.
#include "zo/core/look_fp.h"  // first: fixes floating-point contraction for this file

#include "zo/core/look_renderer.h"

#include <algorithm>
#include <cmath>

#include "zo/core/look_frame.h"
#include "zo/core/look_image.h"
#include "zo/core/look_payload.h"
#include "zo/core/look_slots.h"

namespace zo::look {
namespace {

using namespace detail;

bool On(float enable) { return enable > 0.5f; }

// Read side: glass warp and pixel grid move the read coordinate; the colour
// and the neighbour blur come from the source copy when there is one.
void ReadSide(const LookFrame& f, LookPixel& px) {
  float ru = px.u;
  float rv = px.v;
  if (f.glassWarp) {
    float ox = ru - 0.5f;
    float oy = rv - 0.5f;
    const float fx = ox * f.aspect;
    const float fy = oy;
    const float radius2 = (fx * fx + fy * fy) / std::max(0.0001f, f.aspect * f.aspect * 0.25f + 0.25f);
    const float distortion = 1.0f + f.P(slot::kDistortion) / 100.0f * 0.12f * radius2;
    const float edge = ox * 2.0f;
    const float squeeze = 1.0f - f.P(slot::kSqueeze) / 100.0f * (0.15f + 0.15f * edge * edge);
    ox *= distortion;
    oy *= distortion;
    ox *= squeeze;
    ru = 0.5f + ox;
    rv = 0.5f + oy;
  }
  if (f.pixelGrid) {
    const float cell = f.pixelCell;
    auto snap = [cell](float r, float size) {
      const float s = std::max(0.0f, r * size - 0.5f);
      float c = std::floor(s / cell);
      if (s >= (c + 1.0f) * cell) c += 1.0f;
      const float centre = c * cell + std::floor(cell * 0.5f) + 0.5f;
      return Clamp01(centre / size);
    };
    ru = snap(ru, f.width);
    rv = snap(rv, f.height);
  }
  px.ru = ru;
  px.rv = rv;
  if (f.source.pixels != nullptr) {
    const float gu = ru - 0.5f;
    const float gv = rv - 0.5f;
    const float green = SampleView(f.source, ru, rv).g;
    const float red = SampleView(f.source, ru + gu * f.aberrationRed * 0.04f, rv + gv * f.aberrationRed * 0.04f).r;
    const float blue =
        SampleView(f.source, ru + gu * f.aberrationBlue * 0.04f, rv + gv * f.aberrationBlue * 0.04f).b;
    px.colour = {red, green, blue};
  } else {
    px.colour = px.input;
  }
  if (f.neighbourBlur) {
    const float du = 1.0f / f.width;
    const float dv = 1.0f / f.height;
    const Vec3 sum = SampleView(f.source, ru + du, rv) + SampleView(f.source, ru - du, rv) +
                     SampleView(f.source, ru, rv + dv) + SampleView(f.source, ru, rv - dv);
    px.neighbour = sum * 0.25f;
  } else {
    px.neighbour = {};
  }
}

// max(0, x), with not-a-number written as 0.
inline float WriteValue(float x) { return x > 0.0f ? x : 0.0f; }

}  // namespace

LookRenderJob::LookRenderJob(const LookImage& image, const LookPayload& payload, const LookPyramid& pyramid)
    : frame_(std::make_unique<LookFrame>()) {
  LookFrame& f = *frame_;
  f.p = payload.slots;
  if (!image.IsUsable()) return;
  width_ = image.width;
  height_ = image.height;

  f.width = static_cast<float>(image.width);
  f.height = static_cast<float>(image.height);
  f.safeWidth = std::max(f.width, 1.0f);
  f.safeHeight = std::max(f.height, 1.0f);
  f.aspect = std::max(f.width / f.height, 0.0001f);

  for (int level = 0; level < kLookPyramidLevels; ++level) {
    f.levels[static_cast<size_t>(level)] = LookImageView::Of(pyramid.levels[static_cast<size_t>(level)]);
  }
  f.pyramid = f.levels[0].pixels != nullptr;

  const bool lens = On(f.P(slot::kLens));
  const bool creative = On(f.P(slot::kCreative));
  f.glassWarp = lens && (f.P(slot::kSqueeze) != 0.0f || f.P(slot::kDistortion) != 0.0f);
  f.pixelGrid = creative && f.P(slot::kPixelSize) >= 1.0f;
  if (f.pixelGrid) f.pixelCell = std::max(1.0f, std::floor(f.P(slot::kPixelSize) + 0.5f));
  f.neighbourBlur = creative && (f.P(slot::kInk) > 0.0f || f.P(slot::kPlastic) > 0.0f);
  if (lens) {
    f.aberrationRed = f.P(slot::kAberrationRed) / 100.0f;
    f.aberrationBlue = f.P(slot::kAberrationBlue) / 100.0f;
  }
  const bool needsSource =
      (lens && (f.P(slot::kSqueeze) != 0.0f || f.P(slot::kDistortion) != 0.0f ||
                f.P(slot::kAberrationRed) != 0.0f || f.P(slot::kAberrationBlue) != 0.0f)) ||
      (creative && (f.P(slot::kPixelSize) >= 1.0f || f.P(slot::kInk) > 0.0f || f.P(slot::kPlastic) > 0.0f));
  if (needsSource) {
    size_t count = 0;
    LookImageFloatCount(image.width, image.height, &count);  // usable, so it fits
    source_.assign(image.pixels.begin(), image.pixels.begin() + static_cast<std::ptrdiff_t>(count));
    f.source.pixels = source_.data();
    f.source.width = image.width;
    f.source.height = image.height;
    f.source.widthF = f.width;
    f.source.heightF = f.height;
  }

  PrepareOpticsStages(f);
  PrepareGradeStages(f);
  PrepareFinishStages(f);
  f.intensity = Clamp01(f.P(slot::kIntensity) / 100.0f);
  f.anyStage = needsSource || f.focus || f.soften || f.diffusion || f.bloom || f.streaks || f.halation ||
               f.basicLinear || f.logSpace || f.print || f.gradient || f.clarity || f.creative || f.vignette ||
               f.grain || f.gate;
}

LookRenderJob::~LookRenderJob() = default;

void LookRenderJob::RenderRows(LookImage& image, uint32_t rowBegin, uint32_t rowEnd) const {
  if (width_ == 0 || image.width != width_ || image.height != height_ || !image.IsUsable()) return;
  rowEnd = std::min(rowEnd, height_);
  const LookFrame& f = *frame_;
  const float k = f.intensity;
  for (uint32_t i = rowBegin; i < rowEnd; ++i) {
    float* row = image.pixels.data() + static_cast<size_t>(i) * width_ * 3;
    if (!f.anyStage || k == 0.0f) {
      // Nothing changes the colour (or none of the change is mixed in): the
      // mix reduces to the input, written the same way.
      for (size_t n = 0; n < static_cast<size_t>(width_) * 3; ++n) {
        const float in = row[n];
        row[n] = WriteValue(in + (in - in) * k);
      }
      continue;
    }
    LookPixel px;
    px.v = (static_cast<float>(i) + 0.5f) / f.height;
    for (uint32_t j = 0; j < width_; ++j) {
      float* out = row + static_cast<size_t>(j) * 3;
      px.input = {out[0], out[1], out[2]};
      px.u = (static_cast<float>(j) + 0.5f) / f.width;
      ReadSide(f, px);
      ApplyOpticsStages(f, px);
      if (f.logSpace) ApplyLogGrade(f, px);
      if (f.print) ApplyPrint(f, px);
      ApplyFinishStages(f, px);
      out[0] = WriteValue(px.input.r + (px.colour.r - px.input.r) * k);
      out[1] = WriteValue(px.input.g + (px.colour.g - px.input.g) * k);
      out[2] = WriteValue(px.input.b + (px.colour.b - px.input.b) * k);
    }
  }
}

void RenderLook(LookImage& image, const LookPayload& payload, const LookPyramid& pyramid) {
  if (!image.IsUsable()) return;
  const LookRenderJob job(image, payload, pyramid);
  job.RenderRows(image, 0, image.height);
}

void RenderLook(LookImage& image, const LookPayload& payload) {
  if (!image.IsUsable()) return;
  if (LookNeedsPyramid(payload)) {
    const LookPyramid pyramid = BuildLookPyramid(image);
    RenderLook(image, payload, pyramid);
  } else {
    RenderLook(image, payload, LookPyramid{});
  }
}

}  // namespace zo::look
