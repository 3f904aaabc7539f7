#include "zo/platform/cache_dirs.h"

#include <algorithm>
#include <string>
#include <system_error>
#include <vector>

#include "zo/core/text.h"
#include "zo/platform/path_utils.h"

namespace zo::platform {
namespace {

namespace fs = std::filesystem;

struct Entry {
  fs::file_time_type modified;
  std::uint64_t size = 0;
  fs::path path;
};

// The folder's cache files in listing order. Stops, keeping what it has, at
// a cancel or at the first error of the listing or of an entry's checks.
std::vector<Entry> Collect(const fs::path& folder, std::wstring_view extension, std::uint64_t& total,
                           const CachePathFilter& select, const CacheCancelCheck& cancel) {
  total = 0;
  std::vector<Entry> entries;
  if (folder.empty()) return entries;
  std::error_code ec;
  if (!fs::is_directory(fs::status(folder, ec)) || ec) return entries;

  const std::string wanted = ToUtf8(extension);
  fs::directory_iterator it(folder, ec);
  // `ec` records the first error, of the listing or of an entry's checks; the
  // collection ends before the next entry once it is set.
  for (const fs::directory_iterator end; !ec && it != end; it.increment(ec)) {
    if (cancel && cancel()) break;
    const fs::directory_entry& entry = *it;
    std::error_code check;
    const bool regular = entry.is_regular_file(check);
    if (check) {
      ec = check;
      break;
    }
    if (!regular) continue;
    const fs::path& path = entry.path();
    if (!wanted.empty() && path.extension().native() != wanted) continue;
    if (select && !select(path)) continue;
    const std::uintmax_t size = fs::file_size(path, check);
    if (check) {
      ec = check;
      break;
    }
    fs::file_time_type modified = fs::last_write_time(path, check);
    if (check) modified = fs::file_time_type::min();  // still taken; the collection ends after it
    total += size;
    entries.push_back(Entry{modified, static_cast<std::uint64_t>(size), path});
    if (check) break;
  }
  return entries;
}

}  // namespace

std::pair<std::uint64_t, std::uint64_t> MeasureCacheDirectory(const fs::path& folder,
                                                              std::wstring_view extension,
                                                              const CachePathFilter& select,
                                                              const CacheCancelCheck& cancel) {
  std::uint64_t total = 0;
  const std::vector<Entry> entries = Collect(folder, extension, total, select, cancel);
  return {total, static_cast<std::uint64_t>(entries.size())};
}

std::uint64_t SweepCacheDirectory(const fs::path& folder, std::uint64_t limit, std::wstring_view extension,
                                  const CachePathFilter& select, const CachePathFilter& is_protected) {
  std::uint64_t total = 0;
  std::vector<Entry> entries = Collect(folder, extension, total, select, {});
  if (limit == 0 || total <= limit) return total;
  std::sort(entries.begin(), entries.end(),
            [](const Entry& a, const Entry& b) { return a.modified < b.modified; });
  for (const Entry& entry : entries) {
    if (!(is_protected && is_protected(entry.path)) && RemoveFile(entry.path)) total -= entry.size;
    if (total <= limit) break;
  }
  return total;
}

std::uint64_t ClearCacheDirectory(const fs::path& folder, std::wstring_view extension,
                                  const CachePathFilter& select, const CacheCancelCheck& cancel) {
  std::uint64_t total = 0;
  const std::vector<Entry> entries = Collect(folder, extension, total, select, cancel);
  std::uint64_t removed = 0;
  for (const Entry& entry : entries) {
    if (cancel && cancel()) break;
    if (RemoveFile(entry.path)) removed += entry.size;
  }
  return removed;
}

}  // namespace zo::platform
