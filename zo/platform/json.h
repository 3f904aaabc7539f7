#pragma once
// The in-memory JSON value used for every settings file, document, cache record
// and message.
//
// Invariants:
//  - A Json is exactly one of eight kinds (see Json::Type; the enumerator's value
//    is the kind's index). A default-constructed value is null.
//  - Values own their whole tree: copying copies it, moving transfers it.
//  - Object members have unique keys kept in ascending byte-wise order (unsigned
//    bytes; a key that is a prefix of another sorts first), so iteration and
//    written text always list members by key, never by insertion order.
//  - Strings hold UTF-8 bytes exactly as given; they are never validated.
//
// Reading never fails: every accessor answers for every kind, either with the
// converted content or with the caller's fallback (or a shared empty value).
// A value is not synchronised; concurrent readers are fine, writers need a lock.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

namespace zo::platform {

class Json;

// The members of a JSON object: a sorted vector of (key, value) pairs with
// unique keys. Reading follows std::map's names (begin/end, size, empty, find,
// contains, count) so that members are walked like a map; keys cannot be
// changed through it, which keeps the order.
class JsonObject {
 public:
  using Member = std::pair<std::string, Json>;
  using const_iterator = std::vector<Member>::const_iterator;
  using iterator = const_iterator;

  JsonObject() = default;
  // Members in any order; for a repeated key the last one wins.
  JsonObject(std::initializer_list<Member> members);
  explicit JsonObject(std::vector<Member> members);

  const_iterator begin() const;
  const_iterator end() const;
  size_t size() const;
  bool empty() const;

  const_iterator find(std::string_view key) const;
  bool contains(std::string_view key) const;
  size_t count(std::string_view key) const;

  // Inserts the member, or replaces the value of an existing key (which keeps
  // its place). Returns the stored value.
  Json& Insert(std::string key, Json value);

  friend bool operator==(const JsonObject& a, const JsonObject& b);

 private:
  std::vector<Member> members_;
};

class Json {
 public:
  enum class Type : uint8_t { Null = 0, Bool, Int, Uint, Double, String, Array, Object };
  using Array = std::vector<Json>;
  using Object = JsonObject;

  Json() = default;
  Json(bool value) : value_(std::in_place_index<1>, value) {}
  // Any signed integer is the signed kind, any unsigned integer the unsigned kind.
  template <typename T>
    requires(std::is_integral_v<T> && std::is_signed_v<T>)
  Json(T value) : value_(std::in_place_index<2>, static_cast<int64_t>(value)) {}
  template <typename T>
    requires(std::is_integral_v<T> && std::is_unsigned_v<T> && !std::is_same_v<T, bool>)
  Json(T value) : value_(std::in_place_index<3>, static_cast<uint64_t>(value)) {}
  Json(double value) : value_(std::in_place_index<4>, value) {}
  Json(std::string value) : value_(std::in_place_index<5>, std::move(value)) {}
  Json(const char* value) : value_(std::in_place_index<5>, value ? value : "") {}
  Json(Array value) : value_(std::in_place_index<6>, std::move(value)) {}
  Json(Object value) : value_(std::in_place_index<7>, std::move(value)) {}

  static Json MakeObject() { return Json(Object()); }

  Type GetType() const { return static_cast<Type>(value_.index()); }
  bool IsNull() const { return GetType() == Type::Null; }
  bool IsBool() const { return GetType() == Type::Bool; }
  bool IsInt() const { return GetType() == Type::Int; }
  bool IsUint() const { return GetType() == Type::Uint; }
  bool IsDouble() const { return GetType() == Type::Double; }
  bool IsString() const { return GetType() == Type::String; }
  bool IsArray() const { return GetType() == Type::Array; }
  bool IsObject() const { return GetType() == Type::Object; }

