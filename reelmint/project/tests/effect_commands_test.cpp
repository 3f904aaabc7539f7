#include "reelmint/project/effect_commands.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "reelmint/project/effect_catalog.h"
#include "reelmint/project/tests/effect_command_fixture.h"
#include "zo/audio/denoise_profile.h"
#include "zo/core/look_presets.h"

namespace rmt::project {
namespace {

using namespace commands;
using testing::EffectRig;
using testing::ExpectRoundTrip;
using testing::kSecond;
using testing::MakeClip;
using zo::PushOutcome;

constexpr uint64_t kV1 = 10, kV2 = 11, kAudio = 12, kAdjustment = 14;
constexpr EffectType kStepRate{10}, kFrameHold{11}, kBlur{1}, kLook{18}, kGain{42}, kBorder{41}, kDenoise{71},
    kCaptions{125}, kMusic{40};

Effect Fx(uint64_t id, EffectType type) {
  Effect e;
  e.id = id;
  e.type = type;
  return e;
}

// V1: clips 10 (0..4 s, stack below) and 11 (4..8 s, no effects); V2: the
// adjustment clip 14; A1: the audio clip 12.
// Clip 10's stack: Step Rate 30, Frame Hold 34, Blur 31, Blur 32, Border 33.
struct Rig : EffectRig {
  Rig() {
    Clip a = MakeClip(kV1, ClipKind::Video, 0, 0, 4 * kSecond);
    a.effects = {Fx(30, kStepRate), Fx(34, kFrameHold), Fx(31, kBlur), Fx(32, kBlur), Fx(33, kBorder)};
    Put(TrackKind::Video, 0, a);
    Put(TrackKind::Video, 0, MakeClip(kV2, ClipKind::Video, 0, 4 * kSecond, 4 * kSecond));
    Put(TrackKind::Video, 1, MakeClip(kAdjustment, ClipKind::Adjustment, 0, 0, 4 * kSecond));
    Put(TrackKind::Audio, 0, MakeClip(kAudio, ClipKind::Audio, 0, 0, 4 * kSecond));
  }
  std::vector<uint64_t> Ids(uint64_t clip) {
    std::vector<uint64_t> ids;
    for (const Effect& e : C(clip).effects) ids.push_back(e.id);
    return ids;
  }
  std::vector<int> Types(uint64_t clip) {
    std::vector<int> types;
    for (const Effect& e : C(clip).effects) types.push_back(static_cast<int>(e.type));
    return types;
  }
  void Give(uint64_t clip, std::vector<Effect> effects) {
    for (const Effect& e : effects) project.RegisterId(e.id);
    Seq().FindClip(clip)->effects = std::move(effects);
  }
};

struct Row {
  const char* name;
  std::function<std::unique_ptr<zo::Command<Project>>(Rig&)> make;
  PushOutcome outcome;
  std::function<void(Rig&)> check;
};

void RunRows(const std::vector<Row>& rows) {
  for (const Row& row : rows) {
    Rig rig;
    ExpectRoundTrip(rig, row.make(rig), row.outcome, row.name);
    if (row.check) {
      SCOPED_TRACE(row.name);
      row.check(rig);
    }
  }
}

TEST(EffectCommands, FactoriesRefuseBeforeTheCommandExists) {
  EXPECT_EQ(AddEffect(1, {}, kBlur), nullptr);
  EXPECT_EQ(AddEffect(1, {kV1}, EffectType{39}), nullptr);
  EXPECT_EQ(AddEffect(1, {kV1}, EffectType{46}), nullptr);   // a backdrop generator
  EXPECT_EQ(AddEffect(1, {kV1}, EffectType{500}), nullptr);  // no effect type
  EXPECT_EQ(PasteEffect(1, Fx(0, kBlur), {kV1}, 31, 32), nullptr);
  EXPECT_EQ(PasteEffect(1, Fx(0, EffectType{130}), {kV1}, 0, 0), nullptr);
  EXPECT_EQ(DuplicateEffect(1, 0, 31), nullptr);
  EXPECT_EQ(DuplicateEffect(1, kV1, 0), nullptr);
  EXPECT_EQ(SetClipsDenoise(1, {}, true, {}), nullptr);
  EXPECT_EQ(SetClipsDenoise(1, {kAudio}, true, {nullptr, nullptr}), nullptr);
  EXPECT_EQ(ApplyLookPreset(1, {kV1}, -1), nullptr);
  EXPECT_EQ(ApplyLookPreset(1, {kV1}, static_cast<int32_t>(zo::look::LookPresetCatalog().size())), nullptr);
  EXPECT_EQ(ApplyLookPreset(1, {}, 0), nullptr);
  EXPECT_NE(RemoveEffect(1, 0, 0), nullptr);
  EXPECT_NE(MoveEffect(1, 0, 0, -5), nullptr);
}

TEST(EffectCommands, AddTable) {
  RunRows({
      {"video effect on video and audio clips lands on the video clip",
       [](Rig& r) { return AddEffect(r.seq, {kAudio, kV2}, kBlur); }, PushOutcome::Applied,
       [](Rig& r) {
         EXPECT_TRUE(r.C(kAudio).effects.empty());
         ASSERT_EQ(r.C(kV2).effects.size(), 1u);
         EXPECT_EQ(r.C(kV2).effects[0].id, r.project.IdCounter());
         EXPECT_EQ(r.history.Labels().back(), L"Add " + std::wstring(EffectName(kBlur)));
       }},
      {"audio effect on a mix", [](Rig& r) { return AddEffect(r.seq, {kV2, kAudio}, kGain); }, PushOutcome::Applied,
       [](Rig& r) {
         EXPECT_TRUE(r.C(kV2).effects.empty());
         EXPECT_EQ(r.Types(kAudio), (std::vector<int>{42}));
       }},
      {"audio effect on video clips only", [](Rig& r) { return AddEffect(r.seq, {kV1, kV2}, kGain); },
       PushOutcome::Refused, nullptr},
      {"a video effect ends its unit",
       [](Rig& r) { return AddEffect(r.seq, {kV1}, kBlur); }, PushOutcome::Applied,
       [](Rig& r) { EXPECT_EQ(r.Types(kV1), (std::vector<int>{10, 11, 1, 1, 1, 41})); }},
      {"locked clips are skipped",
       [](Rig& r) {
         r.Lock(TrackKind::Video);
         return AddEffect(r.seq, {kV1, kAdjustment}, kBlur);
       },
       PushOutcome::Applied, [](Rig& r) { EXPECT_EQ(r.C(kAdjustment).effects.size(), 1u); }},
      {"every clip locked", [](Rig& r) {
         r.Lock(TrackKind::Video);
         return AddEffect(r.seq, {kV1, kV2}, kBlur);
       },
       PushOutcome::Refused, nullptr},
      {"Captions next to three slotted effects",
       [](Rig& r) {
         r.Give(kV2, {Fx(50, kCaptions), Fx(51, kMusic), Fx(52, kCaptions)});
         return AddEffect(r.seq, {kV2}, kCaptions);
       },
       PushOutcome::Applied, [](Rig& r) { EXPECT_EQ(r.C(kV2).effects.size(), 4u); }},
      {"Captions next to four slotted effects refuses every clip",
       [](Rig& r) {
         r.Give(kV2, {Fx(50, kCaptions), Fx(51, kMusic), Fx(52, kCaptions), Fx(53, kMusic)});
         return AddEffect(r.seq, {kV1, kV2}, kCaptions);
       },
       PushOutcome::Refused, nullptr},
      {"Captions on a clip that takes none refuses every clip",
       [](Rig& r) { return AddEffect(r.seq, {kV1, kAdjustment}, kCaptions); }, PushOutcome::Refused, nullptr},
      {"a clip listed twice takes no fifth slotted effect",
       [](Rig& r) {
         r.Give(kV2, {Fx(50, kCaptions), Fx(51, kMusic), Fx(52, kCaptions)});
         return AddEffect(r.seq, {kV2, kV2}, kMusic);
       },
       PushOutcome::Applied, [](Rig& r) { EXPECT_EQ(r.C(kV2).effects.size(), 4u); }},
  });
}

TEST(EffectCommands, PasteAndDuplicatePlacement) {
  Effect blur = Fx(999, kBlur);
  blur.enabled = false;
  blur.maskId = 77;
  RunRows({
      {"before an anchor of the same unit",
       [blur](Rig& r) { return PasteEffect(r.seq, blur, {kV1}, 32, 0); }, PushOutcome::Applied,
       [](Rig& r) {
         const uint64_t fresh = r.project.IdCounter();
         EXPECT_EQ(r.Ids(kV1), (std::vector<uint64_t>{30, 34, 31, fresh, 32, 33}));
         const Effect& copy = r.C(kV1).effects[3];
         EXPECT_FALSE(copy.enabled);
         EXPECT_EQ(copy.maskId, 77u);
       }},
      {"after an anchor of the same unit",
       [blur](Rig& r) { return PasteEffect(r.seq, blur, {kV1}, 0, 31); }, PushOutcome::Applied,
       [](Rig& r) { EXPECT_EQ(r.Ids(kV1), (std::vector<uint64_t>{30, 34, 31, r.project.IdCounter(), 32, 33})); }},
      {"an anchor in another unit places at the end of its own unit",
       [blur](Rig& r) { return PasteEffect(r.seq, blur, {kV1}, 30, 0); }, PushOutcome::Applied,
       [](Rig& r) { EXPECT_EQ(r.Ids(kV1), (std::vector<uint64_t>{30, 34, 31, 32, r.project.IdCounter(), 33})); }},
      {"paste onto locked clips only",
       [blur](Rig& r) {
         r.Lock(TrackKind::Video);
         return PasteEffect(r.seq, blur, {kV1}, 0, 0);
       },
       PushOutcome::Refused, nullptr},
      {"duplicate Step Rate stays right after it",
       [](Rig& r) { return DuplicateEffect(r.seq, kV1, 30); }, PushOutcome::Applied,
       [](Rig& r) { EXPECT_EQ(r.Ids(kV1), (std::vector<uint64_t>{30, r.project.IdCounter(), 34, 31, 32, 33})); }},
      {"duplicate a missing effect", [](Rig& r) { return DuplicateEffect(r.seq, kV1, 99); }, PushOutcome::Refused,
       nullptr},
      {"duplicate the fifth slotted effect",
       [](Rig& r) {
         r.Give(kV2, {Fx(50, kCaptions), Fx(51, kMusic), Fx(52, kCaptions), Fx(53, kMusic)});
         return DuplicateEffect(r.seq, kV2, 50);
       },
       PushOutcome::Refused, nullptr},
  });
}

TEST(EffectCommands, RemoveEnableMoveTable) {
  RunRows({
      {"remove", [](Rig& r) { return RemoveEffect(r.seq, kV1, 31); }, PushOutcome::Applied,
       [](Rig& r) { EXPECT_EQ(r.Ids(kV1), (std::vector<uint64_t>{30, 34, 32, 33})); }},
      {"remove a missing effect", [](Rig& r) { return RemoveEffect(r.seq, kV1, 11); }, PushOutcome::Refused, nullptr},
      {"remove on a locked track",
       [](Rig& r) {
         r.Lock(TrackKind::Video);
         return RemoveEffect(r.seq, kV1, 31);
       },
       PushOutcome::Refused, nullptr},
      {"disable", [](Rig& r) { return SetEffectEnabled(r.seq, kV1, 31, false); }, PushOutcome::Applied,
       [](Rig& r) { EXPECT_FALSE(r.C(kV1).effects[2].enabled); }},
      {"enable an enabled effect", [](Rig& r) { return SetEffectEnabled(r.seq, kV1, 31, true); },
       PushOutcome::NoChange, nullptr},
      {"enable on a locked track",
       [](Rig& r) {
         r.Lock(TrackKind::Video);
         return SetEffectEnabled(r.seq, kV1, 31, true);
       },
       PushOutcome::Refused, nullptr},
      {"move within the unit", [](Rig& r) { return MoveEffect(r.seq, kV1, 31, 3); }, PushOutcome::Applied,
       [](Rig& r) { EXPECT_EQ(r.Ids(kV1), (std::vector<uint64_t>{30, 34, 32, 31, 33})); }},
      {"move backwards within the unit", [](Rig& r) { return MoveEffect(r.seq, kV1, 34, 0); }, PushOutcome::Applied,
       [](Rig& r) { EXPECT_EQ(r.Ids(kV1), (std::vector<uint64_t>{34, 30, 31, 32, 33})); }},
      {"move to its own index", [](Rig& r) { return MoveEffect(r.seq, kV1, 31, 2); }, PushOutcome::NoChange, nullptr},
      {"move into another unit", [](Rig& r) { return MoveEffect(r.seq, kV1, 31, 4); }, PushOutcome::Refused, nullptr},
      {"move past the end", [](Rig& r) { return MoveEffect(r.seq, kV1, 31, 5); }, PushOutcome::Refused, nullptr},
      {"move to a negative index", [](Rig& r) { return MoveEffect(r.seq, kV1, 31, -1); }, PushOutcome::Refused,
       nullptr},
  });
}

TEST(EffectCommands, DenoiseTable) {
  auto profile = std::make_shared<const zo::dsp::DenoiseProfile>();
  RunRows({
      {"bypass without Denoise", [](Rig& r) { return SetClipsDenoise(r.seq, {kAudio}, false, {}); },
       PushOutcome::NoChange, nullptr},
      {"enable adds one", [](Rig& r) { return SetClipsDenoise(r.seq, {kAudio}, true, {}); }, PushOutcome::Applied,
       [](Rig& r) {
         EXPECT_EQ(r.Types(kAudio), (std::vector<int>{71}));
         EXPECT_EQ(r.history.Labels().back(), L"De-noise");
       }},
      {"a picture clip refuses the whole edit",
       [](Rig& r) { return SetClipsDenoise(r.seq, {kAudio, kV1}, true, {}); }, PushOutcome::Refused, nullptr},
      {"a locked audio track refuses",
       [](Rig& r) {
         r.Lock(TrackKind::Audio);
         return SetClipsDenoise(r.seq, {kAudio}, true, {});
       },
       PushOutcome::Refused, nullptr},
      {"the enabled one of two is the target",
       [](Rig& r) {
         Effect second = Fx(61, kDenoise);
         second.enabled = false;
         r.Give(kAudio, {Fx(60, kDenoise), second});
         return SetClipsDenoise(r.seq, {kAudio}, true, {});
       },
       PushOutcome::NoChange, nullptr},
      {"a profile goes to the target only",
       [profile](Rig& r) {
         Effect second = Fx(61, kDenoise);
         second.enabled = false;
         r.Give(kAudio, {Fx(60, kDenoise), second});
         return SetClipsDenoise(r.seq, {kAudio}, true, {profile});
       },
       PushOutcome::Applied,
       [profile](Rig& r) {
         EXPECT_EQ(r.C(kAudio).effects[0].denoiseProfile, profile);
         EXPECT_EQ(r.C(kAudio).effects[1].denoiseProfile, nullptr);
         EXPECT_FALSE(r.C(kAudio).effects[1].enabled);
       }},
      {"bypass disables every enabled one",
       [](Rig& r) {
         r.Give(kAudio, {Fx(60, kDenoise), Fx(61, kGain), Fx(62, kDenoise)});
         return SetClipsDenoise(r.seq, {kAudio}, false, {});
       },
       PushOutcome::Applied,
       [](Rig& r) {
         EXPECT_FALSE(r.C(kAudio).effects[0].enabled);
         EXPECT_TRUE(r.C(kAudio).effects[1].enabled);
         EXPECT_FALSE(r.C(kAudio).effects[2].enabled);
       }},
  });
}

TEST(EffectCommands, LookPresetReplacesLooksAndSettles) {
  Rig rig;
  Effect first = Fx(70, kLook);
  first.maskId = 5;
  first.maskInverted = true;
  first.enabled = false;
  rig.Give(kV2, {first, Fx(71, kBlur), Fx(72, kLook)});
  ExpectRoundTrip(rig, ApplyLookPreset(rig.seq, {kV2, kAudio}, 0), PushOutcome::Applied, "two looks");
  ASSERT_EQ(rig.Types(kV2), (std::vector<int>{1, 18}));
  const Effect& look = rig.C(kV2).effects[1];
  EXPECT_EQ(look.id, 70u);
  EXPECT_EQ(look.maskId, 5u);
  EXPECT_TRUE(look.maskInverted);
  EXPECT_TRUE(look.enabled);
  const zo::look::LookPreset& preset = zo::look::LookPresetCatalog()[0];
  EXPECT_EQ(rig.history.Labels().back(), L"Apply Look " + std::wstring(preset.name));
  for (const zo::look::LookPresetValue& v : preset.values) {
    const EffectParam* p = look.Find(v.key);
    if (p == nullptr) continue;
    EXPECT_EQ(p->value.constant, std::max(p->minimum, std::min(v.value, p->maximum))) << v.key;
  }
  // The same preset again, and any preset on audio clips only, change nothing.
  ExpectRoundTrip(rig, ApplyLookPreset(rig.seq, {kV2}, 0), PushOutcome::NoChange, "again");
  ExpectRoundTrip(rig, ApplyLookPreset(rig.seq, {kAudio}, 0), PushOutcome::NoChange, "audio");
}

}  // namespace
}  // namespace rmt::project
