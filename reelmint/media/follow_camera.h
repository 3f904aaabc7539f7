#pragma once
// Follow camera arithmetic: a tracked subject's per-frame positions become a
// calm aim path (gaps held, a dead zone, Gaussian smoothing), and one aim
// point becomes the centre of the crop window for a zoom and a framing offset.
// Coordinates are fractions of the frame (0 left/top, 1 right/bottom). Pure
// functions, any thread.

#include <vector>

namespace rmt::media {

struct FollowInputSample {
  double x = 0.0;
  double y = 0.0;
  bool valid = false;
};

struct FollowAimSample {
  double x = 0.0;
  double y = 0.0;
};

struct FollowCameraSample {
  double x = 0.0;
  double y = 0.0;
};

/// Replaces `out` with one aim per input. `deadZone` is in frame fractions;
/// with no valid input every aim is the frame centre.
void BuildFollowAim(const std::vector<FollowInputSample>& inputs, double deadZone, double smoothing,
                    std::vector<FollowAimSample>& out);

/// The crop window's centre for an aim: half = 0.5 / max(zoom, 1), the
/// offsets (window sizes, clamped to -0.5..0.5) move the subject off centre,
/// and the centre is kept within half..1-half.
FollowCameraSample FinishFollowCamera(const FollowAimSample& aim, double zoom, double subjectOffsetX,
                                      double subjectOffsetY);

}  // namespace rmt::media
