// How the effect model's by-name access costs against the work around it.
//
// Rebuild: 50,000 stored effects rebuilt the way the project reader does
// (MakeEffect of the stored type, then Effect::Find of each stored parameter
// and an overwrite of its value), next to a Json::Parse of the same effects
// as JSON text, which the reader must do first anyway.
// Evaluate: every parameter of 1,000 clips x 4 effects evaluated by name at
// one tick (Effect::Evaluate), next to reading the same doubles from a flat
// array. The ratio tells whether a name-to-index cache would pay.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "reelmint/project/effect_catalog.h"
#include "reelmint/project/effect_factory.h"
#include "zo/core/text.h"
#include "zo/platform/json.h"

namespace {

using rmt::project::Effect;
using rmt::project::EffectParam;
using rmt::project::EffectType;

// The types that have full tables: Transform, the basic image effects and the
// post effects.
std::vector<EffectType> TableTypes() {
  std::vector<EffectType> types;
  for (int32_t t = 0; t <= 7; ++t) types.push_back(EffectType{t});
  for (int32_t t = 93; t <= 122; ++t) types.push_back(EffectType{t});
  return types;
}

struct StoredEffect {
  EffectType type;
  std::vector<std::pair<std::wstring, double>> params;
};

std::vector<StoredEffect> StoredEffects(size_t count) {
  const std::vector<EffectType> types = TableTypes();
  std::vector<StoredEffect> stored;
  stored.reserve(count);
  for (size_t i = 0; i < count; ++i) {
    const Effect fresh = rmt::project::MakeEffect(types[i % types.size()], i + 1);
    StoredEffect s{fresh.type, {}};
    for (const EffectParam& p : fresh.params) s.params.emplace_back(p.name, p.defaultValue + 0.5);
    stored.push_back(std::move(s));
  }
  return stored;
}

std::string StoredJson(const std::vector<StoredEffect>& stored) {
  std::string text = "{\"effects\":[";
  for (size_t i = 0; i < stored.size(); ++i) {
    if (i > 0) text += ',';
    text += "{\"id\":" + std::to_string(i + 1) + ",\"type\":\"" +
            rmt::project::EffectTypeKey(stored[i].type) +
            "\",\"enabled\":true,\"maskId\":0,\"maskInverted\":false,\"params\":[";
    for (size_t k = 0; k < stored[i].params.size(); ++k) {
      if (k > 0) text += ',';
      text += "{\"name\":\"" + zo::ToUtf8(stored[i].params[k].first) +
              "\",\"value\":" + std::to_string(stored[i].params[k].second) + "}";
    }
    text += "]}";
  }
  text += "]}";
  return text;
}

constexpr size_t kStoredEffects = 50000;

void BM_RebuildStoredEffects(benchmark::State& state) {
  const std::vector<StoredEffect> stored = StoredEffects(kStoredEffects);
  for (auto _ : state) {
    std::vector<Effect> effects;
    effects.reserve(stored.size());
    for (size_t i = 0; i < stored.size(); ++i) {
      Effect effect = rmt::project::MakeEffect(stored[i].type, i + 1);
      for (const auto& [name, value] : stored[i].params) {
        if (EffectParam* param = effect.Find(name)) param->value.constant = value;
      }
      effects.push_back(std::move(effect));
    }
    benchmark::DoNotOptimize(effects.data());
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(stored.size()));
}
BENCHMARK(BM_RebuildStoredEffects)->Unit(benchmark::kMillisecond);

void BM_ParseStoredEffectsJson(benchmark::State& state) {
  const std::string text = StoredJson(StoredEffects(kStoredEffects));
  for (auto _ : state) {
    zo::platform::Json json;
    const bool ok = zo::platform::Json::Parse(text, &json);
    benchmark::DoNotOptimize(ok);
    benchmark::DoNotOptimize(json);
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(kStoredEffects));
  state.counters["bytes"] = static_cast<double>(text.size());
}
BENCHMARK(BM_ParseStoredEffectsJson)->Unit(benchmark::kMillisecond);

std::vector<Effect> FrameEffects() {
  const std::vector<EffectType> types = TableTypes();
  std::vector<Effect> effects;
  for (size_t clip = 0; clip < 1000; ++clip) {
    for (size_t k = 0; k < 4; ++k) {
      effects.push_back(rmt::project::MakeEffect(types[(clip * 4 + k) % types.size()], clip * 4 + k + 1));
    }
  }
  return effects;
}

void BM_EvaluateByName(benchmark::State& state) {
  const std::vector<Effect> effects = FrameEffects();
  // The names a renderer asks for, kept apart from the effects it asks.
  std::vector<std::vector<std::wstring>> names;
  size_t values = 0;
  for (const Effect& e : effects) {
    names.emplace_back();
    for (const EffectParam& p : e.params) names.back().push_back(p.name);
    values += e.params.size();
  }
  for (auto _ : state) {
    double sum = 0;
    for (size_t i = 0; i < effects.size(); ++i) {
      for (const std::wstring& name : names[i]) sum += effects[i].Evaluate(name, 1000);
    }
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(values));
}
BENCHMARK(BM_EvaluateByName)->Unit(benchmark::kMicrosecond);

void BM_ReadValuesFromArray(benchmark::State& state) {
  std::vector<double> flat;
  for (const Effect& e : FrameEffects()) {
    for (const EffectParam& p : e.params) flat.push_back(p.value.constant);
  }
  for (auto _ : state) {
    double sum = 0;
    for (const double v : flat) sum += v;
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(flat.size()));
}
BENCHMARK(BM_ReadValuesFromArray)->Unit(benchmark::kMicrosecond);

}  // namespace
