#include "reelmint/project/sequence_json.h"

#include <algorithm>
#include <limits>
#include <utility>

#include "reelmint/project/project_file_values.h"
#include "reelmint/project/track_json.h"
#include "zo/core/text.h"

namespace rmt::project {

namespace {

using zo::platform::Json;

constexpr const char* kKindTokens[] = {"timeline", "image_sequence", "transcript_cut"};
constexpr TranscriptRules kDefaultRules{42, 2, 254'016'000'000LL, 1'778'112'000'000LL, 25'401'600'000LL, 20.0};

int32_t Low32(long long value) { return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(value))); }


Json MarkerJson(const Marker& marker) {
  Json json = Json::MakeObject();
  json.Set("id", static_cast<uint64_t>(marker.id));
  json.Set("time", static_cast<int64_t>(marker.time));
  json.Set("duration", static_cast<int64_t>(marker.duration));
  json.Set("name", zo::ToUtf8(marker.name));
  json.Set("comment", zo::ToUtf8(marker.comment));
  json.Set("color", static_cast<int64_t>(marker.color));
  if (marker.kind == 1) json.Set("kind", "beat");
  return json;
}

Json GroupJson(const TranscriptGroup& group) {
  Json json = Json::MakeObject();
  json.Set("id", static_cast<uint64_t>(group.id));
  json.Set("name", zo::ToUtf8(group.name));
  json.Set("start", static_cast<int64_t>(group.start));
  json.Set("end", static_cast<int64_t>(group.end));
  if (group.color != 0) json.Set("color", static_cast<int64_t>(group.color));
  if (group.collapsed) json.Set("collapsed", true);
  return json;
}

Json RulesJson(const TranscriptRules& rules) {
  Json json = Json::MakeObject();
  if (rules.charsPerLine != kDefaultRules.charsPerLine) json.Set("charsPerLine", static_cast<int64_t>(rules.charsPerLine));
  if (rules.maxLines != kDefaultRules.maxLines) json.Set("maxLines", static_cast<int64_t>(rules.maxLines));
  if (rules.minDuration != kDefaultRules.minDuration) json.Set("minDuration", static_cast<int64_t>(rules.minDuration));
  if (rules.maxDuration != kDefaultRules.maxDuration) json.Set("maxDuration", static_cast<int64_t>(rules.maxDuration));
  if (rules.minGap != kDefaultRules.minGap) json.Set("minGap", static_cast<int64_t>(rules.minGap));
  if (rules.charsPerSecond != kDefaultRules.charsPerSecond) json.Set("charsPerSecond", rules.charsPerSecond);
  return json;
}



}  // namespace

bool IsPositionalTitleName(const std::wstring& name) {
  if (name.size() < 2 || name[0] != L'T') return false;
  return std::all_of(name.begin() + 1, name.end(), [](wchar_t c) { return c >= L'0' && c <= L'9'; });
}

long long SnapPlayhead(long long ticks, const zo::Rational& frameRate) {
  if (frameRate.num == 0 || frameRate.den == 0) return 0;
  const long long frame = zo::TicksToFrame(ticks, frameRate);
  // den x ticks per second saturates rather than overflows for huge denominators.
  long long frameTicks = 0;
  if (__builtin_mul_overflow(frameRate.den, zo::kTicksPerSecond, &frameTicks)) {
    frameTicks = (frameRate.den < 0) ? std::numeric_limits<long long>::min() : std::numeric_limits<long long>::max();
  }
  return std::max<long long>(zo::detail::MulDivRound(frame, frameTicks, frameRate.num), 0);
}

void MigrateNestedAudioOwnership(Sequence& sequence, const std::function<bool(uint64_t)>& isSequence) {
  struct Record {
    uint64_t source;
    uint64_t link;
    long long start;
    long long end;
  };
  std::vector<Record> records;
  for (const Track& track : sequence.Fields().audioTracks) {
    for (size_t i = 0; i < track.ClipCount(); ++i) {
      const Clip& clip = track.ClipAtPosition(i);
      if (clip.kind != ClipKind::Audio || !isSequence || !isSequence(clip.sourceId)) continue;
      long long end = 0;
      if (__builtin_add_overflow(clip.timelineStart, clip.timelineDuration, &end)) end = std::numeric_limits<long long>::max();
      records.push_back({clip.sourceId, clip.linkGroupId, clip.timelineStart, end});
    }
  }
  if (records.empty()) return;
  for (size_t t = 0; t < sequence.Fields().videoTracks.size(); ++t) {
    std::vector<uint64_t> nested;
    const Track& track = sequence.Fields().videoTracks[t];
    for (size_t i = 0; i < track.ClipCount(); ++i) {
      const Clip& clip = track.ClipAtPosition(i);
      if (clip.kind == ClipKind::Nested && !clip.nestedAudioOnTrack) nested.push_back(clip.id);
    }
    for (uint64_t id : nested) {
      const Clip* clip = sequence.Fields().videoTracks[t].FindClip(id);
      if (!clip) continue;
      long long clipEnd = 0;
      if (__builtin_add_overflow(clip->timelineStart, clip->timelineDuration, &clipEnd)) {
        clipEnd = std::numeric_limits<long long>::max();
      }
      for (const Record& r : records) {
        const bool sameLink = r.link != 0 && r.link == clip->linkGroupId;
        const bool overlaps = clip->timelineStart < r.end && r.start < clipEnd;
        if (r.source == clip->sourceId && (sameLink || overlaps)) {
          sequence.EnsureUnique().videoTracks[t].FindClip(id)->nestedAudioOnTrack = true;
          break;
        }
      }
    }
  }
}

