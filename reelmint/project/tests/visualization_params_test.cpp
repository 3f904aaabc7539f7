#include "reelmint/project/visualization_params.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "reelmint/project/effect_factory.h"

namespace rmt::project {
namespace {

const EffectParam& Named(const std::vector<EffectParam>& params, const wchar_t* name) {
  for (const EffectParam& p : params) {
    if (p.name == name) return p;
  }
  ADD_FAILURE() << "missing parameter";
  static const EffectParam kNone;
  return kNone;
}

// Whether the parameter shows for `style` by the mask rule: bit s up to 58,
// bit 63 for 59 to 70.
bool Shown(const EffectParam& p, int style) {
  if (p.modeMask == 0) return true;
  return ((p.modeMask >> (style <= 58 ? style : 63)) & 1) != 0;
}

TEST(VisualizationParamsTest, ListShapeAndFlags) {
  const std::vector<EffectParam> params = VisualizationParams();
  ASSERT_EQ(params.size(), 47u);
  EXPECT_EQ(params.front().name, L"Style");
  EXPECT_EQ(params.back().name, L"Offset");
  std::set<std::wstring> names;
  std::set<std::wstring> logarithmic;
  std::set<std::wstring> toggles;
  std::set<std::wstring> negative;
  for (const EffectParam& p : params) {
    SCOPED_TRACE(std::string(p.name.begin(), p.name.end()));
    EXPECT_TRUE(names.insert(p.name).second);
    EXPECT_EQ(p.value.constant, p.defaultValue);
    EXPECT_TRUE(p.value.keys.empty());
    EXPECT_LE(p.minimum, p.defaultValue);
    EXPECT_LE(p.defaultValue, p.maximum);
    EXPECT_EQ(p.modeMask & (uint64_t{0xF} << 59), 0u);  // bits 59 to 62 are never used
    EXPECT_EQ(p.modeSelector, p.name == L"Style");
    if (p.logarithmic) logarithmic.insert(p.name);
    if (p.toggle) toggles.insert(p.name);
    if (p.minimum < 0) negative.insert(p.name);
    if (p.kind == EffectParamKind::Choice) {
      EXPECT_EQ(p.maximum, static_cast<double>(p.choices.size()) - 1);
    }
  }
  EXPECT_EQ(logarithmic, (std::set<std::wstring>{L"Low Frequency", L"High Frequency"}));
  EXPECT_EQ(toggles, (std::set<std::wstring>{L"Round Caps", L"Peak Hold", L"Rings", L"Symmetric"}));
  EXPECT_EQ(negative, (std::set<std::wstring>{L"Offset"}));

  const EffectParam& style = params.front();
  ASSERT_EQ(style.choices.size(), 71u);
  EXPECT_EQ(style.choices.front(), L"Bars");
  EXPECT_EQ(style.choices.back(), L"Lunar Ink");
  EXPECT_EQ(style.maximum, 70);
  EXPECT_EQ(Named(params, L"Beat Falloff").defaultValue, 1000.0 / 7.0);
  EXPECT_EQ(Named(params, L"Beat Response").defaultValue, 1);
  EXPECT_EQ(Named(params, L"Window").unitLabel, L"s");
  EXPECT_EQ(Named(params, L"Color").kind, EffectParamKind::Gradient);
  // MakeEffect gives a new music visualisation exactly this list.
  EXPECT_EQ(MakeEffect(EffectType{40}, 9).params, params);
}

TEST(VisualizationParamsTest, StyleMasks) {
  const std::vector<EffectParam> params = VisualizationParams();
  const std::set<std::wstring> edgeShown = {
      L"Time Smoothing", L"Smoothing", L"Bands", L"Low Frequency", L"High Frequency", L"Channels", L"Fill",
      L"Shape", L"Edge", L"Align", L"Length", L"Fade", L"Height", L"Blur", L"Baseline", L"Ambient", L"Sway",
      L"Symmetric", L"Color Along", L"Glow"};
  const std::set<std::wstring> edgeHidden = {L"Mirror", L"Round Caps", L"Peak Hold", L"Peak Fall", L"Inner Radius",
                                             L"Window", L"Playhead", L"Depth", L"Perspective", L"Size", L"Rings"};
  for (const EffectParam& p : params) {
    if (p.modeMask == 0) continue;
    SCOPED_TRACE(std::string(p.name.begin(), p.name.end()));
    EXPECT_EQ(Shown(p, 32), edgeShown.count(p.name) == 1);
    EXPECT_EQ(Shown(p, 32), edgeHidden.count(p.name) == 0);
  }
  for (int style = 59; style <= 70; ++style) {
    for (const wchar_t* name : {L"Smoothing", L"Bands", L"Low Frequency", L"High Frequency"}) {
      EXPECT_TRUE(Shown(Named(params, name), style)) << style;
    }
    EXPECT_FALSE(Shown(Named(params, L"Color Along"), style));
    EXPECT_FALSE(Shown(Named(params, L"Glow"), style));
  }
  // Spectrum: 0, 1, 3, 5, 6, 7, 32, 41, 43 to 58 and the shared bit.
  const EffectParam& bands = Named(params, L"Bands");
  for (int style : {2, 4, 8, 31, 33, 40, 42}) EXPECT_FALSE(Shown(bands, style)) << style;
  for (int style : {0, 1, 3, 5, 6, 7, 32, 41, 43, 58}) EXPECT_TRUE(Shown(bands, style)) << style;
  EXPECT_TRUE(Shown(Named(params, L"Glow"), 0));
  EXPECT_FALSE(Shown(Named(params, L"Glow"), 33));
  EXPECT_EQ(Named(params, L"Depth").modeMask, (uint64_t{1} << 5) | (uint64_t{1} << 6));
}

TEST(VisualizationParamsTest, GradientsAndFreshLists) {
  std::vector<EffectParam> a = VisualizationParams();
  const std::vector<EffectParam> b = VisualizationParams();
  EXPECT_EQ(a, b);
  a[1].value.constant = 5;
  for (EffectParam& p : a) {
    if (p.name == L"Color") p.gradient.colorStops[0].red.constant = 0;
  }
  EXPECT_NE(a, b);
  EXPECT_EQ(b[1].value.constant, 100);

  const Gradient& base = Named(b, L"Color").gradient;
  ASSERT_EQ(base.colorStops.size(), 4u);
  ASSERT_EQ(base.opacityStops.size(), 2u);
  EXPECT_EQ(base.colorStops[1].offset.constant, 45);
  EXPECT_EQ(base.colorStops[2].green.constant, 0.84);
  EXPECT_EQ(base.space, zo::color::GradientSpace::Oklab);

  const Gradient edge = EdgeVisualizationGradient();
  ASSERT_EQ(edge.colorStops.size(), 4u);
  for (size_t k = 0; k < 4; ++k) {
    EXPECT_EQ(edge.colorStops[k].id, base.colorStops[k].id);
    EXPECT_EQ(edge.colorStops[k].offset, base.colorStops[k].offset);
    EXPECT_EQ(edge.colorStops[k].midpoint, base.colorStops[k].midpoint);
  }
  EXPECT_EQ(edge.colorStops[0].red.constant, 0.98);
  EXPECT_EQ(edge.colorStops[3].blue.constant, 0.98);
  EXPECT_EQ(edge.opacityStops[0].id, 5u);
  EXPECT_EQ(edge.opacityStops[1].id, 6u);
  EXPECT_EQ(edge.opacityStops[0].alpha.constant, 100);
  EXPECT_EQ(edge.opacityStops[1].alpha.constant, 35);
}

}  // namespace
}  // namespace rmt::project
