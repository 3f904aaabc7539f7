#include "reelmint/project/transcript_json.h"

#include <algorithm>
#include <utility>

#include "reelmint/project/project_file_values.h"
#include "reelmint/project/transcript_flow_text.h"
#include "zo/core/text.h"
#include "reelmint/project/json_token_table.h"

namespace rmt::project {

namespace {

using json_tokens::TokenOf;

using zo::platform::Json;

constexpr const char* kOriginTokens[] = {"manual", "imported", "osApple", "osWindows", "whisper"};
constexpr const char* kPresetTokens[] = {"inherit", "broadcast", "openCaption", "newsroom", "boldSocial", "minimal"};
constexpr const char* kAlignTokens[] = {"inherit", "left", "center", "right"};

// The empty string, an absent key and a value that is not a string read as 0;
// -1 for unknown text.
template <size_t N>
int ReadToken(const char* const (&tokens)[N], const Json& value) {
  if (!value.IsString()) return 0;
  const std::string& token = value.AsStringRef();
  if (token.empty()) return 0;
  for (size_t i = 0; i < N; ++i) {
    if (token == tokens[i]) return static_cast<int>(i);
  }
  return -1;
}

Json WordJson(const TranscriptWord& word) {
  Json json = Json::MakeObject();
  json.Set("sourceStart", static_cast<int64_t>(word.sourceStart));
  json.Set("sourceEnd", static_cast<int64_t>(word.sourceEnd));
  json.Set("text", zo::ToUtf8(word.text));
  if (word.confidence != 1.0f) json.Set("confidence", static_cast<double>(word.confidence));
  if (word.timeInterpolated) json.Set("timeInterpolated", true);
  return json;
}

Json OverrideJson(const TranscriptCueStyleOverride& style) {
  Json json = Json::MakeObject();
  json.Set("sourceStart", static_cast<int64_t>(style.sourceStart));
  if (style.preset != 0) json.Set("preset", TokenOf(kPresetTokens, style.preset));
  if (style.boldSet != 0) json.Set("bold", style.bold != 0);
  if (style.italicSet != 0) json.Set("italic", style.italic != 0);
  if (style.align != 0) json.Set("align", TokenOf(kAlignTokens, style.align));
  return json;
}

}  // namespace

Json TranscriptJson(const Transcript& transcript) {
  Json json = Json::MakeObject();
  if (!transcript.locale.empty()) json.Set("locale", zo::ToUtf8(transcript.locale));
  if (transcript.origin != TranscriptOrigin::Manual) {
    json.Set("origin", TokenOf(kOriginTokens, static_cast<long long>(transcript.origin)));
  }
  if (transcript.userEdited) json.Set("userEdited", true);
  Json::Array words;
  words.reserve(transcript.words.size());
  for (const TranscriptWord& word : transcript.words) words.push_back(WordJson(word));
  json.Set("words", Json(std::move(words)));
  if (!transcript.breakTicks.empty()) {
    Json::Array breaks;
    breaks.reserve(transcript.breakTicks.size());
    for (long long tick : transcript.breakTicks) breaks.emplace_back(static_cast<int64_t>(tick));
    json.Set("breakTicks", Json(std::move(breaks)));
  }
  Json::Array overrides;
  for (const TranscriptCueStyleOverride& style : transcript.cueStyleOverrides) {
    if (style.CarriesStyle()) overrides.push_back(OverrideJson(style));
  }
  if (!overrides.empty()) json.Set("cueStyleOverrides", Json(std::move(overrides)));
  return json;
}

bool ReadTranscript(const Json& value, Transcript* out, std::string* error) {
  if (!value.IsObject()) return FailWith(error, "Expected a transcript object.");
  Transcript transcript;
  transcript.locale = value["locale"].AsWide(std::wstring());
  const int origin = ReadToken(kOriginTokens, value["origin"]);
  if (origin < 0) return FailWith(error, "A transcript has an invalid origin.");
  transcript.origin = static_cast<TranscriptOrigin>(origin);
  transcript.userEdited = value["userEdited"].AsBool(false);

  const Json& words = value["words"];
  if (!words.IsNull() && !words.IsArray()) return FailWith(error, "Transcript words must be an array.");
  transcript.words.reserve(words.Size());
  for (const Json& element : words.AsArray()) {
    if (!element.IsObject()) return FailWith(error, "A transcript word must be an object.");
    TranscriptWord word;
    word.sourceStart = element["sourceStart"].AsInt(0);
    word.sourceEnd = element["sourceEnd"].AsInt(0);
    word.text = element["text"].AsWide(std::wstring());
    word.confidence = static_cast<float>(element["confidence"].AsDouble(1.0));
    word.timeInterpolated = element["timeInterpolated"].AsBool(false);
    transcript.words.push_back(std::move(word));
  }

  const Json& breaks = value["breakTicks"];
  if (!breaks.IsNull() && !breaks.IsArray()) return FailWith(error, "Transcript break ticks must be an array.");
  transcript.breakTicks.reserve(breaks.Size());
  for (const Json& element : breaks.AsArray()) transcript.breakTicks.push_back(element.AsInt(0));

  const Json& overrides = value["cueStyleOverrides"];
  if (!overrides.IsNull() && !overrides.IsArray()) {
    return FailWith(error, "Transcript cue style overrides must be an array.");
  }
  for (const Json& element : overrides.AsArray()) {
    if (!element.IsObject()) return FailWith(error, "A transcript cue style override must be an object.");
    TranscriptCueStyleOverride style;
    style.sourceStart = element["sourceStart"].AsInt(0);
    const int preset = ReadToken(kPresetTokens, element["preset"]);
    if (preset < 0) return FailWith(error, "A transcript cue style has an invalid preset.");
    style.preset = static_cast<uint8_t>(preset);
    if (!element["bold"].IsNull()) {
      style.boldSet = 1;
      style.bold = element["bold"].AsBool(false) ? 1 : 0;
    }
    if (!element["italic"].IsNull()) {
      style.italicSet = 1;
      style.italic = element["italic"].AsBool(false) ? 1 : 0;
    }
    const int align = ReadToken(kAlignTokens, element["align"]);
    if (align < 0) return FailWith(error, "A transcript cue style has an invalid alignment.");
    style.align = static_cast<uint8_t>(align);
    if (style.CarriesStyle()) transcript.cueStyleOverrides.push_back(style);
  }
  std::stable_sort(transcript.cueStyleOverrides.begin(), transcript.cueStyleOverrides.end(),
                   [](const TranscriptCueStyleOverride& a, const TranscriptCueStyleOverride& b) {
                     return a.sourceStart < b.sourceStart;
                   });
  MakeTranscriptWordsMonotonic(transcript.words);
  if (out) *out = std::move(transcript);
  return true;
}

}  // namespace rmt::project
