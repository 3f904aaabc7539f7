#include "reelmint/media/caption_track.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/opt.h>
}

#include <algorithm>
#include <cstring>
#include <vector>

#include "reelmint/media/ffmpeg_error.h"
#include "zo/core/text.h"
#include "zo/core/tick_time.h"

namespace rmt::media::detail {
namespace {

constexpr size_t kMaxCueBytes = 61'440;
constexpr const char kWordJoiner[] = "\xE2\x81\xA0";

}  // namespace

const std::string& CaptionStyleHeader() {
  static const std::string header =
      "[Script Info]\n"
      "ScriptType: v4.00+\n"
      "PlayResX: 384\n"
      "PlayResY: 288\n"
      "ScaledBorderAndShadow: yes\n"
      "YCbCr Matrix: None\n"
      "\n"
      "[V4+ Styles]\n"
      "Format: Name, Fontname, Fontsize, PrimaryColour, SecondaryColour, OutlineColour, BackColour, Bold, Italic, "
      "Underline, StrikeOut, ScaleX, ScaleY, Spacing, Angle, BorderStyle, Outline, Shadow, Alignment, MarginL, "
      "MarginR, MarginV, Encoding\n"
      "Style: Default,Arial,16,&Hffffff,&Hffffff,&H000000,&H000000,0,0,0,0,100,100,0,0,1,1,0,2,10,10,10,1\n"
      "\n"
      "[Events]\n"
      "Format: Layer, Start, End, Style, Name, MarginL, MarginR, MarginV, Effect, Text\n";
  return header;
}

std::string PlainTextToAss(const std::string& text) {
  std::string out;
  out.reserve(text.size() + 16);
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    const char next = i + 1 < text.size() ? text[i + 1] : '\0';
    if (c == '\n') {
      out += "\\N";
    } else if (c == '\r') {
      out += "\\N";
      if (next == '\n') ++i;
    } else if (c == '\\' && (next == 'n' || next == 'N' || next == 'h')) {
      // FFmpeg's dialogue reader treats these as line breaks and hard spaces.
      out += '\\';
      out += kWordJoiner;
    } else if (c == '{' && next == '\\') {
      // "{\" opens an override block; anything else in braces is plain text.
      out += '{';
      out += kWordJoiner;
    } else {
      out += c;
    }
  }
  return out;
}

std::string GuardSubRipMarkup(const std::string& text) {
  std::string out;
  out.reserve(text.size() + 8);
  for (size_t i = 0; i < text.size(); ++i) {
    out += text[i];
    if (text[i] != '<') continue;
    const size_t close = text.find_first_of("<>", i + 1);
    if (close == std::string::npos || text[close] != '>') continue;
    const size_t name = i + 1 < text.size() && text[i + 1] == '/' ? i + 2 : i + 1;
    if (close <= name) continue;  // "<>" and "</>" are no tags
    if (name == i + 2) {
      out += '/';
      ++i;
    }
    out += kWordJoiner;
  }
  return out;
}

CaptionTrack::~CaptionTrack() { Reset(); }

void CaptionTrack::Reset() {
  avcodec_free_context(&codec_);
  stream_ = nullptr;
  output_ = nullptr;
  subRip_ = false;
}

bool CaptionTrack::Fail(std::string sentence) {
  error_ = std::move(sentence);
  return false;
}

bool CaptionTrack::Create(AVFormatContext* output, int32_t subtitleCodec, int width, int height) {
  Reset();
  output_ = output;
  const AVCodec* encoder =
      avcodec_find_encoder(subtitleCodec == 1 ? AV_CODEC_ID_MOV_TEXT : subtitleCodec == 2 ? AV_CODEC_ID_SUBRIP
                                                                                          : AV_CODEC_ID_NONE);
  if (encoder == nullptr) return Fail("The embedded caption encoder is unavailable.");
  subRip_ = subtitleCodec == 2;
  codec_ = avcodec_alloc_context3(encoder);
  if (codec_ == nullptr) return Fail("Could not allocate the embedded caption encoder.");
  codec_->time_base = AVRational{1, 1000};
  codec_->width = width;
  codec_->height = height;
  const std::string& header = CaptionStyleHeader();
  codec_->subtitle_header = static_cast<uint8_t*>(av_mallocz(header.size() + AV_INPUT_BUFFER_PADDING_SIZE));
  if (codec_->subtitle_header == nullptr) return Fail("Could not allocate the embedded caption style header.");
  std::memcpy(codec_->subtitle_header, header.data(), header.size());
  codec_->subtitle_header_size = static_cast<int>(header.size());
  if (subtitleCodec == 1) {
    // FFmpeg 5.1 knows only the height; a refused option changes nothing.
    av_opt_set_int(codec_, "width", width, AV_OPT_SEARCH_CHILDREN);
    av_opt_set_int(codec_, "height", height, AV_OPT_SEARCH_CHILDREN);
  }
  if ((output->oformat->flags & AVFMT_GLOBALHEADER) != 0) codec_->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
  int code = avcodec_open2(codec_, encoder, nullptr);
  if (code < 0) return Fail(FFmpegErrorSentence("Could not open the embedded caption encoder", code));
  stream_ = avformat_new_stream(output, nullptr);
  if (stream_ == nullptr) return Fail("Could not create the embedded caption stream.");
  stream_->time_base = codec_->time_base;
  stream_->disposition |= AV_DISPOSITION_DEFAULT;
  code = avcodec_parameters_from_context(stream_->codecpar, codec_);
  if (code < 0) return Fail(FFmpegErrorSentence("Could not configure the embedded caption stream", code));
  return true;
}

