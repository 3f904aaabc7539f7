#include "zo/core/framing.h"

#include <algorithm>
#include <cmath>

namespace zo {
namespace {

constexpr float kEdge = 0.0001f;
constexpr float kMinSize = 0.05f;
constexpr float kMaxCrop = 0.9f;

float Finite(float value, float fallback) { return std::isfinite(value) ? value : fallback; }

// Clamps a pair of opposite crops, keeping their ratio when together they
// would leave less than a tenth of the picture.
void NormalizeCropPair(float& first, float& second) {
  first = std::clamp(Finite(first, 0), 0.0f, kMaxCrop);
  second = std::clamp(Finite(second, 0), 0.0f, kMaxCrop);
  const float sum = first + second;
  if (sum > kMaxCrop) {
    first *= kMaxCrop / sum;
    second *= kMaxCrop / sum;
  }
}

}  // namespace

bool SourceFraming::IsFullFrame() const {
  return x <= kEdge && y <= kEdge && width >= 0.999f && height >= 0.999f && cropLeft <= kEdge && cropTop <= kEdge &&
         cropRight <= kEdge && cropBottom <= kEdge;
}

bool SourceFraming::HasCrop() const {
  return cropLeft > kEdge || cropTop > kEdge || cropRight > kEdge || cropBottom > kEdge;
}

const char* FramingFitKey(FramingFit fit) {
  if (fit == FramingFit::Fill) return "fill";
  if (fit == FramingFit::Stretch) return "stretch";
  return "fit";
}

bool ParseFramingFitKey(std::string_view key, FramingFit* out) {
  if (!out) return false;
  if (key == "fit") {
    *out = FramingFit::Fit;
  } else if (key == "fill") {
    *out = FramingFit::Fill;
  } else if (key == "stretch") {
    *out = FramingFit::Stretch;
  } else {
    return false;
  }
  return true;
}

void NormalizeSourceFraming(SourceFraming& f) {
  if (f.fit != FramingFit::Fill && f.fit != FramingFit::Stretch) f.fit = FramingFit::Fit;
  f.width = std::clamp(Finite(f.width, 1), kMinSize, 1.0f);
  f.height = std::clamp(Finite(f.height, 1), kMinSize, 1.0f);
  f.x = std::clamp(Finite(f.x, 0), 0.0f, 1.0f - f.width);
  f.y = std::clamp(Finite(f.y, 0), 0.0f, 1.0f - f.height);
  NormalizeCropPair(f.cropLeft, f.cropRight);
  NormalizeCropPair(f.cropTop, f.cropBottom);
}

Rect SourceFramingBox(const SourceFraming& f, const Rect& r) {
  return {r.x + f.x * r.width, r.y + f.y * r.height, r.width * f.width, r.height * f.height};
}

Rect SourceFramingSourceRect(const SourceFraming& f, int sourceWidth, int sourceHeight) {
  const float w = static_cast<float>(std::max(sourceWidth, 0));
  const float h = static_cast<float>(std::max(sourceHeight, 0));
  return {f.cropLeft * w, f.cropTop * h, std::max((1.0f - f.cropLeft - f.cropRight) * w, 1.0f),
          std::max((1.0f - f.cropTop - f.cropBottom) * h, 1.0f)};
}

std::pair<double, double> EvaluateFramingScale(FramingFit fit, double boxWidth, double boxHeight, double pictureWidth,
                                               double pictureHeight) {
  if (boxWidth <= 0 || boxHeight <= 0 || pictureWidth <= 0 || pictureHeight <= 0) return {1.0, 1.0};
  const double sx = boxWidth / pictureWidth;
  const double sy = boxHeight / pictureHeight;
  if (fit == FramingFit::Stretch) return {sx, sy};
  const double uniform = fit == FramingFit::Fill ? std::max(sx, sy) : std::min(sx, sy);
  return {uniform, uniform};
}

Rect SourceFramingImageRect(const SourceFraming& f, const Rect& box, int sourceWidth, int sourceHeight) {
  const float croppedWidth =
      std::max((1.0f - f.cropLeft - f.cropRight) * static_cast<float>(std::max(sourceWidth, 0)), 1.0f);
  const float croppedHeight =
      std::max((1.0f - f.cropTop - f.cropBottom) * static_cast<float>(std::max(sourceHeight, 0)), 1.0f);
  std::pair<double, double> scale{1.0, 1.0};
  if (box.width > 0 && box.height > 0) {
    scale = EvaluateFramingScale(f.fit, box.width, box.height, croppedWidth, croppedHeight);
  }
  const double drawnWidth = croppedWidth * scale.first;
  const double drawnHeight = croppedHeight * scale.second;
  return {static_cast<float>(box.x + (box.width - drawnWidth) / 2), static_cast<float>(box.y + (box.height - drawnHeight) / 2),
          static_cast<float>(drawnWidth), static_cast<float>(drawnHeight)};
}

}  // namespace zo
