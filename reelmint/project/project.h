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

// Why a removal of project items may not be carried out.
enum class RemovalRefusal : int32_t { None = 0, LastSequence = 1, LockedTrack = 2 };

// What removing project items would take with it.
struct ProjectItemRemovalImpact {
  std::vector<uint64_t> mediaIds;  // requested first, then those in removed bins
  std::vector<uint64_t> sequenceIds;
  std::vector<uint64_t> binIds;  // requested bins and their descendants
  uint64_t requestedBinCount = 0;
  bool requestedBinsHoldItems = false;
  uint64_t clipCount = 0;  // clips and transition sounds of remaining sequences
  RemovalRefusal refusal = RemovalRefusal::None;
  uint64_t refusalSequenceId = 0;  // LockedTrack: the first locked track met
  uint64_t refusalTrackId = 0;

  bool operator==(const ProjectItemRemovalImpact&) const = default;
};

// The state of a nested clip against the sequence it shows.
enum class NestSyncState : int32_t { NotNested = 0, InSync = 1, OutOfDate = 2, Missing = 3 };

// The deepest nesting allowed: a chain of nine sequences.
inline constexpr int32_t kMaxNestingDepth = 8;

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
  // The definitions as a shared, immutable snapshot (for frame plans that
  // outlive this project value).
  CowPtr<GraphicDefinitionList> GraphicDefinitionsSnapshot() const { return data_->graphicDefinitions; }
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

  // The edits below answer true when the project changed (marking it
  // modified) and false when refused or when there was nothing to do. They
  // keep every media item and sequence filed in exactly one bin and every bin
  // but the root listed in exactly one parent.

  // A new bin named as given (unchecked) in the bin `parentId`, the root for
  // 0 or an unknown id.
  Bin& AddBin(std::wstring name, uint64_t parentId);
  // Refused for an empty or unchanged name.
  bool RenameBin(uint64_t binId, std::wstring name);
  // Refused when the item or bin is unknown or the bin already lists it.
  bool MoveMediaToBin(uint64_t mediaId, uint64_t binId);
  bool MoveSequenceToBin(uint64_t sequenceId, uint64_t binId);
  // Refused for the root, an unknown bin, a move into the bin itself or one
  // of its descendants, and a move into its current parent.
  bool MoveBinToBin(uint64_t binId, uint64_t targetBinId);
  // Moves `ids` (each in the grid order once) as one block before `beforeId`
  // (0: to the end), keeping their grid order; the order becomes manual.
  bool ReorderBinItems(uint64_t binId, const std::vector<uint64_t>& ids, uint64_t beforeId);
  // Erases the item and unfiles it; clips that use it stay.
  bool RemoveMedia(uint64_t mediaId);

  // kNoPosterFrame clears the poster frame; other values need an item with
  // video and a duration, and are held inside it.
  bool SetMediaPosterFrame(uint64_t mediaId, long long ticks);
  // Colour 0..9; refused for an empty list, a repeated or unknown id.
  bool SetMediaLabelColor(const std::vector<uint64_t>& mediaIds, int32_t color);

  // Free-form view of one bin; each brings the placements up to date first.
  // Coordinates stay within the position limit.
  bool MoveFreeformItems(uint64_t binId, const std::vector<uint64_t>& ids, int32_t dx, int32_t dy);
  bool SetFreeformItemSize(uint64_t binId, const std::vector<uint64_t>& ids, FreeformItemSize size);
  // An empty id list means every placed item of the bin.
  bool AlignFreeformItemsToGrid(uint64_t binId, const std::vector<uint64_t>& ids);
  bool ResetFreeformItemsToGrid(uint64_t binId, const std::vector<uint64_t>& ids);
  // Stores the placements under the name trimmed of white space.
  bool SaveFreeformLayout(uint64_t binId, const std::wstring& name);
  bool RestoreFreeformLayout(uint64_t binId, const std::wstring& name);
  bool DeleteFreeformLayout(uint64_t binId, const std::wstring& name);

  // --- Removal and nesting (project_removal.cpp, nesting.cpp) ---

  // One sequence that nests a given one, with how many of its clips show it.
  struct NestingHost {
    uint64_t sequenceId = 0;
    std::wstring name;
    int32_t clipCount = 0;

    bool operator==(const NestingHost&) const = default;
  };

  // What removing the items would take (ids naming nothing and the root bin
  // are skipped) and whether it is allowed. Changes nothing.
  ProjectItemRemovalImpact PreviewProjectItemRemoval(const std::vector<uint64_t>& mediaIds,
                                                     const std::vector<uint64_t>& sequenceIds,
                                                     const std::vector<uint64_t>& binIds) const;
  // Removes the items with the clips of remaining sequences that play them;
  // transitions that play a removed item's sound lose it. False, changing
  // nothing, when refused or empty. A removed active sequence is replaced by
  // the first remaining one.
  bool RemoveProjectItems(const std::vector<uint64_t>& mediaIds, const std::vector<uint64_t>& sequenceIds,
                          const std::vector<uint64_t>& binIds);
  // With both ids 0: the nesting graph has no cycle, no broken nested clip and
  // no chain deeper than kMaxNestingDepth. With two ids: the same with one
  // more edge from the host to the child. False when exactly one id is 0 or
  // either names no sequence.
  bool CheckNestingGraph(uint64_t hostId, uint64_t childId) const;
  bool CanNestSequence(uint64_t hostId, uint64_t childId) const;
  std::vector<NestingHost> NestingHosts(uint64_t sequenceId) const;
  NestSyncState NestSyncStateOf(const Sequence& host, const Clip& clip) const;
  // Audio anywhere in the sequence, searched through nested sequences down
  // to eight levels; callers pass depth 0.
  bool SequenceHasAudioContent(uint64_t sequenceId, int32_t depth) const;
  bool SequenceHasVideoContent(uint64_t sequenceId) const;
  bool ClipPlaysNestedSound(const Clip& clip) const;
  // The length of the clip's source in ticks; 0 when it has no fixed length.
  long long KnownSourceDurationFor(const Clip& clip) const;

  // --- Checking (project_invariants.cpp) ---

  // True when every project-wide rule holds: ids unique across media, bins,
  // definitions and sequences and not above the counter; poster frames
  // inside their media; the media id index right; definitions valid and
  // unique per preset; every sequence's own invariants; graphic clips fitting
  // their definitions; the bin tree, its orders, placements and layouts
  // consistent; every item filed once; clip sources existing; the nesting
  // graph sound; the active sequence existing. Changes and reports nothing.
  bool CheckInvariants() const;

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
  // The setters below answer false for an unknown id or when nothing would
  // change, and true (marking the project modified) after a change.
  // Refused for an empty name.
  bool RenameMedia(uint64_t mediaId, std::wstring name);
  // Records what probing learnt. A pixel aspect without a positive numerator
  // and a non-zero denominator is 1/1, "source" field order progressive,
  // "source" alpha straight, the rotation reduced into 0..359. The size is
  // written only for an item with video whose size is not known yet.
  bool SetMediaGeometry(uint64_t mediaId, zo::Rational pixelAspect, MediaFieldOrder fieldOrder,
                        MediaAlphaMode alphaMode, int32_t rotationDegrees, int32_t width, int32_t height);
  // An online item keeps no offline reason.
  bool SetMediaOffline(uint64_t mediaId, bool offline, MediaOfflineReason reason);
  // Records a fresh look at the file and brings the item online. A sample
  // rate or channel count of 0 or less keeps the stored one.
  bool SetMediaIdentity(uint64_t mediaId, uint64_t identityHigh, uint64_t identityLow, uint64_t fileSize,
                        int64_t sourceWriteStamp, int64_t sourceChangeStamp, long long duration, int32_t sampleRate,
                        int32_t channelCount);
  // Points the item at another file (`item`, which must be online, have a
  // path no other item has), keeping the user's name, label colour, poster
  // frame, interpretation and colour override and forgetting the optimized
  // copy. When the file identity changed, the masks of the item's clips lose
  // their tracking.
  bool RelinkMedia(uint64_t mediaId, MediaItem item);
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
