#include "zo/platform/settings_binder.h"

#include <cstdint>
#include <limits>

#include "zo/core/text.h"
#include "zo/platform/json.h"

namespace zo::platform::detail {
namespace {

// 64-bit values saturate at the narrower type's limits, so a ranged binding
// clamps what the file held rather than its low bits.
template <typename Narrow, typename Wide>
Narrow Saturate(Wide value) {
  if (value > static_cast<Wide>(std::numeric_limits<Narrow>::max())) return std::numeric_limits<Narrow>::max();
  if constexpr (std::is_signed_v<Wide>) {
    if (value < static_cast<Wide>(std::numeric_limits<Narrow>::min())) return std::numeric_limits<Narrow>::min();
  }
  return static_cast<Narrow>(value);
}

double ReadNumber(const Json& source, std::string_view key, double fallback) {
  const double value = source[key].AsDouble(fallback);
  return std::isnan(value) ? fallback : value;
}

void Write(Json& destination, std::string_view key, Json value) {
  destination.Set(std::string(key), std::move(value));
}

}  // namespace

bool ReadSetting(const Json& source, std::string_view key, bool fallback) {
  return source[key].AsBool(fallback);
}

int ReadSetting(const Json& source, std::string_view key, int fallback) {
  return Saturate<int>(source[key].AsInt(fallback));
}

long long ReadSetting(const Json& source, std::string_view key, long long fallback) {
  return source[key].AsInt(fallback);
}

unsigned int ReadSetting(const Json& source, std::string_view key, unsigned int fallback) {
  return Saturate<unsigned int>(source[key].AsUint(fallback));
}

unsigned long long ReadSetting(const Json& source, std::string_view key, unsigned long long fallback) {
  return source[key].AsUint(fallback);
}

float ReadSetting(const Json& source, std::string_view key, float fallback) {
  const double value = ReadNumber(source, key, fallback);
  // Finite values beyond the float range would be undefined to convert.
  constexpr double kMax = std::numeric_limits<float>::max();
  if (value > kMax && std::isfinite(value)) return std::numeric_limits<float>::max();
  if (value < -kMax && std::isfinite(value)) return -std::numeric_limits<float>::max();
  return static_cast<float>(value);
}

double ReadSetting(const Json& source, std::string_view key, double fallback) {
  return ReadNumber(source, key, fallback);
}

std::string ReadSetting(const Json& source, std::string_view key, const std::string& fallback) {
  return source[key].AsString(fallback);
}

std::wstring ReadSetting(const Json& source, std::string_view key, const std::wstring& fallback) {
  return source[key].AsWide(fallback);
}

void WriteSetting(Json& destination, std::string_view key, bool value) { Write(destination, key, Json(value)); }

void WriteSetting(Json& destination, std::string_view key, int value) {
  Write(destination, key, Json(static_cast<std::int64_t>(value)));
}

void WriteSetting(Json& destination, std::string_view key, long long value) {
  Write(destination, key, Json(static_cast<std::int64_t>(value)));
}

void WriteSetting(Json& destination, std::string_view key, unsigned int value) {
  Write(destination, key, Json(static_cast<std::uint64_t>(value)));
}

void WriteSetting(Json& destination, std::string_view key, unsigned long long value) {
  Write(destination, key, Json(static_cast<std::uint64_t>(value)));
}

void WriteSetting(Json& destination, std::string_view key, float value) {
  Write(destination, key, Json(static_cast<double>(value)));
}

void WriteSetting(Json& destination, std::string_view key, double value) { Write(destination, key, Json(value)); }

void WriteSetting(Json& destination, std::string_view key, const std::string& value) {
  Write(destination, key, Json(value));
}

void WriteSetting(Json& destination, std::string_view key, const std::wstring& value) {
  Write(destination, key, Json(ToUtf8(value)));
}

}  // namespace zo::platform::detail
