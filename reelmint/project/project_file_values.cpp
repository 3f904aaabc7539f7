#include "reelmint/project/project_file_values.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <numeric>
#include <string_view>

#include "zo/core/color.h"
#include "zo/core/tick_time.h"

namespace rmt::project {

bool FailWith(std::string* error, const char* sentence) {
  if (error) *error = sentence;
  return false;
}

bool ReadDocumentId(const zo::platform::Json& value, const char* noun, unsigned long long* out,
                    std::string* error) {
  const std::string name = noun ? noun : "object";
  // "An effect", "An id", but "A clip".
  const char* article = std::string_view("aeiouAEIOU").find(name.empty() ? 'x' : name[0]) != std::string_view::npos
                            ? "An "
                            : "A ";
  if (value.AsInt(0) < 0) {
    if (error) *error = article + name + " has a negative id, which is not an id.";
    return false;
  }
  const unsigned long long id = value.AsUint(0);
  if (id > kMaxDocumentId) {
    if (error) *error = article + name + " has an id outside the range a project can hold.";
    return false;
  }
  if (out) *out = id;
  return true;
}

void RaiseIdCounter(unsigned long long* counter, unsigned long long id) {
  if (!counter) return;
  *counter = std::max(*counter, std::min(id, kMaxDocumentId));
}

zo::platform::Json RationalJson(const zo::Rational& value) {
  zo::platform::Json json = zo::platform::Json::MakeObject();
  json.Set("num", static_cast<int64_t>(value.num));
  json.Set("den", static_cast<int64_t>(value.den));
  return json;
}

namespace {

unsigned long long Magnitude(long long v) {
  return v < 0 ? 0ULL - static_cast<unsigned long long>(v) : static_cast<unsigned long long>(v);
}

}  // namespace

bool ReadRational(const zo::platform::Json& value, zo::Rational* out, std::string* error) {
  if (!value.IsObject()) return FailWith(error, "Expected a rational object.");
  const long long num = value["num"].AsInt(0);
  const long long den = value["den"].AsInt(1);
  if (den == 0) return FailWith(error, "A rational denominator is zero.");
  const unsigned long long g = std::gcd(Magnitude(num), Magnitude(den));  // den != 0, so g >= 1
  // The reduced parts are computed on magnitudes so that the smallest 64-bit
  // value never overflows; a magnitude of 2^63 that stays unreduced saturates.
  unsigned long long n = Magnitude(num) / g;
  unsigned long long d = Magnitude(den) / g;
  const bool negative = (num < 0) != (den < 0) && n != 0;
  constexpr unsigned long long kMaxMagnitude = static_cast<unsigned long long>(LLONG_MAX);
  if (d > kMaxMagnitude) d = kMaxMagnitude;
  zo::Rational result;
  if (negative) {
    result.num = n > kMaxMagnitude ? LLONG_MIN : -static_cast<long long>(n);
  } else {
    result.num = static_cast<long long>(std::min(n, kMaxMagnitude));
  }
  result.den = n == 0 ? 1 : static_cast<long long>(d);
  if (out) *out = result;
  return true;
}

zo::platform::Json ColorJson(const zo::Color& value) {
  zo::platform::Json json = zo::platform::Json::MakeObject();
  json.Set("r", static_cast<double>(value.r));
  json.Set("g", static_cast<double>(value.g));
  json.Set("b", static_cast<double>(value.b));
  json.Set("a", static_cast<double>(value.a));
  return json;
}

bool ReadColor(const zo::platform::Json& value, zo::Color* out, std::string* error) {
  if (!value.IsObject()) return FailWith(error, "Expected a color object.");
  const double r = value["r"].AsDouble(0);
  const double g = value["g"].AsDouble(0);
  const double b = value["b"].AsDouble(0);
  const double a = value["a"].AsDouble(1);
  if (!std::isfinite(r) || !std::isfinite(g) || !std::isfinite(b) || !std::isfinite(a)) {
    return FailWith(error, "A color contains a non-finite component.");
  }
  auto clamp = [](double v) { return static_cast<float>(std::clamp(v, 0.0, 1.0)); };
  if (out) *out = zo::Color{clamp(r), clamp(g), clamp(b), clamp(a)};
  return true;
}

}  // namespace rmt::project
