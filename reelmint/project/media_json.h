#pragma once
// The file form of one media item of the project document, with its analysis
// records. The writer never fails; the reader fills a fresh item that replaces
// `*out` only on success and otherwise leaves one sentence in `error` (may be
// null). Pure functions over values apart from looking for the media file.

#include <filesystem>
#include <string>

#include "zo/platform/json.h"

namespace rmt::project {

class Project;
struct MediaItem;

// `projectFile` is the path of the document being written, empty for a
// project that was never saved.
zo::platform::Json MediaJson(const MediaItem& item, const std::filesystem::path& projectFile);

// `project` (may be null) is the project being loaded: its path anchors
// relative media paths and its id counter is raised to the item's id.
bool ReadMedia(const zo::platform::Json& value, MediaItem* out, Project* project, std::string* error);

// `media` relative to the project file's folder; empty when either path is
// empty, the media is the folder itself, or it lies more than four levels up.
std::filesystem::path RelativeMediaPath(const std::filesystem::path& media, const std::filesystem::path& projectFile);

// The analysis records (beats, stabilization, tracked targets, scene
// colours) inside a media object. Reading never fails: damaged records are
// dropped or leave a failed stabilization state with its message.
void WriteMediaAnalysis(const MediaItem& item, zo::platform::Json& object);
void ReadMediaAnalysis(const zo::platform::Json& object, MediaItem& item);

}  // namespace rmt::project
