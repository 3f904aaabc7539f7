#include "reelmint/engine/caption_picture.h"

#include <gtest/gtest.h>

#include <map>
#include <thread>

#include "reelmint/engine/frame_plan_builder.h"
#include "reelmint/engine/plan_renderer.h"
#include "reelmint/project/caption_effect.h"
#include "reelmint/project/caption_style_presets.h"
#include "reelmint/project/project.h"
#include "reelmint/project/sequence.h"
#include "reelmint/project/track.h"
#include "reelmint/project/transcript_reading.h"
#include "zo/core/tick_time.h"

namespace rmt::engine {
namespace {

using project::Clip;
using project::ClipKind;
using project::Project;
using project::Sequence;
using project::TrackKind;

constexpr long long kSecond = zo::kTicksPerSecond;

Clip MakeClip(uint64_t id, ClipKind kind, long long start, long long duration) {
  Clip c;
  c.id = id;
  c.kind = kind;
  c.timelineStart = start;
  c.timelineDuration = duration;
  c.sourceOut = duration;
  c.motion.CenterIn(1920, 1080);
  return c;
}

// "Hello there" from 0.5 s to 1.5 s and "General Kenobi" from 3 s to 4 s of
// a transcript clip over the first 10 s, a forced break between them.
Clip TranscriptClip(uint64_t id, const wchar_t* first = L"Hello") {
  Clip c = MakeClip(id, ClipKind::Transcript, 0, 10 * kSecond);
  c.transcript.words = {{kSecond / 2, kSecond, first, 1, false},
                        {kSecond, 3 * kSecond / 2, L"there", 1, false},
                        {3 * kSecond, 7 * kSecond / 2, L"General", 1, false},
                        {7 * kSecond / 2, 4 * kSecond, L"Kenobi", 1, false}};
  c.transcript.breakTicks = {2 * kSecond};
  return c;
}

struct Fixture {
  Project project;
  uint64_t sequenceId = 0;

  Fixture() { sequenceId = NewSequence(L"S", 500); }

