#pragma once
// Sets a clip's crop and motion from a source framing (a box in the frame, a
// fit and four crop fractions), as the capture screen hands it over.

namespace zo {
struct SourceFraming;
}  // namespace zo

namespace rmt::project {

struct Clip;
struct Crop;
struct Motion;

// The framing is normalised first. The crop edges become its crop fractions in
// percent and the motion places the cropped picture in the framing's box; a
// framing that shows the whole frame unchanged centres the picture and fits it
// through the scale mode instead. Every value it sets is without keys.
void ApplySourceFraming(Crop& crop, Motion& motion, const zo::SourceFraming& framing, double frameW,
                        double frameH, double sourceW, double sourceH);
// The same on a clip's crop and motion.
void ApplySourceFraming(Clip& clip, const zo::SourceFraming& framing, double frameW, double frameH,
                        double sourceW, double sourceH);

}  // namespace rmt::project
