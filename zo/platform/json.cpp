#include "zo/platform/json.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "zo/core/text.h"

namespace zo::platform {
namespace {

// The shared values behind the reference-returning accessors. They are
// allocated once and never destroyed, so references stay valid until exit,
// also from other static destructors.
const Json& SharedNull() {
  static const Json* const value = new Json();
  return *value;
}

const std::string& SharedEmptyString() {
  static const std::string* const value = new std::string();
  return *value;
}

const Json::Array& SharedEmptyArray() {
  static const Json::Array* const value = new Json::Array();
  return *value;
}

const Json::Object& SharedEmptyObject() {
  static const Json::Object* const value = new Json::Object();
  return *value;
}

bool KeyLess(const JsonObject::Member& member, std::string_view key) {
  return std::string_view(member.first) < key;
}

// 2^63 and 2^64 as doubles (both exact).
constexpr double kTwoPow63 = 9223372036854775808.0;
constexpr double kTwoPow64 = 18446744073709551616.0;

}  // namespace

// ---- JsonObject ----

JsonObject::JsonObject(std::initializer_list<Member> members)
    : JsonObject(std::vector<Member>(members)) {}

JsonObject::JsonObject(std::vector<Member> members) : members_(std::move(members)) {
  const auto strictlyAscending = [](const Member& a, const Member& b) { return a.first < b.first; };
  bool sorted = true;
  for (size_t i = 1; i < members_.size() && sorted; ++i) {
    sorted = strictlyAscending(members_[i - 1], members_[i]);
  }
  if (sorted) return;
  // Stable, so that among equal keys the last one given stays last in its run.
  std::stable_sort(members_.begin(), members_.end(), strictlyAscending);
  size_t kept = 0;
  for (size_t i = 0; i < members_.size(); ++i) {
    if (i + 1 < members_.size() && members_[i + 1].first == members_[i].first) continue;
    if (kept != i) members_[kept] = std::move(members_[i]);
    ++kept;
  }
  members_.erase(members_.begin() + static_cast<std::ptrdiff_t>(kept), members_.end());
}

JsonObject::const_iterator JsonObject::find(std::string_view key) const {
  auto it = std::lower_bound(members_.begin(), members_.end(), key, KeyLess);
  if (it != members_.end() && it->first == key) return it;
  return members_.end();
}

Json& JsonObject::Insert(std::string key, Json value) {
  // Members usually arrive in ascending order: append without a search.
  if (members_.empty() || members_.back().first < key) {
    members_.emplace_back(std::move(key), std::move(value));
    return members_.back().second;
  }
  auto it = std::lower_bound(members_.begin(), members_.end(), std::string_view(key), KeyLess);
  if (it != members_.end() && it->first == key) {
    it->second = std::move(value);
    return it->second;
  }
  it = members_.emplace(it, std::move(key), std::move(value));
  return it->second;
}

bool operator==(const JsonObject& a, const JsonObject& b) { return a.members_ == b.members_; }

// ---- Json: reading ----

bool Json::AsBool(bool fallback) const {
  switch (GetType()) {
    case Type::Bool: return std::get<1>(value_);
    case Type::Int: return std::get<2>(value_) != 0;
    case Type::Uint: return std::get<3>(value_) != 0;
    default: return fallback;
  }
}

int64_t Json::AsInt(int64_t fallback) const {
  switch (GetType()) {
    case Type::Bool: return std::get<1>(value_) ? 1 : 0;
    case Type::Int: return std::get<2>(value_);
    case Type::Uint: {
      const uint64_t v = std::get<3>(value_);
      return v <= static_cast<uint64_t>(std::numeric_limits<int64_t>::max()) ? static_cast<int64_t>(v)
                                                                               : fallback;
    }
    case Type::Double: {
      const double x = std::get<4>(value_);
      if (std::isnan(x)) return fallback;
      const double r = x + (x < 0 ? -0.5 : 0.5);
      // Saturate instead of converting an out-of-range double (undefined).
      if (r >= kTwoPow63) return std::numeric_limits<int64_t>::max();
      if (r <= -kTwoPow63) return std::numeric_limits<int64_t>::min();
      return static_cast<int64_t>(r);
    }
    default: return fallback;
  }
}

uint64_t Json::AsUint(uint64_t fallback) const {
  switch (GetType()) {
    case Type::Bool: return std::get<1>(value_) ? 1 : 0;
    case Type::Int: {
      const int64_t v = std::get<2>(value_);
      return v >= 0 ? static_cast<uint64_t>(v) : fallback;
    }
    case Type::Uint: return std::get<3>(value_);
    case Type::Double: {
      const double x = std::get<4>(value_);
      if (std::isnan(x) || x < 0 || x > kTwoPow64) return fallback;
      const double r = x + 0.5;
      if (r >= kTwoPow64) return std::numeric_limits<uint64_t>::max();
      return static_cast<uint64_t>(r);
    }
    default: return fallback;
  }
}

double Json::AsDouble(double fallback) const {
  switch (GetType()) {
    case Type::Bool: return std::get<1>(value_) ? 1.0 : 0.0;
    case Type::Int: return static_cast<double>(std::get<2>(value_));
    case Type::Uint: return static_cast<double>(std::get<3>(value_));
    case Type::Double: return std::get<4>(value_);
    default: return fallback;
  }
}

std::string Json::AsString(std::string fallback) const {
  if (const auto* s = std::get_if<5>(&value_)) return *s;
  return fallback;
}

const std::string& Json::AsStringRef() const {
  if (const auto* s = std::get_if<5>(&value_)) return *s;
  return SharedEmptyString();
}

std::wstring Json::AsWide(std::wstring fallback) const {
  if (const auto* s = std::get_if<5>(&value_)) return zo::ToWide(*s);
  return fallback;
}

const Json::Array& Json::AsArray() const {
  if (const auto* a = std::get_if<6>(&value_)) return *a;
  return SharedEmptyArray();
}

const Json::Object& Json::AsObject() const {
  if (const auto* o = std::get_if<7>(&value_)) return *o;
  return SharedEmptyObject();
}

const Json& Json::operator[](std::string_view key) const {
  if (const auto* o = std::get_if<7>(&value_)) {
    auto it = o->find(key);
    if (it != o->end()) return it->second;
  }
  return SharedNull();
}

const Json& Json::operator[](size_t index) const {
  if (const auto* a = std::get_if<6>(&value_)) {
    if (index < a->size()) return (*a)[index];
  }
  return SharedNull();
}

bool Json::Has(std::string_view key) const {
  const auto* o = std::get_if<7>(&value_);
  return o != nullptr && o->contains(key);
}

size_t Json::Size() const {
  if (const auto* a = std::get_if<6>(&value_)) return a->size();
  if (const auto* o = std::get_if<7>(&value_)) return o->size();
  return 0;
}

// ---- Json: changing ----

Json& Json::Set(std::string key, Json value) {
  if (!IsObject()) value_.emplace<7>();
  std::get<7>(value_).Insert(std::move(key), std::move(value));
  return *this;
}

Json& Json::Push(Json value) {
  if (!IsArray()) value_.emplace<6>();
  std::get<6>(value_).push_back(std::move(value));
  return *this;
}

}  // namespace zo::platform
