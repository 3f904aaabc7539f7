#include "reelmint/project/effect_json.h"

#include <gtest/gtest.h>

#include <string>

#include "reelmint/project/effect_factory.h"
#include "reelmint/project/gradient_json.h"
#include "reelmint/project/tests/json_test_values.h"
#include "zo/audio/denoise_profile.h"

namespace rmt::project {
namespace {

using testing::Parse;
using testing::ThroughText;
using testing::ValueSource;
using zo::platform::Json;

constexpr EffectType kGaussianBlur{1};

Gradient RandomGradient(ValueSource& s) {
  Gradient g;
  g.shape = static_cast<zo::color::GradientShape>(s.Int(0, 4));
  g.repeat = static_cast<zo::color::GradientRepeat>(s.Int(0, 2));
  g.space = static_cast<zo::color::GradientSpace>(s.Int(0, 2));
  g.reverse = s.Flag();
  g.dither = s.Flag();
  g.angle = s.Curve();
  g.aspect = s.Curve();
  for (int i = s.Int(0, 3); i > 0; --i) {
    GradientColorStop stop;
    stop.id = static_cast<uint64_t>(i);
    stop.offset = s.Curve();
    stop.green = s.Curve();
    stop.interpolation = static_cast<zo::color::GradientStopInterpolation>(s.Int(0, 2));
    g.colorStops.push_back(stop);
  }
  for (int i = s.Int(0, 2); i > 0; --i) {
    GradientOpacityStop stop;
    stop.id = static_cast<uint64_t>(i * 7);
    stop.alpha = s.Curve();
    g.opacityStops.push_back(stop);
  }
  return g;
}

std::vector<EffectParam> RandomParams(ValueSource& s) {
  std::vector<EffectParam> params;
  for (int kind = 0; kind <= 5; ++kind) {
    EffectParam p;
    p.name = L"P" + std::to_wstring(kind);
    p.kind = static_cast<EffectParamKind>(kind);
    p.value = s.Curve();
    switch (p.kind) {
      case EffectParamKind::Gradient:
        p.gradient = RandomGradient(s);
        break;
      case EffectParamKind::Reference:
        p.reference = static_cast<uint64_t>(s.Int(0, 1000));
        p.referenceScope = static_cast<uint64_t>(s.Int(0, 1000));
        p.text = s.Text();
        break;
      case EffectParamKind::Text:
        p.text = s.Text();
        break;
      case EffectParamKind::Animation:
        if (s.Flag()) {
          TitleAnimation animation;
          animation.enabled = true;
          animation.preset = TitleAnimationPreset::Bounce;
          animation.begin = s.Int(0, 100);
          animation.end = animation.begin + 50;
          animation.entranceDuration = 50;
          p.animation = EffectAnimationValue(animation);
        }
        break;
      default:
        break;
    }
    params.push_back(p);
  }
  return params;
}

TEST(EffectJsonTest, GeneratedParamsRoundTripEveryKind) {
  ValueSource source(5);
  for (int i = 0; i < 100; ++i) {
    const std::vector<EffectParam> params = RandomParams(source);
    std::vector<EffectParam> back = params;
    for (EffectParam& p : back) {
      p.value = zo::Curve();
      p.gradient = Gradient();
      p.text.clear();
      p.reference = p.referenceScope = 0;
      p.animation.Reset();
    }
    std::string error;
    ASSERT_TRUE(ReadGeneratedParams(ThroughText(GeneratedParamsJson(params)), &back, &error)) << error;
    EXPECT_EQ(back, params) << i;
  }
}

TEST(EffectJsonTest, SeededEffectRoundTripsKeepUnmatchedParams) {
  ValueSource source(11);
  for (int i = 0; i < 100; ++i) {
    Effect effect = MakeEffect(EffectType{source.Int(0, 176)}, static_cast<uint64_t>(source.Int(1, 1 << 30)));
    effect.enabled = source.Flag();
    if (source.Flag()) {
      effect.maskId = static_cast<uint64_t>(source.Int(1, 100));
      effect.maskInverted = source.Flag();
    }
    for (EffectParam& p : effect.params) p.value = source.Curve();
    if (source.Flag()) {
      EffectParam unknown;
      unknown.name = L"From a newer table";
      unknown.value = source.Curve();
      effect.unmatchedParams.push_back(unknown);
    }
    Effect back;
    std::string error;
    ASSERT_TRUE(ReadEffect(ThroughText(EffectJson(effect)), &back, &error)) << error;
    EXPECT_EQ(back, effect) << i;
  }
}

TEST(EffectJsonTest, ParamsLaidOntoCatalogueDefaults) {
  Effect effect;
  ASSERT_TRUE(ReadEffect(Parse(R"({"id": 4, "type": "gaussianBlur", "params": []})"), &effect, nullptr));
  EXPECT_EQ(effect, MakeEffect(kGaussianBlur, 4));
  ASSERT_TRUE(ReadEffect(Parse(R"({"id": 4, "type": "gaussianBlur", "params": [
      {"name": "Blurriness", "value": {"constant": 12}},
      {"name": "Quality", "value": {"constant": 3}}]})"),
                         &effect, nullptr));
  EXPECT_EQ(effect.Find(L"Radius")->value.constant, 12);
  ASSERT_EQ(effect.unmatchedParams.size(), 1u);
  EXPECT_EQ(effect.unmatchedParams[0].name, L"Quality");
  // The unmatched value survives the next save.
  const Json saved = EffectJson(effect);
  EXPECT_EQ(saved["params"][effect.params.size()]["name"].AsString(""), "Quality");
  EXPECT_FALSE(EffectJson(MakeEffect(kGaussianBlur, 4)).Has("maskId"));
  EXPECT_FALSE(EffectJson(MakeEffect(kGaussianBlur, 4)).Has("maskInverted"));
}

