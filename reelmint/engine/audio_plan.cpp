#include "reelmint/engine/audio_plan.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <set>
#include <utility>

#include "reelmint/project/bundled_graphic_sounds.h"
#include "reelmint/project/effect_domain.h"
#include "reelmint/project/project.h"
#include "reelmint/project/sequence.h"
#include "reelmint/project/track.h"
#include "zo/audio/denoise_profile.h"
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

constexpr int kMaxSpliceDepth = 7;
constexpr int32_t kConstantPower = 55;
constexpr int32_t kConstantGain = 56;
constexpr size_t kChannelLevelLimit = 64;

using PathSet = std::set<uint64_t>;

bool IsCrossfade(const Transition& t) {
  const auto type = static_cast<int32_t>(t.type);
  return type == kConstantPower || type == kConstantGain;
}

bool HasSolo(const Sequence& sequence) {
  for (const Track& t : sequence.Fields().audioTracks) {
    if (t.Fields().soloed) return true;
  }
  return false;
}

bool Audible(const Track& track, bool solo) {
  const auto& f = track.Fields();
  return f.enabled && !f.muted && (!solo || f.soloed);
}

bool HasAudio(const MediaItem& media) { return !media.offline && media.audioStreams > 0; }

MediaItem PlanMedia(const MediaItem& media, bool skipOptimizedMedia) {
  MediaItem copy = media;
  if (skipOptimizedMedia) {
    copy.optimizedPath.clear();
    copy.optimizedState = rmt::project::OptimizedMediaState::NotRequested;
  }
  return copy;
}

// Calls `fn` on the clip's level, pan and audio-effect parameter curves.
template <typename Fn>
void ForEachAudioCurve(Clip& clip, Fn&& fn) {
  fn(clip.audio.gainDb);
  fn(clip.audio.pan);
  for (auto& effect : clip.effects) {
    if (!rmt::project::DomainOf(effect.type)) continue;
    for (auto& param : effect.params) fn(param.value);
  }
}

long long Gcd(long long a, long long b) {
  a = a < 0 ? -a : a;
  b = b < 0 ? -b : b;
  while (b != 0) {
    const long long t = a % b;
    a = b;
    b = t;
  }
  return a;
}

zo::Rational CombineRates(const zo::Rational& inner, const zo::Rational& outer) {
  if (inner.den == 0) return {inner.num * outer.num, 0};
  long long num = inner.num * outer.num;
  long long den = inner.den * outer.den;
  const long long g = Gcd(num, den);
  if (g > 1) {
    num /= g;
    den /= g;
  }
  if (den < 0) {
    num = -num;
    den = -den;
  }
  return {num, den};
}

void AddNestingLevel(Clip& piece, const Clip& nest) {
  const zo::Curve& outer = nest.audio.gainDb;
  if (outer.keys.empty() && outer.constant == 0.0) return;
  zo::Curve& inner = piece.audio.gainDb;
  if (inner.keys.empty() && outer.keys.empty()) {
    inner.constant += outer.constant;
    return;
  }
  const long long shift = piece.timelineStart - nest.timelineStart;  // piece-local -> nest-local
  std::vector<long long> times;
  times.reserve(inner.keys.size() + outer.keys.size());
  for (const auto& k : inner.keys) times.push_back(k.time);
  for (const auto& k : outer.keys) times.push_back(k.time - shift);
  std::sort(times.begin(), times.end());
  times.erase(std::unique(times.begin(), times.end()), times.end());
  zo::Curve merged;
  merged.constant = inner.constant;
  for (long long t : times) {
    merged.SetKey(t, inner.Evaluate(t) + outer.Evaluate(t + shift), zo::Interpolation::Linear);
  }
  inner = std::move(merged);
}

void MultiplyChannelLevels(std::vector<double>& inner, const std::vector<double>& outer) {
  const size_t n = std::min(std::max(inner.size(), outer.size()), kChannelLevelLimit);
  for (size_t j = 0; j < n; ++j) {
    const double a = j < inner.size() ? inner[j] : 1.0;
    const double b = j < outer.size() ? outer[j] : 1.0;
    const double v = a * b;
    if (!std::isfinite(v)) continue;
    if (inner.size() <= j) inner.resize(j + 1, 1.0);
    inner[j] = std::clamp(v, 0.0, 1.0);
  }
  while (!inner.empty() && inner.back() == 1.0) inner.pop_back();
}

class PlanBuilder {
 public:
  PlanBuilder(const Project& project, bool skipOptimizedMedia) : project_(project), skip_(skipOptimizedMedia) {}

