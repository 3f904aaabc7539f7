#pragma once
// The file form of a title: the title object with its animation, and the
// unit-motion, marquee and unit-program objects nested in it. The same object
// stores a title clip's title, a caption style's look and title-valued effect
// parameters. Writers never fail; readers fill the whole target or leave it
// untouched and put one sentence into `error` (which may be null).

#include <string>
#include <string_view>

#include "reelmint/project/title_text.h"
#include "zo/platform/json.h"

namespace rmt::project {

zo::platform::Json TitleJson(const TitleText& title);
zo::platform::Json WriteUnitMotion(const UnitMotion& motion);
zo::platform::Json WriteUnitProgram(const TitleUnitProgram& program);

bool ReadTitle(const zo::platform::Json& value, TitleText* out, std::string* error);
// The motion's preset is not part of the object and reads as None.
bool ReadUnitMotion(const zo::platform::Json& value, UnitMotion* out, std::string* error);
bool ReadMarquee(const zo::platform::Json& value, TitleMarquee* out, std::string* error);
// An empty group list leaves the box as it was.
bool ReadUnitProgram(const zo::platform::Json& value, TitleUnitProgramBox* out, std::string* error);

bool ReadTextAlign(std::string_view token, TextAlign* out);
bool ReadVerticalAlign(std::string_view token, TextVerticalAlign* out);
// 1 for "word", 2 for "line", 0 (character) for anything else.
TitleAnimationUnit ReadUnitKindKey(std::string_view token);
// Ticks within 100 days either way; `name` completes the range sentence.
bool ReadAnimationTicks(const zo::platform::Json& value, const char* name, long long* out, std::string* error);

// The file key of a preset; "none" for 0 and for values outside the table.
const char* TitleAnimationKey(TitleAnimationPreset preset);
// Current keys and the keys of retired presets; false (target untouched) for
// anything else or a null target.
bool ReadTitleAnimationPresetKey(std::string_view key, TitleAnimationPreset* out);
inline bool TitleAnimationFromKey(std::string_view key, TitleAnimationPreset* out) {
  return ReadTitleAnimationPresetKey(key, out);
}

}  // namespace rmt::project
