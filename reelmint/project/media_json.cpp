// One media item of the project document.

#include "reelmint/project/media_json.h"

#include <algorithm>
#include <array>
#include <climits>
#include <string_view>
#include <utility>

#include "reelmint/project/color_info_json.h"
#include "reelmint/project/media_item.h"
#include "reelmint/project/media_locate.h"
#include "reelmint/project/project.h"
#include "reelmint/project/project_file_values.h"
#include "zo/core/text.h"
#include "zo/core/tick_time.h"
#include "zo/platform/durable_file_ops.h"

namespace rmt::project {

using zo::platform::Json;

namespace {

template <typename Enum>
struct NamedValue_ {
  Enum value;
  const char* token;
};

constexpr std::array<NamedValue_<MediaFieldOrder>, 4> kMediaFieldOrderNames = {{
    {MediaFieldOrder::Source, "source"},
    {MediaFieldOrder::Progressive, "progressive"},
    {MediaFieldOrder::UpperFirst, "upperFirst"},
    {MediaFieldOrder::LowerFirst, "lowerFirst"},
}};
constexpr std::array<NamedValue_<MediaAlphaMode>, 4> kMediaAlphaModeNames = {{
    {MediaAlphaMode::Source, "source"},
    {MediaAlphaMode::Straight, "straight"},
    {MediaAlphaMode::Premultiplied, "premultiplied"},
    {MediaAlphaMode::Ignore, "ignore"},
}};

// The value whose token equals `token` exactly, else `fallback`.
template <typename Enum, size_t N>
Enum ValueOf(const std::array<NamedValue_<Enum>, N>& table, std::string_view token, Enum fallback) {
  for (const NamedValue_<Enum>& row : table) {
    if (token == row.token) return row.value;
  }
  return fallback;
}

constexpr std::array<std::string_view, 7> kStillImageExtensions = {".png", ".jpg", ".jpeg", ".tif",
                                                                   ".tiff", ".exr", ".bmp"};

int32_t ReadInt32(const Json& value, int32_t fallback) {
  return static_cast<int32_t>(std::clamp<int64_t>(value.AsInt(fallback), INT32_MIN, INT32_MAX));
}

std::string PathText(const std::filesystem::path& path) { return path.string(); }

std::filesystem::path ReadPath(const Json& value) { return zo::PathFromUtf8(zo::ToUtf8(value.AsWide(L""))); }

bool HasStillImageExtension(const std::filesystem::path& path) {
  std::string extension = path.extension().string();
  for (char& c : extension) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return std::find(kStillImageExtensions.begin(), kStillImageExtensions.end(), extension) !=
         kStillImageExtensions.end();
}

Json InterpretationJson(const MediaInterpretation& interpretation) {
  Json object = Json::MakeObject();
  object.Set("frameRate", RationalJson(interpretation.frameRate));
  object.Set("pixelAspect", RationalJson(interpretation.pixelAspect));
  object.Set("fieldOrder", MediaFieldOrderToken(interpretation.fieldOrder));
  object.Set("alpha", MediaAlphaModeToken(interpretation.alpha));
  object.Set("rotation", MediaRotationToken(interpretation.rotation));
  object.Set("audioChannels", MediaAudioChannelsToken(interpretation.audioChannels));
  object.Set("audioStreamIndex", interpretation.audioStreamIndex);
  return object;
}

void ReadInterpretation(const Json& value, MediaInterpretation& interpretation) {
  interpretation = MediaInterpretation{};
  if (value.Has("frameRate") && !ReadRational(value["frameRate"], &interpretation.frameRate, nullptr)) {
    interpretation.frameRate = zo::Rational{0, 1};
  }
  if (value.Has("pixelAspect") && !ReadRational(value["pixelAspect"], &interpretation.pixelAspect, nullptr)) {
    interpretation.pixelAspect = zo::Rational{0, 1};
  }
  interpretation.fieldOrder =
      ValueOf(kMediaFieldOrderNames, value["fieldOrder"].AsStringRef(), MediaFieldOrder::Source);
  interpretation.alpha = ValueOf(kMediaAlphaModeNames, value["alpha"].AsStringRef(), MediaAlphaMode::Source);
  if (!MediaRotationFromToken(value["rotation"].AsStringRef(), &interpretation.rotation)) {
    interpretation.rotation = MediaRotation::Source;
  }
  if (!MediaAudioChannelsFromToken(value["audioChannels"].AsStringRef(), &interpretation.audioChannels)) {
    interpretation.audioChannels = MediaAudioChannels::Source;
  }
  if (value.Has("audioStreamIndex")) interpretation.audioStreamIndex = ReadInt32(value["audioStreamIndex"], -1);
}

Json MetadataJson(const MediaMetadata& metadata) {
  Json object = Json::MakeObject();
  object.Set("title", zo::ToUtf8(metadata.title));
  object.Set("creator", zo::ToUtf8(metadata.creator));
  object.Set("description", zo::ToUtf8(metadata.description));
  object.Set("rights", zo::ToUtf8(metadata.rights));
  object.Set("date", zo::ToUtf8(metadata.date));
  object.Set("keywords", zo::ToUtf8(metadata.keywords));
  return object;
}

void ReadMetadata(const Json& value, MediaMetadata& metadata) {
  metadata.title = value["title"].AsWide(L"");
  metadata.creator = value["creator"].AsWide(L"");
  metadata.description = value["description"].AsWide(L"");
  metadata.rights = value["rights"].AsWide(L"");
  metadata.date = value["date"].AsWide(L"");
  metadata.keywords = value["keywords"].AsWide(L"");
}

Json AudioEditJson(const AudioEditOrigin& origin) {
  Json object = Json::MakeObject();
  object.Set("extracted", true);
  object.Set("originMediaId", origin.originMediaId);
  object.Set("originClipId", origin.originClipId);
  object.Set("originSourceIn", origin.originSourceIn);
  object.Set("originSourceOut", origin.originSourceOut);
  object.Set("extractStart", origin.extractStart);
  object.Set("handleTicks", origin.handleTicks);
  object.Set("originStreamIndex", origin.originStreamIndex);
  return object;
}

void ReadAudioEdit(const Json& value, AudioEditOrigin& origin) {
  origin.extracted = value["extracted"].AsBool(false);
  origin.originMediaId = value["originMediaId"].AsUint(0);
  origin.originClipId = value["originClipId"].AsUint(0);
  origin.originSourceIn = value["originSourceIn"].AsInt(0);
  origin.originSourceOut = value["originSourceOut"].AsInt(0);
  origin.extractStart = value["extractStart"].AsInt(0);
  origin.handleTicks = value["handleTicks"].AsInt(0);
  origin.originStreamIndex = ReadInt32(value["originStreamIndex"], 0);
}

bool FileExists(const std::filesystem::path& path) {
  if (path.empty()) return false;
  return zo::platform::ActiveFileOps().Status(path, true).kind == zo::platform::FileKind::Regular;
}

}  // namespace

std::filesystem::path RelativeMediaPath(const std::filesystem::path& media, const std::filesystem::path& projectFile) {
  if (media.empty() || projectFile.empty() || !projectFile.has_parent_path()) return {};
  const std::filesystem::path relative = media.lexically_relative(projectFile.parent_path());
  if (relative.empty() || relative.has_root_directory() || relative == ".") return {};
  int climbs = 0;
  for (const std::filesystem::path& part : relative) {
    if (part == "..") ++climbs;
  }
  if (climbs > 4) return {};
  return relative;
}

Json MediaJson(const MediaItem& item, const std::filesystem::path& projectFile) {
  Json object = Json::MakeObject();
  if (!item.bundledSoundId.empty()) object.Set("bundledSoundId", item.bundledSoundId);
  object.Set("id", static_cast<uint64_t>(item.id));
  object.Set("path", PathText(item.path));
  object.Set("name", zo::ToUtf8(item.name));
  const std::string fileName =
      !item.fileName.empty() ? zo::ToUtf8(item.fileName) : PathText(item.path.filename());
  if (!fileName.empty()) object.Set("fileName", fileName);
  const std::filesystem::path relative =
      !item.relativePath.empty() ? item.relativePath : RelativeMediaPath(item.path, projectFile);
  if (!relative.empty()) object.Set("relativePath", PathText(relative));
  object.Set("identityHigh", item.identityHigh);
  object.Set("identityLow", item.identityLow);
  object.Set("fileSize", item.fileSize);
  object.Set("sourceWriteStamp", item.sourceWriteStamp);
  object.Set("sourceChangeStamp", item.sourceChangeStamp);
  if (item.audioEdit.extracted) object.Set("audioEdit", AudioEditJson(item.audioEdit));
  object.Set("duration", item.duration);
  object.Set("videoDuration", item.videoDuration);
  object.Set("frameRate", RationalJson(item.frameRate));
  object.Set("width", item.width);
  object.Set("height", item.height);
  object.Set("videoStreams", item.videoStreams);
  object.Set("audioStreams", item.audioStreams);
  object.Set("sampleRate", item.sampleRate);
  object.Set("channelCount", item.channelCount);
  object.Set("codec", zo::ToUtf8(item.codec));
  object.Set("pixelFormat", zo::ToUtf8(item.pixelFormat));
  object.Set("videoBitDepth", item.videoBitDepth);
  if (item.codecProfile != kUnknownCodecValue) object.Set("codecProfile", item.codecProfile);
  if (item.codecLevel != kUnknownCodecValue) object.Set("codecLevel", item.codecLevel);
  object.Set("stillImage", item.stillImage);
  if (item.animatedImage) {
    object.Set("animatedImage", true);
    object.Set("animatedImageLoopCount", item.animatedImageLoopCount);
  }
  if (!item.fontFamilies.empty()) {
    Json families{Json::Array{}};
    for (const std::wstring& family : item.fontFamilies) families.Push(zo::ToUtf8(family));
    object.Set("fontFamilies", std::move(families));
  }
  WriteColorInfo(object, "color", item.color);
  object.Set("colorBitDepth", static_cast<int64_t>(item.color.bitDepth));
  WriteColorInfo(object, "colorOverride", item.colorOverride);
  object.Set("pixelAspect", RationalJson(item.pixelAspect));
  object.Set("fieldOrder", MediaFieldOrderToken(item.fieldOrder));
  object.Set("alphaMode", MediaAlphaModeToken(item.alphaMode));
  object.Set("rotationDegrees", item.rotationDegrees);
  object.Set("interpretation", InterpretationJson(item.interpretation));
  object.Set("metadata", MetadataJson(item.metadata));
  object.Set("offline", item.offline);
  object.Set("softwareDecodeOnly", item.softwareDecodeOnly);
  object.Set("labelColor", item.labelColor);
  object.Set("posterFrame", item.posterFrame);
  object.Set("optimizedPath", PathText(item.optimizedPath));
  object.Set("optimizedState", OptimizedMediaStateToken(item.optimizedState));
  object.Set("optimizedWidth", item.optimizedWidth);
  object.Set("optimizedHeight", item.optimizedHeight);
  object.Set("optimizedCodec", zo::ToUtf8(item.optimizedCodec));
  object.Set("optimizedError", zo::ToUtf8(item.optimizedError));
  WriteMediaAnalysis(item, object);
  return object;
}

bool ReadMedia(const Json& value, MediaItem* out, Project* project, std::string* error) {
  if (!value.IsObject()) return FailWith(error, "Expected a media object.");
  MediaItem item;
  unsigned long long id = 0;
  if (!ReadDocumentId(value["id"], "media item", &id, error)) return false;
  if (id == 0) return FailWith(error, "A media item has an invalid id.");
  item.id = id;

  item.path = ReadPath(value["path"]);
  item.bundledSoundId = value["bundledSoundId"].AsString("");
  item.fileName = value["fileName"].AsWide(L"");
  item.relativePath = ReadPath(value["relativePath"]);
  if (item.fileName.empty() && !item.path.empty()) item.fileName = zo::ToWide(PathText(item.path.filename()));
  const Json& name = value["name"];
  item.name = name.IsString() ? name.AsWide(L"")
                              : (!item.fileName.empty() ? item.fileName : zo::ToWide(PathText(item.path.filename())));

  item.identityHigh = value["identityHigh"].AsUint(0);
  item.identityLow = value["identityLow"].AsUint(0);
  item.fileSize = value["fileSize"].AsUint(0);
  item.sourceWriteStamp = value["sourceWriteStamp"].AsInt(0);
  item.sourceChangeStamp = value["sourceChangeStamp"].AsInt(0);
  if (value["audioEdit"].IsObject()) ReadAudioEdit(value["audioEdit"], item.audioEdit);
  item.duration = value["duration"].AsInt(0);
  item.videoDuration = value["videoDuration"].AsInt(0);

  if (!ReadRational(value["frameRate"], &item.frameRate, error)) return false;
  item.width = ReadInt32(value["width"], 0);
  item.height = ReadInt32(value["height"], 0);
  item.videoStreams = ReadInt32(value["videoStreams"], 0);
  item.audioStreams = ReadInt32(value["audioStreams"], 0);
  item.sampleRate = ReadInt32(value["sampleRate"], 0);
  item.channelCount = ReadInt32(value["channelCount"], 0);
  item.codec = value["codec"].AsWide(L"");
  item.pixelFormat = value["pixelFormat"].AsWide(L"");
  item.videoBitDepth = ReadInt32(value["videoBitDepth"], 0);
  item.codecProfile = ReadInt32(value["codecProfile"], kUnknownCodecValue);
  item.codecLevel = ReadInt32(value["codecLevel"], kUnknownCodecValue);

  item.stillImage = value.Has("stillImage") ? value["stillImage"].AsBool(false) : HasStillImageExtension(item.path);
  item.animatedImage = value["animatedImage"].AsBool(false);
  item.animatedImageLoopCount =
      static_cast<int32_t>(std::clamp<int64_t>(value["animatedImageLoopCount"].AsInt(-1), -1, 65535));
  if (item.animatedImage) item.stillImage = false;

  if (value["fontFamilies"].IsArray()) {
    for (const Json& element : value["fontFamilies"].AsArray()) {
      std::wstring family = element.AsWide(L"");
      if (!family.empty()) item.fontFamilies.push_back(std::move(family));
    }
  }

  if (item.stillImage && item.duration < 1) {
    if (item.frameRate.num == 0 || item.frameRate.den == 0) item.frameRate = zo::Rational{25, 1};
    item.duration = zo::detail::MulDivRound(item.frameRate.den, zo::kTicksPerSecond, item.frameRate.num);
  }

  ReadColorInfo(value, "color", item.color);
  const int64_t bitDepth = value["colorBitDepth"].AsInt(0);
  item.color.bitDepth = bitDepth >= 1 && bitDepth <= 255 ? static_cast<uint8_t>(bitDepth) : 8;
  ReadColorInfo(value, "colorOverride", item.colorOverride);
  item.geometryKnown = value.Has("pixelAspect");
  if (item.geometryKnown) {
    zo::Rational aspect{1, 1};
    if (!ReadRational(value["pixelAspect"], &aspect, nullptr) || aspect.den == 0 || aspect.num < 1) {
      aspect = zo::Rational{1, 1};
    }
    item.pixelAspect = aspect;
  }
  item.fieldOrder = ValueOf(kMediaFieldOrderNames, value["fieldOrder"].AsString("progressive"),
                            MediaFieldOrder::Progressive);
  item.alphaMode = ValueOf(kMediaAlphaModeNames, value["alphaMode"].AsString("straight"), MediaAlphaMode::Straight);
  const int64_t rotation = value["rotationDegrees"].AsInt(0) % 360;
  item.rotationDegrees = static_cast<int32_t>(rotation < 0 ? rotation + 360 : rotation);
  if (value["interpretation"].IsObject()) ReadInterpretation(value["interpretation"], item.interpretation);
  ReadMetadata(value["metadata"], item.metadata);
  item.softwareDecodeOnly = value["softwareDecodeOnly"].AsBool(false);
  item.labelColor = ReadInt32(value["labelColor"], 0);
  item.posterFrame = value.Has("posterFrame") ? value["posterFrame"].AsInt(0) : kNoPosterFrame;
  item.optimizedPath = ReadPath(value["optimizedPath"]);

  if (!OptimizedMediaStateFromToken(value["optimizedState"].AsString("notRequested"), &item.optimizedState)) {
    return FailWith(error, "A media item has an invalid optimized media state.");
  }
  item.optimizedWidth = ReadInt32(value["optimizedWidth"], 0);
  item.optimizedHeight = ReadInt32(value["optimizedHeight"], 0);
  item.optimizedCodec = value["optimizedCodec"].AsWide(L"");
  item.optimizedError = value["optimizedError"].AsWide(L"");
  ReadMediaAnalysis(value, item);

  // Availability is decided again on every load; the stored flag is not read.
  const std::filesystem::path projectFile = project != nullptr ? project->Path() : std::filesystem::path();
  const std::filesystem::path found = item.path.empty() ? std::filesystem::path() : LocateProjectMedia(item, projectFile);
  if (!found.empty()) {
    item.path = found;
    item.offline = false;
    item.offlineReason = MediaOfflineReason::None;
    if (item.fileName.empty()) item.fileName = zo::ToWide(PathText(found.filename()));
    std::filesystem::path relative = RelativeMediaPath(found, projectFile);
    if (!relative.empty()) item.relativePath = std::move(relative);
  } else {
    item.offline = true;
    item.offlineReason = MediaOfflineReason::FileMissing;
  }
  if (item.optimizedState == OptimizedMediaState::Ready && !FileExists(item.optimizedPath)) {
    item.optimizedState = OptimizedMediaState::Queued;
  }

  if (item.duration < 0 || item.width < 0 || item.height < 0 || item.videoStreams < 0 || item.audioStreams < 0 ||
      item.sampleRate < 0 || item.channelCount < 0 || item.videoBitDepth < 0 || item.optimizedWidth < 0 ||
      item.optimizedHeight < 0) {
    return FailWith(error, "A media item contains invalid metadata.");
  }
  if (project != nullptr) project->RegisterId(item.id);
  *out = std::move(item);
  return true;
}

}  // namespace rmt::project
