#include "reelmint/project/project_document_json.h"

#include <charconv>
#include <cstdio>
#include <unordered_set>

#include "reelmint/project/graphic_definition_json.h"
#include "reelmint/project/media_json.h"
#include "reelmint/project/project.h"
#include "reelmint/project/project_file.h"
#include "reelmint/project/project_file_values.h"
#include "reelmint/project/sequence_json.h"
#include "reelmint/project/sequence_reader.h"
#include "reelmint/project/title_json.h"
#include "zo/core/app_info.h"
#include "zo/core/text.h"

namespace rmt::project {

using zo::platform::Json;

namespace {

constexpr int64_t kBuildNumber = 10110;
constexpr const char* kProduct = "reelmint";

bool Fail(std::string* error, const char* sentence) {
  if (error != nullptr) *error = sentence;
  return false;
}

// Reads one decimal number from `text` at `pos`, skipping leading blanks.
bool ReadNumber(std::string_view text, size_t& pos, int& out) {
  while (pos < text.size() && text[pos] == ' ') ++pos;
  const auto result = std::from_chars(text.data() + pos, text.data() + text.size(), out);
  if (result.ec != std::errc()) return false;
  pos = static_cast<size_t>(result.ptr - text.data());
  return true;
}

// --- Caption styles ---

const char* AnchorToken(CaptionAnchor anchor) {
  switch (anchor) {
    case CaptionAnchor::Top: return "top";
    case CaptionAnchor::LowerThird: return "lowerThird";
    case CaptionAnchor::Custom: return "custom";
    default: return "bottom";
  }
}

const char* WindowToken(CaptionWindow window) {
  switch (window) {
    case CaptionWindow::Word: return "word";
    case CaptionWindow::Run: return "run";
    default: return "line";
  }
}

const char* TextCaseToken(CaptionTextCase textCase) {
  switch (textCase) {
    case CaptionTextCase::Uppercase: return "uppercase";
    case CaptionTextCase::TitleCase: return "titleCase";
    case CaptionTextCase::Lowercase: return "lowercase";
    default: return "asWritten";
  }
}

Json CaptionStyleJson(const CaptionStyle& style) {
  Json object = Json::MakeObject();
  object.Set("id", style.id);
  object.Set("name", zo::ToUtf8(style.name));
  object.Set("look", TitleJson(style.look));
  object.Set("fontSizeFraction", style.fontSizeFraction);
  object.Set("opacity", style.opacity);
  Json placement = Json::MakeObject();
  placement.Set("anchor", AnchorToken(style.placement.anchor));
  placement.Set("marginFraction", style.placement.marginFraction);
  placement.Set("widthFraction", style.placement.widthFraction);
  placement.Set("heightFraction", style.placement.heightFraction);
  placement.Set("customX", style.placement.customX);
  placement.Set("customY", style.placement.customY);
  if (style.placement.sideMarginFraction >= 0) placement.Set("sideMarginFraction", style.placement.sideMarginFraction);
  object.Set("placement", std::move(placement));
  if (style.highlight.enabled || !(style.highlight == CaptionHighlight{})) {
    Json highlight = Json::MakeObject();
    highlight.Set("enabled", style.highlight.enabled);
    highlight.Set("spokenFill", ColorJson(style.highlight.spokenFill));
    highlight.Set("saidFill", ColorJson(style.highlight.saidFill));
    highlight.Set("comingOpacity", style.highlight.comingOpacity);
    highlight.Set("spokenScale", style.highlight.spokenScale);
    highlight.Set("attack", static_cast<int64_t>(style.highlight.attack));
    object.Set("highlight", std::move(highlight));
  }
  if (style.window != CaptionWindow::Line) object.Set("window", WindowToken(style.window));
  if (style.runWords != 4) object.Set("runWords", style.runWords);
  if (style.textCase != CaptionTextCase::AsWritten) object.Set("textCase", TextCaseToken(style.textCase));
  return object;
}

bool ReadCaptionStyle(const Json& value, CaptionStyle* out, Project& project, std::string* error) {
  if (!value.IsObject()) return Fail(error, "Expected a caption style object.");
  CaptionStyle style;
  unsigned long long id = 0;
  if (!ReadDocumentId(value["id"], "caption style", &id, error)) return false;
  if (id == 0) return Fail(error, "A caption style has no id.");
  style.id = id;
  style.name = value["name"].AsWide(L"");
  if (value.Has("look") && !ReadTitle(value["look"], &style.look, error)) return false;
  style.fontSizeFraction = value["fontSizeFraction"].AsDouble(style.fontSizeFraction);
  style.opacity = value["opacity"].AsDouble(style.opacity);
  if (value.Has("placement")) {
    const Json& placement = value["placement"];
    if (!placement.IsObject()) return Fail(error, "A caption style placement must be an object.");
    if (placement.Has("anchor")) {
      const std::string& token = placement["anchor"].AsStringRef();
      if (token == "bottom") style.placement.anchor = CaptionAnchor::Bottom;
      else if (token == "top") style.placement.anchor = CaptionAnchor::Top;
      else if (token == "lowerThird") style.placement.anchor = CaptionAnchor::LowerThird;
      else if (token == "custom") style.placement.anchor = CaptionAnchor::Custom;
      else return Fail(error, "A caption style has an unknown placement anchor.");
    }
    CaptionPlacement& p = style.placement;
    p.marginFraction = placement["marginFraction"].AsDouble(p.marginFraction);
    p.widthFraction = placement["widthFraction"].AsDouble(p.widthFraction);
    p.heightFraction = placement["heightFraction"].AsDouble(p.heightFraction);
    p.customX = placement["customX"].AsDouble(p.customX);
    p.customY = placement["customY"].AsDouble(p.customY);
    p.sideMarginFraction = placement["sideMarginFraction"].AsDouble(p.sideMarginFraction);
  }
  if (value.Has("highlight")) {
    const Json& highlight = value["highlight"];
    if (!highlight.IsObject()) return Fail(error, "A caption style highlight must be an object.");
    CaptionHighlight& h = style.highlight;
    h.enabled = highlight["enabled"].AsBool(false);
    if (highlight.Has("spokenFill") && !ReadColor(highlight["spokenFill"], &h.spokenFill, error)) return false;
    if (highlight.Has("saidFill") && !ReadColor(highlight["saidFill"], &h.saidFill, error)) return false;
    h.comingOpacity = highlight["comingOpacity"].AsDouble(h.comingOpacity);
    h.spokenScale = highlight["spokenScale"].AsDouble(h.spokenScale);
    h.attack = highlight["attack"].AsInt(h.attack);
  }
  if (value.Has("window")) {
    const std::string& token = value["window"].AsStringRef();
    if (token == "line") style.window = CaptionWindow::Line;
    else if (token == "word") style.window = CaptionWindow::Word;
    else if (token == "run") style.window = CaptionWindow::Run;
    else return Fail(error, "A caption style has an unknown window.");
  }
  style.runWords = static_cast<int32_t>(value["runWords"].AsInt(4));
  if (value.Has("textCase")) {
    const std::string& token = value["textCase"].AsStringRef();
    if (token == "asWritten") style.textCase = CaptionTextCase::AsWritten;
    else if (token == "uppercase") style.textCase = CaptionTextCase::Uppercase;
    else if (token == "titleCase") style.textCase = CaptionTextCase::TitleCase;
    else if (token == "lowercase") style.textCase = CaptionTextCase::Lowercase;
    else return Fail(error, "A caption style has an unknown text case.");
  }
  project.RegisterId(style.id);
  *out = std::move(style);
  return true;
}

// --- Bins ---

const char* SizeToken(FreeformItemSize size) {
  switch (size) {
    case FreeformItemSize::Small: return "small";
    case FreeformItemSize::Large: return "large";
    default: return "medium";
  }
}

Json FreeformItemJson(const FreeformItemPlacement& item) {
  Json object = Json::MakeObject();
  object.Set("itemId", item.itemId);
  object.Set("x", item.x);
  object.Set("y", item.y);
  object.Set("size", SizeToken(item.size));
  return object;
}

bool ReadFreeformItem(const Json& value, FreeformItemPlacement* out, std::string* error) {
  if (!value.IsObject()) return Fail(error, "Expected a Freeform item object.");
  constexpr const char* kInvalid = "A Freeform item contains invalid metadata.";
  FreeformItemPlacement item = *out;
  item.itemId = value["itemId"].AsUint(0);
  const int64_t x = value["x"].AsInt(0);
  const int64_t y = value["y"].AsInt(0);
  if (item.itemId == 0 || x < INT32_MIN || x > INT32_MAX || y < INT32_MIN || y > INT32_MAX) {
    return Fail(error, kInvalid);
  }
  item.x = static_cast<int32_t>(x);
  item.y = static_cast<int32_t>(y);
  const std::string size = value["size"].AsString("medium");
  if (size == "small") item.size = FreeformItemSize::Small;
  else if (size == "medium") item.size = FreeformItemSize::Medium;
  else if (size == "large") item.size = FreeformItemSize::Large;
  else return Fail(error, kInvalid);
  *out = item;
  return true;
}

Json IdArray(const std::vector<uint64_t>& ids) {
  Json array{Json::Array{}};
  for (uint64_t id : ids) array.Push(id);
  return array;
}

Json BinJson(const Bin& bin) {
  Json object = Json::MakeObject();
  object.Set("id", bin.id);
  object.Set("name", zo::ToUtf8(bin.name));
  object.Set("parentId", bin.parentId);
  object.Set("mediaIds", IdArray(bin.mediaIds));
  object.Set("sequenceIds", IdArray(bin.sequenceIds));
  object.Set("childBinIds", IdArray(bin.childBinIds));
  object.Set("iconOrder", IdArray(bin.iconOrder));
  object.Set("manualIconOrder", bin.manualIconOrder);
  Json items{Json::Array{}};
  for (const FreeformItemPlacement& item : bin.freeformItems) items.Push(FreeformItemJson(item));
  object.Set("freeformItems", std::move(items));
  Json layouts{Json::Array{}};
  for (const FreeformLayout& layout : bin.freeformLayouts) {
    Json entry = Json::MakeObject();
    entry.Set("name", zo::ToUtf8(layout.name));
    Json layoutItems{Json::Array{}};
    for (const FreeformItemPlacement& item : layout.items) layoutItems.Push(FreeformItemJson(item));
    entry.Set("items", std::move(layoutItems));
    layouts.Push(std::move(entry));
  }
  object.Set("freeformLayouts", std::move(layouts));
  object.Set("activeFreeformLayout", zo::ToUtf8(bin.activeFreeformLayout));
  return object;
}

bool ReadIdList(const Json& bin, const char* key, std::vector<uint64_t>* out, std::string* error) {
  const Json& list = bin[key];
  if (!list.IsArray()) return Fail(error, "Bin references must be arrays.");
  std::vector<uint64_t> ids;
  ids.reserve(list.Size());
  for (const Json& element : list.AsArray()) {
    unsigned long long id = 0;
    if (!ReadDocumentId(element, "bin reference", &id, error)) return false;
    if (id == 0) return Fail(error, "A bin contains an invalid reference.");
    ids.push_back(id);
  }
  *out = std::move(ids);
  return true;
}

bool ReadFreeformItems(const Json& list, std::vector<FreeformItemPlacement>* out, std::string* error) {
  std::vector<FreeformItemPlacement> items;
  for (const Json& element : list.AsArray()) {
    FreeformItemPlacement item;
    if (!ReadFreeformItem(element, &item, error)) return false;
    items.push_back(item);
  }
  *out = std::move(items);
  return true;
}

bool ReadBin(const Json& value, Project& project, std::string* error) {
  if (!value.IsObject()) return Fail(error, "Expected a bin object.");
  Bin bin;
  unsigned long long id = 0;
  if (!ReadDocumentId(value["id"], "bin", &id, error)) return false;
  if (id == 0) return Fail(error, "A bin has an invalid id.");
  bin.id = id;
  bin.name = value["name"].AsWide(L"");
  unsigned long long parent = 0;
  if (!ReadDocumentId(value["parentId"], "bin parent", &parent, error)) return false;
  bin.parentId = parent;
  if (!ReadIdList(value, "mediaIds", &bin.mediaIds, error) ||
      !ReadIdList(value, "sequenceIds", &bin.sequenceIds, error) ||
      !ReadIdList(value, "childBinIds", &bin.childBinIds, error)) {
    return false;
  }
  if (value.Has("iconOrder")) {
    if (!ReadIdList(value, "iconOrder", &bin.iconOrder, error)) return false;
  } else {
    RebuildAutomaticIconOrder(bin);
  }
  bin.manualIconOrder = value["manualIconOrder"].AsBool(false);
  if (value.Has("freeformItems")) {
    if (!value["freeformItems"].IsArray()) return Fail(error, "Freeform items must be an array.");
    if (!ReadFreeformItems(value["freeformItems"], &bin.freeformItems, error)) return false;
  }
  if (value.Has("freeformLayouts")) {
    const Json& layouts = value["freeformLayouts"];
    if (!layouts.IsArray()) return Fail(error, "Freeform layouts must be an array.");
    for (const Json& element : layouts.AsArray()) {
      if (!element.IsObject() || !element["items"].IsArray()) return Fail(error, "A Freeform layout is invalid.");
      FreeformLayout layout;
      layout.name = element["name"].AsWide(L"");
      if (!ReadFreeformItems(element["items"], &layout.items, error)) return false;
      bin.freeformLayouts.push_back(std::move(layout));
    }
  }
  bin.activeFreeformLayout = value["activeFreeformLayout"].AsWide(L"");
  project.RegisterId(bin.id);
  project.EnsureUniqueBins().push_back(std::move(bin));
  return true;
}

// The version steps up to the current document. Old title tracks merged by
// the sequence reader count as a change.
bool ApplyProjectMigrations(int64_t version, bool hadOldTitleTracks, bool* smartTitleAudioRemoved) {
  *smartTitleAudioRemoved = false;
  if (version >= kProjectDocumentVersion) return false;
  return hadOldTitleTracks;
}

}  // namespace

std::string FormatEditorBuildTimestamp(std::string_view dateText, std::string_view timeText) {
  static constexpr const char* kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                            "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  size_t pos = 0;
  while (pos < dateText.size() && dateText[pos] == ' ') ++pos;
  const size_t wordStart = pos;
  while (pos < dateText.size() && pos - wordStart < 3 &&
         ((dateText[pos] >= 'A' && dateText[pos] <= 'Z') || (dateText[pos] >= 'a' && dateText[pos] <= 'z'))) {
    ++pos;
  }
  const std::string_view word = dateText.substr(wordStart, pos - wordStart);
  int day = 0, year = 0, hour = 0, minute = 0, second = 0;
  if (word.empty() || !ReadNumber(dateText, pos, day) || !ReadNumber(dateText, pos, year)) return {};
  size_t t = 0;
  if (!ReadNumber(timeText, t, hour) || t >= timeText.size() || timeText[t++] != ':' ||
      !ReadNumber(timeText, t, minute) || t >= timeText.size() || timeText[t++] != ':' ||
      !ReadNumber(timeText, t, second)) {
    return {};
  }
  int month = 0;
  for (int i = 0; i < 12; ++i) {
    if (word == kMonths[i]) month = i + 1;
  }
  if (month == 0 || day < 1 || day > 31 || year < 1970 || year > 9999 || hour < 0 || hour > 23 || minute < 0 ||
      minute > 59 || second < 0 || second > 60) {
    return {};
  }
  char text[32];
  const int n = std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d", year, month, day, hour, minute,
                              second);
  if (n != 19) return {};
  return std::string(text, 19);
}

