#include "reelmint/project/edit_helpers.h"

#include <algorithm>
#include <climits>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "reelmint/project/project.h"
#include "reelmint/project/saturating_ticks.h"
#include "reelmint/project/transcript_splits.h"

namespace rmt::project {

namespace {

constexpr int32_t kLastParameter = 20;

bool IsAudioParameter(ParamId parameter) {
  return parameter == ParamId::Volume || parameter == ParamId::Pan;
}

bool InTable(ParamId parameter) {
  const int32_t value = static_cast<int32_t>(parameter);
  return value >= 0 && value <= kLastParameter;
}

template <typename ClipT>
auto CurveOf(ClipT& clip, ParamId parameter) -> decltype(&clip.opacity) {
  if (!InTable(parameter) || !ParameterAppliesToClip(clip, parameter)) return nullptr;
  switch (parameter) {
    case ParamId::PositionX: return &clip.motion.positionX;
    case ParamId::PositionY: return &clip.motion.positionY;
    case ParamId::Scale: return &clip.motion.scale;
    case ParamId::ScaleX: return &clip.motion.scaleWidth;
    case ParamId::Rotation: return &clip.motion.rotation;
    case ParamId::PivotX: return &clip.motion.anchorX;
    case ParamId::PivotY: return &clip.motion.anchorY;
    case ParamId::OffsetU: return &clip.motion.uv.offsetU;
    case ParamId::OffsetV: return &clip.motion.uv.offsetV;
    case ParamId::VelocityU: return &clip.motion.uv.velocityU;
    case ParamId::VelocityV: return &clip.motion.uv.velocityV;
    case ParamId::TileU: return &clip.motion.uv.tileU;
    case ParamId::TileV: return &clip.motion.uv.tileV;
    case ParamId::UvRotation: return &clip.motion.uv.rotation;
    case ParamId::Opacity: return &clip.opacity;
    case ParamId::CropLeft: return &clip.crop.left;
    case ParamId::CropTop: return &clip.crop.top;
    case ParamId::CropRight: return &clip.crop.right;
    case ParamId::CropBottom: return &clip.crop.bottom;
    case ParamId::Volume: return &clip.audio.gainDb;
    case ParamId::Pan: return &clip.audio.pan;
  }
  return nullptr;
}

using I128 = __int128;

// Floor of a / b for b > 0.
I128 FloorDiv(I128 a, I128 b) {
  I128 q = a / b;
  if ((a % b != 0) && (a < 0)) --q;
  return q;
}

}  // namespace

bool ParameterAppliesToClip(const Clip& clip, ParamId parameter) {
  return IsAudioParameter(parameter) == (clip.kind == ClipKind::Audio);
}

zo::Curve* CurveFor(Clip& clip, ParamId parameter) { return CurveOf(clip, parameter); }
const zo::Curve* CurveFor(const Clip& clip, ParamId parameter) { return CurveOf(clip, parameter); }

const wchar_t* ParameterName(ParamId parameter) {
  static constexpr const wchar_t* kNames[] = {
      L"Position X", L"Position Y", L"Scale",     L"Scale X",     L"Rotation",  L"Pivot X",     L"Pivot Y",
      L"Offset U",   L"Offset V",   L"Velocity U", L"Velocity V", L"Tile U",    L"Tile V",      L"UV Rotation",
      L"Opacity",    L"Crop Left",  L"Crop Top",  L"Crop Right",  L"Crop Bottom", L"Volume",    L"Pan"};
  if (!InTable(parameter)) return L"Parameter";
  return kNames[static_cast<int32_t>(parameter)];
}

namespace command_detail {

bool UsableFrameRate(const zo::Rational& rate) { return rate.num > 0 && rate.den > 0; }

long long FrameStart(long long index, const zo::Rational& rate) {
  if (!UsableFrameRate(rate)) return 0;
  return zo::FrameToTicks(index, rate);
}

long long FrameIndexAt(long long ticks, const zo::Rational& rate) {
  if (!UsableFrameRate(rate)) return 0;
  // Estimate floor(ticks × num ÷ (den × T)) exactly in 128 bits, then settle
  // on the largest index whose rounded start is at or before `ticks`: the
  // rounding of FrameStart can put a start up to half a tick before or after
  // the exact boundary, so the floor alone is not always the answer.
  const I128 span = static_cast<I128>(rate.den) * zo::kTicksPerSecond;
  I128 k = FloorDiv(static_cast<I128>(ticks) * rate.num, span);
  if (k > LLONG_MAX) k = LLONG_MAX;
  if (k < LLONG_MIN) k = LLONG_MIN;
  long long index = static_cast<long long>(k);
  while (index > LLONG_MIN && FrameStart(index, rate) > ticks) --index;
  while (index < LLONG_MAX && FrameStart(index + 1, rate) <= ticks &&
         FrameStart(index + 1, rate) != FrameStart(index, rate)) {
    ++index;
  }
  return index;
}

long long SnapDownToFrame(long long ticks, const zo::Rational& rate) {
  if (!UsableFrameRate(rate)) return 0;
  return FrameStart(FrameIndexAt(ticks, rate), rate);
}

long long OneFrameTicks(const zo::Rational& rate) {
  if (!UsableFrameRate(rate)) return 1;
  return std::max(1LL, zo::detail::MulDivRound(rate.den, zo::kTicksPerSecond, rate.num));
}

bool CheckedAdd(long long a, long long b, long long* out) {
  long long sum = 0;
  if (__builtin_add_overflow(a, b, &sum)) return false;
  *out = sum;
  return true;
}

bool IsKnownClipKind(ClipKind kind) {
  const int32_t value = static_cast<int32_t>(kind);
  return value >= 0 && value <= static_cast<int32_t>(ClipKind::Caption);
}

bool ClipKindFitsTrack(ClipKind clipKind, TrackKind trackKind) {
  if (!IsKnownClipKind(clipKind)) return false;
  if (clipKind == ClipKind::Audio) return trackKind == TrackKind::Audio;
  if (clipKind == ClipKind::Transcript) return trackKind == TrackKind::Transcript;
  return trackKind == TrackKind::Video;
}

std::vector<uint64_t> RippleTrackSet(const Sequence& sequence, const std::vector<uint64_t>& tracks) {
  const std::unordered_set<uint64_t> named(tracks.begin(), tracks.end());
  std::vector<uint64_t> set;
  for (const Track* track : sequence.AllTracks()) {
    const Track::Data& fields = track->Fields();
    if (fields.locked) continue;
    if (fields.syncLocked || named.count(fields.id) != 0) set.push_back(fields.id);
  }
  return set;
}

void InsertGapOnRippleTracks(Project& project, Sequence& sequence, const std::vector<uint64_t>& tracks,
                             long long at, long long length) {
  if (length <= 0) return;
  const std::vector<uint64_t> set = RippleTrackSet(sequence, tracks);
  SplitDirectAt(project, sequence, set, at);
  const zo::Rational rate = sequence.Fields().frameRate;
  for (uint64_t id : set) {
    Track* track = sequence.FindTrack(id);
    if (track == nullptr) continue;
    track->InsertGap(at, length, project.NextId(), rate);
  }
}

bool SplitDirectAt(Project& project, Sequence& sequence, const std::vector<uint64_t>& tracks, long long at) {
  struct Noted {
    uint64_t trackId;
    uint64_t linkGroupId;
    uint64_t clipId;
  };
  std::vector<Noted> noted;
  std::unordered_map<uint64_t, int32_t> linkCounts;
  for (uint64_t id : tracks) {
    const Track* track = std::as_const(sequence).FindTrack(id);
    if (track == nullptr) continue;
    const Clip* clip = track->ClipAt(at);
    if (clip == nullptr || clip->timelineStart >= at) continue;
    noted.push_back({id, clip->linkGroupId, clip->id});
    if (clip->linkGroupId != 0) ++linkCounts[clip->linkGroupId];
  }
  std::unordered_map<uint64_t, uint64_t> freshLinks;
  for (const Noted& n : noted) {
    if (n.linkGroupId == 0 || linkCounts[n.linkGroupId] < 2 || freshLinks.count(n.linkGroupId) != 0) continue;
    freshLinks[n.linkGroupId] = project.NextId();
  }
  const zo::Rational rate = sequence.Fields().frameRate;
  for (const Noted& n : noted) {
    Track* track = sequence.FindTrack(n.trackId);
    if (track == nullptr) return false;
    const uint64_t rightId = track->SplitAt(at, project.NextId(), rate);
    if (rightId == 0) continue;
    Clip* right = track->FindClip(rightId);
    if (right == nullptr) continue;
    for (Effect& effect : right->effects) effect.id = project.NextId();
    PartitionTranscriptAtCut(*track, at, n.clipId, rightId);
    right = track->FindClip(rightId);
    if (n.linkGroupId != 0) {
      const auto fresh = freshLinks.find(n.linkGroupId);
      right->linkGroupId = fresh == freshLinks.end() ? 0 : fresh->second;
    }
  }
  return true;
}

Track* InsertTrack(Project& project, Sequence& sequence, TrackKind kind, int32_t index) {
  const bool known = kind == TrackKind::Video || kind == TrackKind::Audio || kind == TrackKind::Transcript;
  if (!known) return nullptr;
  const int32_t countBefore = static_cast<int32_t>(std::as_const(sequence).TracksOfKind(kind).size());
  Track* added = AppendTrack(project, sequence, kind);
  if (added == nullptr) return nullptr;
  if (index < 0 || index >= countBefore) return added;
  Sequence::TrackList& list = sequence.TracksOfKind(kind);
  std::rotate(list.begin() + index, list.end() - 1, list.end());
  return &list[static_cast<size_t>(index)];
}

void ApplyTrackShift(Sequence& sequence, const TrackShift& shift) {
  if (shift.delta == 0) return;
  Track* track = sequence.FindTrack(shift.trackId);
  if (track == nullptr) return;
  track->ShiftClips(shift.at, shift.delta, shift.pinnedClip, true);
  bool anyTransition = false;
  for (const Transition& transition : track->Transitions()) {
    if (transition.cutPoint >= shift.at) anyTransition = true;
  }
  if (anyTransition) {
    for (Transition& transition : track->EnsureUniqueTransitions()) {
      if (transition.cutPoint >= shift.at) transition.cutPoint = SaturatingAdd(transition.cutPoint, shift.delta);
    }
    Track::TransitionList& list = track->EnsureUniqueTransitions();
    std::stable_sort(list.begin(), list.end(),
                     [](const Transition& a, const Transition& b) { return a.Start() < b.Start(); });
  }
  track->SortClips();
}

void ShiftRippleTracks(Sequence& sequence, const std::vector<uint64_t>& tracks, long long at, long long delta,
                       const std::map<uint64_t, uint64_t>& pinned) {
  if (delta == 0) return;
  for (uint64_t id : RippleTrackSet(sequence, tracks)) {
    const auto found = pinned.find(id);
    ApplyTrackShift(sequence, {id, at, delta, found == pinned.end() ? 0 : found->second});
  }
}

std::wstring TrackShiftIssue(const Sequence& sequence, const TrackShift& shift) {
  const Track* track = sequence.FindTrack(shift.trackId);
  if (track == nullptr || shift.delta == 0) return {};
  const std::wstring name = L"\u201C" + track->Name() + L"\u201D";
  // Where each clip would be: moved clips shifted, the others in place.
  std::vector<std::pair<long long, long long>> spans;
  spans.reserve(track->ClipCount());
  for (size_t k = 0; k < track->ClipCount(); ++k) {
    const Clip& clip = track->ClipAtPosition(k);
    long long start = clip.timelineStart;
    const bool moves = clip.timelineStart >= shift.at && clip.id != shift.pinnedClip;
    if (moves && !CheckedAdd(start, shift.delta, &start)) {
      return L"Moving the clips of track " + name + L" would run past the end of the timeline.";
    }
    long long end = 0;
    if (!CheckedAdd(start, clip.timelineDuration, &end)) {
      return L"Moving the clips of track " + name + L" would run past the end of the timeline.";
    }
    if (start < 0) return L"Moving the clips of track " + name + L" would put a clip before the start of the timeline.";
    spans.emplace_back(start, end);
  }
  // A stable re-sort like the shift's own; adjacent spans must not overlap.
  std::stable_sort(spans.begin(), spans.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  for (size_t k = 1; k < spans.size(); ++k) {
    if (spans[k].first < spans[k - 1].second) {
      return L"Track " + name + L" is sync-locked and has clips in the way, so the edit would make them overlap.";
    }
  }
  return {};
}

std::wstring RippleShiftIssue(const Sequence& sequence, const std::vector<uint64_t>& tracks, long long at,
                              long long delta, const std::map<uint64_t, uint64_t>& pinned) {
  if (delta == 0) return {};
  for (uint64_t id : RippleTrackSet(sequence, tracks)) {
    const auto found = pinned.find(id);
    std::wstring issue = TrackShiftIssue(sequence, {id, at, delta, found == pinned.end() ? 0 : found->second});
    if (!issue.empty()) return issue;
  }
  return {};
}

}  // namespace command_detail

}  // namespace rmt::project
