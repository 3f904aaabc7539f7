#pragma once
// The video project document: its name and file, its media items, sequences,
// motion-graphic definitions, caption styles and bins, the one id counter
// from which every object of the project takes its id, and the flag that
// says whether it changed since it was last saved.
//
// Project is a value handle holding one shared pointer to its data block.
// Copying a project copies that pointer; a copy is a snapshot that never
// changes. The first change through a handle copies the data block, which
// keeps sharing its lists (media table and indices, sequences, definitions,
// styles, bins) and the font-files cache; each edit then copies only the
// list it changes, and inside a list only the element it changes. Editing
// forms make every block on their path unique, outermost first; const forms
// never copy.
//
// Ids: every object of a project takes its id from the project's counter
// (NextId). Adding an object that already carries an id raises the counter
// to that id, ids above 2^48 counting as 2^48 (RegisterId); the counter never
// goes down and ids are never reused.
//
// `modified` is set by every editing operation of the project that changes
// it (not by the appends of the file reader); the sequence and track
// operations do not touch it.
//
// Threads: edited on the main thread only. Snapshots may be handed to any
// thread; the only thing written through a const handle is the font-files
// cache, with atomic operations.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "reelmint/project/bin.h"
#include "reelmint/project/caption_style.h"
#include "reelmint/project/cow_ptr.h"
#include "reelmint/project/graphic_definition.h"
#include "reelmint/project/media_item.h"
#include "reelmint/project/project_file_state.h"
#include "reelmint/project/sequence.h"

namespace rmt::project {

// Ids above this count as this when they raise a project's id counter.
inline constexpr uint64_t kProjectIdCeiling = uint64_t{1} << 48;

class Project {
 public:
  using FontFileList = std::vector<std::filesystem::path>;

  // The cached list of font files of one media table. Filled at most once,
  // from any thread that reads a snapshot, by compare-exchange.
  class FontFilesCache {
   public:
    std::shared_ptr<const FontFileList> Load() const { return files_.load(std::memory_order_acquire); }
    // Stores `files` when nothing is cached yet; answers what the cache then
    // holds (another thread's list when it stored first).
    std::shared_ptr<const FontFileList> StoreIfEmpty(std::shared_ptr<const FontFileList> files);

   private:
    std::atomic<std::shared_ptr<const FontFileList>> files_;
  };

  using MediaList = std::vector<CowPtr<MediaItem>>;
  using MediaIdIndex = std::unordered_map<uint64_t, size_t>;
  using MediaPathIndex = std::unordered_map<std::wstring, size_t>;
  using SequenceList = std::vector<Sequence>;
  using GraphicDefinitionList = std::vector<GraphicDefinition>;
  using CaptionStyleList = std::vector<CaptionStyle>;
  using BinList = std::vector<Bin>;

  // The position MediaIndexByPath answers for a path no item has.
  static constexpr size_t kNoMedia = static_cast<size_t>(-1);

  struct Data {
    std::wstring name = L"Untitled Project";
    std::filesystem::path path;  // empty for a project never saved
    ProjectFileState fileState;
    uint64_t idCounter = 0;  // the last id issued
    uint64_t activeSequenceId = 0;
    bool modified = false;
    std::shared_ptr<FontFilesCache> fontFilesCache = std::make_shared<FontFilesCache>();
    CowPtr<MediaList> media;             // in the order added
    CowPtr<MediaIdIndex> mediaById;      // media id -> position in media
    CowPtr<MediaPathIndex> mediaByPath;  // MediaPathKey -> position in media
    CowPtr<SequenceList> sequences;      // in the order added
    CowPtr<GraphicDefinitionList> graphicDefinitions;
    CowPtr<CaptionStyleList> captionStyles;
    CowPtr<BinList> bins;  // the first bin is the root
  };

  // An empty project with its root bin "Project" (id 1).
  Project();
  // A moved-from project still holds a block: moving shares it.
  Project(const Project&) = default;
  Project(Project&& other) noexcept : data_(other.data_) {}
  Project& operator=(const Project&) = default;
  Project& operator=(Project&& other) noexcept {
    data_ = other.data_;
    return *this;
  }

  const Data& Fields() const { return *data_; }
  bool IsUnique() const { return data_.IsUnique(); }
  bool SharesDataWith(const Project& other) const { return data_.SharesWith(other.data_); }

  // --- Copy-on-write ---

  // Makes the data block unique (a copy shares every list) and answers it.
  // Change the lists only through the forms below.
  Data& EnsureUnique();
  SequenceList& EnsureUniqueSequences();
  GraphicDefinitionList& EnsureUniqueGraphicDefinitions();
  CaptionStyleList& EnsureUniqueCaptionStyles();
  BinList& EnsureUniqueBins();
  // EnsureUnique, a fresh font-files cache unless the project's own is empty
  // and unshared, then a copy of the media list when it is shared (the items
  // stay shared).
  MediaList& EnsureUniqueMedia();
  // EnsureUnique, then copies each index that is shared.
  void EnsureUniqueMediaIndices();
  // EnsureUniqueMedia, then copies the item at `position` when it is shared.
  MediaItem& MutableMediaAt(size_t position);

  // --- Ids ---

  uint64_t IdCounter() const { return data_->idCounter; }
  // Makes the project unique, raises the counter by one and answers it.
  uint64_t NextId();
  // The counter becomes the larger of itself and min(id, 2^48).
  void RegisterId(uint64_t id);

