#pragma once
// Frame statistics and named metrics of one window for automated UI tests and
// performance runs, and the process-wide automation test mode they depend on.
//
// Nothing is collected unless automation test mode is on; the file can be
// written either way. Recording a frame is a fixed-size ring write; the
// percentiles are computed only when the file is written.
//
// UI thread only, except AutomationTestModeStorage, which start-up sets
// before any window exists.

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "zo/ui/renderer.h"

namespace zo::ui {

class Element;

// The process-wide automation test mode, false at start. Start-up switches it
// on when REELMINT_UI_TEST_MODE is exactly "1"; nothing switches it off.
bool& AutomationTestModeStorage();
bool AutomationTestMode();
// True when the environment value switches test mode on: exactly "1".
bool TestModeRequestedBy(const char* environmentValue);

// How a redraw requester is named in the metrics: "(no source)" for none,
// else its name, else its accessible name (characters 1 to 127 kept, every
// other one "?"), else its class name.
std::string AutomationSourceLabel(const Element* element);

// Transparent hash of the metric names.
struct AutomationMetricHash {
  using is_transparent = void;
  std::size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
};

struct MetricSummary {
  std::uint64_t count = 0;
  double p50 = 0;
  double p95 = 0;
  double p99 = 0;
  double max = 0;
};

// What the file reports about the window besides the metrics.
struct AutomationWindowFacts {
  std::uint64_t presentedFrames = 0;
  int pixelWidth = 0;
  int pixelHeight = 0;
  double scale = 1;
  double displayRefreshHz = 0;
  double tickRateHz = 60;
};

class AutomationMetrics {
 public:
  static constexpr std::size_t kRingSize = 512;
  using Ring = std::array<double, kRingSize>;

  // Named metrics; nothing outside test mode or for an empty name.
  void Set(std::string_view name, double value);
  // Keeps the larger of the stored and the new value.
  void RecordMax(std::string_view name, double value);
  // The stored value, or null.
  const double* Find(std::string_view name) const;

  void RecordFrame(double frameMs, double frameWorkMs, double presentWaitMs, double paintMs, double endWorkMs);
  // Over the filled slots (shared by all five rings): sorted copy, index
  // min(floor((n - 1) x q + 0.5), n - 1); all zero when empty.
  MetricSummary Summarize(const Ring& ring) const;

  // One scheduled redraw or one stale request for the label, in test mode.
  void CountRedraw(const std::string& label);
  void CountStale(const std::string& label);

  // Zeroes the counters, rings, stage sums, named metrics and requester maps,
  // and takes the renderer's text counters and draw counters back to zero.
  void Reset(Renderer* renderer);

  // Publishes the renderer and stage values as named metrics and writes the
  // document. False for an empty path, a folder that cannot be made or a
  // file that cannot be written.
  bool Write(const std::filesystem::path& file, const AutomationWindowFacts& facts, Renderer* renderer);

  std::uint64_t framesRendered = 0;
  double stageLayoutMs = 0;
  double stageBeginMs = 0;
  double stagePaintMs = 0;
  double stageEndMs = 0;
  double stageBackdropMs = 0;
  double stageClearMs = 0;
  double stageTreeMs = 0;
  std::uint64_t stageFrames = 0;
  Ring frameMsRing{};
  Ring frameWorkMsRing{};
  Ring presentWaitMsRing{};
  Ring paintMsRing{};
  Ring endWorkMsRing{};
  std::uint64_t metricsResets = 0;
  std::uint64_t sampleIndex = 0;
  std::uint64_t sampleCount = 0;
  std::vector<std::pair<std::string, double>> appMetrics;
  std::unordered_map<std::string, std::size_t, AutomationMetricHash, std::equal_to<>> appMetricIndex;
  std::map<std::string, std::uint64_t> redrawRequesters;
  std::map<std::string, std::uint64_t> playbackStaleRequesters;
  // The renderer's text counters at the last reset; the file reports the
  // difference.
  Renderer::TextCounters textBaseline{};
};

}  // namespace zo::ui