std::string CurrentEditorBuildTimestamp() { return FormatEditorBuildTimestamp(__DATE__, __TIME__); }
int64_t CurrentEditorBuildNumber() { return kBuildNumber; }
std::string CurrentEditorVersion() { return "1.1.1"; }

bool SavedByNewerEditor(std::string_view product, int64_t buildNumber, int64_t currentBuildNumber) {
  return product == kProduct && buildNumber > currentBuildNumber;
}

EditorStamp EditorStampFromDocument(const Json& document) {
  EditorStamp stamp;
  stamp.build = document["editorBuild"].AsString("");
  stamp.product = document["editorProduct"].AsString("");
  stamp.version = document["editorVersion"].AsString("");
  const Json& number = document["editorBuildNumber"];
  if (number.IsInt() || number.IsUint()) stamp.buildNumber = number.AsInt(0);
  return stamp;
}

void RecordEditorStamp(const EditorStamp& stamp, ProjectLoadReport* report) {
  report->editorStamp = stamp;
  report->savedByNewerEditor = SavedByNewerEditor(stamp.product, stamp.buildNumber, kBuildNumber);
}

Json ProjectJson(const Project& project) {
  Json document = Json::MakeObject();
  document.Set("version", kProjectDocumentVersion);
  const std::string build = CurrentEditorBuildTimestamp();
  if (!build.empty()) document.Set("editorBuild", build);
  document.Set("editorProduct", kProduct);
  document.Set("editorBuildNumber", kBuildNumber);
  document.Set("editorVersion", CurrentEditorVersion());
  document.Set("name", zo::ToUtf8(project.Name()));
  document.Set("activeSequenceId", project.ActiveSequenceId());

  Json media{Json::Array{}};
  for (const auto& item : project.Media()) media.Push(MediaJson(*item, project.Path()));
  document.Set("media", std::move(media));

  Json sequences{Json::Array{}};
  std::unordered_set<uint64_t> usedDefinitions;
  for (const Sequence& sequence : project.Sequences()) {
    sequences.Push(SequenceJson(sequence));
    for (const Track* track : sequence.AllTracks()) {
      for (size_t i = 0; i < track->ClipCount(); ++i) {
        const Clip& clip = track->ClipAtPosition(i);
        if (clip.kind == ClipKind::Graphic) usedDefinitions.insert(clip.graphic.definitionId);
      }
    }
  }
  document.Set("sequences", std::move(sequences));

  Json definitions{Json::Array{}};
  for (const GraphicDefinition& definition : project.GraphicDefinitions()) {
    if (usedDefinitions.contains(definition.id)) definitions.Push(SerializeGraphicDefinition(definition));
  }
  document.Set("graphicDefinitions", std::move(definitions));

  if (!project.CaptionStyles().empty()) {
    Json styles{Json::Array{}};
    for (const CaptionStyle& style : project.CaptionStyles()) styles.Push(CaptionStyleJson(style));
    document.Set("captionStyles", std::move(styles));
  }

  Json bins{Json::Array{}};
  for (const Bin& bin : project.Bins()) bins.Push(BinJson(bin));
  document.Set("bins", std::move(bins));
  return document;
}

