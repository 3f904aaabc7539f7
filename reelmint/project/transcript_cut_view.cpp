#include "reelmint/project/transcript_cut_view.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "reelmint/project/clip.h"
#include "reelmint/project/saturating_ticks.h"
#include "reelmint/project/sequence.h"
#include "reelmint/project/track.h"
#include "reelmint/project/transcript_segmentation.h"
#include "zo/audio/feature_track.h"

namespace rmt::project {
namespace {

using Span = std::pair<long long, long long>;

std::vector<Span> MergeSpans(std::vector<Span> spans) {
  std::sort(spans.begin(), spans.end());
  std::vector<Span> merged;
  for (const Span& span : spans) {
    if (span.first >= span.second) continue;
    if (!merged.empty() && span.first <= merged.back().second) {
      merged.back().second = std::max(merged.back().second, span.second);
    } else {
      merged.push_back(span);
    }
  }
  return merged;
}

long long ClipEnd(const Clip& clip) { return SaturatingAdd(clip.timelineStart, clip.timelineDuration); }

long long GapTicks(double seconds) {
  if (!(seconds > 0)) return 0;
  const double ticks = std::floor(seconds * static_cast<double>(kTranscriptTicksPerSecond) + 0.5);
  return ticks >= 9.2e18 ? LLONG_MAX : static_cast<long long>(ticks);
}

class ViewBuilder {
 public:
  ViewBuilder(const Sequence& sequence, long long minimumGap) : sequence_(sequence), minimumGap_(minimumGap) {}

  uint64_t AudioClipAt(long long time) const {
    for (const Track& track : sequence_.TracksOfKind(TrackKind::Audio)) {
      if (const Clip* clip = track.ClipAt(time)) {
        if (clip->timelineStart <= time && time < ClipEnd(*clip)) return clip->id;
      }
    }
    return 0;
  }

  void AddFiller(TranscriptLineKind kind, long long a, long long b, std::vector<TranscriptCutLine>* out) const {
    TranscriptCutLine line;
    line.kind = kind;
    line.start = a;
    line.end = b;
    line.audioClipId = AudioClipAt(a);
    out->push_back(std::move(line));
  }

  void FillPause(long long a, long long b, const std::vector<Span>& coverage,
                 std::vector<TranscriptCutLine>* out) const {
    if (SaturatingSub(b, a) < minimumGap_) return;
    std::vector<Span> uncovered;
    long long c = a;
    for (const Span& span : coverage) {
      if (span.second <= c) continue;
      if (span.first >= b) break;
      if (c < span.first) uncovered.emplace_back(c, span.first);
      const long long from = std::max(span.first, c);
      const long long to = std::min(span.second, b);
      if (from < to) {
        AddFiller(TranscriptLineKind::Gap, from, to, out);
        c = to;
      }
    }
    if (c < b) uncovered.emplace_back(c, b);
    for (const Span& part : uncovered) {
      if (SaturatingSub(part.second, part.first) >= minimumGap_) {
        AddFiller(TranscriptLineKind::Unrecognized, part.first, part.second, out);
      }
    }
  }

