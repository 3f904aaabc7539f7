// The project's copy-on-write blocks against a naive deep-copying model.
//
// (a) One clip edit (move, trim, split) in a project of 100,000 clips on 20
//     tracks, followed by putting back the snapshot taken before it (what
//     undo holds): time and bytes allocated by the edit. The naive model
//     deep-copies the whole project as its undo state instead. A 10,000-clip
//     project on the same 20 tracks shows how the cost follows the clips of
//     one track.
// (b) Project::CheckInvariants on 100,000 clips and 10,000 media items.
//
// Bytes are counted by a global operator new that is live only around the
// measured step.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <new>
#include <string>

#include "reelmint/project/project.h"

namespace {

std::atomic<bool> g_counting{false};
std::atomic<uint64_t> g_bytes{0};

}  // namespace

// Kept out of line so that the compiler does not pair the malloc and free
// inside them with the new and delete of their callers.
__attribute__((noinline)) void* operator new(std::size_t size) {
  if (g_counting.load(std::memory_order_relaxed)) g_bytes.fetch_add(size, std::memory_order_relaxed);
  if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
  throw std::bad_alloc();
}
__attribute__((noinline)) void operator delete(void* p) noexcept { std::free(p); }
__attribute__((noinline)) void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace {

using namespace rmt::project;

constexpr long long kSecond = zo::kTicksPerSecond;
constexpr int kTracks = 20;  // 10 video, 10 audio

struct Built {
  Project project;
  uint64_t sequenceId = 0;
  uint64_t trackId = 0;  // a video track in the middle of the list
  uint64_t clipId = 0;   // a clip in the middle of that track
  long long clipStart = 0;
};

// Clips of 1 s every 2 s, sourcing the media items round-robin; media filed
// in 100 folders.
Built BuildProject(int clipCount, int mediaCount) {
  Built built;
  Project& p = built.project;
  std::vector<uint64_t> folders;
  for (int i = 0; i < 100; ++i) folders.push_back(p.AddBin(L"Folder " + std::to_wstring(i), 0).id);
  std::vector<uint64_t> media;
  for (int i = 0; i < mediaCount; ++i) {
    MediaItem item;
    item.path = "/media/clip" + std::to_string(i) + ".mov";
    item.videoStreams = 1;
    item.audioStreams = 1;
    item.duration = 60 * kSecond;
    item.width = 1920;
    item.height = 1080;
    item.posterFrame = kSecond;
    media.push_back(p.AddMedia(std::move(item), folders[static_cast<size_t>(i) % folders.size()]).id);
  }
  built.sequenceId = p.CreateSequence(L"Main", {25, 1}, 1920, 1080, 48000, SequenceKind::Timeline, 0).Id();
  for (int t = 1; t < kTracks / 2; ++t) {
    command_detail::AppendTrack(p, *p.FindSequence(built.sequenceId), TrackKind::Video);
    command_detail::AppendTrack(p, *p.FindSequence(built.sequenceId), TrackKind::Audio);
  }
  const int perTrack = clipCount / kTracks;
  size_t source = 0;
  for (Track* track : p.FindSequence(built.sequenceId)->AllTracks()) {
    std::vector<Clip> clips;
    clips.reserve(static_cast<size_t>(perTrack));
    for (int i = 0; i < perTrack; ++i) {
      Clip clip;
      clip.id = p.NextId();
      clip.kind = track->Kind() == TrackKind::Audio ? ClipKind::Audio : ClipKind::Video;
      clip.sourceId = media[source++ % media.size()];
      clip.timelineStart = 2LL * i * kSecond;
      clip.timelineDuration = kSecond;
      clip.sourceOut = kSecond;
      clips.push_back(std::move(clip));
    }
    track->InsertBatch(std::move(clips));
  }
  const Track& middle = p.FindSequence(built.sequenceId)->Fields().videoTracks[kTracks / 4];
  built.trackId = middle.Id();
  const Clip& clip = middle.ClipAtPosition(middle.ClipCount() / 2);
  built.clipId = clip.id;
  built.clipStart = clip.timelineStart;
  return built;
}

// What a model without shared blocks pays for an undo state: every block
// copied, down to each clip and media item.
Project DeepCopy(const Project& source) {
  Project copy = source;
  copy.EnsureUnique();
  copy.EnsureUniqueBins();
  copy.EnsureUniqueGraphicDefinitions();
  copy.EnsureUniqueCaptionStyles();
  copy.EnsureUniqueMediaIndices();
  for (size_t i = 0; i < copy.Media().size(); ++i) copy.MutableMediaAt(i);
  for (Sequence& sequence : copy.EnsureUniqueSequences()) {
    sequence.EnsureUniqueMarkers();
    sequence.EnsureUniqueTranscriptGroups();
    for (Track* track : sequence.AllTracks()) {
      track->EnsureUniqueClipIndex();
      track->EnsureUniqueTransitions();
      for (size_t i = 0; i < track->ClipCount(); ++i) track->MutableClipAt(i);
    }
  }
  return copy;
}

enum Edit { kMove = 0, kTrim = 1, kSplit = 2 };

bool ApplyEdit(Project& p, const Built& b, int edit) {
  Track& track = *p.FindSequence(b.sequenceId)->FindTrack(b.trackId);
  switch (edit) {
    case kMove:
      return track.MoveTo(b.clipId, b.clipStart + kSecond / 2);
    case kTrim:
      return track.TrimTail(b.clipId, b.clipStart + kSecond / 2, {25, 1});
    default:
      return track.SplitAt(b.clipStart + kSecond / 2, p.NextId(), {25, 1}) != 0;
  }
}

const char* EditName(int edit) { return edit == kMove ? "move" : edit == kTrim ? "trim" : "split"; }

// Snapshot, edit, put the snapshot back: the undo state is one pointer.
void BM_CowEditAndRestore(benchmark::State& state) {
  Built b = BuildProject(static_cast<int>(state.range(0)), 1000);
  const int edit = static_cast<int>(state.range(1));
  uint64_t bytes = 0;
  for (auto _ : state) {
    const Project before = b.project;
    g_bytes.store(0);
    g_counting.store(true);
    const bool ok = ApplyEdit(b.project, b, edit);
    g_counting.store(false);
    bytes += g_bytes.load();
    if (!ok) state.SkipWithError("edit refused");
    b.project = before;
  }
  state.SetLabel(EditName(edit));
  state.counters["bytes_per_edit"] = static_cast<double>(bytes) / static_cast<double>(state.iterations());
}

// The naive model: a deep copy as the undo state, the edit, then the copy put
// back.
void BM_DeepCopyEditAndRestore(benchmark::State& state) {
  Built b = BuildProject(static_cast<int>(state.range(0)), 1000);
  const int edit = static_cast<int>(state.range(1));
  uint64_t bytes = 0;
  for (auto _ : state) {
    g_bytes.store(0);
    g_counting.store(true);
    Project before = DeepCopy(b.project);
    const bool ok = ApplyEdit(b.project, b, edit);
    g_counting.store(false);
    bytes += g_bytes.load();
    if (!ok) state.SkipWithError("edit refused");
    b.project = std::move(before);
  }
  state.SetLabel(EditName(edit));
  state.counters["bytes_per_edit"] = static_cast<double>(bytes) / static_cast<double>(state.iterations());
}

void EditArgs(benchmark::internal::Benchmark* bench) {
  for (int clips : {10000, 100000}) {
    for (int edit : {kMove, kTrim, kSplit}) bench->Args({clips, edit});
  }
}

BENCHMARK(BM_CowEditAndRestore)->Apply(EditArgs)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DeepCopyEditAndRestore)->Apply(EditArgs)->Unit(benchmark::kMicrosecond);

void BM_CheckInvariants(benchmark::State& state) {
  const Built b = BuildProject(100000, 10000);
  if (!b.project.CheckInvariants()) state.SkipWithError("the built project breaks an invariant");
  for (auto _ : state) benchmark::DoNotOptimize(b.project.CheckInvariants());
}
BENCHMARK(BM_CheckInvariants)->Unit(benchmark::kMillisecond);

}  // namespace
