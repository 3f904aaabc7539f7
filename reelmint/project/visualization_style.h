#pragma once
// The styles of the music-visualisation effect (effect type 40), their
// display names, file tokens ("slugs") and descriptions, and the two
// questions about the project model that the audio side asks: whether a clip
// draws audio, and which audio streams the visualisations of a sequence
// follow. All pure; any thread.

#include <cstdint>
#include <string_view>
#include <utility>
#include <vector>

namespace rmt::project {

struct Clip;
class Sequence;

// Values 0 to 70. 0-7 spectrum and waveform styles, 8-31 music-driven
// backdrop scenes, 32 "Edge", 53-70 the looks of the backdrops 126-143.
enum class VisualizationStyle : int32_t {};

inline constexpr VisualizationStyle kEdgeVisualizationStyle{32};
inline constexpr int32_t kLastVisualizationStyle = 70;

// The three texts of a style; any value outside 0 to 70 reads as style 0.
const wchar_t* VisualizationStyleName(VisualizationStyle style);
const char* VisualizationStyleSlug(VisualizationStyle style);
const char* VisualizationStyleDescription(VisualizationStyle style);

// True when `text` is exactly (case-sensitive, untrimmed) a style's slug;
// the style is written to `out`. False, leaving `out` alone, otherwise and
// for a null `out`.
bool ReadVisualizationStyleSlug(std::string_view text, VisualizationStyle* out);

// True for a visualisation clip (kind 8) and for a clip with an enabled
// music-visualisation effect; the clip's own enabled flag is not consulted.
bool ClipDrawsAudio(const Clip& clip);

// The (media id, stream index) pairs that the enabled clips of the video
// tracks draw, each once, in the order first met.
std::vector<std::pair<uint64_t, int32_t>> VisualizationAudioSources(const Sequence& sequence);

}  // namespace rmt::project
