#include "reelmint/project/project_document_json.h"

#include <gtest/gtest.h>

#include "reelmint/project/media_json.h"
#include "reelmint/project/project.h"
#include "reelmint/project/project_file.h"
#include "reelmint/project/sequence_json.h"
#include "reelmint/project/tests/json_test_values.h"
#include "reelmint/project/tests/project_fixture.h"

namespace rmt::project {
namespace {

using zo::platform::Json;

bool Read(const Json& document, Project* out, std::string* error) {
  return ReadProjectJson(document, "/p/cut.reelmint", out, error, nullptr, nullptr, nullptr, nullptr, nullptr,
                         nullptr);
}

std::string Refusal(const Json& document) {
  Project out;
  std::string error;
  EXPECT_FALSE(Read(document, &out, &error));
  return error;
}

TEST(ProjectDocumentJson, BuildTimestamp) {
  EXPECT_EQ(FormatEditorBuildTimestamp("Dec  3 2026", "23:17:13"), "2026-12-03T23:17:13");
  EXPECT_EQ(FormatEditorBuildTimestamp("Dez  3 2026", "23:17:13"), "");
  EXPECT_EQ(FormatEditorBuildTimestamp("Dec 32 2026", "23:17:13"), "");
  EXPECT_EQ(FormatEditorBuildTimestamp("Dec  3 2026", "24:00:00"), "");
  EXPECT_EQ(FormatEditorBuildTimestamp("Dec  3", "23:17:13"), "");
  EXPECT_EQ(CurrentEditorBuildTimestamp().size(), 19u);
}

TEST(ProjectDocumentJson, TopLevelRules) {
  const Json base = ProjectToJson(Project());
  EXPECT_EQ(base["version"], Json(15));
  EXPECT_EQ(base["editorProduct"], Json("reelmint"));
  EXPECT_EQ(base["editorBuildNumber"], Json(10110));
  EXPECT_FALSE(base.Has("captionStyles"));
  EXPECT_EQ(base["graphicDefinitions"], Json(Json::Array{}));

  struct Case {
    const char* key;
    Json value;
    std::string message;
  };
  const Case cases[] = {
      {"version", Json(16), "This project was saved by a newer version of Reelmint. Update "},
      {"version", Json(0), "This project was saved by a version of Reelmint that is too old to open here."},
      {"version", Json(-3), "This project was saved by a version of Reelmint that is too old to open here."},
      {"version", Json("15"), "The project does not declare a version."},
      {"bins", Json(Json::Array{}), "The project has no root bin."},
      {"media", Json(), "The project is missing a required collection."},
      {"graphicDefinitions", Json(), "Graphic definitions must be an array."},
      {"captionStyles", Json(2), "Caption styles must be an array."},
      {"activeSequenceId", Json(-1), "A sequence has a negative id, which is not an id."},
  };
  for (const Case& c : cases) {
    Json document = base;
    document.Set(c.key, c.value);
    EXPECT_TRUE(Refusal(document).starts_with(c.message)) << c.key << ": " << Refusal(document);
  }
  EXPECT_EQ(Refusal(Json(1)), "The project root is not an object.");

  Json document = base;
  document.Set("name", 3);
  document.Set("activeSequenceId", Json());
  Project out;
  ASSERT_TRUE(Read(document, &out, nullptr));
  EXPECT_EQ(out.Name(), L"Untitled Project");
  EXPECT_EQ(out.ActiveSequenceId(), 0u);
  EXPECT_EQ(out.Path(), "/p/cut.reelmint");
  EXPECT_FALSE(out.Modified());
}

TEST(ProjectDocumentJson, EditorStamp) {
  Json document = ProjectToJson(Project());
  ProjectLoadReport report;
  RecordEditorStamp(EditorStampFromDocument(document), &report);
  EXPECT_FALSE(report.savedByNewerEditor);
  document.Set("editorBuildNumber", 10111);
  RecordEditorStamp(EditorStampFromDocument(document), &report);
  EXPECT_TRUE(report.savedByNewerEditor);
  document.Set("editorProduct", "other");
  document.Set("editorBuildNumber", 99999);
  RecordEditorStamp(EditorStampFromDocument(document), &report);
  EXPECT_FALSE(report.savedByNewerEditor);
  EXPECT_EQ(report.editorStamp.buildNumber, 99999);
}

TEST(ProjectDocumentJson, Bins) {
  const Json base = ProjectToJson(Project());
  auto withRoot = [&](const std::function<void(Json&)>& change) {
    Json root = base["bins"][size_t{0}];
    change(root);
    Json document = base;
    document.Set("bins", Json(Json::Array{root}));
    return document;
  };
  EXPECT_EQ(Refusal(withRoot([](Json& b) { b.Set("mediaIds", Json(Json::Array{Json(0)})); })),
            "A bin contains an invalid reference.");
  EXPECT_EQ(Refusal(withRoot([](Json& b) { b.Set("sequenceIds", 5); })), "Bin references must be arrays.");
  EXPECT_EQ(Refusal(withRoot([](Json& b) { b.Set("id", 0); })), "A bin has an invalid id.");
  EXPECT_EQ(Refusal(withRoot([](Json& b) { b.Set("id", (uint64_t{1} << 48) + 1); })),
            "A bin has an id outside the range a project can hold.");
  EXPECT_EQ(Refusal(withRoot([](Json& b) { b.Set("freeformItems", 1); })), "Freeform items must be an array.");
  EXPECT_EQ(Refusal(withRoot([](Json& b) { b.Set("freeformLayouts", Json(Json::Array{Json(1)})); })),
            "A Freeform layout is invalid.");
  Project out;
  ASSERT_TRUE(Read(withRoot([](Json& b) { b.Set("id", uint64_t{1} << 48); }), &out, nullptr));
  EXPECT_EQ(out.IdCounter(), uint64_t{1} << 48);
}

TEST(ProjectDocumentJson, CaptionStyleWriting) {
  CaptionStyle style;
  style.id = 9;
  style.placement.anchor = static_cast<CaptionAnchor>(7);
  Project project;
  project.AddCaptionStyle(style);
  Json written = ProjectToJson(project)["captionStyles"][size_t{0}];
  EXPECT_FALSE(written.Has("highlight"));
  EXPECT_FALSE(written.Has("window"));
  EXPECT_EQ(written["placement"]["anchor"], Json("bottom"));
  EXPECT_FALSE(written["placement"].Has("sideMarginFraction"));
  project.FindCaptionStyle(9)->highlight.attack = 5;
  written = ProjectToJson(project)["captionStyles"][size_t{0}];
  EXPECT_EQ(written["highlight"]["enabled"], Json(false));
  EXPECT_EQ(written["highlight"]["attack"], Json(5));
}

TEST(ProjectDocumentJson, SeededProjectsRoundTrip) {
  for (uint32_t seed = 1; seed <= 25; ++seed) {
    testing::ValueSource values(seed);
    Project project;
    project.SetName(values.Text());
    for (int i = values.Int(0, 4); i > 0; --i) {
      Bin& bin = project.AddBin(values.Text(), values.Int(0, 1) ? 0 : project.Bins().back().id);
      (void)bin;
    }
    for (int i = values.Int(0, 3); i > 0; --i) {
      CaptionStyle style;
      style.name = values.Text();
      style.fontSizeFraction = values.Unit();
      style.opacity = values.Number();
      style.placement.anchor = static_cast<CaptionAnchor>(values.Int(0, 3));
      style.placement.sideMarginFraction = values.Flag() ? values.Unit() : -1;
      style.highlight.enabled = values.Flag();
      style.highlight.spokenScale = values.Unit() + 1;
      style.window = static_cast<CaptionWindow>(values.Int(0, 2));
      style.runWords = values.Int(1, 9);
      style.textCase = static_cast<CaptionTextCase>(values.Int(0, 3));
      project.AddCaptionStyle(style);
    }
    for (int i = values.Int(1, 2); i > 0; --i) {
      Sequence& sequence =
          project.CreateSequence(values.Text(), zo::Rational{values.Flag() ? 25 : 30, 1}, values.Int(16, 4096),
                                 values.Int(16, 4096), values.Int(8000, 96000), SequenceKind::Timeline, 0);
      if (values.Flag()) {
        Clip title = testing::MakeClip(project.NextId(), ClipKind::Title, 0, 0, 254016000000LL * values.Int(1, 5));
        title.title.text = values.Text();
        ASSERT_TRUE(sequence.TracksOfKind(TrackKind::Video)[0].Insert(title));
      }
    }
    for (int i = values.Int(0, 3); i > 0; --i) {
      MediaItem media = testing::MakeMedia("/p/media/clip" + std::to_string(i) + ".mov");
      media.name = values.Text();
      media.frameRate = zo::Rational{values.Flag() ? 25 : 30000, values.Flag() ? 1 : 1001};
      media.fontFamilies = {values.Text() + L"f"};
      project.AddMedia(std::move(media), values.Flag() ? 0 : project.Bins().back().id);
    }
    project.SaveFreeformLayout(1, L"Layout " + std::to_wstring(seed));
    ASSERT_TRUE(project.CheckInvariants()) << seed;
    Project back;
    std::string error;
    const Json written = ProjectToJson(project);
    Json reparsed;
    ASSERT_TRUE(Json::Parse(written.Write(0), &reparsed, &error)) << error;
    ASSERT_TRUE(Read(reparsed, &back, &error)) << seed << ": " << error;
    EXPECT_EQ(back.Name(), project.Name());
    EXPECT_EQ(back.Bins(), project.Bins()) << seed;
    EXPECT_EQ(back.CaptionStyles(), project.CaptionStyles()) << seed;
    EXPECT_EQ(back.IdCounter(), project.IdCounter()) << seed;
    ASSERT_EQ(back.Sequences().size(), project.Sequences().size());
    for (size_t i = 0; i < back.Sequences().size(); ++i) {
      EXPECT_EQ(SequenceJson(back.Sequences()[i]), SequenceJson(project.Sequences()[i])) << seed;
    }
    EXPECT_EQ(back.ActiveSequenceId(), project.ActiveSequenceId());
    // The media files do not exist here, so the items come back offline;
    // everything else the file stores is the same.
    ASSERT_EQ(back.Media().size(), project.Media().size());
    for (size_t i = 0; i < back.Media().size(); ++i) {
      EXPECT_TRUE(back.Media()[i]->offline);
      Json expected = MediaJson(*project.Media()[i], {});
      expected.Set("offline", true);
      EXPECT_EQ(MediaJson(*back.Media()[i], {}), expected) << seed;
    }
  }
}

}  // namespace
}  // namespace rmt::project