TEST(EffectJsonTest, TypeTokens) {
  EffectType type{};
  ASSERT_TRUE(ReadEffectType("filmEmulation", &type));
  EXPECT_EQ(static_cast<int>(type), 172);
  struct Case {
    const char* token;
    int type;
  } retired[] = {{"toonImpact", 19}, {"boilingOutline", 19}, {"pixelCombustion", 19}, {"inkPanic", 20},
                 {"rubberReality", 21}, {"arcadeDamage", 22}, {"googlyEverything", 30}, {"beatBeast", 28}};
  for (const Case& c : retired) {
    ASSERT_TRUE(ReadEffectType(c.token, &type)) << c.token;
    EXPECT_EQ(static_cast<int>(type), c.type) << c.token;
  }
  EXPECT_FALSE(ReadEffectType("GaussianBlur", &type));
  EXPECT_FALSE(ReadEffectType("gaussianBlur", nullptr));
  EXPECT_TRUE(ReadBackdropType("backdrop_drift", &type));
  EXPECT_EQ(static_cast<int>(type), 46);
  EXPECT_FALSE(ReadBackdropType("gaussianBlur", &type));
  EXPECT_EQ(static_cast<int>(type), 46);
  EXPECT_STREQ(EffectTypeName(EffectType{500}), "transform");
}

TEST(EffectJsonTest, GeneratedParamsMatchExactNamesOnly) {
  std::vector<EffectParam> params(1);
  params[0].name = L"Blurriness";
  ASSERT_TRUE(ReadGeneratedParams(Parse(R"([{"name": "Radius", "value": {"constant": 5}}])"), &params, nullptr));
  EXPECT_EQ(params[0].value.constant, 0);
  std::string error;
  EXPECT_FALSE(ReadGeneratedParams(Parse(R"({"name": "Blurriness"})"), &params, &error));
  EXPECT_EQ(error, "Generated visual parameters must be an array.");
  EXPECT_FALSE(ReadGeneratedParams(Parse(R"([{"name": "Blurriness"}])"), &params, &error));
  EXPECT_EQ(error, "Expected a curve object.");
}

