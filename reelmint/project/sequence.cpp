// The sequence's data block, its settings record and its track lists with
// their active tracks.

#include "reelmint/project/sequence.h"

#include "reelmint/project/project.h"

#include <charconv>
#include <string>

namespace rmt::project {
namespace {

uint64_t& ActiveIdOf(ActiveTracks& active, TrackKind kind) {
  switch (kind) {
    case TrackKind::Audio:
      return active.audio;
    case TrackKind::Transcript:
      return active.transcript;
    default:
      return active.video;
  }
}

uint64_t NormalizedActiveId(const Sequence::TrackList& tracks, uint64_t current) {
  if (tracks.empty()) return 0;
  for (const Track& track : tracks) {
    if (track.Id() == current && !track.Fields().locked) return current;
  }
  for (const Track& track : tracks) {
    if (track.Fields().targeted && !track.Fields().locked) return track.Id();
  }
  for (const Track& track : tracks) {
    if (!track.Fields().locked) return track.Id();
  }
  return 0;
}

// "V" and 3 give "V3"; digits through to_chars, free of the C locale.
std::wstring NumberedName(const wchar_t* prefix, size_t number) {
  char digits[24];
  const auto result = std::to_chars(digits, digits + sizeof digits, number);
  std::wstring name = prefix;
  name.append(digits, result.ptr);
  return name;
}

}  // namespace

bool SequenceSettings::operator==(const SequenceSettings& other) const {
  return name == other.name && zo::SameRatio(frameRate, other.frameRate) && width == other.width &&
         height == other.height && zo::SameRatio(pixelAspect, other.pixelAspect) && sampleRate == other.sampleRate &&
         channelCount == other.channelCount && blendSpace == other.blendSpace &&
         previewDivisor == other.previewDivisor && pausedDivisor == other.pausedDivisor;
}

Sequence::Data& Sequence::EnsureUnique() { return data_.MakeUnique(); }

Sequence::MarkerList& Sequence::EnsureUniqueMarkers() { return EnsureUnique().markers.MakeUnique(); }

Sequence::TranscriptGroupList& Sequence::EnsureUniqueTranscriptGroups() {
  return EnsureUnique().transcriptGroups.MakeUnique();
}

SequenceSettings Sequence::Settings() const {
  const Data& data = *data_;
  SequenceSettings settings;
  settings.name = data.name;
  settings.frameRate = data.frameRate;
  settings.width = data.width;
  settings.height = data.height;
  settings.pixelAspect = data.pixelAspect;
  settings.sampleRate = data.sampleRate;
  settings.channelCount = data.channelCount;
  settings.blendSpace = data.blendSpace;
  settings.previewDivisor = data.previewDivisor;
  settings.pausedDivisor = data.pausedDivisor;
  return settings;
}

void Sequence::ApplySettings(const SequenceSettings& settings) {
  Data& data = EnsureUnique();
  data.name = settings.name;
  data.frameRate = settings.frameRate;
  data.width = settings.width;
  data.height = settings.height;
  data.pixelAspect = settings.pixelAspect;
  data.sampleRate = settings.sampleRate;
  data.channelCount = settings.channelCount;
  data.blendSpace = settings.blendSpace;
  data.previewDivisor = settings.previewDivisor;
  data.pausedDivisor = settings.pausedDivisor;
}

const Sequence::TrackList& Sequence::TracksOfKind(TrackKind kind) const {
  switch (kind) {
    case TrackKind::Audio:
      return data_->audioTracks;
    case TrackKind::Transcript:
      return data_->transcriptTracks;
    default:
      return data_->videoTracks;
  }
}

Sequence::TrackList& Sequence::TracksOfKind(TrackKind kind) {
  Data& data = EnsureUnique();
  switch (kind) {
    case TrackKind::Audio:
      return data.audioTracks;
    case TrackKind::Transcript:
      return data.transcriptTracks;
    default:
      return data.videoTracks;
  }
}

std::vector<const Track*> Sequence::AllTracks() const {
  const Data& data = *data_;
  std::vector<const Track*> tracks;
  tracks.reserve(data.videoTracks.size() + data.transcriptTracks.size() + data.audioTracks.size());
  for (const TrackList* list : {&data.videoTracks, &data.transcriptTracks, &data.audioTracks}) {
    for (const Track& track : *list) tracks.push_back(&track);
  }
  return tracks;
}

std::vector<Track*> Sequence::AllTracks() {
  Data& data = EnsureUnique();
  std::vector<Track*> tracks;
  tracks.reserve(data.videoTracks.size() + data.transcriptTracks.size() + data.audioTracks.size());
  for (TrackList* list : {&data.videoTracks, &data.transcriptTracks, &data.audioTracks}) {
    for (Track& track : *list) tracks.push_back(&track);
  }
  return tracks;
}

std::vector<const Track*> Sequence::CompositeOrder() const {
  std::vector<const Track*> tracks;
  tracks.reserve(data_->videoTracks.size());
  for (const Track& track : data_->videoTracks) tracks.push_back(&track);
  return tracks;
}

Track& Sequence::AddVideoTrack(uint64_t id, std::wstring name) {
  return EnsureUnique().videoTracks.emplace_back(id, TrackKind::Video, std::move(name));
}

Track& Sequence::AddAudioTrack(uint64_t id, std::wstring name) {
  return EnsureUnique().audioTracks.emplace_back(id, TrackKind::Audio, std::move(name));
}

Track& Sequence::AddTranscriptTrack(uint64_t id, std::wstring name) {
  return EnsureUnique().transcriptTracks.emplace_back(id, TrackKind::Transcript, std::move(name));
}

void Sequence::NormalizeActiveTracks() {
  Data& data = EnsureUnique();
  for (TrackKind kind : {TrackKind::Video, TrackKind::Transcript, TrackKind::Audio}) {
    uint64_t& active = ActiveIdOf(data.activeTracks, kind);
    active = NormalizedActiveId(TracksOfKind(kind), active);
  }
}

const Track* Sequence::ActiveTrack(TrackKind kind) const {
  uint64_t id = 0;
  switch (kind) {
    case TrackKind::Video:
      id = data_->activeTracks.video;
      break;
    case TrackKind::Audio:
      id = data_->activeTracks.audio;
      break;
    case TrackKind::Transcript:
      id = data_->activeTracks.transcript;
      break;
    default:
      return nullptr;
  }
  if (id == 0) return nullptr;
  const Track* track = FindTrack(id);
  if (track == nullptr || track->Kind() != kind || track->Fields().locked) return nullptr;
  return track;
}

int32_t Sequence::IndexInKind(const Track& track) const {
  const TrackList& list = TracksOfKind(track.Kind());
  for (size_t i = 0; i < list.size(); ++i) {
    if (list[i].Id() == track.Id()) return static_cast<int32_t>(i);
  }
  return -1;
}

int32_t Sequence::IndexInKind(uint64_t trackId) const {
  const Track* track = FindTrack(trackId);
  return track == nullptr ? -1 : IndexInKind(*track);
}

const Track* Sequence::FindTrack(uint64_t trackId) const {
  for (const Track* track : AllTracks()) {
    if (track->Id() == trackId) return track;
  }
  return nullptr;
}

Track* Sequence::FindTrack(uint64_t trackId) {
  for (Track* track : AllTracks()) {
    if (track->Id() == trackId) return track;
  }
  return nullptr;
}

namespace command_detail {

Track* AppendTrack(Project& project, Sequence& sequence, TrackKind kind) {
  const bool known = kind == TrackKind::Video || kind == TrackKind::Audio || kind == TrackKind::Transcript;
  const uint64_t newId = known ? project.NextId() : 0;
  Track* added = nullptr;
  switch (kind) {
    case TrackKind::Video:
      added = &sequence.AddVideoTrack(
          newId, NumberedName(L"V", sequence.Fields().videoTracks.size() + 1));
      break;
    case TrackKind::Audio:
      added = &sequence.AddAudioTrack(
          newId, NumberedName(L"A", sequence.Fields().audioTracks.size() + 1));
      break;
    case TrackKind::Transcript:
      added = &sequence.AddTranscriptTrack(
          newId, NumberedName(L"Transcript ", sequence.Fields().transcriptTracks.size() + 1));
      break;
  }
  sequence.NormalizeActiveTracks();
  // Normalizing may have copied the block; answer the track where it now is.
  return added == nullptr ? nullptr : &sequence.TracksOfKind(kind).back();
}

}  // namespace command_detail

}  // namespace rmt::project
