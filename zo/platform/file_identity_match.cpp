#include "zo/platform/file_identity.h"

namespace zo::platform {
namespace {

bool SizeEquals(std::uint64_t recorded, std::int64_t actual) {
  return actual >= 0 && recorded == static_cast<std::uint64_t>(actual);
}

}  // namespace

bool MatchesRecordedFileIdentityCompact(const FileIdentity& identity, std::uint64_t current_file_number,
                                        std::uint64_t recorded_volume, std::uint64_t recorded_file_number,
                                        std::uint64_t recorded_size, std::int64_t recorded_modified_ns,
                                        std::int64_t recorded_changed_ns) {
  if (!identity.present) {
    return recorded_volume == 0 && recorded_file_number == 0 && recorded_size != 0 &&
           SizeEquals(recorded_size, identity.size);
  }
  if (recorded_size != 0 && !SizeEquals(recorded_size, identity.size)) return false;
  const bool other_volume = recorded_volume != 0 && recorded_volume != static_cast<std::uint64_t>(identity.device);
  const bool other_file = recorded_file_number != 0 && recorded_file_number != current_file_number;
  if (other_volume || other_file) return true;
  if (recorded_modified_ns != 0 && recorded_modified_ns != identity.modifiedNs) return false;
  if (recorded_changed_ns == 0 || recorded_changed_ns == identity.changedNs) return true;
  return recorded_volume != 0 && recorded_file_number != 0 && recorded_size != 0;
}

}  // namespace zo::platform