bool ReadMarker(const Json& value, Marker* out, std::string* error) {
  if (!value.IsObject()) return FailWith(error, "Expected a marker object.");
  Marker marker;
  if (!value["id"].IsNull()) {
    unsigned long long id = 0;
    if (!ReadDocumentId(value["id"], "marker", &id, error)) return false;
    marker.id = id;
  }
  marker.time = value["time"].AsInt(0);
  marker.duration = value["duration"].AsInt(0);
  marker.name = value["name"].AsWide(std::wstring());
  marker.comment = value["comment"].AsWide(std::wstring());
  marker.color = Low32(value["color"].AsInt(0));
  marker.kind = value["kind"].AsString(std::string()) == "beat" ? 1 : 0;
  if (marker.time < 0 || marker.duration < 0) return FailWith(error, "A marker contains an invalid time range.");
  if (out) *out = std::move(marker);
  return true;
}

Json SequenceJson(const Sequence& sequence) {
  const Sequence::Data& d = sequence.Fields();
  Json json = Json::MakeObject();
  json.Set("id", static_cast<uint64_t>(d.id));
  json.Set("name", zo::ToUtf8(d.name));
  const auto kind = static_cast<int32_t>(d.kind);
  json.Set("kind", kind >= 0 && kind <= 2 ? kKindTokens[kind] : "timeline");
  json.Set("frameRate", RationalJson(d.frameRate));
  json.Set("width", static_cast<int64_t>(d.width));
  json.Set("height", static_cast<int64_t>(d.height));
  json.Set("pixelAspect", RationalJson(d.pixelAspect));
  json.Set("sampleRate", static_cast<int64_t>(d.sampleRate));
  json.Set("channelCount", static_cast<int64_t>(d.channelCount));
  json.Set("blendSpace", BlendSpaceToken(d.blendSpace));
  if (d.previewDivisor > 0) json.Set("previewDivisor", static_cast<int64_t>(d.previewDivisor));
  if (d.pausedDivisor > 0) json.Set("pausedDivisor", static_cast<int64_t>(d.pausedDivisor));
  json.Set("playhead", static_cast<int64_t>(d.playhead));
  json.Set("inPoint", static_cast<int64_t>(d.inPoint));
  json.Set("outPoint", static_cast<int64_t>(d.outPoint));
  json.Set("workAreaIn", static_cast<int64_t>(d.workAreaIn));
  json.Set("workAreaOut", static_cast<int64_t>(d.workAreaOut));
  json.Set("videoTracks", TrackListJson(d.videoTracks));
  if (!d.transcriptTracks.empty()) json.Set("transcriptTracks", TrackListJson(d.transcriptTracks));
  json.Set("audioTracks", TrackListJson(d.audioTracks));
  Json active = Json::MakeObject();
  active.Set("video", static_cast<uint64_t>(d.activeTracks.video));
  active.Set("audio", static_cast<uint64_t>(d.activeTracks.audio));
  if (d.activeTracks.transcript != 0) active.Set("transcript", static_cast<uint64_t>(d.activeTracks.transcript));
  json.Set("activeTracks", std::move(active));
  if (!d.transcriptLocale.empty()) json.Set("transcriptLocale", zo::ToUtf8(d.transcriptLocale));
  if (d.captions.enabled || d.captions.sourceTrack != 0 || d.captions.style != 0) {
    Json captions = Json::MakeObject();
    captions.Set("enabled", d.captions.enabled);
    if (d.captions.sourceTrack != 0) captions.Set("sourceTrack", static_cast<uint64_t>(d.captions.sourceTrack));
    if (d.captions.style != 0) captions.Set("style", static_cast<uint64_t>(d.captions.style));
    json.Set("captions", std::move(captions));
  }
  if (d.readingRules) json.Set("readingRules", RulesJson(*d.readingRules));
  Json::Array markers;
  for (const Marker& marker : *d.markers) markers.push_back(MarkerJson(marker));
  json.Set("markers", Json(std::move(markers)));
  if (!d.transcriptGroups->empty()) {
    Json::Array groups;
    for (const TranscriptGroup& group : *d.transcriptGroups) groups.push_back(GroupJson(group));
    json.Set("transcriptGroups", Json(std::move(groups)));
  }
  Json::Array selection;
  for (uint64_t id : d.selection) selection.emplace_back(id);
  json.Set("selection", Json(std::move(selection)));
  return json;
}

}  // namespace rmt::project