  AudioSequencePlan Build(const Sequence& sequence, int depth, PathSet& path) {
    AudioSequencePlan plan;
    const auto& f = sequence.Fields();
    plan.sampleRate = f.sampleRate;
    plan.channels = f.channelCount;
    plan.duration = sequence.Duration();
    const bool solo = HasSolo(sequence);
    for (const Track& track : f.audioTracks) {
      if (!Audible(track, solo)) continue;
      for (size_t i = 0; i < track.ClipCount(); ++i) {
        const Clip& clip = track.ClipAtPosition(i);
        if (!clip.enabled || clip.kind != ClipKind::Audio) continue;
        if (const Sequence* nested = project_.FindSequence(clip.sourceId)) {
          if (depth <= kMaxSpliceDepth && path.count(nested->Id()) == 0) Splice(*nested, clip, depth, path, plan);
          continue;
        }
        const MediaItem* media = project_.FindMedia(clip.sourceId);
        if (media == nullptr || !HasAudio(*media)) continue;
        AudioClipPlan entry;
        entry.media = PlanMedia(*media, skip_);
        entry.clip = clip;
        plan.clips.push_back(std::move(entry));
      }
      for (const Transition& t : track.Transitions()) {
        if (IsCrossfade(t)) plan.transitions.push_back(t);
      }
    }
    for (const Track& track : f.videoTracks) {
      if (!Audible(track, solo)) continue;
      for (const Transition& t : track.Transitions()) {
        if (!t.soundId.empty()) AddTransitionSound(t, plan);
      }
      for (size_t i = 0; i < track.ClipCount(); ++i) {
        const Clip& clip = track.ClipAtPosition(i);
        if (!clip.enabled || clip.kind != ClipKind::Nested || clip.nestedAudioOnTrack) continue;
        const Sequence* nested = project_.FindSequence(clip.sourceId);
        if (nested != nullptr && depth <= kMaxSpliceDepth && path.count(nested->Id()) == 0) {
          Splice(*nested, clip, depth, path, plan);
        }
      }
    }
    return plan;
  }

 private:
  void AddTransitionSound(const Transition& t, AudioSequencePlan& plan) {
    const auto* sound = rmt::project::FindBundledGraphicSound(t.soundId);
    const MediaItem* media = project_.FindMedia(t.soundMediaId);
    if (sound == nullptr || media == nullptr || !HasAudio(*media)) return;
    const auto toTicks = [&](long long frames) {
      return sound->sampleRate < 1 ? 0 : zo::detail::MulDivRound(frames, zo::kTicksPerSecond, sound->sampleRate);
    };
    const long long hit = toTicks(sound->hitFrame);
    Clip clip;
    clip.kind = ClipKind::Audio;
    clip.id = t.id;
    clip.sourceId = media->id;
    clip.name = sound->name;
    clip.timelineStart = std::max(0LL, t.cutPoint - hit);
    clip.sourceIn = clip.timelineStart + hit - t.cutPoint;
    clip.sourceOut = toTicks(sound->frameCount);
    clip.timelineDuration = clip.sourceOut - clip.sourceIn;
    if (clip.timelineDuration <= 0) return;
    AudioClipPlan entry;
    entry.media = *media;
    entry.clip = std::move(clip);
    plan.clips.push_back(std::move(entry));
  }

