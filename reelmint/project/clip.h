#pragma once
// One clip placed on a track: what it plays, the source range and its place
// on the timeline, speed, looping and freeze settings, the content record of
// each special kind, the picture and audio settings, effects, masks and fades.
//
// Every field exists whatever the kind; only the content record of the clip's
// kind is used, the others stay at their defaults and travel with copies.
// Times are ticks; every curve of a clip is keyed in clip time (ticks from the
// clip's first timeline tick), so moving a clip leaves its keys alone while
// trimming its head or changing its duration moves them (see the animation
// operations below).
//
// A plain value: copies are deep except for the immutable blocks that effects
// and masks share; equality compares every field. Clips are edited on the main
// thread and read from copies anywhere.

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "reelmint/project/blend_mode.h"
#include "reelmint/project/crop.h"
#include "reelmint/project/effect.h"
#include "reelmint/project/generator_instance.h"
#include "reelmint/project/graphic_instance.h"
#include "reelmint/project/mask.h"
#include "reelmint/project/motion.h"
#include "reelmint/project/title_text.h"
#include "reelmint/project/transcript.h"
#include "zo/core/color.h"
#include "zo/core/curve.h"
#include "zo/core/tick_time.h"

namespace rmt::project {

// File tokens "video", "audio", "title", "nested", "adjustment",
// "transcript", "graphic", "blank", "visualization", "backdrop", "particle",
// "caption".
enum class ClipKind : int32_t {
  Video = 0,
  Audio = 1,
  Title = 2,
  Nested = 3,      // plays the sequence named by sourceId
  Adjustment = 4,  // only its effects, masks and picture settings
  Transcript = 5,
  Graphic = 6,
  Blank = 7,
  Visualization = 8,  // draws the audio of the media named by sourceId
  Backdrop = 9,
  Particle = 10,
  Caption = 11,  // shows the words of transcriptClip in style
};

// The file token; "" for values outside the table.
const char* ClipKindKey(ClipKind kind);
// Exact, whole, case-sensitive match; false and nothing stored otherwise or
// for a null `out`.
bool ReadClipKind(std::string_view token, ClipKind* out);

struct AudioLevels {
  zo::Curve gainDb;
  zo::Curve pan;
  // Level factors per channel, left first; 0 mutes a channel.
  std::vector<double> channelLevels;

  bool operator==(const AudioLevels&) const = default;
};

// The four source ticks of the two pieces of a split; left plays first.
struct SourceSplit {
  long long leftIn = 0;
  long long leftOut = 0;
  long long rightIn = 0;
  long long rightOut = 0;

  bool operator==(const SourceSplit&) const = default;
};

struct Clip {
  // One end of a clip on the timeline.
  enum class Edge : int32_t { Head = 0, Tail = 1 };

  uint64_t id = 0;
  ClipKind kind = ClipKind::Video;
  uint64_t sourceId = 0;  // a media item, or a sequence for nested sound and pictures
  int32_t streamIndex = 0;
  long long nestedSourceDuration = 0;  // nested length last matched; 0 = none
  TitleText title;
  Transcript transcript;
  GraphicInstance graphic;
  BackdropInstance backdrop;
  ParticleInstance particle;
  uint64_t transcriptClip = 0;  // caption: the transcript clip it shows
  uint64_t style = 0;           // caption: the project caption style
  zo::Color blankColor{0, 0, 0, 1};
  long long sourceIn = 0;
  long long sourceOut = 0;  // exclusive
  long long timelineStart = 0;
  long long timelineDuration = 0;
  zo::Rational rate{1, 1};  // source ticks per timeline tick; a zero part means 1:1
  bool reverse = false;
  bool preservePitch = true;
  // Animated-image loop: cycleDuration <= 0 means no looping; playCount 0
  // loops for ever, else the last loop's final frame holds afterwards.
  long long cycleStart = 0;
  long long cycleDuration = 0;
  int32_t playCount = 0;
  bool pingPong = false;
  bool freezeFrame = false;
  long long freezeSourceTick = 0;
  uint64_t linkGroupId = 0;
  uint64_t groupId = 0;
  bool nestedAudioOnTrack = false;
  bool graphicAudioOnTrack = false;
  std::string graphicCueId;    // on a graphic's sound clip: the cue it plays
  uint64_t graphicHostId = 0;  // on a graphic's sound clip: the graphic clip
  bool enabled = true;
  bool showBeats = false;
  std::wstring name;
  int32_t labelColor = 0;
  Motion motion;
  zo::Curve opacity{100.0, {}};  // percent
  BlendMode blendMode = BlendMode::Normal;
  Crop crop;
  AudioLevels audio;
  std::vector<Effect> effects;  // the stack, applied in order
  std::vector<Mask> masks;
  uint64_t alphaMaskId = 0;  // the mask used as the picture's alpha; 0 = none
  // Fade ramps: full lengths, the part of the fade-in ramp before the first
  // tick and of the fade-out ramp after the last (a piece cut from a fade
  // keeps its slope).
  long long fadeIn = 0;
  long long fadeOut = 0;
  long long fadeInOffset = 0;
  long long fadeOutBeyond = 0;

