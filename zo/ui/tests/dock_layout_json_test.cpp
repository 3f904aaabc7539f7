#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "zo/platform/json.h"
#include "zo/platform/json_file.h"
#include "zo/ui/dock_layout.h"
#include "zo/ui/dock_layout_edits.h"

namespace zo::ui::dock {
namespace {

using platform::Json;
using Kind = DockNode::Kind;
using Orientation = DockNode::Orientation;

Json Parse(std::string_view text) {
  Json value;
  std::string error;
  EXPECT_TRUE(Json::Parse(text, &value, &error)) << error;
  return value;
}

// A split chain `depth` nodes deep (the innermost level a tab group).
std::string NestedLayoutText(int depth) {
  std::string text;
  for (int i = 1; i < depth; ++i) text += R"({"kind":"split","second":{"kind":"tabs","panels":["p"]},"first":)";
  text += R"({"kind":"tabs","panels":["deep"]})";
  text.append(static_cast<std::size_t>(depth - 1), '}');
  return text;
}

TEST(DockLayoutJsonTest, WritesTheExactForm) {
  auto root = DockNode::MakeSplit(Orientation::Vertical, 0.25f, DockNode::MakeTabGroup({L"a", L"\u00e9t\u00e9"}, 1),
                                  DockNode::MakeTabGroup({L"c"}, 0));
  EXPECT_EQ(root->ToJson().Write(),
            R"({"first":{"active":1,"kind":"tabs","panels":["a",")"
            "\xc3\xa9t\xc3\xa9"
            R"("]},"kind":"split","orientation":"vertical","ratio":0.25,)"
            R"("second":{"active":0,"kind":"tabs","panels":["c"]}})");
  // A split that lost a child writes only the child it has, and reads back
  // as that child alone.
  root->second.reset();
  const Json half = root->ToJson();
  EXPECT_FALSE(half.Has("second"));
  auto back = DockNode::FromJson(half);
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->kind, Kind::Tabs);
  EXPECT_EQ(back->panels, (std::vector<std::wstring>{L"a", L"\u00e9t\u00e9"}));
}

TEST(DockLayoutJsonTest, RoundTripsAnEditedTreeThroughText) {
  std::unique_ptr<DockNode> root;
  ASSERT_TRUE(tree::Insert(root, L"viewer", nullptr, DockZone::Center));
  ASSERT_TRUE(tree::Insert(root, L"timeline", root.get(), DockZone::Bottom));
  ASSERT_TRUE(tree::Insert(root, L"bins", root->first.get(), DockZone::Left));
  ASSERT_TRUE(tree::Insert(root, L"effects", root->first->first.get(), DockZone::Center));
  ASSERT_TRUE(tree::Insert(root, L"viewer.2", root->second.get(), DockZone::Right));
  root->ratio = 0.6180339f;
  root->first->ratio = 0.05f;
  tree::Activate(root.get(), L"bins");

  Json parsed;
  ASSERT_TRUE(Json::Parse(root->ToJson().Write(2), &parsed));
  auto back = DockNode::FromJson(parsed);
  ASSERT_NE(back, nullptr);
  EXPECT_TRUE(back->StructurallyEquals(*root));
  // Exactly, not only within the equality's ratio tolerance.
  std::vector<float> ratios;
  std::vector<float> backRatios;
  root->ForEachNode([&](DockNode& n) { ratios.push_back(n.kind == Kind::Split ? n.ratio : -1); });
  back->ForEachNode([&](DockNode& n) { backRatios.push_back(n.kind == Kind::Split ? n.ratio : -1); });
  EXPECT_EQ(ratios, backRatios);
  EXPECT_EQ(back->ToJson(), root->ToJson());
}

TEST(DockLayoutJsonTest, ReadsTabGroupsForgivingly) {
  auto group = DockNode::FromJson(Parse(R"({"kind":"tabs","panels":["a","",5,"a"],"active":9})"));
  ASSERT_NE(group, nullptr);
  EXPECT_EQ(group->panels, (std::vector<std::wstring>{L"a", L"a"}));
  EXPECT_EQ(group->active, 1);

  const struct {
    const char* active;
    int expected;
  } actives[] = {
      {"true", 1},   {"1.5", 2}, {"-7", 0}, {"\"2\"", 0}, {"18446744073709551615", 0}, {"2.4", 2},
      {"null", 0},
  };
  for (const auto& c : actives) {
    const std::string text = std::string(R"({"kind":"tabs","panels":["a","b","c"],"active":)") + c.active + "}";
    auto node = DockNode::FromJson(Parse(text));
    ASSERT_NE(node, nullptr) << text;
    EXPECT_EQ(node->active, c.expected) << text;
  }

  // Nothing usable: null.
  for (const char* text : {R"({"kind":"tabs","panels":[]})", R"({"kind":"tabs","panels":"a"})",
                           R"({"kind":"tabs","panels":["",3]})", R"({"kind":"Tabs","panels":["a"]})",
                           R"({"panels":["a"]})", R"({"kind":1,"panels":["a"]})", R"(["a"])", "null"}) {
    EXPECT_EQ(DockNode::FromJson(Parse(text)), nullptr) << text;
  }
}

