// Timeline edit commands on a large sequence: 24 tracks of 4,000 clips each.
// Each edit's Apply and Undo are timed separately and compared with the
// copy-on-write floor: copying the clip vectors the edit touches, once.

#include <benchmark/benchmark.h>

#include <functional>
#include <memory>
#include <vector>

#include "reelmint/project/clip_move_commands.h"
#include "reelmint/project/clip_placement_commands.h"
#include "reelmint/project/clip_removal_commands.h"
#include "reelmint/project/clip_split_commands.h"
#include "reelmint/project/edit_bases.h"
#include "reelmint/project/project.h"

namespace {

using namespace rmt::project;

constexpr int kTracks = 24;
constexpr int kClips = 4000;
constexpr long long kSecond = zo::kTicksPerSecond;

struct Base {
  Project project;
  uint64_t sequenceId = 0;
  uint64_t firstVideo = 0;
  uint64_t middleClip = 0;
  uint64_t nudgeClip = 0;
};

// Clips of 1 s every 2 s, so that every track has gaps to nudge into.
const Base& TheBase() {
  static const Base base = [] {
    Base b;
    Sequence& s = b.project.CreateSequence(L"Bench", {25, 1}, 1920, 1080, 48000, SequenceKind::Timeline, 0);
    b.sequenceId = s.Id();
    for (int t = 2; t < kTracks; ++t) {
      command_detail::AppendTrack(b.project, *b.project.FindSequence(b.sequenceId),
                                  t % 2 == 0 ? TrackKind::Video : TrackKind::Audio);
    }
    Sequence& seq = *b.project.FindSequence(b.sequenceId);
    for (Track* track : seq.AllTracks()) {
      std::vector<Clip> clips;
      clips.reserve(kClips);
      for (int k = 0; k < kClips; ++k) {
        Clip c;
        c.id = b.project.NextId();
        c.kind = track->Kind() == TrackKind::Audio ? ClipKind::Audio : ClipKind::Video;
        c.timelineStart = 2 * k * kSecond;
        c.timelineDuration = kSecond;
        c.sourceOut = kSecond;
        clips.push_back(c);
        if (k == kClips / 2 && b.middleClip == 0) b.middleClip = c.id;
        if (k == kClips / 2 + 1 && b.nudgeClip == 0) b.nudgeClip = c.id;
      }
      track->InsertBatch(std::move(clips));
    }
    b.firstVideo = seq.TracksOfKind(TrackKind::Video)[0].Id();
    seq.EnsureUnique().playhead = kClips * kSecond + kSecond / 2;
    return b;
  }();
  return base;
}

using Factory = std::function<std::unique_ptr<zo::Command<Project>>(const Base&)>;

void TimeApply(benchmark::State& state, const Factory& make) {
  const Base& base = TheBase();
  for (auto _ : state) {
    state.PauseTiming();
    Project project = base.project;
    auto command = make(base);
    state.ResumeTiming();
    const bool ok = command->Apply(project);
    benchmark::DoNotOptimize(ok);
    state.PauseTiming();
    if (!ok) state.SkipWithError("edit refused");
    command.reset();
    project = Project();
    state.ResumeTiming();
  }
}

void TimeUndo(benchmark::State& state, const Factory& make) {
  const Base& base = TheBase();
  for (auto _ : state) {
    state.PauseTiming();
    Project project = base.project;
    auto command = make(base);
    if (!command->Apply(project)) state.SkipWithError("edit refused");
    state.ResumeTiming();
    benchmark::DoNotOptimize(command->Revert(project));
    state.PauseTiming();
    command.reset();
    project = Project();
    state.ResumeTiming();
  }
}

std::unique_ptr<zo::Command<Project>> InsertAtZero(const Base& b) {
  Clip c;
  c.timelineDuration = kSecond;
  c.sourceOut = kSecond;
  return commands::AddClip(b.sequenceId, b.firstVideo, c, EditMode::Insert);
}
std::unique_ptr<zo::Command<Project>> SplitAll(const Base& b) {
  return commands::AddEdit(b.sequenceId, kClips * kSecond + kSecond / 2, 0, true, false);
}
std::unique_ptr<zo::Command<Project>> RippleDelete(const Base& b) {
  return commands::RemoveClips(b.sequenceId, {b.middleClip}, DeleteMode::Extract);
}
std::unique_ptr<zo::Command<Project>> Nudge(const Base& b) {
  return commands::MoveClips(b.sequenceId, {b.nudgeClip}, kSecond / 25, 0);
}

void BM_InsertAtZeroApply(benchmark::State& s) { TimeApply(s, InsertAtZero); }
void BM_InsertAtZeroUndo(benchmark::State& s) { TimeUndo(s, InsertAtZero); }
void BM_SplitAllTracksApply(benchmark::State& s) { TimeApply(s, SplitAll); }
void BM_SplitAllTracksUndo(benchmark::State& s) { TimeUndo(s, SplitAll); }
void BM_RippleDeleteApply(benchmark::State& s) { TimeApply(s, RippleDelete); }
void BM_RippleDeleteUndo(benchmark::State& s) { TimeUndo(s, RippleDelete); }
void BM_NudgeOneClipApply(benchmark::State& s) { TimeApply(s, Nudge); }
void BM_NudgeOneClipUndo(benchmark::State& s) { TimeUndo(s, Nudge); }

// The floor: copy the clip vectors of `tracks` tracks once.
void CopyFloor(benchmark::State& state, int tracks) {
  const Base& base = TheBase();
  const Sequence& seq = *base.project.FindSequence(base.sequenceId);
  const std::vector<const Track*> all = seq.AllTracks();
  for (auto _ : state) {
    for (int t = 0; t < tracks; ++t) {
      Track::ClipList copy = *all[static_cast<size_t>(t)]->Fields().clips;
      benchmark::DoNotOptimize(copy.data());
    }
  }
}
void BM_FloorCopyAllTracks(benchmark::State& s) { CopyFloor(s, kTracks); }
void BM_FloorCopyOneTrack(benchmark::State& s) { CopyFloor(s, 1); }

BENCHMARK(BM_InsertAtZeroApply)->Unit(benchmark::kMicrosecond)->Iterations(5);
BENCHMARK(BM_InsertAtZeroUndo)->Unit(benchmark::kMicrosecond)->Iterations(5);
BENCHMARK(BM_SplitAllTracksApply)->Unit(benchmark::kMicrosecond)->Iterations(5);
BENCHMARK(BM_SplitAllTracksUndo)->Unit(benchmark::kMicrosecond)->Iterations(5);
BENCHMARK(BM_RippleDeleteApply)->Unit(benchmark::kMicrosecond)->Iterations(5);
BENCHMARK(BM_RippleDeleteUndo)->Unit(benchmark::kMicrosecond)->Iterations(5);
BENCHMARK(BM_NudgeOneClipApply)->Unit(benchmark::kMicrosecond)->Iterations(5);
BENCHMARK(BM_NudgeOneClipUndo)->Unit(benchmark::kMicrosecond)->Iterations(5);
BENCHMARK(BM_FloorCopyAllTracks)->Unit(benchmark::kMicrosecond)->Iterations(5);
BENCHMARK(BM_FloorCopyOneTrack)->Unit(benchmark::kMicrosecond)->Iterations(5);

}  // namespace
