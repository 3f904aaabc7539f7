#include "reelmint/project/video_effect_cost.h"

#include <gtest/gtest.h>

#include <string>

#include "reelmint/project/effect.h"
#include "reelmint/project/effect_factory.h"

namespace rmt::project {
namespace {

Effect Make(int type) { return MakeEffect(EffectType{type}, 1); }

void Set(Effect& effect, const wchar_t* name, double value) {
  EffectParam* param = effect.Find(name);
  if (param == nullptr) {
    effect.params.push_back(EffectParam{});
    param = &effect.params.back();
    param->name = name;
  }
  param->value = zo::Curve{value, {}};
}

TEST(VideoEffectCostTest, DisabledAndAudioEffectsAreFreeIdentities) {
  for (int type : {0, 1, 18, 42, 71, 123, 173}) {
    Effect effect = Make(type);
    effect.enabled = false;
    EXPECT_TRUE(IsVideoEffectIdentityAt(effect, 0)) << type;
    EXPECT_EQ(VideoEffectCompositeCost(effect, 0), 0) << type;
    EXPECT_FALSE(VideoEffectRendersFromTimelineTime(effect, 0)) << type;
  }
  EXPECT_TRUE(IsVideoEffectIdentityAt(Make(43), 0));
}

TEST(VideoEffectCostTest, TransformIdentityNeedsExactDefaults) {
  Effect transform = Make(0);
  ASSERT_EQ(transform.params.size(), 5u);
  EXPECT_TRUE(IsVideoEffectIdentityAt(transform, 0));
  Effect nudged = transform;
  nudged.params[0].value = zo::Curve{nudged.params[0].defaultValue + 1e-10, {}};
  EXPECT_TRUE(IsVideoEffectIdentityAt(nudged, 0));
  nudged.params[0].value = zo::Curve{nudged.params[0].defaultValue + 1e-6, {}};
  EXPECT_FALSE(IsVideoEffectIdentityAt(nudged, 0));
  Effect extra = transform;
  Set(extra, L"Extra", 0);
  EXPECT_FALSE(IsVideoEffectIdentityAt(extra, 0));
  EXPECT_DOUBLE_EQ(VideoEffectCompositeCost(nudged, 0), 0.014);
}

TEST(VideoEffectCostTest, PostEffectAmountOrMixOff) {
  Effect post = Make(93);
  Set(post, L"Amount", 0);
  Set(post, L"Mix", 100);
  EXPECT_TRUE(IsVideoEffectIdentityAt(post, 0));
  Set(post, L"Amount", 50);
  Set(post, L"Mix", 0);
  EXPECT_TRUE(IsVideoEffectIdentityAt(post, 0));
  Set(post, L"Mix", 100);
  EXPECT_FALSE(IsVideoEffectIdentityAt(post, 0));
  EXPECT_DOUBLE_EQ(VideoEffectCompositeCost(post, 0), 0.111);
}

TEST(VideoEffectCostTest, NamedRules) {
  Effect look = Make(18);
  look.params.resize(120);
  EXPECT_FALSE(IsVideoEffectIdentityAt(look, 0));

  Effect border = Make(41);
  Set(border, L"Thickness", 0);
  Set(border, L"Shadow", 1);
  Set(border, L"Shadow Opacity", 40);
  EXPECT_FALSE(IsVideoEffectIdentityAt(border, 0));
  Set(border, L"Shadow Opacity", 0);
  EXPECT_TRUE(IsVideoEffectIdentityAt(border, 0));

  Effect captions = Make(125);
  Set(captions, L"Opacity", 100);
  EXPECT_TRUE(IsVideoEffectIdentityAt(captions, 0));  // no source track
  EXPECT_TRUE(VideoEffectRendersFromTimelineTime(captions, 0));

  Effect receiver;
  receiver.type = EffectType{173};
  Set(receiver, L"Mix", 100);
  Set(receiver, L"Signal", 100);
  for (const wchar_t* name : {L"Vertical Hold", L"Horizontal Hold", L"Black Level", L"Ghost", L"Hum", L"Head Switch",
                              L"Jitter", L"Crinkle", L"Head Clog", L"Tracking", L"Dropouts"}) {
    Set(receiver, name, 0);
  }
  EXPECT_FALSE(IsVideoEffectIdentityAt(receiver, 0));  // no "Search"
  Set(receiver, L"Search", 1.3);
  EXPECT_TRUE(IsVideoEffectIdentityAt(receiver, 0));
  Set(receiver, L"Hum", 0.01);
  EXPECT_FALSE(IsVideoEffectIdentityAt(receiver, 0));
  EXPECT_TRUE(VideoEffectRendersFromTimelineTime(receiver, 0));
}

TEST(VideoEffectCostTest, CostTable) {
  struct Row {
    int type;
    const wchar_t* name;
    double value;
    double cost;
  };
  const Row rows[] = {
      {9, L"Shutter", 0, 0.008},    {9, L"Shutter", 5, 82.508},  {9, L"Shutter", 7, 82.508},
      {9, L"Shutter", -2, 0.008},   {39, L"Particles", 440, 0.04}, {39, L"Particles", 0, 0.02},
      {4, L"Choke", 2, 0.024},      {4, L"Choke", 0, 0.008},
  };
  for (const Row& row : rows) {
    Effect effect;
    effect.type = EffectType{row.type};
    Set(effect, L"Mix", 100);
    Set(effect, row.name, row.value);
    EXPECT_NEAR(VideoEffectCompositeCost(effect, 0), row.cost, 1e-12) << row.type << " " << row.value;
  }
}

TEST(VideoEffectCostTest, OverlaysAlwaysMoveWithTime) {
  Effect overlay = Make(31);
  Set(overlay, L"Opacity", 0);
  EXPECT_TRUE(IsVideoEffectIdentityAt(overlay, 0));
  EXPECT_TRUE(VideoEffectRendersFromTimelineTime(overlay, 0));
  Effect tape = Make(13);
  Set(tape, L"Speed", 0);
  EXPECT_FALSE(VideoEffectRendersFromTimelineTime(tape, 0));
  Set(tape, L"Speed", 1);
  EXPECT_TRUE(VideoEffectRendersFromTimelineTime(tape, 0));
}

}  // namespace
}  // namespace rmt::project
