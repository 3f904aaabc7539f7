#pragma once
// The scene time a placed motion graphic shows at a sequence time, and
// whether an imported animation loops.

namespace rmt::project {

struct Clip;
struct GraphicDefinition;
struct GraphicInstance;

/// True for an imported animation (preset id "lottie." and more).
bool IsLottieGraphic(const GraphicDefinition& definition);
/// False unless the definition is an imported animation; then the instance's
/// "loop" override, else the definition's "loop" parameter, else true.
bool LottieLoopEnabled(const GraphicDefinition& definition, const GraphicInstance& instance);
/// The scene tick of the clip's graphic at sequence time `t`: follows speed,
/// reverse and freeze through the extended source time, adds the instance's
/// sync offset, then loops (imported animations that loop) or holds inside
/// the definition's length.
long long GraphicSceneTime(const Clip& clip, const GraphicDefinition& definition, long long t);

}  // namespace rmt::project
