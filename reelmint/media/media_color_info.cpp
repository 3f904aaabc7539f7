#include "reelmint/media/media_color_info.h"

#include <algorithm>

extern "C" {
#include <libavutil/pixdesc.h>
}

namespace rmt::media {

using rmt::project::ColorMatrix;
using rmt::project::ColorPrimaries;
using rmt::project::ColorRange;
using rmt::project::ColorTransfer;

rmt::project::ColorInfo ReadMediaColorInfo(AVColorSpace space, AVColorRange range,
                                           AVColorTransferCharacteristic transfer,
                                           AVColorPrimaries primaries, AVPixelFormat format, int width,
                                           int /*height*/, bool stillImage) {
  const AVPixFmtDescriptor* desc = av_pix_fmt_desc_get(format);
  const bool rgbFormat = desc != nullptr && (desc->flags & AV_PIX_FMT_FLAG_RGB) != 0;
  rmt::project::ColorInfo info;

  switch (space) {
    case AVCOL_SPC_RGB: info.matrix = ColorMatrix::Rgb; break;
    case AVCOL_SPC_BT709: info.matrix = ColorMatrix::Bt709; break;
    case AVCOL_SPC_BT470BG:
    case AVCOL_SPC_SMPTE170M:
    case AVCOL_SPC_SMPTE240M: info.matrix = ColorMatrix::Bt601; break;
    case AVCOL_SPC_BT2020_NCL:
    case AVCOL_SPC_BT2020_CL: info.matrix = ColorMatrix::Bt2020; break;
    default:
      info.matrix = rgbFormat ? ColorMatrix::Rgb : (width >= 720 ? ColorMatrix::Bt709 : ColorMatrix::Bt601);
  }

  switch (range) {
    case AVCOL_RANGE_MPEG: info.range = ColorRange::Limited; break;
    case AVCOL_RANGE_JPEG: info.range = ColorRange::Full; break;
    default: info.range = (info.matrix == ColorMatrix::Rgb || rgbFormat) ? ColorRange::Full : ColorRange::Limited;
  }

  switch (transfer) {
    case AVCOL_TRC_BT709:
    case AVCOL_TRC_SMPTE170M:
    case AVCOL_TRC_BT2020_10:
    case AVCOL_TRC_BT2020_12: info.transfer = ColorTransfer::Bt1886; break;
    case AVCOL_TRC_GAMMA22: info.transfer = ColorTransfer::Gamma22; break;
    case AVCOL_TRC_LINEAR: info.transfer = ColorTransfer::Linear; break;
    case AVCOL_TRC_IEC61966_2_1: info.transfer = ColorTransfer::Srgb; break;
    case AVCOL_TRC_SMPTE2084: info.transfer = ColorTransfer::Pq; break;
    case AVCOL_TRC_ARIB_STD_B67: info.transfer = ColorTransfer::Hlg; break;
    default: info.transfer = (stillImage || rgbFormat) ? ColorTransfer::Srgb : ColorTransfer::Bt1886;
  }

  switch (primaries) {
    case AVCOL_PRI_BT709: info.primaries = ColorPrimaries::Bt709; break;
    case AVCOL_PRI_BT470BG:
    case AVCOL_PRI_SMPTE170M:
    case AVCOL_PRI_SMPTE240M: info.primaries = ColorPrimaries::Bt601; break;
    case AVCOL_PRI_BT2020: info.primaries = ColorPrimaries::Bt2020; break;
    case AVCOL_PRI_SMPTE431:
    case AVCOL_PRI_SMPTE432: info.primaries = ColorPrimaries::DciP3; break;
    default:
      if (info.matrix == ColorMatrix::Bt2020) {
        info.primaries = ColorPrimaries::Bt2020;
      } else if (stillImage || info.matrix != ColorMatrix::Bt601) {
        info.primaries = ColorPrimaries::Bt709;
      } else {
        info.primaries = ColorPrimaries::Bt601;
      }
  }

  int depth = 0;
  if (desc != nullptr) {
    for (int i = 0; i < desc->nb_components; ++i) depth = std::max(depth, desc->comp[i].depth);
  }
  info.bitDepth = static_cast<uint8_t>(depth > 0 ? depth : 8);
  return info;
}

rmt::project::ColorInfo ApplyColorOverride(rmt::project::ColorInfo read, const rmt::project::ColorInfo& override) {
  if (override.matrix != ColorMatrix::Auto) read.matrix = override.matrix;
  if (override.range != ColorRange::Auto) read.range = override.range;
  if (override.transfer != ColorTransfer::Auto) read.transfer = override.transfer;
  if (override.primaries != ColorPrimaries::Auto) read.primaries = override.primaries;
  return read;
}

}  // namespace rmt::media