  // --- Document fields ---

  const std::wstring& Name() const { return data_->name; }
  const std::filesystem::path& Path() const { return data_->path; }
  bool Modified() const { return data_->modified; }
  uint64_t ActiveSequenceId() const { return data_->activeSequenceId; }
  void SetName(std::wstring name);
  void SetPath(std::filesystem::path path);
  void SetFileState(ProjectFileState state);
  // Saving clears the flag; loading sets it as the load decides.
  void SetModified(bool modified);

  // --- Sequences ---

  const SequenceList& Sequences() const { return *data_->sequences; }
  // Gives a sequence without id a fresh one (or registers its id), appends
  // it, files it in the bin `binId` (the root for 0 or an unknown id) and
  // makes it active when none is.
  Sequence& AddSequence(Sequence sequence, uint64_t binId);
  // Refused for the last sequence and for an unknown id. Unfiles it from
  // every bin; the first remaining sequence becomes active when it was.
  bool RemoveSequence(uint64_t sequenceId);
  const Sequence* FindSequence(uint64_t sequenceId) const;
  Sequence* FindSequence(uint64_t sequenceId);
  // A sequence with tracks "V1" and "A1" (targeted, active). A rate with a
  // zero part becomes 25/1, sizes at least 1, a sample rate of 0 or less
  // 48000 and one up to 8000 becomes 8000.
  Sequence& CreateSequence(std::wstring name, zo::Rational frameRate, int32_t width, int32_t height,
                           int32_t sampleRate, SequenceKind kind, uint64_t binId);
  SequenceSettings SequenceSettingsFromMedia(const MediaItem& item) const;
  Sequence& CreateSequenceFrom(const MediaItem& item, std::wstring name);

  // --- Graphic definitions and caption styles ---

  const GraphicDefinitionList& GraphicDefinitions() const { return *data_->graphicDefinitions; }
  // Answers an existing definition of the same preset unchanged, or adds the
  // definition under the id rule.
  GraphicDefinition& AddGraphicDefinition(GraphicDefinition definition);
  // Refused while a graphic clip of any sequence shows it, or for an unknown id.
  bool RemoveGraphicDefinition(uint64_t definitionId);
  const GraphicDefinition* FindGraphicDefinition(uint64_t definitionId) const;
  GraphicDefinition* FindGraphicDefinition(uint64_t definitionId);

  const CaptionStyleList& CaptionStyles() const { return *data_->captionStyles; }
  // Adds the style under the id rule, no longer marked as made from a preset.
  CaptionStyle& AddCaptionStyle(CaptionStyle style);
  // Refused while a sequence's captions use it, or for an unknown id.
  bool RemoveCaptionStyle(uint64_t styleId);
  const CaptionStyle* FindCaptionStyle(uint64_t styleId) const;
  CaptionStyle* FindCaptionStyle(uint64_t styleId);

  // For the project file reader: appends with no id rule, no check and no
  // change of `modified`.
  void AppendGraphicDefinitionForProjectIO(GraphicDefinition definition);
  void AppendCaptionStyleForProjectIO(CaptionStyle style);

  // --- Other ---

  // The paths of the online media items that carry fonts, in table order;
  // built once per media table. Any thread.
  std::shared_ptr<const FontFileList> FontFilesSnapshot() const;
  // True for a nested clip with a source, and for an audio clip whose source
  // is a sequence of the project.
  bool ClipReferencesSequence(const Clip& clip) const;

  // --- Bins (the tree and its edits: bins.cpp) ---

  const BinList& Bins() const { return *data_->bins; }
  // The bin with that id, searched from the front; the editing form makes the
  // bin list unique first.
  const Bin* FindBin(uint64_t binId) const;
  Bin* FindBin(uint64_t binId);

  // --- Media table (media_table.cpp) ---

  // The path made lexically normal, as wide text (undecodable bytes as
  // U+DC00 + byte); letter case is kept.
  static std::wstring MediaPathKey(const std::filesystem::path& path);
  const MediaList& Media() const { return *data_->media; }
  // Maps every item's id and path key to its position anew (a later item
  // wins a shared key).
  void RebuildMediaIndices();
  // Position of the item with that path key; falls back to a scan when the
  // index is stale. kNoMedia when no item has it.
  size_t MediaIndexByPath(const std::filesystem::path& path) const;
  // Through the id index, which is trusted.
  const MediaItem* FindMedia(uint64_t mediaId) const;
  MediaItem* FindMedia(uint64_t mediaId);
  const MediaItem* FindMediaByPath(const std::filesystem::path& path) const;
  MediaItem* FindMediaByPath(const std::filesystem::path& path);
  // Adds the item under the id rule, names it from its path when unnamed and
  // files it in the bin `binId` (the root for 0 or an unknown id). A second
  // item with the same path is not refused.
  MediaItem& AddMedia(MediaItem item, uint64_t binId);
  // For the project file reader: appends and indexes the item, nothing else.
  void AppendMediaForProjectIO(MediaItem item);

 private:
  // The id rule: 0 takes a fresh id; any other id is registered and kept.
  uint64_t AdoptId(uint64_t id);
  // Files `id` into the bin `binId`, the root bin for 0 or an unknown id.
  void FileInBin(BinItemKind kind, uint64_t id, uint64_t binId);

  CowPtr<Data> data_;
};

}  // namespace rmt::project
