#pragma once
// Small pieces every object reader and writer of the project file shares:
// document ids and the id counter, the rational object {"num", "den"} and the
// colour object {"r", "g", "b", "a"}. Readers leave their target untouched on
// failure and put one sentence into `error` when it is not null.

#include <cstdint>
#include <string>

#include "zo/platform/json.h"

namespace zo {
struct Color;
struct Rational;
}  // namespace zo

namespace rmt::project {

// The largest id a project can hold (2^48).
inline constexpr unsigned long long kMaxDocumentId = 1ULL << 48;

// Reads a project id. Missing, null or text reads as 0 and succeeds; callers
// decide whether 0 is acceptable. `noun` names the object in the sentence.
bool ReadDocumentId(const zo::platform::Json& value, const char* noun, unsigned long long* out,
                    std::string* error);

// Keeps a project's id counter at or above every id read from its file:
// counter = max(counter, min(id, 2^48)); it is never lowered.
void RaiseIdCounter(unsigned long long* counter, unsigned long long id);

zo::platform::Json RationalJson(const zo::Rational& value);
// Reduces the pair and moves the sign to the numerator (0/n reads as 0/1).
bool ReadRational(const zo::platform::Json& value, zo::Rational* out, std::string* error);

zo::platform::Json ColorJson(const zo::Color& value);
// Channels must be finite; each is clamped to 0..1. Alpha defaults to 1.
bool ReadColor(const zo::platform::Json& value, zo::Color* out, std::string* error);

// Puts `sentence` into `error` when it is not null; returns false.
bool FailWith(std::string* error, const char* sentence);

}  // namespace rmt::project
