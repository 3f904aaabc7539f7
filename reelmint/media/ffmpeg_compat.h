#pragma once
// The few FFmpeg calls that differ between the libraries this builds against
// (Debian's 5.1, libavformat 59) and newer releases.

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/display.h>
}

#include <cstddef>
#include <cstdint>

namespace rmt::media::ffcompat {

// The display matrix that the container attached to `stream`, or null.
inline const uint8_t* StreamDisplayMatrix(const AVStream* stream, std::size_t* size) {
  *size = 0;
#if LIBAVFORMAT_VERSION_MAJOR >= 61
  const AVPacketSideData* data = av_packet_side_data_get(stream->codecpar->coded_side_data,
                                                         stream->codecpar->nb_coded_side_data,
                                                         AV_PKT_DATA_DISPLAYMATRIX);
  if (data == nullptr) return nullptr;
  *size = data->size;
  return data->data;
#else
  return av_stream_get_side_data(stream, AV_PKT_DATA_DISPLAYMATRIX, size);
#endif
}

inline int ChannelCount(const AVCodecParameters* par) { return par->ch_layout.nb_channels; }

// The duration of a frame sent to an encoder, in its time base.
inline void SetFrameDuration(AVFrame* frame, int64_t duration) {
#if LIBAVUTIL_VERSION_MAJOR >= 58
  frame->duration = duration;
#else
  frame->pkt_duration = duration;
#endif
}

// Marks a frame sent to an encoder as a key frame, or clears the mark.
inline void SetFrameKey(AVFrame* frame, bool key) {
#if LIBAVUTIL_VERSION_MAJOR >= 59 || (LIBAVUTIL_VERSION_MAJOR == 58 && LIBAVUTIL_VERSION_MINOR >= 7)
  if (key) {
    frame->flags |= AV_FRAME_FLAG_KEY;
  } else {
    frame->flags &= ~AV_FRAME_FLAG_KEY;
  }
#else
  frame->key_frame = key ? 1 : 0;
#endif
}

}  // namespace rmt::media::ffcompat

namespace rmt::media::ffcompat {

// The display duration of a decoded picture, in its stream's time base.
inline int64_t FrameDuration(const AVFrame* frame) {
#if LIBAVUTIL_VERSION_MAJOR >= 58
  return frame->duration;
#else
  return frame->pkt_duration;
#endif
}

}  // namespace rmt::media::ffcompat