Json ProjectToJson(const Project& project) { return ProjectJson(project); }

bool ReadProjectJson(const Json& document, const std::filesystem::path& path, Project* project,
                     std::string* error, int32_t* correctedClipCount, int32_t* trimmedClipCount,
                     int32_t* fileVersion, bool* migrated, bool* smartTitleAudioRemoved, EditorStamp* stamp) {
  if (!document.IsObject()) return Fail(error, "The project root is not an object.");
  const Json& versionValue = document["version"];
  if (!versionValue.IsInt() && !versionValue.IsUint()) return Fail(error, "The project does not declare a version.");
  const int64_t version = versionValue.IsUint() && versionValue.AsInt(-1) < 0 ? INT64_MAX : versionValue.AsInt(0);
  if (version > kProjectDocumentVersion) {
    if (error != nullptr) {
      *error = "This project was saved by a newer version of Reelmint. Update " +
               zo::ToUtf8(zo::GetAppInfo().displayName) + " to open it.";
    }
    return false;
  }
  if (version < 1) return Fail(error, "This project was saved by a version of Reelmint that is too old to open here.");
  if (fileVersion != nullptr) *fileVersion = static_cast<int32_t>(version);
  if (stamp != nullptr) *stamp = EditorStampFromDocument(document);
  if (!document["media"].IsArray() || !document["sequences"].IsArray() || !document["bins"].IsArray()) {
    return Fail(error, "The project is missing a required collection.");
  }

  Project result;
  result.EnsureUniqueSequences().clear();
  result.EnsureUniqueGraphicDefinitions().clear();
  result.EnsureUniqueCaptionStyles().clear();
  result.EnsureUniqueBins().clear();
  const Json& name = document["name"];
  result.SetName(name.IsString() ? name.AsWide(L"") : L"Untitled Project");
  result.SetPath(path);

  for (const Json& element : document["media"].AsArray()) {
    MediaItem item;
    if (!ReadMedia(element, &item, &result, error)) return false;
    result.AppendMediaForProjectIO(std::move(item));
  }

  if (document.Has("graphicDefinitions")) {
    const Json& list = document["graphicDefinitions"];
    if (!list.IsArray()) return Fail(error, "Graphic definitions must be an array.");
    for (const Json& element : list.AsArray()) {
      GraphicDefinition definition;
      if (!DeserializeGraphicDefinition(element, &definition, error)) return false;
      result.RegisterId(definition.id);
      result.AppendGraphicDefinitionForProjectIO(std::move(definition));
    }
  }

  if (document.Has("captionStyles")) {
    const Json& list = document["captionStyles"];
    if (!list.IsArray()) return Fail(error, "Caption styles must be an array.");
    for (const Json& element : list.AsArray()) {
      CaptionStyle style;
      if (!ReadCaptionStyle(element, &style, result, error)) return false;
      result.AppendCaptionStyleForProjectIO(std::move(style));
    }
  }

  bool hadOldTitleTracks = false;
  for (const Json& element : document["sequences"].AsArray()) {
    Sequence sequence;
    if (!ReadSequence(element, &sequence, result, error, &hadOldTitleTracks)) return false;
    result.EnsureUniqueSequences().push_back(std::move(sequence));
  }

  for (const Json& element : document["bins"].AsArray()) {
    if (!ReadBin(element, result, error)) return false;
  }
  if (result.Bins().empty()) return Fail(error, "The project has no root bin.");

  unsigned long long active = 0;
  if (!ReadDocumentId(document["activeSequenceId"], "sequence", &active, error)) return false;
  result.EnsureUnique().activeSequenceId = active;

  bool audioRemoved = false;
  const bool changed = ApplyProjectMigrations(version, hadOldTitleTracks, &audioRemoved);
  const int32_t corrected = 0;  // the clip repairs belong to the clip codecs
  if (migrated != nullptr) *migrated = changed;
  if (smartTitleAudioRemoved != nullptr) *smartTitleAudioRemoved = audioRemoved;
  if (correctedClipCount != nullptr) *correctedClipCount = corrected;
  if (trimmedClipCount != nullptr) *trimmedClipCount = 0;

  for (const Sequence& sequence : result.Sequences()) {
    for (const Track* track : sequence.AllTracks()) {
      for (size_t i = 0; i < track->ClipCount(); ++i) {
        const Clip& clip = track->ClipAtPosition(i);
        if (clip.kind != ClipKind::Graphic) continue;
        const GraphicDefinition* definition = result.FindGraphicDefinition(clip.graphic.definitionId);
        if (definition == nullptr) {
          return Fail(error, "A Graphic clip names a package snapshot this project does not carry.");
        }
        if (!ValidateGraphicInstance(*definition, clip.graphic, error)) return false;
      }
    }
  }
  if (!result.CheckInvariants()) return Fail(error, "The project violates model invariants.");
  result.SetModified(false);
  if (project != nullptr) *project = std::move(result);
  return true;
}

}  // namespace rmt::project
