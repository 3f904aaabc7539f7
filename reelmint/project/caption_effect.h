#pragma once
// The Captions effect: a whole caption style and the reading rules carried
// as ordinary, keyframeable effect parameters, evaluated at a time; the
// effect's source transcript track and which clips accept captions.

#include <cstdint>
#include <optional>
#include <vector>

#include "reelmint/project/caption_style.h"
#include "reelmint/project/effect.h"
#include "reelmint/project/transcript_rules.h"

namespace rmt::project {

class Sequence;
class Track;
struct Clip;

inline constexpr EffectType kCaptionsEffectType{125};

struct CaptionEffectValues {
  CaptionStyle style;
  TranscriptRules rules;

  bool operator==(const CaptionEffectValues&) const = default;
};

enum class CaptionEffectSourceStatus : int32_t {
  Resolved = 0,
  NoSource = 1,
  MissingTrack = 2,
  OtherSequence = 3,
  TrackDisabled = 4,
  NoWords = 5,
  NoCaptionAtTime = 6,
  ClipDisabled = 7,
  ClipsOverlap = 8,
};

struct CaptionEffectSource {
  CaptionEffectSourceStatus status = CaptionEffectSourceStatus::NoSource;
  const Track* track = nullptr;  // the source track, also when it is unusable
  const Clip* clip = nullptr;    // the transcript clip at the time
};

// The 71 parameters for the style and rules; every default is the value
// under the Broadcast style and the default rules.
std::vector<EffectParam> CaptionEffectParams(const CaptionStyle& style, const TranscriptRules& rules);
// The style (id 0, no name, not from a preset) and rules the effect shows at
// the effect time.
CaptionEffectValues EvaluateCaptionEffect(const Effect& effect, long long time);
// Writes the look into a Captions effect, keeping every parameter the new
// look does not change (keyframes included) and the source track.
void SetCaptionEffectAppearance(Effect& effect, const CaptionStyle& style, const TranscriptRules& rules);
// The "Source Track" track id; 0 for another effect or without it.
uint64_t CaptionEffectSourceTrack(const Effect& effect);
CaptionEffectSource ResolveCaptionEffectSource(const Sequence& sequence, const Effect& effect, long long time);
const wchar_t* CaptionEffectSourceMessage(CaptionEffectSourceStatus status);
// The rules of that Captions effect on that clip at the clip-relative time,
// when its source names that transcript track of this sequence.
std::optional<TranscriptRules> CaptionTrackReadingRules(const Sequence& sequence, uint64_t clipId,
                                                        uint64_t effectId, uint64_t transcriptTrackId,
                                                        long long sequenceTime);
// As above for the track holding `transcriptClipId`.
std::optional<TranscriptRules> CaptionEffectReadingRules(const Sequence& sequence, uint64_t clipId,
                                                         uint64_t effectId, uint64_t transcriptClipId,
                                                         long long sequenceTime);
// False for audio, adjustment, transcript and caption clips.
bool ClipAcceptsCaptions(const Clip& clip);

}  // namespace rmt::project
