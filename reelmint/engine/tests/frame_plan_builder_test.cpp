#include "reelmint/engine/frame_plan_builder.h"

#include <gtest/gtest.h>

#include "reelmint/engine/feature_store.h"
#include "reelmint/engine/program_prefetch.h"
#include "zo/audio/feature_track.h"
#include "reelmint/project/project.h"
#include "reelmint/project/sequence.h"
#include "reelmint/project/track.h"
#include "reelmint/project/transition.h"
#include "zo/core/tick_time.h"

namespace rmt::engine {
namespace {

using project::Clip;
using project::ClipKind;
using project::MediaItem;
using project::Project;
using project::Sequence;
using project::Track;
using project::Transition;
using project::TransitionType;

constexpr long long kSecond = zo::kTicksPerSecond;

struct Fixture {
  Project project;
  uint64_t media = 0;

  Fixture() {
    MediaItem item;
    item.path = "/media/clip.mov";
    item.name = L"Clip";
    item.videoStreams = 1;
    item.width = 1920;
    item.height = 1080;
    item.frameRate = {25, 1};
    item.videoDuration = 20 * kSecond;
    item.duration = 30 * kSecond;  // the sound runs on after the picture
    media = project.AddMedia(item, 0).id;
  }
  Sequence& NewSequence() {
    return project.CreateSequence(L"S", {25, 1}, 1920, 1080, 48000, project::SequenceKind::Timeline, 0);
  }
  static Track& Video(Sequence& s, size_t i = 0) { return s.EnsureUnique().videoTracks.at(i); }
  static Clip Make(uint64_t id, ClipKind kind, uint64_t source, long long start, long long duration) {
    Clip c;
    c.id = id;
    c.kind = kind;
    c.sourceId = source;
    c.timelineStart = start;
    c.timelineDuration = duration;
    c.sourceOut = duration;
    c.motion.CenterIn(1920, 1080);
    return c;
  }
  Clip Video(uint64_t id, long long start, long long duration) const {
    return Make(id, ClipKind::Video, media, start, duration);
  }
  ProgramFramePlan Plan(const Sequence& s, long long t, bool keepNested = false) const {
    return BuildProgramFramePlan(project, *project.FindSequence(s.Id()), t, false, false, 0, true, nullptr,
                                 keepNested);
  }
};

void AddTransition(Track& track, int type, long long cut, long long duration, uint64_t out, uint64_t in) {
  Transition t;
  t.id = 900 + static_cast<uint64_t>(type);
  t.type = TransitionType{type};
  t.cutPoint = cut;
  t.duration = duration;
  t.outgoingClipId = out;
  t.incomingClipId = in;
  track.EnsureUniqueTransitions().push_back(t);
}

TEST(FramePlanBuilderTest, EmptySequenceAndPlainClip) {
  Fixture f;
  Sequence& s = f.NewSequence();
  ProgramFramePlan empty = f.Plan(s, 0);
  EXPECT_TRUE(empty.layers.empty());
  EXPECT_EQ(empty.frameClass, ProgramFrameClass::Composite);

  ASSERT_TRUE(Fixture::Video(s).Insert(f.Video(1, 0, 4 * kSecond)));
  ProgramFramePlan plan = f.Plan(s, kSecond);
  ASSERT_EQ(plan.layers.size(), 1u);
  EXPECT_EQ(ProgramLayerKindName(plan.layers[0]), "video");
  EXPECT_EQ(plan.layers[0].sourceTime, kSecond);
  EXPECT_EQ(plan.frameClass, ProgramFrameClass::Direct);
  EXPECT_EQ(plan.outputWidth, 1920);
}

TEST(FramePlanBuilderTest, MediaPastItsVideoEndsOneFrameLate) {
  Fixture f;
  Sequence& s = f.NewSequence();
  Clip clip = f.Video(1, 0, 40 * kSecond);
  clip.sourceOut = 40 * kSecond;
  ASSERT_TRUE(Fixture::Video(s).Insert(clip));
  const long long frame = kSecond / 25;
  EXPECT_EQ(f.Plan(s, 20 * kSecond + frame - 1).layers.size(), 1u);
  EXPECT_TRUE(f.Plan(s, 20 * kSecond + frame).layers.empty());
}

TEST(FramePlanBuilderTest, MissingAndOfflineSourcesBecomeSlates) {
  Fixture f;
  Sequence& s = f.NewSequence();
  MediaItem offline;
  offline.path = "/media/away.mov";
  offline.videoStreams = 1;
  offline.offline = true;
  offline.duration = 10 * kSecond;
  const uint64_t away = f.project.AddMedia(offline, 0).id;
  MediaItem sound;
  sound.path = "/media/tone.wav";
  sound.audioStreams = 1;
  sound.duration = 10 * kSecond;
  const uint64_t tone = f.project.AddMedia(sound, 0).id;
  ASSERT_TRUE(Fixture::Video(s).Insert(Fixture::Make(1, ClipKind::Video, 4242, 0, kSecond)));
  ASSERT_TRUE(Fixture::Video(s).Insert(Fixture::Make(2, ClipKind::Video, away, kSecond, kSecond)));
  ASSERT_TRUE(Fixture::Video(s).Insert(Fixture::Make(3, ClipKind::Video, tone, 2 * kSecond, kSecond)));
  struct Row {
    long long time;
    ProgramFrameIssueKind kind;
    const wchar_t* headline;
    const wchar_t* name;
  };
  for (const Row& row : {Row{0, ProgramFrameIssueKind::MediaMissing, L"MEDIA MISSING", L"Media 4242"},
                         Row{kSecond, ProgramFrameIssueKind::MediaOffline, L"MEDIA OFFLINE", L"away.mov"},
                         Row{2 * kSecond, ProgramFrameIssueKind::NoVideoStream, L"NO VIDEO STREAM", L"tone.wav"}}) {
    const ProgramFramePlan plan = f.Plan(s, row.time);
    ASSERT_EQ(plan.layers.size(), 1u);
    ASSERT_TRUE(plan.layers[0].issue.has_value());
    EXPECT_EQ(plan.layers[0].issue->kind, row.kind);
    EXPECT_EQ(plan.layers[0].issue->headline, row.headline);
    EXPECT_EQ(plan.layers[0].issue->name, row.name);
    EXPECT_EQ(plan.frameClass, ProgramFrameClass::Composite);
  }
}

TEST(FramePlanBuilderTest, ClassicTransitions) {
  Fixture f;
  Sequence& s = f.NewSequence();
  Track& v = Fixture::Video(s);
  ASSERT_TRUE(v.Insert(f.Video(1, 0, 4 * kSecond)));
  ASSERT_TRUE(v.Insert(f.Video(2, 4 * kSecond, 4 * kSecond)));
  const long long quarter = 3 * kSecond + kSecond / 2;  // a quarter into a 2 s transition centred on 4 s

  // A cross dissolve is drawn by its package: one layer with two side plans.
  AddTransition(v, 0, 4 * kSecond, 2 * kSecond, 1, 2);
  ProgramFramePlan plan = f.Plan(s, quarter);
  ASSERT_EQ(plan.layers.size(), 1u);
  ASSERT_TRUE(plan.layers[0].smartTransition);
  const ProgramSmartTransitionPlan& smart = *plan.layers[0].smartTransition;
  EXPECT_EQ(smart.packageId, "dissolve");
  EXPECT_FLOAT_EQ(smart.progress, 0.25f);
  ASSERT_TRUE(smart.outgoing && smart.incoming);
  EXPECT_EQ(smart.outgoing->layers.at(0).clip.id, 1u);
  EXPECT_EQ(smart.incoming->layers.at(0).clip.id, 2u);
  EXPECT_TRUE(smart.incoming->transparentBackground);
  EXPECT_EQ(smart.incoming->surfaceBitDepth, 16u);
  EXPECT_FALSE(smart.outgoingFallback.draw);

  // A creative transition without a package reveals the incoming clip.
  v.EnsureUniqueTransitions().clear();
  AddTransition(v, 15, 4 * kSecond, 2 * kSecond, 1, 2);
  plan = f.Plan(s, quarter);
  ASSERT_EQ(plan.layers.size(), 2u);
  EXPECT_EQ(plan.layers[0].clip.id, 1u);
  EXPECT_EQ(plan.layers[0].revealMode, gfx::CompositeRevealMode::kNone);
  EXPECT_EQ(plan.layers[1].clip.id, 2u);
  EXPECT_EQ(plan.layers[1].revealMode, gfx::CompositeRevealMode::kCreativeFirst);
  EXPECT_FLOAT_EQ(plan.layers[1].revealProgress, 0.25f);
  EXPECT_EQ(plan.frameClass, ProgramFrameClass::Composite);

  v.EnsureUniqueTransitions().clear();
  AddTransition(v, 2, 4 * kSecond, 2 * kSecond, 1, 2);  // dip to white, midpoint at the cut
  plan = f.Plan(s, 4 * kSecond);
  ASSERT_EQ(plan.layers.size(), 2u);
  EXPECT_EQ(plan.layers[0].clip.id, 1u);
  EXPECT_TRUE(plan.layers[1].solid);
  EXPECT_FLOAT_EQ(plan.layers[1].solidColor.g, 1.0f);
  EXPECT_FLOAT_EQ(plan.layers[1].transitionOpacity, 1.0f);
}

TEST(FramePlanBuilderTest, UnknownSmartPackageSwapsAtHalfway) {
  Fixture f;
  Sequence& s = f.NewSequence();
  Track& v = Fixture::Video(s);
  ASSERT_TRUE(v.Insert(f.Video(1, 0, 4 * kSecond)));
  ASSERT_TRUE(v.Insert(f.Video(2, 4 * kSecond, 4 * kSecond)));
  AddTransition(v, 57, 4 * kSecond, 2 * kSecond, 1, 2);
  v.EnsureUniqueTransitions().back().package = "no.such.package";
  EXPECT_EQ(f.Plan(s, 3 * kSecond + kSecond / 2).layers.at(0).clip.id, 1u);
  EXPECT_EQ(f.Plan(s, 4 * kSecond).layers.at(0).clip.id, 2u);
}

TEST(FramePlanBuilderTest, AdjustmentNeedsSomethingBelow) {
  Fixture f;
  Sequence& s = f.NewSequence();
  ASSERT_TRUE(Fixture::Video(s).Insert(Fixture::Make(1, ClipKind::Adjustment, 0, 0, kSecond)));
  EXPECT_TRUE(f.Plan(s, 0).layers.empty());
  Track& v2 = s.AddVideoTrack(77, L"V2");
  ASSERT_TRUE(v2.Insert(Fixture::Make(2, ClipKind::Adjustment, 0, 0, kSecond)));
  ASSERT_TRUE(Fixture::Video(s).Insert(f.Video(3, kSecond, kSecond)));
  EXPECT_TRUE(f.Plan(s, kSecond / 2).layers.empty());
}

TEST(FramePlanBuilderTest, NestedSequencesLiftOrStay) {
  Fixture f;
  Sequence& inner = f.NewSequence();
  ASSERT_TRUE(Fixture::Video(inner).Insert(f.Video(10, 0, 10 * kSecond)));
  const uint64_t innerId = inner.Id();  // creating another sequence may move this one
  Sequence& outer = f.NewSequence();
  Clip nest = Fixture::Make(20, ClipKind::Nested, innerId, 0, 4 * kSecond);
  nest.opacity = zo::Curve{50, {}};
  ASSERT_TRUE(Fixture::Video(*f.project.FindSequence(outer.Id())).Insert(nest));
  const Sequence& o = *f.project.FindSequence(outer.Id());

  ProgramFramePlan lifted = f.Plan(o, kSecond);
  ASSERT_EQ(lifted.layers.size(), 1u);
  EXPECT_EQ(lifted.layers[0].clip.id, 10u);
  EXPECT_EQ(lifted.layers[0].outerClipId, 20u);
  EXPECT_FLOAT_EQ(lifted.layers[0].outerOpacity, 0.5f);

  ProgramFramePlan kept = f.Plan(o, kSecond, true);
  ASSERT_EQ(kept.layers.size(), 1u);
  ASSERT_TRUE(kept.layers[0].nestedPlan);
  EXPECT_EQ(ProgramLayerKindName(kept.layers[0]), "nested");
  EXPECT_EQ(kept.layers[0].role, ProgramLayerRole::Nested);
  ProgramFramePlan copy = kept;
  EXPECT_EQ(copy.layers[0].nestedPlan.get(), kept.layers[0].nestedPlan.get());
}

TEST(FramePlanBuilderTest, NestingCyclesAndDepthShowUnavailable) {
  Fixture f;
  // A sequence that nests itself.
  Sequence& self = f.NewSequence();
  ASSERT_TRUE(Fixture::Video(self).Insert(Fixture::Make(1, ClipKind::Nested, self.Id(), 0, kSecond)));
  ProgramFramePlan plan = f.Plan(*f.project.FindSequence(self.Id()), 0, true);
  ASSERT_EQ(plan.layers.size(), 1u);
  ASSERT_TRUE(plan.layers[0].issue.has_value());
  EXPECT_EQ(plan.layers[0].issue->kind, ProgramFrameIssueKind::SequenceUnavailable);

  // Nine levels: the innermost nested clip (depth 8) is unavailable.
  std::vector<uint64_t> ids;
  Sequence& bottom = f.NewSequence();
  ASSERT_TRUE(Fixture::Video(bottom).Insert(f.Video(100, 0, kSecond)));
  ids.push_back(bottom.Id());
  for (int level = 0; level < 9; ++level) {
    Sequence& next = f.NewSequence();
    ASSERT_TRUE(Fixture::Video(next).Insert(
        Fixture::Make(200 + static_cast<uint64_t>(level), ClipKind::Nested, ids.back(), 0, kSecond)));
    ids.push_back(next.Id());
  }
  const ProgramFramePlan* walk = nullptr;
  ProgramFramePlan top = f.Plan(*f.project.FindSequence(ids.back()), 0, true);
  walk = &top;
  int depth = 0;
  while (walk->layers.size() == 1 && walk->layers[0].nestedPlan) {
    walk = walk->layers[0].nestedPlan.get();
    ++depth;
  }
  EXPECT_EQ(depth, 8);
  ASSERT_EQ(walk->layers.size(), 1u);
  ASSERT_TRUE(walk->layers[0].issue.has_value());
  EXPECT_EQ(walk->layers[0].issue->kind, ProgramFrameIssueKind::SequenceUnavailable);
}

TEST(FramePlanBuilderTest, Classification) {
  Fixture f;
  Sequence& s = f.NewSequence();
  ASSERT_TRUE(Fixture::Video(s).Insert(f.Video(1, 0, 4 * kSecond)));
  ProgramFramePlan plan = f.Plan(s, 0);
  EXPECT_EQ(ClassifyProgramFrame(plan), ProgramFrameClass::Direct);

  ProgramFramePlan faded = plan;
  faded.layers[0].clip.opacity = zo::Curve{50, {}};
  EXPECT_EQ(ClassifyProgramFrame(faded), ProgramFrameClass::SingleLayer);

  ProgramFramePlan titled = plan;
  ProgramVideoLayerPlan title;
  title.title = true;
  title.role = ProgramLayerRole::Overlay;
  titled.layers.push_back(title);
  EXPECT_EQ(ClassifyProgramFrame(titled), ProgramFrameClass::Direct);

  for (auto [degrees, expected] : {std::pair{360, ProgramFrameClass::Direct}, {90, ProgramFrameClass::Composite}}) {
    ProgramFramePlan turned = plan;
    turned.outputRotationDegrees = degrees;
    EXPECT_EQ(ClassifyProgramFrame(turned), expected) << degrees;
  }
}

TEST(FramePlanBuilderTest, VisualizationLayersTakeTheirFeaturesFromTheStore) {
  Fixture f;
  MediaItem song;
  song.path = "/media/song.wav";
  song.audioStreams = 1;
  song.duration = 10 * kSecond;
  const uint64_t songId = f.project.AddMedia(song, 0).id;
  Sequence& s = f.NewSequence();
  ASSERT_TRUE(Fixture::Video(s).Insert(Fixture::Make(1, ClipKind::Visualization, songId, 0, 4 * kSecond)));
  const Sequence& seq = *f.project.FindSequence(s.Id());
  auto plan = [&](FeatureStore* store) {
    return BuildProgramFramePlan(f.project, seq, 0, false, false, 0, true, store, false).layers.at(0);
  };
  EXPECT_TRUE(plan(nullptr).featuresPending);

  FeatureStore store(0);
  const FeatureKey key = FeatureKey::From(*f.project.FindMedia(songId), 0);
  ProgramVideoLayerPlan wanted = plan(&store);
  EXPECT_TRUE(wanted.featuresPending);
  EXPECT_FALSE(wanted.audioFeatures);
  const auto wants = store.TakeWants();
  ASSERT_EQ(wants.size(), 1u);
  EXPECT_EQ(wants[0].owner, songId);
  EXPECT_EQ(wants[0].key, key);

  store.PublishFailure(key, "");
  EXPECT_FALSE(plan(&store).featuresPending);  // a failed analysis is not waited for
  EXPECT_FALSE(store.HasWants());
}

TEST(ProgramPrefetchTest, LookAheadRangesAndTargets) {
  EXPECT_TRUE(PrefetchLookAheadRanges(0, 0, 1.0, false, 0, 0).empty());
  const auto ranges = PrefetchLookAheadRanges(18 * kSecond, 3 * kSecond, 1.0, true, 10 * kSecond, 20 * kSecond);
  ASSERT_EQ(ranges.size(), 2u);
  EXPECT_EQ(ranges[0], (LookAheadRange{18 * kSecond, 20 * kSecond, false}));
  EXPECT_EQ(ranges[1], (LookAheadRange{10 * kSecond, 11 * kSecond, true}));

  Fixture f;
  Sequence& s = f.NewSequence();
  Track& v = Fixture::Video(s);
  ASSERT_TRUE(v.Insert(f.Video(1, 0, 18 * kSecond)));
  ASSERT_TRUE(v.Insert(f.Video(2, 18 * kSecond, 2 * kSecond)));  // cut exactly at 18 s: not a candidate
  ASSERT_TRUE(v.Insert(f.Video(3, 20 * kSecond, 2 * kSecond)));  // cut exactly at 20 s: a candidate
  const Sequence& seq = *f.project.FindSequence(s.Id());
  const auto times = PrefetchTargetTimes(seq, 18 * kSecond, 3 * kSecond, 1.0, true, 10 * kSecond, 20 * kSecond);
  EXPECT_EQ(times, (std::vector<long long>{20 * kSecond, 10 * kSecond}));

  const auto reverse = PrefetchTargetTimes(seq, 19 * kSecond, 2 * kSecond, -1.0, false, 0, 0);
  EXPECT_EQ(reverse, (std::vector<long long>{18 * kSecond - 1}));

  // Clips 1 and 2 both show the same media; each clip is one target.
  const auto targets = BuildProgramPrefetchTargets(f.project, seq, 17 * kSecond, 4 * kSecond, 1.0, false, 0, 0,
                                                   false, false);
  ASSERT_EQ(targets.size(), 2u);
  EXPECT_EQ(targets[0].clipId, 2u);
  EXPECT_EQ(targets[0].planTime, 18 * kSecond);
  EXPECT_EQ(targets[1].clipId, 3u);
}

}  // namespace
}  // namespace rmt::engine
