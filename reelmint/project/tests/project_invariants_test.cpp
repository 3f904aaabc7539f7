#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "reelmint/project/project.h"
#include "reelmint/project/tests/project_fixture.h"

namespace rmt::project {
namespace {

using testing::kSecond;
using testing::MakeClip;
using testing::MakeMedia;
using testing::TrackOf;

GraphicDefinition ValidDefinition() {
  GraphicDefinition d;
  d.presetId = "lower.third";
  d.sourceHash = std::string(64, 'A');
  d.name = L"Lower third";
  d.defaultDuration = 5 * kSecond;
  return d;
}

// Root: folder F, sequence A (active), media M (with a poster frame).
// F: sequence B and media N, with a saved layout "L".
// A: video clip of M, nested clip of B and a graphic clip on V1; B's sound
// on A1. B: video clip of N.
struct Fixture {
  Project p;
  uint64_t m = 0, n = 0, f = 0, a = 0, b = 0, d = 0;
  uint64_t video = 0, nested = 0, graphic = 0, sound = 0;

  Fixture() {
    m = p.AddMedia(MakeMedia("/m/a.mov"), 0).id;
    EXPECT_TRUE(p.SetMediaPosterFrame(m, kSecond));
    f = p.AddBin(L"F", 0).id;
    n = p.AddMedia(MakeMedia("/m/b.mov"), f).id;
    a = p.CreateSequence(L"A", {25, 1}, 10, 10, 0, SequenceKind::Timeline, 0).Id();
    b = p.CreateSequence(L"B", {25, 1}, 10, 10, 0, SequenceKind::Timeline, f).Id();
    d = p.AddGraphicDefinition(ValidDefinition()).id;
    video = Place(a, TrackKind::Video, ClipKind::Video, m, 0);
    nested = Place(a, TrackKind::Video, ClipKind::Nested, b, kSecond);
    Clip g = MakeClip(p.NextId(), ClipKind::Graphic, 0, 2 * kSecond, kSecond);
    g.graphic.definitionId = d;
    graphic = g.id;
    EXPECT_TRUE(TrackOf(p, a, TrackKind::Video).Insert(g));
    sound = Place(a, TrackKind::Audio, ClipKind::Audio, b, 0);
    Place(b, TrackKind::Video, ClipKind::Video, n, 0);
    EXPECT_TRUE(p.SaveFreeformLayout(f, L"L"));
  }

