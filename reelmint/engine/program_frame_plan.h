#pragma once
// The frame plan: the complete, self-contained description of one picture of
// a sequence at one time. It owns copies of the clips and media it shows and
// shares only data nobody changes after publication (the graphic definitions
// snapshot, audio feature tracks, nested and transition sub-plans, cube
// tables), so it can be built on one thread and rendered on another without
// locks. Sub-plans are shared, never changed in place: whoever changes a
// nested plan first replaces the layer's pointer by a new shared copy.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "reelmint/engine/layer_placement.h"
#include "reelmint/gfx/composite_request.h"
#include "reelmint/gfx/transition_input_request.h"
#include "reelmint/project/clip.h"
#include "reelmint/project/color_description.h"
#include "reelmint/project/effect.h"
#include "reelmint/project/media_item.h"
#include "reelmint/project/project.h"
#include "reelmint/project/title_animation.h"
#include "reelmint/project/title_text.h"
#include "zo/core/tick_time.h"

namespace zo::audio {
class FeatureTrack;
}
namespace zo::color {
struct CubeLut;
}
namespace rmt::project {
struct CaptionSpokenState;
}

namespace rmt::engine {

struct ProgramFramePlan;
struct ProgramSmartTransitionPlan;

enum class ProgramFrameClass : int32_t { Direct = 0, SingleLayer = 1, Composite = 2 };
enum class ProgramLayerRole : int32_t { Base = 0, Overlay = 1, Adjustment = 2, Nested = 3 };

enum class ProgramFrameIssueKind : int32_t {
  MediaOffline = 0,
  MediaMissing = 1,
  NoVideoStream = 2,
  DecodeFailed = 3,
  SequenceUnavailable = 4,
  GraphicUnavailable = 5,
};

/// Why a layer shows a slate instead of its picture.
struct ProgramFrameIssue {
  ProgramFrameIssueKind kind = ProgramFrameIssueKind::MediaOffline;
  uint64_t sequenceId = 0;
  uint64_t clipId = 0;
  uint64_t mediaId = 0;
  long long time = 0;
  long long clipStart = 0;
  long long clipEnd = 0;
  std::wstring name;
  std::string path;
  std::wstring headline;
  std::wstring hint;
  std::string detail;
};

/// The slate's first line for an issue kind ("MEDIA OFFLINE" ...).
std::wstring_view ProgramFrameIssueHeadline(ProgramFrameIssueKind kind);

/// What the effect stack builder is told about a layer.
struct EffectPreviewFlags {
  bool honorPreviewView = false;
  uint64_t hiddenEffectId = 0;
};

/// One media slot of a graphic layer.
struct GraphicSlot {
  std::string parameterId;
  project::MediaItem media;
  long long sourceTime = 0;
  bool missing = false;
};

/// One caption drawn by a Captions effect on a clip.
struct CaptionEffectFrame {
  uint64_t effectId = 0;
  std::optional<project::TitleText> title;
  long long time = 0;
  long long cueStart = 0;
  long long cueDuration = 0;
  int32_t frameWidth = 0;
  int32_t frameHeight = 0;
  double opacityPercent = 100.0;
  std::shared_ptr<const project::CaptionSpokenState> spokenState;
};

struct ProgramVideoLayerPlan {
  project::MediaItem media;
  project::Clip clip;
  long long sourceTime = 0;
  std::optional<long long> titleTime;
  float transitionOpacity = 1.0f;
  gfx::CompositeRevealMode revealMode = gfx::CompositeRevealMode::kNone;
  float revealProgress = 1.0f;
  int32_t revealVariant = 0;
  float kineticAmount = 0.0f;
  float kineticDirection = 0.0f;
  float kineticMotionBlur = 0.0f;
  bool solid = false;
  zo::Color solidColor{0, 0, 0, 1};
  bool blank = false;
  bool title = false;
  bool graphic = false;
  bool backdrop = false;
  bool particle = false;
  bool visualization = false;
  std::shared_ptr<const zo::audio::FeatureTrack> audioFeatures;
  double beatsPerMinute = 0;
  double beatConfidence = 0;
  std::vector<double> beatSeconds;
  bool featuresPending = false;
  bool adjustment = false;
  std::optional<ProgramFrameIssue> issue;
  // Spoken-word highlighting of a caption layer; null for none.
  std::shared_ptr<const project::CaptionSpokenState> spokenState;
  std::vector<CaptionEffectFrame> captionEffectFrames;
  std::shared_ptr<const ProgramFramePlan> nestedPlan;
  std::shared_ptr<const ProgramSmartTransitionPlan> smartTransition;
  ProgramLayerRole role = ProgramLayerRole::Base;
  uint64_t outerClipId = 0;
  LayerPlacement outerPlacement;
  project::Motion outerMotion;
  project::Crop outerCrop;
  float outerOpacity = 1.0f;
  int32_t outerCanvasWidth = 0;
  int32_t outerCanvasHeight = 0;
  long long outerLocalTime = 0;
  bool outerMotionDefault = true;
  gfx::CompositeRevealMode outerRevealMode = gfx::CompositeRevealMode::kNone;
  float outerRevealProgress = 1.0f;
  EffectPreviewFlags effectPreviewFlags;
  std::vector<GraphicSlot> graphicSlots;
};

/// The word the automation tools use for a layer's kind: "adjustment",
/// "title", "graphic", "backdrop", "particle", "visualization", "blank",
/// "solid", "nested" or "video" (flags tested in that order).
std::string_view ProgramLayerKindName(const ProgramVideoLayerPlan& layer);

struct ProgramFramePlan {
  uint64_t sequenceId = 0;
  long long time = 0;
  uint64_t requestTag = 0;
  int32_t outputWidth = 0;
  int32_t outputHeight = 0;
  int32_t renderWidth = 0;
  int32_t renderHeight = 0;
  int32_t outputRotationDegrees = 0;
  bool transparentBackground = false;
  project::CowPtr<project::Project::GraphicDefinitionList> graphicDefinitions;
  project::ColorTransfer outputTransfer = project::ColorTransfer::Bt1886;
  project::ColorPrimaries outputPrimaries = project::ColorPrimaries::Bt709;
  project::BlendSpace blendSpace = project::BlendSpace::Linear;
  uint32_t surfaceBitDepth = 8;
  zo::Rational frameRate{24, 1};
  bool frameBlending = false;
  bool maximumRenderQuality = false;
  std::vector<ProgramVideoLayerPlan> layers;
  ProgramFrameClass frameClass = ProgramFrameClass::Composite;
  int32_t toneMapMethod = 0;
  float toneMapExposure = 0.0f;
  float toneMapHighlightSaturation = 0.0f;
  float toneMapKnee = 0.0f;
  bool toneMapping = false;
  std::optional<project::Effect> outputLook;
  std::shared_ptr<const zo::color::CubeLut> outputLut;
  float sdrBrightness = 0.0f;
  float sdrContrast = 0.0f;
  float sdrSoftKnee = 0.0f;
  bool sdrConform = false;
  uint64_t outputTreatmentLayerCount = 0;
  std::optional<project::Effect> previewLook;
  std::vector<uint64_t> previewLookTargets;
  std::optional<project::TitleAnimation> previewTitleAnimation;
  uint64_t previewTitleClipId = 0;
};

/// Everything a Smart Transition program needs for one frame.
struct ProgramSmartTransitionPlan {
  struct LegacyFallbackSide {
    bool draw = false;
    float opacity = 1.0f;
    gfx::CompositeRevealMode revealMode = gfx::CompositeRevealMode::kNone;
    float revealProgress = 1.0f;
  };