TEST(EffectJsonTest, RefusalsKeepTheEffect) {
  const std::string longText(4097, 'x');
  struct Case {
    std::string text;
    const char* sentence;
  } cases[] = {
      {"[]", "Expected an effect object."},
      {R"({"id": -3, "type": "gaussianBlur"})", "An effect has a negative id, which is not an id."},
      {R"({"id": 0, "type": "gaussianBlur"})", "An effect has an invalid id or type."},
      {R"({"id": 2, "type": "Gaussian Blur"})", "An effect has an invalid id or type."},
      {R"({"id": 2, "type": "gaussianBlur", "params": {}})", "Effect parameters must be an array."},
      {R"({"id": 2, "type": "gaussianBlur", "params": [{"name": "Radius"}]})", "Expected a curve object."},
      {R"({"id": 2, "type": "gaussianBlur", "params": [{"name": "Radius", "value": {"keys": [{"interpolation": "cubic"}]}}]})",
       "A curve key has an unknown interpolation."},
  };
  for (const Case& c : cases) {
    Effect effect = MakeEffect(kGaussianBlur, 77);
    std::string error;
    EXPECT_FALSE(ReadEffect(Parse(c.text), &effect, &error)) << c.text;
    EXPECT_EQ(error, c.sentence) << c.text;
    EXPECT_EQ(effect.id, 77u);
  }
  EffectParam text;
  text.kind = EffectParamKind::Text;
  std::string error;
  EXPECT_FALSE(ReadTypedEffectParameter(Json::MakeObject().Set("text", longText), text, &error));
  EXPECT_EQ(error, "Effect text must be a string of at most 4096 bytes.");
  EXPECT_FALSE(ReadTypedEffectParameter(Json::MakeObject().Set("text", 5), text, nullptr));
  EXPECT_TRUE(ReadTypedEffectParameter(Json::MakeObject().Set("text", std::string(4096, 'y')), text, nullptr));
  EffectParam reference;
  reference.kind = EffectParamKind::Reference;
  EXPECT_FALSE(ReadTypedEffectParameter(Json::MakeObject().Set("reference", -1), reference, &error));
  EXPECT_EQ(error, "An effect reference has a negative id, which is not an id.");
  EffectParam animation;
  animation.kind = EffectParamKind::Animation;
  EXPECT_FALSE(ReadTypedEffectParameter(Json::MakeObject().Set("animation", 3), animation, &error));
  EXPECT_EQ(error, "Expected a title animation object.");
}

TEST(EffectJsonTest, DenoiseProfilesTravelWithDenoiseEffectsOnly) {
  auto profile = std::make_shared<zo::dsp::DenoiseProfile>();
  profile->sampleRate = 44100;
  for (int i = 0; i < zo::dsp::kDenoiseProfileBins; ++i) profile->magnitudes[i] = 0.25f * static_cast<float>(i);
  Effect denoise = MakeEffect(EffectType{71}, 9);
  denoise.denoiseProfile = profile;
  Effect read;
  ASSERT_TRUE(ReadEffect(ThroughText(EffectJson(denoise)), &read, nullptr));
  ASSERT_NE(read.denoiseProfile, nullptr);
  EXPECT_EQ(*read.denoiseProfile, *profile);

  // On any other type the key is ignored.
  Json blur = EffectJson(MakeEffect(kGaussianBlur, 3));
  blur.Set("denoiseProfile", DenoiseProfileJson(*profile));
  ASSERT_TRUE(ReadEffect(blur, &read, nullptr));
  EXPECT_EQ(read.denoiseProfile, nullptr);

  struct Case {
    int64_t rate;
    int count;
    double bad;
    const char* sentence;
  } cases[] = {
      {7999, 257, 0, "A denoise profile's sample rate must lie between 8000 and 384000 Hz."},
      {48000, 256, 0, "A denoise profile must hold exactly 257 magnitudes."},
      {48000, 257, -1, "A denoise profile magnitude must be a number from 0 to 1,000,000."},
      {48000, 257, 1e7, "A denoise profile magnitude must be a number from 0 to 1,000,000."},
  };
  for (const Case& c : cases) {
    Json::Array magnitudes(static_cast<size_t>(c.count), Json(0.5));
    if (c.bad != 0) magnitudes[100] = Json(c.bad);
    Json json = EffectJson(MakeEffect(EffectType{71}, 4));
    json.Set("denoiseProfile", Json::MakeObject().Set("sampleRate", c.rate).Set("magnitude", Json(std::move(magnitudes))));
    std::string error;
    EXPECT_FALSE(ReadEffect(json, &read, &error)) << c.sentence;
    EXPECT_EQ(error, c.sentence);
  }
}