  // A 1920x1080 sequence at 25 fps whose captions read a transcript clip.
  uint64_t NewSequence(const wchar_t* name, uint64_t transcriptId) {
    Sequence& s = project.CreateSequence(name, {25, 1}, 1920, 1080, 48000, project::SequenceKind::Timeline, 0);
    project::Track* words = project::command_detail::AppendTrack(project, s, TrackKind::Transcript);
    EXPECT_TRUE(words->Insert(TranscriptClip(transcriptId)));
    s.EnsureUnique().captions.enabled = true;
    return s.Id();
  }
  Sequence& Seq(uint64_t id = 0) { return *project.FindSequence(id == 0 ? sequenceId : id); }
  const Clip& Transcript() { return *Seq().FindClip(500); }
  CaptionPicture Picture(long long t, int32_t w = 1920, int32_t h = 1080) {
    return BuildCaptionPicture(Seq(), Transcript(), project::BroadcastCaptionStyle(), t, w, h, nullptr, nullptr,
                               true);
  }
  ProgramFramePlan Plan(long long t, bool captions = true, bool keepNested = false) {
    return BuildProgramFramePlan(project, Seq(), t, false, false, 0, captions, nullptr, keepNested);
  }
};

TEST(CaptionPictureTest, TheCueAtTheTimeLaidOutInTheStyle) {
  Fixture f;
  const CaptionPicture picture = f.Picture(kSecond);
  ASSERT_TRUE(picture.valid);
  EXPECT_EQ(picture.title.text, L"Hello there");
  EXPECT_EQ(picture.cueStart, kSecond / 2);
  EXPECT_EQ(picture.cueDuration, kSecond);
  EXPECT_DOUBLE_EQ(picture.opacityPercent, project::BroadcastCaptionStyle().opacity);
  EXPECT_FALSE(picture.spokenState);  // the Broadcast style highlights nothing
  // The Broadcast look in a 1920x1080 frame.
  EXPECT_NEAR(picture.title.boxX, 192, 1e-9);
  EXPECT_NEAR(picture.title.boxY, 842.4, 1e-9);
  EXPECT_NEAR(picture.title.boxWidth, 1536, 1e-9);
  EXPECT_NEAR(picture.title.fontSize, 45.36, 1e-9);
  EXPECT_EQ(picture.title.verticalAlign, project::TextVerticalAlign::Bottom);

  EXPECT_TRUE(f.Picture(picture.cueStart).valid);  // a cue's start is inside it
  EXPECT_FALSE(f.Picture(picture.cueStart + picture.cueDuration).valid);  // its end is not
  EXPECT_FALSE(f.Picture(5 * kSecond / 2).valid);  // between two cues
  EXPECT_EQ(f.Picture(3 * kSecond).title.text, L"General Kenobi");
  EXPECT_FALSE(f.Picture(kSecond, 0, 0).valid);
  Clip title = MakeClip(1, ClipKind::Title, 0, 10 * kSecond);
  EXPECT_FALSE(BuildCaptionPicture(f.Seq(), title, project::BroadcastCaptionStyle(), kSecond, 1920, 1080, nullptr,
                                   nullptr, true)
                   .valid);
}

TEST(CaptionPictureTest, WindowsCaseAndSpokenWords) {
  Fixture f;
  project::CaptionStyle style = project::BroadcastCaptionStyle();
  style.highlight.enabled = true;
  style.window = project::CaptionWindow::Word;
  style.textCase = project::CaptionTextCase::Uppercase;
  const auto at = [&](long long t) {
    return BuildCaptionPicture(f.Seq(), f.Transcript(), style, t, 1920, 1080, nullptr, nullptr, false);
  };
  CaptionPicture picture = at(kSecond * 6 / 5);
  ASSERT_TRUE(picture.valid);
  EXPECT_EQ(picture.title.text, L"THERE");
  ASSERT_TRUE(picture.spokenState);
  ASSERT_EQ(picture.spokenState->schedule.words.size(), 1u);
  EXPECT_EQ(picture.spokenState->schedule.words[0].text, L"there");
  EXPECT_EQ(picture.spokenState->frameDuration, kSecond / 25);
  EXPECT_TRUE(picture.spokenState->highlightEnabled);

  style.window = project::CaptionWindow::Run;
  style.textCase = project::CaptionTextCase::TitleCase;
  f.Seq().FindClip(500)->transcript.words[0].text = L"hELLO";
  picture = at(kSecond * 6 / 5);
  EXPECT_EQ(picture.title.text, L"Hello There");
  EXPECT_EQ(picture.spokenState->schedule.words.size(), 2u);

  // The per-cue override of the cue's key applies only with cue styles on.
  project::TranscriptCueStyleOverride override;
  override.sourceStart = kSecond / 2;
  override.align = 1;
  f.Seq().FindClip(500)->transcript.cueStyleOverrides = {override};
  EXPECT_EQ(BuildCaptionPicture(f.Seq(), f.Transcript(), style, kSecond, 1920, 1080, nullptr, nullptr, true)
                .title.align,
            project::TextAlign::Left);
  EXPECT_EQ(at(kSecond).title.align, style.look.align);
}

TEST(CaptionPictureTest, SegmentationsAreCachedPerThreadAndEvictedByAge) {
  detail::ClearCaptionSegmentationCacheForThisThread();
  Fixture f;
  const project::CaptionStyle& style = project::BroadcastCaptionStyle();
  std::vector<Clip> clips;
  for (const wchar_t* word : {L"a", L"b", L"c", L"d", L"e"}) clips.push_back(TranscriptClip(500, word));
  const auto build = [&](size_t i) {
    return BuildCaptionPicture(f.Seq(), clips[i], style, kSecond, 1920, 1080, nullptr, nullptr, true).valid;
  };
  ASSERT_TRUE(build(0));
  ASSERT_TRUE(build(0));
  EXPECT_EQ(detail::CaptionSegmentationCacheStatsForThisThread().segmentations, 1u);
  for (size_t i = 1; i < 4; ++i) build(i);
  build(0);  // now the most recently used; b is the oldest
  build(4);
  auto stats = detail::CaptionSegmentationCacheStatsForThisThread();
  EXPECT_EQ(stats.entries, 4u);
  EXPECT_EQ(stats.segmentations, 5u);
  build(0);
  build(2);
  EXPECT_EQ(detail::CaptionSegmentationCacheStatsForThisThread().segmentations, 5u);
  build(1);
  EXPECT_EQ(detail::CaptionSegmentationCacheStatsForThisThread().segmentations, 6u);

  // Given rules and segmentation bypass the cache.
  const project::TranscriptRules rules = project::DefaultTranscriptRules();
  const project::TranscriptSegmentation given = project::SegmentTranscriptDocument(clips[3].transcript, rules);
  EXPECT_TRUE(BuildCaptionPicture(f.Seq(), clips[3], style, kSecond, 1920, 1080, &given, &rules, true).valid);
  EXPECT_EQ(detail::CaptionSegmentationCacheStatsForThisThread().segmentations, 6u);

  // Another thread has a cache of its own.
  std::thread other([&] {
    build(0);
    EXPECT_EQ(detail::CaptionSegmentationCacheStatsForThisThread().segmentations, 1u);
  });
  other.join();
  EXPECT_EQ(detail::CaptionSegmentationCacheStatsForThisThread().segmentations, 6u);
  detail::ClearCaptionSegmentationCacheForThisThread();
}

TEST(CaptionPictureTest, ATranscriptOverTheBudgetIsNeverCached) {
  detail::ClearCaptionSegmentationCacheForThisThread();
  Fixture f;
  Clip huge = TranscriptClip(500);
  huge.transcript.words[2].text.assign(4u << 20, L'x');  // 16 MiB of text in the transcript alone
  for (int i = 0; i < 2; ++i) {
    EXPECT_TRUE(BuildCaptionPicture(f.Seq(), huge, project::BroadcastCaptionStyle(), kSecond, 1920, 1080, nullptr,
                                    nullptr, true)
                    .valid);
  }
  const auto stats = detail::CaptionSegmentationCacheStatsForThisThread();
  EXPECT_EQ(stats.segmentations, 2u);
  EXPECT_EQ(stats.entries, 0u);
  EXPECT_EQ(stats.bytes, 0u);
  detail::ClearCaptionSegmentationCacheForThisThread();
}

TEST(CaptionPictureTest, CaptionLayerIsAnOverlayWithAConstantOpacity) {
  project::CaptionStyle style = project::BroadcastCaptionStyle();
  style.opacity = 80;
  const ProgramVideoLayerPlan layer = BuildCaptionLayer(style, L"Burnt in", 2 * kSecond, kSecond, 1280, 720);
  EXPECT_TRUE(layer.title);
  EXPECT_EQ(layer.role, ProgramLayerRole::Overlay);
  EXPECT_EQ(layer.clip.id, static_cast<uint64_t>(-9));
  EXPECT_EQ(layer.clip.kind, ClipKind::Title);
  EXPECT_EQ(layer.clip.name, L"Captions");
  EXPECT_EQ(layer.clip.timelineStart, 2 * kSecond);
  EXPECT_EQ(layer.clip.timelineDuration, kSecond);
  EXPECT_DOUBLE_EQ(layer.clip.opacity.constant, 80);
  EXPECT_TRUE(layer.clip.opacity.keys.empty());
  EXPECT_EQ(layer.clip.title.text, L"Burnt in");
  EXPECT_NEAR(layer.clip.title.fontSize, 0.042 * 720, 1e-9);
  EXPECT_DOUBLE_EQ(layer.clip.motion.positionX.constant, 640);
}

TEST(CaptionPlanTest, TheCaptionTrackIsTheTopLayer) {
  Fixture f;
  Sequence& s = f.Seq();
  s.EnsureUnique().videoTracks.at(0).Insert(MakeClip(1, ClipKind::Title, 0, 10 * kSecond));
  project::Track* upper = project::command_detail::AppendTrack(f.project, s, TrackKind::Video);
  upper->Insert(MakeClip(2, ClipKind::Title, 0, 10 * kSecond));

  ProgramFramePlan plan = f.Plan(kSecond);
  ASSERT_EQ(plan.layers.size(), 3u);
  const ProgramVideoLayerPlan& caption = plan.layers.back();
  EXPECT_EQ(caption.clip.id, kCaptionLayerClipId);
  EXPECT_EQ(caption.clip.kind, ClipKind::Title);
  EXPECT_EQ(caption.clip.name, L"Captions");
  EXPECT_EQ(caption.role, ProgramLayerRole::Overlay);
  EXPECT_EQ(caption.clip.title.text, L"Hello there");
  EXPECT_EQ(caption.clip.timelineStart, kSecond / 2);
  EXPECT_DOUBLE_EQ(caption.clip.motion.positionY.constant, 540);

  EXPECT_EQ(f.Plan(kSecond, false).layers.size(), 2u);         // not asked for
  EXPECT_EQ(f.Plan(5 * kSecond / 2).layers.size(), 2u);        // no cue then
  s.EnsureUnique().captions.enabled = false;
  EXPECT_EQ(f.Plan(kSecond).layers.size(), 2u);                // captions off
}

TEST(CaptionPlanTest, CaptionClipsShowTheirTranscriptClip) {
  Fixture f;
  Sequence& s = f.Seq();
  s.EnsureUnique().captions.enabled = false;  // only the caption clip draws
  project::CaptionStyle own = project::BroadcastCaptionStyle();
  own.id = 0;
  own.opacity = 50;
  const uint64_t styleId = f.project.AddCaptionStyle(own).id;
  Clip caption = MakeClip(7, ClipKind::Caption, 0, 10 * kSecond);
  caption.transcriptClip = 500;
  caption.style = styleId;
  s.EnsureUnique().videoTracks.at(0).Insert(caption);

  ProgramFramePlan plan = f.Plan(3 * kSecond);
  ASSERT_EQ(plan.layers.size(), 1u);
  const ProgramVideoLayerPlan& layer = plan.layers[0];
  EXPECT_TRUE(layer.title);
  EXPECT_EQ(layer.clip.id, 7u);
  EXPECT_EQ(layer.clip.title.text, L"General Kenobi");
  EXPECT_EQ(layer.clip.timelineStart, 3 * kSecond);
  EXPECT_EQ(layer.clip.timelineDuration, kSecond);
  EXPECT_FLOAT_EQ(layer.transitionOpacity, 0.5f);

  EXPECT_TRUE(f.Plan(5 * kSecond / 2).layers.empty());  // between cues
  s.FindClip(500)->enabled = false;
  EXPECT_TRUE(f.Plan(3 * kSecond).layers.empty());
  s.FindClip(500)->enabled = true;
  s.FindTrackOfClip(500)->EnsureUnique().enabled = false;
  EXPECT_TRUE(f.Plan(3 * kSecond).layers.empty());
}

TEST(CaptionPlanTest, CaptionsEffectsAddAFrameEvenWithoutASource) {
  Fixture f;
  Sequence& s = f.Seq();
  s.EnsureUnique().captions.enabled = false;
  Clip blank = MakeClip(3, ClipKind::Blank, 0, 10 * kSecond);
  project::Effect effect;
  effect.id = 31;
  effect.type = project::kCaptionsEffectType;
  effect.params = project::CaptionEffectParams(project::BroadcastCaptionStyle(), project::DefaultTranscriptRules());
  project::Effect sourced = effect;
  sourced.id = 32;
  for (project::EffectParam& param : sourced.params) {
    if (param.name == L"Source Track") param.reference = s.FindTrackOfClip(500)->Id();
  }
  project::Effect off = sourced;
  off.id = 33;
  off.enabled = false;
  blank.effects = {effect, sourced, off};
  s.EnsureUnique().videoTracks.at(0).Insert(blank);

  ProgramFramePlan plan = f.Plan(kSecond);
  ASSERT_EQ(plan.layers.size(), 1u);
  const std::vector<CaptionEffectFrame>& frames = plan.layers[0].captionEffectFrames;
  ASSERT_EQ(frames.size(), 2u);
  EXPECT_EQ(frames[0].effectId, 31u);
  EXPECT_FALSE(frames[0].title);
  EXPECT_EQ(frames[0].frameWidth, 1920);
  EXPECT_EQ(frames[0].time, kSecond);
  EXPECT_EQ(frames[1].effectId, 32u);
  ASSERT_TRUE(frames[1].title);
  EXPECT_EQ(frames[1].title->text, L"Hello there");
  EXPECT_EQ(frames[1].cueStart, kSecond / 2);
  EXPECT_EQ(frames[1].cueDuration, kSecond);
}

// The renderer's title services, counting what they draw.
class CountingTitles : public TitlePictureSource {
 public:
  uint64_t HashTitle(const project::TitleText& title, int32_t w, int32_t h, long long, long long,
                     const project::CaptionSpokenState*) override {
    return std::hash<std::wstring>()(title.text) ^ (static_cast<uint64_t>(w) << 20) ^ static_cast<uint64_t>(h);
  }
  std::optional<gfx::CompositeSurface> RasterizeTitle(const project::TitleText& title, int32_t w, int32_t h,
                                                      long long, long long,
                                                      const project::CaptionSpokenState*) override {
    drawn.push_back(title.text);
    return gfx::CompositeSurface{&texture_, std::make_shared<int>(0), w, h};
  }
  std::string LastError() const override { return {}; }
  std::vector<std::wstring> drawn;

