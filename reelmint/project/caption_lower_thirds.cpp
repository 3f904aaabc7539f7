#include "reelmint/project/caption_lower_thirds.h"

#include <utility>

#include "reelmint/project/graphic_scene_nodes.h"

namespace rmt::project {
namespace {

GraphicParameterBinding Bind(std::string parameterId, std::string nodeId, std::string property,
                             double scale = 1, double offset = 0) {
  return GraphicParameterBinding{std::move(parameterId), std::move(nodeId), std::move(property), scale, offset};
}

zo::Color Rgba(double r, double g, double b, double a) {
  return zo::Color{static_cast<float>(r), static_cast<float>(g), static_cast<float>(b), static_cast<float>(a)};
}

// The line's words grow in from `scale` while rising from `offsetY`.
TitleUnitGroup LineReveal(double begin, double end, double overlap, double offsetY, double scale) {
  TitleUnitSegment segment = EntranceSegment(begin, end, TitleUnitEase::OutBack, overlap);
  segment.motion.offsetY = offsetY;
  segment.motion.scaleX = scale;
  segment.motion.scaleY = scale;
  segment.motion.opacity = 0;
  segment.motion.colorMix = 0;
  return WordRevealGroup(std::move(segment));
}

// The emphasised word pops from slightly below full size.
TitleUnitGroup LinePop(std::wstring match, zo::Color color, double begin, double end, double scale) {
  TitleUnitSegment segment = EntranceSegment(begin, end, TitleUnitEase::OutBack, 0);
  segment.motion.scaleX = scale;
  segment.motion.scaleY = scale;
  segment.motion.opacity = 1;
  return EmphasisGroup(std::move(match), color, std::move(segment));
}

}  // namespace

GraphicDefinition CaptionPop(PresetFontLookup fonts) {
  GraphicDefinition definition =
      InlinePreset("caption-pop", 4, "5c1f0a93e2d74b86a0f3c95e7d21b648f0ae39c6d58b7e12a4c0963fd7e58b21",
                   L"Caption Pop", L"Lower Thirds", 0.78);
  AppendPresetFont(definition, "fredoka", fonts);

  GraphicNode plate = scene::Rectangle("plate", L"Plate", 960, 862, 1280, 150,
                                       scene::SolidPaint(PresetColor(0.02, 0.03, 0.05, 0.76)), 16);
  plate.opacity = EaseOutPair(0, 100, 0, 0.18);
  plate.transform.scaleY = EaseOutPair(70, 100, 0, 0.26);

  GraphicNode line = scene::Text("line", L"Line", "fredoka", L"this one is fire", 960, 862, 64, 1180,
                                 PresetColor(0.957, 0.949, 0.929, 1));
  line.text.boxHeight = zo::Curve{104.0, {}};
  line.filters.push_back(PresetDropShadow(Rgba(0, 0, 0, 1), 62, 20, 5));
  TitleUnitProgram program;
  program.groups.push_back(LineReveal(0.06, 0.62, 0.62, 0.08, 0.55));
  program.groups.push_back(LinePop(L"fire", Rgba(1, 214.0 / 255, 26.0 / 255, 1), 0.36, 0.78, 0.9));
  line.text.program = TitleUnitProgramBox(std::move(program));

  definition.nodes.push_back(std::move(plate));
  definition.nodes.push_back(std::move(line));

  definition.parameters.push_back(TextParameter("line", L"Line", L"Copy", L"this one is fire"));
  definition.parameters.push_back(TextParameter("accent-word", L"Accent Word", L"Copy", L"fire"));
  definition.parameters.push_back(ColorParameter("accent", L"Accent", L"Style", PresetColor(1, 0.84, 0.1, 1), true));
  definition.parameters.push_back(NumberParameter("size", L"Size", L"Typography", 64, 40, 88, true));
  definition.parameters.push_back(ToggleParameter("plate-on", L"Show Plate", L"Layout", true));

  definition.bindings = {
      Bind("line", "line", "text"),
      Bind("accent-word", "line", "text.emphasis"),
      Bind("accent", "line", "text.emphasis-color"),
      Bind("size", "line", "text.size"),
      Bind("plate-on", "plate", "visible"),
      // The plate keeps its 1280 × 150 at the default size and follows the text.
      Bind("size", "plate", "shape.width", 18.4375, 100),
      Bind("size", "plate", "shape.height", 1.625, 46),
  };
  return definition;
}

GraphicDefinition CaptionHook(PresetFontLookup fonts) {
  GraphicDefinition definition =
      InlinePreset("caption-hook", 3, "a83d6e0f1b2c4975e6d08f3a1c5b7e29d4f60a8b3c9e1d72f5a04b6c8e2d9173",
                   L"Caption Hook", L"Lower Thirds", 0.82);
  AppendPresetFont(definition, "pacifico", fonts);

  GraphicNode plate = scene::Rectangle("plate", L"Plate", 960, 858, 1180, 210,
                                       scene::SolidPaint(PresetColor(0.03, 0.04, 0.06, 0.8)), 22);
  plate.opacity = EaseOutPair(0, 100, 0, 0.2);
  plate.transform.scaleY = EaseOutPair(72, 100, 0, 0.28);

  GraphicNode kicker = scene::Text("kicker", L"Kicker", "pacifico", L"watch", 960, 798, 34, 980,
                                   PresetColor(0.99, 0.43, 0.62, 1));
  kicker.opacity = EaseOutPair(0, 100, 0.06, 0.26);

  GraphicNode line = scene::Text("line", L"Line", "pacifico", L"wait for it", 960, 893, 72, 1020,
                                 PresetColor(0.957, 0.949, 0.929, 1));
  line.text.boxHeight = zo::Curve{112.0, {}};
  line.filters.push_back(PresetDropShadow(Rgba(0, 0, 0, 1), 60, 20, 5));
  TitleUnitProgram program;
  program.groups.push_back(LineReveal(0.1, 0.66, 0.58, 0.1, 0.48));
  program.groups.push_back(LinePop(L"it", Rgba(252.0 / 255, 109.0 / 255, 158.0 / 255, 1), 0.38, 0.82, 0.88));
  line.text.program = TitleUnitProgramBox(std::move(program));

  definition.nodes.push_back(std::move(plate));
  definition.nodes.push_back(std::move(kicker));
  definition.nodes.push_back(std::move(line));

  definition.parameters.push_back(TextParameter("line", L"Line", L"Copy", L"wait for it"));
  definition.parameters.push_back(TextParameter("kicker", L"Kicker", L"Copy", L"watch"));
  definition.parameters.push_back(TextParameter("accent-word", L"Accent Word", L"Copy", L"it"));
  definition.parameters.push_back(
      ColorParameter("accent", L"Accent", L"Style", PresetColor(0.99, 0.43, 0.62, 1), true));
  definition.parameters.push_back(NumberParameter("size", L"Size", L"Typography", 72, 44, 80, true));
  definition.parameters.push_back(ToggleParameter("plate-on", L"Show Plate", L"Layout", true));

  definition.bindings = {
      Bind("line", "line", "text"),
      Bind("kicker", "kicker", "text"),
      Bind("accent-word", "line", "text.emphasis"),
      Bind("accent", "kicker", "fill.color"),
      Bind("accent", "line", "text.emphasis-color"),
      Bind("size", "line", "text.size"),
      Bind("plate-on", "plate", "visible"),
  };
  return definition;
}

}  // namespace rmt::project
