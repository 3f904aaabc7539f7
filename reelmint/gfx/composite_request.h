#pragma once
// The composite request: everything one call of the compositor draws, as plain
// value types. A request owns its layers and a layer its effect entries, by
// value. GPU pictures are not owned: each is a native texture held as an
// untyped pointer (not retained) next to an owner that keeps it alive; copying
// a record copies the pointer and shares the owner. A null texture means the
// picture is absent.
//
// Fields hold what the producer stored; the compositor reads them through the
// rules in composite_field_rules.h (codes out of range, clamps, counts).

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace zo::color {
struct CubeLut;
}

namespace rmt::gfx {

/// Transfer function of a picture's stored values. Values outside 1..5 read as sRGB.
enum class CompositeTransfer : std::int32_t {
  kSrgb = 0,
  kGamma24 = 1,
  kGamma22 = 2,
  kLinear = 3,
  kPq = 4,
  kHlg = 5,
};

/// Colour primaries of a picture. Values outside 1..3 read as BT.709.
enum class CompositePrimaries : std::int32_t {
  kBt709 = 0,
  kSmpteC = 1,
  kBt2020 = 2,
  kDisplayP3 = 3,
};

/// Where blend modes work. Only 1 selects gamma.
enum class CompositeBlendSpace : std::int32_t {
  kLinear = 0,
  kGamma = 1,
};

/// How a layer is revealed during a transition (0 none, 1 and 2 wipes, 3..42
/// creative reveals, 43..49 the projected and kinetic modes).
enum class CompositeRevealMode : std::int32_t {
  kNone = 0,
  kWipeFromRight = 1,
  kWipeFromLeft = 2,
  kCreativeFirst = 3,
  kCreativeLast = 42,
  kBoxTurnOutgoing = 43,
  kBoxTurnIncoming = 44,
  kSphere = 45,
  kCardFlipOutgoing = 46,
  kCardFlipIncoming = 47,
  kKineticOutgoing = 48,
  kKineticIncoming = 49,
};

/// A GPU picture handed between subsystems; also the result of a composite.
struct CompositeSurface {
  void* texture = nullptr;
  std::shared_ptr<void> owner;
  std::int32_t width = 0;
  std::int32_t height = 0;
};

/// The colour ramp of an Overlay or Backdrop effect. Stops come sorted along
/// the ramp with colour already in the interpolation space.
struct CompositeGradient {
  static constexpr int kMaxStops = 16;

  struct ColorStop {
    float offset = 0.0f;
    float c0 = 0.0f;
    float c1 = 0.0f;
    float c2 = 0.0f;
    float midpoint = 50.0f;
    std::int32_t interpolation = 0;
  };
  struct OpacityStop {
    float offset = 0.0f;
    float alpha = 1.0f;
    float midpoint = 50.0f;
    std::int32_t interpolation = 0;
  };

  std::int32_t shape = 0;
  std::int32_t repeat = 0;
  std::int32_t interpolationSpace = 2;
  bool reverse = false;
  bool dither = true;
  float angle = 0.0f;
  float centerX = 50.0f;
  float centerY = 50.0f;
  float scale = 100.0f;
  float aspect = 100.0f;
  std::int32_t colorStopCount = 0;
  std::int32_t opacityStopCount = 0;
  std::array<ColorStop, kMaxStops> colorStops{};
  std::array<OpacityStop, kMaxStops> opacityStops{};
};

/// One entry of an effect stack. Trivially copyable.
struct CompositeEffect {
  static constexpr int kParameterCount = 128;
  static constexpr int kMixSlot = 94;
  static constexpr int kParticleValueCount = 37;
  static constexpr int kParticleRampSamples = 16;

  std::uint32_t kind = 0;
  std::array<float, kParameterCount> parameters{};
  CompositeGradient gradient;
  std::int32_t particleCount = 0;
  std::int32_t particleEmission = 0;
  std::int32_t particleEmitterShape = 0;
  std::int32_t particleSpriteShape = 0;
  std::int32_t particleBlend = 0;
  std::array<float, kParticleValueCount> particleValues{};
  std::array<std::array<float, 4>, kParticleRampSamples> particleRamp{};
};

/// One layer of a request, bottom first in `CompositeRequest::layers`.
struct CompositeLayer {
  static constexpr int kMaxTemporalSamples = 16;
  static constexpr int kMaxGeneratedPlates = 4;

