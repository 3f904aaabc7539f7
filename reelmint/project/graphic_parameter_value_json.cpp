#include "reelmint/project/graphic_parameter_value_json.h"

#include "reelmint/project/curve_json.h"
#include "reelmint/project/project_file_values.h"
#include "zo/core/text.h"

namespace rmt::project {

namespace {

using zo::platform::Json;

constexpr const char* kTypeTokens[] = {"text", "number", "color", "toggle", "choice", "point", "sound", "media"};
constexpr int kTypeCount = static_cast<int>(sizeof(kTypeTokens) / sizeof(kTypeTokens[0]));

}  // namespace

const char* GraphicParameterTypeToken(GraphicParameterType type) {
  const int index = static_cast<int>(type);
  return index >= 0 && index < kTypeCount ? kTypeTokens[index] : "text";
}

bool ReadGraphicParameterType(std::string_view token, GraphicParameterType* out) {
  for (int i = 0; i < kTypeCount; ++i) {
    if (token == kTypeTokens[i]) {
      if (out) *out = static_cast<GraphicParameterType>(i);
      return true;
    }
  }
  return false;
}

Json GraphicColorJson(const GraphicColor& color) {
  Json json = Json::MakeObject();
  json.Set("red", CurveJson(color.red));
  json.Set("green", CurveJson(color.green));
  json.Set("blue", CurveJson(color.blue));
  json.Set("alpha", CurveJson(color.alpha));
  return json;
}

bool ReadGraphicColor(const Json& value, GraphicColor* out, std::string* error) {
  if (!value.IsObject()) return FailWith(error, "Expected a Graphic color object.");
  GraphicColor color;
  if (!ReadCurve(value["red"], &color.red, error) || !ReadCurve(value["green"], &color.green, error) ||
      !ReadCurve(value["blue"], &color.blue, error) || !ReadCurve(value["alpha"], &color.alpha, error)) {
    return false;
  }
  if (out) *out = std::move(color);
  return true;
}

Json GraphicParameterValueJson(const GraphicParameterValue& value) {
  Json json = Json::MakeObject();
  json.Set("type", GraphicParameterTypeToken(value.type));
  switch (value.type) {
    case GraphicParameterType::Text:
      json.Set("text", zo::ToUtf8(value.text));
      break;
    case GraphicParameterType::Number:
      json.Set("number", CurveJson(value.number));
      break;
    case GraphicParameterType::Color:
      json.Set("color", GraphicColorJson(value.color));
      break;
    case GraphicParameterType::Toggle:
      json.Set("toggle", value.toggle);
      break;
    case GraphicParameterType::Choice:
      json.Set("choice", static_cast<int64_t>(value.choice));
      break;
    case GraphicParameterType::Point:
      json.Set("x", CurveJson(value.x));
      json.Set("y", CurveJson(value.y));
      break;
    case GraphicParameterType::Sound:
      json.Set("sound", value.sound);
      break;
    case GraphicParameterType::Media:
      json.Set("mediaId", static_cast<uint64_t>(value.mediaId));
      if (value.sourceIn != kGraphicSourceUnset) json.Set("sourceIn", static_cast<int64_t>(value.sourceIn));
      if (value.sourceOut != kGraphicSourceUnset) json.Set("sourceOut", static_cast<int64_t>(value.sourceOut));
      break;
  }
  return json;
}

bool ReadGraphicParameterValue(const Json& value, GraphicParameterValue* out, std::string* error) {
  if (!value.IsObject()) return FailWith(error, "Expected a Graphic parameter value object.");
  GraphicParameterValue read;
  if (!value["type"].IsString() || !ReadGraphicParameterType(value["type"].AsStringRef(), &read.type)) {
    return FailWith(error, "A Graphic parameter value has an invalid type.");
  }
  switch (read.type) {
    case GraphicParameterType::Text:
      read.text = value["text"].AsWide(std::wstring());
      break;
    case GraphicParameterType::Number:
      if (!ReadCurve(value["number"], &read.number, error)) return false;
      break;
    case GraphicParameterType::Color:
      if (!ReadGraphicColor(value["color"], &read.color, error)) return false;
      break;
    case GraphicParameterType::Toggle:
      read.toggle = value["toggle"].AsBool(false);
      break;
    case GraphicParameterType::Choice:
      // Stored as 32 bits: the low half of the file's integer.
      read.choice = static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(value["choice"].AsInt(0))));
      break;
    case GraphicParameterType::Point:
      if (!ReadCurve(value["x"], &read.x, error) || !ReadCurve(value["y"], &read.y, error)) return false;
      break;
    case GraphicParameterType::Sound:
      read.sound = value["sound"].AsString(std::string());
      break;
    case GraphicParameterType::Media:
      read.mediaId = static_cast<uint64_t>(value["mediaId"].AsInt(0));
      if (value.Has("sourceIn")) read.sourceIn = value["sourceIn"].AsInt(kGraphicSourceUnset);
      if (value.Has("sourceOut")) read.sourceOut = value["sourceOut"].AsInt(kGraphicSourceUnset);
      break;
  }
  if (out) *out = std::move(read);
  return true;
}

}  // namespace rmt::project
