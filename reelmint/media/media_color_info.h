#pragma once
// The colour description of a picture read from FFmpeg's colour fields.

extern "C" {
#include <libavutil/pixfmt.h>
}

#include "reelmint/project/color_description.h"

namespace rmt::media {

// Unspecified fields take the defaults of the picture's format and size: rgb
// for RGB formats, else bt709 from 720 pixels wide and bt601 below; sRGB
// transfer for stills and RGB formats, else bt1886.
rmt::project::ColorInfo ReadMediaColorInfo(AVColorSpace space, AVColorRange range,
                                           AVColorTransferCharacteristic transfer,
                                           AVColorPrimaries primaries, AVPixelFormat format, int width,
                                           int height, bool stillImage);

}  // namespace rmt::media

namespace rmt::media {

// `read` with each of the four codes of `override` that is not auto put in
// its place; the bit depth stays the one read.
rmt::project::ColorInfo ApplyColorOverride(rmt::project::ColorInfo read, const rmt::project::ColorInfo& override);

}  // namespace rmt::media
