#include "reelmint/media/audio_extract.h"

#include <vector>

#include "reelmint/media/audio_decoder.h"
#include "reelmint/project/audio_edit_wav_limit.h"
#include "reelmint/project/media_item.h"
#include "zo/audio/native_audio_writer.h"
#include "zo/core/text.h"
#include "zo/core/tick_time.h"

namespace rmt::media {
namespace {

constexpr int64_t kBlockFrames = 4096;
constexpr const wchar_t* kCanceled = L"Extract canceled. The clip still uses the original media.";

std::wstring CouldNotExtract(const std::string& why) { return L"Could not extract audio: " + zo::ToWide(why); }

AudioExtractResult Extract(const rmt::project::MediaItem& item, int streamIndex, int64_t start, int64_t end,
                           const std::filesystem::path& destination, const std::atomic<bool>& cancel, bool staged) {
  AudioExtractResult result;
  if (start >= end) {
    result.error = L"The extract range is empty.";
    return result;
  }
  const int rate = item.sampleRate > 0 ? item.sampleRate : 48000;
  const int channels = item.channelCount > 0 ? item.channelCount : 2;
  if (rmt::project::AudioEditExceedsWavLimit(end - start, rate, channels)) {
    result.error =
        L"This audio is longer than a WAV file can hold. Edit a clip's range instead, or trim the source first.";
    return result;
  }

  AudioDecoder decoder;
  const bool opened = decoder.Open(item, streamIndex, rate, channels, nullptr, [&cancel] { return cancel.load(); });
  if (!opened || !decoder.Seek(start)) {
    if (decoder.WasCanceled()) {
      result.error = kCanceled;
    } else {
      result.error = CouldNotExtract(decoder.LastError());
    }
    return result;
  }

  zo::audio::NativeAudioWriter writer;
  zo::audio::NativeAudioFormat format;
  format.container = zo::audio::NativeAudioContainer::Wav;
  format.encoding = zo::audio::NativeAudioSampleEncoding::Float;
  format.sampleRate = static_cast<uint32_t>(rate);
  format.channels = static_cast<uint16_t>(channels);
  format.bitsPerSample = 32;
  if (!writer.Open(destination, format)) {
    result.error = CouldNotExtract(writer.LastError());
    return result;
  }

  const int64_t total = std::max<int64_t>(zo::TicksToSamples(end - start, rate), 0);
  std::vector<float> block(static_cast<std::size_t>(kBlockFrames) * channels);
  int64_t done = 0;
  while (done < total) {
    if (cancel.load()) {
      writer.Close();
      result.error = kCanceled;
      return result;
    }
    const int64_t read = decoder.ReadFrames(block.data(), std::min(kBlockFrames, total - done));
    if (read <= 0) break;
    if (!writer.WriteFrames(block.data(), static_cast<uint32_t>(read))) {
      result.error = CouldNotExtract(writer.LastError());
      writer.Close();
      return result;
    }
    done += read;
  }
  if (cancel.load() || decoder.WasCanceled()) {
    writer.Close();
    result.error = kCanceled;
    return result;
  }
  const bool finished = staged ? writer.FinishStaged(&result.stagedPath) : writer.Finish();
  if (!finished) {
    result.error = CouldNotExtract(writer.LastError());
    writer.Close();
    result.stagedPath.clear();
    return result;
  }
  result.framesWritten = writer.FramesWritten();
  if (static_cast<int64_t>(result.framesWritten) < total) {
    result.error = decoder.LastError().empty() ? L"The extract is shorter than the requested range."
                                               : CouldNotExtract(decoder.LastError());
    return result;
  }
  result.ok = true;
  return result;
}

}  // namespace

AudioExtractResult WriteAudioExtract(const rmt::project::MediaItem& item, int64_t start, int64_t end,
                                     const std::filesystem::path& destination, const std::atomic<bool>& cancel) {
  return Extract(item, item.videoStreams == 0 ? 0 : -1, start, end, destination, cancel, false);
}

AudioExtractResult WriteAudioExtractStaged(const rmt::project::MediaItem& item, int streamIndex, int64_t start,
                                           int64_t end, const std::filesystem::path& destination,
                                           const std::atomic<bool>& cancel) {
  return Extract(item, streamIndex, start, end, destination, cancel, true);
}

}  // namespace rmt::media
