#pragma once
// A motion-graphic definition as the project stores it: which preset it came
// from, its canvas and timing, the fonts, sound cues, parameters and bindings
// it exposes, its own frame rate, stage colour and named times. Graphic clips
// name a definition by its project id (GraphicInstance).
//
// The scene is a flat list of nodes in which a parent precedes its children
// (graphic_node.h); the editor's authoring state rides along.
//
// A plain value with deep copies; equality compares every field. Two
// definitions count as the same definition when they were made from the same
// preset: equal `presetId`, `presetVersion` and `sourceHash`.

#include <cstdint>
#include <string>
#include <vector>

#include "reelmint/project/graphic_authoring.h"
#include "reelmint/project/graphic_instance.h"
#include "reelmint/project/graphic_node.h"
#include "reelmint/project/graphic_parameter_value.h"
#include "zo/core/color.h"
#include "zo/core/tick_time.h"

namespace rmt::project {

// File tokens "fit", "stretch".
enum class GraphicFitMode : int32_t { Fit = 0, Stretch = 1 };
// File tokens "top-left", "top", "top-right", "left", "center", "right",
// "bottom-left", "bottom", "bottom-right".
enum class GraphicFitAnchor : int32_t {
  TopLeft = 0,
  Top = 1,
  TopRight = 2,
  Left = 3,
  Center = 4,
  Right = 5,
  BottomLeft = 6,
  Bottom = 7,
  BottomRight = 8,
};

struct GraphicFontAsset {
  std::string id;
  std::wstring family;
  std::string assetPath;
  std::string sha256;  // 64 hexadecimal characters
  std::string licenseId;
  std::string copyright;
  std::string sourceUrl;
  std::vector<std::string> supportedScripts;

  bool operator==(const GraphicFontAsset&) const = default;
};

struct GraphicSoundCue {
  std::string id;
  std::wstring name;
  std::string soundId;      // the sound played; empty for none
  std::string parameterId;  // a Sound parameter that may replace it; empty for none
  long long eventTime = 0;  // ticks from the graphic's start
  double gainDb = 0;

  bool operator==(const GraphicSoundCue&) const = default;
};

struct GraphicParameterDefinition {
  std::string id;
  std::wstring label;
  std::wstring group;
  GraphicParameterType type = GraphicParameterType::Text;
  GraphicParameterValue defaultValue;
  double minimum = 0;
  double maximum = 1;
  bool keyframable = false;
  std::vector<std::wstring> choices;  // options of a choice parameter
  std::wstring detail;

  bool operator==(const GraphicParameterDefinition&) const = default;
};

// A number value v of the parameter reaches the property as v × scale + offset.
struct GraphicParameterBinding {
  std::string parameterId;
  std::string nodeId;
  std::string property;  // such as "stroke.miter-limit"
  double scale = 1;
  double offset = 0;

  bool operator==(const GraphicParameterBinding&) const = default;
};

struct GraphicLabel {
  std::wstring name;
  long long time = 0;  // ticks

  bool operator==(const GraphicLabel&) const = default;
};

struct GraphicDefinition {
  uint64_t id = 0;  // project id; 0 = none yet
  std::string presetId;
  uint32_t presetVersion = 1;
  std::string sourceHash;  // SHA-256 of the source, 64 hexadecimal characters
  std::wstring name;
  std::wstring category;
  int32_t canvasWidth = 1920;
  int32_t canvasHeight = 1080;
  GraphicFitMode fit = GraphicFitMode::Fit;
  GraphicFitAnchor fitAnchor = GraphicFitAnchor::Center;
  long long defaultDuration = 0;  // ticks: the package's own length
  long long introDuration = 0;
  long long outroDuration = 0;
  std::vector<GraphicFontAsset> fonts;
  std::vector<GraphicSoundCue> sounds;  // in time order
  std::vector<GraphicParameterDefinition> parameters;
  std::vector<GraphicParameterBinding> bindings;
  std::vector<GraphicNode> nodes;  // a parent precedes its children
  std::wstring description;
  zo::Rational frameRate{0, 1};  // 0/1: none
  bool frameQuantize = false;
  zo::Color stageColor{1, 1, 1, 1};
  std::vector<GraphicLabel> labels;  // in time order
  GraphicAuthoring authoring;

  bool operator==(const GraphicDefinition& other) const;
};

// True when both were made from the same preset (id, version and source hash).
bool SameGraphicPreset(const GraphicDefinition& a, const GraphicDefinition& b);

// True when the definition is well formed; otherwise false with the first
// failed check's sentence in `message` (when not null); the definition is
// never changed. Checks ids, timing, fonts, parameters, sound cues, nodes and
// their outline features and transform hierarchy, media slots, frame rate,
// stage colour, labels, authoring state and bindings.
bool ValidateGraphicDefinition(const GraphicDefinition& definition, std::string* message);
// True when a placed graphic fits its definition: the definition reference,
// the sync offset and every parameter override.
bool ValidateGraphicInstance(const GraphicDefinition& definition, const GraphicInstance& instance,
                             std::string* message);

}  // namespace rmt::project
