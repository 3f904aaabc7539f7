#pragma once
// The files made on disk so that data can be dragged out of a program as
// files. A record that owns its files removes them when it ends (or is
// replaced); one that does not own them never touches them. Movable, not
// copyable: exactly one record is responsible for a set of files. Used by
// one owner on one thread.

#include <filesystem>
#include <vector>

namespace zo::platform {

struct MaterializedFileDrag {
  std::vector<std::filesystem::path> files;
  bool ownsFiles = false;

  MaterializedFileDrag() = default;
  // Removes the files, in order, when the record owns them; a file that
  // cannot be removed stays on disk.
  ~MaterializedFileDrag();
  // Takes the other record's files and ownership; the other is left empty
  // and not owning.
  MaterializedFileDrag(MaterializedFileDrag&& other) noexcept;
  // Removes this record's own files first when it owns them, then takes the
  // other's. Self-assignment does nothing.
  MaterializedFileDrag& operator=(MaterializedFileDrag&& other) noexcept;

  MaterializedFileDrag(const MaterializedFileDrag&) = delete;
  MaterializedFileDrag& operator=(const MaterializedFileDrag&) = delete;

 private:
  void RemoveOwnedFiles() noexcept;
};

}  // namespace zo::platform