TEST(GradientJsonTest, RoundTripAndRefusals) {
  ValueSource source(3);
  for (int i = 0; i < 50; ++i) {
    const Gradient g = RandomGradient(source);
    Gradient back;
    ASSERT_TRUE(ReadGradient(ThroughText(GradientJson(g)), &back, nullptr));
    EXPECT_EQ(back, g);
  }
  const std::string geometry = R"("angle": {}, "centerX": {}, "centerY": {}, "scale": {}, "aspect": {})";
  auto stops = [&](const std::string& colors, const std::string& opacities) {
    return "{" + geometry + R"(, "colorStops": [)" + colors + R"(], "opacityStops": [)" + opacities + "]}";
  };
  const std::string color = R"({"offset": {}, "red": {}, "green": {}, "blue": {}, "midpoint": {}, "id": )";
  const std::string opacity = R"({"offset": {}, "alpha": {}, "midpoint": {}, "id": )";
  std::string colors16;
  std::string opacities17;
  for (int i = 1; i <= 17; ++i) {
    if (i <= 16) colors16 += (i > 1 ? "," : "") + color + std::to_string(i) + "}";
    opacities17 += (i > 1 ? "," : "") + opacity + std::to_string(100 + i) + "}";
  }
  struct Case {
    std::string text;
    const char* sentence;
  } cases[] = {
      {"1", "Expected a gradient object."},
      {R"({"angle": {}})", "A gradient has an invalid geometry curve."},
      {R"({"centerX": {}, "centerY": {}, "scale": {}, "aspect": {}, "colorStops": [], "opacityStops": []})",
       "A gradient has an invalid geometry curve."},
      {"{" + geometry + R"(, "colorStops": [], "opacityStops": {}})", "Gradient stops must be arrays."},
      // Both lists are required, and checked before any stop is looked at.
      {"{" + geometry + R"(, "colorStops": [7]})", "Gradient stops must be arrays."},
      {"{" + geometry + R"(, "colorStops": null, "opacityStops": []})", "Gradient stops must be arrays."},
      {stops("{}", ""), "A gradient color stop is invalid."},
      {stops(color + "0}", ""), "A gradient color stop is invalid."},
      {stops(color + "9223372036854775808}", ""), "A gradient color stop is invalid."},
      {stops("", "1"), "A gradient opacity stop is invalid."},
      {stops("", R"({"offset": {}, "alpha": {}, "midpoint": {}})"), "A gradient opacity stop is invalid."},
      {stops("", opacity + "3}," + opacity + "3}"), "A gradient repeats a stop id."},
      {stops(color + "7}", opacity + "7}"), "A gradient repeats a stop id."},
      {stops(colors16 + "," + color + "17}", ""), "A gradient carries too many stops."},
      {stops("", opacities17), "A gradient carries too many stops."},
      // The repeat check comes before the count check.
      {stops(colors16, opacities17 + "," + opacity + "1}"), "A gradient repeats a stop id."},
  };
  for (const Case& c : cases) {
    Gradient g;
    g.reverse = true;
    std::string error;
    EXPECT_FALSE(ReadGradient(Parse(c.text), &g, &error)) << c.text;
    EXPECT_EQ(error, c.sentence) << c.text;
    EXPECT_TRUE(g.reverse);
  }
  Gradient g;
  EXPECT_TRUE(ReadGradient(Parse(stops(colors16, opacities17.substr(0, opacities17.rfind(",{")))), &g, nullptr));
  EXPECT_EQ(g.colorStops.size(), 16u);
  EXPECT_EQ(g.opacityStops.size(), 16u);
  EXPECT_FALSE(ReadGradient(Parse(stops("", "")), nullptr, nullptr));
}

}  // namespace
}  // namespace rmt::project
