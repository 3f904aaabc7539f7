// Tracked contours: resolving a working copy to its pose at a source time, and
// the fingerprint that tells changed frame lists apart without reading them.

#include <algorithm>
#include <bit>

#include "reelmint/project/mask.h"

namespace rmt::project {
namespace {

constexpr uint64_t kFingerprintStart = 0x14650fb0739d0383ULL;
constexpr uint64_t kFnvPrime = 0x100000001b3ULL;
constexpr char kGapModel[] = "kelo-track-gap";
constexpr char kOutsideRangeMessage[] =
    "This source frame is outside the tracked mask range. Track the extended clip range.";

void Feed(uint64_t& hash, const uint8_t* bytes, size_t count) {
  for (size_t i = 0; i < count; ++i) {
    hash ^= bytes[i];
    hash *= kFnvPrime;
  }
}

// Little-endian bytes whatever the host order.
void FeedLittleEndian(uint64_t& hash, uint64_t value, int byteCount) {
  for (int i = 0; i < byteCount; ++i) {
    const auto byte = static_cast<uint8_t>(value >> (8 * i));
    Feed(hash, &byte, 1);
  }
}

void FeedFloat(uint64_t& hash, float value) { FeedLittleEndian(hash, std::bit_cast<uint32_t>(value), 4); }

void ClearTracking(MaskContour& contour) { contour.tracking = MaskTracking{}; }

}  // namespace

uint64_t MaskTrackFingerprint(std::span<const MaskTrackFrame> frames) {
  uint64_t hash = kFingerprintStart;
  for (const MaskTrackFrame& frame : frames) {
    FeedLittleEndian(hash, static_cast<uint64_t>(frame.time), 8);
    FeedFloat(hash, frame.x);
    FeedFloat(hash, frame.y);
    FeedFloat(hash, frame.confidence);
    Feed(hash, frame.scores.data(), frame.scores.size());
  }
  return hash;
}

bool ResolveMaskTracking(Mask& mask, long long sourceTime, std::string* error) {
  return ResolveMaskTracking(mask, sourceTime, 0, 0, error);
}

bool ResolveMaskTracking(Mask& mask, long long sourceTime, uint64_t identityHigh, uint64_t identityLow,
                         std::string* error) {
  const bool identityGiven = identityHigh != 0 || identityLow != 0;
  for (MaskContour& contour : mask.contours) {
    if (!contour.enabled || !contour.tracking.frames) continue;
    const MaskTracking& tracking = contour.tracking;
    const bool identityKnown = tracking.identityHigh != 0 || tracking.identityLow != 0;
    if (identityGiven && identityKnown &&
        (tracking.identityHigh != identityHigh || tracking.identityLow != identityLow)) {
      ClearTracking(contour);
      continue;
    }
    const std::vector<MaskTrackFrame>& frames = *tracking.frames;
    if (sourceTime < tracking.start || sourceTime >= tracking.end || frames.empty()) {
      if (error) *error = kOutsideRangeMessage;
      return false;
    }
    auto after = std::upper_bound(frames.begin(), frames.end(), sourceTime,
                                  [](long long t, const MaskTrackFrame& frame) { return t < frame.time; });
    const MaskTrackFrame& frame = after == frames.begin() ? frames.front() : *(after - 1);
    if (!(frame.confidence > 0.0f)) {
      // The target was lost here: an object area that covers nothing.
      contour.shape = MaskShape::Object;
      contour.scoreWidth = 1;
      contour.scoreHeight = 1;
      contour.scores.assign(1, 0);
      contour.model = kGapModel;
      contour.width = zo::Curve{1.0, {}};
      contour.height = zo::Curve{1.0, {}};
    } else {
      if (!frame.scores.empty()) contour.scores = frame.scores;
      contour.x = zo::Curve{contour.x.constant + frame.x, {}};
      contour.y = zo::Curve{contour.y.constant + frame.y, {}};
    }
    ClearTracking(contour);
  }
  return true;
}

}  // namespace rmt::project
