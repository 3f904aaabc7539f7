// Effect commands on a large sequence: 50 tracks of 2,000 clips each.
// Two workloads of 10,000 operations each, compared with the snapshot floor:
//  - a drag: 10,000 SetEffectParameter pushes on one parameter at one time,
//    all merging into one undo step;
//  - 10,000 AddEffect pushes, each undone at once.
// The floor is 10,000 memcpy calls of one track's clip list (the bytes an
// edit of one clip must copy at the least).

#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <vector>

#include "reelmint/project/effect_commands.h"
#include "reelmint/project/effect_parameter_commands.h"
#include "reelmint/project/project.h"
#include "zo/core/command_stack.h"

namespace {

using namespace rmt::project;

constexpr int kTracks = 50;
constexpr int kClips = 2000;
constexpr int kOperations = 10000;
constexpr long long kSecond = zo::kTicksPerSecond;

struct Base {
  Project project;
  uint64_t sequenceId = 0;
  uint64_t clipId = 0;    // a video clip in the middle of the first track
  uint64_t effectId = 0;  // its effect
};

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
      const bool audio = track->Kind() == TrackKind::Audio;
      std::vector<Clip> clips;
      clips.reserve(kClips);
      for (int k = 0; k < kClips; ++k) {
        Clip c;
        c.id = b.project.NextId();
        c.kind = audio ? ClipKind::Audio : ClipKind::Video;
        c.timelineStart = 2 * k * kSecond;
        c.timelineDuration = kSecond;
        c.sourceOut = kSecond;
        Effect effect;
        effect.id = b.project.NextId();
        effect.type = EffectType{audio ? 42 : 1};
        EffectParam amount;
        amount.name = L"Amount";
        amount.maximum = 1e9;
        effect.params.push_back(amount);
        c.effects.push_back(effect);
        if (!audio && k == kClips / 2 && b.clipId == 0) {
          b.clipId = c.id;
          b.effectId = effect.id;
        }
        clips.push_back(c);
      }
      track->InsertBatch(std::move(clips));
    }
    return b;
  }();
  return base;
}

void BM_CoalescingParameterPushes(benchmark::State& state) {
  const Base& base = TheBase();
  for (auto _ : state) {
    state.PauseTiming();
    Project project = base.project;
    zo::CommandStack<Project> history;
    uint64_t now = 0;
    history.SetClock([&now] { return now += 10; });
    state.ResumeTiming();
    for (int i = 0; i < kOperations; ++i) {
      history.Push(project, commands::SetEffectParameter(base.sequenceId, base.clipId, base.effectId, L"Amount",
                                                         static_cast<double>(i + 1), 0));
    }
    state.PauseTiming();
    if (history.EntryCount() != 1) state.SkipWithError("the drag did not merge into one step");
    state.ResumeTiming();
  }
}
BENCHMARK(BM_CoalescingParameterPushes)->Unit(benchmark::kMillisecond);

void BM_AddEffectAndUndo(benchmark::State& state) {
  const Base& base = TheBase();
  for (auto _ : state) {
    state.PauseTiming();
    Project project = base.project;
    zo::CommandStack<Project> history;
    state.ResumeTiming();
    for (int i = 0; i < kOperations; ++i) {
      history.Push(project, commands::AddEffect(base.sequenceId, {base.clipId}, EffectType{1}));
      history.Undo(project);
    }
  }
}
BENCHMARK(BM_AddEffectAndUndo)->Unit(benchmark::kMillisecond);

void BM_SnapshotFloor(benchmark::State& state) {
  const Base& base = TheBase();
  const Track& track = base.project.FindSequence(base.sequenceId)->TracksOfKind(TrackKind::Video)[0];
  const Track::ClipList& clips = *track.Fields().clips;
  const size_t bytes = clips.size() * sizeof(clips[0]);
  std::vector<unsigned char> copy(bytes);
  for (auto _ : state) {
    for (int i = 0; i < kOperations; ++i) {
      std::memcpy(copy.data(), static_cast<const void*>(clips.data()), bytes);
      benchmark::ClobberMemory();
    }
  }
}
BENCHMARK(BM_SnapshotFloor)->Unit(benchmark::kMillisecond);

}  // namespace