  // The first effect or mask with `id`, or null.
  Effect* FindEffect(uint64_t id);
  const Effect* FindEffect(uint64_t id) const;
  Mask* FindMask(uint64_t id);
  const Mask* FindMask(uint64_t id) const;

  // --- Timing (clip_timing.cpp). Tick arithmetic rounds half away from zero
  // and saturates at the 64-bit limits. A frame rate with a zero part is no
  // frame rate. A clip loops when cycleDuration > 0.

  // A timeline offset as source ticks at the clip's speed, and back.
  long long SourceOffsetFor(long long timelineOffset) const;
  long long TimelineOffsetForSource(long long sourceOffset) const;
  // The source tick shown at sequence time `t`, with loops and reverse, the
  // freeze frame ignored; `t` is held inside the clip.
  long long SourceTicksIgnoringFreeze(long long t) const;
  // As above, but a freeze-frame clip shows max(freezeSourceTick, 0).
  long long SourceTicksAt(long long t) const;
  // The sequence time at which source tick `s` (held in the source range)
  // falls.
  long long TimelineBoundaryAtSource(long long s) const;
  // Sequence times of source ticks `a` and `b`, unclamped, in ascending order.
  std::pair<long long, long long> TimelineSpanForSource(long long a, long long b) const;
  // Media before the first and after the last timeline tick, in timeline
  // ticks. Without a source length (< 1) the part after the source range is
  // LLONG_MIN, returned as is.
  long long HeadHandle(long long sourceLength) const;
  long long TailHandle(long long sourceLength) const;
  // The source ranges of the two pieces of a split at clip time `offset`.
  SourceSplit SplitSourceAt(long long offset) const;

  // Timeline length of a source span: whole frames of `fps` (audio clips and
  // clips without a frame rate are not rounded); 0 for spans below 1.
  long long DurationForSourceSpan(long long span, const zo::Rational& fps) const;
  long long DurationForSource(const zo::Rational& fps) const;
  // A span whose DurationForSourceSpan is exactly `duration`, or 0.
  long long SourceSpanForDuration(long long duration, const zo::Rational& fps) const;
  // Shortens the source range so the clip lasts at most `duration`; false and
  // nothing changed when it cannot.
  bool TrimSourceToDuration(long long duration, const zo::Rational& fps);
  // Gives the clip the source span that lasts `duration`, moving the source
  // end that lies at timeline end `edge`; false and nothing changed when the
  // range would start below source tick 0 or come out empty.
  bool FitSourceToDuration(long long duration, Edge edge, const zo::Rational& fps);
  // timelineDuration = DurationForSource(fps); the fades are clamped.
  long long SyncDurationToSource(const zo::Rational& fps);

  // Keeps the fades inside the clip; overlapping ramps share the clip in
  // proportion.
  void ClampFadesToDuration();
  // The fade gain (0..1) at clip time `t`.
  double FadeGain(long long t) const;
  // Takes the fades of `source` for this clip, the piece of `source` from its
  // clip time `a` to `b`.
  void AdoptFadesForRange(const Clip& source, long long a, long long b);

  // Moves every key of the clip by `delta` (the clip's first tick moved
  // against its content), and makes an enabled title animation's window
  // explicit (resolved against `clipDuration`) and moves it too.
  void ShiftAnimation(long long delta, long long clipDuration);
  void ShiftAnimation(long long delta) { ShiftAnimation(delta, timelineDuration); }
  // After timelineDuration changed from `previousDuration`: every key time and
  // the title animation window scale by the ratio. Keys that land on the same
  // tick merge.
  void RetimeAnimation(long long previousDuration);
};

bool operator==(const Clip& a, const Clip& b);

}  // namespace rmt::project
