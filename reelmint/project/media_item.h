#pragma once
// The project's record of one source file: where it lies, what probing learnt
// about its streams, how the user wants it interpreted, whether it is
// reachable, and the results of background analyses (beats, scene colours,
// tracked targets, stabilization).
//
// Invariants (kept by the media table that owns every change):
//  - `offline` false implies `offlineReason` None.
//  - An animated image is never also a still image.
//  - Sample lists of tracked targets and stabilization results are shared and
//    never changed in place; a new analysis stores a new list.
//
// Records are plain values, copied and moved member by member. Times are
// ticks (254,016,000,000 per second). The three compact sample encodings turn
// sample lists into Base64 text for the project file; every decoder empties
// its output first and leaves it empty when it refuses. Pure functions, any
// thread.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <limits>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "reelmint/project/color_description.h"
#include "zo/core/tick_time.h"

namespace rmt::project {

// File tokens "source", "progressive", "upperFirst", "lowerFirst".
enum class MediaFieldOrder : uint8_t { Source = 0, Progressive = 1, UpperFirst = 2, LowerFirst = 3 };
// File tokens "source", "straight", "premultiplied", "ignore".
enum class MediaAlphaMode : uint8_t { Source = 0, Straight = 1, Premultiplied = 2, Ignore = 3 };
// File tokens "source", "none", "clockwise90", "clockwise180", "clockwise270".
enum class MediaRotation : int32_t {
  Source = 0,
  None = 1,
  Clockwise90 = 2,
  Clockwise180 = 3,
  Clockwise270 = 4
};
// File tokens "source", "mono", "stereo", "left", "right".
enum class MediaAudioChannels : int32_t { Source = 0, Mono = 1, Stereo = 2, Left = 3, Right = 4 };
// File tokens "notRequested", "queued", "ready", "failed".
enum class OptimizedMediaState : int32_t { NotRequested = 0, Queued = 1, Ready = 2, Failed = 3 };
// File tokens "translation", "similarity", "homography".
enum class StabilizationModel : int32_t { Translation = 0, Similarity = 1, Homography = 2 };
// Not stored.
enum class StabilizationState : int32_t {
  NotRequested = 0,
  Queued = 1,
  Analyzing = 2,
  Ready = 3,
  Failed = 4
};
// Not stored.
enum class MediaOfflineReason : int32_t { None = 0, FileMissing = 1, FileChanged = 2, VolumeUnreachable = 3 };

// The user's overrides of what the file says; "source" and 0/1 follow the file.
struct MediaInterpretation {
  zo::Rational frameRate{0, 1};
  zo::Rational pixelAspect{0, 1};
  MediaFieldOrder fieldOrder = MediaFieldOrder::Source;
  MediaAlphaMode alpha = MediaAlphaMode::Source;
  MediaRotation rotation = MediaRotation::Source;
  MediaAudioChannels audioChannels = MediaAudioChannels::Source;
  int32_t audioStreamIndex = -1;  // -1: the default stream

  // Rationals compare as ratios (cross-multiplied).
  bool operator==(const MediaInterpretation& other) const;
};

struct MediaMetadata {
  std::wstring title;
  std::wstring creator;
  std::wstring description;
  std::wstring rights;
  std::wstring date;
  std::wstring keywords;

  bool operator==(const MediaMetadata&) const = default;
};

struct MediaBeats {
  std::vector<long long> ticks;  // source times of beats
  double bpm = 0;
  double confidence = 0;
  int32_t streamIndex = 0;  // audio stream analysed
  bool present = false;     // the record counts only when set

  bool operator==(const MediaBeats&) const = default;
};

// The old form of a stabilization result, filled only while an old project is
// read and emptied once converted.
struct MediaStabilize {
  std::vector<long long> ticks;  // source times
  std::vector<float> x;          // offset as a fraction of the picture width
  std::vector<float> y;          // offset as a fraction of the picture height
  int32_t streamIndex = 0;
  bool present = false;

  bool operator==(const MediaStabilize&) const = default;
};

// A run of samples of one colour; written as [r, g, b, ticks].
struct SceneColorRun {
  uint8_t r = 0;
  uint8_t g = 0;
  uint8_t b = 0;
  long long ticks = 0;  // length of the run

  bool operator==(const SceneColorRun&) const = default;
};

struct MediaSceneColors {
  std::vector<SceneColorRun> runs;
  long long sampleInterval = 0;  // ticks between colour samples
  int32_t streamIndex = 0;
  bool present = false;