 private:
  const Sequence& sequence_;
  long long minimumGap_;
};

}  // namespace

const wchar_t* TranscriptLineKindName(TranscriptLineKind kind) {
  switch (kind) {
    case TranscriptLineKind::Gap:
      return L"gap";
    case TranscriptLineKind::Unrecognized:
      return L"unrecognized";
    default:
      return L"speech";
  }
}

bool IsPureTranscriptCut(const Sequence& sequence) {
  const Track* video = nullptr;
  const Track* audio = nullptr;
  int videoWithClips = 0;
  int audioWithClips = 0;
  int transcriptWithClips = 0;
  for (const Track& track : sequence.TracksOfKind(TrackKind::Video)) {
    if (track.ClipCount() == 0) continue;
    ++videoWithClips;
    video = &track;
    for (size_t i = 0; i < track.ClipCount(); ++i) {
      if (track.ClipAtPosition(i).kind == ClipKind::Title) return false;
    }
  }
  for (const Track& track : sequence.TracksOfKind(TrackKind::Audio)) {
    if (track.ClipCount() == 0) continue;
    ++audioWithClips;
    audio = &track;
  }
  for (const Track& track : sequence.TracksOfKind(TrackKind::Transcript)) {
    if (track.ClipCount() != 0) ++transcriptWithClips;
  }
  if (videoWithClips != 1 || audioWithClips != 1 || transcriptWithClips > 1) return false;
  const uint64_t source = video->ClipAtPosition(0).sourceId;
  if (source == 0) return false;
  for (const Track* track : {video, audio}) {
    for (size_t i = 0; i < track->ClipCount(); ++i) {
      if (track->ClipAtPosition(i).sourceId != source) return false;
    }
  }
  return true;
}

namespace {

// A gap is quiet when no envelope row of the audio under its start reaches
// `quietDecibels` below the track's reference level.
bool GapIsQuiet(const Sequence& sequence, const TranscriptCutLine& gap, const TranscriptCutSettings& settings,
                const TranscriptCutEnvelopes& envelopes) {
  const Clip* clip = nullptr;
  for (const Track& track : sequence.TracksOfKind(TrackKind::Audio)) {
    const Clip* under = track.ClipAt(gap.start);
    if (under != nullptr && under->timelineStart <= gap.start && gap.start < ClipEnd(*under)) {
      clip = under;
      break;
    }
  }
  if (clip == nullptr || clip->sourceId == 0) return false;
  const zo::audio::FeatureTrack* features = envelopes.For(clip->sourceId, clip->streamIndex);
  if (features == nullptr || !features->Valid() || features->channelCount == 0 || features->RowCount() == 0) {
    return false;
  }
  const long long a = clip->SourceTicksAt(gap.start);
  const long long b = clip->SourceTicksAt(SaturatingSub(gap.end, 1));
  const double secondsPerRow = features->SecondsPerRow();
  if (!(secondsPerRow > 0)) return false;
  const auto rowAt = [&](long long ticks) {
    return std::floor(std::max(static_cast<double>(ticks) / static_cast<double>(zo::kTicksPerSecond) / secondsPerRow, 0.0));
  };
  const double rows = static_cast<double>(features->RowCount());
  const double first = rowAt(std::min(a, b));
  if (!(first < rows)) return false;
  const double last = std::min(rowAt(std::max(a, b)), rows - 1);
  constexpr float kFloorDb = -90.0f;
  constexpr float kCeilingDb = 0.0f;
  const float reference = zo::audio::DecibelsFromBandLevel(std::clamp(features->rmsReference, 0.0f, 1.0f), kFloorDb, kCeilingDb);
  const float threshold = reference - (settings.quietDecibels > 0 ? settings.quietDecibels : 0.0f);
  const uint32_t channels = features->channelCount;
  for (size_t row = static_cast<size_t>(first); row <= static_cast<size_t>(last); ++row) {
    uint8_t loudest = 0;
    for (uint32_t c = 0; c < channels; ++c) loudest = std::max(loudest, features->rms[row * channels + c]);
    if (loudest != 0 && zo::audio::DecibelsFromBandLevel(loudest / 255.0f, kFloorDb, kCeilingDb) >= threshold) {
      return false;
    }
  }
  return true;
}

}  // namespace

TranscriptCutView BuildTranscriptCutView(const Sequence& sequence, const TranscriptCutSettings& settings,
                                         const TranscriptCutEnvelopes* envelopes) {
  TranscriptCutView view;
  view.duration = sequence.Duration();
  view.pureTranscriptCut = IsPureTranscriptCut(sequence);
  if (!view.pureTranscriptCut) {
    bool firstVideo = true;
    bool firstAudio = true;
    for (TrackKind kind : {TrackKind::Video, TrackKind::Audio}) {
      bool& first = kind == TrackKind::Video ? firstVideo : firstAudio;
      for (const Track& track : sequence.TracksOfKind(kind)) {
        if (track.ClipCount() == 0) continue;
        if (first) {
          first = false;
          continue;
        }
        view.clipsNotShown += track.ClipCount();
      }
    }
  }

  std::vector<const Clip*> clips;
  for (const Track& track : sequence.TracksOfKind(TrackKind::Transcript)) {
    for (size_t i = 0; i < track.ClipCount(); ++i) clips.push_back(&track.ClipAtPosition(i));
  }
  std::sort(clips.begin(), clips.end(), [](const Clip* a, const Clip* b) {
    return a->timelineStart != b->timelineStart ? a->timelineStart < b->timelineStart : a->id < b->id;
  });
  std::vector<Span> coverage;
  if (std::any_of(clips.begin(), clips.end(), [](const Clip* c) { return !c->transcript.words.empty(); })) {
    for (const Clip* clip : clips) coverage.emplace_back(clip->timelineStart, ClipEnd(*clip));
    coverage = MergeSpans(std::move(coverage));
  }

  const ViewBuilder builder(sequence, GapTicks(settings.minimumGapSeconds));
  std::vector<TranscriptCutLine> speech;
  for (const Clip* clip : clips) {
    const TranscriptSegmentation seg =
        SegmentTranscriptDocument(clip->transcript, ResolveTranscriptRules(sequence, clip->transcript));
    const long long clipEnd = ClipEnd(*clip);
    for (const TranscriptCueView& cue : seg.cues) {
      if (cue.firstWord >= cue.endWord) continue;
      const long long lo = std::max(cue.start, clip->sourceIn);
      const long long hi = std::min(cue.end, clip->sourceOut);
      if (lo > hi) continue;
      const long long a = clip->TimelineBoundaryAtSource(lo);
      const long long b = clip->TimelineBoundaryAtSource(hi);
      const long long start = std::clamp(std::min(a, b), clip->timelineStart, std::max(clip->timelineStart, clipEnd));
      const long long end = std::clamp(std::max(a, b), clip->timelineStart, std::max(clip->timelineStart, clipEnd));
      if (start >= end) continue;
      TranscriptCutLine line;
      line.kind = TranscriptLineKind::Speech;
      line.start = start;
      line.end = end;
      line.text = CueText(seg.words, cue);
      line.transcriptClipId = clip->id;
      line.firstWord = cue.firstWord;
      line.endWord = cue.endWord;
      const uint64_t last = std::min<uint64_t>(cue.endWord, seg.words.size());
      for (uint64_t k = cue.firstWord; k < last; ++k) line.approximateTiming |= seg.words[k].timeInterpolated;
      line.audioClipId = builder.AudioClipAt(start);
      speech.push_back(std::move(line));
    }
  }
  std::sort(speech.begin(), speech.end(), [](const TranscriptCutLine& a, const TranscriptCutLine& b) {
    return a.start != b.start ? a.start < b.start : a.end < b.end;
  });
  std::vector<TranscriptCutLine> lines;
  for (TranscriptCutLine& line : speech) {
    if (!lines.empty()) line.start = std::max(line.start, lines.back().end);
    line.end = std::max(line.end, line.start);
    if (line.start < line.end) lines.push_back(std::move(line));
  }
  const size_t speechCount = lines.size();
  long long cursor = 0;
  for (size_t k = 0; k < speechCount; ++k) {
    const long long start = lines[k].start;
    const long long end = lines[k].end;
    builder.FillPause(cursor, start, coverage, &lines);
    cursor = end;
  }
  builder.FillPause(cursor, view.duration, coverage, &lines);
  std::stable_sort(lines.begin(), lines.end(),
                   [](const TranscriptCutLine& a, const TranscriptCutLine& b) { return a.start < b.start; });
  if (envelopes != nullptr) {
    for (TranscriptCutLine& line : lines) {
      if (line.kind == TranscriptLineKind::Gap) line.quiet = GapIsQuiet(sequence, line, settings, *envelopes);
    }
  }
  for (const TranscriptCutLine& line : lines) {
    switch (line.kind) {
      case TranscriptLineKind::Gap:
        ++view.gapLines;
        if (line.quiet) view.quietTicks = SaturatingAdd(view.quietTicks, line.end - line.start);
        break;
      case TranscriptLineKind::Unrecognized:
        ++view.unrecognizedLines;
        break;
      default:
        ++view.speechLines;
        break;
    }
  }
  view.lines = std::move(lines);
  return view;
}

uint64_t TranscriptCutLineAt(const TranscriptCutView& view, long long time) {
  const auto& lines = view.lines;
  const auto it = std::partition_point(lines.begin(), lines.end(),
                                       [time](const TranscriptCutLine& l) { return l.start <= time; });
  if (it == lines.begin() || time >= std::prev(it)->end) return lines.size();
  return static_cast<uint64_t>(std::prev(it) - lines.begin());
}

std::vector<std::pair<long long, long long>> TranscriptCutRangesFor(const TranscriptCutView& view,
                                                                    std::span<const uint64_t> indexes) {
  std::vector<Span> spans;
  for (uint64_t index : indexes) {
    if (index < view.lines.size()) spans.emplace_back(view.lines[index].start, view.lines[index].end);
  }
  return MergeSpans(std::move(spans));
}

}  // namespace rmt::project
