#include "reelmint/project/title_json.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <utility>

#include "reelmint/project/project_file_values.h"
#include "zo/core/color.h"
#include "zo/core/text.h"
#include "reelmint/project/json_token_table.h"

namespace rmt::project {

namespace {

using json_tokens::IndexOf;
using json_tokens::TokenOf;

using zo::platform::Json;

constexpr long long kMaxAnimationTicks = 2'194'698'240'000'000'000LL;  // 100 days
constexpr size_t kMaxMarks = 4096;

constexpr const char* kAlignTokens[] = {"left", "center", "right", "justify"};
constexpr const char* kVerticalTokens[] = {"top", "middle", "bottom"};
constexpr const char* kFitTokens[] = {"box", "text", "lines"};
constexpr const char* kUnitTokens[] = {"character", "word", "line"};
constexpr const char* kEaseTokens[] = {"linear", "outCubic", "outBack", "inOutCubic"};
constexpr const char* kPreStateTokens[] = {"entrance", "neutral"};
constexpr const char* kOrderTokens[] = {"forward", "reverse", "centerOut", "edgesIn", "shuffled"};
constexpr const char* kDirectionTokens[] = {"left", "right", "up", "down"};
constexpr const char* kCadenceTokens[] = {"pixel", "character", "word", "sentence"};
constexpr const char* kAlignmentTokens[] = {"start", "center", "end"};
constexpr const char* kPresetKeys[] = {"none",        "typewriter",   "fadeUnits",      "pop",        "bounce",
                                       "slideUp",     "marquee",      "wordPop",        "wordWave",   "wordTumble",
                                       "skewSlide",   "shearSnap",    "jellyMorph",     "cuteHop",    "heartbeatWords",
                                       "rainbowMorph", "candyPop",    "confettiToss",   "neonPulse"};
constexpr const char* kRetiredTypeOnKeys[] = {
    "ashReveal",     "laserEtch",      "teethType",     "pixelSpawn",        "sparkWelded",
    "powerUpType",   "comboCounter",   "inkScribbleIn", "corruptDecode",     "copperBarType",
    "alienEggHatch", "slimeAlphabet",  "photocopierJam", "fractalAlphabet",  "confettiGrammar",
    "waveformLetters", "arcadeInsertCoin", "speechBubbleFight", "cardboardPuppetType", "argumentativeSubtitle"};
constexpr const char* kRetiredPopKeys[] = {
    "toonBonk",         "rubberWord",          "comicShout",      "meltingCaption",     "flamingHeadline",
    "fireExtinguisherExit", "bossTitle",       "criticalHit",     "lowHealthSubtitle",  "voxelAvalanche",
    "glitchPossession", "rasterRibbon",        "plasmaFill",      "infiniteZoomTitle",  "kaleidoscopeKaraoke",
    "metaballLetters",  "chromeScroller",      "perspectiveGridCrawl", "eyeballText",   "googlyCaption",
    "panicStamp",       "claySquish",          "drumSoloTypography", "runawayCredits",  "stageFright",
    "tooMuchEntrance"};

// A token read with a default: an unknown token gives the default.
template <typename Enum, size_t N>
Enum EnumOr(const char* const (&tokens)[N], const Json& value, Enum fallback) {
  const int index = IndexOf(tokens, value.AsString(std::string()));
  return index < 0 ? fallback : static_cast<Enum>(index);
}

long long SaturatingAdd(long long a, long long b) {
  long long sum = 0;
  if (__builtin_add_overflow(a, b, &sum)) return b > 0 ? std::numeric_limits<long long>::max() : std::numeric_limits<long long>::min();
  return sum;
}

bool ColorEquals(const zo::Color& c, float r, float g, float b, float a) {
  return c.r == r && c.g == g && c.b == b && c.a == a;
}

Json MarksJson(const std::vector<long long>& marks) {
  Json::Array array;
  array.reserve(marks.size());
  for (long long mark : marks) array.emplace_back(static_cast<int64_t>(mark));
  return Json(std::move(array));
}

bool ReadMarks(const Json& value, const char* tooMany, std::vector<long long>* out, std::string* error) {
  if (!value.IsArray()) return true;
  if (value.Size() > kMaxMarks) return FailWith(error, tooMany);
  std::vector<long long> marks;
  marks.reserve(value.Size());
  for (const Json& element : value.AsArray()) {
    long long mark = 0;
    if (!ReadAnimationTicks(element, "mark", &mark, error)) return false;
    marks.push_back(mark);
  }
  *out = std::move(marks);
  return true;
}

Json MarqueeJson(const TitleMarquee& marquee) {
  Json json = Json::MakeObject();
  json.Set("direction", TokenOf(kDirectionTokens, marquee.direction, 0));
  json.Set("cadence", TokenOf(kCadenceTokens, marquee.cadence, 0));
  json.Set("alignment", TokenOf(kAlignmentTokens, marquee.alignment, 1));
  json.Set("speed", marquee.speed);
  json.Set("pauseSeconds", marquee.pauseSeconds);
  json.Set("rotation", marquee.rotation);
  return json;
}

bool TreatmentWritten(const TitleUnitGroup& group) {
  return group.colorEnabled || !ColorEquals(group.color, 1, 1, 1, 1) || group.opacity != 1 || group.scale != 1;
}

Json SegmentJson(const TitleUnitSegment& segment) {
  Json json = Json::MakeObject();
  json.Set("begin", static_cast<int64_t>(segment.begin));
  json.Set("end", static_cast<int64_t>(segment.end));
  json.Set("motion", WriteUnitMotion(segment.motion));
  if (segment.timing == TitleUnitTiming::Marks) json.Set("timing", "marks");
  if (!segment.marks.empty()) json.Set("marks", MarksJson(segment.marks));
  if (segment.shape != TitleUnitSegmentShape::Once) {
    json.Set("shape", segment.shape == TitleUnitSegmentShape::Cycle ? "cycle" : "once");
  }
  // Every repeat count below 1 means "as many as fit"; it is written as 0,
  // the one such count the reader accepts.
  const int32_t repeat = std::max<int32_t>(segment.repeat, 0);
  if (repeat != 1) json.Set("repeat", static_cast<int64_t>(repeat));
  if (segment.period != 0) json.Set("period", static_cast<int64_t>(segment.period));
  if (segment.motion.preset != TitleAnimationPreset::None) json.Set("preset", TitleAnimationKey(segment.motion.preset));
  return json;
}

bool ReadSegment(const Json& value, TitleUnitSegment* out, std::string* error) {
  if (!value.IsObject()) return FailWith(error, "Expected a title unit segment object.");
  TitleUnitSegment segment;
  if (!ReadAnimationTicks(value["begin"], "segment begin", &segment.begin, error) ||
      !ReadAnimationTicks(value["end"], "segment end", &segment.end, error) ||
      !ReadAnimationTicks(value["period"], "segment period", &segment.period, error)) {
    return false;
  }
  segment.timing = value["timing"].AsString(std::string()) == "marks" ? TitleUnitTiming::Marks : TitleUnitTiming::Stagger;
  if (!ReadMarks(value["marks"], "A title animation segment carries more marks than a project can hold.",
                 &segment.marks, error)) {
    return false;
  }
  segment.shape = value["shape"].AsString("once") == "cycle" ? TitleUnitSegmentShape::Cycle : TitleUnitSegmentShape::Once;
  const long long repeat = value["repeat"].AsInt(1);
  if (repeat < 0 || repeat > std::numeric_limits<int32_t>::max()) {
    return FailWith(error, "A title animation segment repeats a number of times a project cannot hold.");
  }
  segment.repeat = static_cast<int32_t>(repeat);
  if (value.Has("motion") && !ReadUnitMotion(value["motion"], &segment.motion, error)) return false;
  if (value.Has("preset")) {
    TitleAnimationPreset preset = TitleAnimationPreset::None;
    if (ReadTitleAnimationPresetKey(value["preset"].AsString(std::string()), &preset)) segment.motion.preset = preset;
  }
  *out = std::move(segment);
  return true;
}

bool ReadGroup(const Json& value, TitleUnitGroup* out, std::string* error) {
  if (!value.IsObject()) return FailWith(error, "Expected a title unit group object.");
  TitleUnitGroup group;
  const Json& spans = value["spans"];
  if (spans.IsArray()) {
    group.spans.reserve(spans.Size());
    for (const Json& span : spans.AsArray()) {
      if (!span.IsObject()) return FailWith(error, "A title unit group has an invalid range.");
      const long long begin = span["begin"].AsInt(0);
      const long long end = span["end"].AsInt(0);
      if (begin < 0 || end < 0) return FailWith(error, "A title unit group has a negative range.");
      group.spans.emplace_back(begin, end);
    }
  }
  group.match = value["match"].AsWide(std::wstring());
  group.unit = ReadUnitKindKey(value["unit"].AsString(std::string()));
  if (value.Has("treatment")) {
    const Json& treatment = value["treatment"];
    if (!treatment.IsObject()) return FailWith(error, "Expected a title unit treatment object.");
    group.colorEnabled = treatment["colorEnabled"].AsBool(false);
    if (treatment.Has("color")) ReadColor(treatment["color"], &group.color, nullptr);
    group.opacity = treatment["opacity"].AsDouble(1);
    group.scale = treatment["scale"].AsDouble(1);
  }
  const Json& segments = value["segments"];
  if (segments.IsArray()) {
    group.segments.reserve(segments.Size());
    for (const Json& element : segments.AsArray()) {
      TitleUnitSegment segment;
      if (!ReadSegment(element, &segment, error)) return false;
      group.segments.push_back(std::move(segment));
    }
  }
  *out = std::move(group);
  return true;
}

Json AnimationJson(const TitleAnimation& animation) {
  Json json = Json::MakeObject();
  json.Set("enabled", animation.enabled);
  json.Set("preset", TitleAnimationKey(animation.preset));
  json.Set("unit", TokenOf(kUnitTokens, animation.unit, 0));
  json.Set("begin", static_cast<int64_t>(animation.begin));
  long long end = 0;
  if (animation.end > animation.begin) {
    end = animation.end;
  } else if (animation.entranceDuration >= 1) {
    end = SaturatingAdd(animation.begin, animation.entranceDuration);
  }
  json.Set("end", static_cast<int64_t>(end));
  if (animation.timing == TitleUnitTiming::Marks) json.Set("timing", "marks");
  if (!animation.marks.empty()) json.Set("marks", MarksJson(animation.marks));
  if (!(animation.motion == UnitMotion())) json.Set("motion", WriteUnitMotion(animation.motion));
  if (!(animation.marquee == TitleMarquee())) json.Set("marquee", MarqueeJson(animation.marquee));
  if (animation.program && !animation.program->groups.empty()) {
    json.Set("program", WriteUnitProgram(*animation.program));
  }
  return json;
}

bool ReadAnimation(const Json& value, TitleAnimation* out, std::string* error) {
  if (!value.IsObject()) return FailWith(error, "Expected a title animation object.");
  TitleAnimation animation;
  animation.enabled = value["enabled"].AsBool(false);
  TitleAnimationPreset preset = TitleAnimationPreset::None;
  if (ReadTitleAnimationPresetKey(value["preset"].AsString("none"), &preset)) animation.preset = preset;
  animation.unit = ReadUnitKindKey(value["unit"].AsString("character"));
  if (!ReadAnimationTicks(value["entranceDuration"], "entrance duration", &animation.entranceDuration, error) ||
      !ReadAnimationTicks(value["begin"], "begin", &animation.begin, error) ||
      !ReadAnimationTicks(value["end"], "end", &animation.end, error)) {
    return false;
  }
  if (animation.entranceDuration < 0) return FailWith(error, "A title animation has a negative entrance duration.");
  // Both ends lie within 100 days of zero, so neither sum nor difference overflows.
  if (animation.begin < animation.end) {
    animation.entranceDuration = animation.end - animation.begin;
  } else if (animation.entranceDuration != 0) {
    animation.end = animation.begin + animation.entranceDuration;
  }
  animation.timing = value["timing"].AsString(std::string()) == "marks" ? TitleUnitTiming::Marks : TitleUnitTiming::Stagger;
  if (!ReadMarks(value["marks"], "A title animation carries more marks than a project can hold.", &animation.marks,
                 error)) {
    return false;
  }
  if (value.Has("motion") && !ReadUnitMotion(value["motion"], &animation.motion, error)) return false;
  if (value.Has("marquee") && !ReadMarquee(value["marquee"], &animation.marquee, error)) return false;
  if (value.Has("program") && !ReadUnitProgram(value["program"], &animation.program, error)) return false;
  *out = std::move(animation);
  return true;
}

}  // namespace

const char* TitleAnimationKey(TitleAnimationPreset preset) { return TokenOf(kPresetKeys, preset, 0); }

bool ReadTitleAnimationPresetKey(std::string_view key, TitleAnimationPreset* out) {
  if (!out) return false;
  int index = IndexOf(kPresetKeys, key);
  if (index < 0 && IndexOf(kRetiredTypeOnKeys, key) >= 0) index = static_cast<int>(TitleAnimationPreset::TypeOn);
  if (index < 0 && IndexOf(kRetiredPopKeys, key) >= 0) index = static_cast<int>(TitleAnimationPreset::Pop);
  if (index < 0) return false;
  *out = static_cast<TitleAnimationPreset>(index);
  return true;
}

bool ReadTextAlign(std::string_view token, TextAlign* out) {
  const int index = IndexOf(kAlignTokens, token);
  if (index < 0) return false;
  if (out) *out = static_cast<TextAlign>(index);
  return true;
}

bool ReadVerticalAlign(std::string_view token, TextVerticalAlign* out) {
  const int index = IndexOf(kVerticalTokens, token);
  if (index < 0) return false;
  if (out) *out = static_cast<TextVerticalAlign>(index);
  return true;
}

TitleAnimationUnit ReadUnitKindKey(std::string_view token) {
  if (token == "word") return TitleAnimationUnit::Word;
  if (token == "line") return TitleAnimationUnit::Line;
  return TitleAnimationUnit::Character;
}

bool ReadAnimationTicks(const Json& value, const char* name, long long* out, std::string* error) {
  const long long ticks = value.AsInt(0);
  if (ticks < -kMaxAnimationTicks || ticks > kMaxAnimationTicks) {
    if (error) *error = std::string("A title animation ") + (name ? name : "time") + " is outside the range a project can hold.";
    return false;
  }
  if (out) *out = ticks;
  return true;
}

Json WriteUnitMotion(const UnitMotion& motion) {
  Json json = Json::MakeObject();
  json.Set("ease", TokenOf(kEaseTokens, motion.ease, 0));
  json.Set("preState", TokenOf(kPreStateTokens, motion.preState, 0));
  json.Set("order", TokenOf(kOrderTokens, motion.order, 0));
  json.Set("seed", static_cast<int64_t>(motion.seed));
  json.Set("overlap", motion.overlap);
  json.Set("syncOffset", static_cast<int64_t>(motion.syncOffset));
  json.Set("unitDuration", static_cast<int64_t>(motion.unitDuration));
  json.Set("offsetX", motion.offsetX);
  json.Set("offsetY", motion.offsetY);
  json.Set("scaleX", motion.scaleX);
  json.Set("scaleY", motion.scaleY);
  json.Set("rotation", motion.rotation);
  json.Set("skewX", motion.skewX);
  json.Set("skewY", motion.skewY);
  json.Set("opacity", motion.opacity);
  json.Set("colorMix", motion.colorMix);
  json.Set("color", ColorJson(motion.color));
  return json;
}

bool ReadUnitMotion(const Json& value, UnitMotion* out, std::string* error) {
  if (!value.IsObject()) return FailWith(error, "Expected a title unit motion object.");
  UnitMotion motion;
  motion.ease = EnumOr(kEaseTokens, value["ease"], TitleUnitEase::Linear);
  motion.preState = EnumOr(kPreStateTokens, value["preState"], TitleUnitPreState::Entrance);
  motion.order = EnumOr(kOrderTokens, value["order"], TitleUnitOrder::Forward);
  motion.seed = static_cast<uint32_t>(static_cast<uint64_t>(value["seed"].AsInt(0)));
  motion.overlap = value["overlap"].AsDouble(0.55);
  if (!ReadAnimationTicks(value["syncOffset"], "sync offset", &motion.syncOffset, error) ||
      !ReadAnimationTicks(value["unitDuration"], "unit duration", &motion.unitDuration, error)) {
    return false;
  }
  motion.offsetX = value["offsetX"].AsDouble(0);
  motion.offsetY = value["offsetY"].AsDouble(0);
  motion.scaleX = value["scaleX"].AsDouble(1);
  motion.scaleY = value["scaleY"].AsDouble(1);
  motion.rotation = value["rotation"].AsDouble(0);
  motion.skewX = value["skewX"].AsDouble(0);
  motion.skewY = value["skewY"].AsDouble(0);
  motion.opacity = value["opacity"].AsDouble(1);
  motion.colorMix = value["colorMix"].AsDouble(0);
  if (value.Has("color")) ReadColor(value["color"], &motion.color, nullptr);
  motion.preset = TitleAnimationPreset::None;
  if (out) *out = std::move(motion);
  return true;
}

bool ReadMarquee(const Json& value, TitleMarquee* out, std::string* error) {
  if (!value.IsObject()) return FailWith(error, "Expected a title marquee object.");
  TitleMarquee marquee;
  marquee.direction = EnumOr(kDirectionTokens, value["direction"], TitleMarqueeDirection::Left);
  marquee.cadence = EnumOr(kCadenceTokens, value["cadence"], TitleMarqueeCadence::Pixel);
  marquee.alignment = EnumOr(kAlignmentTokens, value["alignment"], TitleMarqueeAlignment::Center);
  // std::clamp passes NaN through; a NaN reads as the default instead.
  auto clamped = [](double v, double fallback, double lo, double hi) { return v == v ? std::clamp(v, lo, hi) : fallback; };
  marquee.speed = clamped(value["speed"].AsDouble(0.2), 0.2, 0.01, 4);
  marquee.pauseSeconds = clamped(value["pauseSeconds"].AsDouble(0), 0, 0, 60);
  marquee.rotation = clamped(value["rotation"].AsDouble(0), 0, -180, 180);
  if (out) *out = marquee;
  return true;
}

Json WriteUnitProgram(const TitleUnitProgram& program) {
  Json::Array groups;
  groups.reserve(program.groups.size());
  for (const TitleUnitGroup& group : program.groups) {
    Json json = Json::MakeObject();
    json.Set("unit", TokenOf(kUnitTokens, group.unit, 0));
    if (!group.spans.empty()) {
      Json::Array spans;
      spans.reserve(group.spans.size());
      for (const auto& [begin, end] : group.spans) {
        Json span = Json::MakeObject();
        span.Set("begin", static_cast<int64_t>(begin));
        span.Set("end", static_cast<int64_t>(end));
        spans.push_back(std::move(span));
      }
      json.Set("spans", Json(std::move(spans)));
    }
    if (!group.match.empty()) json.Set("match", zo::ToUtf8(group.match));
    if (TreatmentWritten(group)) {
      Json treatment = Json::MakeObject();
      if (group.colorEnabled) treatment.Set("colorEnabled", true);
      if (group.colorEnabled || !ColorEquals(group.color, 1, 1, 1, 1)) treatment.Set("color", ColorJson(group.color));
      if (group.opacity != 1) treatment.Set("opacity", group.opacity);
      if (group.scale != 1) treatment.Set("scale", group.scale);
      json.Set("treatment", std::move(treatment));
    }
    if (!group.segments.empty()) {
      Json::Array segments;
      segments.reserve(group.segments.size());
      for (const TitleUnitSegment& segment : group.segments) segments.push_back(SegmentJson(segment));
      json.Set("segments", Json(std::move(segments)));
    }
    groups.push_back(std::move(json));
  }
  Json json = Json::MakeObject();
  json.Set("groups", Json(std::move(groups)));
  return json;
}

bool ReadUnitProgram(const Json& value, TitleUnitProgramBox* out, std::string* error) {
  if (!value.IsObject()) return FailWith(error, "Expected a title unit program object.");
  const Json& groups = value["groups"];
  if (!groups.IsArray()) return FailWith(error, "A title unit program has no group list.");
  TitleUnitProgram program;
  program.groups.reserve(groups.Size());
  for (const Json& element : groups.AsArray()) {
    TitleUnitGroup group;
    if (!ReadGroup(element, &group, error)) return false;
    program.groups.push_back(std::move(group));
  }
  if (!program.groups.empty() && out) *out = TitleUnitProgramBox(std::move(program));
  return true;
}

Json TitleJson(const TitleText& title) {
  Json json = Json::MakeObject();
  json.Set("text", zo::ToUtf8(title.text));
  json.Set("fontFamily", zo::ToUtf8(title.fontFamily));
  if (title.fontMediaId != 0) json.Set("fontMediaId", static_cast<uint64_t>(title.fontMediaId));
  json.Set("fontSize", title.fontSize);
  json.Set("bold", title.bold);
  json.Set("italic", title.italic);
  json.Set("tracking", title.tracking);
  json.Set("lineHeight", title.lineHeight);
  json.Set("multiline", title.multiline);
  json.Set("wordWrap", title.wordWrap);
  json.Set("boxX", title.boxX);
  json.Set("boxY", title.boxY);
  json.Set("boxWidth", title.boxWidth);
  json.Set("boxHeight", title.boxHeight);
  json.Set("align", TokenOf(kAlignTokens, title.align, 1));
  json.Set("verticalAlign", TokenOf(kVerticalTokens, title.verticalAlign, 1));
  json.Set("paddingLeft", title.paddingLeft);
  json.Set("paddingTop", title.paddingTop);
  json.Set("paddingRight", title.paddingRight);
  json.Set("paddingBottom", title.paddingBottom);
  json.Set("hugText", title.hugText);
  json.Set("fill", ColorJson(title.fill));
  json.Set("strokeEnabled", title.strokeEnabled);
  json.Set("strokeWidth", title.strokeWidth);
  json.Set("strokeColor", ColorJson(title.strokeColor));
  json.Set("shadowEnabled", title.shadowEnabled);
  json.Set("shadowOffsetX", title.shadowOffsetX);
  json.Set("shadowOffsetY", title.shadowOffsetY);
  json.Set("shadowBlur", title.shadowBlur);
  json.Set("shadowOpacity", title.shadowOpacity);
  json.Set("shadowColor", ColorJson(title.shadowColor));
  json.Set("backgroundEnabled", title.backgroundEnabled);
  json.Set("backgroundColor", ColorJson(title.backgroundColor));
  json.Set("backgroundRadius", title.backgroundRadius);
  json.Set("backgroundFit", TokenOf(kFitTokens, title.backgroundFit, 0));
  json.Set("animation", AnimationJson(title.animation));
  return json;
}

bool ReadTitle(const Json& value, TitleText* out, std::string* error) {
  if (!value.IsObject()) return FailWith(error, "Expected a title object.");
  TitleText title;
  title.text = value["text"].AsWide(L"Title");
  title.fontFamily = value["fontFamily"].AsWide(L"Urbanist");
  title.fontMediaId = value["fontMediaId"].AsUint(0);
  title.fontSize = value["fontSize"].AsDouble(72);
  title.bold = value["bold"].AsBool(false);
  title.italic = value["italic"].AsBool(false);
  title.tracking = value["tracking"].AsDouble(0);
  title.lineHeight = value["lineHeight"].AsDouble(1.2);
  title.multiline = value["multiline"].AsBool(true);
  title.wordWrap = value["wordWrap"].AsBool(true);
  title.boxX = value["boxX"].AsDouble(0);
  title.boxY = value["boxY"].AsDouble(0);
  title.boxWidth = value["boxWidth"].AsDouble(0);
  title.boxHeight = value["boxHeight"].AsDouble(0);
  if (!ReadTextAlign(value["align"].AsString("center"), &title.align)) {
    return FailWith(error, "A title has an unknown horizontal alignment.");
  }
  if (!ReadVerticalAlign(value["verticalAlign"].AsString("middle"), &title.verticalAlign)) {
    return FailWith(error, "A title has an unknown vertical alignment.");
  }
  title.paddingLeft = value["paddingLeft"].AsDouble(24);
  title.paddingTop = value["paddingTop"].AsDouble(12);
  title.paddingRight = value["paddingRight"].AsDouble(24);
  title.paddingBottom = value["paddingBottom"].AsDouble(12);
  title.hugText = value["hugText"].AsBool(false);
  if (value.Has("fill") && !ReadColor(value["fill"], &title.fill, error)) return false;
  title.strokeEnabled = value["strokeEnabled"].AsBool(false);
  title.strokeWidth = value["strokeWidth"].AsDouble(4);
  if (value.Has("strokeColor") && !ReadColor(value["strokeColor"], &title.strokeColor, error)) return false;
  title.shadowEnabled = value["shadowEnabled"].AsBool(false);
  title.shadowOffsetX = value["shadowOffsetX"].AsDouble(0);
  title.shadowOffsetY = value["shadowOffsetY"].AsDouble(6);
  title.shadowBlur = value["shadowBlur"].AsDouble(8);
  title.shadowOpacity = value["shadowOpacity"].AsDouble(60);
  if (value.Has("shadowColor") && !ReadColor(value["shadowColor"], &title.shadowColor, error)) return false;
  title.backgroundEnabled = value["backgroundEnabled"].AsBool(false);
  if (value.Has("backgroundColor") && !ReadColor(value["backgroundColor"], &title.backgroundColor, error)) return false;
  title.backgroundRadius = value["backgroundRadius"].AsDouble(0);
  const int fit = IndexOf(kFitTokens, value["backgroundFit"].AsString("box"));
  if (fit < 0) return FailWith(error, "A title has an unknown plate fit.");
  title.backgroundFit = static_cast<TitleBackgroundFit>(fit);
  if (value.Has("animation") && !ReadAnimation(value["animation"], &title.animation, error)) return false;
  if (out) *out = std::move(title);
  return true;
}

}  // namespace rmt::project
