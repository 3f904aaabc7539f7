#include "reelmint/project/caption_schedule.h"

#include <algorithm>

#include "reelmint/project/caption_style_presets.h"
#include "reelmint/project/clip.h"
#include "reelmint/project/project.h"
#include "reelmint/project/sequence.h"
#include "reelmint/project/title_animation_presets.h"
#include "reelmint/project/track.h"
#include "reelmint/project/transcript_reading.h"

namespace rmt::project {

std::wstring CaptionWordSchedule::Text() const {
  std::wstring text;
  for (const CaptionWordUnit& word : words) {
    if (!text.empty()) text += L' ';
    text += word.text;
  }
  return text;
}

const Clip* CaptionClipAt(const Sequence& sequence, long long time) {
  const Track* track = CaptionSourceTrack(sequence);
  if (track == nullptr) return nullptr;
  const Clip* clip = track->ClipAt(time);
  if (clip == nullptr || clip->kind != ClipKind::Transcript || !clip->enabled) return nullptr;
  return clip;
}

CaptionClipCue CaptionCueInClip(const Clip& clip, const TranscriptSegmentation& segmentation, long long time) {
  CaptionClipCue found;
  if (clip.kind != ClipKind::Transcript || !clip.enabled) return found;
  const long long clipStart = clip.timelineStart;
  const long long clipEnd = clip.timelineStart + clip.timelineDuration;
  for (const TranscriptCueView& cue : segmentation.cues) {
    const auto [a, b] = clip.TimelineSpanForSource(cue.start, cue.end);
    const long long start = std::max(a, clipStart);
    const long long end = std::min(b, clipEnd);
    if (start >= end || time < start || time >= end) continue;
    std::wstring text = CueText(segmentation.words, cue);
    if (text.empty()) continue;
    found.found = true;
    found.firstWord = cue.firstWord;
    found.endWord = std::min<uint64_t>(cue.endWord, segmentation.words.size());
    found.sourceStart = cue.start;
    found.sourceEnd = cue.end;
    found.visibleStart = start;
    found.visibleEnd = end;
    found.text = std::move(text);
    return found;
  }
  return found;
}

CaptionWordSchedule CaptionWordsInClip(const Clip& clip, const TranscriptSegmentation& segmentation,
                                       long long time) {
  CaptionWordSchedule schedule;
  const CaptionClipCue cue = CaptionCueInClip(clip, segmentation, time);
  if (!cue.found) return schedule;
  schedule.clipId = clip.id;
  schedule.sourceStart = cue.sourceStart;
  schedule.sourceEnd = cue.sourceEnd;
  schedule.visibleStart = cue.visibleStart;
  schedule.visibleEnd = cue.visibleEnd;
  const long long c = cue.visibleStart;
  const long long d = cue.visibleEnd - cue.visibleStart;
  for (uint64_t i = cue.firstWord; i < cue.endWord; ++i) {
    const TranscriptWord& word = segmentation.words[i];
    CaptionWordUnit unit;
    unit.text = word.text;
    unit.sourceStart = word.sourceStart;
    unit.sourceEnd = word.sourceEnd;
    unit.interpolated = word.timeInterpolated;
    schedule.hasInterpolated = schedule.hasInterpolated || word.timeInterpolated;
    const auto [a, b] = clip.TimelineSpanForSource(word.sourceStart, word.sourceEnd);
    unit.start = std::min(std::max(a - c, 0LL), d);
    unit.end = std::min(std::max(b - c, unit.start), d);
    schedule.words.push_back(std::move(unit));
  }
  std::vector<CaptionWordUnit>& words = schedule.words;
  if (!clip.reverse) {
    for (size_t i = 1; i < words.size(); ++i) words[i].start = std::max(words[i].start, words[i - 1].start);
    for (size_t i = 0; i < words.size(); ++i) {
      if (i + 1 < words.size()) words[i].end = std::min(words[i].end, words[i + 1].start);
      words[i].end = std::max(words[i].end, words[i].start);
    }
  }
  bool timed = false;
  if (words.size() == 1) {
    timed = words[0].sourceEnd > words[0].sourceStart;
  } else if (words.size() > 1) {
    timed = std::any_of(words.begin(), words.end(),
                        [&](const CaptionWordUnit& w) { return w.sourceStart != words[0].sourceStart; });
  }
  schedule.usable = !clip.reverse && timed &&
                    TitleAnimationUnitSpans(schedule.Text(), TitleAnimationUnit::Word).size() == words.size();
  return schedule;
}

CaptionWordCursor CaptionWordCursorAt(const CaptionWordSchedule& schedule, long long time) {
  CaptionWordCursor cursor;
  if (!schedule.usable || schedule.words.empty()) return cursor;
  const auto after = std::upper_bound(schedule.words.begin(), schedule.words.end(), time,
                                      [](long long t, const CaptionWordUnit& w) { return t < w.start; });
  const auto k = static_cast<uint64_t>(after - schedule.words.begin());
  if (k > 0 && time < schedule.words[k - 1].end) {
    cursor.spoken = static_cast<long long>(k - 1);
    cursor.said = k - 1;
  } else {
    cursor.said = k;
  }
  return cursor;
}

const TranscriptCueStyleOverride* TranscriptCueStyleAt(const Transcript& transcript, long long cueSourceStart) {
  const auto& overrides = transcript.cueStyleOverrides;
  const auto it = std::lower_bound(
      overrides.begin(), overrides.end(), cueSourceStart,
      [](const TranscriptCueStyleOverride& o, long long key) { return o.sourceStart < key; });
  return it != overrides.end() && it->sourceStart == cueSourceStart ? &*it : nullptr;
}

const CaptionStyle& CaptionStyleFor(const Project& project, const Sequence& sequence) {
  const uint64_t id = sequence.Fields().captions.style;
  if (id != 0) {
    if (const CaptionStyle* style = project.FindCaptionStyle(id)) return *style;
  }
  return BroadcastCaptionStyle();
}

}  // namespace rmt::project
