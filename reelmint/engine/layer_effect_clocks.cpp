#include "reelmint/engine/layer_effect_clocks.h"

#include "zo/core/tick_time.h"

namespace rmt::engine {
namespace {

constexpr uint64_t kGolden = 0x9e3779b97f4a7c15ULL;

float FinishSeed(uint64_t h) {
  h *= kGolden;
  h ^= h >> 29;
  h *= 0xbf58476d1ce4e5b9ULL;
  const uint64_t s = ((h >> 32) ^ h) & 0xffffULL;
  return static_cast<float>(static_cast<double>(s) / 65536.0);
}

}  // namespace

int64_t WrappedMilliseconds(long long ticks) {
  const int64_t ms = ticks / (zo::kTicksPerSecond / 1000);
  return ms % 4096;
}

float WrappedSeconds(long long ticks) {
  return static_cast<float>(static_cast<double>(WrappedMilliseconds(ticks)) / 1000.0);
}

float PhaseSeconds(long long ticks) {
  return static_cast<float>(static_cast<double>(ticks) / static_cast<double>(zo::kTicksPerSecond));
}

float TimeSeed(long long ticks, uint64_t id) {
  const uint64_t t = static_cast<uint64_t>(ticks);
  return FinishSeed(t ^ (id + kGolden + (t << 6) + (t >> 2)));
}

float BackdropSeed(uint64_t id, int32_t backdropIndex) {
  const uint64_t i = static_cast<uint64_t>(static_cast<int64_t>(backdropIndex));
  return FinishSeed(id ^ ((id << 6) + (id >> 2) + i + kGolden));
}

}  // namespace rmt::engine