  uint64_t Place(uint64_t seq, TrackKind kind, ClipKind clipKind, uint64_t source, long long start) {
    const uint64_t id = p.NextId();
    EXPECT_TRUE(TrackOf(p, seq, kind).Insert(MakeClip(id, clipKind, source, start, kSecond)));
    return id;
  }
  Clip& ClipOf(uint64_t seq, uint64_t clip) { return *p.FindSequence(seq)->FindClip(clip); }
  Bin& Root() { return p.EnsureUniqueBins().front(); }
};

TEST(ProjectInvariantsTest, TheFixtureAndEdgeValuesPass) {
  Fixture fx;
  EXPECT_TRUE(fx.p.CheckInvariants());
  const std::vector<std::pair<const char*, std::function<void(Fixture&)>>> passes = {
      {"poster one tick before the end", [](Fixture& x) { x.p.MutableMediaAt(0).posterFrame = 10 * kSecond - 1; }},
      {"placement on the limit", [](Fixture& x) { x.Root().freeformItems[0].x = 100000; }},
      {"empty automatic icon order", [](Fixture& x) { x.p.FindBin(x.f)->iconOrder.clear(); }},
      {"no active sequence", [](Fixture& x) { x.p.EnsureUnique().activeSequenceId = 0; }},
      {"layout with fewer items", [](Fixture& x) { x.p.FindBin(x.f)->freeformLayouts[0].items.pop_back(); }},
  };
  for (const auto& [what, edit] : passes) {
    Fixture x;
    edit(x);
    EXPECT_TRUE(x.p.CheckInvariants()) << what;
  }
}

TEST(ProjectInvariantsTest, EachRuleFails) {
  const std::vector<std::pair<const char*, std::function<void(Fixture&)>>> breaks = {
      {"1 no bins", [](Fixture& x) { x.p.EnsureUniqueBins().clear(); }},
      {"2 media id 0", [](Fixture& x) { x.p.MutableMediaAt(0).id = 0; }},
      {"2 media ids repeat", [](Fixture& x) { x.p.MutableMediaAt(1).id = x.m; }},
      {"3 poster at the duration", [](Fixture& x) { x.p.MutableMediaAt(0).posterFrame = 10 * kSecond; }},
      {"3 poster before 0", [](Fixture& x) { x.p.MutableMediaAt(0).posterFrame = -1; }},
      {"3 poster without video", [](Fixture& x) { x.p.MutableMediaAt(0).videoStreams = 0; }},
      {"4 index points elsewhere",
       [](Fixture& x) {
         x.p.EnsureUniqueMediaIndices();
         x.p.EnsureUnique().mediaById.MakeUnique()[x.m] = 1;
       }},
      {"4 empty index", [](Fixture& x) { x.p.EnsureUnique().mediaById.Reset({}); }},
      {"5 media id above the counter", [](Fixture& x) { x.p.EnsureUnique().idCounter = x.m; }},
      {"6 bin id 0", [](Fixture& x) { x.p.FindBin(x.f)->id = 0; }},
      {"6 bin id of a media item", [](Fixture& x) { x.p.FindBin(x.f)->id = x.m; }},
      {"7 definition id of a sequence", [](Fixture& x) { x.p.FindGraphicDefinition(x.d)->id = x.a; }},
      {"8 definition without name", [](Fixture& x) { x.p.FindGraphicDefinition(x.d)->name.clear(); }},
      {"9 preset stored twice",
       [](Fixture& x) {
         GraphicDefinition twin = ValidDefinition();
         twin.id = x.p.NextId();
         x.p.AppendGraphicDefinitionForProjectIO(twin);
       }},
      {"9 empty presets twice",
       [](Fixture& x) {
         GraphicDefinition blank;
         blank.id = x.p.NextId();
         blank.presetVersion = 0;
         x.p.AppendGraphicDefinitionForProjectIO(blank);
         blank.id = x.p.NextId();
         x.p.AppendGraphicDefinitionForProjectIO(blank);
       }},
      {"10 sequence id of a media item", [](Fixture& x) { x.p.FindSequence(x.b)->EnsureUnique().id = x.m; }},
      {"11 sequence marks reversed",
       [](Fixture& x) {
         Sequence::Data& s = x.p.FindSequence(x.a)->EnsureUnique();
         s.inPoint = 5;
         s.outPoint = 1;
       }},
      {"12 sequence id above the counter",
       [](Fixture& x) {
         Sequence extra;
         extra.EnsureUnique().id = x.p.IdCounter() + 5;
         x.p.EnsureUniqueSequences().push_back(extra);
       }},
      {"13 graphic of no definition", [](Fixture& x) { x.ClipOf(x.a, x.graphic).graphic.definitionId = 999; }},
      {"13 graphic instance invalid",
       [](Fixture& x) { x.ClipOf(x.a, x.graphic).graphic.syncOffset = 21946982400000001LL; }},
      {"14 root with a parent", [](Fixture& x) { x.Root().parentId = x.f; }},
      {"15 bin without parent", [](Fixture& x) { x.p.FindBin(x.f)->parentId = 0; }},
      {"15 bin with a missing parent", [](Fixture& x) { x.p.FindBin(x.f)->parentId = 999; }},
      {"16 unknown media filed", [](Fixture& x) { x.p.FindBin(x.f)->mediaIds.push_back(999); }},
      {"16 media listed twice in a bin", [](Fixture& x) { x.p.FindBin(x.f)->mediaIds.push_back(x.n); }},
      {"17 unknown sequence filed", [](Fixture& x) { x.p.FindBin(x.f)->sequenceIds.push_back(999); }},
      {"17 sequence listed twice in a bin", [](Fixture& x) { x.p.FindBin(x.f)->sequenceIds.push_back(x.b); }},
      {"18 child naming another parent",
       [](Fixture& x) {
         const uint64_t g = x.p.AddBin(L"G", 0).id;
         x.p.FindBin(x.f)->parentId = g;
       }},
      {"18 unknown child", [](Fixture& x) { x.Root().childBinIds.push_back(999); }},
      {"19 manual order left empty",
       [](Fixture& x) {
         Bin& f = *x.p.FindBin(x.f);
         f.manualIconOrder = true;
         f.iconOrder.clear();
       }},
      {"19 order naming a stranger", [](Fixture& x) { x.p.FindBin(x.f)->iconOrder[0] = x.m; }},
      {"20 placement past the limit", [](Fixture& x) { x.Root().freeformItems[0].x = 100001; }},
      {"20 placement missing", [](Fixture& x) { x.Root().freeformItems.pop_back(); }},
      {"20 bad size", [](Fixture& x) { x.Root().freeformItems[0].size = static_cast<FreeformItemSize>(3); }},
      {"20 placement of a stranger", [](Fixture& x) { x.Root().freeformItems[0].itemId = x.n; }},
      {"21 unnamed layout", [](Fixture& x) { x.p.FindBin(x.f)->freeformLayouts[0].name.clear(); }},
      {"21 layouts sharing a name",
       [](Fixture& x) {
         Bin& f = *x.p.FindBin(x.f);
         f.freeformLayouts.push_back(f.freeformLayouts[0]);
       }},
      {"21 layout placement past the limit",
       [](Fixture& x) { x.p.FindBin(x.f)->freeformLayouts[0].items[0].y = -100001; }},
      {"22 active layout unknown", [](Fixture& x) { x.p.FindBin(x.f)->activeFreeformLayout = L"Gone"; }},
      {"23 media in two bins", [](Fixture& x) { FileItemInBin(x.Root(), BinItemKind::Media, x.n); }},
      {"23 media in no bin", [](Fixture& x) { UnfileItemFromBin(*x.p.FindBin(x.f), BinItemKind::Media, x.n); }},
      {"24 sequence in two bins", [](Fixture& x) { FileItemInBin(x.Root(), BinItemKind::Sequence, x.b); }},
      {"24 sequence in no bin",
       [](Fixture& x) { UnfileItemFromBin(*x.p.FindBin(x.f), BinItemKind::Sequence, x.b); }},
      {"25 root as a child",
       [](Fixture& x) { FileItemInBin(*x.p.FindBin(x.f), BinItemKind::ChildBin, x.p.Bins()[0].id); }},
      {"26 bin in no parent's list",
       [](Fixture& x) { UnfileItemFromBin(x.Root(), BinItemKind::ChildBin, x.f); }},
      {"27 two bins cut off from the root",
       [](Fixture& x) {
         const uint64_t bx = x.p.AddBin(L"x", 0).id;
         const uint64_t by = x.p.AddBin(L"y", bx).id;
         UnfileItemFromBin(x.Root(), BinItemKind::ChildBin, bx);
         x.p.FindBin(bx)->parentId = by;
         FileItemInBin(*x.p.FindBin(by), BinItemKind::ChildBin, bx);
       }},
      {"28 video of no media", [](Fixture& x) { x.ClipOf(x.a, x.video).sourceId = 999; }},
      {"28 video of a sequence", [](Fixture& x) { x.ClipOf(x.a, x.video).sourceId = x.b; }},
      {"29 audio of its own sequence", [](Fixture& x) { x.ClipOf(x.a, x.sound).sourceId = x.a; }},
      {"29 audio of nothing", [](Fixture& x) { x.ClipOf(x.a, x.sound).sourceId = 999; }},
      {"30 nested deleted sequence", [](Fixture& x) { x.ClipOf(x.a, x.nested).sourceId = 999; }},
      {"30 nested itself", [](Fixture& x) { x.ClipOf(x.a, x.nested).sourceId = x.a; }},
      {"30 nested media", [](Fixture& x) { x.ClipOf(x.a, x.nested).sourceId = x.m; }},
      {"31 nesting cycle", [](Fixture& x) { x.Place(x.b, TrackKind::Video, ClipKind::Nested, x.a, 5 * kSecond); }},
      {"32 active sequence unknown", [](Fixture& x) { x.p.EnsureUnique().activeSequenceId = 999; }},
  };
  for (const auto& [what, edit] : breaks) {
    Fixture x;
    ASSERT_TRUE(x.p.CheckInvariants()) << what;
    edit(x);
    EXPECT_FALSE(x.p.CheckInvariants()) << what;
  }
}

TEST(ProjectInvariantsTest, DeepNestingFails) {
  Project p;
  std::vector<uint64_t> chain;
  for (int i = 0; i < 10; ++i) chain.push_back(p.CreateSequence(L"s", {25, 1}, 10, 10, 0, SequenceKind::Timeline, 0).Id());
  for (size_t i = 0; i + 2 < chain.size(); ++i) {
    ASSERT_TRUE(TrackOf(p, chain[i], TrackKind::Video).Insert(MakeClip(p.NextId(), ClipKind::Nested, chain[i + 1], 0, kSecond)));
  }
  EXPECT_TRUE(p.CheckInvariants());  // nine in a chain
  ASSERT_TRUE(TrackOf(p, chain[8], TrackKind::Video).Insert(MakeClip(p.NextId(), ClipKind::Nested, chain[9], 0, kSecond)));
  EXPECT_FALSE(p.CheckInvariants());
}

TEST(GraphicValidationTest, DefinitionChecks) {
  struct Case {
    const char* what;
    std::function<void(GraphicDefinition&)> edit;
    const char* sentence;  // null: valid
  };
  const long long s = kSecond;
  const std::vector<Case> cases = {
      {"valid", [](GraphicDefinition&) {}, nullptr},
      {"no id", [](GraphicDefinition& d) { d.id = 0; }, "A Graphic definition has no project id."},
      {"space in preset", [](GraphicDefinition& d) { d.presetId = "a b"; }, "A Graphic definition has an invalid preset id."},
      {"empty preset", [](GraphicDefinition& d) { d.presetId.clear(); }, "A Graphic definition has an invalid preset id."},
      {"preset symbols", [](GraphicDefinition& d) { d.presetId = "A-z_0.9"; }, nullptr},
      {"version 0", [](GraphicDefinition& d) { d.presetVersion = 0; }, "A Graphic definition has no preset version."},
      {"hash 63", [](GraphicDefinition& d) { d.sourceHash.pop_back(); }, "A Graphic definition has an invalid source hash."},
      {"hash with g", [](GraphicDefinition& d) { d.sourceHash[5] = 'g'; }, "A Graphic definition has an invalid source hash."},
      {"no name", [](GraphicDefinition& d) { d.name.clear(); }, "A Graphic definition has no name."},
      {"canvas 16384x1", [](GraphicDefinition& d) { d.canvasWidth = 16384; d.canvasHeight = 1; }, nullptr},
      {"canvas 16385", [](GraphicDefinition& d) { d.canvasWidth = 16385; }, "A Graphic definition has invalid canvas dimensions."},
      {"canvas 0", [](GraphicDefinition& d) { d.canvasHeight = 0; }, "A Graphic definition has invalid canvas dimensions."},
      {"intro and outro fill it", [s](GraphicDefinition& d) { d.defaultDuration = 10 * s; d.introDuration = 4 * s; d.outroDuration = 6 * s; }, nullptr},
      {"outro a tick long", [s](GraphicDefinition& d) { d.defaultDuration = 10 * s; d.introDuration = 4 * s; d.outroDuration = 6 * s + 1; }, "A Graphic definition has invalid timing."},
      {"cue at the end", [s](GraphicDefinition& d) { d.sounds.push_back({"c", L"Cue", "", "", 5 * s, 12}); }, nullptr},
      {"cue after the end", [s](GraphicDefinition& d) { d.sounds.push_back({"c", L"Cue", "", "", 5 * s + 1, 0}); }, "A Graphic sound cue fires outside the package's own length."},
      {"cue gain", [](GraphicDefinition& d) { d.sounds.push_back({"c", L"Cue", "", "", 0, -60.5}); }, "A Graphic sound cue has an invalid gain."},
      {"cues out of order", [s](GraphicDefinition& d) { d.sounds = {{"a", L"A", "", "", s, 0}, {"b", L"B", "", "", 0, -60}}; }, "Graphic sound cues are out of time order."},
      {"cue names a text parameter",
       [](GraphicDefinition& d) {
         GraphicParameterDefinition text;
         text.id = "t";
         text.label = L"Text";
         d.parameters.push_back(text);
         d.sounds.push_back({"c", L"Cue", "", "t", 0, 0});
       },
       "A Graphic sound cue names a parameter that is not a Sound."},
      {"label at the end", [s](GraphicDefinition& d) { d.labels.push_back({L"end", 5 * s}); }, "A Graphic label is outside the definition's own length."},
      {"labels repeated", [](GraphicDefinition& d) { d.labels = {{L"a", 0}, {L"a", 1}}; }, "A Graphic label is unnamed or repeated."},
      {"rate 30000/1001", [](GraphicDefinition& d) { d.frameRate = {30000, 1001}; }, nullptr},
      {"rate 1000000/1001", [](GraphicDefinition& d) { d.frameRate = {1000000, 1001}; }, nullptr},
      {"rate 0/0", [](GraphicDefinition& d) { d.frameRate = {0, 0}; }, "A Graphic frame rate is not a positive rate whose frame is a whole number of ticks."},
      {"rate 2997/100", [](GraphicDefinition& d) { d.frameRate = {2997, 100}; }, "A Graphic frame rate is not a positive rate whose frame is a whole number of ticks."},
      {"rate 1001/1", [](GraphicDefinition& d) { d.frameRate = {1001, 1}; }, "A Graphic frame rate is not a positive rate whose frame is a whole number of ticks."},
      {"rate 11/1", [](GraphicDefinition& d) { d.frameRate = {11, 1}; }, "A Graphic frame rate is not a positive rate whose frame is a whole number of ticks."},
      {"stage colour", [](GraphicDefinition& d) { d.stageColor.g = 1.5f; }, "A Graphic stage color is out of range."},
      {"number default in range",
       [](GraphicDefinition& d) {
         GraphicParameterDefinition number;
         number.id = "n";
         number.label = L"N";
         number.type = GraphicParameterType::Number;
         number.defaultValue.type = GraphicParameterType::Number;
         number.defaultValue.number.constant = 2;
         number.minimum = 2;
         number.maximum = 2;
         d.parameters.push_back(number);
       },
       nullptr},
      {"media default with a source range",
       [](GraphicDefinition& d) {
         GraphicParameterDefinition text;
         text.id = "t";
         text.label = L"T";
         text.defaultValue.sourceIn = 0;
         d.parameters.push_back(text);
       },
       "A Graphic definition has an invalid parameter."},
      {"binding without nodes", [](GraphicDefinition& d) { d.bindings.push_back({"p", "n", "opacity", 1, 0}); }, "A Graphic binding references a missing item."},
  };
  for (const Case& c : cases) {
    GraphicDefinition d = ValidDefinition();
    d.id = 5;
    c.edit(d);
    std::string message = "untouched";
    const bool valid = ValidateGraphicDefinition(d, &message);
    EXPECT_EQ(valid, c.sentence == nullptr) << c.what;
    EXPECT_EQ(message, c.sentence == nullptr ? "untouched" : c.sentence) << c.what;
    EXPECT_EQ(ValidateGraphicDefinition(d, nullptr), valid) << c.what;
  }
}

TEST(GraphicValidationTest, InstanceChecks) {
  GraphicDefinition d = ValidDefinition();
  d.id = 5;
  GraphicParameterDefinition choice;
  choice.id = "c";
  choice.label = L"C";
  choice.type = GraphicParameterType::Choice;
  choice.defaultValue.type = GraphicParameterType::Choice;
  choice.choices = {L"a", L"b"};
  d.parameters.push_back(choice);
  ASSERT_TRUE(ValidateGraphicDefinition(d, nullptr));

  GraphicInstance instance;
  instance.definitionId = 5;
  instance.syncOffset = 21946982400000000LL;
  std::string message;
  EXPECT_TRUE(ValidateGraphicInstance(d, instance, &message));
  instance.syncOffset += 1;
  EXPECT_FALSE(ValidateGraphicInstance(d, instance, &message));
  EXPECT_EQ(message, "A Graphic instance has an invalid sync offset.");
  instance.syncOffset = 0;
  instance.definitionId = 6;
  EXPECT_FALSE(ValidateGraphicInstance(d, instance, &message));
  EXPECT_EQ(message, "A Graphic instance references the wrong definition.");
  instance.definitionId = 5;
  GraphicParameterOverride over;
  over.parameterId = "c";
  over.value.type = GraphicParameterType::Choice;
  over.value.choice = 1;
  instance.overrides = {over};
  EXPECT_TRUE(ValidateGraphicInstance(d, instance, &message));
  instance.overrides = {over, over};
  EXPECT_FALSE(ValidateGraphicInstance(d, instance, &message));
  EXPECT_EQ(message, "A Graphic instance has an invalid parameter override.");
  over.value.choice = 2;
  instance.overrides = {over};
  EXPECT_FALSE(ValidateGraphicInstance(d, instance, &message));
  EXPECT_EQ(message, "A Graphic instance has an invalid choice override.");
}

}  // namespace
}  // namespace rmt::project