TEST(DockLayoutJsonTest, ReadsSplitsForgivingly) {
  const std::string a = R"({"kind":"tabs","panels":["a"]})";
  const std::string b = R"({"kind":"tabs","panels":["b"]})";
  const struct {
    std::string extra;
    Orientation orientation;
    float ratio;
  } cases[] = {
      {R"("orientation":"vertical","ratio":0.3)", Orientation::Vertical, 0.3f},
      {R"("orientation":"Vertical","ratio":1.5)", Orientation::Horizontal, 0.95f},
      {R"("orientation":7,"ratio":-2)", Orientation::Horizontal, 0.05f},
      {R"("ratio":true)", Orientation::Horizontal, 0.95f},
      {R"("ratio":false)", Orientation::Horizontal, 0.05f},
      {R"("ratio":"0.2")", Orientation::Horizontal, 0.5f},
      {R"("ratio":1e300)", Orientation::Horizontal, 0.95f},
      {R"("orientation":"horizontal")", Orientation::Horizontal, 0.5f},
  };
  for (const auto& c : cases) {
    const std::string text = R"({"kind":"split","first":)" + a + R"(,"second":)" + b + "," + c.extra + "}";
    auto node = DockNode::FromJson(Parse(text));
    ASSERT_NE(node, nullptr) << text;
    ASSERT_EQ(node->kind, Kind::Split) << text;
    EXPECT_EQ(node->orientation, c.orientation) << text;
    EXPECT_FLOAT_EQ(node->ratio, c.ratio) << text;
  }

  // One usable child stands alone; none gives null; capitalised kinds are
  // unusable.
  auto lone = DockNode::FromJson(Parse(R"({"kind":"split","first":)" + a + R"(,"second":{"kind":"x"}})"));
  ASSERT_NE(lone, nullptr);
  EXPECT_EQ(lone->kind, Kind::Tabs);
  EXPECT_EQ(lone->panels, std::vector<std::wstring>{L"a"});
  lone = DockNode::FromJson(Parse(R"({"kind":"split","second":)" + b + "}"));
  ASSERT_NE(lone, nullptr);
  EXPECT_EQ(lone->panels, std::vector<std::wstring>{L"b"});
  EXPECT_EQ(DockNode::FromJson(Parse(R"({"kind":"split"})")), nullptr);
  EXPECT_EQ(DockNode::FromJson(Parse(R"({"kind":"Split","first":)" + a + R"(,"second":)" + b + "}")), nullptr);
}

TEST(DockLayoutJsonTest, RefusesLayoutsBeyondTheReadLimits) {
  const Json deepest = Parse(NestedLayoutText(DockNode::kMaxReadDepth));
  EXPECT_TRUE(DockNode::FitsReadLimits(deepest));
  auto read = DockNode::FromJson(deepest);
  ASSERT_NE(read, nullptr);
  EXPECT_TRUE(read->Contains(L"deep"));

  const Json tooDeep = Parse(NestedLayoutText(DockNode::kMaxReadDepth + 1));
  EXPECT_FALSE(DockNode::FitsReadLimits(tooDeep));
  EXPECT_EQ(DockNode::FromJson(tooDeep), nullptr);

  // Too many panel ids in one flat group.
  Json wide = Json::MakeObject();
  wide.Set("kind", "tabs");
  Json ids{Json::Array()};
  for (std::size_t i = 0; i < DockNode::kMaxReadItems; ++i) ids.Push("p" + std::to_string(i));
  wide.Set("panels", ids);
  EXPECT_FALSE(DockNode::FitsReadLimits(wide));
  EXPECT_EQ(DockNode::FromJson(wide), nullptr);

  // A value built in memory, deeper than any parser would allow, is refused
  // without recursing through it.
  Json chain = Parse(R"({"kind":"tabs","panels":["a"]})");
  for (int i = 0; i < 400; ++i) {
    Json split = Json::MakeObject();
    split.Set("kind", "split");
    split.Set("first", std::move(chain));
    chain = std::move(split);
  }
  EXPECT_FALSE(DockNode::FitsReadLimits(chain));
  EXPECT_EQ(DockNode::FromJson(chain), nullptr);
  // Unread branches do not count: only "first" and "second" of splits.
  EXPECT_TRUE(DockNode::FitsReadLimits(Parse(R"({"kind":"tabs","panels":["a"],"first":{"kind":"split"}})")));
}

TEST(DockLayoutJsonTest, AFileNestedTooDeepFallsBackToItsBackup) {
  const std::filesystem::path dir = std::filesystem::path(::testing::TempDir()) / "dock_layout_limits";
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  const std::filesystem::path file = dir / "layout.json";

  auto good = DockNode::MakeSplit(Orientation::Horizontal, 0.3f, DockNode::MakeTabGroup({L"a"}, 0),
                                  DockNode::MakeTabGroup({L"b"}, 0));
  ASSERT_TRUE(Json::WriteFile(file, good->ToJson(), 2));
  // The damaged version stays within the JSON parser's nesting limit, so only
  // the layout limits can tell it apart.
  ASSERT_TRUE(Json::WriteFile(file, Parse(NestedLayoutText(80)), 0));

  Json loaded;
  const Json::Load load = Json::ReadFileWithBackup(file, &loaded, DockNode::FitsReadLimits, {}, 1 << 20);
  EXPECT_EQ(load.outcome, Json::LoadOutcome::kFromBackup);
  auto layout = DockNode::FromJson(loaded);
  ASSERT_NE(layout, nullptr);
  EXPECT_TRUE(layout->StructurallyEquals(*good));
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace zo::ui::dock
