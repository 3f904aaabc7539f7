// Json::Parse and Json::Write on a ~20 MB project-like document (media list,
// nested timelines of tracks, clips, effects and keyframes: deep objects, many
// doubles and strings), next to nlohmann::json and RapidJSON on the same bytes.
//
// Parse: a DOM parse of the same text (the DOM is destroyed inside the timed
// loop, as it would be in use). Write: each library serialises its own DOM of
// the same document, compact. Every benchmark counts the bytes of the one
// shared input text, so MB/s compares documents per second; the "out_bytes"
// counter shows each writer's own output size (ours writes doubles with 17
// significant digits, the others the shortest round-trip form).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>

#include <nlohmann/json.hpp>
#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include "zo/platform/json.h"

namespace {

using zo::platform::Json;

// Deterministic pseudo-random numbers (splitmix64).
class Random {
 public:
  explicit Random(uint64_t seed) : state_(seed) {}
  uint64_t Next() {
    uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  int Below(int n) { return static_cast<int>(Next() % static_cast<uint64_t>(n)); }
  double Unit() { return static_cast<double>(Next() >> 11) * 0x1.0p-53; }
  // Mostly arbitrary doubles (17 digits when written), some round ones.
  double Value(double scale) {
    if (Below(4) == 0) return static_cast<double>(Below(64)) * 0.25;
    return Unit() * scale;
  }

 private:
  uint64_t state_;
};

std::string Id(const char* prefix, int n) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%s%06d", prefix, n);
  return buffer;
}

const char* const kWords[] = {"Interview", "B-roll",  "Drone",   "Sunset", "Crowd",  "Close-up", "Wide",
                              "Take",      "Ambient", "Voiceover", "Titles", "Café", "Señora", "Müller"};

std::string Words(Random& random, int count) {
  std::string text;
  for (int i = 0; i < count; ++i) {
    if (i) text += ' ';
    text += kWords[random.Below(static_cast<int>(std::size(kWords)))];
  }
  return text;
}

Json Keyframes(Random& random) {
  Json frames(Json::Array{});
  const int count = 2 + random.Below(10);
  double t = 0;
  for (int i = 0; i < count; ++i) {
    t += random.Value(2.0);
    frames.Push(Json::MakeObject()
                    .Set("t", t)
                    .Set("v", random.Value(1.0))
                    .Set("ease", random.Below(3) ? "linear" : "bezier")
                    .Set("handles", Json(Json::Array{random.Value(1.0), random.Value(1.0), random.Value(1.0),
                                                     random.Value(1.0)})));
  }
  return frames;
}

Json Effect(Random& random) {
  static const char* const kKinds[] = {"color.wheels", "blur.gaussian", "transform", "audio.eq", "text.title"};
  Json params = Json::MakeObject();
  const int count = 3 + random.Below(8);
  for (int i = 0; i < count; ++i) params.Set("param" + std::to_string(i), random.Value(10.0));
  Json effect = Json::MakeObject()
                    .Set("kind", kKinds[random.Below(5)])
                    .Set("enabled", random.Below(8) != 0)
                    .Set("params", std::move(params));
  if (random.Below(2)) effect.Set("keyframes", Keyframes(random));
  if (random.Below(6) == 0) effect.Set("text", "Line one\n\"Quoted\"\tand a tab \\ " + Words(random, 4));
  return effect;
}

Json Timeline(Random& random, int& clipNumber, int depth);

Json Clip(Random& random, int& clipNumber, int depth) {
  const int n = clipNumber++;
  Json effects(Json::Array{});
  const int effectCount = random.Below(5);
  for (int i = 0; i < effectCount; ++i) effects.Push(Effect(random));
  Json clip = Json::MakeObject()
                  .Set("id", Id("clip-", n))
                  .Set("mediaId", Id("media-", random.Below(4000)))
                  .Set("name", Words(random, 1 + random.Below(4)))
                  .Set("start", random.Value(3600.0))
                  .Set("in", random.Value(60.0))
                  .Set("out", random.Value(120.0))
                  .Set("speed", random.Below(5) ? 1.0 : random.Value(4.0))
                  .Set("volume", random.Value(2.0))
                  .Set("lane", random.Below(8))
                  .Set("locked", random.Below(10) == 0)
                  .Set("effects", std::move(effects))
                  .Set("transform", Json::MakeObject()
                                        .Set("position", Json(Json::Array{random.Value(1920.0), random.Value(1080.0)}))
                                        .Set("scale", Json(Json::Array{random.Value(2.0), random.Value(2.0)}))
                                        .Set("rotation", random.Value(360.0))
                                        .Set("anchor", Json::MakeObject()
                                                           .Set("x", random.Value(1.0))
                                                           .Set("y", random.Value(1.0))));
  // Compound clips hold a timeline of their own.
  if (depth < 4 && random.Below(40) == 0) clip.Set("compound", Timeline(random, clipNumber, depth + 1));
  return clip;
}

Json Timeline(Random& random, int& clipNumber, int depth) {
  Json tracks(Json::Array{});
  const int trackCount = depth == 0 ? 28 : 1 + random.Below(3);
  for (int t = 0; t < trackCount; ++t) {
    Json clips(Json::Array{});
    const int clipCount = depth == 0 ? 300 : 1 + random.Below(6);
    for (int c = 0; c < clipCount; ++c) clips.Push(Clip(random, clipNumber, depth));
    tracks.Push(Json::MakeObject()
                    .Set("name", "Track " + std::to_string(t + 1))
                    .Set("kind", t % 3 == 0 ? "audio" : "video")
                    .Set("muted", t % 7 == 0)
                    .Set("height", 48 + random.Below(100))
                    .Set("clips", std::move(clips)));
  }
  return Json::MakeObject()
      .Set("frameRate", Json::MakeObject().Set("numerator", 30000).Set("denominator", 1001))
      .Set("tracks", std::move(tracks));
}

Json Media(Random& random, int n) {
  return Json::MakeObject()
      .Set("id", Id("media-", n))
      .Set("path", "/home/editor/Footage/Day " + std::to_string(n % 9 + 1) + "/" + Id("A001_C", n) + ".mov")
      .Set("duration", random.Value(600.0))
      .Set("fps", random.Below(2) ? 29.97002997002997 : 25.0)
      .Set("width", 3840)
      .Set("height", 2160)
      .Set("size", uint64_t{1} << 40 | random.Next() >> 30)
      .Set("tags", Json(Json::Array{Words(random, 1), Words(random, 1)}))
      .Set("note", Words(random, random.Below(12)))
      .Set("waveform", [&] {
        Json peaks(Json::Array{});
        for (int i = 0; i < 16; ++i) peaks.Push(random.Value(1.0));
        return peaks;
      }());
}

Json MakeDocument() {
  Random random(20240611);
  Json media(Json::Array{});
  for (int i = 0; i < 4000; ++i) media.Push(Media(random, i));
  int clipNumber = 0;
  return Json::MakeObject()
      .Set("format", "project")
      .Set("version", 7)
      .Set("settings", Json::MakeObject()
                           .Set("resolution", Json(Json::Array{3840, 2160}))
                           .Set("colorSpace", "Rec. 709")
                           .Set("sampleRate", 48000))
      .Set("media", std::move(media))
      .Set("timeline", Timeline(random, clipNumber, 0));
}

// The one input text, and each library's DOM of it for the write benchmarks.
struct Fixture {
  std::string text;
  Json ours;
  nlohmann::json theirs;
  rapidjson::Document rapid;