  struct TemporalSample {
    void* texture = nullptr;
    std::shared_ptr<void> owner;
  };
  struct GeneratedPlate {
    void* texture = nullptr;
    std::shared_ptr<void> owner;
  };

  void* alphaMask = nullptr;
  std::shared_ptr<void> alphaMaskOwner;
  std::string error;
  void* source = nullptr;
  std::shared_ptr<void> sourceOwner;
  void* adjacent = nullptr;
  std::shared_ptr<void> adjacentOwner;
  float frameBlendWeight = 0.0f;
  std::array<TemporalSample, kMaxTemporalSamples> temporalSamples{};
  std::int32_t temporalSampleCount = 0;
  float shutterBlend = 0.0f;
  float shutterGlow = 0.0f;
  CompositeSurface stamp;
  std::array<GeneratedPlate, kMaxGeneratedPlates> generatedPlates{};
  std::int32_t generatedPlateCount = 0;
  std::int32_t sourceWidth = 0;
  std::int32_t sourceHeight = 0;
  CompositeTransfer sourceTransfer = CompositeTransfer::kSrgb;
  CompositePrimaries sourcePrimaries = CompositePrimaries::kBt709;
  bool solid = false;
  bool adjustment = false;
  std::array<float, 4> solidColor{0.0f, 0.0f, 0.0f, 1.0f};
  bool sourcePremultiplied = false;
  bool ignoreSourceAlpha = false;
  std::uint32_t sourceFieldOrder = 0;
  std::int32_t resampling = 0;
  std::array<float, 3> background{0.0f, 0.0f, 0.0f};
  float backgroundOpacity = 0.0f;
  std::vector<CompositeEffect> effects;
  std::array<float, 2> position{0.0f, 0.0f};
  std::array<float, 2> anchor{0.0f, 0.0f};
  std::array<float, 2> scale{1.0f, 1.0f};
  float rotation = 0.0f;
  std::array<float, 4> crop{0.0f, 0.0f, 0.0f, 0.0f};
  bool uvEnabled = false;
  std::array<float, 2> uvOffset{0.0f, 0.0f};
  std::array<float, 2> uvTile{1.0f, 1.0f};
  float uvRotation = 0.0f;
  std::int32_t uvWrap = 0;
  bool borderEnabled = false;
  bool borderInset = false;
  bool borderShadowInside = false;
  float borderThickness = 0.0f;
  float borderRadius = 0.0f;
  float borderFeather = 0.0f;
  float borderOffset = 0.0f;
  float borderOpacity = 0.0f;
  std::array<float, 3> borderColor{0.0f, 0.0f, 0.0f};
  float borderShadowDistance = 0.0f;
  float borderShadowAngle = 0.0f;
  float borderShadowBlur = 0.0f;
  float borderShadowSpread = 0.0f;
  float borderShadowOpacity = 0.0f;
  float opacity = 1.0f;
  std::int32_t blendMode = 0;
  CompositeRevealMode revealMode = CompositeRevealMode::kNone;
  float revealProgress = 0.0f;
  std::int32_t revealVariant = 0;
  float revealAmount = 0.0f;
  float revealDirection = 0.0f;
  float revealMotionBlur = 0.0f;
};

/// One picture to composite.
struct CompositeRequest {
  std::int32_t width = 0;
  std::int32_t height = 0;
  bool transparentBackground = false;
  float ditherSeed = 0.0f;
  CompositeTransfer outputTransfer = CompositeTransfer::kSrgb;
  CompositePrimaries outputPrimaries = CompositePrimaries::kBt709;
  CompositeBlendSpace blendSpace = CompositeBlendSpace::kLinear;
  bool highQualityScaling = false;
  std::int32_t toneMapMethod = 0;
  float toneMapExposure = 0.0f;
  float toneMapHighlightSaturation = 0.0f;
  float toneMapKnee = 0.0f;
  bool toneMapEnabled = false;
  CompositeEffect outputLook;
  bool outputLookEnabled = false;
  std::shared_ptr<const zo::color::CubeLut> outputLut;
  float sdrConformBrightness = 0.0f;
  float sdrConformContrast = 0.0f;
  float sdrConformSoftKnee = 0.0f;
  bool sdrConformEnabled = false;
  std::size_t outputEffectBoundary = 0;
  std::int32_t outputBitDepth = 8;
  std::vector<CompositeLayer> layers;
};

}  // namespace rmt::gfx
