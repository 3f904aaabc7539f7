#include "reelmint/exporting/visualization_features.h"

#include <gtest/gtest.h>

#include "reelmint/engine/feature_store.h"
#include "reelmint/exporting/export_queue.h"
#include "reelmint/exporting/export_request.h"
#include "reelmint/project/project.h"
#include "reelmint/project/sequence.h"
#include "reelmint/project/track.h"
#include "zo/audio/feature_track.h"

namespace rmt::exporting {
namespace {

using rmt::project::Clip;
using rmt::project::ClipKind;
using rmt::project::Project;
using rmt::project::Sequence;

constexpr long long kSecond = zo::kTicksPerSecond;

struct Fixture {
  Project project;

  uint64_t AddMedia(const wchar_t* name, int32_t audioStreams) {
    rmt::project::MediaItem item;
    item.name = name;
    item.path = std::filesystem::path("/media") / std::wstring(name);
    item.audioStreams = audioStreams;
    return project.AddMedia(item, 0).id;
  }
  uint64_t AddSequence() {
    return project.CreateSequence(L"S", {25, 1}, 1920, 1080, 48000, rmt::project::SequenceKind::Timeline, 0)
        .Id();
  }
  // Appends a clip of `kind` naming `source` after the track's last clip.
  void AddClip(uint64_t sequenceId, ClipKind kind, uint64_t source, int32_t stream = 0, bool enabled = true) {
    Sequence* s = project.FindSequence(sequenceId);
    rmt::project::Track& track = s->EnsureUnique().videoTracks.at(0);
    Clip c;
    c.id = project.NextId();
    c.kind = kind;
    c.sourceId = source;
    c.streamIndex = stream;
    c.enabled = enabled;
    c.timelineStart = static_cast<long long>(track.ClipCount()) * kSecond;
    c.timelineDuration = kSecond;
    c.sourceOut = kSecond;
    ASSERT_TRUE(track.Insert(c));
  }
  std::vector<VisualizationSource> Collect(uint64_t sequenceId) const {
    std::vector<VisualizationSource> sources;
    std::set<uint64_t> path;
    CollectVisualizationSources(project, *project.FindSequence(sequenceId), sources, path, 0);
    EXPECT_TRUE(path.empty());
    return sources;
  }
};

TEST(VisualizationFeaturesTest, CollectsEachStreamOnceInFirstFoundOrder) {
  Fixture f;
  const uint64_t song = f.AddMedia(L"song.wav", 2);
  const uint64_t other = f.AddMedia(L"other.wav", 1);
  const uint64_t silent = f.AddMedia(L"silent.mov", 0);
  const uint64_t top = f.AddSequence();
  f.AddClip(top, ClipKind::Visualization, other);
  f.AddClip(top, ClipKind::Visualization, song, 1);
  f.AddClip(top, ClipKind::Visualization, song, 1);  // the same stream again
  f.AddClip(top, ClipKind::Visualization, song, 0);
  f.AddClip(top, ClipKind::Visualization, silent);                       // no audio stream
  f.AddClip(top, ClipKind::Visualization, other, 3, /*enabled=*/false);  // disabled
  f.AddClip(top, ClipKind::Audio, other, 5);                             // draws nothing

  const std::vector<VisualizationSource> sources = f.Collect(top);
  ASSERT_EQ(sources.size(), 3u);
  EXPECT_EQ(sources[0].mediaId, other);
  EXPECT_EQ(sources[0].media.name, L"other.wav");
  EXPECT_EQ(sources[1].mediaId, song);
  EXPECT_EQ(sources[1].stream, 1);
  EXPECT_EQ(sources[2].mediaId, song);
  EXPECT_EQ(sources[2].stream, 0);
}

TEST(VisualizationFeaturesTest, NestingIsSearchedNineLevelsDeepAndCyclesEnd) {
  // chain[0] nests chain[1] ... nests chain[n]; the visualization sits in the last.
  for (const auto& [levels, found] : {std::pair{8, true}, std::pair{9, false}}) {
    Fixture f;
    const uint64_t song = f.AddMedia(L"song.wav", 2);
    std::vector<uint64_t> chain;
    for (int i = 0; i <= levels; ++i) chain.push_back(f.AddSequence());
    for (int i = 0; i < levels; ++i) f.AddClip(chain[i], ClipKind::Nested, chain[i + 1]);
    f.AddClip(chain.back(), ClipKind::Visualization, song);
    EXPECT_EQ(f.Collect(chain[0]).size(), found ? 1u : 0u) << levels;
  }

  // A nests B twice and B nests A: each path ends where it meets itself.
  Fixture f;
  const uint64_t song = f.AddMedia(L"song.wav", 2);
  const uint64_t a = f.AddSequence();
  const uint64_t b = f.AddSequence();
  f.AddClip(a, ClipKind::Nested, b);
  f.AddClip(a, ClipKind::Nested, b);
  f.AddClip(b, ClipKind::Nested, a);
  f.AddClip(b, ClipKind::Nested, b);
  f.AddClip(b, ClipKind::Visualization, song);
  const std::vector<VisualizationSource> sources = f.Collect(a);
  ASSERT_EQ(sources.size(), 1u);
  EXPECT_EQ(sources[0].mediaId, song);
}

// A scripted analysis that records what it was asked and what the queue
// showed meanwhile.
struct ScriptedAnalysis {
  ExportQueue* queue = nullptr;
  std::vector<std::wstring> activities;
  std::vector<std::wstring> built;
  std::vector<std::filesystem::path> written;
  std::wstring failOn;  // media name whose analysis fails
  std::wstring cancelOn;
  std::wstring onDisk;  // media name whose cache file holds a track

