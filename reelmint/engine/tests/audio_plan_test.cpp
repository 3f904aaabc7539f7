#include "reelmint/engine/audio_plan.h"

#include <gtest/gtest.h>

#include "reelmint/project/project.h"
#include "reelmint/project/sequence.h"
#include "reelmint/project/track.h"
#include "zo/core/tick_time.h"

namespace rmt::engine {
namespace {

using rmt::project::Clip;
using rmt::project::ClipKind;
using rmt::project::MediaItem;
using rmt::project::Project;
using rmt::project::Sequence;
using rmt::project::Track;
using rmt::project::Transition;
using rmt::project::TransitionType;

constexpr long long kSecond = zo::kTicksPerSecond;

// A project with one sound file and a helper to lay out sequences.
struct Fixture {
  Project project;
  uint64_t media = 0;

  Fixture() {
    MediaItem item;
    item.path = "/media/tone.wav";
    item.audioStreams = 1;
    item.sampleRate = 48000;
    item.channelCount = 2;
    item.duration = 600 * kSecond;
    media = project.AddMedia(item, 0).id;
  }
  Sequence& NewSequence() {
    return project.CreateSequence(L"S", {25, 1}, 1920, 1080, 48000, rmt::project::SequenceKind::Timeline, 0);
  }
  static Track& Audio(Sequence& s, size_t i = 0) { return s.EnsureUnique().audioTracks.at(i); }
  static Track& Video(Sequence& s, size_t i = 0) { return s.EnsureUnique().videoTracks.at(i); }
  static Clip Sound(uint64_t id, uint64_t source, long long start, long long duration, long long sourceIn = 0) {
    Clip c;
    c.id = id;
    c.kind = ClipKind::Audio;
    c.sourceId = source;
    c.timelineStart = start;
    c.timelineDuration = duration;
    c.sourceIn = sourceIn;
    c.sourceOut = sourceIn + duration;
    return c;
  }
  static Clip Nest(uint64_t id, uint64_t sequence, long long start, long long duration, long long sourceIn = 0) {
    Clip c = Sound(id, sequence, start, duration, sourceIn);
    c.kind = ClipKind::Nested;
    return c;
  }
};

TEST(AudioPlan, AudibilityAndSkippedClips) {
  Fixture f;
  Sequence& s = f.NewSequence();
  MediaItem silent;
  silent.path = "/media/picture.mov";
  silent.videoStreams = 1;
  const uint64_t picture = f.project.AddMedia(silent, 0).id;
  MediaItem gone;
  gone.path = "/media/gone.wav";
  gone.audioStreams = 1;
  gone.offline = true;
  const uint64_t offline = f.project.AddMedia(gone, 0).id;
  Track& a1 = Fixture::Audio(s);
  ASSERT_TRUE(a1.Insert(Fixture::Sound(101, f.media, 0, kSecond)));
  ASSERT_TRUE(a1.Insert(Fixture::Sound(102, picture, kSecond, kSecond)));
  ASSERT_TRUE(a1.Insert(Fixture::Sound(103, offline, 2 * kSecond, kSecond)));
  Clip disabled = Fixture::Sound(104, f.media, 3 * kSecond, kSecond);
  disabled.enabled = false;
  ASSERT_TRUE(a1.Insert(disabled));
  Track& a2 = s.AddAudioTrack(900, L"A2");
  ASSERT_TRUE(a2.Insert(Fixture::Sound(201, f.media, 0, kSecond)));

  const auto ids = [&] {
    std::vector<uint64_t> out;
    for (const auto& p : BuildAudioPlan(f.project, *f.project.FindSequence(s.Id()), false).clips) {
      out.push_back(p.clip.id);
    }
    return out;
  };
  EXPECT_EQ(ids(), (std::vector<uint64_t>{101, 201}));
  Fixture::Audio(s, 1).EnsureUnique().muted = true;
  EXPECT_EQ(ids(), (std::vector<uint64_t>{101}));
  Fixture::Audio(s, 1).EnsureUnique().muted = false;
  Fixture::Audio(s, 0).EnsureUnique().enabled = false;
  EXPECT_EQ(ids(), (std::vector<uint64_t>{201}));
  Fixture::Audio(s, 0).EnsureUnique().enabled = true;
  Fixture::Audio(s, 1).EnsureUnique().soloed = true;
  EXPECT_EQ(ids(), (std::vector<uint64_t>{201}));
  Fixture::Audio(s, 1).EnsureUnique().soloed = false;
  Fixture::Video(s).EnsureUnique().soloed = true;  // a soloed video track alone silences nothing
  EXPECT_EQ(ids(), (std::vector<uint64_t>{101, 201}));
}

TEST(AudioPlan, NestingCyclesDepthAndRepeats) {
  Fixture f;
  // A chain of ten sequences, each nesting the next on its video track; the
  // last nests the first (a cycle). Each holds one sound.
  std::vector<uint64_t> chain;
  for (int i = 0; i < 10; ++i) chain.push_back(f.NewSequence().Id());
  for (int i = 0; i < 10; ++i) {
    Sequence& s = *f.project.FindSequence(chain[i]);
    ASSERT_TRUE(Fixture::Audio(s).Insert(Fixture::Sound(1000 + i, f.media, 0, kSecond)));
    ASSERT_TRUE(Fixture::Video(s).Insert(Fixture::Nest(2000 + i, chain[(i + 1) % 10], 0, kSecond)));
  }
  const auto plan = BuildAudioPlan(f.project, *f.project.FindSequence(chain[0]), false);
  // Depths 0..8 are heard; the sequence at depth 8 does not expand further.
  ASSERT_EQ(plan.clips.size(), 9u);
  EXPECT_EQ(plan.clips[0].clip.id, 1000u);
  EXPECT_EQ(plan.clips[0].outerClipId, 0u);
  EXPECT_EQ(plan.clips[8].clip.id, 1008u);
  EXPECT_EQ(plan.clips[8].outerClipId, 2000u);  // the outermost nesting clip

  // A two-sequence cycle stops at once; the same child nested twice side by
  // side is heard twice.
  Fixture g;
  const uint64_t topId = g.NewSequence().Id();
  const uint64_t childId = g.NewSequence().Id();
  ASSERT_TRUE(Fixture::Audio(*g.project.FindSequence(childId)).Insert(Fixture::Sound(7, g.media, 0, kSecond)));
  ASSERT_TRUE(Fixture::Video(*g.project.FindSequence(childId)).Insert(Fixture::Nest(8, topId, 0, kSecond)));
  Track& v = Fixture::Video(*g.project.FindSequence(topId));
  ASSERT_TRUE(v.Insert(Fixture::Nest(20, childId, 0, kSecond)));
  ASSERT_TRUE(v.Insert(Fixture::Nest(21, childId, 5 * kSecond, kSecond)));
  const auto twice = BuildAudioPlan(g.project, *g.project.FindSequence(topId), false);
  ASSERT_EQ(twice.clips.size(), 2u);
  EXPECT_EQ(twice.clips[0].clip.timelineStart, 0);
  EXPECT_EQ(twice.clips[1].clip.timelineStart, 5 * kSecond);
  EXPECT_EQ(twice.clips[1].outerClipId, 21u);
}

struct NestedCase {
  Fixture f;
  uint64_t top = 0;
  uint64_t child = 0;

