#pragma once
// The processor look renderer: applies a resolved look payload to a look
// image in place. It is the reference for every other implementation of the
// look chain. Pure arithmetic on the image, its source copy and its pyramid;
// the result stays in linear light, negative channels floored at 0 and
// not-a-number written as 0.
//
// Rows are independent: a pixel reads only its own input, the source copy and
// the pyramid, never another output pixel. LookRenderJob exposes that, so a
// caller may split an image's rows over several threads and get the same bits
// as one serial render.

#include <cstdint>
#include <memory>
#include <vector>

namespace zo::look {

struct LookImage;
struct LookPayload;
struct LookPyramid;

namespace detail {
struct LookFrame;
}

// Renders on the calling thread, building the pyramid first when the look
// needs one. An image that is not usable is left alone.
void RenderLook(LookImage& image, const LookPayload& payload);
// Renders with the given pyramid (meant to be the one built from this image);
// an empty pyramid skips every stage that reads it.
void RenderLook(LookImage& image, const LookPayload& payload, const LookPyramid& pyramid);

// One render prepared for row ranges: frame constants and, when the look
// moves reads or reads neighbours, a copy of the source pixels taken at
// construction. The payload is copied; the pyramid is referenced and must
// outlive the job and stay unchanged.
//
// Thread affinity: RenderRows may run on several threads at once for disjoint
// row ranges of the image the job was made from.
class LookRenderJob {
 public:
  LookRenderJob(const LookImage& image, const LookPayload& payload, const LookPyramid& pyramid);
  ~LookRenderJob();
  LookRenderJob(const LookRenderJob&) = delete;
  LookRenderJob& operator=(const LookRenderJob&) = delete;

  // Renders rows [rowBegin, rowEnd) of `image` in place (rowEnd is limited
  // to the height). Does nothing when `image` is not usable or its size
  // differs from the image the job was made from.
  void RenderRows(LookImage& image, uint32_t rowBegin, uint32_t rowEnd) const;

 private:
  std::unique_ptr<detail::LookFrame> frame_;
  std::vector<float> source_;  // the source copy, or empty
  uint32_t width_ = 0;
  uint32_t height_ = 0;
};

}  // namespace zo::look
