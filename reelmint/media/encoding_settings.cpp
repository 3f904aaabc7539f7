#include "reelmint/media/encoding_settings.h"

namespace rmt::media {

const char* ExportContainerFormatName(ExportContainer container) {
  static constexpr const char* kNames[] = {"mp4", "mov",  "mxf",  "matroska", "wav",  "adts",   "webm", "ogg",
                                           "avi", "mpeg", "mp3",  "flac",     "opus", "image2", "gif"};
  const auto index = static_cast<uint32_t>(container);
  return index < std::size(kNames) ? kNames[index] : nullptr;
}

const char* ExportAudioCodecName(ExportAudioCodec codec) {
  static constexpr const char* kNames[] = {nullptr,     "aac",        "pcm_s16le", "libopus",
                                           "libvorbis", "libmp3lame", "flac",      "mp2"};
  const auto index = static_cast<uint32_t>(codec);
  return index < std::size(kNames) ? kNames[index] : nullptr;
}

int ResolveBitDepth(ExportVideoCodec codec, int bitDepth, VideoProfile profile, int colorBitDepth) {
  if (bitDepth == 8 || bitDepth == 10) return bitDepth;
  if (profile == VideoProfile::Main10) return 10;
  switch (codec) {
    case ExportVideoCodec::Hevc:
    case ExportVideoCodec::Av1:
    case ExportVideoCodec::Vp9:
      return colorBitDepth > 9 ? 10 : 8;
    case ExportVideoCodec::ProRes:
    case ExportVideoCodec::CineForm:
    case ExportVideoCodec::Jpeg2000:
    case ExportVideoCodec::Dpx:
    case ExportVideoCodec::OpenExr:
      return 10;
    default:
      return 8;
  }
}

int ResolvedBitDepth(const EncoderSettings& settings) {
  return ResolveBitDepth(settings.videoCodec, settings.bitDepth, settings.profile, settings.color.bitDepth);
}

}  // namespace rmt::media