  AudioFeatureAnalysis Make(bool withCache = true) {
    AudioFeatureAnalysis a;
    if (withCache) {
      a.cachePathFor = [](const std::filesystem::path& folder, const rmt::project::MediaItem& m,
                          int32_t stream) {
        return folder / (m.path.filename().string() + "." + std::to_string(stream));
      };
      a.loadFromDisk = [this](const std::filesystem::path& p) -> std::optional<zo::audio::FeatureTrack> {
        if (!onDisk.empty() && p.filename().string().starts_with(std::filesystem::path(onDisk).string()))
          return zo::audio::FeatureTrack{};
        return std::nullopt;
      };
      a.writeToDisk = [this](const std::filesystem::path& p, const zo::audio::FeatureTrack&) {
        written.push_back(p);
      };
    }
    a.build = [this](const rmt::project::MediaItem& m, int32_t, const std::atomic<bool>& cancel,
                     std::string* error) -> std::optional<zo::audio::FeatureTrack> {
      activities.push_back(queue->Status().activity);
      built.push_back(m.name);
      if (m.name == cancelOn) {
        queue->Cancel();
        EXPECT_TRUE(cancel.load());
        return std::nullopt;
      }
      if (m.name == failOn) {
        *error = "The file holds no audio that can be decoded.";
        return std::nullopt;
      }
      zo::audio::FeatureTrack track;
      track.sampleRate = 48000;
      track.channelCount = 2;
      return track;
    };
    return a;
  }
};

struct PrepareFixture : Fixture {
  ExportQueue queue;
  rmt::engine::FeatureStore store{rmt::engine::FeatureStore::kDefaultByteBudget};
  ScriptedAnalysis analysis;
  uint64_t top = 0;
  uint64_t song = 0;
  uint64_t other = 0;