  Fixture() {
    text = MakeDocument().Write();
    if (!Json::Parse(text, &ours) || ours.Write() != text) {
      std::fprintf(stderr, "json_bench: the document does not round-trip\n");
      std::abort();
    }
    theirs = nlohmann::json::parse(text);
    rapid.Parse<rapidjson::kParseFullPrecisionFlag>(text.data(), text.size());
    if (rapid.HasParseError()) {
      std::fprintf(stderr, "json_bench: RapidJSON refused the document\n");
      std::abort();
    }
  }
};

const Fixture& TheFixture() {
  static const Fixture* const fixture = new Fixture();
  return *fixture;
}

void Finish(benchmark::State& state, size_t outBytes) {
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * TheFixture().text.size()));
  if (outBytes) state.counters["out_bytes"] = static_cast<double>(outBytes);
}

void BM_Parse_Zo(benchmark::State& state) {
  const std::string& text = TheFixture().text;
  for (auto _ : state) {
    Json value;
    if (!Json::Parse(text, &value)) state.SkipWithError("parse failed");
    benchmark::DoNotOptimize(value);
  }
  Finish(state, 0);
}

void BM_Parse_Nlohmann(benchmark::State& state) {
  const std::string& text = TheFixture().text;
  for (auto _ : state) {
    nlohmann::json value = nlohmann::json::parse(text);
    benchmark::DoNotOptimize(value);
  }
  Finish(state, 0);
}

// RapidJSON's default double reading may be off by an ulp; the full-precision
// flag reads doubles exactly, as ours does.
template <unsigned kFlags>
void BM_Parse_RapidJson(benchmark::State& state) {
  const std::string& text = TheFixture().text;
  for (auto _ : state) {
    rapidjson::Document value;
    value.Parse<kFlags>(text.data(), text.size());
    if (value.HasParseError()) state.SkipWithError("parse failed");
    benchmark::DoNotOptimize(value);
  }
  Finish(state, 0);
}

void BM_Write_Zo(benchmark::State& state) {
  const Json& value = TheFixture().ours;
  size_t size = 0;
  for (auto _ : state) {
    std::string text = value.Write();
    size = text.size();
    benchmark::DoNotOptimize(text);
  }
  Finish(state, size);
}

void BM_Write_Nlohmann(benchmark::State& state) {
  const nlohmann::json& value = TheFixture().theirs;
  size_t size = 0;
  for (auto _ : state) {
    std::string text = value.dump();
    size = text.size();
    benchmark::DoNotOptimize(text);
  }
  Finish(state, size);
}

void BM_Write_RapidJson(benchmark::State& state) {
  const rapidjson::Document& value = TheFixture().rapid;
  size_t size = 0;
  for (auto _ : state) {
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    value.Accept(writer);
    size = buffer.GetSize();
    benchmark::DoNotOptimize(buffer.GetString());
  }
  Finish(state, size);
}

BENCHMARK(BM_Parse_Zo)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Parse_Nlohmann)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Parse_RapidJson<rapidjson::kParseDefaultFlags>)->Name("BM_Parse_RapidJson")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Parse_RapidJson<rapidjson::kParseFullPrecisionFlag>)
    ->Name("BM_Parse_RapidJson_FullPrecision")
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Write_Zo)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Write_Nlohmann)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Write_RapidJson)->Unit(benchmark::kMillisecond);

}  // namespace