bool CaptionTrack::WriteCue(const EncoderSubtitleCue& cue, int64_t index) {
  if (codec_ == nullptr || stream_ == nullptr || cue.start >= cue.end || cue.text.empty()) {
    return Fail("The embedded caption cue is invalid.");
  }
  const std::string text = zo::ToUtf8(cue.text);
  if (text.empty() || text.size() > kMaxCueBytes) return Fail("An embedded caption cue is empty or larger than 60 KiB.");

  const long long durationMs =
      std::clamp<long long>(zo::detail::MulDivRound(cue.end - cue.start, 1000, zo::kTicksPerSecond), 1, 4294967295LL);
  const long long startMs = zo::detail::MulDivRound(cue.start, 1000, zo::kTicksPerSecond);
  const std::string line =
      std::to_string(index) + ",0,Default,,0,0,0,," + PlainTextToAss(subRip_ ? GuardSubRipMarkup(text) : text);

  AVSubtitle subtitle{};
  subtitle.start_display_time = 0;
  subtitle.end_display_time = static_cast<uint32_t>(durationMs);
  subtitle.pts = zo::detail::MulDivRound(cue.start, 1'000'000, zo::kTicksPerSecond);
  subtitle.rects = static_cast<AVSubtitleRect**>(av_mallocz(sizeof(AVSubtitleRect*)));
  if (subtitle.rects == nullptr) return Fail("Could not allocate an embedded caption.");
  subtitle.rects[0] = static_cast<AVSubtitleRect*>(av_mallocz(sizeof(AVSubtitleRect)));
  if (subtitle.rects[0] == nullptr) {
    avsubtitle_free(&subtitle);
    return Fail("Could not allocate an embedded caption rectangle.");
  }
  subtitle.num_rects = 1;
  subtitle.rects[0]->type = SUBTITLE_ASS;
  subtitle.rects[0]->ass = av_strdup(line.c_str());
  if (subtitle.rects[0]->ass == nullptr) {
    avsubtitle_free(&subtitle);
    return Fail("Could not allocate embedded caption text.");
  }
  std::vector<uint8_t> buffer(std::max<size_t>(text.size() * 4 + 1024, 65'536));
  const int size = avcodec_encode_subtitle(codec_, buffer.data(), static_cast<int>(buffer.size()), &subtitle);
  avsubtitle_free(&subtitle);
  if (size < 0) return Fail(FFmpegErrorSentence("Could not encode an embedded caption", size));
  if (size == 0) return true;

  AVPacket* packet = av_packet_alloc();
  int code = packet != nullptr ? av_new_packet(packet, size) : AVERROR(ENOMEM);
  if (code < 0) {
    av_packet_free(&packet);
    return Fail(FFmpegErrorSentence("Could not allocate an embedded caption packet", code));
  }
  std::memcpy(packet->data, buffer.data(), static_cast<size_t>(size));
  packet->pts = av_rescale_q(startMs, AVRational{1, 1000}, stream_->time_base);
  packet->dts = packet->pts;
  packet->duration = std::max<int64_t>(av_rescale_q(durationMs, AVRational{1, 1000}, stream_->time_base), 1);
  packet->stream_index = stream_->index;
  packet->flags |= AV_PKT_FLAG_KEY;
  code = av_interleaved_write_frame(output_, packet);
  av_packet_free(&packet);
  if (code < 0) return Fail(FFmpegErrorSentence("Could not mux an embedded caption", code));
  return true;
}

}  // namespace rmt::media::detail
