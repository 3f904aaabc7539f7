#pragma once
// What the free-space walk asks of the system (volume_space_linux.cpp), as an
// interface so that tests can answer for it.

#include <cstdint>
#include <filesystem>
#include <optional>

#include "zo/platform/volume_space.h"

namespace zo::platform::detail {

class VolumeFacts {
 public:
  virtual ~VolumeFacts() = default;
  // True when the path's status reads without error and names a folder
  // (links followed).
  virtual bool IsExistingFolder(const std::filesystem::path& path) = 0;
  virtual std::optional<std::uint64_t> AvailableBytes(const std::filesystem::path& folder) = 0;
  virtual std::optional<std::uint64_t> TotalBytes(const std::filesystem::path& folder) = 0;
};

VolumeFacts& SystemVolumeFacts();

// AvailableSpace over the given facts.
VolumeSpace AvailableSpaceWith(const std::filesystem::path& path, VolumeFacts& facts);

}  // namespace zo::platform::detail
