// The project's data block, copy-on-write, ids, sequences, graphic
// definitions, caption styles and the cached list of font files.

#include "reelmint/project/project.h"

#include <algorithm>
#include <utility>

namespace rmt::project {
namespace {

bool HasBothParts(const zo::Rational& r) { return r.num != 0 && r.den != 0; }

template <typename List>
auto* FindById(List& list, uint64_t id) {
  for (auto& element : list) {
    if (element.id == id) return &element;
  }
  return static_cast<decltype(&list.front())>(nullptr);
}

}  // namespace

std::shared_ptr<const Project::FontFileList> Project::FontFilesCache::StoreIfEmpty(
    std::shared_ptr<const FontFileList> files) {
  std::shared_ptr<const FontFileList> expected;
  if (files_.compare_exchange_strong(expected, files, std::memory_order_acq_rel, std::memory_order_acquire)) {
    return files;
  }
  return expected;
}

Project::Project() {
  Data& data = data_.MakeUnique();
  data.idCounter = 1;
  Bin root;
  root.id = 1;
  root.name = L"Project";
  data.bins.MakeUnique().push_back(std::move(root));
}

// --- Copy-on-write ---

Project::Data& Project::EnsureUnique() { return data_.MakeUnique(); }

Project::SequenceList& Project::EnsureUniqueSequences() { return EnsureUnique().sequences.MakeUnique(); }

Project::GraphicDefinitionList& Project::EnsureUniqueGraphicDefinitions() {
  return EnsureUnique().graphicDefinitions.MakeUnique();
}

Project::CaptionStyleList& Project::EnsureUniqueCaptionStyles() { return EnsureUnique().captionStyles.MakeUnique(); }

Project::BinList& Project::EnsureUniqueBins() { return EnsureUnique().bins.MakeUnique(); }

Project::MediaList& Project::EnsureUniqueMedia() {
  Data& data = EnsureUnique();
  // A cached list belongs to the table it was built from; an empty cache no
  // snapshot can reach may stay.
  const bool keep = data.fontFilesCache.use_count() == 1 && data.fontFilesCache->Load() == nullptr;
  if (!keep) data.fontFilesCache = std::make_shared<FontFilesCache>();
  return data.media.MakeUnique();
}

void Project::EnsureUniqueMediaIndices() {
  Data& data = EnsureUnique();
  data.mediaById.MakeUnique();
  data.mediaByPath.MakeUnique();
}

MediaItem& Project::MutableMediaAt(size_t position) { return EnsureUniqueMedia()[position].MakeUnique(); }

// --- Ids ---

uint64_t Project::NextId() { return ++EnsureUnique().idCounter; }

void Project::RegisterId(uint64_t id) {
  const uint64_t counted = std::min(id, kProjectIdCeiling);
  if (counted > data_->idCounter) EnsureUnique().idCounter = counted;
}

uint64_t Project::AdoptId(uint64_t id) {
  if (id == 0) return NextId();
  RegisterId(id);
  return id;
}

void Project::FileInBin(BinItemKind kind, uint64_t id, uint64_t binId) {
  BinList& bins = EnsureUniqueBins();
  if (bins.empty()) return;
  Bin* target = binId == 0 ? nullptr : FindById(bins, binId);
  FileItemInBin(target != nullptr ? *target : bins.front(), kind, id);
}

// --- Document fields ---

void Project::SetName(std::wstring name) { EnsureUnique().name = std::move(name); }

void Project::SetPath(std::filesystem::path path) { EnsureUnique().path = std::move(path); }

void Project::SetFileState(ProjectFileState state) { EnsureUnique().fileState = std::move(state); }

void Project::SetModified(bool modified) {
  if (data_->modified != modified) EnsureUnique().modified = modified;
}

// --- Sequences ---

Sequence& Project::AddSequence(Sequence sequence, uint64_t binId) {
  EnsureUniqueSequences();
  EnsureUniqueBins();
  const uint64_t id = AdoptId(sequence.Id());
  if (sequence.Id() != id) sequence.EnsureUnique().id = id;
  EnsureUniqueSequences().push_back(std::move(sequence));
  FileInBin(BinItemKind::Sequence, id, binId);
  Data& data = EnsureUnique();
  if (data.activeSequenceId == 0) data.activeSequenceId = id;
  data.modified = true;
  return data.sequences.MakeUnique().back();
}

bool Project::RemoveSequence(uint64_t sequenceId) {
  const SequenceList& current = Sequences();
  if (current.size() <= 1) return false;
  const auto found = std::find_if(current.begin(), current.end(),
                                  [sequenceId](const Sequence& s) { return s.Id() == sequenceId; });
  if (found == current.end()) return false;
  const size_t position = static_cast<size_t>(found - current.begin());
  SequenceList& sequences = EnsureUniqueSequences();
  sequences.erase(sequences.begin() + static_cast<std::ptrdiff_t>(position));
  for (Bin& bin : EnsureUniqueBins()) UnfileItemFromBin(bin, BinItemKind::Sequence, sequenceId);
  Data& data = EnsureUnique();
  if (data.activeSequenceId == sequenceId) data.activeSequenceId = sequences.front().Id();
  data.modified = true;
  return true;
}

const Sequence* Project::FindSequence(uint64_t sequenceId) const {
  for (const Sequence& sequence : Sequences()) {
    if (sequence.Id() == sequenceId) return &sequence;
  }
  return nullptr;
}

Sequence* Project::FindSequence(uint64_t sequenceId) {
  if (std::as_const(*this).FindSequence(sequenceId) == nullptr) return nullptr;  // an unknown id copies nothing
  for (Sequence& sequence : EnsureUniqueSequences()) {
    if (sequence.Id() == sequenceId) return &sequence;
  }
  return nullptr;
}

Sequence& Project::CreateSequence(std::wstring name, zo::Rational frameRate, int32_t width, int32_t height,
                                  int32_t sampleRate, SequenceKind kind, uint64_t binId) {
  Sequence sequence;
  Sequence::Data& data = sequence.EnsureUnique();
  data.id = NextId();
  data.name = std::move(name);
  data.kind = kind;
  data.frameRate = HasBothParts(frameRate) ? frameRate : zo::Rational{25, 1};
  data.width = std::max(width, 1);
  data.height = std::max(height, 1);
  data.sampleRate = sampleRate <= 0 ? 48000 : std::max(sampleRate, 8000);
  const uint64_t videoId = NextId();
  Track& video = sequence.AddVideoTrack(videoId, L"V1");
  video.EnsureUnique().targeted = true;
  const uint64_t audioId = NextId();
  Track& audio = sequence.AddAudioTrack(audioId, L"A1");
  audio.EnsureUnique().targeted = true;
  Sequence::Data& fields = sequence.EnsureUnique();
  fields.activeTracks = ActiveTracks{videoId, 0, audioId};
  return AddSequence(std::move(sequence), binId);
}

SequenceSettings Project::SequenceSettingsFromMedia(const MediaItem& item) const {
  SequenceSettings settings;
  settings.name = item.name;
  const zo::Rational rate = HasBothParts(item.interpretation.frameRate) ? item.interpretation.frameRate : item.frameRate;
  settings.frameRate = HasBothParts(rate) ? rate : zo::Rational{25, 1};
  settings.width = item.width > 0 ? item.width : 1920;
  settings.height = item.height > 0 ? item.height : 1080;
  const zo::Rational aspect =
      HasBothParts(item.interpretation.pixelAspect) ? item.interpretation.pixelAspect : item.pixelAspect;
  settings.pixelAspect = HasBothParts(aspect) ? aspect : zo::Rational{1, 1};
  settings.sampleRate = item.sampleRate > 0 ? item.sampleRate : 48000;
  switch (item.interpretation.audioChannels) {
    case MediaAudioChannels::Source:
      settings.channelCount = item.channelCount > 0 ? std::min(item.channelCount, 8) : 2;
      break;
    case MediaAudioChannels::Mono:
    case MediaAudioChannels::Left:
    case MediaAudioChannels::Right:
      settings.channelCount = 1;
      break;
    default:
      settings.channelCount = 2;
      break;
  }
  return settings;
}

Sequence& Project::CreateSequenceFrom(const MediaItem& item, std::wstring name) {
  SequenceSettings settings = SequenceSettingsFromMedia(item);
  settings.name = std::move(name);
  Sequence& sequence = CreateSequence(settings.name, settings.frameRate, settings.width, settings.height,
                                      settings.sampleRate, SequenceKind::Timeline, 0);
  sequence.ApplySettings(settings);
  return sequence;
}

// --- Graphic definitions and caption styles ---

GraphicDefinition& Project::AddGraphicDefinition(GraphicDefinition definition) {
  GraphicDefinitionList& definitions = EnsureUniqueGraphicDefinitions();
  for (GraphicDefinition& stored : definitions) {
    if (SameGraphicPreset(stored, definition)) return stored;
  }
  definition.id = AdoptId(definition.id);
  Data& data = EnsureUnique();
  data.modified = true;
  GraphicDefinitionList& list = data.graphicDefinitions.MakeUnique();
  list.push_back(std::move(definition));
  return list.back();
}

bool Project::RemoveGraphicDefinition(uint64_t definitionId) {
  for (const Sequence& sequence : Sequences()) {
    for (const Track* track : sequence.AllTracks()) {
      for (size_t i = 0; i < track->ClipCount(); ++i) {
        const Clip& clip = track->ClipAtPosition(i);
        if (clip.kind == ClipKind::Graphic && clip.graphic.definitionId == definitionId) return false;
      }
    }
  }
  if (FindGraphicDefinition(definitionId) == nullptr) return false;
  GraphicDefinitionList& definitions = EnsureUniqueGraphicDefinitions();
  std::erase_if(definitions, [definitionId](const GraphicDefinition& d) { return d.id == definitionId; });
  EnsureUnique().modified = true;
  return true;
}

const GraphicDefinition* Project::FindGraphicDefinition(uint64_t definitionId) const {
  return FindById(*data_->graphicDefinitions, definitionId);
}

GraphicDefinition* Project::FindGraphicDefinition(uint64_t definitionId) {
  if (FindById(*data_->graphicDefinitions, definitionId) == nullptr) return nullptr;
  return FindById(EnsureUniqueGraphicDefinitions(), definitionId);
}

CaptionStyle& Project::AddCaptionStyle(CaptionStyle style) {
  EnsureUniqueCaptionStyles();
  style.id = AdoptId(style.id);
  style.madeFromPreset = false;
  Data& data = EnsureUnique();
  data.modified = true;
  CaptionStyleList& list = data.captionStyles.MakeUnique();
  list.push_back(std::move(style));
  return list.back();
}

bool Project::RemoveCaptionStyle(uint64_t styleId) {
  for (const Sequence& sequence : Sequences()) {
    if (sequence.Fields().captions.style == styleId) return false;
  }
  if (FindCaptionStyle(styleId) == nullptr) return false;
  std::erase_if(EnsureUniqueCaptionStyles(), [styleId](const CaptionStyle& s) { return s.id == styleId; });
  EnsureUnique().modified = true;
  return true;
}

const CaptionStyle* Project::FindCaptionStyle(uint64_t styleId) const {
  return FindById(*data_->captionStyles, styleId);
}

CaptionStyle* Project::FindCaptionStyle(uint64_t styleId) {
  if (FindById(*data_->captionStyles, styleId) == nullptr) return nullptr;
  return FindById(EnsureUniqueCaptionStyles(), styleId);
}

void Project::AppendGraphicDefinitionForProjectIO(GraphicDefinition definition) {
  EnsureUniqueGraphicDefinitions().push_back(std::move(definition));
}

void Project::AppendCaptionStyleForProjectIO(CaptionStyle style) {
  EnsureUniqueCaptionStyles().push_back(std::move(style));
}

// --- Other ---

std::shared_ptr<const Project::FontFileList> Project::FontFilesSnapshot() const {
  // Hold the cache itself: the handle stays valid whatever the caller does
  // with its snapshot meanwhile.
  const std::shared_ptr<FontFilesCache> cache = data_->fontFilesCache;
  if (std::shared_ptr<const FontFileList> cached = cache->Load()) return cached;
  auto files = std::make_shared<FontFileList>();
  for (const CowPtr<MediaItem>& item : Media()) {
    if (!item->fontFamilies.empty() && !item->offline && !item->path.empty()) files->push_back(item->path);
  }
  return cache->StoreIfEmpty(std::move(files));
}

bool Project::ClipReferencesSequence(const Clip& clip) const {
  if (clip.sourceId == 0) return false;
  if (clip.kind == ClipKind::Nested) return true;
  return clip.kind == ClipKind::Audio && FindSequence(clip.sourceId) != nullptr;
}

// --- Bins ---

const Bin* Project::FindBin(uint64_t binId) const { return FindById(*data_->bins, binId); }

Bin* Project::FindBin(uint64_t binId) { return FindById(EnsureUniqueBins(), binId); }

}  // namespace rmt::project
