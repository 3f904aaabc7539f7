// Frame samples, named metrics and the metrics file of a window.

#include "zo/ui/automation_metrics.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <system_error>
#include <typeinfo>

#include "zo/ui/element.h"

namespace zo::ui {
namespace {

std::string AsciiLabel(const std::wstring& text) {
  std::string out;
  out.reserve(text.size());
  for (wchar_t c : text) out.push_back(c >= 1 && c <= 127 ? static_cast<char>(c) : '?');
  return out;
}

std::uint64_t Since(std::uint64_t now, std::uint64_t baseline) { return now >= baseline ? now - baseline : now; }

}  // namespace

bool& AutomationTestModeStorage() {
  static bool mode = false;
  return mode;
}

bool AutomationTestMode() { return AutomationTestModeStorage(); }

bool TestModeRequestedBy(const char* environmentValue) {
  return environmentValue != nullptr && std::string_view(environmentValue) == "1";
}

std::string AutomationSourceLabel(const Element* element) {
  if (element == nullptr) return "(no source)";
  if (!element->name.empty()) return AsciiLabel(element->name);
  if (!element->accessibleName.empty()) return AsciiLabel(element->accessibleName);
  return typeid(*element).name();
}

void AutomationMetrics::Set(std::string_view name, double value) {
  if (!AutomationTestMode() || name.empty()) return;
  if (auto it = appMetricIndex.find(name); it != appMetricIndex.end()) {
    appMetrics[it->second].second = value;
    return;
  }
  appMetricIndex.emplace(std::string(name), appMetrics.size());
  appMetrics.emplace_back(std::string(name), value);
}

void AutomationMetrics::RecordMax(std::string_view name, double value) {
  if (!AutomationTestMode() || name.empty()) return;
  if (auto it = appMetricIndex.find(name); it != appMetricIndex.end()) {
    double& stored = appMetrics[it->second].second;
    stored = std::max(stored, value);
    return;
  }
  Set(name, value);
}

const double* AutomationMetrics::Find(std::string_view name) const {
  auto it = appMetricIndex.find(name);
  return it == appMetricIndex.end() ? nullptr : &appMetrics[it->second].second;
}

void AutomationMetrics::RecordFrame(double frameMs, double frameWorkMs, double presentWaitMs, double paintMs,
                                    double endWorkMs) {
  const std::size_t i = static_cast<std::size_t>(sampleIndex);
  frameMsRing[i] = frameMs;
  frameWorkMsRing[i] = frameWorkMs;
  presentWaitMsRing[i] = presentWaitMs;
  paintMsRing[i] = paintMs;
  endWorkMsRing[i] = endWorkMs;
  sampleIndex = (sampleIndex + 1) % kRingSize;
  sampleCount = std::min<std::uint64_t>(sampleCount + 1, kRingSize);
}

MetricSummary AutomationMetrics::Summarize(const Ring& ring) const {
  MetricSummary summary;
  const std::size_t n = static_cast<std::size_t>(sampleCount);
  if (n == 0) return summary;
  std::array<double, kRingSize> sorted;
  std::copy_n(ring.begin(), n, sorted.begin());
  std::sort(sorted.begin(), sorted.begin() + static_cast<std::ptrdiff_t>(n));
  const auto at = [&](double q) {
    const std::size_t index = static_cast<std::size_t>(std::floor(static_cast<double>(n - 1) * q + 0.5));
    return sorted[std::min(index, n - 1)];
  };
  summary.count = n;
  summary.p50 = at(0.5);
  summary.p95 = at(0.95);
  summary.p99 = at(0.99);
  summary.max = sorted[n - 1];
  return summary;
}

void AutomationMetrics::CountRedraw(const std::string& label) {
  if (AutomationTestMode()) ++redrawRequesters[label];
}

void AutomationMetrics::CountStale(const std::string& label) {
  if (AutomationTestMode()) ++playbackStaleRequesters[label];
}

void AutomationMetrics::Reset(Renderer* renderer) {
  ++metricsResets;
  framesRendered = 0;
  frameMsRing.fill(0);
  frameWorkMsRing.fill(0);
  presentWaitMsRing.fill(0);
  paintMsRing.fill(0);
  endWorkMsRing.fill(0);
  sampleIndex = 0;
  sampleCount = 0;
  appMetrics.clear();
  appMetricIndex.clear();
  if (renderer != nullptr) {
    textBaseline = renderer->TextCounterValues();
    renderer->ResetDrawCounters();
  }
  stageLayoutMs = stageBeginMs = stagePaintMs = stageEndMs = stageBackdropMs = stageClearMs = stageTreeMs = 0;
  stageFrames = 0;
  redrawRequesters.clear();
  playbackStaleRequesters.clear();
}

bool AutomationMetrics::Write(const std::filesystem::path& file, const AutomationWindowFacts& facts,
                              Renderer* renderer) {
  if (file.empty()) return false;
  std::error_code error;
  if (file.has_parent_path()) {
    std::filesystem::create_directories(file.parent_path(), error);
    if (error) return false;
  }
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  if (!out) return false;

  const MetricSummary frame = Summarize(frameMsRing);
  const MetricSummary work = Summarize(frameWorkMsRing);
  const MetricSummary wait = Summarize(presentWaitMsRing);
  const MetricSummary paint = Summarize(paintMsRing);
  const MetricSummary end = Summarize(endWorkMsRing);

  // The renderer has no GPU path in this build: its GPU figures are 0.
  Renderer::TextCounters text{};
  std::uint64_t clipImbalance = 0;
  double layoutEntries = 0;
  double measureEntries = 0;
  std::array<std::uint32_t, kDrawCounterCount> draws{};
  if (renderer != nullptr) {
    const Renderer::TextCounters& now = renderer->TextCounterValues();
    const Renderer::TextCounters& b = textBaseline;
    text.textDraws = Since(now.textDraws, b.textDraws);
    text.textCharacters = Since(now.textCharacters, b.textCharacters);
    text.textDrawNanoseconds = Since(now.textDrawNanoseconds, b.textDrawNanoseconds);
    text.textSubmitNanoseconds = Since(now.textSubmitNanoseconds, b.textSubmitNanoseconds);
    text.layoutHits = Since(now.layoutHits, b.layoutHits);
    text.layoutMisses = Since(now.layoutMisses, b.layoutMisses);
    text.paragraphs = Since(now.paragraphs, b.paragraphs);
    text.paragraphNanoseconds = Since(now.paragraphNanoseconds, b.paragraphNanoseconds);
    text.measures = Since(now.measures, b.measures);
    text.measureHits = Since(now.measureHits, b.measureHits);
    text.trims = Since(now.trims, b.trims);
    text.trimHits = Since(now.trimHits, b.trimHits);
    clipImbalance = renderer->ClipImbalance();
    layoutEntries = static_cast<double>(renderer->CachedTextLayoutCount());
    measureEntries = static_cast<double>(renderer->CachedTextMeasureCount());
    for (std::size_t i = 0; i < kDrawCounterCount; ++i) draws[i] = renderer->DrawCount(static_cast<DrawCounter>(i));
  }
  const auto d = [](auto v) { return static_cast<double>(v); };
  Set("renderer_clip_imbalance", d(clipImbalance));
  Set("gpu_backend", 0);
  for (const char* name : {"gpu_submit_p50_ms", "gpu_submit_p99_ms", "gpu_batch_p99_ms", "gpu_upload_p99_ms",
                           "gpu_present_p99_ms", "gpu_atlas_uploads", "gpu_frames_presented", "gpu_frames_dropped",
                           "gpu_frames_paced_out", "gpu_frames_refused", "gpu_still_captures", "gpu_still_restores",
                           "gpu_recoveries", "gpu_commands_deferred", "gpu_commands_unsupported"}) {
    Set(name, 0);
  }
  Set("frames_rendered", d(framesRendered));
  Set("device_busy_frames", 0);
  Set("submission_waits", 0);
  Set("submission_wait_micros", 0);
  const double f = stageFrames == 0 ? 1.0 : d(stageFrames);
  Set("stage_layout_ms", stageLayoutMs / f);
  Set("stage_begin_ms", stageBeginMs / f);
  Set("stage_paint_ms", stagePaintMs / f);
  Set("stage_backdrop_ms", stageBackdropMs / f);
  Set("stage_clear_ms", stageClearMs / f);
  Set("stage_tree_ms", stageTreeMs / f);
  Set("stage_end_ms", stageEndMs / f);
  Set("stage_frames", d(stageFrames));
  const double r = framesRendered == 0 ? 1.0 : d(framesRendered);
  Set("text_draws_per_frame", d(text.textDraws) / r);
  Set("text_chars_per_frame", d(text.textCharacters) / r);
  Set("text_paragraphs_per_frame", d(text.paragraphs) / r);
  Set("text_measures_per_frame", d(text.measures) / r);
  const std::uint64_t lookups = text.layoutHits + text.layoutMisses;
  Set("text_layout_hit_rate", lookups == 0 ? -1.0 : d(text.layoutHits) / d(lookups));
  Set("text_measure_hit_rate", text.measures == 0 ? -1.0 : d(text.measureHits) / d(text.measures));
  Set("text_trim_hit_rate", text.trims == 0 ? -1.0 : d(text.trimHits) / d(text.trims));
  Set("text_layout_entries", layoutEntries);
  Set("text_measure_entries", measureEntries);
  Set("text_draw_ms_per_frame", d(text.textDrawNanoseconds) / r / 1e6);
  Set("text_draw_submit_ms_per_frame", d(text.textSubmitNanoseconds) / r / 1e6);
  Set("text_paragraph_ms_per_frame", d(text.paragraphNanoseconds) / r / 1e6);
  std::uint32_t total = 0;
  for (std::uint32_t count : draws) total += count;
  Set("draws_per_frame", d(total) / r);
  Set("draws_rects_per_frame", d(draws[kCountRects]) / r);
  Set("draws_rounded_per_frame", d(draws[kCountRounded]) / r);
  Set("draws_lines_per_frame", d(draws[kCountLines]) / r);
  Set("draws_images_per_frame", d(draws[kCountImages]) / r);
  Set("draws_icons_per_frame", d(draws[kCountIcons]) / r);
  Set("draws_text_per_frame", d(draws[kCountText]) / r);
  Set("draws_clips_per_frame", d(draws[kCountClips]) / r);
  Set("draws_transforms_per_frame", d(draws[kCountTransforms]) / r);
  Set("draws_circles_per_frame", d(draws[kCountCircles]) / r);
  Set("draws_polygons_per_frame", d(draws[kCountPolygons]) / r);
  Set("draws_patterns_per_frame", d(draws[kCountPatterns]) / r);

  out.precision(12);
  out << "{\n";
  bool first = true;
  const auto member = [&](const char* key, auto value) {
    if (!first) out << ",\n";
    first = false;
    out << "  \"" << key << "\": " << value;
  };
  member("frame_samples", sampleCount);
  member("presented_frames_lifetime", facts.presentedFrames);
  member("frame_p50_ms", frame.p50);
  member("frame_p95_ms", frame.p95);
  member("frame_p99_ms", frame.p99);
  member("frame_max_ms", frame.max);
  member("frame_work_p50_ms", work.p50);
  member("frame_work_p95_ms", work.p95);
  member("frame_work_p99_ms", work.p99);
  member("frame_work_max_ms", work.max);
  member("present_wait_p50_ms", wait.p50);
  member("present_wait_p95_ms", wait.p95);
  member("present_wait_p99_ms", wait.p99);
  member("present_wait_max_ms", wait.max);
  member("paint_p99_ms", paint.p99);
  member("paint_max_ms", paint.max);
  member("end_work_p99_ms", end.p99);
  member("end_work_max_ms", end.max);
  member("client_width_px", facts.pixelWidth);
  member("client_height_px", facts.pixelHeight);
  member("dpi_scale", facts.scale);
  member("display_refresh_hz", facts.displayRefreshHz);
  member("tick_rate_hz", facts.tickRateHz);
  const auto object = [&](const char* key, const auto& entries) {
    out << ",\n  \"" << key << "\": {";
    bool firstEntry = true;
    for (const auto& [name, value] : entries) {
      out << (firstEntry ? "\n" : ",\n") << "    \"" << name << "\": " << value;
      firstEntry = false;
    }
    if (!firstEntry) out << "\n";
    out << "  }";
  };
  object("app", appMetrics);
  object("redraw_requesters", redrawRequesters);
  object("playback_stale_requesters", playbackStaleRequesters);
  out << "\n}\n";
  out.flush();
  return static_cast<bool>(out);
}

}  // namespace zo::ui
