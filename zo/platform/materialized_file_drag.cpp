#include "zo/platform/materialized_file_drag.h"

#include <utility>

#include "zo/platform/path_utils.h"

namespace zo::platform {

MaterializedFileDrag::~MaterializedFileDrag() { RemoveOwnedFiles(); }

MaterializedFileDrag::MaterializedFileDrag(MaterializedFileDrag&& other) noexcept
    : files(std::move(other.files)), ownsFiles(std::exchange(other.ownsFiles, false)) {
  other.files.clear();
}

MaterializedFileDrag& MaterializedFileDrag::operator=(MaterializedFileDrag&& other) noexcept {
  if (this == &other) return *this;
  RemoveOwnedFiles();
  files = std::move(other.files);
  ownsFiles = std::exchange(other.ownsFiles, false);
  other.files.clear();
  return *this;
}

void MaterializedFileDrag::RemoveOwnedFiles() noexcept {
  if (ownsFiles) {
    for (const std::filesystem::path& file : files) RemoveFile(file);
  }
  files.clear();
}

}  // namespace zo::platform