  void Splice(const Sequence& nested, const Clip& c, int depth, PathSet& path, AudioSequencePlan& parent) {
    path.insert(nested.Id());
    AudioSequencePlan child = Build(nested, depth + 1, path);
    path.erase(nested.Id());

    const long long shown = c.SourceOffsetFor(c.timelineDuration);
    const bool fullTail = c.reverse || c.sourceIn + shown >= c.sourceOut;
    const long long end = std::min(child.duration, fullTail ? c.sourceOut : c.sourceIn + shown);
    long long start = (c.reverse && c.sourceOut - shown >= c.sourceIn) ? c.sourceOut - shown : c.sourceIn;
    start = std::max(0LL, start);
    if (start >= end) return;
    const auto T = [&](long long x) { return c.TimelineOffsetForSource(x); };

    for (AudioClipPlan& p : child.clips) {
      Clip& pc = p.clip;
      const long long s = pc.timelineStart;
      const long long e = s + pc.timelineDuration;
      const long long l = std::max(start, s);
      const long long o = std::min(end, e);
      if (l >= o) continue;
      const long long head = l - s;
      const long long tail = e - o;
      if (head > 0) {
        const auto split = pc.SplitSourceAt(head);
        pc.sourceIn = split.rightIn;
        pc.sourceOut = split.rightOut;
        pc.timelineStart = l;
        pc.timelineDuration -= head;
      }
      if (tail > 0) {
        const auto split = pc.SplitSourceAt(o - l);
        pc.sourceIn = split.leftIn;
        pc.sourceOut = split.leftOut;
        pc.timelineDuration = o - l;
      }
      pc.fadeIn = std::max(0LL, pc.fadeIn - head);
      pc.fadeOut = std::max(0LL, pc.fadeOut - tail);
      if (head != 0) ForEachAudioCurve(pc, [&](zo::Curve& curve) { curve.ShiftKeys(-head); });
      const long long pieceLength = o - l;
      long long offset = 0;
      if (c.reverse) {
        ForEachAudioCurve(pc, [&](zo::Curve& curve) { MirrorAudioAutomation(curve, pieceLength); });
        std::swap(pc.fadeIn, pc.fadeOut);
        offset = c.sourceOut - o;
      } else {
        offset = l - c.sourceIn;
      }
      pc.timelineStart = c.timelineStart + T(offset);
      const long long newDuration =
          std::max(1LL, T(c.reverse ? c.sourceOut - l : o - c.sourceIn) - T(offset));
      pc.timelineDuration = newDuration;
      pc.fadeIn = zo::detail::MulDivRound(pc.fadeIn, newDuration, pieceLength);
      pc.fadeOut = zo::detail::MulDivRound(pc.fadeOut, newDuration, pieceLength);
      pc.RetimeAnimation(pieceLength);
      pc.ClampFadesToDuration();

      if (c.rate.num != 0 && c.rate.den != 0 &&
          (c.rate.num != c.rate.den || c.reverse)) {
        pc.rate = CombineRates(pc.rate, c.rate);
        pc.reverse = pc.reverse != c.reverse;
        pc.preservePitch = pc.preservePitch && c.preservePitch;
      }
      AddNestingLevel(pc, c);
      MultiplyChannelLevels(pc.audio.channelLevels, c.audio.channelLevels);

      const long long u = pc.timelineStart - c.timelineStart;
      const long long d = pc.timelineDuration;
      if (u < c.fadeIn) pc.fadeIn = std::max(pc.fadeIn, std::min(c.fadeIn - u, d));
      const long long fadeOutStart = c.timelineDuration - c.fadeOut;
      if (c.fadeOut > 0 && u + d > fadeOutStart) pc.fadeOut = std::max(pc.fadeOut, std::min(u + d - fadeOutStart, d));

      p.outerClipId = c.id;
      p.outerGain = c.audio.gainDb;
      p.outerStart = c.timelineStart;
      p.outerFadeIn = c.fadeIn;
      p.outerFadeOut = c.fadeOut;
      parent.clips.push_back(std::move(p));
    }

    for (Transition& t : child.transitions) {
      const long long ts = t.Start();
      if (!(ts < end && ts + t.duration > start)) continue;
      t.cutPoint = c.timelineStart + T(c.reverse ? c.sourceOut - t.cutPoint : t.cutPoint - c.sourceIn);
      t.duration = std::max(1LL, T(t.duration));
      if (c.reverse) {
        using rmt::project::TransitionAlignment;
        if (t.alignment == TransitionAlignment::StartAtCut) {
          t.alignment = TransitionAlignment::EndAtCut;
        } else if (t.alignment == TransitionAlignment::EndAtCut) {
          t.alignment = TransitionAlignment::StartAtCut;
        }
        std::swap(t.outgoingClipId, t.incomingClipId);
      }
      parent.transitions.push_back(std::move(t));
    }
  }

  const Project& project_;
  bool skip_;
};

// --- Signatures ---

class Hasher {
 public:
  void Word(uint64_t w) { h_ = (h_ ^ w) * 0x100000001b3ULL; }
  void Signed(long long v) { Word(static_cast<uint64_t>(v)); }
  void Flag(bool b) { Word(b ? 1 : 0); }
  void Double(double d) { Word(std::bit_cast<uint64_t>(d)); }
  void Wide(const std::wstring& s) {
    for (wchar_t c : s) Word(static_cast<uint32_t>(c));
  }
  void Bytes(const std::string& s) {
    for (char c : s) Word(static_cast<unsigned char>(c));
  }
  void Curve(const zo::Curve& c) {
    Flag(!c.keys.empty());
    if (c.keys.empty()) {
      Double(c.constant);
      return;
    }
    Word(c.keys.size());
    for (const auto& k : c.keys) {
      Signed(k.time);
      Double(k.value);
      Signed(static_cast<int>(k.interpolation));
      Double(k.outHandleX);
      Double(k.outHandleY);
      Double(k.inHandleX);
      Double(k.inHandleY);
    }
  }
  uint64_t Value() const { return h_; }

