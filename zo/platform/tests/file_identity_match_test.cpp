#include <gtest/gtest.h>

#include "zo/platform/file_identity.h"

namespace zo::platform {
namespace {

FileIdentity Identity(bool present, std::int64_t size) {
  FileIdentity identity;
  identity.device = 7;
  identity.size = size;
  identity.fileId = present ? L"2a" : L"";
  identity.modifiedNs = 500;
  identity.changedNs = 600;
  identity.present = present;
  return identity;
}

TEST(MatchesRecordedFileIdentityCompact, Table) {
  constexpr std::uint64_t kFileNumber = 42;
  const struct {
    bool present;
    std::int64_t size;
    std::uint64_t volume, file, recorded_size;
    std::int64_t modified, changed;
    bool matches;
  } cases[] = {
      // present size | recorded: volume file size modified changed
      {true, 1000, 0, 0, 0, 0, 0, true},           // nothing recorded
      {true, 1000, 7, 42, 1000, 500, 600, true},   // all equal
      {true, 999, 0, 0, 1000, 0, 0, false},        // size differs
      {true, 999, 8, 41, 1000, 500, 600, false},   // size differs, whatever else
      {true, 1000, 7, 42, 1000, 499, 600, false},  // same file, other modification time
      {true, 1000, 8, 42, 1000, 499, 600, true},   // another volume: size alone
      {true, 1000, 7, 41, 1000, 499, 600, true},   // another file number: size alone
      {true, 1000, 0, 0, 1000, 499, 0, false},     // nothing tells it is another file
      {true, 1000, 7, 42, 1000, 500, 601, true},   // status change on a full record
      {true, 1000, 0, 42, 1000, 500, 601, false},  // ... on a record without volume
      {true, 1000, 7, 0, 1000, 500, 601, false},   // ... without file number
      {true, 1000, 7, 42, 0, 500, 601, false},     // ... without size
      {true, 1000, 7, 42, 1000, 0, 601, true},     // modification time not recorded
      // The file could not be examined.
      {false, 0, 0, 0, 0, 0, 0, false},
      {false, 0, 0, 0, 1000, 0, 0, false},
      {false, 1000, 0, 0, 1000, 499, 601, true},
      {false, 1000, 7, 0, 1000, 0, 0, false},
      {false, 1000, 0, 42, 1000, 0, 0, false},
      {false, -1, 0, 0, 0xFFFFFFFFFFFFFFFFull, 0, 0, false},  // a negative size never equals
  };
  for (const auto& c : cases) {
    EXPECT_EQ(MatchesRecordedFileIdentityCompact(Identity(c.present, c.size), kFileNumber, c.volume, c.file,
                                                 c.recorded_size, c.modified, c.changed),
              c.matches)
        << "present " << c.present << " size " << c.size << " recorded " << c.volume << " " << c.file << " "
        << c.recorded_size << " " << c.modified << " " << c.changed;
  }
}

}  // namespace
}  // namespace zo::platform
