#include <gtest/gtest.h>

#include <array>
#include <atomic>

#include "reelmint/engine/program_frame_queue.h"
#include "reelmint/engine/program_plan_renderer.h"
#include "reelmint/engine/tests/ffmpeg_oracle.h"
#include "reelmint/engine/title_requests.h"
#include "reelmint/gfx/title_fonts.h"
#include "reelmint/gfx/title_rasterizer.h"
#include "reelmint/media/media_probe.h"
#include "reelmint/project/project.h"
#include "reelmint/project/sequence.h"
#include "reelmint/project/title_animation_presets.h"
#include "reelmint/project/title_unit_schedule.h"
#include "reelmint/project/track.h"
#include "zo/ui/graphics_device.h"

namespace rmt::engine {
namespace {

constexpr long long kSecond = zo::kTicksPerSecond;

TEST(TitleRequests, RequestCopiesTheStyleAndResolvesBoxAndAlignment) {
  project::TitleText title;
  title.text = L"Hello";
  title.fontSize = 55.5;
  title.boxWidth = 0;
  title.boxX = 12;
  title.align = static_cast<project::TextAlign>(7);
  title.verticalAlign = static_cast<project::TextVerticalAlign>(5);
  title.backgroundFit = project::TitleBackgroundFit::Lines;
  title.shadowOpacity = 40;
  title.wordWrap = false;
  title.multiline = true;
  const gfx::TitleRenderRequest r = BuildTitleRequest(title, 1920, 1080, 0, kSecond, nullptr);
  EXPECT_EQ(r.width, 1920);
  EXPECT_EQ(r.text, L"Hello");
  EXPECT_FLOAT_EQ(r.boxWidth, 1536);
  EXPECT_FLOAT_EQ(r.boxX, 12);
  EXPECT_FLOAT_EQ(r.fontSize, 55.5f);
  EXPECT_EQ(r.align, 1);
  EXPECT_EQ(r.verticalAlign, 1);
  EXPECT_EQ(r.backgroundFit, 2);
  EXPECT_FLOAT_EQ(r.shadowOpacity, 40);
  EXPECT_FALSE(r.wordWrap);
  EXPECT_TRUE(r.language.empty());
  EXPECT_TRUE(r.unitDraws.empty());
  title.align = project::TextAlign::Justify;
  title.verticalAlign = project::TextVerticalAlign::Bottom;
  const gfx::TitleRenderRequest j = BuildTitleRequest(title, 1920, 1080, 0, kSecond, nullptr);
  EXPECT_EQ(j.align, 3);
  EXPECT_EQ(j.verticalAlign, 2);
}

TEST(TitleRequests, UnitDrawsFollowTheUnitFramesAndSpans) {
  project::TitleText title;
  title.text = L"one two three";
  title.animation.enabled = true;
  title.animation.preset = project::TitleAnimationPreset::WordWave;
  title.animation.unit = project::TitleAnimationUnit::Word;
  title.animation.entranceDuration = kSecond;
  const long long time = kSecond / 4;
  const std::vector<project::TitleUnitFrame> frames =
      project::EvaluateTitleUnitFrames(title.text, title.animation, time, 4 * kSecond);
  ASSERT_EQ(frames.size(), 3u);
  const std::vector<gfx::TitleUnitDraw> draws = BuildTitleUnitDraws(title, 1000, time, 4 * kSecond, nullptr);
  ASSERT_EQ(draws.size(), 3u);
  const std::vector<project::TitleUnitSpan> spans = project::TitleAnimationUnitSpans(title.text, title.animation.unit);
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(draws[i].begin, spans[i].begin);
    EXPECT_EQ(draws[i].end, spans[i].end);
    EXPECT_FLOAT_EQ(draws[i].offsetY, static_cast<float>(frames[i].offsetY * 1000));
    EXPECT_FLOAT_EQ(draws[i].opacity, static_cast<float>(frames[i].opacity));
  }
  // A switched-off animation draws the title whole.
  title.animation.enabled = false;
  EXPECT_TRUE(BuildTitleUnitDraws(title, 1000, time, 4 * kSecond, nullptr).empty());
}

TEST(TitleRequests, KeyChangesExactlyWithWhatIsDrawn) {
  project::TitleText title;
  title.text = L"abcdef";
  const uint64_t base = HashTitle(title, 640, 360, 0, kSecond, nullptr);
  EXPECT_EQ(HashTitle(title, 640, 360, 0, kSecond, nullptr), base);
  EXPECT_EQ(HashTitle(title, 640, 360, kSecond / 2, kSecond, nullptr), base) << "a still title ignores time";
  EXPECT_NE(HashTitle(title, 641, 360, 0, kSecond, nullptr), base);
  project::TitleText changed = title;
  changed.fill.g = 0.5f;
  EXPECT_NE(HashTitle(changed, 640, 360, 0, kSecond, nullptr), base);
  changed = title;
  changed.backgroundFit = project::TitleBackgroundFit::Text;
  EXPECT_NE(HashTitle(changed, 640, 360, 0, kSecond, nullptr), base);

  // Type On: the key follows the visible text.
  project::TitleText typing = title;
  typing.animation.enabled = true;
  typing.animation.preset = project::TitleAnimationPreset::TypeOn;
  typing.animation.entranceDuration = kSecond;
  // Two times showing the same text, and a third showing more.
  const long long step = kSecond / 400;
  long long same = -1;
  for (long long t = step; t <= 2 * kSecond && same < 0; t += step) {
    if (typing.VisibleTextAt(t, 2 * kSecond) == typing.VisibleTextAt(t - step, 2 * kSecond)) same = t;
  }
  ASSERT_GT(same, 0);
  long long more = same;
  while (more < 2 * kSecond && typing.VisibleTextAt(more, 2 * kSecond) == typing.VisibleTextAt(same, 2 * kSecond)) {
    more += step;
  }
  ASSERT_NE(typing.VisibleTextAt(more, 2 * kSecond), typing.VisibleTextAt(same, 2 * kSecond));
  const uint64_t shown = HashTitle(typing, 640, 360, same - step, 2 * kSecond, nullptr);
  EXPECT_EQ(HashTitle(typing, 640, 360, same, 2 * kSecond, nullptr), shown);
  EXPECT_NE(HashTitle(typing, 640, 360, more, 2 * kSecond, nullptr), shown);

  // Mapping fonts invalidates every key.
  gfx::SyncTitleFontFiles({"/nonexistent/title-key-test.ttf"});
  EXPECT_NE(HashTitle(title, 640, 360, 0, kSecond, nullptr), base);
  gfx::SyncTitleFontFiles({});
}

TEST(TitleRequests, SnapshotWritesTheHuggedBox) {
  project::TitleText still;
  still.text = L"Fixed";
  still.hugText = false;
  still.boxX = 3;
  project::TitleText copy = still;
  EXPECT_FALSE(SnapshotTitleHugBox(&copy, 1280, 720));
  EXPECT_EQ(copy, still);
  EXPECT_FALSE(SnapshotTitleHugBox(nullptr, 1280, 720));

  struct Case {
    project::TextAlign align;
    double k;
  };
  for (const Case c : {Case{project::TextAlign::Left, 0}, Case{project::TextAlign::Center, 0.5},
                       Case{project::TextAlign::Right, 1}}) {
    project::TitleText title;
    title.text = L"Hugged";
    title.fontFamily = L"Inter";
    title.hugText = true;
    title.align = c.align;
    title.boxX = 100;
    title.boxY = 50;
    title.boxWidth = 800;
    title.animation.enabled = true;
    title.animation.preset = project::TitleAnimationPreset::TypeOn;  // switched off for measuring
    title.animation.entranceDuration = kSecond;
    project::TitleText unanimated = title;
    unanimated.animation.enabled = false;
    gfx::TitleRasterizer rasterizer;
    const std::optional<gfx::TitleLayoutMetrics> m =
        rasterizer.Measure(BuildTitleRequest(unanimated, 1280, 720, 0, kSecond, nullptr), {});
    ASSERT_TRUE(m.has_value());
    ASSERT_TRUE(SnapshotTitleHugBox(&title, 1280, 720));
    EXPECT_FALSE(title.hugText);
    EXPECT_DOUBLE_EQ(title.boxX, m->plate.left - c.k);
    EXPECT_DOUBLE_EQ(title.boxY, m->plate.top);
    EXPECT_DOUBLE_EQ(title.boxWidth, double{m->plate.right} - m->plate.left + 1);
    EXPECT_DOUBLE_EQ(title.boxHeight, double{m->plate.bottom} - m->plate.top);
  }
}

TEST(TitleRequests, ATitleClipIsDrawnOverASolidInsideItsBox) {
  if (!testing::HaveFfmpeg()) GTEST_SKIP() << "the ffmpeg tool is missing";
  testing::ScratchDir scratch;
  const auto file = scratch.path() / "green.mkv";
  ASSERT_TRUE(testing::RunFfmpeg({"-f", "lavfi", "-i", "color=c=0x00ff00:s=128x64:r=25:d=1", "-c:v", "ffv1",
                                  "-pix_fmt", "bgr0", file.string()}));
  const media::MediaProbeResult probed = media::ProbeMedia(file);
  ASSERT_TRUE(probed.Succeeded()) << probed.error;

  project::Project project;
  const uint64_t media = project.AddMedia(probed.item, 0).id;
  project::Sequence& sequence =
      project.CreateSequence(L"S", {25, 1}, 128, 64, 48000, project::SequenceKind::Timeline, 0);
  const uint64_t sequenceId = sequence.Id();
  auto& tracks = sequence.EnsureUnique().videoTracks;
  while (tracks.size() < 2) tracks.emplace_back();
  project::Clip solid;
  solid.id = 5;
  solid.kind = project::ClipKind::Video;
  solid.sourceId = media;
  solid.timelineDuration = solid.sourceOut = kSecond;
  solid.motion.CenterIn(128, 64);
  ASSERT_TRUE(tracks[0].Insert(solid));
  project::Clip title;
  title.id = 6;
  title.kind = project::ClipKind::Title;
  title.timelineDuration = title.sourceOut = kSecond;
  title.motion.CenterIn(128, 64);
  title.title.text = L"HI";
  title.title.fontFamily = L"Inter";
  title.title.fontSize = 24;
  title.title.fill = {1, 0, 0, 1};
  title.title.boxX = 20;
  title.title.boxY = 10;
  title.title.boxWidth = 88;
  title.title.boxHeight = 44;
  title.title.paddingLeft = title.title.paddingRight = title.title.paddingTop = title.title.paddingBottom = 0;
  ASSERT_TRUE(tracks[1].Insert(title));

  // Where the text lands, measured the way it is drawn.
  gfx::TitleRasterizer measurer;
  const std::optional<gfx::TitleLayoutMetrics> m =
      measurer.Measure(BuildTitleRequest(title.title, 128, 64, 0, kSecond, nullptr), {{0, 2}});
  ASSERT_TRUE(m.has_value() && m->ranges[0].found);
  const gfx::TitleRect box = m->ranges[0].rect;

  ProgramFrameQueue queue;
  queue.Configure(zo::ui::GraphicsDevice::CreateDefault(true, true, 0, {}), nullptr, ProgramFrameWorkload::Batch);
  const uint64_t id = queue.RequestProjectFrame(project, sequenceId, kSecond / 2, 1, false, std::nullopt, {}, 1, true,
                                                true, {}, nullptr, false, 0, std::nullopt, 0, std::nullopt);
  std::atomic<bool> noCancel{false};
  const std::optional<ProgramFrameQueue::Completed> done = queue.WaitForCompleted(id, noCancel);
  ASSERT_TRUE(done);
  ASSERT_TRUE(done->frame) << done->error;
  ASSERT_TRUE(done->frame->pixels);
  ASSERT_EQ(done->frame->width, 128);
  ASSERT_EQ(done->frame->height, 64);
  const std::vector<uint8_t>& px = *done->frame->pixels;
  int inside = 0;
  int outside = 0;
  for (int y = 0; y < 64; ++y) {
    for (int x = 0; x < 128; ++x) {
      const size_t at = (static_cast<size_t>(y) * 128 + static_cast<size_t>(x)) * 4;
      const bool text = px[at + 2] > 40;  // red shows where the title drew over the green solid
      if (!text) {
        EXPECT_NEAR(px[at + 1], 255, 3) << x << "," << y;
        continue;
      }
      const bool within = x >= box.left - 1 && x <= box.right + 1 && y >= box.top && y <= box.bottom;
      (within ? inside : outside) += 1;
    }
  }
  EXPECT_GT(inside, 40);
  EXPECT_EQ(outside, 0);

  // A later frame of the same still title reuses the drawn title.
  const uint64_t again = queue.RequestProjectFrame(project, sequenceId, kSecond / 4, 2, false, std::nullopt, {}, 1,
                                                   true, true, {}, nullptr, false, 0, std::nullopt, 0, std::nullopt);
  const std::optional<ProgramFrameQueue::Completed> second = queue.WaitForCompleted(again, noCancel);
  ASSERT_TRUE(second && second->frame) << (second ? second->error : "");
  EXPECT_EQ(queue.counters().titleRasterizes.load(), 1u);
}

}  // namespace
}  // namespace rmt::engine
