#include "reelmint/project/effect_parameter_commands.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "reelmint/project/tests/effect_command_fixture.h"

namespace rmt::project {
namespace {

using namespace commands;
using testing::EffectRig;
using testing::ExpectRoundTrip;
using testing::kSecond;
using testing::MakeClip;
using zo::PushOutcome;

constexpr uint64_t kVideo = 10, kBackdrop = 11, kAudio = 12, kEffect = 20;
constexpr long long kStart = kSecond;  // the video clip's start
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

EffectParam Number(const wchar_t* name, double value, double minimum, double maximum, double defaultValue) {
  EffectParam p;
  p.name = name;
  p.value = zo::Curve{value, {}};
  p.minimum = minimum;
  p.maximum = maximum;
  p.defaultValue = defaultValue;
  return p;
}

// "Amount" 0..100 (constant 30), "Angle" animated with keys at clip times 0
// and 2 s, and the gradient "Fill" whose colour stops have ids 7 and 2.
std::vector<EffectParam> Params() {
  EffectParam angle = Number(L"Angle", 0, -360, 360, 0);
  angle.value.keys = {{0, 0.0}, {2 * kSecond, 90.0}};
  EffectParam fill;
  fill.name = L"Fill";
  fill.kind = EffectParamKind::Gradient;
  GradientColorStop a, b;
  a.id = 7;
  b.id = 2;
  b.offset = zo::Curve{100, {}};
  fill.gradient.colorStops = {a, b};
  return {Number(L"Amount", 30, 0, 100, 50), angle, fill};
}

struct Rig : EffectRig {
  Rig() {
    Clip video = MakeClip(kVideo, ClipKind::Video, 0, kStart, 4 * kSecond);
    Effect effect;
    effect.id = kEffect;
    effect.type = EffectType{1};
    effect.params = Params();
    video.effects.push_back(effect);
    Put(TrackKind::Video, 0, video);
    Clip backdrop = MakeClip(kBackdrop, ClipKind::Backdrop, 0, 0, 4 * kSecond);
    backdrop.backdrop.params = Params();
    Put(TrackKind::Video, 1, backdrop);
    Put(TrackKind::Audio, 0, MakeClip(kAudio, ClipKind::Audio, 0, 0, 4 * kSecond));
  }
  const EffectParam& P(const wchar_t* name) { return *C(kVideo).effects[0].Find(name); }
  const EffectParam& G(const wchar_t* name) {
    for (const EffectParam& p : C(kBackdrop).backdrop.params) {
      if (p.name == name) return p;
    }
    return C(kBackdrop).backdrop.params.front();
  }
};

using Factory = std::function<std::unique_ptr<zo::Command<Project>>(Rig&)>;
using Check = std::function<void(Rig&)>;

struct Row {
  const char* name;
  Factory make;
  PushOutcome outcome;
  Check check;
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

TEST(EffectParameterCommands, SetValueTable) {
  RunRows({
      {"clamped to the maximum", [](Rig& r) { return SetEffectParameter(r.seq, kVideo, kEffect, L"Amount", 250, 0); },
       PushOutcome::Applied, [](Rig& r) { EXPECT_EQ(r.P(L"Amount").value.constant, 100.0); }},
      {"same value", [](Rig& r) { return SetEffectParameter(r.seq, kVideo, kEffect, L"Amount", 30, 0); },
       PushOutcome::NoChange, nullptr},
      {"NaN", [](Rig& r) { return SetEffectParameter(r.seq, kVideo, kEffect, L"Amount", kNaN, 0); },
       PushOutcome::Refused, nullptr},
      {"infinity", [](Rig& r) { return SetEffectParameter(r.seq, kVideo, kEffect, L"Amount", -kInf, 0); },
       PushOutcome::Refused, nullptr},
      {"time that overflows in clip time",
       [](Rig& r) {
         return SetEffectParameter(r.seq, kVideo, kEffect, L"Amount", 40, std::numeric_limits<long long>::min());
       },
       PushOutcome::Refused, nullptr},
      {"key inserted between keys, constant kept",
       [](Rig& r) { return SetEffectParameter(r.seq, kVideo, kEffect, L"Angle", 10, kStart + kSecond); },
       PushOutcome::Applied,
       [](Rig& r) {
         const zo::Curve& c = r.P(L"Angle").value;
         ASSERT_EQ(c.keys.size(), 3u);
         EXPECT_EQ(c.keys[1].time, kSecond);
         EXPECT_EQ(c.keys[1].value, 10.0);
         EXPECT_EQ(c.keys[1].interpolation, zo::Interpolation::Linear);
         EXPECT_EQ(c.constant, 0.0);
       }},
      {"gradient stop by id, clamped to 0..1",
       [](Rig& r) { return SetEffectParameter(r.seq, kVideo, kEffect, L"Fill/Color Stop 7/Red", 2.5, kStart); },
       PushOutcome::Applied,
       [](Rig& r) {
         EXPECT_EQ(r.P(L"Fill").gradient.colorStops[0].red.constant, 1.0);
         EXPECT_EQ(r.P(L"Fill").gradient.colorStops[1].red.constant, 0.0);
       }},
      {"gradient parameter by name alone",
       [](Rig& r) { return SetEffectParameter(r.seq, kVideo, kEffect, L"Fill", 1, 0); }, PushOutcome::Refused,
       nullptr},
      {"missing effect", [](Rig& r) { return SetEffectParameter(r.seq, kVideo, 99, L"Amount", 40, 0); },
       PushOutcome::Refused, nullptr},
      {"locked track",
       [](Rig& r) {
         r.Lock(TrackKind::Video);
         return SetEffectParameter(r.seq, kVideo, kEffect, L"Amount", 40, 0);
       },
       PushOutcome::Refused, nullptr},
      {"several values, one path unknown",
       [](Rig& r) {
         return SetEffectParameters(r.seq, kVideo, kEffect, {{L"Amount", 40}, {L"Nope", 1}}, 0, L"k", L"Set");
       },
       PushOutcome::Refused, nullptr},
      {"several values, all already there",
       [](Rig& r) { return SetEffectParameters(r.seq, kVideo, kEffect, {{L"Amount", 30}}, 0, L"k", L"Set"); },
       PushOutcome::NoChange, nullptr},
      {"several values",
       [](Rig& r) {
         return SetEffectParameters(r.seq, kVideo, kEffect, {{L"Amount", 40}, {L"Fill/Angle", 45}}, 0, L"k", L"Set");
       },
       PushOutcome::Applied,
       [](Rig& r) {
         EXPECT_EQ(r.P(L"Amount").value.constant, 40.0);
         EXPECT_EQ(r.P(L"Fill").gradient.angle.constant, 45.0);
       }},
  });
}

TEST(EffectParameterCommands, CurveKeyAndResetTable) {
  zo::Curve unsorted{0, {{10, 1.0}, {5, 2.0}}};
  zo::Curve notFinite{kNaN, {}};
  zo::Curve held{0, {{0, 5.0}}};
  RunRows({
      {"replace curve", [held](Rig& r) { return SetEffectParameterCurve(r.seq, kVideo, kEffect, L"Amount", held, L""); },
       PushOutcome::Applied,
       [held](Rig& r) {
         EXPECT_EQ(r.P(L"Amount").value, held);
         EXPECT_EQ(r.history.Labels().back(), L"Adjust Amount Keyframes");
       }},
      {"curve outside the range is stored as given",
       [](Rig& r) {
         return SetEffectParameterCurve(r.seq, kVideo, kEffect, L"Amount", zo::Curve{500, {}}, L"Drag");
       },
       PushOutcome::Applied, [](Rig& r) { EXPECT_EQ(r.P(L"Amount").value.constant, 500.0); }},
      {"identical curve",
       [](Rig& r) { return SetEffectParameterCurve(r.seq, kVideo, kEffect, L"Amount", zo::Curve{30, {}}, L""); },
       PushOutcome::NoChange, nullptr},
      {"unsorted keys",
       [unsorted](Rig& r) { return SetEffectParameterCurve(r.seq, kVideo, kEffect, L"Amount", unsorted, L""); },
       PushOutcome::Refused, nullptr},
      {"not finite",
       [notFinite](Rig& r) { return SetEffectParameterCurve(r.seq, kVideo, kEffect, L"Amount", notFinite, L""); },
       PushOutcome::Refused, nullptr},
      {"interpolation changed",
       [](Rig& r) {
         return SetEffectKeyframeInterpolation(r.seq, kVideo, kEffect, L"Angle", kStart, zo::Interpolation::Hold);
       },
       PushOutcome::Applied,
       [](Rig& r) { EXPECT_EQ(r.P(L"Angle").value.keys[0].interpolation, zo::Interpolation::Hold); }},
      {"interpolation already there",
       [](Rig& r) {
         return SetEffectKeyframeInterpolation(r.seq, kVideo, kEffect, L"Angle", kStart, zo::Interpolation::Linear);
       },
       PushOutcome::Refused, nullptr},
      {"interpolation that is no interpolation",
       [](Rig& r) {
         return SetEffectKeyframeInterpolation(r.seq, kVideo, kEffect, L"Angle", kStart,
                                               static_cast<zo::Interpolation>(9));
       },
       PushOutcome::Refused, nullptr},
      {"interpolation without a key there",
       [](Rig& r) {
         return SetEffectKeyframeInterpolation(r.seq, kVideo, kEffect, L"Angle", 0, zo::Interpolation::Hold);
       },
       PushOutcome::Refused, nullptr},
      {"animation already on",
       [](Rig& r) { return SetEffectParameterAnimated(r.seq, kVideo, kEffect, L"Angle", true, kStart); },
       PushOutcome::Refused, nullptr},
      {"animation off keeps the value at the time",
       [](Rig& r) { return SetEffectParameterAnimated(r.seq, kVideo, kEffect, L"Angle", false, kStart + kSecond); },
       PushOutcome::Applied,
       [](Rig& r) {
         EXPECT_TRUE(r.P(L"Angle").value.keys.empty());
         EXPECT_DOUBLE_EQ(r.P(L"Angle").value.constant, 45.0);
       }},
      {"animation on",
       [](Rig& r) { return SetEffectParameterAnimated(r.seq, kVideo, kEffect, L"Amount", true, kStart + 5); },
       PushOutcome::Applied,
       [](Rig& r) {
         ASSERT_EQ(r.P(L"Amount").value.keys.size(), 1u);
         EXPECT_EQ(r.P(L"Amount").value.keys[0].time, 5);
         EXPECT_EQ(r.P(L"Amount").value.keys[0].value, 30.0);
       }},
      {"delete a key that is not there",
       [](Rig& r) { return RemoveEffectKeyframe(r.seq, kVideo, kEffect, L"Angle", kStart + 1); },
       PushOutcome::Refused, nullptr},
      {"reset", [](Rig& r) { return ResetEffectParameter(r.seq, kVideo, kEffect, L"Angle"); }, PushOutcome::Applied,
       [](Rig& r) { EXPECT_EQ(r.P(L"Angle").value, (zo::Curve{0, {}})); }},
      {"reset a gradient curve to its entry's default",
       [](Rig& r) { return ResetEffectParameter(r.seq, kVideo, kEffect, L"Fill/Color Stop 2/Red"); },
       PushOutcome::Applied, [](Rig& r) { EXPECT_EQ(r.P(L"Fill").gradient.colorStops[1].red.constant, 1.0); }},
      {"reset at the default",
       [](Rig& r) { return ResetEffectParameter(r.seq, kVideo, kEffect, L"Fill/Color Stop 7/Offset"); },
       PushOutcome::NoChange, nullptr},
  });
}

TEST(EffectParameterCommands, RemovingTheOnlyKeyHoldsItsValue) {
  Rig rig;
  ASSERT_EQ(rig.Push(RemoveEffectKeyframe(rig.seq, kVideo, kEffect, L"Angle", kStart)), PushOutcome::Applied);
  ASSERT_EQ(rig.Push(RemoveEffectKeyframe(rig.seq, kVideo, kEffect, L"Angle", kStart + 2 * kSecond)),
            PushOutcome::Applied);
  EXPECT_TRUE(rig.P(L"Angle").value.keys.empty());
  EXPECT_EQ(rig.P(L"Angle").value.constant, 90.0);
}

TEST(EffectParameterCommands, GeneratorTable) {
  RunRows({
      {"set on a backdrop clip",
       [](Rig& r) { return SetGeneratedVisualParameter(r.seq, kBackdrop, L"Amount", 70, 0); }, PushOutcome::Applied,
       [](Rig& r) { EXPECT_EQ(r.G(L"Amount").value.constant, 70.0); }},
      {"a clip that generates nothing",
       [](Rig& r) { return SetGeneratedVisualParameter(r.seq, kVideo, L"Amount", 70, 0); }, PushOutcome::Refused,
       nullptr},
      {"locked track",
       [](Rig& r) {
         r.Lock(TrackKind::Video, 1);
         return SetGeneratedVisualParameterAnimated(r.seq, kBackdrop, L"Angle", true, 0);
       },
       PushOutcome::Refused, nullptr},
      {"animation already on",
       [](Rig& r) { return SetGeneratedVisualParameterAnimated(r.seq, kBackdrop, L"Angle", true, 0); },
       PushOutcome::NoChange, nullptr},
      {"key added to a curve without keys",
       [](Rig& r) { return SetGeneratedVisualParameterKeyframeAt(r.seq, kBackdrop, L"Amount", 0, true); },
       PushOutcome::NoChange, nullptr},
      {"key added where one sits",
       [](Rig& r) { return SetGeneratedVisualParameterKeyframeAt(r.seq, kBackdrop, L"Angle", 0, true); },
       PushOutcome::NoChange, nullptr},
      {"key added between keys holds the value there",
       [](Rig& r) { return SetGeneratedVisualParameterKeyframeAt(r.seq, kBackdrop, L"Angle", kSecond, true); },
       PushOutcome::Applied,
       [](Rig& r) {
         ASSERT_EQ(r.G(L"Angle").value.keys.size(), 3u);
         EXPECT_DOUBLE_EQ(r.G(L"Angle").value.keys[1].value, 45.0);
       }},
      {"key deleted where none sits",
       [](Rig& r) { return SetGeneratedVisualParameterKeyframeAt(r.seq, kBackdrop, L"Angle", 7, false); },
       PushOutcome::NoChange, nullptr},
      {"curve replaced",
       [](Rig& r) { return SetGeneratedVisualParameterCurve(r.seq, kBackdrop, L"Amount", zo::Curve{1, {}}, L""); },
       PushOutcome::Applied, nullptr},
      {"reset",
       [](Rig& r) { return ResetGeneratedVisualParameter(r.seq, kBackdrop, L"Amount"); }, PushOutcome::Applied,
       [](Rig& r) {
         EXPECT_EQ(r.G(L"Amount").value.constant, 50.0);
         EXPECT_EQ(r.history.Labels().back(), L"Reset Amount");
       }},
      {"several values with a default label",
       [](Rig& r) {
         return SetGeneratedVisualParameters(r.seq, kBackdrop, {{L"Fill/Color Stop 2/Green", 0.5}}, 0, L"k", L"");
       },
       PushOutcome::Applied, [](Rig& r) { EXPECT_EQ(r.history.Labels().back(), L"Set Fill Green"); }},
  });
}

TEST(EffectParameterCommands, FactoriesRefuseEmptyValuesOrKey) {
  EXPECT_EQ(SetEffectParameters(1, kVideo, kEffect, {}, 0, L"k", L"l"), nullptr);
  EXPECT_EQ(SetEffectParameters(1, kVideo, kEffect, {{L"Amount", 1}}, 0, L"", L"l"), nullptr);
  EXPECT_EQ(SetGeneratedVisualParameters(1, kBackdrop, {}, 0, L"k", L"l"), nullptr);
  EXPECT_EQ(SetGeneratedVisualParameters(1, kBackdrop, {{L"Amount", 1}}, 0, L"", L"l"), nullptr);
}

TEST(EffectParameterCommands, LabelsAndPathLimits) {
  const std::pair<const wchar_t*, const wchar_t*> labels[] = {
      {L"Amount", L"Set Amount"}, {L"Fill/Color Stop 3/Red", L"Set Fill Red"}, {L"", L"Set "}, {L"A/B", L"Set A B"}};
  for (const auto& [path, label] : labels) EXPECT_EQ(command_detail::ParameterEditLabel(path), label);

  Effect effect;
  effect.params = Params();
  const command_detail::ResolvedEffectPath amount = command_detail::ResolveEffectPath(effect, L"Amount");
  EXPECT_EQ(amount.curve, &effect.params[0].value);
  EXPECT_EQ(amount.maximum, 100.0);
  const command_detail::ResolvedEffectPath midpoint =
      command_detail::ResolveEffectPath(effect, L"Fill/Color Stop 2/Midpoint");
  EXPECT_EQ(midpoint.curve, &effect.params[2].gradient.colorStops[1].midpoint);
  EXPECT_EQ(midpoint.minimum, 1.0);
  EXPECT_EQ(midpoint.maximum, 99.0);
  EXPECT_EQ(midpoint.defaultValue, 50.0);
  // "Angle/" names the gradient's angle curve but is not a listed entry.
  EXPECT_EQ(command_detail::ResolveEffectPath(effect, L"Fill/Angle/").curve, nullptr);
  EXPECT_EQ(command_detail::GradientForPath(effect, L"Fill"), &effect.params[2].gradient);
  EXPECT_EQ(command_detail::GradientForPath(effect, L"Amount"), nullptr);
}

TEST(EffectParameterCommands, CoalescingFollowsTheHistoryWindow) {
  Rig rig;
  const testing::ProjectState before = testing::WholeProject(rig.project);
  // 0, 400 and 800 ms merge into one step; 401 ms after the last push starts
  // a new one.
  const long long times[] = {0, 400, 800};
  double value = 31;
  for (long long t : times) {
    rig.now = static_cast<uint64_t>(t);
    ASSERT_EQ(rig.Push(SetEffectParameter(rig.seq, kVideo, kEffect, L"Amount", value++, kStart)),
              PushOutcome::Applied);
  }
  EXPECT_EQ(rig.history.EntryCount(), 1u);
  const testing::ProjectState merged = testing::WholeProject(rig.project);
  rig.now = 1201;
  ASSERT_EQ(rig.Push(SetEffectParameter(rig.seq, kVideo, kEffect, L"Amount", 60, kStart)), PushOutcome::Applied);
  EXPECT_EQ(rig.history.EntryCount(), 2u);
  ASSERT_TRUE(rig.history.Undo(rig.project));
  EXPECT_SAME_PROJECT(merged, testing::WholeProject(rig.project));
  EXPECT_EQ(rig.P(L"Amount").value.constant, 33.0);
  ASSERT_TRUE(rig.history.Undo(rig.project));
  EXPECT_SAME_PROJECT(before, testing::WholeProject(rig.project));
  ASSERT_TRUE(rig.history.Redo(rig.project));
  EXPECT_SAME_PROJECT(merged, testing::WholeProject(rig.project));
}

TEST(EffectParameterCommands, CoalescingKeys) {
  Rig rig;
  ASSERT_EQ(rig.Push(SetEffectParameter(rig.seq, kVideo, kEffect, L"Amount", 40, kStart)), PushOutcome::Applied);
  // The same key and time from a multi-value edit merges.
  ASSERT_EQ(rig.Push(SetEffectParameters(rig.seq, kVideo, kEffect, {{L"Amount", 41}}, kStart, L"Amount", L"Set")),
            PushOutcome::Applied);
  EXPECT_EQ(rig.history.EntryCount(), 1u);
  // Another playhead time, another effect or another path does not.
  ASSERT_EQ(rig.Push(SetEffectParameter(rig.seq, kVideo, kEffect, L"Amount", 42, kStart + 1)), PushOutcome::Applied);
  EXPECT_EQ(rig.history.EntryCount(), 2u);
  ASSERT_EQ(rig.Push(SetEffectParameter(rig.seq, kVideo, kEffect, L"Fill/Angle", 5, kStart + 1)),
            PushOutcome::Applied);
  EXPECT_EQ(rig.history.EntryCount(), 3u);
  ASSERT_EQ(rig.Push(SetGeneratedVisualParameter(rig.seq, kBackdrop, L"Fill/Angle", 5, kStart + 1)),
            PushOutcome::Applied);
  EXPECT_EQ(rig.history.EntryCount(), 4u);
}

}  // namespace
}  // namespace rmt::project
