#pragma once
// One description of a program's settings that both loads them from a JSON
// object and saves them into one: a chain of typed bindings, each naming a
// key, the variable that holds the setting, a fallback and optionally a range
// or another normalising function.
//
//   SettingsBinder binder{&loaded, nullptr};
//   binder.Field("maxWidth", width, 1920, 640, 16384).Field("name", name, std::string());
//
// A binding reads the key from `source` when set (missing or unsuitable values
// give the fallback), normalises the variable, then writes it into
// `destination` when set. Bindings never fail. Numbers that do not fit the
// variable's type saturate at its limits; a floating-point value that is not a
// number reads as the fallback and is never written.
//
// Not synchronised: the caller binds on one thread and leaves the two objects
// and the bound variables alone during the chain.

#include <cmath>
#include <string>
#include <string_view>
#include <type_traits>

namespace zo::platform {

class Json;

namespace detail {

// Readers: the value under `key`, or `fallback` when it is missing or of an
// unsuitable type.
bool ReadSetting(const Json& source, std::string_view key, bool fallback);
int ReadSetting(const Json& source, std::string_view key, int fallback);
long long ReadSetting(const Json& source, std::string_view key, long long fallback);
unsigned int ReadSetting(const Json& source, std::string_view key, unsigned int fallback);
unsigned long long ReadSetting(const Json& source, std::string_view key, unsigned long long fallback);
float ReadSetting(const Json& source, std::string_view key, float fallback);
double ReadSetting(const Json& source, std::string_view key, double fallback);
std::string ReadSetting(const Json& source, std::string_view key, const std::string& fallback);
std::wstring ReadSetting(const Json& source, std::string_view key, const std::wstring& fallback);

// Writers: set `key` in `destination` (made an object when it is not one).
void WriteSetting(Json& destination, std::string_view key, bool value);
void WriteSetting(Json& destination, std::string_view key, int value);
void WriteSetting(Json& destination, std::string_view key, long long value);
void WriteSetting(Json& destination, std::string_view key, unsigned int value);
void WriteSetting(Json& destination, std::string_view key, unsigned long long value);
void WriteSetting(Json& destination, std::string_view key, float value);
void WriteSetting(Json& destination, std::string_view key, double value);
void WriteSetting(Json& destination, std::string_view key, const std::string& value);
void WriteSetting(Json& destination, std::string_view key, const std::wstring& value);

template <typename T>
bool IsNotANumber(const T& value) {
  if constexpr (std::is_floating_point_v<T>) {
    return std::isnan(value);
  } else {
    return false;
  }
}

template <typename T>
struct KeepSetting {
  T operator()(const T& value) const { return value; }
};

// Below the minimum gives the minimum, above the maximum the maximum; NaN
// passes unchanged.
template <typename T>
struct ClampSetting {
  T minimum;
  T maximum;
  T operator()(const T& value) const {
    if (value < minimum) return minimum;
    if (maximum < value) return maximum;
    return value;
  }
};

}  // namespace detail

struct SettingsBinder {
  const Json* source = nullptr;  // read from when set; not owned
  Json* destination = nullptr;   // written to when set; not owned

  // The general binding: read (or keep) the variable, apply `normalize`, write.
  template <typename T, typename Normalize>
  SettingsBinder& Field(std::string_view key, T& variable, const std::type_identity_t<T>& fallback,
                        Normalize normalize) {
    if (source) variable = detail::ReadSetting(*source, key, fallback);
    if (detail::IsNotANumber(variable)) variable = fallback;
    variable = normalize(static_cast<const T&>(variable));
    // JSON has no form for NaN: such a value is left out rather than stored.
    if (destination && !detail::IsNotANumber(variable)) detail::WriteSetting(*destination, key, variable);
    return *this;
  }

  template <typename T>
  SettingsBinder& Field(std::string_view key, T& variable, const std::type_identity_t<T>& fallback) {
    return Field(key, variable, fallback, detail::KeepSetting<T>{});
  }

  // Clamps into [minimum, maximum] after reading.
  template <typename T>
  SettingsBinder& Field(std::string_view key, T& variable, const std::type_identity_t<T>& fallback,
                        const std::type_identity_t<T>& minimum, const std::type_identity_t<T>& maximum) {
    return Field(key, variable, fallback, detail::ClampSetting<T>{minimum, maximum});
  }
};

}  // namespace zo::platform
