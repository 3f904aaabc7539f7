#include "reelmint/project/media_item.h"

#include <cstdint>
#include <limits>
#include <numeric>

namespace rmt::project {
namespace {

bool IdentityKnown(uint64_t high, uint64_t low) { return high != 0 || low != 0; }

}  // namespace

bool MediaInterpretation::operator==(const MediaInterpretation& other) const {
  return zo::SameRatio(frameRate, other.frameRate) && zo::SameRatio(pixelAspect, other.pixelAspect) &&
         fieldOrder == other.fieldOrder && alpha == other.alpha && rotation == other.rotation &&
         audioChannels == other.audioChannels && audioStreamIndex == other.audioStreamIndex;
}

bool MediaTrackedTarget::operator==(const MediaTrackedTarget& other) const {
  return version == other.version && id == other.id && name == other.name &&
         streamIndex == other.streamIndex && zo::SameRatio(frameRate, other.frameRate) &&
         rangeStart == other.rangeStart && frameCount == other.frameCount && seedTime == other.seedTime &&
         seedX == other.seedX && seedY == other.seedY && seedWidth == other.seedWidth &&
         seedHeight == other.seedHeight && analyzedWidth == other.analyzedWidth &&
         analyzedHeight == other.analyzedHeight && samples == other.samples &&
         identityHigh == other.identityHigh && identityLow == other.identityLow;
}

bool MediaStabilization::operator==(const MediaStabilization& other) const {
  return version == other.version && model == other.model && streamIndex == other.streamIndex &&
         zo::SameRatio(frameRate, other.frameRate) && frameCount == other.frameCount &&
         analyzedWidth == other.analyzedWidth && analyzedHeight == other.analyzedHeight &&
         samples == other.samples && identityHigh == other.identityHigh && identityLow == other.identityLow;
}

bool MediaStabilization::IsStaleFor(const MediaItem& item) const {
  return IdentityKnown(identityHigh, identityLow) && IdentityKnown(item.identityHigh, item.identityLow) &&
         (identityHigh != item.identityHigh || identityLow != item.identityLow);
}

int32_t MediaItem::EffectiveRotationDegrees() const {
  switch (interpretation.rotation) {
    case MediaRotation::None:
    case MediaRotation::Clockwise90:
    case MediaRotation::Clockwise180:
    case MediaRotation::Clockwise270:
      return (static_cast<int32_t>(interpretation.rotation) - 1) * 90;
    default:
      break;
  }
  int32_t degrees = rotationDegrees % 360;
  if (degrees < 0) degrees += 360;
  return degrees;
}

std::wstring MediaStreamLabel(bool audio, int32_t streamIndex, int32_t streamCount) {
  std::wstring label = audio ? L"Audio" : L"Video";
  if (streamCount > 1) {
    label += L' ';
    label += std::to_wstring(static_cast<long long>(streamIndex) + 1);
  }
  return label;
}

std::optional<MediaStabilization> MediaStabilizationFromLegacy(const MediaItem& item,
                                                               const MediaStabilize& legacy) {
  constexpr uint64_t kTicks = static_cast<uint64_t>(zo::kTicksPerSecond);
  constexpr uint64_t kRateDenominatorLimit = 36'310'201;
  // kTicks × kRateDenominatorLimit is just below 2^63, so it is formed exactly.
  constexpr uint64_t kScaledTicks = kTicks * kRateDenominatorLimit;
  static_assert(kScaledTicks <= static_cast<uint64_t>(std::numeric_limits<long long>::max()));

  const size_t count = legacy.ticks.size();
  if (!legacy.present || count < 2 || legacy.x.size() != count || legacy.y.size() != count)
    return std::nullopt;
  const long long first = legacy.ticks.front();
  const long long last = legacy.ticks.back();
  if (last <= first) return std::nullopt;

  // The span fits in 64 unsigned bits even when the ticks lie far apart.
  const uint64_t span = static_cast<uint64_t>(last) - static_cast<uint64_t>(first);
  const uint64_t interval = span / (count - 1);
  if (interval < 1) return std::nullopt;

  zo::Rational rate{1, 1};
  const uint64_t g = std::gcd(kTicks, interval);
  if (interval / g <= kRateDenominatorLimit) {
    rate = {static_cast<long long>(kTicks / g), static_cast<long long>(interval / g)};
  } else {
    // kScaledTicks / interval, rounded half up (the operands are positive).
    uint64_t n = kScaledTicks / interval;
    const uint64_t remainder = kScaledTicks % interval;
    if (remainder >= interval - remainder) ++n;
    if (n >= 1) {
      const uint64_t d = std::gcd(n, kRateDenominatorLimit);
      rate = {static_cast<long long>(n / d), static_cast<long long>(kRateDenominatorLimit / d)};
    }
  }

  const long long frame = zo::detail::MulDivRound(rate.den, zo::kTicksPerSecond, rate.num);
  if (rate.num == 0 || rate.den == 0 || frame <= 0) return std::nullopt;

  const int32_t width = item.width < 1 ? 1920 : item.width;
  const int32_t height = item.height < 1 ? 1080 : item.height;

  uint64_t lead = 0;
  if (first >= 1) {
    const uint64_t frameTicks = static_cast<uint64_t>(frame);
    lead = (static_cast<uint64_t>(first) + frameTicks / 2) / frameTicks;  // both below 2^63: no wrap
    if (lead > count) lead = 0;
  }

  auto samples = std::make_shared<std::vector<StabilizationSample>>();
  samples->reserve(static_cast<size_t>(lead) + count);  // lead <= count, so at most 2 × count
  StabilizationSample still;
  still.valid = 255;
  samples->insert(samples->end(), static_cast<size_t>(lead) + 1, still);
  const float w = static_cast<float>(width);
  const float h = static_cast<float>(height);
  for (size_t i = 0; i + 1 < count; ++i) {
    StabilizationSample sample;
    sample.dx = (legacy.x[i + 1] - legacy.x[i]) * w;
    sample.dy = (legacy.y[i + 1] - legacy.y[i]) * h;
    sample.valid = 255;
    samples->push_back(sample);
  }

  MediaStabilization result;
  result.version = 1;
  result.model = StabilizationModel::Translation;
  result.streamIndex = legacy.streamIndex;
  result.frameRate = rate;
  result.frameCount = static_cast<long long>(samples->size());
  result.analyzedWidth = width;
  result.analyzedHeight = height;
  result.samples = std::move(samples);
  result.identityHigh = item.identityHigh;
  result.identityLow = item.identityLow;
  return result;
}

}  // namespace rmt::project
