// The nesting graph of sequences and the questions asked about nested and
// source clips.

#include <algorithm>
#include <unordered_map>

#include "reelmint/project/project.h"

namespace rmt::project {
namespace {

enum class Visit { Unvisited, Visiting, Done };

// Depth-first walk of the nesting graph with remembered depths. The
// recursion is bounded by the depth limit: a visit deeper than it fails.
class NestingWalk {
 public:
  NestingWalk(const Project& project, uint64_t hostId, uint64_t childId) : hostId_(hostId), childId_(childId) {
    sequences_.reserve(project.Sequences().size());
    // The first sequence with an id is the one lookups find.
    for (const Sequence& sequence : project.Sequences()) sequences_.emplace(sequence.Id(), &sequence);
  }

  // The depth of sequence `id`, or -1 when the walk fails.
  int32_t VisitSequence(uint64_t id) {
    auto& state = state_[id];
    if (state.visit == Visit::Visiting) return -1;
    if (state.visit == Visit::Done) return state.depth;
    state.visit = Visit::Visiting;
    const Sequence* sequence = Find(id);
    int32_t depth = 0;
    if (sequence != nullptr) {
      for (const Track* track : sequence->AllTracks()) {
        for (size_t i = 0; i < track->ClipCount(); ++i) {
          const Clip& clip = track->ClipAtPosition(i);
          if (clip.sourceId == 0) continue;
          const bool namesSequence = Find(clip.sourceId) != nullptr;
          if (clip.kind == ClipKind::Audio) {
            if (!namesSequence) continue;
          } else if (clip.kind == ClipKind::Nested) {
            if (!namesSequence) return Fail(id);
          } else {
            continue;
          }
          if (!Follow(clip.sourceId, &depth)) return Fail(id);
        }
      }
    }
    if (id == hostId_ && hostId_ != 0 && !Follow(childId_, &depth)) return Fail(id);
    auto& done = state_[id];
    done.visit = Visit::Done;
    done.depth = depth;
    return depth;
  }

 private:
  struct State {
    Visit visit = Visit::Unvisited;
    int32_t depth = 0;
  };

  const Sequence* Find(uint64_t id) const {
    const auto found = sequences_.find(id);
    return found == sequences_.end() ? nullptr : found->second;
  }

  bool Follow(uint64_t child, int32_t* depth) {
    const int32_t childDepth = VisitSequence(child);
    if (childDepth < 0 || childDepth >= kMaxNestingDepth) return false;
    *depth = std::max(*depth, childDepth + 1);
    return true;
  }

  int32_t Fail(uint64_t id) {
    state_[id].visit = Visit::Done;
    return -1;
  }

  std::unordered_map<uint64_t, const Sequence*> sequences_;
  uint64_t hostId_;
  uint64_t childId_;
  std::unordered_map<uint64_t, State> state_;
};

}  // namespace

bool Project::CheckNestingGraph(uint64_t hostId, uint64_t childId) const {
  if ((hostId == 0) != (childId == 0)) return false;
  if (hostId != 0 && (FindSequence(hostId) == nullptr || FindSequence(childId) == nullptr)) return false;
  NestingWalk walk(*this, hostId, childId);
  for (const Sequence& sequence : Sequences()) {
    if (walk.VisitSequence(sequence.Id()) < 0) return false;
  }
  return true;
}

bool Project::CanNestSequence(uint64_t hostId, uint64_t childId) const {
  if (hostId == childId || hostId == 0 || childId == 0) return false;
  return CheckNestingGraph(hostId, childId);
}

std::vector<Project::NestingHost> Project::NestingHosts(uint64_t sequenceId) const {
  std::vector<NestingHost> hosts;
  if (sequenceId == 0) return hosts;
  const bool isSequence = FindSequence(sequenceId) != nullptr;
  for (const Sequence& sequence : Sequences()) {
    if (sequence.Id() == sequenceId) continue;
    int32_t count = 0;
    for (const Track* track : sequence.AllTracks()) {
      for (size_t i = 0; i < track->ClipCount(); ++i) {
        const Clip& clip = track->ClipAtPosition(i);
        if (clip.sourceId != sequenceId) continue;
        if (clip.kind == ClipKind::Nested || (clip.kind == ClipKind::Audio && isSequence)) ++count;
      }
    }
    if (count > 0) hosts.push_back(NestingHost{sequence.Id(), sequence.Fields().name, count});
  }
  return hosts;
}

NestSyncState Project::NestSyncStateOf(const Sequence& host, const Clip& clip) const {
  if (clip.sourceId == 0 || clip.sourceId == host.Id()) return NestSyncState::NotNested;
  const Sequence* nested = FindSequence(clip.sourceId);
  if (clip.kind == ClipKind::Audio) {
    if (nested == nullptr) return NestSyncState::NotNested;
  } else if (clip.kind != ClipKind::Nested) {
    return NestSyncState::NotNested;
  }
  if (nested == nullptr) return NestSyncState::Missing;
  const long long duration = nested->Duration();
  if (clip.sourceOut > duration || (clip.nestedSourceDuration != 0 && clip.nestedSourceDuration != duration)) {
    return NestSyncState::OutOfDate;
  }
  return NestSyncState::InSync;
}

bool Project::SequenceHasAudioContent(uint64_t sequenceId, int32_t depth) const {
  const Sequence* sequence = FindSequence(sequenceId);
  if (sequence == nullptr) return false;
  for (const Track& track : sequence->Fields().videoTracks) {
    for (const Transition& transition : track.Transitions()) {
      if (!transition.soundId.empty()) return true;
    }
  }
  for (const Track& track : sequence->Fields().audioTracks) {
    for (size_t i = 0; i < track.ClipCount(); ++i) {
      if (track.ClipAtPosition(i).graphicHostId == 0) return true;
    }
  }
  if (depth > 7) return false;
  for (const Track& track : sequence->Fields().videoTracks) {
    for (size_t i = 0; i < track.ClipCount(); ++i) {
      const Clip& clip = track.ClipAtPosition(i);
      if (clip.kind != ClipKind::Nested || clip.sourceId == sequenceId) continue;
      if (SequenceHasAudioContent(clip.sourceId, depth + 1)) return true;
    }
  }
  return false;
}

bool Project::SequenceHasVideoContent(uint64_t sequenceId) const {
  const Sequence* sequence = FindSequence(sequenceId);
  if (sequence == nullptr) return false;
  for (const Track& track : sequence->Fields().videoTracks) {
    if (track.ClipCount() > 0) return true;
  }
  return false;
}

bool Project::ClipPlaysNestedSound(const Clip& clip) const {
  if (clip.sourceId == 0) return false;
  if (clip.kind == ClipKind::Audio) return FindSequence(clip.sourceId) != nullptr;
  if (clip.kind == ClipKind::Nested) return !clip.nestedAudioOnTrack && SequenceHasAudioContent(clip.sourceId, 0);
  return false;
}

long long Project::KnownSourceDurationFor(const Clip& clip) const {
  if (const Sequence* nested = FindSequence(clip.sourceId); nested != nullptr && clip.sourceId != 0) {
    return nested->Duration();
  }
  const MediaItem* item = FindMedia(clip.sourceId);
  switch (clip.kind) {
    case ClipKind::Audio:
    case ClipKind::Visualization:
      return item == nullptr ? 0 : item->duration;
    case ClipKind::Video:
      if (clip.cycleDuration > 0 || item == nullptr || item->stillImage) return 0;
      return item->videoDuration > 0 ? item->videoDuration : item->duration;
    default:
      return 0;
  }
}

}  // namespace rmt::project
