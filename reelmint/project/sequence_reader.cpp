#include "reelmint/project/sequence_reader.h"

#include <algorithm>
#include <unordered_set>

#include "reelmint/project/color_description.h"
#include "reelmint/project/project.h"
#include "reelmint/project/project_document_json.h"
#include "reelmint/project/project_file_values.h"
#include "zo/core/tick_time.h"

namespace rmt::project {

using zo::platform::Json;

namespace {

bool Fail(std::string* error, const char* sentence) {
  if (error != nullptr) *error = sentence;
  return false;
}

int32_t ClampedInt(const Json& value, int64_t fallback, int64_t lo, int64_t hi) {
  return static_cast<int32_t>(std::clamp<int64_t>(value.AsInt(fallback), lo, hi));
}

int32_t Divisor(const Json& value) {
  const int64_t n = value.AsInt(0);
  return n == 1 || n == 2 || n == 4 || n == 8 || n == 16 ? static_cast<int32_t>(n) : 0;
}

bool ReadRate(const Json& value, zo::Rational* out) {
  zo::Rational rate;
  if (!ReadRational(value, &rate, nullptr) || rate.num == 0) return false;
  *out = rate;
  return true;
}

bool ReadTrackList(const Json& sequence, const char* key, int32_t storedKind, std::vector<Track>* out,
                   Project& project, std::string* error) {
  const Json& list = sequence[key];
  if (!list.IsArray()) return Fail(error, "Sequence tracks must be arrays.");
  const auto readTrack = InstalledProjectObjectCodecs().readTrack;
  for (const Json& element : list.AsArray()) {
    if (!element.IsObject()) return Fail(error, "Expected a track object.");
    if (readTrack == nullptr) return Fail(error, "This build cannot read the project's tracks.");
    Track track;
    if (!readTrack(element, storedKind, &track, project, error)) return false;
    out->push_back(std::move(track));
  }
  return true;
}

bool IsPositionalTitleName(const std::wstring& name) {
  if (name.size() < 2 || name[0] != L'T') return false;
  return std::all_of(name.begin() + 1, name.end(), [](wchar_t c) { return c >= L'0' && c <= L'9'; });
}

bool ReadMarker(const Json& value, Marker* out, std::string* error) {
  if (!value.IsObject()) return Fail(error, "Expected a marker object.");
  Marker marker;
  unsigned long long id = 0;
  if (!ReadDocumentId(value["id"], "marker", &id, error)) return false;
  marker.id = id;
  marker.time = value["time"].AsInt(0);
  marker.duration = value["duration"].AsInt(0);
  if (marker.time < 0 || marker.duration < 0) return Fail(error, "A marker contains an invalid time range.");
  marker.name = value["name"].AsWide(L"");
  marker.comment = value["comment"].AsWide(L"");
  marker.color = static_cast<int32_t>(value["color"].AsInt(0));
  marker.kind = value["kind"].AsStringRef() == "beat" ? 1 : 0;
  *out = std::move(marker);
  return true;
}

// Registers every id that is set, then gives the unset ones fresh ids.
template <typename List>
void SettleIds(List& list, Project& project) {
  for (const auto& element : list) {
    if (element.id != 0) project.RegisterId(element.id);
  }
  for (auto& element : list) {
    if (element.id == 0) element.id = project.NextId();
  }
}

}  // namespace

bool ReadSequence(const Json& value, Sequence* out, Project& project, std::string* error, bool* hadOldTitleTracks) {
  if (!value.IsObject()) return Fail(error, "Expected a sequence object.");
  unsigned long long id = 0;
  if (!ReadDocumentId(value["id"], "sequence", &id, error)) return false;
  if (id == 0) return Fail(error, "A sequence has an invalid id.");
  Sequence sequence;
  Sequence::Data& d = sequence.EnsureUnique();
  d.id = id;
  d.name = value["name"].AsWide(L"Sequence");
  const std::string kind = value["kind"].AsString("");
  if (kind.empty() || kind == "timeline" || kind == "easy") d.kind = SequenceKind::Timeline;
  else if (kind == "image_sequence") d.kind = SequenceKind::ImageSequence;
  else if (kind == "transcript_cut") d.kind = SequenceKind::TranscriptCut;
  else return Fail(error, "A sequence has an unsupported kind.");
  if (!ReadRate(value["frameRate"], &d.frameRate) || !ReadRate(value["pixelAspect"], &d.pixelAspect)) {
    return Fail(error, "A sequence has invalid rate data.");
  }
  d.width = ClampedInt(value["width"], 1920, 1, kMaxSequenceDimension);
  d.height = ClampedInt(value["height"], 1080, 1, kMaxSequenceDimension);
  d.sampleRate = ClampedInt(value["sampleRate"], 48000, 8000, kMaxSequenceSampleRate);
  d.blendSpace = BlendSpace::Linear;
  if (value["blendSpace"].IsString()) {
    BlendSpace space = BlendSpace::Linear;
    d.blendSpace = ParseBlendSpace(value["blendSpace"].AsStringRef().c_str(), space) ? space : BlendSpace{};
  }
  d.channelCount = ClampedInt(value["channelCount"], 2, 1, 8);
  d.previewDivisor = Divisor(value["previewDivisor"]);
  d.pausedDivisor = Divisor(value["pausedDivisor"]);
  const long long playhead = value["playhead"].AsInt(0);
  d.playhead = std::max(0LL, zo::FrameToTicks(zo::TicksToFrame(playhead, d.frameRate), d.frameRate));
  d.inPoint = value["inPoint"].AsInt(kNoMark);
  d.outPoint = value["outPoint"].AsInt(kNoMark);
  d.workAreaIn = std::max<long long>(0, value["workAreaIn"].AsInt(0));
  d.workAreaOut = std::max<long long>(d.workAreaIn, value["workAreaOut"].AsInt(0));

  if (!ReadTrackList(value, "videoTracks", 0, &d.videoTracks, project, error) ||
      !ReadTrackList(value, "audioTracks", 1, &d.audioTracks, project, error)) {
    return false;
  }
  if (!value["titleTracks"].IsNull()) {
    std::vector<Track> titles;
    if (!ReadTrackList(value, "titleTracks", 2, &titles, project, error)) return false;
    for (Track& track : titles) {
      if (track.ClipCount() == 0 && track.Transitions().empty()) continue;
      if (IsPositionalTitleName(track.Name())) track.SetName(L"V" + std::to_wstring(d.videoTracks.size() + 1));
      d.videoTracks.push_back(std::move(track));
    }
    if (hadOldTitleTracks != nullptr) *hadOldTitleTracks = true;
  }
  if (!value["transcriptTracks"].IsNull() &&
      !ReadTrackList(value, "transcriptTracks", 3, &d.transcriptTracks, project, error)) {
    return false;
  }
  if (!value["transcriptLocale"].IsNull()) d.transcriptLocale = value["transcriptLocale"].AsWide(L"");

  const Json& captions = value["captions"];
  if (!captions.IsNull()) {
    if (!captions.IsObject()) return Fail(error, "Sequence captions must be an object.");
    d.captions.enabled = captions["enabled"].AsBool(false);
    const uint64_t source = static_cast<uint64_t>(captions["sourceTrack"].AsInt(0));
    d.captions.sourceTrack = 0;
    for (const Track& track : d.transcriptTracks) {
      if (source != 0 && track.Id() == source && track.Kind() == TrackKind::Transcript) d.captions.sourceTrack = source;
    }
    const uint64_t style = static_cast<uint64_t>(captions["style"].AsInt(0));
    d.captions.style = style != 0 && project.FindCaptionStyle(style) != nullptr ? style : 0;
  }

  const Json& rules = value["readingRules"];
  if (!rules.IsNull()) {
    if (!rules.IsObject()) return Fail(error, "Sequence reading rules must be an object.");
    TranscriptRules r;
    r.charsPerLine = static_cast<int32_t>(std::clamp<int64_t>(rules["charsPerLine"].AsInt(42), 1, INT32_MAX));
    r.maxLines = static_cast<int32_t>(std::clamp<int64_t>(rules["maxLines"].AsInt(2), 1, INT32_MAX));
    r.minDuration = std::max<long long>(1, rules["minDuration"].AsInt(254016000000LL));
    r.maxDuration = std::max<long long>(r.minDuration, rules["maxDuration"].AsInt(1778112000000LL));
    r.minGap = std::max<long long>(0, rules["minGap"].AsInt(25401600000LL));
    r.charsPerSecond = rules["charsPerSecond"].AsDouble(20);
    if (!(r.charsPerSecond > 0)) r.charsPerSecond = 20;
    d.readingRules = r;
  }

  const Json& active = value["activeTracks"];
  if (!active.IsNull()) {
    if (!active.IsObject()) return Fail(error, "Sequence active tracks must be an object.");
    d.activeTracks.video = static_cast<uint64_t>(active["video"].AsInt(0));
    d.activeTracks.transcript = static_cast<uint64_t>(active["transcript"].AsInt(0));
    d.activeTracks.audio = static_cast<uint64_t>(active["audio"].AsInt(0));
  }
  sequence.NormalizeActiveTracks();

  const Json& markers = value["markers"];
  if (!markers.IsNull()) {
    if (!markers.IsArray()) return Fail(error, "Sequence markers must be an array.");
    Sequence::MarkerList list;
    for (const Json& element : markers.AsArray()) {
      Marker marker;
      if (!ReadMarker(element, &marker, error)) return false;
      list.push_back(std::move(marker));
    }
    SettleIds(list, project);
    sequence.EnsureUniqueMarkers() = std::move(list);
  }

  const Json& groups = value["transcriptGroups"];
  if (!groups.IsNull()) {
    if (!groups.IsArray()) return Fail(error, "Sequence transcript groups must be an array.");
    Sequence::TranscriptGroupList list;
    for (const Json& element : groups.AsArray()) {
      if (!element.IsObject()) return Fail(error, "A transcript group must be an object.");
      TranscriptGroup group;
      group.id = static_cast<uint64_t>(element["id"].AsInt(0));
      group.name = element["name"].AsWide(L"");
      group.start = element["start"].AsInt(0);
      group.end = element["end"].AsInt(0);
      group.color = static_cast<int32_t>(element["color"].AsInt(0));
      group.collapsed = element["collapsed"].AsBool(false);
      if (group.start >= 0 && group.start < group.end) list.push_back(std::move(group));
    }
    SettleIds(list, project);
    sequence.EnsureUniqueTranscriptGroups() = std::move(list);
  }

  const Json& selection = value["selection"];
  if (!selection.IsNull()) {
    if (!selection.IsArray()) return Fail(error, "Sequence selection must be an array.");
    std::vector<uint64_t> ids;
    for (const Json& element : selection.AsArray()) {
      const int64_t clipId = element.AsInt(0);
      if (clipId <= 0 || sequence.FindClip(static_cast<uint64_t>(clipId)) == nullptr) continue;
      if (std::find(ids.begin(), ids.end(), static_cast<uint64_t>(clipId)) == ids.end()) ids.push_back(clipId);
    }
    sequence.EnsureUnique().selection = std::move(ids);
  }
  project.RegisterId(id);
  *out = std::move(sequence);
  return true;
}

}  // namespace rmt::project
