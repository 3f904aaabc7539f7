#include "reelmint/project/project_item_commands.h"

#include <algorithm>
#include <unordered_set>
#include <utility>

#include "reelmint/project/project_item_commands_edit.h"

namespace rmt::project {

namespace {

bool IsNameSpace(wchar_t c) {
  switch (c) {
    case L' ': case L'\t': case L'\n': case L'\v': case L'\f': case L'\r':
    case 0x85: case 0xA0: case 0x1680: case 0x2028: case 0x2029: case 0x202F: case 0x205F: case 0x3000:
      return true;
    default:
      return c >= 0x2000 && c <= 0x200A;
  }
}

}  // namespace

std::wstring CleanProjectItemName(const std::wstring& name) {
  size_t begin = 0;
  size_t end = name.size();
  while (begin < end && IsNameSpace(name[begin])) ++begin;
  while (end > begin && IsNameSpace(name[end - 1])) --end;
  return name.substr(begin, end - begin);
}

namespace commands {

namespace {

using command_detail::EditResult;
using command_detail::Refuse;
using command_detail::ReasonedProjectEditFunction;
using Ids = std::vector<uint64_t>;

constexpr const wchar_t* kNoBin = L"The folder no longer exists.";

std::unique_ptr<zo::Command<Project>> Make(const wchar_t* label, ReasonedProjectEditFunction edit, bool derived) {
  return command_detail::MakeReasonedProjectEdit(label, std::move(edit), derived);
}

bool HasRepeat(const Ids& ids) {
  std::unordered_set<uint64_t> seen;
  for (uint64_t id : ids) {
    if (!seen.insert(id).second) return true;
  }
  return false;
}

// True when `ancestorId` is `binId` or a folder above it. The walk stops after
// as many steps as there are folders, so a parent cycle in a damaged file
// cannot hang it (and counts as a match: the move is refused).
bool IsSelfOrAbove(const Project& project, uint64_t ancestorId, uint64_t binId) {
  const Bin* walk = project.FindBin(binId);
  for (size_t steps = 0; walk != nullptr; ++steps) {
    if (walk->id == ancestorId || steps > project.Bins().size()) return true;
    walk = walk->parentId == 0 ? nullptr : project.FindBin(walk->parentId);
  }
  return false;
}

ReasonedProjectEditFunction RemoveFunction(Ids media, Ids sequences, Ids bins) {
  return [=](Project& project, std::wstring& reason) {
    const ProjectItemRemovalImpact impact = project.PreviewProjectItemRemoval(media, sequences, bins);
    if (impact.refusal == RemovalRefusal::LastSequence) {
      return Refuse(reason, L"The project must keep at least one sequence.");
    }
    if (impact.refusal == RemovalRefusal::LockedTrack) {
      return Refuse(reason, L"A locked track holds clips made from the chosen items.");
    }
    if (impact.mediaIds.empty() && impact.sequenceIds.empty() && impact.binIds.empty()) {
      return Refuse(reason, L"The chosen items no longer exist.");
    }
    return project.RemoveProjectItems(media, sequences, bins) ? EditResult::Applied
                                                               : Refuse(reason, L"The items cannot be deleted.");
  };
}

ReasonedProjectEditFunction CreateBinFunction(uint64_t parentId, std::wstring name) {
  return [=](Project& project, std::wstring& reason) {
    if (name.empty()) return Refuse(reason, L"A folder needs a name.");
    if (parentId != 0 && std::as_const(project).FindBin(parentId) == nullptr) return Refuse(reason, kNoBin);
    if (project.Bins().empty()) return Refuse(reason, kNoBin);
    project.AddBin(name, parentId);
    return EditResult::Applied;
  };
}

ReasonedProjectEditFunction RenameBinFunction(uint64_t binId, std::wstring name) {
  return [=](Project& project, std::wstring& reason) {
    const Bin* bin = std::as_const(project).FindBin(binId);
    if (bin == nullptr) return Refuse(reason, kNoBin);
    if (name.empty()) return Refuse(reason, L"A folder needs a name.");
    if (bin->name == name) return EditResult::NothingToDo;
    return project.RenameBin(binId, name) ? EditResult::Applied : Refuse(reason, L"The folder cannot be renamed.");
  };
}

ReasonedProjectEditFunction MoveItemsFunction(Ids media, Ids sequences, Ids bins, uint64_t destination) {
  return [=](Project& project, std::wstring& reason) {
    const Project& view = project;
    if (view.FindBin(destination) == nullptr) return Refuse(reason, kNoBin);
    for (uint64_t id : media) {
      if (view.FindMedia(id) == nullptr) return Refuse(reason, L"A chosen media item no longer exists.");
    }
    for (uint64_t id : sequences) {
      if (view.FindSequence(id) == nullptr) return Refuse(reason, L"A chosen sequence no longer exists.");
    }
    const uint64_t rootId = view.Bins().front().id;
    for (uint64_t id : bins) {
      if (view.FindBin(id) == nullptr) return Refuse(reason, kNoBin);
      if (id == rootId) return Refuse(reason, L"The top folder cannot be moved.");
      if (IsSelfOrAbove(view, id, destination)) {
        return Refuse(reason, L"A folder cannot be moved into itself or into one of its folders.");
      }
    }
    bool moved = false;
    for (uint64_t id : media) moved = project.MoveMediaToBin(id, destination) || moved;
    for (uint64_t id : sequences) moved = project.MoveSequenceToBin(id, destination) || moved;
    for (uint64_t id : bins) moved = project.MoveBinToBin(id, destination) || moved;
    return moved ? EditResult::Applied : EditResult::NothingToDo;
  };
}

ReasonedProjectEditFunction ReorderFunction(uint64_t binId, Ids ids, uint64_t anchor) {
  return [=](Project& project, std::wstring& reason) {
    const Bin* bin = std::as_const(project).FindBin(binId);
    if (bin == nullptr) return Refuse(reason, kNoBin);
    if (HasRepeat(ids)) return Refuse(reason, L"An item is named more than once.");
    std::unordered_set<uint64_t> items(bin->mediaIds.begin(), bin->mediaIds.end());
    items.insert(bin->sequenceIds.begin(), bin->sequenceIds.end());
    items.insert(bin->childBinIds.begin(), bin->childBinIds.end());
    for (uint64_t id : ids) {
      if (!items.contains(id)) return Refuse(reason, L"A chosen item is not in the folder.");
    }
    if (anchor != 0 && (!items.contains(anchor) || std::find(ids.begin(), ids.end(), anchor) != ids.end())) {
      return Refuse(reason, L"The items can only be placed before another item of the folder.");
    }
    return project.ReorderBinItems(binId, ids, anchor) ? EditResult::Applied : EditResult::NothingToDo;
  };
}

enum class FreeformOp { Move, Size, Align, Reset };

ReasonedProjectEditFunction FreeformFunction(FreeformOp op, uint64_t binId, Ids ids, int32_t dx, int32_t dy,
                                             FreeformItemSize size) {
  return [=](Project& project, std::wstring& reason) {
    if (std::as_const(project).FindBin(binId) == nullptr) return Refuse(reason, kNoBin);
    if (ids.empty()) return Refuse(reason, L"No items are chosen.");
    if (HasRepeat(ids)) return Refuse(reason, L"An item is named more than once.");
    Bin& bin = *project.FindBin(binId);
    EnsureCurrentFreeformItems(bin);
    for (uint64_t id : ids) {
      const bool placed = std::any_of(bin.freeformItems.begin(), bin.freeformItems.end(),
                                      [&](const FreeformItemPlacement& p) { return p.itemId == id; });
      if (!placed) return Refuse(reason, L"A chosen item is not in the folder.");
    }
    const std::vector<FreeformItemPlacement> before = bin.freeformItems;
    bool changed = false;
    switch (op) {
      case FreeformOp::Move: changed = project.MoveFreeformItems(binId, ids, dx, dy); break;
      case FreeformOp::Size: changed = project.SetFreeformItemSize(binId, ids, size); break;
      case FreeformOp::Align: changed = project.AlignFreeformItemsToGrid(binId, ids); break;
      case FreeformOp::Reset: changed = project.ResetFreeformItemsToGrid(binId, ids); break;
    }
    // A move held at the canvas edge, already drawn on top, changes nothing.
    changed = changed && std::as_const(project).FindBin(binId)->freeformItems != before;
    return changed ? EditResult::Applied : EditResult::NothingToDo;
  };
}

enum class LayoutOp { Save, Restore, Delete };

ReasonedProjectEditFunction LayoutFunction(LayoutOp op, uint64_t binId, std::wstring name) {
  return [=](Project& project, std::wstring& reason) {
    const Bin* bin = std::as_const(project).FindBin(binId);
    if (bin == nullptr) return Refuse(reason, kNoBin);
    switch (op) {
      case LayoutOp::Save:
        if (CleanProjectItemName(name).empty()) return Refuse(reason, L"A layout needs a name.");
        return project.SaveFreeformLayout(binId, name) ? EditResult::Applied : EditResult::NothingToDo;
      case LayoutOp::Restore:
      case LayoutOp::Delete: {
        const bool known = std::any_of(bin->freeformLayouts.begin(), bin->freeformLayouts.end(),
                                       [&](const FreeformLayout& layout) { return layout.name == name; });
        if (!known) return Refuse(reason, L"The layout no longer exists.");
        const bool changed = op == LayoutOp::Restore ? project.RestoreFreeformLayout(binId, name)
                                                     : project.DeleteFreeformLayout(binId, name);
        return changed ? EditResult::Applied : EditResult::NothingToDo;
      }
    }
    return Refuse(reason, L"The layout cannot be changed.");
  };
}

}  // namespace

std::unique_ptr<zo::Command<Project>> RemoveProjectItems(Ids mediaIds, Ids sequenceIds, Ids binIds) {
  const size_t count = mediaIds.size() + sequenceIds.size() + binIds.size();
  if (count == 0) return nullptr;
  return Make(count == 1 ? L"Delete Project Item" : L"Delete Project Items",
              RemoveFunction(std::move(mediaIds), std::move(sequenceIds), std::move(binIds)), true);
}

std::wstring RemoveProjectItemsIssue(const Project& project, const Ids& mediaIds, const Ids& sequenceIds,
                                     const Ids& binIds) {
  return command_detail::ProjectEditIssue(project, RemoveFunction(mediaIds, sequenceIds, binIds));
}

std::unique_ptr<zo::Command<Project>> CreateBin(uint64_t parentBinId, const std::wstring& name) {
  std::wstring clean = CleanProjectItemName(name);
  if (clean.empty()) return nullptr;
  return Make(L"New Folder", CreateBinFunction(parentBinId, std::move(clean)), false);
}

std::wstring CreateBinIssue(const Project& project, uint64_t parentBinId, const std::wstring& name) {
  return command_detail::ProjectEditIssue(project, CreateBinFunction(parentBinId, CleanProjectItemName(name)));
}

std::unique_ptr<zo::Command<Project>> RenameBin(uint64_t binId, const std::wstring& name) {
  std::wstring clean = CleanProjectItemName(name);
  if (clean.empty()) return nullptr;
  return Make(L"Rename Folder", RenameBinFunction(binId, std::move(clean)), false);
}

std::wstring RenameBinIssue(const Project& project, uint64_t binId, const std::wstring& name) {
  return command_detail::ProjectEditIssue(project, RenameBinFunction(binId, CleanProjectItemName(name)));
}

std::unique_ptr<zo::Command<Project>> MoveProjectItems(Ids mediaIds, Ids sequenceIds, Ids binIds,
                                                       uint64_t destinationBinId) {
  if (mediaIds.empty() && sequenceIds.empty() && binIds.empty()) return nullptr;
  return Make(L"Move Project Items",
              MoveItemsFunction(std::move(mediaIds), std::move(sequenceIds), std::move(binIds), destinationBinId),
              false);
}

std::wstring MoveProjectItemsIssue(const Project& project, const Ids& mediaIds, const Ids& sequenceIds,
                                   const Ids& binIds, uint64_t destinationBinId) {
  return command_detail::ProjectEditIssue(project, MoveItemsFunction(mediaIds, sequenceIds, binIds, destinationBinId));
}

std::unique_ptr<zo::Command<Project>> ReorderProjectItems(uint64_t binId, Ids itemIds, uint64_t anchorId) {
  if (itemIds.empty()) return nullptr;
  return Make(L"Reorder Project Items", ReorderFunction(binId, std::move(itemIds), anchorId), false);
}

std::wstring ReorderProjectItemsIssue(const Project& project, uint64_t binId, const Ids& itemIds, uint64_t anchorId) {
  return command_detail::ProjectEditIssue(project, ReorderFunction(binId, itemIds, anchorId));
}

std::unique_ptr<zo::Command<Project>> MoveFreeformItems(uint64_t binId, Ids itemIds, int32_t dx, int32_t dy) {
  if ((dx == 0 && dy == 0) || itemIds.empty()) return nullptr;
  return Make(L"Move Freeform Items",
              FreeformFunction(FreeformOp::Move, binId, std::move(itemIds), dx, dy, FreeformItemSize::Medium), false);
}

std::wstring MoveFreeformItemsIssue(const Project& project, uint64_t binId, const Ids& itemIds, int32_t dx,
                                    int32_t dy) {
  return command_detail::ProjectEditIssue(
      project, FreeformFunction(FreeformOp::Move, binId, itemIds, dx, dy, FreeformItemSize::Medium));
}

std::unique_ptr<zo::Command<Project>> SetFreeformItemSize(uint64_t binId, Ids itemIds, FreeformItemSize size) {
  if (itemIds.empty()) return nullptr;
  return Make(L"Set Freeform Clip Size", FreeformFunction(FreeformOp::Size, binId, std::move(itemIds), 0, 0, size),
              false);
}

std::wstring SetFreeformItemSizeIssue(const Project& project, uint64_t binId, const Ids& itemIds,
                                      FreeformItemSize size) {
  return command_detail::ProjectEditIssue(project, FreeformFunction(FreeformOp::Size, binId, itemIds, 0, 0, size));
}

std::unique_ptr<zo::Command<Project>> AlignFreeformItemsToGrid(uint64_t binId, Ids itemIds) {
  return Make(L"Align Freeform Items to Grid",
              FreeformFunction(FreeformOp::Align, binId, std::move(itemIds), 0, 0, FreeformItemSize::Medium), false);
}

std::wstring AlignFreeformItemsToGridIssue(const Project& project, uint64_t binId, const Ids& itemIds) {
  return command_detail::ProjectEditIssue(
      project, FreeformFunction(FreeformOp::Align, binId, itemIds, 0, 0, FreeformItemSize::Medium));
}

std::unique_ptr<zo::Command<Project>> ResetFreeformItemsToGrid(uint64_t binId, Ids itemIds) {
  return Make(L"Reset Freeform Items to Grid",
              FreeformFunction(FreeformOp::Reset, binId, std::move(itemIds), 0, 0, FreeformItemSize::Medium), false);
}

std::wstring ResetFreeformItemsToGridIssue(const Project& project, uint64_t binId, const Ids& itemIds) {
  return command_detail::ProjectEditIssue(
      project, FreeformFunction(FreeformOp::Reset, binId, itemIds, 0, 0, FreeformItemSize::Medium));
}

std::unique_ptr<zo::Command<Project>> SaveFreeformLayout(uint64_t binId, const std::wstring& name) {
  if (name.empty()) return nullptr;
  return Make(L"Save Freeform Layout", LayoutFunction(LayoutOp::Save, binId, name), false);
}

std::wstring SaveFreeformLayoutIssue(const Project& project, uint64_t binId, const std::wstring& name) {
  return command_detail::ProjectEditIssue(project, LayoutFunction(LayoutOp::Save, binId, name));
}

std::unique_ptr<zo::Command<Project>> RestoreFreeformLayout(uint64_t binId, const std::wstring& name) {
  if (name.empty()) return nullptr;
  return Make(L"Restore Freeform Layout", LayoutFunction(LayoutOp::Restore, binId, name), false);
}

std::wstring RestoreFreeformLayoutIssue(const Project& project, uint64_t binId, const std::wstring& name) {
  return command_detail::ProjectEditIssue(project, LayoutFunction(LayoutOp::Restore, binId, name));
}

std::unique_ptr<zo::Command<Project>> DeleteFreeformLayout(uint64_t binId, const std::wstring& name) {
  if (name.empty()) return nullptr;
  return Make(L"Delete Freeform Layout", LayoutFunction(LayoutOp::Delete, binId, name), false);
}

std::wstring DeleteFreeformLayoutIssue(const Project& project, uint64_t binId, const std::wstring& name) {
  return command_detail::ProjectEditIssue(project, LayoutFunction(LayoutOp::Delete, binId, name));
}

}  // namespace commands

}  // namespace rmt::project