  // The child holds one 10 s sound with 2 s fades and a level key every
  // second; the top sequence shows it through `nest`.
  explicit NestedCase(Clip nest) {
    top = f.NewSequence().Id();
    child = f.NewSequence().Id();
    Clip inner = Fixture::Sound(7, f.media, 0, 10 * kSecond);
    inner.fadeIn = 2 * kSecond;
    inner.fadeOut = 2 * kSecond;
    inner.audio.gainDb.constant = -3.0;
    EXPECT_TRUE(Fixture::Audio(*f.project.FindSequence(child)).Insert(inner));
    nest.sourceId = child;
    EXPECT_TRUE(Fixture::Video(*f.project.FindSequence(top)).Insert(nest));
  }
  AudioSequencePlan Plan() { return BuildAudioPlan(f.project, *f.project.FindSequence(top), false); }
};

TEST(AudioPlan, NestedPieceTrimRateReverseAndLevel) {
  {
    // Shows the middle 4 s..6 s: both ends trimmed, fades cut.
    NestedCase n(Fixture::Nest(50, 0, 20 * kSecond, 2 * kSecond, 4 * kSecond));
    const auto plan = n.Plan();
    ASSERT_EQ(plan.clips.size(), 1u);
    const Clip& c = plan.clips[0].clip;
    EXPECT_EQ(c.timelineStart, 20 * kSecond);
    EXPECT_EQ(c.timelineDuration, 2 * kSecond);
    EXPECT_EQ(c.sourceIn, 4 * kSecond);
    EXPECT_EQ(c.sourceOut, 6 * kSecond);
    EXPECT_EQ(c.fadeIn, 0);
    EXPECT_EQ(c.fadeOut, 0);
  }
  {
    // Half speed, nesting level -6 dB: durations and fades double, levels add.
    Clip nest = Fixture::Nest(50, 0, 0, 20 * kSecond);
    nest.sourceOut = 10 * kSecond;
    nest.rate = {1, 2};
    nest.audio.gainDb.constant = -6.0;
    NestedCase n(nest);
    const auto plan = n.Plan();
    ASSERT_EQ(plan.clips.size(), 1u);
    const auto& p = plan.clips[0];
    EXPECT_EQ(p.clip.timelineDuration, 20 * kSecond);
    EXPECT_EQ(p.clip.fadeIn, 4 * kSecond);
    EXPECT_EQ(p.clip.rate.num, 1);
    EXPECT_EQ(p.clip.rate.den, 2);
    EXPECT_DOUBLE_EQ(p.clip.audio.gainDb.constant, -9.0);
    EXPECT_TRUE(p.clip.audio.gainDb.keys.empty());
    EXPECT_DOUBLE_EQ(p.outerGain.constant, -6.0);
  }
  {
    // Keyed nesting level: a linear curve on the union of key times.
    Clip nest = Fixture::Nest(50, 0, 0, 10 * kSecond);
    nest.audio.gainDb.SetKey(0, 0.0, zo::Interpolation::Linear);
    nest.audio.gainDb.SetKey(10 * kSecond, -10.0, zo::Interpolation::Linear);
    NestedCase n(nest);
    const auto plan = n.Plan();
    const Clip& c = plan.clips.at(0).clip;
    ASSERT_EQ(c.audio.gainDb.keys.size(), 2u);
    EXPECT_DOUBLE_EQ(c.audio.gainDb.Evaluate(5 * kSecond), -8.0);
  }
  {
    // Reversed nesting clip: the piece plays backwards, its fades swap.
    Clip nest = Fixture::Nest(50, 0, 0, 10 * kSecond);
    nest.reverse = true;
    NestedCase n(nest);
    const auto plan = n.Plan();
    const Clip& c = plan.clips.at(0).clip;
    EXPECT_TRUE(c.reverse);
    EXPECT_EQ(c.timelineDuration, 10 * kSecond);
  }
}

TEST(AudioPlan, MirrorKeepsHoldSteps) {
  zo::Curve c;
  c.constant = 4;
  c.SetKey(0, 1.0, zo::Interpolation::Hold);
  c.SetKey(10, 2.0, zo::Interpolation::Linear);
  MirrorAudioAutomation(c, 100);
  ASSERT_EQ(c.keys.size(), 3u);
  EXPECT_EQ(c.keys[0].time, 90);
  EXPECT_EQ(c.keys[0].value, 2.0);
  EXPECT_EQ(c.keys[0].interpolation, zo::Interpolation::Hold);
  EXPECT_EQ(c.keys[1].time, 91);  // the step keeps its level on the right side
  EXPECT_EQ(c.keys[1].value, 1.0);
  EXPECT_EQ(c.keys[2].time, 100);
  EXPECT_EQ(c.Evaluate(95), 1.0);
  EXPECT_EQ(c.constant, 4);
}

TEST(AudioPlan, TransitionSoundsAndCrossfades) {
  Fixture f;
  Sequence& s = f.NewSequence();
  MediaItem whoosh;
  whoosh.path = "/sounds/whoosh.wav";
  whoosh.audioStreams = 1;
  const uint64_t sound = f.project.AddMedia(whoosh, 0).id;
  const long long hit = zo::detail::MulDivRound(6674, kSecond, 48000);
  const long long length = zo::detail::MulDivRound(33677, kSecond, 48000);
  Transition late;
  late.id = 61;
  late.type = static_cast<TransitionType>(1);
  late.cutPoint = 10 * kSecond;
  late.soundId = "whoosh-air";
  late.soundMediaId = sound;
  Transition early = late;
  early.id = 62;
  early.cutPoint = hit / 2;  // the hit would fall before 0
  Transition gone = late;
  gone.id = 63;
  gone.cutPoint = -length;  // nothing of it is left
  auto& list = Fixture::Video(s).EnsureUniqueTransitions();
  list = {late, early, gone};
  Transition fade;
  fade.type = static_cast<TransitionType>(55);
  fade.cutPoint = kSecond;
  fade.duration = kSecond;
  Transition picture = fade;
  picture.type = static_cast<TransitionType>(1);
  Fixture::Audio(s).EnsureUniqueTransitions() = {fade, picture};

  const auto plan = BuildAudioPlan(f.project, *f.project.FindSequence(s.Id()), false);
  ASSERT_EQ(plan.transitions.size(), 1u);
  ASSERT_EQ(plan.clips.size(), 2u);
  const Clip& a = plan.clips[0].clip;
  EXPECT_EQ(a.id, 61u);
  EXPECT_EQ(a.timelineStart, 10 * kSecond - hit);
  EXPECT_EQ(a.sourceIn, 0);
  EXPECT_EQ(a.timelineDuration, length);
  EXPECT_EQ(a.name, L"Air Whoosh");
  const Clip& b = plan.clips[1].clip;
  EXPECT_EQ(b.timelineStart, 0);
  EXPECT_EQ(b.sourceIn, hit - hit / 2);
  EXPECT_EQ(b.timelineDuration, length - b.sourceIn);
}

TEST(AudioPlan, OptimizedMediaSourcePlanAndSignatures) {
  Fixture f;
  rmt::project::MediaItem* m = f.project.FindMedia(f.media);
  m->optimizedPath = "/cache/tone.mov";
  m->optimizedState = rmt::project::OptimizedMediaState::Ready;
  Sequence& s = f.NewSequence();
  const uint64_t sid = s.Id();
  Clip clip = Fixture::Sound(5, f.media, 0, kSecond);
  rmt::project::Effect gain;
  gain.type = static_cast<rmt::project::EffectType>(42);
  gain.params.push_back({});
  gain.params[0].name = L"amount";
  clip.effects.push_back(gain);
  ASSERT_TRUE(Fixture::Audio(s).Insert(clip));
  const Sequence& seq = *f.project.FindSequence(sid);
  const auto viewer = BuildAudioPlan(f.project, seq, false);
  const auto exported = BuildAudioPlan(f.project, seq, true);
  ASSERT_EQ(exported.clips.size(), 1u);
  const auto& e = exported.clips[0];
  EXPECT_EQ(DescribeAudioDecoderSource(e.media, e.clip, 48000, 2, nullptr).path, "/media/tone.wav");
  const auto& v = viewer.clips[0];
  EXPECT_EQ(DescribeAudioDecoderSource(v.media, v.clip, 48000, 2, nullptr).path, "/cache/tone.mov");
  EXPECT_NE(AudioPlanSignature(viewer), AudioPlanSignature(exported));
  EXPECT_FALSE(DescribeAudioDecoderSource(v.media, v.clip, 48000, 2, nullptr) ==
               DescribeAudioDecoderSource(e.media, e.clip, 48000, 2, nullptr));

  const uint64_t mix = AudioMixSignature(seq);
  const uint64_t dsp = AudioDspSignature(f.project, seq);
  const uint64_t planSig = AudioPlanSignature(exported);
  Fixture::Audio(*f.project.FindSequence(sid), 0).EnsureUnique().muted = true;
  // Muting changes the mix signature and, undone, restores both.
  EXPECT_NE(AudioMixSignature(*f.project.FindSequence(sid)), mix);
  Fixture::Audio(*f.project.FindSequence(sid), 0).EnsureUnique().muted = false;
  EXPECT_EQ(AudioMixSignature(*f.project.FindSequence(sid)), mix);
  EXPECT_EQ(AudioDspSignature(f.project, *f.project.FindSequence(sid)), dsp);

  Clip changed = clip;
  changed.effects[0].params[0].value.constant = 0.5;
  Track& t = Fixture::Audio(*f.project.FindSequence(sid), 0);
  ASSERT_TRUE(t.Remove(5));
  ASSERT_TRUE(t.Insert(changed));
  const Sequence& after = *f.project.FindSequence(sid);
  EXPECT_NE(AudioDspSignature(f.project, after), dsp);
  EXPECT_NE(AudioPlanSignature(BuildAudioPlan(f.project, after, true)), planSig);
  EXPECT_EQ(AudioMixSignature(after), mix);

  MediaItem bare;
  bare.id = 9;
  bare.audioStreams = 1;
  bare.duration = kSecond;
  const auto source = BuildSourceAudioPlan(bare);
  EXPECT_EQ(source.sampleRate, 48000);
  EXPECT_EQ(source.channels, 2);
  ASSERT_EQ(source.clips.size(), 1u);
  EXPECT_EQ(source.clips[0].clip.sourceOut, kSecond);
  EXPECT_EQ(source.clips[0].clip.sourceId, 9u);
  bare.offline = true;
  EXPECT_TRUE(BuildSourceAudioPlan(bare).clips.empty());
}

}  // namespace
}  // namespace rmt::engine
