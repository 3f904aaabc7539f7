// The clip edit primitives of a track. Each checks before it writes, so a
// refusal leaves every block as it was.

#include <algorithm>

#include "reelmint/project/saturating_ticks.h"
#include "reelmint/project/track.h"

namespace rmt::project {
namespace {

long long EndOf(const Clip& clip) { return SaturatingAdd(clip.timelineStart, clip.timelineDuration); }

bool IsSourceKind(ClipKind kind) {
  return kind == ClipKind::Video || kind == ClipKind::Audio || kind == ClipKind::Nested;
}

// The piece of `whole` before its clip time `offset`: the first source half,
// fitted to `offset` by moving its tail (or given that length when the source
// cannot be fitted). Its title animation window is pinned to the whole clip.
Clip HeadPiece(const Clip& whole, long long offset, const zo::Rational& rate) {
  Clip piece = whole;
  piece.ShiftAnimation(0, whole.timelineDuration);
  const SourceSplit split = whole.SplitSourceAt(offset);
  piece.sourceIn = split.leftIn;
  piece.sourceOut = split.leftOut;
  if (!piece.FitSourceToDuration(offset, Clip::Edge::Tail, rate)) piece.timelineDuration = offset;
  return piece;
}

// The piece of `whole` from its clip time `offset` on, starting there on the
// timeline: the second source half fitted by moving its head, with the
// animation moved back so that its keys stay on the same content.
Clip TailPiece(const Clip& whole, long long offset, const zo::Rational& rate) {
  Clip piece = whole;
  const SourceSplit split = whole.SplitSourceAt(offset);
  const long long length = SaturatingSub(whole.timelineDuration, offset);
  piece.timelineStart = SaturatingAdd(whole.timelineStart, offset);
  piece.sourceIn = split.rightIn;
  piece.sourceOut = split.rightOut;
  if (!piece.FitSourceToDuration(length, Clip::Edge::Head, rate)) piece.timelineDuration = length;
  piece.ShiftAnimation(SaturatingSub(0, offset), whole.timelineDuration);
  return piece;
}

}  // namespace

bool Track::Insert(const Clip& clip) {
  if (clip.timelineDuration < 1) return false;
  if (!IsRangeFree(clip.timelineStart, clip.timelineDuration, 0)) return false;
  const size_t at = LowerBound(clip.timelineStart);
  ClipList& clips = EnsureUnique().clips.MakeUnique();
  clips.insert(clips.begin() + static_cast<std::ptrdiff_t>(at), CowPtr<Clip>(clip));
  RebuildClipIndex();
  return true;
}

bool Track::InsertBatch(std::vector<Clip> batch) {
  if (batch.empty()) return true;
  std::stable_sort(batch.begin(), batch.end(),
                   [](const Clip& a, const Clip& b) { return a.timelineStart < b.timelineStart; });
  const ClipList& existing = *Fields().clips;
  ClipList merged;
  merged.reserve(existing.size() + batch.size());
  size_t i = 0;
  size_t j = 0;
  while (i < existing.size() || j < batch.size()) {
    if (j == batch.size() || (i < existing.size() && existing[i]->timelineStart <= batch[j].timelineStart)) {
      merged.push_back(existing[i++]);
    } else {
      merged.push_back(CowPtr<Clip>(std::move(batch[j++])));
    }
  }
  for (size_t k = 0; k < merged.size(); ++k) {
    if (merged[k]->timelineDuration <= 0) return false;
    if (k > 0 && merged[k]->timelineStart < EndOf(*merged[k - 1])) return false;
  }
  EnsureUnique().clips.Reset(std::move(merged));
  RebuildClipIndex();
  return true;
}

void Track::Overwrite(const Clip& clip, uint64_t tailId, const zo::Rational& rate) {
  if (clip.timelineDuration <= 0) return;
  const long long a = clip.timelineStart;
  const long long b = EndOf(clip);
  const ClipList& existing = *Fields().clips;
  ClipList rebuilt;
  rebuilt.reserve(existing.size() + 2);
  for (const CowPtr<Clip>& entry : existing) {
    const Clip& old = *entry;
    const long long start = old.timelineStart;
    const long long end = EndOf(old);
    if (end <= a || start >= b) {
      rebuilt.push_back(entry);
      continue;
    }
    bool leftHead = false;
    if (start < a) {
      Clip head = HeadPiece(old, a - start, rate);
      head.AdoptFadesForRange(old, 0, head.timelineDuration);
      rebuilt.push_back(CowPtr<Clip>(std::move(head)));
      leftHead = true;
    }
    if (end > b) {
      const long long offset = b - start;
      Clip tail = TailPiece(old, offset, rate);
      tail.AdoptFadesForRange(old, offset, old.timelineDuration);
      if (leftHead) tail.id = tailId;
      rebuilt.push_back(CowPtr<Clip>(std::move(tail)));
    }
  }
  rebuilt.push_back(CowPtr<Clip>(clip));
  EnsureUnique().clips.Reset(std::move(rebuilt));
  SortClips();
}

void Track::SortClips() {
  ClipList& clips = EnsureUnique().clips.MakeUnique();
  std::stable_sort(clips.begin(), clips.end(), [](const CowPtr<Clip>& a, const CowPtr<Clip>& b) {
    return a->timelineStart < b->timelineStart;
  });
  RebuildClipIndex();
}

void Track::InsertGap(long long time, long long length, uint64_t tailId, const zo::Rational& rate) {
  if (length <= 0) return;
  const int32_t covering = IndexAt(time);
  if (covering >= 0 && ClipAtPosition(static_cast<size_t>(covering)).timelineStart < time) {
    SplitAt(time, tailId, rate);
  }
  const size_t from = LowerBound(time);
  if (from < ClipCount()) {
    ClipList& clips = EnsureUnique().clips.MakeUnique();
    for (size_t k = from; k < clips.size(); ++k) {
      Clip& moved = clips[k].MakeUnique();
      moved.timelineStart = SaturatingAdd(moved.timelineStart, length);
    }
  }
  const TransitionList& transitions = Transitions();
  if (std::any_of(transitions.begin(), transitions.end(),
                  [time](const Transition& t) { return t.cutPoint >= time; })) {
    for (Transition& t : EnsureUniqueTransitions()) {
      if (t.cutPoint >= time) t.cutPoint = SaturatingAdd(t.cutPoint, length);
    }
  }
}

void Track::InsertAndRipple(const Clip& clip, uint64_t tailId, const zo::Rational& rate) {
  if (clip.timelineDuration < 1) return;
  InsertGap(clip.timelineStart, clip.timelineDuration, tailId, rate);
  const size_t at = LowerBound(clip.timelineStart);
  ClipList& clips = EnsureUnique().clips.MakeUnique();
  clips.insert(clips.begin() + static_cast<std::ptrdiff_t>(at), CowPtr<Clip>(clip));
  RebuildClipIndex();
}

uint64_t Track::SplitAt(long long time, uint64_t newId, const zo::Rational& rate) {
  const int32_t at = IndexAt(time);
  if (at < 0) return 0;
  const size_t position = static_cast<size_t>(at);
  const Clip unsplit = ClipAtPosition(position);
  if (unsplit.timelineStart >= time) return 0;
  const long long offset = time - unsplit.timelineStart;

  Clip second = TailPiece(unsplit, offset, rate);
  second.id = newId;
  Clip first = HeadPiece(unsplit, offset, rate);
  first.AdoptFadesForRange(unsplit, 0, offset);
  second.AdoptFadesForRange(unsplit, offset, unsplit.timelineDuration);

  ClipList& clips = EnsureUnique().clips.MakeUnique();
  clips[position] = CowPtr<Clip>(std::move(first));
  clips.insert(clips.begin() + static_cast<std::ptrdiff_t>(position) + 1, CowPtr<Clip>(std::move(second)));
  RebuildClipIndex();

  const auto renamed = [&](const Transition& t) { return t.cutPoint > time && t.outgoingClipId == unsplit.id; };
  const TransitionList& transitions = Transitions();
  if (std::any_of(transitions.begin(), transitions.end(), renamed)) {
    for (Transition& t : EnsureUniqueTransitions()) {
      if (renamed(t)) t.outgoingClipId = newId;
    }
  }
  return newId;
}

void Track::ShiftClips(long long time, long long delta, uint64_t exceptClipId, bool inclusive) {
  if (delta == 0) return;
  for (size_t k = 0; k < ClipCount(); ++k) {
    const Clip& clip = ClipAtPosition(k);
    if (exceptClipId != 0 && clip.id == exceptClipId) continue;
    if (inclusive ? clip.timelineStart < time : clip.timelineStart <= time) continue;
    Clip& moved = MutableClipAt(k);
    moved.timelineStart = SaturatingAdd(moved.timelineStart, delta);
  }
}

bool Track::Remove(uint64_t clipId) {
  const int32_t at = IndexOf(clipId);
  if (at < 0) return false;
  ClipList& clips = EnsureUnique().clips.MakeUnique();
  clips.erase(clips.begin() + at);
  RebuildClipIndex();
  return true;
}

int32_t Track::RemoveSourceClips(uint64_t sourceId) {
  const ClipList& existing = *Fields().clips;
  ClipList kept;
  kept.reserve(existing.size());
  int32_t removed = 0;
  for (const CowPtr<Clip>& clip : existing) {
    if (IsSourceKind(clip->kind) && clip->sourceId == sourceId) {
      ++removed;
    } else {
      kept.push_back(clip);
    }
  }
  if (removed == 0) return 0;
  EnsureUnique().clips.Reset(std::move(kept));
  RebuildClipIndex();
  ReanchorTransitions();
  return removed;
}

bool Track::RemoveAndRipple(uint64_t clipId) {
  const int32_t at = IndexOf(clipId);
  if (at < 0) return false;
  const Clip& removed = ClipAtPosition(static_cast<size_t>(at));
  const long long duration = removed.timelineDuration;
  const long long end = EndOf(removed);

  ClipList& clips = EnsureUnique().clips.MakeUnique();
  clips.erase(clips.begin() + at);
  for (size_t k = static_cast<size_t>(at); k < clips.size(); ++k) {
    Clip& moved = clips[k].MakeUnique();
    moved.timelineStart = SaturatingSub(moved.timelineStart, duration);
  }
  const TransitionList& transitions = Transitions();
  if (std::any_of(transitions.begin(), transitions.end(), [end](const Transition& t) { return t.cutPoint >= end; })) {
    for (Transition& t : EnsureUniqueTransitions()) {
      if (t.cutPoint >= end) t.cutPoint = SaturatingSub(t.cutPoint, duration);
    }
  }
  RebuildClipIndex();
  return true;
}

bool Track::MoveTo(uint64_t clipId, long long start) {
  const int32_t at = IndexOf(clipId);
  if (at < 0 || start < 0) return false;
  const long long duration = ClipAtPosition(static_cast<size_t>(at)).timelineDuration;
  if (duration <= 0 || !IsRangeFree(start, duration, clipId)) return false;

  ClipList& clips = EnsureUnique().clips.MakeUnique();
  CowPtr<Clip> moving = std::move(clips[static_cast<size_t>(at)]);
  clips.erase(clips.begin() + at);
  moving.MakeUnique().timelineStart = start;
  const size_t to = LowerBound(start);
  clips.insert(clips.begin() + static_cast<std::ptrdiff_t>(to), std::move(moving));
  // A clip that keeps its place leaves every position as it was: the index
  // (often shared with an undo snapshot) needs no copy.
  if (to != static_cast<size_t>(at)) RebuildClipIndex();
  return true;
}

bool Track::TrimHead(uint64_t clipId, long long newStart, const zo::Rational& rate) {
  const int32_t at = IndexOf(clipId);
  if (at < 0 || newStart < 0) return false;
  const size_t position = static_cast<size_t>(at);
  const Clip& clip = ClipAtPosition(position);
  const long long end = EndOf(clip);
  if (newStart > SaturatingSub(end, MinimumTrimmedLength(clip.kind, rate))) return false;
  if (position > 0 && newStart < EndOf(ClipAtPosition(position - 1))) return false;

  Clip trimmed = clip;
  if (!trimmed.FitSourceToDuration(SaturatingSub(end, newStart), Clip::Edge::Head, rate)) return false;
  // The fitted length may fall short of the request by part of a source frame.
  const long long start = SaturatingSub(end, trimmed.timelineDuration);
  if (start < 0) return false;
  const long long delta = SaturatingSub(start, clip.timelineStart);
  trimmed.ShiftAnimation(SaturatingSub(0, delta), clip.timelineDuration);
  trimmed.timelineStart = start;
  if (delta > 0) {
    trimmed.fadeInOffset = SaturatingAdd(trimmed.fadeInOffset, delta);
    if (trimmed.fadeIn <= 0 || trimmed.fadeInOffset >= trimmed.fadeIn) trimmed.fadeIn = trimmed.fadeInOffset = 0;
  }
  trimmed.ClampFadesToDuration();
  EnsureUnique().clips.MakeUnique()[position] = CowPtr<Clip>(std::move(trimmed));
  return true;
}

bool Track::TrimTail(uint64_t clipId, long long newEnd, const zo::Rational& rate) {
  const int32_t at = IndexOf(clipId);
  if (at < 0) return false;
  const size_t position = static_cast<size_t>(at);
  const Clip& clip = ClipAtPosition(position);
  if (newEnd < SaturatingAdd(clip.timelineStart, MinimumTrimmedLength(clip.kind, rate))) return false;
  if (position + 1 < ClipCount() && ClipAtPosition(position + 1).timelineStart < newEnd) return false;

  Clip trimmed = clip;
  if (!trimmed.FitSourceToDuration(SaturatingSub(newEnd, clip.timelineStart), Clip::Edge::Tail, rate)) {
    return false;
  }
  const long long shortened = SaturatingSub(clip.timelineDuration, trimmed.timelineDuration);
  if (shortened >= 1 && trimmed.fadeOutBeyond >= 1) {
    // The ramp ends where it did; only a fade wholly inside the clip moves
    // with the new end.
    trimmed.fadeOutBeyond = SaturatingAdd(trimmed.fadeOutBeyond, shortened);
    if (trimmed.fadeOut <= 0 || trimmed.fadeOutBeyond >= trimmed.fadeOut) {
      trimmed.fadeOut = trimmed.fadeOutBeyond = 0;
    }
  }
  trimmed.ClampFadesToDuration();
  EnsureUnique().clips.MakeUnique()[position] = CowPtr<Clip>(std::move(trimmed));
  return true;
}

void Track::AppendClipForProjectIO(const Clip& clip) {
  Data& data = EnsureUnique();
  ClipList& clips = data.clips.MakeUnique();
  ClipIndex& index = data.clipIndex.MakeUnique();
  index[clip.id] = static_cast<int32_t>(clips.size());
  clips.push_back(CowPtr<Clip>(clip));
}

}  // namespace rmt::project
