#pragma once
// Undoable edits of the project's organisation: deleting media items,
// sequences and folders, creating, renaming and moving folders and items,
// ordering a folder's items, and a folder's free-form view and its named
// layouts. Each is a ProjectEdit; undo restores the project as it was.
//
// A factory given nothing to work with answers no command. Every other
// check runs when the command is applied: a refusal (a missing or damaged
// target) leaves the project unchanged, an edit that would change nothing
// reports nothing to do. Each command has an Issue twin that answers,
// without changing anything, the sentence explaining why it would be refused
// (empty when it would apply or have nothing to do). Main thread only.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "reelmint/project/bin.h"
#include "reelmint/project/project.h"
#include "zo/core/command.h"

namespace rmt::project {

// The name without leading and trailing white space; only white space gives
// an empty name.
std::wstring CleanProjectItemName(const std::wstring& name);

namespace commands {

// "Delete Project Item(s)": the items, what the folders hold and the clips
// made from them. No command for three empty lists.
std::unique_ptr<zo::Command<Project>> RemoveProjectItems(std::vector<uint64_t> mediaIds,
                                                         std::vector<uint64_t> sequenceIds,
                                                         std::vector<uint64_t> binIds);
std::wstring RemoveProjectItemsIssue(const Project& project, const std::vector<uint64_t>& mediaIds,
                                     const std::vector<uint64_t>& sequenceIds, const std::vector<uint64_t>& binIds);

// "New Folder" in `parentBinId` (0: the root). No command for a name of only
// white space.
std::unique_ptr<zo::Command<Project>> CreateBin(uint64_t parentBinId, const std::wstring& name);
std::wstring CreateBinIssue(const Project& project, uint64_t parentBinId, const std::wstring& name);

// "Rename Folder". No command for a name of only white space.
std::unique_ptr<zo::Command<Project>> RenameBin(uint64_t binId, const std::wstring& name);
std::wstring RenameBinIssue(const Project& project, uint64_t binId, const std::wstring& name);

// "Move Project Items" into `destinationBinId`; a folder never goes into
// itself or below itself. No command for three empty lists.
std::unique_ptr<zo::Command<Project>> MoveProjectItems(std::vector<uint64_t> mediaIds,
                                                       std::vector<uint64_t> sequenceIds,
                                                       std::vector<uint64_t> binIds, uint64_t destinationBinId);
std::wstring MoveProjectItemsIssue(const Project& project, const std::vector<uint64_t>& mediaIds,
                                   const std::vector<uint64_t>& sequenceIds, const std::vector<uint64_t>& binIds,
                                   uint64_t destinationBinId);

// "Reorder Project Items": the items go before `anchorId` (0: to the end).
// No command for an empty list.
std::unique_ptr<zo::Command<Project>> ReorderProjectItems(uint64_t binId, std::vector<uint64_t> itemIds,
                                                          uint64_t anchorId);
std::wstring ReorderProjectItemsIssue(const Project& project, uint64_t binId, const std::vector<uint64_t>& itemIds,
                                      uint64_t anchorId);

// Free-form view of one folder. Moves and sizes give no command for an empty
// list (or a (0, 0) move); aligning and resetting refuse an empty list.
std::unique_ptr<zo::Command<Project>> MoveFreeformItems(uint64_t binId, std::vector<uint64_t> itemIds, int32_t dx,
                                                        int32_t dy);
std::wstring MoveFreeformItemsIssue(const Project& project, uint64_t binId, const std::vector<uint64_t>& itemIds,
                                    int32_t dx, int32_t dy);
std::unique_ptr<zo::Command<Project>> SetFreeformItemSize(uint64_t binId, std::vector<uint64_t> itemIds,
                                                          FreeformItemSize size);
std::wstring SetFreeformItemSizeIssue(const Project& project, uint64_t binId, const std::vector<uint64_t>& itemIds,
                                      FreeformItemSize size);
std::unique_ptr<zo::Command<Project>> AlignFreeformItemsToGrid(uint64_t binId, std::vector<uint64_t> itemIds);
std::wstring AlignFreeformItemsToGridIssue(const Project& project, uint64_t binId,
                                           const std::vector<uint64_t>& itemIds);
std::unique_ptr<zo::Command<Project>> ResetFreeformItemsToGrid(uint64_t binId, std::vector<uint64_t> itemIds);
std::wstring ResetFreeformItemsToGridIssue(const Project& project, uint64_t binId,
                                           const std::vector<uint64_t>& itemIds);

// Named layouts of a folder's free-form view. No command for an empty name.
std::unique_ptr<zo::Command<Project>> SaveFreeformLayout(uint64_t binId, const std::wstring& name);
std::wstring SaveFreeformLayoutIssue(const Project& project, uint64_t binId, const std::wstring& name);
std::unique_ptr<zo::Command<Project>> RestoreFreeformLayout(uint64_t binId, const std::wstring& name);
std::wstring RestoreFreeformLayoutIssue(const Project& project, uint64_t binId, const std::wstring& name);
std::unique_ptr<zo::Command<Project>> DeleteFreeformLayout(uint64_t binId, const std::wstring& name);
std::wstring DeleteFreeformLayoutIssue(const Project& project, uint64_t binId, const std::wstring& name);

}  // namespace commands

}  // namespace rmt::project