 private:
  int texture_ = 0;
};

class PassCompositor : public PlanCompositor {
 public:
  std::optional<gfx::CompositeSurface> Composite(const gfx::CompositeRequest& request, bool) override {
    return gfx::CompositeSurface{&texture_, std::make_shared<int>(0), request.width, request.height};
  }
  std::string LastError() const override { return {}; }

 private:
  int texture_ = 0;
};

TEST(CaptionPlanTest, NestedCaptionsKeepTheirOwnTitleSurface) {
  Fixture f;
  const uint64_t inner = f.NewSequence(L"Inner", 600);
  f.Seq(inner).FindClip(600)->transcript.words[0].text = L"Inside";
  f.Seq(inner).EnsureUnique().videoTracks.at(0).Insert(MakeClip(601, ClipKind::Title, 0, 10 * kSecond));
  Clip nested = MakeClip(8, ClipKind::Nested, 0, 10 * kSecond);
  nested.sourceId = inner;
  f.Seq().EnsureUnique().videoTracks.at(0).Insert(nested);

  const ProgramFramePlan plan = f.Plan(kSecond, true, true);
  ASSERT_EQ(plan.layers.size(), 2u);
  ASSERT_TRUE(plan.layers[0].nestedPlan);
  ASSERT_EQ(plan.layers[0].nestedPlan->layers.size(), 2u);
  const ProgramVideoLayerPlan& innerCaption = plan.layers[0].nestedPlan->layers[1];
  EXPECT_EQ(innerCaption.clip.id, kCaptionLayerClipId);
  EXPECT_NE(TitleSurfaceCacheKey(innerCaption, *plan.layers[0].nestedPlan),
            TitleSurfaceCacheKey(plan.layers[1], plan));
  // A lifted caption layer is told apart by the clip that lifted it.
  ProgramVideoLayerPlan lifted = innerCaption;
  lifted.outerClipId = 8;
  EXPECT_NE(TitleSurfaceCacheKey(lifted, plan), TitleSurfaceCacheKey(plan.layers[1], plan));
  EXPECT_EQ(TitleSurfaceCacheKey(plan.layers[0], plan), 8u);  // other layers keep their clip id

  // Two renders of the same frame draw each caption once.
  CountingTitles titles;
  PassCompositor compositor;
  PlanRenderCaches caches;
  PlanRenderEnvironment env;
  env.services.titles = &titles;
  env.services.frameCompositor = &compositor;
  env.caches = &caches;
  for (uint64_t serial = 1; serial <= 2; ++serial) {
    env.frameSerial = serial;
    const RenderedPlan rendered = RenderPlan(env, plan, true, false);
    EXPECT_TRUE(rendered.error.empty()) << rendered.error;
  }
  EXPECT_EQ(titles.drawn, (std::vector<std::wstring>{L"Title", L"Inside there", L"Hello there"}));
}

TEST(CaptionPlanTest, WithoutATitleRasteriserACaptionReportsIt) {
  Fixture f;
  const ProgramFramePlan plan = f.Plan(kSecond);
  PassCompositor compositor;
  PlanRenderCaches caches;
  PlanRenderEnvironment env;
  env.services.frameCompositor = &compositor;
  env.caches = &caches;
  const RenderedPlan rendered = RenderPlan(env, plan, true, false);
  EXPECT_EQ(rendered.error, "The title rasteriser is not available in this build.");
}

}  // namespace
}  // namespace rmt::engine