 private:
  uint64_t h_ = 0x14650fb0739d0383ULL;
};

void FoldAudioEffectParams(Hasher& h, const rmt::project::Effect& effect) {
  for (const auto& param : effect.params) {
    h.Wide(param.name);
    h.Curve(param.value);
  }
}

void FoldDsp(Hasher& h, const Project& project, const Sequence& sequence, int depth, PathSet& path) {
  const bool solo = HasSolo(sequence);
  const auto& f = sequence.Fields();
  const auto foldTrack = [&](const Track& track, bool video) {
    if (!Audible(track, solo)) return;
    if (video) {
      for (const Transition& t : track.Transitions()) {
        if (t.soundId.empty()) continue;
        h.Word(t.id);
        h.Word(t.soundMediaId);
        h.Signed(t.cutPoint);
        h.Bytes(t.soundId);
      }
    }
    for (size_t i = 0; i < track.ClipCount(); ++i) {
      const Clip& clip = track.ClipAtPosition(i);
      if (!clip.enabled) continue;
      const bool wanted = video ? (clip.kind == ClipKind::Nested && !clip.nestedAudioOnTrack)
                                : clip.kind == ClipKind::Audio;
      if (!wanted) continue;
      h.Word(clip.id);
      for (const auto& effect : clip.effects) {
        if (!rmt::project::DomainOf(effect.type)) continue;
        h.Signed(static_cast<int32_t>(effect.type));
        h.Word(effect.id);
        h.Flag(effect.enabled);
        FoldAudioEffectParams(h, effect);
      }
      const Sequence* nested = project.FindSequence(clip.sourceId);
      if (nested != nullptr && depth <= kMaxSpliceDepth && path.count(nested->Id()) == 0) {
        path.insert(nested->Id());
        FoldDsp(h, project, *nested, depth + 1, path);
        path.erase(nested->Id());
      }
    }
  };
  for (const Track& t : f.audioTracks) foldTrack(t, false);
  for (const Track& t : f.videoTracks) foldTrack(t, true);
}

const std::filesystem::path& DecodePath(const MediaItem& media) {
  if (media.optimizedState == rmt::project::OptimizedMediaState::Ready && !media.optimizedPath.empty()) {
    return media.optimizedPath;
  }
  return media.path;
}

}  // namespace

void MirrorAudioAutomation(zo::Curve& curve, long long length) {
  const auto& keys = curve.keys;
  const size_t n = keys.size();
  if (n == 0) return;
  std::vector<zo::Keyframe> mirrored;
  mirrored.reserve(n * 2);
  for (size_t i = 0; i < n; ++i) {
    zo::Keyframe k = keys[i];
    k.time = length - keys[i].time;
    // The segment that now follows key i is the one that preceded it.
    k.interpolation = i == 0 ? keys[n - 1].interpolation : keys[i - 1].interpolation;
    k.outHandleX = keys[i].inHandleX;
    k.outHandleY = keys[i].inHandleY;
    k.inHandleX = keys[i].outHandleX;
    k.inHandleY = keys[i].outHandleY;
    mirrored.push_back(k);
  }
  for (size_t i = 1; i < n; ++i) {
    const zo::Keyframe& prev = keys[i - 1];
    if (prev.interpolation == zo::Interpolation::Hold && keys[i].time - prev.time > 1) {
      zo::Keyframe step;
      step.time = length - keys[i].time + 1;
      step.value = prev.value;
      step.interpolation = zo::Interpolation::Linear;
      mirrored.push_back(step);
    }
  }
  zo::Curve out;
  out.constant = curve.constant;
  for (const auto& k : mirrored) out.SetKey(k);
  curve.keys = std::move(out.keys);
}

AudioSequencePlan BuildAudioPlan(const Project& project, const Sequence& sequence, bool skipOptimizedMedia) {
  PathSet path{sequence.Id()};
  return PlanBuilder(project, skipOptimizedMedia).Build(sequence, 0, path);
}

AudioSequencePlan BuildSourceAudioPlan(const MediaItem& media) {
  AudioSequencePlan plan;
  plan.sampleRate = media.sampleRate > 0 ? media.sampleRate : 48000;
  plan.channels = media.channelCount > 0 ? media.channelCount : 2;
  plan.duration = media.duration;
  if (!HasAudio(media) || media.duration < 1) return plan;
  AudioClipPlan entry;
  entry.media = media;
  Clip& clip = entry.clip;
  clip.kind = ClipKind::Audio;
  clip.sourceId = media.id;
  clip.streamIndex = 0;
  clip.sourceIn = 0;
  clip.sourceOut = media.duration;
  clip.timelineStart = 0;
  clip.timelineDuration = media.duration;
  clip.name = media.name;
  clip.rate = {1, 1};
  clip.preservePitch = true;
  plan.clips.push_back(std::move(entry));
  return plan;
}