  PrepareFixture() {
    analysis.queue = &queue;
    song = AddMedia(L"song.wav", 2);
    other = AddMedia(L"other.wav", 1);
    top = AddSequence();
  }
  bool Prepare(std::wstring* message, const AudioFeatureAnalysis& a, std::filesystem::path cache = {}) {
    ExportRequest request;
    request.project = project;
    request.sequenceId = top;
    request.featureCacheDirectory = std::move(cache);
    return PrepareVisualizationFeatures(queue, request, *request.project.FindSequence(top), store, message,
                                        a);
  }
  bool Has(uint64_t mediaId, int32_t stream = 0) const {
    return store.Find(rmt::engine::FeatureKey::From(*project.FindMedia(mediaId), stream)) != nullptr;
  }
};

TEST(VisualizationFeaturesTest, AnalysesEachSourceOnceShowingItsTurn) {
  PrepareFixture f;
  f.AddClip(f.top, ClipKind::Visualization, f.song);
  f.AddClip(f.top, ClipKind::Visualization, f.song);
  std::wstring message;
  EXPECT_TRUE(f.Prepare(&message, f.analysis.Make()));
  EXPECT_EQ(f.analysis.activities, (std::vector<std::wstring>{L"Analyzing Audio"}));
  EXPECT_TRUE(f.Has(f.song));
  EXPECT_TRUE(message.empty());

  // A second file: the first is in the store already and is not analysed again.
  f.AddClip(f.top, ClipKind::Visualization, f.other);
  f.analysis.activities.clear();
  f.analysis.built.clear();
  EXPECT_TRUE(f.Prepare(&message, f.analysis.Make()));
  EXPECT_EQ(f.analysis.built, (std::vector<std::wstring>{L"other.wav"}));
  EXPECT_EQ(f.analysis.activities, (std::vector<std::wstring>{L"Analyzing Audio (2 of 2)"}));

  PrepareFixture fresh;
  fresh.AddClip(fresh.top, ClipKind::Visualization, fresh.song);
  fresh.AddClip(fresh.top, ClipKind::Visualization, fresh.other);
  EXPECT_TRUE(fresh.Prepare(nullptr, fresh.analysis.Make()));
  EXPECT_EQ(fresh.analysis.activities,
            (std::vector<std::wstring>{L"Analyzing Audio (1 of 2)", L"Analyzing Audio (2 of 2)"}));
  EXPECT_TRUE(fresh.Has(fresh.song));
  EXPECT_TRUE(fresh.Has(fresh.other));

  // Nothing drawn, nothing analysed.
  PrepareFixture none;
  EXPECT_TRUE(none.Prepare(&message, none.analysis.Make()));
  EXPECT_TRUE(none.analysis.built.empty());
}

TEST(VisualizationFeaturesTest, DiskCacheIsReadFirstAndFilledAfterAnalysis) {
  PrepareFixture f;
  f.AddClip(f.top, ClipKind::Visualization, f.song);
  f.AddClip(f.top, ClipKind::Visualization, f.other, 0);
  f.analysis.onDisk = L"song.wav";
  EXPECT_TRUE(f.Prepare(nullptr, f.analysis.Make(), "/cache"));
  EXPECT_EQ(f.analysis.built, (std::vector<std::wstring>{L"other.wav"}));
  EXPECT_EQ(f.analysis.written, (std::vector<std::filesystem::path>{"/cache/other.wav.0"}));
  EXPECT_TRUE(f.Has(f.song));
  EXPECT_TRUE(f.Has(f.other));

  // Without a cache folder the disk is never touched.
  PrepareFixture g;
  g.AddClip(g.top, ClipKind::Visualization, g.song);
  g.analysis.onDisk = L"song.wav";
  EXPECT_TRUE(g.Prepare(nullptr, g.analysis.Make()));
  EXPECT_EQ(g.analysis.built.size(), 1u);
  EXPECT_TRUE(g.analysis.written.empty());
}

TEST(VisualizationFeaturesTest, FailureNamesTheFileAndTheReason) {
  struct Case {
    bool withBuild;
    const wchar_t* expected;
  };
  const Case cases[] = {
      {true,
       L"The audio a Music Visualization draws could not be analyzed (song.wav). The file holds no audio "
       L"that can "
       L"be decoded."},
      {false,
       L"The audio a Music Visualization draws could not be analyzed (song.wav). Analyzing audio is not "
       L"available "
       L"in this build."},
  };
  for (const Case& c : cases) {
    PrepareFixture f;
    f.AddClip(f.top, ClipKind::Visualization, f.song);
    f.AddClip(f.top, ClipKind::Visualization, f.other);
    f.analysis.failOn = L"song.wav";
    AudioFeatureAnalysis a = f.analysis.Make(false);
    if (!c.withBuild) a.build = nullptr;
    std::wstring message;
    EXPECT_FALSE(f.Prepare(&message, a));
    EXPECT_EQ(message, c.expected);
    EXPECT_FALSE(f.Has(f.other));  // the preparation stopped at the failure
  }
}

TEST(VisualizationFeaturesTest, CancellationStopsWithoutAMessage) {
  PrepareFixture f;
  f.AddClip(f.top, ClipKind::Visualization, f.song);
  f.AddClip(f.top, ClipKind::Visualization, f.other);
  f.analysis.cancelOn = L"song.wav";
  std::wstring message;
  EXPECT_FALSE(f.Prepare(&message, f.analysis.Make()));
  EXPECT_TRUE(message.empty());
  EXPECT_EQ(f.analysis.built, (std::vector<std::wstring>{L"song.wav"}));

  // Cancelled before it begins: nothing is analysed.
  PrepareFixture g;
  g.AddClip(g.top, ClipKind::Visualization, g.song);
  g.queue.Cancel();
  EXPECT_FALSE(g.Prepare(&message, g.analysis.Make()));
  EXPECT_TRUE(g.analysis.built.empty());
  EXPECT_TRUE(message.empty());
}

}  // namespace
}  // namespace rmt::exporting
