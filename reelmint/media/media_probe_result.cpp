#include "reelmint/media/media_probe_result.h"

#include <system_error>

#include "zo/platform/file_identity.h"

namespace rmt::media {

uint64_t HashFileIdText(std::wstring_view fileId) {
  uint64_t hash = 0x14650FB0739D0383ull;
  for (wchar_t c : fileId) {
    hash ^= static_cast<uint32_t>(c);
    hash *= 1099511628211ull;
  }
  return hash;
}

SourceIdentity ReadSourceIdentity(const std::filesystem::path& path) {
  SourceIdentity out;
  const zo::platform::FileIdentity identity = zo::platform::ReadFileIdentity(path);
  if (identity.present) {
    out.identityHigh = static_cast<uint64_t>(identity.device);
    out.identityLow = HashFileIdText(identity.fileId);
    out.fileSize = static_cast<uint64_t>(identity.size);
    out.sourceWriteStamp = identity.modifiedNs;
    out.sourceChangeStamp = identity.changedNs;
    return out;
  }
  std::error_code ec;
  const auto size = std::filesystem::file_size(path, ec);
  out.fileSize = ec ? 0 : static_cast<uint64_t>(size);
  return out;
}

void ApplySourceIdentity(const SourceIdentity& identity, rmt::project::MediaItem& item) {
  item.identityHigh = identity.identityHigh;
  item.identityLow = identity.identityLow;
  item.fileSize = identity.fileSize;
  item.sourceWriteStamp = identity.sourceWriteStamp;
  item.sourceChangeStamp = identity.sourceChangeStamp;
}

}  // namespace rmt::media