  std::string packageId;
  uint32_t packageVersion = 1;
  uint64_t packageSeed = 0;
  float progress = 0.0f;
  long long time = 0;
  std::vector<float> parameters;
  std::shared_ptr<const ProgramFramePlan> outgoing;
  std::shared_ptr<const ProgramFramePlan> incoming;
  std::shared_ptr<const ProgramFramePlan> outgoingHeld;
  std::shared_ptr<const ProgramFramePlan> incomingHeld;
  long long outgoingHeldTime = 0;
  long long incomingHeldTime = 0;
  gfx::TransitionInputRequest outgoingRequest{gfx::TransitionInputSide::kOutgoing,
                                              gfx::TransitionInputMoment::kBoundary, 0.0};
  gfx::TransitionInputRequest incomingRequest{gfx::TransitionInputSide::kIncoming,
                                              gfx::TransitionInputMoment::kBoundary, 0.0};
  LegacyFallbackSide outgoingFallback;
  LegacyFallbackSide incomingFallback;
};

/// One source the prefetch thread should warm up.
struct ProgramPrefetchTarget {
  project::MediaItem media;
  uint64_t clipId = 0;
  long long planTime = 0;
  long long sourceTime = 0;
  long long clipEnd = 0;
  project::Motion motion;
  long long localTime = 0;
  int32_t frameWidth = 0;
  int32_t frameHeight = 0;
  std::vector<uint64_t> planClipIds;
};

}  // namespace rmt::engine