  bool operator==(const MediaSceneColors&) const = default;
};

struct TrackedTargetSample {
  float x = 0;
  float y = 0;
  uint8_t score = 0;
  uint8_t flags = 0;

  // A sample aims only when it has a score and bit 0 of `flags` is clear.
  bool IsAimPoint() const { return score != 0 && (flags & 1) == 0; }

  bool operator==(const TrackedTargetSample&) const = default;
};

using TrackedTargetSamples = std::shared_ptr<const std::vector<TrackedTargetSample>>;

struct MediaTrackedTarget {
  int32_t version = 0;
  uint64_t id = 0;
  std::wstring name;
  int32_t streamIndex = 0;
  zo::Rational frameRate{0, 1};
  long long rangeStart = 0;  // start of the tracked range
  long long frameCount = 0;
  long long seedTime = 0;
  double seedX = 0;  // the seed box
  double seedY = 0;
  double seedWidth = 0;
  double seedHeight = 0;
  int32_t analyzedWidth = 0;  // picture size the samples refer to
  int32_t analyzedHeight = 0;
  TrackedTargetSamples samples;  // null or empty: no samples
  uint64_t identityHigh = 0;     // file identity the samples were computed from
  uint64_t identityLow = 0;

  // Frame rates compare as ratios, sample lists by identity of the shared list.
  bool operator==(const MediaTrackedTarget& other) const;
};

struct StabilizationSample {
  float dx = 0;  // frame-to-frame motion in analysed pixels
  float dy = 0;
  float component3 = 0;  // further model components; 0 for a translation
  float component4 = 0;
  uint8_t valid = 0;  // only valid samples add to the camera path

  bool operator==(const StabilizationSample&) const = default;
};

using StabilizationSamples = std::shared_ptr<const std::vector<StabilizationSample>>;

struct MediaItem;

struct MediaStabilization {
  int32_t version = 0;
  StabilizationModel model = StabilizationModel::Translation;
  int32_t streamIndex = 0;
  zo::Rational frameRate{0, 1};
  long long frameCount = 0;
  int32_t analyzedWidth = 0;
  int32_t analyzedHeight = 0;
  StabilizationSamples samples;  // null or empty: no samples
  uint64_t identityHigh = 0;     // file identity of the analysed file
  uint64_t identityLow = 0;

  // True when both this result's and the item's identity are known (not both
  // halves 0) and they differ.
  bool IsStaleFor(const MediaItem& item) const;

  // As MediaTrackedTarget: frame rates as ratios, samples by list identity.
  bool operator==(const MediaStabilization& other) const;
};

// Where an audio file extracted from a clip for editing came from.
struct AudioEditOrigin {
  bool extracted = false;
  uint64_t originMediaId = 0;
  uint64_t originClipId = 0;
  long long originSourceIn = 0;  // the clip's source range that was extracted
  long long originSourceOut = 0;
  long long extractStart = 0;  // source time of the extract's first sample
  long long handleTicks = 0;   // extra material on each side
  int32_t originStreamIndex = 0;

  bool operator==(const AudioEditOrigin&) const = default;
};

inline constexpr long long kNoPosterFrame = std::numeric_limits<long long>::min();
inline constexpr int32_t kUnknownCodecValue = -99;  // codecProfile, codecLevel

struct MediaItem {
  uint64_t id = 0;
  std::string bundledSoundId;  // UTF-8; empty for ordinary files
  std::filesystem::path path;
  std::wstring name;
  std::wstring fileName;  // when empty the file name of `path` serves
  std::filesystem::path relativePath;
  uint64_t identityHigh = 0;  // device number; 0 and 0: identity unknown
  uint64_t identityLow = 0;   // hash of the inode number
  uint64_t fileSize = 0;
  int64_t sourceWriteStamp = 0;   // ns since the Unix epoch
  int64_t sourceChangeStamp = 0;  // ns
  long long duration = 0;
  long long videoDuration = 0;
  zo::Rational frameRate{0, 1};  // zero numerator: unknown
  int32_t width = 0;
  int32_t height = 0;
  int32_t videoStreams = 0;
  int32_t audioStreams = 0;
  int32_t sampleRate = 0;
  int32_t channelCount = 0;
  std::wstring codec;
  std::wstring pixelFormat;
  int32_t videoBitDepth = 0;
  int32_t codecProfile = kUnknownCodecValue;
  int32_t codecLevel = kUnknownCodecValue;
  bool stillImage = false;
  bool animatedImage = false;
  int32_t animatedImageLoopCount = -1;  // -1 when not given; -1..65535
  std::vector<std::wstring> fontFamilies;
  zo::Rational pixelAspect{1, 1};
  MediaFieldOrder fieldOrder = MediaFieldOrder::Progressive;
  MediaAlphaMode alphaMode = MediaAlphaMode::Straight;
  int32_t rotationDegrees = 0;
  MediaInterpretation interpretation;
  bool geometryKnown = false;  // not stored
  ColorInfo color;
  ColorInfo colorOverride;
  MediaMetadata metadata;
  bool offline = false;
  MediaOfflineReason offlineReason = MediaOfflineReason::None;  // not stored
  bool softwareDecodeOnly = false;
  int32_t labelColor = 0;  // index into the framework's swatches
  long long posterFrame = kNoPosterFrame;
  std::filesystem::path optimizedPath;
  OptimizedMediaState optimizedState = OptimizedMediaState::NotRequested;
  int32_t optimizedWidth = 0;
  int32_t optimizedHeight = 0;
  std::wstring optimizedCodec;
  std::wstring optimizedError;
  MediaBeats beats;
  MediaStabilize stabilize;  // legacy; read only
  MediaSceneColors sceneColors;
  std::vector<MediaTrackedTarget> trackedTargets;
  StabilizationState stabilizationState = StabilizationState::NotRequested;  // not stored
  std::optional<MediaStabilization> stabilization;
  std::wstring stabilizationError;  // not stored
  AudioEditOrigin audioEdit;

