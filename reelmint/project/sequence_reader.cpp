#include "reelmint/project/sequence_reader.h"

#include <algorithm>
#include <unordered_set>

#include "reelmint/project/color_description.h"
#include "reelmint/project/project.h"
#include "reelmint/project/sequence_json.h"
#include "reelmint/project/track_json.h"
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

// The track codec raises a plain counter; the project's is kept in step.
bool ReadTracks(const Json& sequence, const char* key, StoredTrackKind kind, std::vector<Track>* out,
                Project& project, std::string* error) {
  unsigned long long counter = project.IdCounter();
  const bool ok = ReadTrackList(sequence, key, kind, out, &counter, error);
  project.RegisterId(counter);
  return ok;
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

  if (!ReadTracks(value, "videoTracks", StoredTrackKind::Video, &d.videoTracks, project, error) ||
      !ReadTracks(value, "audioTracks", StoredTrackKind::Audio, &d.audioTracks, project, error)) {
    return false;
  }
  if (!value["titleTracks"].IsNull()) {
    std::vector<Track> titles;
    if (!ReadTracks(value, "titleTracks", StoredTrackKind::Title, &titles, project, error)) return false;
    for (Track& track : titles) {
      if (track.ClipCount() == 0 && track.Transitions().empty()) continue;
      if (IsPositionalTitleName(track.Name())) track.SetName(L"V" + std::to_wstring(d.videoTracks.size() + 1));
      d.videoTracks.push_back(std::move(track));
    }
    if (hadOldTitleTracks != nullptr) *hadOldTitleTracks = true;
  }
  if (!value["transcriptTracks"].IsNull() &&
      !ReadTracks(value, "transcriptTracks", StoredTrackKind::Transcript, &d.transcriptTracks, project, error)) {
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
  MigrateNestedAudioOwnership(sequence, [&project](uint64_t sequenceId) {
    return project.FindSequence(sequenceId) != nullptr;
  });
  *out = std::move(sequence);
  return true;
}

}  // namespace rmt::project