uint64_t AudioMixSignature(const Sequence& sequence) {
  Hasher h;
  const auto fold = [&](const Track& t) {
    const auto& f = t.Fields();
    h.Word(f.id);
    h.Word((f.enabled ? 1u : 0u) + (f.muted ? 2u : 0u) + (f.soloed ? 4u : 0u));
  };
  for (const Track& t : sequence.Fields().audioTracks) fold(t);
  for (const Track& t : sequence.Fields().videoTracks) fold(t);
  return h.Value();
}

uint64_t AudioDspSignature(const Project& project, const Sequence& sequence) {
  Hasher h;
  PathSet path{sequence.Id()};
  FoldDsp(h, project, sequence, 0, path);
  return h.Value();
}

uint64_t AudioPlanSignature(const AudioSequencePlan& plan) {
  Hasher h;
  h.Signed(plan.channels);
  h.Signed(plan.duration);
  h.Word(plan.clips.size());
  for (const AudioClipPlan& p : plan.clips) {
    const MediaItem& m = p.media;
    h.Word(m.identityHigh);
    h.Word(m.identityLow);
    h.Word(m.fileSize);
    h.Signed(m.sourceWriteStamp);
    h.Signed(m.sourceChangeStamp);
    for (auto c : DecodePath(m).native()) h.Word(static_cast<unsigned char>(c));
    h.Signed(static_cast<int32_t>(m.interpretation.audioChannels));
    const Clip& c = p.clip;
    h.Flag(c.enabled);
    h.Signed(c.streamIndex);
    h.Signed(c.sourceIn);
    h.Signed(c.sourceOut);
    h.Signed(c.timelineStart);
    h.Signed(c.timelineDuration);
    if (c.rate.den == 0) {
      h.Signed(c.rate.num);
      h.Signed(0);
    } else {
      long long num = c.rate.num;
      long long den = c.rate.den;
      const long long g = Gcd(num, den);
      if (g > 1) {
        num /= g;
        den /= g;
      }
      h.Signed(den < 0 ? -num : num);
      h.Signed(den < 0 ? -den : den);
    }
    h.Word((c.reverse ? 1u : 0u) + (c.preservePitch ? 2u : 0u));
    h.Signed(c.fadeIn);
    h.Signed(c.fadeOut);
    h.Signed(c.fadeInOffset);
    h.Signed(c.fadeOutBeyond);
    h.Curve(c.audio.gainDb);
    h.Curve(c.audio.pan);
    h.Word(c.audio.channelLevels.size());
    for (double v : c.audio.channelLevels) h.Double(v);
    for (const auto& effect : c.effects) {
      if (!rmt::project::DomainOf(effect.type)) continue;
      h.Signed(static_cast<int32_t>(effect.type));
      h.Flag(effect.enabled);
      h.Flag(effect.denoiseProfile != nullptr);
      if (effect.denoiseProfile != nullptr) {
        h.Signed(effect.denoiseProfile->sampleRate);
        for (float v : effect.denoiseProfile->magnitudes) h.Double(static_cast<double>(v));
      }
      FoldAudioEffectParams(h, effect);
    }
  }
  h.Word(plan.transitions.size());
  for (const Transition& t : plan.transitions) {
    h.Signed(static_cast<int32_t>(t.type));
    h.Signed(t.cutPoint);
    h.Signed(t.duration);
    h.Signed(static_cast<int32_t>(t.alignment));
  }
  return h.Value();
}

AudioDecoderSource DescribeAudioDecoderSource(const MediaItem& media, const Clip& clip, int32_t sampleRate,
                                              int32_t channels, rmt::media::IntermediateCache* cache) {
  AudioDecoderSource s;
  s.path = DecodePath(media);
  s.streamIndex = clip.streamIndex;
  s.sampleRate = sampleRate;
  s.channels = channels;
  s.identityHigh = media.identityHigh;
  s.identityLow = media.identityLow;
  s.fileSize = media.fileSize;
  s.sourceWriteStamp = media.sourceWriteStamp;
  s.sourceChangeStamp = media.sourceChangeStamp;
  s.duration = media.duration;
  s.cache = cache;
  return s;
}

}  // namespace rmt::engine
