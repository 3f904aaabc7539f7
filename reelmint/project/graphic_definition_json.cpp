#include "reelmint/project/graphic_definition_json.h"

#include "reelmint/project/graphic_authoring_json.h"
#include "reelmint/project/graphic_definition.h"
#include "reelmint/project/graphic_node_json.h"
#include "reelmint/project/graphic_parameter_value_json.h"
#include "reelmint/project/project_file_values.h"
#include "zo/core/text.h"

namespace rmt::project {

using zo::platform::Json;

namespace {

constexpr const char* kAnchorTokens[] = {"top-left", "top",         "top-right", "left",        "center",
                                         "right",    "bottom-left", "bottom",    "bottom-right"};

bool Fail(std::string* error, const char* sentence) {
  if (error != nullptr) *error = sentence;
  return false;
}

bool IsNumber(const Json& value) { return value.IsInt() || value.IsUint() || value.IsDouble(); }

Json StringArray(const std::vector<std::string>& texts) {
  Json array{Json::Array{}};
  for (const std::string& text : texts) array.Push(text);
  return array;
}

}  // namespace

Json SerializeGraphicDefinition(const GraphicDefinition& d) {
  Json object = Json::MakeObject();
  object.Set("id", d.id);
  object.Set("presetId", d.presetId);
  object.Set("presetVersion", d.presetVersion);
  object.Set("sourceHash", d.sourceHash);
  object.Set("name", zo::ToUtf8(d.name));
  if (!d.description.empty()) object.Set("description", zo::ToUtf8(d.description));
  object.Set("category", zo::ToUtf8(d.category));
  object.Set("canvasWidth", d.canvasWidth);
  object.Set("canvasHeight", d.canvasHeight);
  object.Set("fit", d.fit == GraphicFitMode::Stretch ? "stretch" : "fit");
  const auto anchor = static_cast<uint32_t>(d.fitAnchor);
  object.Set("fitAnchor", anchor <= 8 ? kAnchorTokens[anchor] : "center");
  object.Set("defaultDuration", static_cast<int64_t>(d.defaultDuration));
  object.Set("introDuration", static_cast<int64_t>(d.introDuration));
  object.Set("outroDuration", static_cast<int64_t>(d.outroDuration));

  Json fonts{Json::Array{}};
  for (const GraphicFontAsset& font : d.fonts) {
    Json f = Json::MakeObject();
    f.Set("id", font.id);
    f.Set("family", zo::ToUtf8(font.family));
    f.Set("assetPath", font.assetPath);
    f.Set("sha256", font.sha256);
    f.Set("licenseId", font.licenseId);
    f.Set("copyright", font.copyright);
    f.Set("sourceUrl", font.sourceUrl);
    f.Set("supportedScripts", StringArray(font.supportedScripts));
    fonts.Push(std::move(f));
  }
  object.Set("fonts", std::move(fonts));

  Json sounds{Json::Array{}};
  for (const GraphicSoundCue& cue : d.sounds) {
    Json s = Json::MakeObject();
    s.Set("id", cue.id);
    s.Set("name", zo::ToUtf8(cue.name));
    s.Set("soundId", cue.soundId);
    s.Set("parameterId", cue.parameterId);
    s.Set("eventTime", static_cast<int64_t>(cue.eventTime));
    s.Set("gainDb", cue.gainDb);
    sounds.Push(std::move(s));
  }
  object.Set("sounds", std::move(sounds));

  Json parameters{Json::Array{}};
  for (const GraphicParameterDefinition& p : d.parameters) {
    Json j = Json::MakeObject();
    j.Set("id", p.id);
    j.Set("label", zo::ToUtf8(p.label));
    if (!p.detail.empty()) j.Set("detail", zo::ToUtf8(p.detail));
    j.Set("group", zo::ToUtf8(p.group));
    j.Set("type", GraphicParameterTypeToken(p.type));
    j.Set("defaultValue", GraphicParameterValueJson(p.defaultValue));
    j.Set("minimum", p.minimum);
    j.Set("maximum", p.maximum);
    j.Set("keyframable", p.keyframable);
    Json choices{Json::Array{}};
    for (const std::wstring& choice : p.choices) choices.Push(zo::ToUtf8(choice));
    j.Set("choices", std::move(choices));
    parameters.Push(std::move(j));
  }
  object.Set("parameters", std::move(parameters));

  Json bindings{Json::Array{}};
  for (const GraphicParameterBinding& b : d.bindings) {
    Json j = Json::MakeObject();
    j.Set("parameterId", b.parameterId);
    j.Set("nodeId", b.nodeId);
    j.Set("property", b.property);
    j.Set("scale", b.scale);
    j.Set("offset", b.offset);
    bindings.Push(std::move(j));
  }
  object.Set("bindings", std::move(bindings));
  Json nodes{Json::Array{}};
  for (const GraphicNode& node : d.nodes) nodes.Push(GraphicNodeJson(node));
  object.Set("nodes", std::move(nodes));

  if (d.frameRate.num != 0) object.Set("frameRate", RationalJson(d.frameRate));
  if (d.frameQuantize) object.Set("frameQuantize", true);
  const zo::Color& c = d.stageColor;
  if (c.r != 1 || c.g != 1 || c.b != 1 || c.a != 1) object.Set("stageColor", ColorJson(c));
  if (!d.labels.empty()) {
    Json labels{Json::Array{}};
    for (const GraphicLabel& label : d.labels) {
      Json j = Json::MakeObject();
      j.Set("name", zo::ToUtf8(label.name));
      j.Set("time", static_cast<int64_t>(label.time));
      labels.Push(std::move(j));
    }
    object.Set("labels", std::move(labels));
  }
  if (!d.authoring.Empty()) object.Set("authoring", GraphicAuthoringJson(d.authoring));
  return object;
}

bool DeserializeGraphicDefinition(const Json& value, GraphicDefinition* out, std::string* error) {
  if (out == nullptr || !value.IsObject()) return Fail(error, "Expected a Graphic definition object.");
  GraphicDefinition d;
  unsigned long long id = 0;
  if (!ReadDocumentId(value["id"], "Graphic definition", &id, error)) return false;
  d.id = id;
  d.presetId = value["presetId"].AsString("");
  const int64_t presetVersion = value["presetVersion"].AsInt(0);
  if (presetVersion < 0 || presetVersion > 4294967295LL || (value["presetVersion"].IsUint() && presetVersion < 0)) {
    return Fail(error, "A Graphic definition has a preset version outside the range a project can hold.");
  }
  d.presetVersion = static_cast<uint32_t>(presetVersion);
  d.sourceHash = value["sourceHash"].AsString("");
  d.name = value["name"].AsWide(L"");
  d.description = value["description"].AsWide(L"");
  d.category = value["category"].AsWide(L"");
  const int64_t width = value["canvasWidth"].AsInt(0);
  const int64_t height = value["canvasHeight"].AsInt(0);
  if (width < 1 || width > 16384 || height < 1 || height > 16384) {
    return Fail(error, "A Graphic definition has invalid canvas dimensions.");
  }
  d.canvasWidth = static_cast<int32_t>(width);
  d.canvasHeight = static_cast<int32_t>(height);
  if (value["fit"].IsString()) {
    const std::string& fit = value["fit"].AsStringRef();
    if (fit == "stretch") d.fit = GraphicFitMode::Stretch;
    else if (fit == "fit") d.fit = GraphicFitMode::Fit;
  }
  if (value["fitAnchor"].IsString()) {
    const std::string& token = value["fitAnchor"].AsStringRef();
    for (int i = 0; i < 9; ++i) {
      if (token == kAnchorTokens[i]) d.fitAnchor = static_cast<GraphicFitAnchor>(i);
    }
  }
  d.defaultDuration = value["defaultDuration"].AsInt(0);
  d.introDuration = value["introDuration"].AsInt(0);
  d.outroDuration = value["outroDuration"].AsInt(0);
  if (!value["fonts"].IsArray() || !value["parameters"].IsArray() || !value["bindings"].IsArray() ||
      !value["nodes"].IsArray()) {
    return Fail(error, "A Graphic definition is missing a required collection.");
  }
  for (const Json& f : value["fonts"].AsArray()) {
    if (!f.IsObject() || !f["supportedScripts"].IsArray()) return Fail(error, "A Graphic font asset is invalid.");
    GraphicFontAsset font;
    font.id = f["id"].AsString("");
    font.family = f["family"].AsWide(L"");
    font.assetPath = f["assetPath"].AsString("");
    font.sha256 = f["sha256"].AsString("");
    font.licenseId = f["licenseId"].AsString("");
    font.copyright = f["copyright"].AsString("");
    font.sourceUrl = f["sourceUrl"].AsString("");
    for (const Json& script : f["supportedScripts"].AsArray()) font.supportedScripts.push_back(script.AsString(""));
    d.fonts.push_back(std::move(font));
  }
  if (value["sounds"].IsArray()) {
    for (const Json& s : value["sounds"].AsArray()) {
      if (!s.IsObject()) return Fail(error, "A Graphic sound cue is invalid.");
      GraphicSoundCue cue;
      cue.id = s["id"].AsString("");
      cue.name = s["name"].AsWide(L"");
      cue.soundId = s["soundId"].AsString("");
      cue.parameterId = s["parameterId"].AsString("");
      cue.eventTime = s["eventTime"].AsInt(0);
      cue.gainDb = s["gainDb"].AsDouble(0);
      d.sounds.push_back(std::move(cue));
    }
  }
  for (const Json& j : value["parameters"].AsArray()) {
    if (!j.IsObject() || !j["choices"].IsArray()) return Fail(error, "A Graphic parameter definition is invalid.");
    GraphicParameterDefinition p;
    p.id = j["id"].AsString("");
    p.label = j["label"].AsWide(L"");
    p.detail = j["detail"].AsWide(L"");
    p.group = j["group"].AsWide(L"");
    if (!ReadGraphicParameterType(j["type"].AsStringRef(), &p.type)) {
      return Fail(error, "A Graphic parameter definition has an unknown type.");
    }
    if (!ReadGraphicParameterValue(j["defaultValue"], &p.defaultValue, error)) return false;
    p.minimum = j["minimum"].AsDouble(0);
    p.maximum = j["maximum"].AsDouble(1);
    p.keyframable = j["keyframable"].AsBool(false);
    for (const Json& choice : j["choices"].AsArray()) p.choices.push_back(choice.AsWide(L""));
    d.parameters.push_back(std::move(p));
  }
  for (const Json& j : value["bindings"].AsArray()) {
    if (!j.IsObject()) return Fail(error, "A Graphic parameter binding is invalid.");
    GraphicParameterBinding b;
    b.parameterId = j["parameterId"].AsString("");
    b.nodeId = j["nodeId"].AsString("");
    b.property = j["property"].AsString("");
    b.scale = j["scale"].AsDouble(1);
    b.offset = j["offset"].AsDouble(0);
    d.bindings.push_back(std::move(b));
  }
  for (const Json& j : value["nodes"].AsArray()) {
    GraphicNode node;
    if (!ReadGraphicNode(j, &node, error)) return false;
    d.nodes.push_back(std::move(node));
  }
  if (value.Has("frameRate") && !ReadRational(value["frameRate"], &d.frameRate, error)) return false;
  if (value.Has("frameQuantize")) {
    if (!value["frameQuantize"].IsBool()) return Fail(error, "A Graphic frame quantize flag is invalid.");
    d.frameQuantize = value["frameQuantize"].AsBool(false);
  }
  if (value.Has("stageColor") && !ReadColor(value["stageColor"], &d.stageColor, error)) return false;
  if (value.Has("labels")) {
    if (!value["labels"].IsArray()) return Fail(error, "Graphic labels must be an array.");
    for (const Json& j : value["labels"].AsArray()) {
      if (!j.IsObject() || !IsNumber(j["time"])) return Fail(error, "A Graphic label is invalid.");
      GraphicLabel label;
      label.name = j["name"].AsWide(L"");
      label.time = j["time"].AsInt(0);
      d.labels.push_back(std::move(label));
    }
  }
  if (value.Has("authoring") && !ReadGraphicAuthoring(value["authoring"], &d.authoring, error)) return false;
  if (!ValidateGraphicDefinition(d, error)) return false;
  *out = std::move(d);
  return true;
}

}  // namespace rmt::project