  // Booleans as they are, integers as "not zero"; doubles and everything else
  // give the fallback.
  bool AsBool(bool fallback) const;
  // Booleans as 0/1; integers when they fit; doubles rounded half away from
  // zero and clamped to the 64-bit range (NaN gives the fallback).
  int64_t AsInt(int64_t fallback) const;
  // Like AsInt, but negative integers and doubles outside 0..2^64 give the
  // fallback; doubles round half up, clamped at 2^64 - 1.
  uint64_t AsUint(uint64_t fallback) const;
  // Booleans as 1.0/0.0, integers converted, doubles as they are.
  double AsDouble(double fallback) const;
  std::string AsString(std::string fallback) const;
  // The text of a string value, else a shared empty string.
  const std::string& AsStringRef() const;
  // The text of a string value converted from UTF-8 (malformed bytes become U+FFFD).
  std::wstring AsWide(std::wstring fallback) const;
  // The elements of an array, else a shared empty array.
  const Array& AsArray() const;
  // The members of an object, else a shared empty object.
  const Object& AsObject() const;

  // The member under the key, or a shared null value when this is not an
  // object or has no such member. Never inserts.
  const Json& operator[](std::string_view key) const;
  // The element at the index, or a shared null value.
  const Json& operator[](size_t index) const;
  bool Has(std::string_view key) const;
  // Members of an object, elements of an array, 0 for every other kind.
  size_t Size() const;

  // Turns this value into an object when it is not one (dropping its content),
  // then inserts or replaces the member.
  Json& Set(std::string key, Json value);
  // Turns this value into an array when it is not one (dropping its content),
  // then appends the value.
  Json& Push(Json value);

  // The value as UTF-8 JSON text with keys in ascending byte order. An indent
  // above 0 pretty-prints with that many spaces per level and ends the text
  // with a newline; 0 or less writes compact text.
  std::string Write(int indent = 0) const;
  // Like Write, but fails once the text would exceed maxBytes or when cancel
  // answers true (asked at most once per 4096 bytes). On failure *out is left
  // as it was and *error (when given) says why; on success *error is cleared.
  bool WriteBounded(std::string* out, size_t maxBytes, std::string* error,
                    std::function<bool()> cancel = {}, int indent = 0) const;

  // Parses UTF-8 JSON text (a leading byte-order mark is skipped). On success
  // *out receives the value; on failure *out is untouched and *error (when
  // given) holds a short message ending in " at byte N". cancel is polled about
  // every 4096 bytes and stops the parse when it answers true; admit is told
  // the bytes about to be committed and refuses them by answering false;
  // rejectDuplicateKeys makes a repeated object key an error instead of the
  // last one winning. A null out returns false.
  static bool Parse(std::string_view text, Json* out, std::string* error = nullptr,
                    std::function<bool()> cancel = {}, std::function<bool(size_t)> admit = {},
                    bool rejectDuplicateKeys = false);

  // Files: see zo/platform/json_file.h, which also completes LoadOutcome and
  // Load for callers of ReadFileWithBackup.
  enum class LoadOutcome : int;
  struct Load;
  static bool ReadFile(const std::filesystem::path& path, Json* out, std::string* error,
                       std::function<bool()> cancel, size_t maxBytes);
  static Load ReadFileWithBackup(const std::filesystem::path& path, Json* out,
                                 std::function<bool(const Json&)> validator, std::function<bool()> cancel,
                                 size_t maxBytes);
  static bool WriteFile(const std::filesystem::path& path, const Json& value, int indent);

  // Same kind and same content (doubles compare as doubles).
  friend bool operator==(const Json& a, const Json& b) { return a.value_ == b.value_; }

 private:
  std::variant<std::monostate, bool, int64_t, uint64_t, double, std::string, Array, Object> value_;
};

// JsonObject's inline members need Json complete.
inline JsonObject::const_iterator JsonObject::begin() const { return members_.begin(); }
inline JsonObject::const_iterator JsonObject::end() const { return members_.end(); }
inline size_t JsonObject::size() const { return members_.size(); }
inline bool JsonObject::empty() const { return members_.empty(); }
inline bool JsonObject::contains(std::string_view key) const { return find(key) != end(); }
inline size_t JsonObject::count(std::string_view key) const { return contains(key) ? 1 : 0; }

}  // namespace zo::platform
