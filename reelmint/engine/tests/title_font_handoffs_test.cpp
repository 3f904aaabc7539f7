// Title fonts between the engine and its owners: the plan builder hands the
// project's font files to the title fonts, and the queue keeps the reported
// substitutions for its owner.

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>

#include <filesystem>
#include <string>

#include "reelmint/engine/frame_plan_builder.h"
#include "reelmint/engine/program_frame_queue.h"
#include "reelmint/engine/program_plan_renderer.h"
#include "reelmint/gfx/title_font_services.h"
#include "reelmint/gfx/title_fonts.h"
#include "reelmint/project/project.h"
#include "reelmint/project/sequence.h"
#include "zo/ui/graphics_device.h"

namespace rmt::engine {
namespace {

TEST(TitleFontHandoffs, ThePlanBuilderMapsTheProjectsFontFiles) {
  const std::filesystem::path source = "/usr/share/fonts/truetype/dejavu/DejaVuMathTeXGyre.ttf";
  if (!std::filesystem::exists(source)) GTEST_SKIP() << "no font file to map";
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("plan_fonts_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  const std::filesystem::path copy = dir / "math.ttf";
  std::filesystem::copy_file(source, copy, std::filesystem::copy_options::overwrite_existing);
  const std::wstring family = L"DejaVu Math TeX Gyre";

  project::Project plain;
  const uint64_t plainSequence =
      plain.CreateSequence(L"S", {30, 1}, 16, 16, 48000, project::SequenceKind::Timeline, 0).Id();
  project::Project withFont = plain;
  project::MediaItem font;
  font.path = copy;
  font.fontFamilies = {family};
  const uint64_t fontId = withFont.AddMedia(font, 0).id;

  BuildProgramFramePlan(withFont, *withFont.FindSequence(plainSequence), 0, false, false, 0, true, nullptr, false);
  EXPECT_FALSE(gfx::ResolveTitleFont(family, fontId).substituted);
  const uint64_t generation = gfx::font_services::MappedFontCollectionGeneration();

  // Another project with the same files changes nothing.
  project::Project same = withFont;
  same.CreateSequence(L"T", {30, 1}, 16, 16, 48000, project::SequenceKind::Timeline, 0);
  BuildProgramFramePlan(same, *same.FindSequence(plainSequence), 0, false, false, 0, true, nullptr, false);
  EXPECT_EQ(gfx::font_services::MappedFontCollectionGeneration(), generation);

  // A project without the font unmaps it.
  BuildProgramFramePlan(plain, *plain.FindSequence(plainSequence), 0, false, false, 0, true, nullptr, false);
  EXPECT_TRUE(gfx::ResolveTitleFont(family, fontId).substituted);
  std::filesystem::remove_all(dir);
}

TEST(TitleFontHandoffs, TheQueueKeepsAtMostSixtyFourSubstitutions) {
  ProgramFrameQueue queue;
  for (int i = 0; i < 70; ++i) {
    queue.PublishTitleFontSubstitution({L"Urbanist", L"Missing " + std::to_wstring(i), true});
  }
  const std::vector<gfx::TitleFontResolution> taken = queue.TakeTitleFontSubstitutions();
  ASSERT_EQ(taken.size(), 64u);
  EXPECT_EQ(taken.front().missingFamily, L"Missing 0");
  EXPECT_EQ(taken.back().missingFamily, L"Missing 63");
  EXPECT_TRUE(queue.TakeTitleFontSubstitutions().empty());
  queue.PublishTitleFontSubstitution({L"Urbanist", L"Later", true});
  EXPECT_EQ(queue.TakeTitleFontSubstitutions().size(), 1u);
}

TEST(TitleFontHandoffs, TheWorkerReportsASubstitutedFamilyOnce) {
  ProgramFrameQueue queue;
  queue.Configure(zo::ui::GraphicsDevice::CreateDefault(true, true, 0, {}), nullptr, ProgramFrameWorkload::Batch);
  ProgramFramePlan plan;
  plan.sequenceId = 1;
  plan.outputWidth = plan.renderWidth = 32;
  plan.outputHeight = plan.renderHeight = 32;
  ProgramVideoLayerPlan title;
  title.title = true;
  title.clip.id = 4;
  title.clip.kind = project::ClipKind::Title;
  title.clip.timelineDuration = 254016000000LL;
  title.clip.motion.CenterIn(32, 32);
  title.clip.title.text = L"Hi";
  title.clip.title.fontFamily = L"No Such Family 19";
  plan.layers = {title};
  std::atomic<bool> noCancel{false};
  for (int i = 0; i < 2; ++i) {
    const uint64_t id = queue.Request(plan, true, false);
    ASSERT_TRUE(queue.WaitForCompleted(id, noCancel));
  }
  const std::vector<gfx::TitleFontResolution> taken = queue.TakeTitleFontSubstitutions();
  ASSERT_EQ(taken.size(), 1u);
  EXPECT_EQ(taken[0].missingFamily, L"No Such Family 19");
}

}  // namespace
}  // namespace rmt::engine
