// Saving and loading a project document of about 100 MB, against RapidJSON
// parsing the same file.

#include <benchmark/benchmark.h>
#include <rapidjson/document.h>

#include <fstream>
#include <sstream>

#include "bench/scratch_folder.h"
#include "reelmint/project/project.h"
#include "reelmint/project/project_file.h"

namespace {

using rmt::project::Project;

// Caption styles carry a whole title look each, which makes them the
// bulkiest top-level records a project can hold without media codecs.
Project BigProject() {
  Project project;
  for (int i = 0; i < 70000; ++i) {
    rmt::project::CaptionStyle style;
    style.name = L"Caption style " + std::to_wstring(i);
    style.look.text = std::wstring(400, L'a' + static_cast<wchar_t>(i % 26));
    style.highlight.enabled = (i % 2) == 0;
    project.AddCaptionStyle(std::move(style));
  }
  return project;
}

struct Fixture {
  bench::ScratchFolder folder;
  std::filesystem::path file = folder.path() / "big.reelmint";
  Project project = BigProject();
  size_t bytes = 0;
  Fixture() {
    std::string error;
    rmt::project::SaveProject(project, file, &error, nullptr);
    bytes = std::filesystem::file_size(file);
  }
};

Fixture& Shared() {
  static Fixture fixture;
  return fixture;
}

void BM_SaveProject(benchmark::State& state) {
  Fixture& f = Shared();
  for (auto _ : state) {
    std::string error;
    if (!rmt::project::SaveProject(f.project, f.file, &error, nullptr)) state.SkipWithError(error.c_str());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * f.bytes));
}

void BM_LoadProject(benchmark::State& state) {
  Fixture& f = Shared();
  for (auto _ : state) {
    Project loaded;
    std::string error;
    if (!rmt::project::LoadProject(f.file, &loaded, nullptr, &error)) state.SkipWithError(error.c_str());
    benchmark::DoNotOptimize(loaded);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * f.bytes));
}

// RapidJSON reading the same file into a DOM: the bytes read, then parsed.
void BM_RapidJsonParse(benchmark::State& state) {
  Fixture& f = Shared();
  for (auto _ : state) {
    std::string bytes;
    rmt::project::ReadProjectFileBytes(f.file, &bytes);
    rapidjson::Document document;
    document.Parse(bytes.data(), bytes.size());
    if (document.HasParseError()) state.SkipWithError("rapidjson parse error");
    benchmark::DoNotOptimize(document);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * f.bytes));
}

BENCHMARK(BM_SaveProject)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_LoadProject)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_RapidJsonParse)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
