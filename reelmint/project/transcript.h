#pragma once
// The content of a transcript clip: timed words in the clip's source time,
// forced cue breaks and per-cue style overrides. A plain value; copies are
// deep.
//
// Kept by the editing code (not enforced here): words have non-decreasing
// starts and no end before its start; break ticks are sorted without repeats;
// cue style overrides are sorted by sourceStart with unique keys.

#include <cstdint>
#include <string>
#include <vector>

namespace rmt::project {

// Where the words came from. Manual means not recorded.
enum class TranscriptOrigin : int32_t {
  Manual = 0,
  Imported = 1,
  OsApple = 2,
  OsWindows = 3,
  Whisper = 4,
};

struct TranscriptWord {
  long long sourceStart = 0;  // ticks in the clip's source
  long long sourceEnd = 0;
  std::wstring text;
  float confidence = 1;           // 1 = certain
  bool timeInterpolated = false;  // the times were estimated, not recognised

  bool operator==(const TranscriptWord&) const = default;
};

// The style of one cue, keyed by the cue's source start. Zero everywhere
// means inherit; bold and italic count only with their flag set.
struct TranscriptCueStyleOverride {
  long long sourceStart = 0;
  uint8_t preset = 0;  // 0 inherit, else a caption style preset (1 to 5)
  uint8_t boldSet = 0;
  uint8_t bold = 0;
  uint8_t italicSet = 0;
  uint8_t italic = 0;
  uint8_t align = 0;  // 0 inherit, 1 left, 2 center, 3 right

  // False when the override inherits everything, whatever bold and italic
  // hold without their flags.
  bool CarriesStyle() const { return preset != 0 || align != 0 || boldSet != 0 || italicSet != 0; }

  bool operator==(const TranscriptCueStyleOverride&) const = default;
};
static_assert(sizeof(TranscriptCueStyleOverride) == 16);

struct Transcript {
  std::wstring locale;  // recognition locale
  TranscriptOrigin origin = TranscriptOrigin::Manual;
  bool userEdited = false;
  std::vector<TranscriptWord> words;
  std::vector<long long> breakTicks;  // source ticks that force a cue break
  std::vector<TranscriptCueStyleOverride> cueStyleOverrides;

  bool operator==(const Transcript&) const = default;
};

}  // namespace rmt::project
