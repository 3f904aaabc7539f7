#include "zo/platform/file_identity.h"

namespace zo::platform {

FileIdentity MakeFileIdentity(std::int64_t device, std::uint64_t inode, std::int64_t size,
                              std::int64_t modified_s, std::int64_t modified_ns, std::int64_t changed_s,
                              std::int64_t changed_ns) {
  FileIdentity identity;
  if (size < 0) return identity;
  static constexpr wchar_t kDigits[] = L"0123456789abcdef";
  std::wstring id;
  do {
    id.insert(id.begin(), kDigits[inode & 0xF]);
    inode >>= 4;
  } while (inode != 0);
  if (id.size() > 18) id.resize(18);
  // Unsigned arithmetic: a time far outside the representable range wraps
  // instead of overflowing.
  auto nanoseconds = [](std::int64_t s, std::int64_t ns) {
    return static_cast<std::int64_t>(static_cast<std::uint64_t>(s) * 1000000000ull +
                                     static_cast<std::uint64_t>(ns));
  };
  identity.device = device;
  identity.size = size;
  identity.fileId = std::move(id);
  identity.modifiedNs = nanoseconds(modified_s, modified_ns);
  identity.changedNs = nanoseconds(changed_s, changed_ns);
  identity.present = !identity.fileId.empty();
  return identity;
}

}  // namespace zo::platform
