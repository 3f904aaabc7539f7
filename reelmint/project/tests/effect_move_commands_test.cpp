// Effect presets, aperture moves and kinetic moves applied to clips, checked
// against the whole project (ids and id counter included) across apply, undo
// and redo.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <vector>

#include "reelmint/project/aperture_moves.h"
#include "reelmint/project/bundled_graphic_sounds.h"
#include "reelmint/project/effect_commands.h"
#include "reelmint/project/effect_factory.h"
#include "reelmint/project/effect_presets.h"
#include "reelmint/project/kinetic_moves.h"
#include "reelmint/project/tests/effect_command_fixture.h"
#include "reelmint/project/tests/shipped_assets_test_data.h"

namespace rmt::project {
namespace {

using namespace commands;
using testing::EffectRig;
using testing::ExpectRoundTrip;
using testing::kSecond;
using testing::MakeClip;
using zo::PushOutcome;

constexpr uint64_t kV1 = 10, kV2 = 11, kAudio = 12;
constexpr EffectType kBlur{1}, kBorder{41}, kGain{42};

Effect Fx(uint64_t id, EffectType type) {
  Effect e;
  e.id = id;
  e.type = type;
  return e;
}

const EffectPreset& Preset(const char* key) { return EffectPresetCatalog()[FindEffectPreset(key)]; }

// V1: clip 10 (0..4 s; Blur 30, Border 31) and clip 11 (4..8 s); A1: audio
// clip 12 (0..4 s). Fresh ids start above 100.
struct Rig : EffectRig {
  Rig() {
    testing::ShippedAssetsTestDataFolder();
    Clip a = MakeClip(kV1, ClipKind::Video, 0, 0, 4 * kSecond);
    a.effects = {Fx(30, kBlur), Fx(31, kBorder)};
    Put(TrackKind::Video, 0, a);
    Put(TrackKind::Video, 0, MakeClip(kV2, ClipKind::Video, 0, 4 * kSecond, 4 * kSecond));
    Put(TrackKind::Audio, 0, MakeClip(kAudio, ClipKind::Audio, 0, 0, 4 * kSecond));
    project.RegisterId(100);
  }
  std::vector<int> Types(uint64_t clip) {
    std::vector<int> types;
    for (const Effect& e : C(clip).effects) types.push_back(static_cast<int>(e.type));
    return types;
  }
  // The one audio clip the rig did not put there, and its track's position.
  const Clip* SoundClip(size_t* trackIndex = nullptr) {
    const auto& tracks = std::as_const(Seq()).TracksOfKind(TrackKind::Audio);
    for (size_t i = 0; i < tracks.size(); ++i) {
      for (size_t k = 0; k < tracks[i].ClipCount(); ++k) {
        const Clip& clip = tracks[i].ClipAtPosition(k);
        if (clip.id == kAudio || clip.id == 50 || clip.id == 51) continue;
        if (trackIndex != nullptr) *trackIndex = i;
        return &clip;
      }
    }
    return nullptr;
  }
  size_t AudioClipCount() {
    size_t count = 0;
    for (const Track& t : std::as_const(Seq()).TracksOfKind(TrackKind::Audio)) count += t.ClipCount();
    return count;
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
    auto command = row.make(rig);
    ASSERT_NE(command, nullptr) << row.name;
    ExpectRoundTrip(rig, std::move(command), row.outcome, row.name);
    if (row.check) {
      SCOPED_TRACE(row.name);
      row.check(rig);
    }
  }
}

KineticAnimationParams Kinetic(KineticMove move, std::string sound = {}) {
  KineticAnimationParams p = DefaultKineticParams(move);
  p.soundId = std::move(sound);
  return p;
}

TEST(EffectMoveCommands, FactoriesRefuseBeforeTheCommandExists) {
  EXPECT_EQ(ApplyEffectPreset(1, Preset("silver_newsprint"), {}), nullptr);
  EXPECT_EQ(ApplyApertureMove(1, {}, ApertureMove::CinemaBarsIn), nullptr);
  EXPECT_EQ(ApplyApertureMove(1, {kV1}, ApertureMove{8}), nullptr);
  EXPECT_EQ(ApplyApertureMove(1, {kV1}, ApertureMove{-1}), nullptr);
  EXPECT_EQ(ApplyKineticAnimation(1, {}, KineticMove::Drift, Kinetic(KineticMove::Drift)), nullptr);
  EXPECT_EQ(ApplyKineticAnimation(1, {kV1}, KineticMove{8}, Kinetic(KineticMove::Drift)), nullptr);

  // Values from tools that no move can use.
  const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
  const std::vector<std::function<void(KineticAnimationParams&)>> broken = {
      [&](KineticAnimationParams& p) { p.amount = nan; },
      [&](KineticAnimationParams& p) { p.amount = inf; },
      [&](KineticAnimationParams& p) { p.directionDegrees = -inf; },
      [&](KineticAnimationParams& p) { p.coveragePercent = nan; },
      [](KineticAnimationParams& p) { p.ease = zo::KineticEase{6}; },
      [](KineticAnimationParams& p) { p.ease = zo::KineticEase{-1}; },
  };
  for (size_t i = 0; i < broken.size(); ++i) {
    KineticAnimationParams p = Kinetic(KineticMove::Drift);
    broken[i](p);
    EXPECT_EQ(ApplyKineticAnimation(1, {kV1}, KineticMove::Drift, p), nullptr) << i;
  }
  // A preset whose type may not be added as an effect.
  const EffectPreset backdrop{"b", 1, L"B", L"", EffectType{46}, {}, L"Mix", nullptr};
  EXPECT_EQ(ApplyEffectPreset(1, backdrop, {kV1}), nullptr);
  for (double bad : {nan, inf}) {
    const EffectPreset odd{"o", 1, L"O", L"", EffectType{42}, {{L"Gain", bad}}, L"Gain", nullptr};
    EXPECT_EQ(ApplyEffectPreset(1, odd, {kAudio}), nullptr);
  }

  EXPECT_EQ(ApplyEffectPreset(1, Preset("silver_newsprint"), {kV1})->Label(), L"Apply Silver Newsprint");
  EXPECT_EQ(ApplyApertureMove(1, {kV1}, ApertureMove::SlitCloseTall)->Label(), L"Apply Slit Close Tall");
  EXPECT_EQ(ApplyKineticAnimation(1, {kV1}, KineticMove::PunchIn, Kinetic(KineticMove::PunchIn))->Label(),
            L"Apply Punch In");
}

TEST(EffectMoveCommands, EffectPresetTable) {
  RunRows({
      {"a copy of the preset's effect on each picture clip, at its unit's end",
       [](Rig& r) {
         return ApplyEffectPreset(r.seq, Preset("silver_newsprint"), {kV1, kAudio, kV2});
       },
       PushOutcome::Applied,
       [](Rig& r) {
         EXPECT_EQ(r.Types(kV1), (std::vector<int>{1, 108, 41}));
         EXPECT_TRUE(r.C(kAudio).effects.empty());
         Effect expected = MakeEffectPresetEffect(Preset("silver_newsprint"), 101);
         EXPECT_EQ(r.C(kV1).effects[1], expected);
         expected.id = 102;
         EXPECT_EQ(r.C(kV2).effects[0], expected);
         EXPECT_EQ(r.project.IdCounter(), 102u);
       }},
      {"audio clips only",
       [](Rig& r) { return ApplyEffectPreset(r.seq, Preset("soft_highlights"), {kAudio}); },
       PushOutcome::Refused, nullptr},
      {"locked track",
       [](Rig& r) {
         r.Lock(TrackKind::Video);
         return ApplyEffectPreset(r.seq, Preset("soft_highlights"), {kV1, kV2});
       },
       PushOutcome::Refused, nullptr},
      {"missing clip", [](Rig& r) { return ApplyEffectPreset(r.seq, Preset("soft_highlights"), {999}); },
       PushOutcome::Refused, nullptr},
  });
}

TEST(EffectMoveCommands, ApertureMoveTable) {
  RunRows({
      {"stamped over each picture clip, after the Border",
       [](Rig& r) {
         return ApplyApertureMove(r.seq, {kAudio, kV1, kV2}, ApertureMove::CinemaBarsOut);
       },
       PushOutcome::Applied,
       [](Rig& r) {
         EXPECT_EQ(r.Types(kV1), (std::vector<int>{1, 41, 123}));
         EXPECT_TRUE(r.C(kAudio).effects.empty());
         const ApertureMoveParams params = DefaultApertureMoveParams(ApertureMove::CinemaBarsOut);
         EXPECT_EQ(r.C(kV1).effects[2],
                   StampApertureMove(ApertureMove::CinemaBarsOut, params, 4 * kSecond, 101));
         EXPECT_EQ(r.C(kV2).effects[0],
                   StampApertureMove(ApertureMove::CinemaBarsOut, params, 4 * kSecond, 102));
         // A tail move ends with its clip.
         EXPECT_EQ(r.C(kV1).effects[2].Find(L"Amount")->value.keys.back().time, 4 * kSecond);
       }},
      {"audio clips only",
       [](Rig& r) { return ApplyApertureMove(r.seq, {kAudio}, ApertureMove::SlitOpenWide); },
       PushOutcome::Refused, nullptr},
      {"locked track",
       [](Rig& r) {
         r.Lock(TrackKind::Video);
         return ApplyApertureMove(r.seq, {kV1}, ApertureMove::SlitOpenWide);
       },
       PushOutcome::Refused, nullptr},
      {"missing sequence", [](Rig&) { return ApplyApertureMove(999, {kV1}, ApertureMove::SlitOpenWide); },
       PushOutcome::Refused, nullptr},
  });
}

TEST(EffectMoveCommands, KineticAnimationTable) {
  RunRows({
      {"a keyed Transform on each picture clip, no sound",
       [](Rig& r) {
         return ApplyKineticAnimation(r.seq, {kAudio, kV1, kV2}, KineticMove::SlowZoomIn,
                                      Kinetic(KineticMove::SlowZoomIn));
       },
       PushOutcome::Applied,
       [](Rig& r) {
         EXPECT_EQ(r.Types(kV1), (std::vector<int>{1, 0, 41}));
         const Effect& transform = r.C(kV1).effects[1];
         EXPECT_EQ(transform.id, 101u);
         EXPECT_EQ(transform.params,
                   BuildKineticTransform(KineticMove::SlowZoomIn, Kinetic(KineticMove::SlowZoomIn),
                                         4 * kSecond, 1920, 1080));
         EXPECT_EQ(r.C(kV2).effects[0].id, 102u);
         EXPECT_EQ(r.AudioClipCount(), 1u);
         EXPECT_EQ(r.C(kV1).linkGroupId, 0u);
       }},
      {"an unknown sound key still moves the picture",
       [](Rig& r) {
         return ApplyKineticAnimation(r.seq, {kV2}, KineticMove::Drift,
                                      Kinetic(KineticMove::Drift, "no-such-sound"));
       },
       PushOutcome::Applied,
       [](Rig& r) {
         EXPECT_EQ(r.Types(kV2), (std::vector<int>{0}));
         EXPECT_EQ(r.AudioClipCount(), 1u);
         EXPECT_EQ(r.project.IdCounter(), 101u);
       }},
      {"the sound goes on a free audio track, linked to the clip",
       [](Rig& r) {
         return ApplyKineticAnimation(r.seq, {kV2}, KineticMove::PunchIn,
                                      Kinetic(KineticMove::PunchIn, "whoosh-air"));
       },
       PushOutcome::Applied,
       [](Rig& r) {
         // Its hit sits at the clip's start (4 s); A1 is busy until then,
         // so a lead-in before the hit sends the sound to A2.
         const GraphicSoundAsset& whoosh = *FindBundledGraphicSound("whoosh-air");
         size_t track = 9;
         const Clip* sound = r.SoundClip(&track);
         ASSERT_NE(sound, nullptr);
         EXPECT_EQ(r.AudioClipCount(), 2u);
         EXPECT_EQ(track, whoosh.hitFrame > 0 ? 1u : 0u);
         EXPECT_EQ(sound->kind, ClipKind::Audio);
         EXPECT_NE(sound->linkGroupId, 0u);
         EXPECT_EQ(sound->linkGroupId, r.C(kV2).linkGroupId);
         EXPECT_LE(sound->timelineStart, 4 * kSecond);
         EXPECT_GT(sound->timelineStart + sound->timelineDuration, 4 * kSecond);
       }},
      {"an accented sound at the clip's end, on a new track when every track is busy",
       [](Rig& r) {
         Clip busy = MakeClip(50, ClipKind::Audio, 0, 0, 20 * kSecond);
         r.Put(TrackKind::Audio, 1, busy);
         r.Put(TrackKind::Audio, 0, MakeClip(51, ClipKind::Audio, 0, 4 * kSecond, 16 * kSecond));
         return ApplyKineticAnimation(r.seq, {kV1}, KineticMove::SlideOut,
                                      Kinetic(KineticMove::SlideOut, "whoosh-air"));
       },
       PushOutcome::Applied,
       [](Rig& r) {
         ASSERT_EQ(std::as_const(r.Seq()).TracksOfKind(TrackKind::Audio).size(), 3u);
         size_t track = 0;
         const Clip* sound = r.SoundClip(&track);
         ASSERT_NE(sound, nullptr);
         EXPECT_EQ(track, 2u);
         EXPECT_EQ(sound->linkGroupId, r.C(kV1).linkGroupId);
         EXPECT_NE(sound->linkGroupId, 0u);
         EXPECT_LE(sound->timelineStart, 4 * kSecond);
         EXPECT_GT(sound->timelineStart + sound->timelineDuration, 4 * kSecond);
       }},
      {"audio clips only",
       [](Rig& r) {
         return ApplyKineticAnimation(r.seq, {kAudio}, KineticMove::Pop,
                                      Kinetic(KineticMove::Pop, "whoosh-air"));
       },
       PushOutcome::Refused, nullptr},
      {"locked track",
       [](Rig& r) {
         r.Lock(TrackKind::Video);
         return ApplyKineticAnimation(r.seq, {kV1, kV2}, KineticMove::Pop,
                                      Kinetic(KineticMove::Pop, "whoosh-air"));
       },
       PushOutcome::Refused, nullptr},
      {"missing sequence",
       [](Rig&) { return ApplyKineticAnimation(999, {kV1}, KineticMove::Pop, Kinetic(KineticMove::Pop)); },
       PushOutcome::Refused, nullptr},
  });
}

}  // namespace
}  // namespace rmt::project