  // The interpretation's rotation when set, else `rotationDegrees` reduced
  // into 0..359 (not rounded to a multiple of 90).
  int32_t EffectiveRotationDegrees() const;
};

// "Audio" or "Video", followed by " " and index + 1 when there are several.
std::wstring MediaStreamLabel(bool audio, int32_t streamIndex, int32_t streamCount);

// A translation-only result in the current form from the legacy record, or
// none when the record is absent or unusable.
std::optional<MediaStabilization> MediaStabilizationFromLegacy(const MediaItem& item,
                                                               const MediaStabilize& legacy);

// File tokens. A value outside its table gives the token of "source" (for
// OptimizedMediaState, "notRequested").
const char* MediaFieldOrderToken(MediaFieldOrder value);
const char* MediaAlphaModeToken(MediaAlphaMode value);
const char* MediaRotationToken(MediaRotation value);
const char* MediaAudioChannelsToken(MediaAudioChannels value);
const char* OptimizedMediaStateToken(OptimizedMediaState value);
// Exact, whole, case-sensitive match; false and `out` unchanged otherwise or
// for a null `out`.
bool MediaFieldOrderFromToken(std::string_view token, MediaFieldOrder* out);
bool MediaAlphaModeFromToken(std::string_view token, MediaAlphaMode* out);
bool MediaRotationFromToken(std::string_view token, MediaRotation* out);
bool MediaAudioChannelsFromToken(std::string_view token, MediaAudioChannels* out);
bool OptimizedMediaStateFromToken(std::string_view token, OptimizedMediaState* out);

// "translation" for 0, "homography" for 2, "similarity" for any other value.
const char* StabilizationModelSlug(StabilizationModel model);
// Accepts exactly the three slugs; false and `out` unchanged otherwise or for a
// null `out`.
bool StabilizationModelFromSlug(std::string_view slug, StabilizationModel* out);

// 6 bytes per sample (x and y as signed 16-bit little-endian × 16384, score,
// flags) in Base64. Coordinates from -2 to just under 2 survive with a step of
// 1/16384; others clamp, NaN becomes 0.
std::string EncodeTrackedTargetSamples(std::span<const TrackedTargetSample> samples);
// False for invalid Base64 or a byte count that is not a multiple of 6.
bool DecodeTrackedTargetSamples(std::string_view text, std::vector<TrackedTargetSample>& out);

// 9 bytes per sample (dx × 64, dy × 64, component3 × 1000, component4 × 10000
// as signed 16-bit little-endian, then `valid`) in Base64.
std::string EncodeStabilizationSamples(std::span<const StabilizationSample> samples);
// False for invalid Base64 or a byte count that is not a multiple of 9.
bool DecodeStabilizationSamples(std::string_view text, std::vector<StabilizationSample>& out);

// Run-length pairs (byte value, run length as a base-128 varint) in Base64;
// empty text for no scores.
std::string EncodeMaskScores(std::span<const uint8_t> scores);
// True only when the text decodes to exactly `expectedCount` bytes. The output
// never grows past `expectedCount`, whatever the runs claim.
bool DecodeMaskScores(std::string_view text, size_t expectedCount, std::vector<uint8_t>& out);

}  // namespace rmt::project
