#include "reelmint/media/media_work_governor.h"

#include <algorithm>
#include <chrono>
#include <thread>

namespace rmt::media {

namespace {

constexpr uint32_t kTierMask = 0x3f;  // bits 0 to 5; higher bits are ignored
constexpr auto kTurnPoll = std::chrono::milliseconds(10);

std::optional<MediaWorkTier> ActiveTierOf(uint32_t wants) {
  const uint32_t bits = wants & kTierMask;
  for (int32_t tier = 0; tier <= 5; ++tier) {
    if ((bits & (1u << tier)) != 0) return static_cast<MediaWorkTier>(tier);
  }
  return std::nullopt;
}

bool BelowPlayback(MediaWorkTier tier) { return static_cast<int32_t>(tier) >= 2; }

uint32_t BitOf(MediaWorkTier tier) {
  const auto value = static_cast<uint32_t>(tier);
  return value < 32 ? 1u << value : 0u;
}

uint64_t SteadyMilliseconds() {
  const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(
      std::chrono::steady_clock::now().time_since_epoch());
  return static_cast<uint64_t>(ns.count()) / 1000000u;
}

}  // namespace

const char* MediaWorkTierName(MediaWorkTier tier) {
  switch (static_cast<int32_t>(tier)) {
    case 0:
      return "foreground_export";
    case 1:
      return "playback";
    case 2:
      return "sequence_preview_render";
    case 3:
      return "background_export";
    case 4:
      return "optimize_media";
    case 5:
      return "transcription";
    default:
      return "unknown";
  }
}

MediaWorkGovernor::MediaWorkGovernor(Clock clock)
    : clock_(clock ? std::move(clock) : Clock(SteadyMilliseconds)) {}

uint64_t MediaWorkGovernor::Now() const { return clock_(); }

void MediaWorkGovernor::SetWants(MediaWorkTier tier, bool wants) {
  std::lock_guard<std::mutex> lock(mutex_);
  const uint32_t old = wants_.load(std::memory_order_relaxed);
  const uint32_t bit = BitOf(tier);
  const uint32_t next = wants ? (old | bit) : (old & ~bit);
  if (next == old) return;
  const std::optional<MediaWorkTier> oldActive = ActiveTierOf(old);
  const std::optional<MediaWorkTier> newActive = ActiveTierOf(next);
  // Only a hand-over from a higher tier down to one below playback holds the
  // new tier back; a tier that starts on an idle governor runs at once. The
  // resume time is stored before the wants, so a poller that sees the new
  // active tier also sees its resume time.
  if (oldActive && newActive && BelowPlayback(*newActive) &&
      static_cast<int32_t>(*oldActive) < static_cast<int32_t>(*newActive)) {
    const uint64_t now = Now();
    const uint64_t resumeAt = resumeDelayMs_ > UINT64_MAX - now ? UINT64_MAX : now + resumeDelayMs_;
    resumeAtMs_.store(resumeAt, std::memory_order_release);
  }
  wants_.store(next, std::memory_order_release);
  if (oldActive != newActive) transitions_.fetch_add(1);
}

bool MediaWorkGovernor::Wants(MediaWorkTier tier) const {
  return (wants_.load(std::memory_order_acquire) & BitOf(tier)) != 0;
}

std::optional<MediaWorkTier> MediaWorkGovernor::ActiveTier() const {
  return ActiveTierOf(wants_.load(std::memory_order_acquire));
}

bool MediaWorkGovernor::MayRun(MediaWorkTier tier) const {
  const std::optional<MediaWorkTier> active = ActiveTierOf(wants_.load(std::memory_order_acquire));
  if (!active || *active != tier) return false;
  if (!BelowPlayback(tier)) return true;
  return Now() >= resumeAtMs_.load(std::memory_order_acquire);
}

std::optional<MediaWorkTier> MediaWorkGovernor::BlockedBy(MediaWorkTier tier) const {
  const std::optional<MediaWorkTier> active = ActiveTier();
  if (active && *active != tier) return active;
  return std::nullopt;
}

bool MediaWorkGovernor::ForegroundExportActive() const {
  return (wants_.load(std::memory_order_acquire) & 1u) != 0;
}

void MediaWorkGovernor::SetResumeDelayMs(uint64_t delayMs) { resumeDelayMs_ = delayMs; }
uint64_t MediaWorkGovernor::ResumeDelayMs() const { return resumeDelayMs_; }
uint64_t MediaWorkGovernor::TransitionCount() const { return transitions_.load(); }

bool WaitForMediaWorkTurn(const MediaWorkGovernor* governor, MediaWorkTier tier,
                          const std::atomic<bool>* cancel) {
  if (cancel != nullptr && cancel->load(std::memory_order_acquire)) return false;
  if (governor == nullptr) return true;
  for (;;) {
    if (governor->MayRun(tier)) return cancel == nullptr || !cancel->load(std::memory_order_acquire);
    if (cancel != nullptr && cancel->load(std::memory_order_acquire)) return false;
    std::this_thread::sleep_for(kTurnPoll);
  }
}

MediaResidency ResolveMediaResidency(const MediaResidencyRequest& request, MediaResidencyVerdict* verdict) {
  constexpr uint64_t kMinimumInstalled = 1610612736ull;  // 1.5 GiB
  constexpr uint64_t kDefaultGpuFrames = 8589934592ull;  // 8 GiB
  const bool unified = request.unifiedMemory;
  const uint64_t m = request.installedMemoryBytes;
  const uint64_t w = request.gpuWorkingSetBytes;
  uint64_t r = request.ramCacheBytes;
  uint64_t p = request.decoderPoolBytes;
  uint64_t g = request.gpuFrameCacheBytes;

  const uint64_t asked = unified ? r : r + p;
  bool usable = true;
  bool reduced = false;
  uint64_t allowed = asked;
  if (m != 0) {
    allowed = m / 2;
    usable = m >= kMinimumInstalled;
    if (usable && asked > allowed) {
      reduced = true;
      if (unified) {
        r = allowed;
        p = std::min(p, allowed);
      } else {
        // R's share of the allowed amount, in 1 KiB units.
        r = (r / ((r + p) / 1024 + 1)) * (m / 2048 + 1);
        p = r > allowed ? 0 : allowed - r;
      }
    }
  }
  if (verdict != nullptr) *verdict = MediaResidencyVerdict{usable, reduced, m, allowed, asked};

  if (g == 0) {
    g = w < 4 ? kDefaultGpuFrames : 3 * (w / 4);
    if (unified && r >= 4) g = std::min(g, 3 * (r / 4));
  }
  const uint64_t cap = w != 0 ? 9 * (w / 10) : UINT64_MAX;
  MediaResidency out;
  out.unifiedMemory = unified;
  if (unified) {
    if (r == 0) {
      out.gpuFrameCacheBytes = std::min(g, cap);
      out.ramCacheBytes = 0;
    } else {
      out.gpuFrameCacheBytes = std::min({r, g, cap});
      out.ramCacheBytes = r - out.gpuFrameCacheBytes;
    }
  } else {
    out.gpuFrameCacheBytes = std::min(g, cap);
    out.ramCacheBytes = r;
  }
  out.decoderPoolBytes = std::min(p, out.gpuFrameCacheBytes);
  return out;
}

MediaResidency ResolveMediaResidency(const MediaResidencyRequest& request) {
  return ResolveMediaResidency(request, nullptr);
}

int PlaybackRunDepthForBudget(uint64_t budgetBytes, int width, int height) {
  if (width <= 0 || height <= 0) return 4;
  const uint64_t pixels = static_cast<uint64_t>(width) * static_cast<uint64_t>(height);
  if (budgetBytes / 16 < pixels) return 4;  // budget below 16 x pixels, without overflow
  const uint64_t depth = (budgetBytes / (4 * pixels)) / 2;
  return static_cast<int>(std::clamp<uint64_t>(depth, 4, 48));
}

uint64_t EstimateVideoFrameBytes(int width, int height, bool fourBytesPerPixel) {
  if (width <= 0 || height <= 0) return 0;
  const uint64_t pixels = static_cast<uint64_t>(width) * static_cast<uint64_t>(height);
  return fourBytesPerPixel ? pixels * 4 : pixels + pixels / 2;
}

}  // namespace rmt::media
